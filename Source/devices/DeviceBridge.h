// The device bridge: the object through which a model drives one device
// (the Bluetooth module, the cameras and video inputs, the iPod, the DVD
// deck). A bridge is a worker thread under the base it shares with the
// tuner bridges (BridgeBase.h), with one common table of operations that its
// model calls on the user-interface thread; it reports back through its
// notify target, which posts to the main window with the bridge's weak
// handle as the value (a report that arrives after the bridge was deleted
// resolves to null and is dropped).
//
// Every operation has a default body here; each bridge gives its own only
// to the operations it serves. A bridge that keeps state shared with its
// worker guards it with its own lock; the worker never calls a model.
#pragma once

#include "Source/devices/BridgeBase.h"
#include "Source/devices/VideoPlacement.h"

#include "Lib_cpp/core/String.h"
#include "Lib_cpp/core/Thread.h"
#include "platform/base/Types.h"

class CDataNode; // a node of a bridge's browse tree

namespace devices {

// Results of the bridge operations (the video graph answers the same set).
enum class BridgeResult : DWORD {
    Done = 0,
    DeviceFailure = 3, // the device or the graph failed
    Refused = 5,       // a pre-condition or a connection could not be met
    NotAvailable = 6,  // not in the current state (no device, no graph, unsupported mode)
    OutOfMemory = 7,
};

// Reports a bridge posts to its notify target (the bridge is the value).
// Codes above LastCommon are a bridge's own; its model passes them on.
enum class BridgeReport : WORD {
    Failure = 2,        // an operation failed; LastError() holds the result
    NodeLoaded = 6,     // a Request finished (TakeRequest names the node)
    ScanCurrent = 7,    // the device's contents changed: scan the current node
    TargetStarted = 8,  // playback of a target began (GetPlayingTarget names it)
    Opened = 9,         // Connect done: the device is there
    Initialized = 10,   // Initialize done: the device is connected
    Seekable = 11,      // the target can be positioned
    NameChanged = 12,   // GetTargetInfo(NameAndTimes) has news; an option 8 succeeded
    PlayBegun = 13,     // playback runs (a play request was carried out)
    TimesChanged = 14,  // GetTargetInfo(Times) has news
    PlayingAfter = 16,  // playing, taken when the model waits for it
    Playing = 17,       // playing, whatever the model waited for
    Stopped = 18,       // default Stop
    Paused = 20,        // default Pause; taken when the model waits for it
    PausedNow = 21,     // paused, whatever the model waited for
    OptionsFailed = 24, // the option requests in flight failed
    ModeAFirst = 25,    // 25 ... 28: play mode A is now this code
    ModeALast = 28,
    ModeBFirst = 29, // 29 ... 31: play mode B is now this code
    ModeBLast = 31,
    InfoChanged = 32, // GetTargetInfo(InfoChanged) has news (counts, numbers)
    Running = 34,     // video or playback runs (the video is ready)
    CameraView = 35,  // a camera view has started (after Running): the video is on
    Ended = 36,       // video or playback has stopped: the video is off
    DeviceVideo = 39, // the device's own video event
    Option52Done = 52,
    AckPlaying = 64,     // the requests in flight were carried out; playing
    AckPaused = 65,      // the requests in flight were carried out; paused
    RequestsFailed = 66, // the requests in flight failed
    LastCommon = 68,
};

// The report's number, as a notify message carries it.
constexpr int Code(BridgeReport report)
{
    return static_cast<int>(report);
}

// GetTargetInfo's codes.
enum class TargetInfoCode : int {
    NameAndTimes = 12, // name, total, elapsed
    Times = 14,        // total, elapsed; the kept elapsed value is then forgotten
};

// What GetTargetInfo fills. Callers start from the empty record; a bridge
// leaves every field the code does not ask for as it was.
struct XxTargetInfo {
    IxString name;
    LONG total = 0;
    LONG elapsed = -1;
    LONG trackCount = -1;
    LONG trackNumber = -1;
};

class IxDeviceBridge : public IxBridgeBase {
public:
    // Takes a reference to the target (which may be null).
    explicit IxDeviceBridge(IxNotifyTarget* target) : IxBridgeBase(target) {}

    // The result of the last failed operation, set before Failure is posted.
    DWORD LastError() const { return m_dwError; }
    // A value the device gives on connection (its model reads it on
    // Initialized); -1 none.
    int DeviceInfo() const { return m_nDeviceInfo; }

    // Connect (IxWorkerThread): opens the device port; default 0.
    // Prepares the device; answers 1 and posts Initialized.
    virtual int Initialize(DWORD first, DWORD second);
    // Closes the device and frees what Initialize made.
    virtual void Cleanup(DWORD first, DWORD second);
    // Queries or hands over a device property by id; default 0.
    virtual int GetInfo(int id, LPARAM first, LPARAM second);
    // Makes the bridge the active source (or not).
    virtual void Activate(BOOL on);
    // The browse tree: its root (default none), a request for a list or a
    // value, and taking the finished request's answer.
    virtual CDataNode* GetRoot();
    virtual int Request(CDataNode* node, int flags);
    // The node whose Request finished (NodeLoaded); null: the one asked for.
    virtual CDataNode* TakeRequest(CDataNode* asked);
    // Cancels a running search; default nothing.
    virtual void CancelScan();
    // Starts playback of the node's entry from the second start, or (null,
    // -1) continues. 1 accepted (a report follows), 0 refused, other values
    // accepted without a report.
    virtual int Play(CDataNode* node, int index, int start);
    // Default: posts Paused and answers 1.
    virtual int Pause();
    // Default: posts Stopped and answers 1.
    virtual int Stop();
    // With flag 0 the video path is switched off on the connection-status
    // driver (the video bridges use HideVideoPath); default 0.
    virtual int HideVideo(int flag);
    // A device operation the worker performs; 1 when accepted.
    virtual int SetOperation(int operation, LPARAM parameter);
    // The length in seconds of what plays, as the code asks; default 0
    // (not known).
    virtual int QueryLength(int code, LPARAM value);
    // Moves playback to the second; default 1 (no seek).
    virtual int Seek(int seconds);
    // Elapsed seconds of the playback; default -1.
    virtual int GetElapsedTime();
    // A system or model event for the source; default nothing.
    virtual void OnEvent(int code, LPARAM record);
    // The node and entry the device plays; non-zero when answered.
    virtual int GetPlayingTarget(CDataNode* root, CDataNode** node, int* index);
    // Fills the record as the code asks; non-zero when filled.
    virtual int GetTargetInfo(int code, XxTargetInfo* info);
    // The output level of a device that sets its own; non-zero when the
    // device keeps its level itself (default 1: the unit's volume rules).
    virtual int SetLevel(int level);
    // Writes the current video frame to a JPEG file; 1 on success.
    virtual int Capture(LPCWSTR file, int extraWaitMs);
    virtual int SwitchVideo(BOOL on);
    virtual int ResumePlay();
    virtual int SetCurrentNode(CDataNode* node);

    // Posts a report with this bridge's weak handle; 1.
    BOOL Post(BridgeReport report) { return Report(static_cast<WORD>(report)); }

protected:
    // Stores the result and posts Failure.
    void Fail(BridgeResult result);
    // The video bridges' HideVideo: switches the video path off on the
    // connection-status driver; 0.
    static int HideVideoPath(int flag);

    DWORD m_dwError = 0;
    int m_nDeviceInfo = -1;
};

} // namespace devices
