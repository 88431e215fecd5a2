// The micom tuner port: one object on "NEC1:" shared by the FM and the AM
// bridge (AcquireTunerPort / ReleaseTunerPort count its users; the last
// release closes it). The active bridge drives it from two threads: tunes,
// stops and the power on the user-interface thread, a search's exchanges on
// its worker (a search's last frequency read may still run when the model,
// told of the search's end, tunes). So every command is one exchange under
// the port's lock, with the values it reads and stores: the frequency kept
// is the answer of the last exchange made.
//
// Every command answers TunerResult: DeviceFailure when the port is closed
// or the driver call fails (the port's frequency and status then stay as
// they were), OtherValue when the tuner answered another frequency than
// asked (stored all the same), else Done.
#pragma once

#include "Source/devices/tuner/TunerFrame.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"

namespace devices {

enum class TunerResult : int;

struct TunerBandPlan {
    int bandId;
    int first;
    int last;
    int step;
};

inline constexpr TunerBandPlan kFmBandPlan{1, 8750, 10800, 10};
inline constexpr TunerBandPlan kAmBandPlan{2, 531, 1602, 9};
// The one band number the plans answer for.
inline constexpr int kTunerBandNumber = 1;
inline constexpr DWORD kTunerPowerSettleMs = 1000;

struct TunerSearchReport {
    int frequency = 0;
    int level = 0;
    bool more = false;
};

class XxTunerPort {
public:
    XxTunerPort(const XxTunerPort&) = delete;
    XxTunerPort& operator=(const XxTunerPort&) = delete;

    TunerResult Open(DWORD startWord);
    void Close();
    TunerResult Power(bool on);
    TunerResult SelectBand(bool fm);
    TunerResult Tune(bool fm, int frequency);
    TunerResult SeekStart(bool up);
    TunerResult BsmStart();
    TunerResult StopSearch();
    TunerResult ReadFrequency();
    TunerResult ReadSearchReport(TunerSearchReport* report);
    TunerResult SetRegion(int region);
    // True when a name was found.
    bool GetStationName(bool fm, int frequency, IxString* name) const;

    bool IsOpen() const;
    bool IsFm() const;
    bool IsPowered() const;
    // The radio screens taking the source over from each other keep the
    // tuner powered through the switch: the bridge let go skips its power
    // off, and the one taking over its power on, which ends the switch.
    void KeepPoweredThroughSwitch(bool keep);
    bool PowerKeptThroughSwitch() const;
    int Region() const;
    int Frequency() const;
    int Status() const;

private:
    friend XxTunerPort* AcquireTunerPort();
    friend void ReleaseTunerPort(XxTunerPort* port);
    XxTunerPort() = default;
    ~XxTunerPort() { Close(); }

    TunerResult WriteCommand(TunerCommand command);
    // One read call with the frame in the buffer; the answer on success.
    std::optional<TunerAnswer> Transfer(const TunerFrame& frame, std::size_t size);

    mutable IxLock m_lock; // one exchange at a time, and the values below
    HANDLE m_hDevice = INVALID_HANDLE_VALUE;
    bool m_bFm = false;
    bool m_bPowered = false;
    bool m_bKeepPowered = false;
    int m_nRegion = -1;
    int m_nFrequency = -1;
    int m_nStatus = -1;
};

// The shared port with one more user; null when it cannot be made.
XxTunerPort* AcquireTunerPort();
// One user less; the last closes and deletes the port.
void ReleaseTunerPort(XxTunerPort* port);
// The band plan for band number 1; false (outputs untouched) for others.
bool GetRadioBandPlan(bool fm, int bandNumber, TunerBandPlan* plan);

} // namespace devices
