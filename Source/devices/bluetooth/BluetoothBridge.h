// The Bluetooth model's device bridge. Its worker opens the module link on
// "COM3:", runs the start-up chain (version, the three levels, the start-up
// step, the device status), then polls the module's events and runs one
// send-and-wait chain per operation the model asks for, call recordings
// among them (BtRecording.h). Every command is
// sent until it is out (8 failed sends give up) and every answer waited for
// (more than 8 misses send the command again; 8 resends give up, the
// version query with error 8). The speaker-to-microphone loopback runs its
// own small exchange ahead of the main chain, with one request queued.
//
// The model calls the operations on the user-interface thread; every field
// the worker shares with them is guarded by the bridge's lock, and the
// module's input and output and the worker's pauses happen outside it. The
// worker reports by posting to the notify target and reaches the model
// center only through IxBluetoothUnit.
#pragma once

#include "Source/devices/DeviceBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/devices/bluetooth/BtDial.h"
#include "Source/devices/bluetooth/BtLoopback.h"
#include "Source/devices/bluetooth/BtPlayback.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/devices/bluetooth/BtRecording.h"
#include "Source/devices/bluetooth/BtSession.h"
#include "Source/devices/bluetooth/ExDeviceBluetooth.h"
#include "Source/devices/bluetooth/PhonebookDownload.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"
#include "platform/media/MediaEngine.h"

#include <memory>

namespace devices {

struct BtWaitStep;

// What the bridge needs of the model center and the audio processor; the
// Bluetooth model provides it.
class IxBluetoothUnit {
public:
    virtual ~IxBluetoothUnit() = default;
    virtual bool OwnsMainAudio() = 0;
    virtual bool BridgeMuted() = 0;
    virtual void SetBridgeMute(bool on) = 0;
    virtual void SetCallAudio(bool on) = 0;
    // Queues the action (code, kind, value) for the model center.
    virtual void PostAction(WORD code, WORD kind, DWORD value) = 0;
    // The root path of the storage device, empty when it is not there.
    virtual IxString StorageRoot(int device) = 0;
    // The bridge was made the active source or stopped being it (the
    // model's broadcast).
    virtual void Activated(bool on) = 0;
    // The audio processor's microphone mute; false when the control failed
    // (the system's last error tells why).
    virtual bool MuteMicrophone(bool on) = 0;
    // The main zone's audio goes to the model's input (the music model's
    // while a recording plays back, the Bluetooth model's after it).
    virtual void SwitchAudioSource(int modelId) = 0;
    // An engine to play a recording back with; null when none can be made.
    virtual std::unique_ptr<platform::media::MediaEngine> MakeMediaEngine() = 0;
};

// Operation codes of SetOperation.
enum class BtOperation : int {
    Play = 69,
    Pause = 70,
    Stop = 71,
    Forward = 72,
    Backward = 73,
    VoiceDial = 81,
    Search = 87,
    CancelSearch = 88,
    Disconnect = 90,
    DeletePairing = 91,
    Answer = 94,
    Reject = 95,
    EndCall = 96,
    AudioToPhone = 97,
    AudioToUnit = 98,
    Dial = 99,
    DownloadStart = 100,
    DownloadStop = 101,
    Level = 103,
    RecordStart = 104,
    RecordStop = 105,
    Loopback = 106,
    Digit = 108,
    Level3 = 109,
    Playback = 110,
    Reconnect = 111,
    A2dpConnect = 112,
    ModuleOption = 113,
    AllowedReconnect = 114,
    A2dpDisconnect = 115,
};

// An operation's code as SendCommand and SetOperation take it.
constexpr int Op(BtOperation operation)
{
    return static_cast<int>(operation);
}

// Error codes the bridge reports with BtReport::Error.
enum class BtError : DWORD {
    NoLink = 7,  // the link object could not be made
    NoModule = 8 // the port did not open, or the version query was given up
};

class XxBluetoothBridge : public IxDeviceBridge, private IxBluetoothHost {
public:
    static constexpr int kRetryLimit = 8;
    static constexpr DWORD kStartPauseMs = 2000;
    static constexpr DWORD kNavigationPauseMs = 37000;
    static constexpr DWORD kStartAckPauseMs = 2000;
    // The module is read this often during the start-up pause.
    static constexpr DWORD kListenSliceMs = 100;
    static constexpr DWORD kStopWaitMs = 3000;
    static constexpr int kMaxLevel = 15;

    XxBluetoothBridge(IxNotifyTarget* target, LPCWSTR port, IxBluetoothUnit& unit);
    ~XxBluetoothBridge() override;

    // Read time-outs of the link once open (the defaults pace the idle
    // poll by the port; a caller that runs the passes itself may ask reads
    // to return at once).
    void SetReadTimeouts(int interval, int perByte);

    // As Initialize, except that the worker is never started: the caller
    // runs the passes itself by calling Execute (a test, the fuzz target),
    // and the operations only set the state the next pass acts on.
    void Prepare(DWORD window, DWORD extra);

    int Execute() override;
    int Initialize(DWORD window, DWORD extra) override;
    void Cleanup(DWORD first, DWORD second) override;
    int GetInfo(int id, LPARAM value, LPARAM unused) override;
    void Activate(BOOL on) override;
    CDataNode* GetRoot() override;
    int Request(CDataNode* node, int flags) override;
    CDataNode* TakeRequest(CDataNode* asked) override;
    void CancelScan() override;
    int Play(CDataNode* node, int index, int start) override;
    int SetOperation(int operation, LPARAM parameter) override;
    int GetPlayingTarget(CDataNode* root, CDataNode** node, int* index) override;
    // Code BTEV_WAVE: the main window's wave-input messages for the call
    // recorder (record: the message's words).
    void OnEvent(int code, LPARAM record) override;

    // The main state and the loopback states (for the model and the tests).
    int State() const;
    int LoopbackState() const;
    int QueuedLoopback() const;

private:
    // The worker's own states of the call recording and its playback.
    static constexpr int kRecordStart = 80;
    static constexpr int kRecordStop = 81;
    static constexpr int kPlaybackStart = 82;
    static constexpr int kPlaybackStop = 83;

    // IxBluetoothHost: what the profile steps send out.
    void Report(BtReport report) override;
    void PostAction(WORD code, WORD kind, DWORD value) override { m_unit.PostAction(code, kind, value); }
    bool OwnsMainAudio() override { return m_unit.OwnsMainAudio(); }
    bool BridgeMuted() override { return m_unit.BridgeMuted(); }
    void SetBridgeMute(bool on) override { m_unit.SetBridgeMute(on); }
    void SetCallAudio(bool on) override { m_unit.SetCallAudio(on); }
    void StopRecording() override { m_recording.Stop(false); }
    DWORD Tick() override { return GetTickCount(); }

    // Starts the next pass of the worker.
    void Wake();
    void Error(BtError error);
    int DoInitialize();
    void StartupPause();
    void Listen(DWORD ms);
    void Rest(DWORD ms);
    // One sending pass of the state; the argument is read under the lock.
    void DoSend(int state);
    bool Argument(int arg, IxString* text);
    void Drop();
    void SendFailed();
    // One waiting pass; expected is null in the idle poll.
    void DoReceiveCommand(int state, const BtWaitStep* wait);
    bool Matches(const BtWaitStep& wait, const BtReplyRecord& record);
    void Miss(int state, const BtWaitStep& wait);
    void AfterEvent(int hfBefore);
    void DoRecord(int state);
    void DoPlayback(int state);
    void DoSendVRCommand(int loopback);
    void DoWaitVR();
    int Accept(int state);
    int Operation(int operation, LPARAM parameter);
    int ConnectionOperation(int operation, LPARAM parameter);
    int MoreInfo(int id, LPARAM value);
    int DialOperation();
    // What dialling the entry sends: the redial marker or its number.
    IxString DialTarget(const CDataNode* entry) const;
    int ReconnectOperation();
    int LevelOperation(int* level, LPARAM value, int state);
    int LevelInfo(int* level, LPARAM value, BtReport report);
    int ConnectionSummary() const;
    int A2dpSummary() const;
    IxString DialNumber(const CDataNode* node) const;

    IxBluetoothUnit& m_unit;
    const IxString m_strPort;
    mutable IxLock m_lock;
    XxBluetoothTree m_tree;
    XxBluetoothProfile m_profile;
    XxPhonebookDownload m_download;
    XxBtRecording m_recording;
    XxBtPlayback m_playback;   // the worker's alone
    bool m_playbackOn = false; // under m_lock: a recording plays back
    int m_playbackLength = 0;  // under m_lock: its length in seconds
    int m_recordingStorage = -1;
    BtSession m_session;
    bool m_treeLoaded = false;
    bool m_reconnectAllowed = false;
    BtLoopback m_loopback;
    CDataNode* m_pending = nullptr;
    BtDial m_dial;
};

} // namespace devices
