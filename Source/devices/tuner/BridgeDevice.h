// The tuner bridges' base (FM/AM over the micom, DMB/DAB over the module
// link): a bridge (BridgeBase.h) that reports to its model through its notify
// target, with a lock over every field its worker and the user-interface
// thread share. Device input and output and waits happen outside the lock.
// The radio model calls the operations on the user-interface thread; each
// has a default body here that a bridge keeps when it has none of its own.
#pragma once

#include "Source/devices/BridgeBase.h"
#include "Source/devices/VideoPlacement.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/core/Thread.h"
#include "platform/base/Types.h"

#include <vector>

namespace devices {

struct TunerBandPlan;

// Results of every tuner bridge operation.
enum class TunerResult : int {
    Done = 0,
    OtherValue = 1,    // the device answered another value than asked
    NotWoken = 2,      // the worker could not be woken
    DeviceFailure = 3, // port closed, write or read failed
    Busy = 6,          // busy, not supported, or done by the bridge itself
};

// Reports of the tuner bridges (the bridge is the value).
enum class TunerReport : WORD {
    Error = 2, // the last error holds the result
    Tuned = 13,
    VideoReady = 34,
    VideoOn = 35,
    VideoOff = 36,
    TextChanged = 40,
    StationFound = 44,
    SearchEnded = 45,
    ScanCount = 46,
    ScanComplete = 47,
    ScanCancelled = 48,
    ScanChannel = 49,
    ModuleReset = 86, // the DMB module was reset after a failure
    BsmStarted = 213,
};

enum class SearchKind : int { Seek = 0, Bsm = 1 };

struct FoundStation {
    int frequency = 0;
    int level = 0;
};

struct TunerStatus {
    int a = -1;
    int b = -1;
    int c = -1;
};

// How far a channel scan has come: the channels it covers and those it has
// searched so far (-1 while not known: before the scan begins, or a bridge
// that does not scan); and, once a scan has ended, the channels it found
// for this bridge (0 also when its end brought no list, -1 not known).
struct TunerScanProgress {
    int total = -1;
    int searched = -1;
    int found = -1;
};

class XxBridgeDevice : public IxBridgeBase {
public:
    XxBridgeDevice(int mode, IxNotifyTarget* target) : IxBridgeBase(target), m_nMode(mode) {}

    int Mode() const { return m_nMode; }
    TunerResult LastError() const;

    // Band number's plan; true when answered.
    virtual bool GetBand(int bandNumber, TunerBandPlan* plan) = 0;
    virtual int SelectBandGroup(int group);
    virtual TunerResult SetRegion(int region);
    virtual int GetChannelName(int frequency, IxString* name);
    // Non-zero when a name was found.
    virtual int GetStationName(int frequency, IxString* name);
    virtual TunerResult Initialize(DWORD startWord);
    virtual void Cleanup();
    virtual void Activate(bool on, int status);
    // The source goes to the other band's bridge on the same tuner, which
    // stays powered through the switch (nothing for other bridges).
    virtual void KeepPoweredThroughSwitch() {}
    virtual TunerResult SetFreq(int frequency) = 0;
    virtual int TuneCompleted();
    virtual TunerResult Stop();
    virtual int PauseVideo(bool on);
    // A micom event for the tuner (code, its record's words).
    virtual void Event(int code, const DWORD* data, std::size_t words);
    virtual int SetVolume(int level);
    virtual TunerResult GetStatus(TunerStatus* status);
    virtual int GetLevel(int frequency);
    virtual void AudioIsChanged(int reporter, int status);
    virtual TunerResult GetTextData(IxString* text);
    virtual TunerResult GetTextData2(IxString* text);
    virtual TunerResult GetListData(std::vector<IxString>* list);
    virtual TunerResult ScanFreq();
    virtual void ScanFreqCancel(int argument, int model);
    // Where the running channel scan stands (read when it reports
    // ScanCount or ScanChannel).
    virtual TunerScanProgress ScanProgress();
    virtual TunerResult StartSeek(SearchKind kind, bool up);
    virtual void EndSeek(SearchKind kind, bool report);
    virtual TunerResult TakeFoundList(std::vector<FoundStation>* list, int flag);
    virtual TunerResult Capture(LPCWSTR target);

    BOOL Post(TunerReport report) { return Report(static_cast<WORD>(report)); }
    // The file the bridge keeps its channels in; empty when it has none.
    IxString FileName() const
    {
        IxLockGuard guard(m_lock);
        return m_strFile;
    }

protected:
    // Stores the result as the last error and reports Error.
    void Fail(TunerResult result);

    mutable IxLock m_lock;
    IxString m_strFile; // a file the bridge keeps (the DMB bridge's)

private:
    const int m_nMode;
    TunerResult m_lastError{};
};

} // namespace devices
