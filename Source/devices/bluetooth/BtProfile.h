// How the Bluetooth bridge follows the module: the device status read at
// start-up, every module frame as an event (in any state, also one that
// answered a wait, also one found in the phonebook stream), the hands-free
// and audio profile transitions with their call status, mute and device
// effects, and making a device current or forgetting it.
//
// XxBluetoothProfile holds the bridge's fields these steps change
// (BtProfileState) and the data tree; what leaves the bridge goes through
// IxBluetoothHost: reports to the model, actions, the model center's
// bridge mute, the audio processor's call audio and the call recorder. The
// bridge calls it on its worker under its own lock.
#pragma once

#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/devices/bluetooth/BtFrame.h"

#include "platform/base/Types.h"

#include <string>

namespace devices {

// Reports the bridge posts to its model.
enum class BtReport : WORD {
    Error = 2,
    NodeReady = 6,
    DeviceChanged = 8,
    VersionMissing = 10,
    ConnectSent = 13,
    PlayerPlay = 69,
    PlayerPause = 70,
    PlayerStop = 71,
    PlayerForward = 72,
    PlayerBackward = 73,
    ProfileChanged = 86,
    SearchStarted = 87,
    SearchEnded = 88,
    SearchEndedByConnect = 89,
    ConnectFailed = 90,
    DeviceDeleted = 91,
    CallStatus = 92,
    IncomingCall = 93,
    CallAnswered = 94,
    CallRejected = 95,
    CallEnded = 96,
    AudioOnPhone = 97,
    AudioOnUnit = 98,
    CallControl = 99,
    DownloadStarted = 100,
    DownloadFinished = 101,
    A2dpChanged = 102,
    LevelChanged = 103,
    RecordingStarted = 104,
    RecordingStopped = 105,
    OutgoingCall = 107,
    DigitSent = 108,
    Level3Changed = 109,
    PlaybackChanged = 110,
    LoopbackSent = 116,
};

// A report's code as the model hears it.
constexpr int Notice(BtReport report)
{
    return static_cast<int>(report);
}

// Profile states as the module reports them.
enum BtHfState : int {
    HFS_NULL = -1,
    HFS_INITIALISING = 0,
    HFS_DISCONNECTABLE = 1,
    HFS_CONNECTABLE = 2,
    HFS_CONNECTED = 3,
    HFS_OUTGOING = 4,
    HFS_INCOMING = 5,
    HFS_ACTIVE = 6,
};
enum BtA2dpState : int {
    AADP_NULL = -1,
    AADP_IDLE = 0,
    AADP_SIGNALLING = 1,
    AADP_CONNECTED = 2,
    AADP_STREAMING = 3,
    AADP_PAUSE = 4,
};
enum BtCallStatus : int {
    CALL_UNKNOWN = -1,
    CALL_NONE = 0,
    CALL_OUTGOING = 1,
    CALL_INCOMING = 2,
    CALL_ACTIVE = 3,
};
enum BtPlayStatus : int {
    PLAY_STOPPED = -1,
    PLAY_PAUSED = 0,
    PLAY_PLAYING = 1,
};

// Main states of the bridge that the events and the operations set.
enum BtBridgeState : int {
    BTS_IDLE = 0,
    BTS_CONNECT = 19,
    BTS_READ_PAIRINGS = 27,
    BTS_SEARCH = 28,
    BTS_SET_LEVEL1 = 69,
    BTS_SET_LEVEL2 = 71,
    BTS_SET_LEVEL3 = 73,
    BTS_RESTART = 74,
    BTS_SLEEP = 84,
};

const char16_t* BtHfStateName(int state);
const char16_t* BtA2dpStateName(int state);
const char16_t* BtAvrcpStateName(int state);
const char16_t* BtPbStateName(int state);

struct BtProfileState {
    int state = BTS_IDLE;
    int hf = HFS_NULL;
    int a2dp = AADP_NULL;
    int avrcp = -1;
    int pb = 0;
    int callStatus = CALL_UNKNOWN;
    DWORD callStartTick = 0;
    int level1 = 0;
    int level2 = 0;
    int level3 = 0;
    int playStatus = PLAY_STOPPED;
    bool stoppedByDial = false;
    bool audioOnPhone = false;
    bool unitDialled = false;
    bool hsp = false;
    bool searching = false;
    bool connectFailureReported = false;
    bool useFirstConnectRoad = false;
    bool startupPauseTaken = false;
    std::u16string lastCaller;
    CDataNode* currentDevice = nullptr;
    CDataNode* connectedDevice = nullptr;
    CDataNode* deviceToDelete = nullptr;
};

class IxBluetoothHost {
public:
    virtual ~IxBluetoothHost() = default;
    virtual void Report(BtReport report) = 0;
    // Queues the action with the kind and the value (the device number).
    virtual void PostAction(WORD code, WORD kind, DWORD value) = 0;
    // The model center's bridge mute; only while the Bluetooth model owns
    // the zone-0 audio does the bridge touch it.
    virtual bool OwnsMainAudio() = 0;
    virtual bool BridgeMuted() = 0;
    virtual void SetBridgeMute(bool on) = 0;
    // The audio processor's call audio switch.
    virtual void SetCallAudio(bool on) = 0;
    // Stops a running call recording (without the microphone control).
    virtual void StopRecording() = 0;
    virtual DWORD Tick() = 0;
};

class XxBluetoothProfile {
public:
    XxBluetoothProfile(IxBluetoothHost& host, XxBluetoothTree& tree) : m_host(host), m_tree(tree) {}

    BtProfileState& State() { return m_state; }
    const BtProfileState& State() const { return m_state; }

    // The device status reply (0x86): data bytes 1 to 4 are the HF, A2DP,
    // AVRCP and PB states. False when it has fewer than five bytes.
    bool DeviceStatus(const BtReplyRecord& record);
    // Every decoded module frame.
    void DoReceivePacket(const BtReplyRecord& record);

    void ReleaseMute();
    void ApplyMute();
    // Search start and disconnections.
    void ForgetCurrentDevice();
    void MakeCurrent(CDataNode* device);

private:
    void HfStateReport(int state);
    void A2dpStateReport(int state);
    void RemoteName(const BtReplyRecord& record);
    void HfConnectStatus(const BtReplyRecord& record);
    void CallerNumber(const BtReplyRecord& record);
    void LevelReport(int* level, BYTE value, int setState, BtReport report);
    void Detached();
    void DropDevice(const CDataNode* device);
    bool Event(const BtReplyRecord& record);
    bool CallEvent(const BtReplyRecord& record);
    bool StateEvent(const BtReplyRecord& record);

    IxBluetoothHost& m_host;
    XxBluetoothTree& m_tree;
    BtProfileState m_state;
};

} // namespace devices
