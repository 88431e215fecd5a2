// XxBluetoothBridge's side facing its model: the operations the model asks
// for (each starts the chain of sending and waiting states that carries
// it out), what the model reads (the connection, the levels, the device and
// call information) and the data tree of devices and calls it acts on.
#include "Source/devices/bluetooth/BluetoothBridge.h"

#include "Source/base/ModelCodes.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <string>

namespace devices {

// ---- the model's operations ----

namespace {

// Pairs a model operation with the state its chain starts from. Operation scans kSimpleOperations
// before its switch, so an operation listed here never reaches a switch case.
struct SimpleOperation {
    BtOperation operation;
    int state;
};

// Operations that only start their chain.
constexpr SimpleOperation kSimpleOperations[] = {
    {BtOperation::Play, 50},         {BtOperation::Pause, 52},       {BtOperation::Stop, 54},
    {BtOperation::Forward, 58},      {BtOperation::Backward, 56},    {BtOperation::VoiceDial, 36},
    {BtOperation::CancelSearch, 29}, {BtOperation::Answer, 40},      {BtOperation::Reject, 41},
    {BtOperation::EndCall, 39},      {BtOperation::A2dpConnect, 22}, {BtOperation::ModuleOption, 24},
};

// DialOperation picks one of these four starts. The two stop-then starts are used when A2dpSummary
// reports 2, which means the A2DP state is AADP_STREAMING.
constexpr int kDialState = 38;
constexpr int kRedialState = 44;
constexpr int kStopThenDial = 60;
constexpr int kStopThenRedial = 62;
// ReconnectOperation picks one of these two starts from the profile's useFirstConnectRoad flag.
constexpr int kReconnectFirst = 32;
constexpr int kReconnectOther = 34;

} // namespace

// Writes the chain start into the profile's state and returns -1, so each caller can end with
// return Accept(n). The 0 returns elsewhere leave the state untouched.
int XxBluetoothBridge::Accept(int state)
{
    m_profile.State().state = state;
    return -1;
}

// An entry whose name equals kBtPhoneCall is returned by name, which DialOperation then treats as
// a redial. Any other entry, or a null one, goes through DialNumber.
IxString XxBluetoothBridge::DialTarget(const CDataNode* entry) const
{
    return entry && entry->GetName().Equals(kBtPhoneCall) ? entry->GetName() : DialNumber(entry);
}

// Dials the target chosen: the phone's own last call is redialled, anything
// else dialled by number; a playing phone is stopped first.
int XxBluetoothBridge::DialOperation()
{
    BtProfileState& st = m_profile.State();
    st.unitDialled = true;
    const bool redial = m_dial.target.Equals(kBtPhoneCall);
    // Only a streaming A2DP link (summary 2) counts as playing, so a connected but paused player
    // is dialled without being stopped first.
    const bool playing = A2dpSummary() == 2;
    // The chosen text is moved into m_dial.number before the target is cleared. For a redial this
    // text is the kBtPhoneCall name itself.
    m_dial.number = m_dial.target;
    m_dial.target = IxString(); // chosen once, dialled once
    if (redial)
        return Accept(playing ? kStopThenRedial : kRedialState);
    return Accept(playing ? kStopThenDial : kDialState);
}

int XxBluetoothBridge::ReconnectOperation()
{
    return Accept(m_profile.State().useFirstConnectRoad ? kReconnectFirst : kReconnectOther);
}

// Sets the level (clamped to 15) and sends it; an unchanged level sends
// nothing.
int XxBluetoothBridge::LevelOperation(int* level, LPARAM value, int state)
{
    // The cast to DWORD makes a negative parameter a huge value, so it clamps to kMaxLevel as
    // well. For example, 20 or -1 both become kMaxLevel. Asking again for a level already held
    // returns -1 with no state set.
    const DWORD wanted = static_cast<DWORD>(value);
    const int clamped = wanted > kMaxLevel ? kMaxLevel : static_cast<int>(wanted);
    if (*level == clamped)
        return -1;
    *level = clamped;
    return Accept(state);
}

// SetOperation calls this under m_lock and only while the state is BTS_IDLE. The simple table is
// tried first, then the switch, and anything left goes to ConnectionOperation.
int XxBluetoothBridge::Operation(int operation, LPARAM parameter)
{
    BtProfileState& st = m_profile.State();
    for (const auto& simple : kSimpleOperations)
        if (static_cast<int>(simple.operation) == operation)
            return Accept(simple.state);
    switch (static_cast<BtOperation>(operation)) {
    case BtOperation::Search:
        // Search drops the current device. While hands-free is between HFS_CONNECTED and
        // HFS_ACTIVE, it also posts a forced attach notice for the Bluetooth device number.
        m_profile.ForgetCurrentDevice();
        if (st.hf >= HFS_CONNECTED && st.hf <= HFS_ACTIVE)
            m_unit.PostAction(IXA_FORCENOTICE, AEV_ATTACH, DEVNO_BLUETOOTH);
        return Accept(BTS_SEARCH);
    case BtOperation::Disconnect:
        // With no connected device, Disconnect returns 0 and the state stays idle.
        if (!st.connectedDevice)
            return 0;
        m_profile.ForgetCurrentDevice();
        return Accept(20);
    case BtOperation::DeletePairing: {
        CDataNode* devices = m_tree.Devices();
        // The parameter is an index into the stored device list. Without a devices node,
        // deviceToDelete is null, yet chain 26 still starts.
        st.deviceToDelete = devices ? devices->ChildAt(static_cast<int>(parameter)) : nullptr;
        return Accept(26);
    }
    case BtOperation::AudioToPhone:
        // Both audio transfers are refused during an incoming call, and when the audio is already
        // on the requested side.
        return st.hf != HFS_INCOMING && !st.audioOnPhone ? Accept(46) : 0;
    case BtOperation::AudioToUnit:
        return st.hf != HFS_INCOMING && st.audioOnPhone ? Accept(48) : 0;
    case BtOperation::Dial:
        return DialOperation();
    case BtOperation::DownloadStart: {
        // A download needs an SD storage root. Without one it returns 0. Otherwise the download
        // begins on the phonebook file under that root.
        const IxString root = m_unit.StorageRoot(DEVNO_SD0);
        if (root.IsEmpty())
            return 0;
        m_download.Begin(XxBluetoothTree::PhonebookPath(root));
        return Accept(64);
    }
    case BtOperation::DownloadStop:
        m_download.Cancel();
        return Accept(66);
    case BtOperation::Level: {
        // The high 16 bits pick the level and the low 16 bits hold its value. For example,
        // 0x0002000A sets level2 to 10 through BTS_SET_LEVEL2, and a selector other than 1 or 2
        // returns 0.
        const DWORD word = static_cast<DWORD>(parameter);
        const DWORD which = word >> 16;
        const LPARAM level = word & 0xFFFF;
        if (which == 1)
            return LevelOperation(&st.level1, level, BTS_SET_LEVEL1);
        if (which == 2)
            return LevelOperation(&st.level2, level, BTS_SET_LEVEL2);
        return 0;
    }
    case BtOperation::Digit:
        m_dial.digit = static_cast<int>(parameter);
        return Accept(42);
    // Level3 takes the whole parameter as its value, unpacked.
    case BtOperation::Level3:
        return LevelOperation(&st.level3, parameter, BTS_SET_LEVEL3);
    default:
        return ConnectionOperation(operation, parameter);
    }
}

int XxBluetoothBridge::ConnectionOperation(int operation, LPARAM parameter)
{
    BtProfileState& st = m_profile.State();
    switch (static_cast<BtOperation>(operation)) {
    // Below HFS_CONNECTED, a reconnect starts only if at least one device is stored. At exactly
    // HFS_CONNECTED with parameter 1, the first call-list entry is dialled instead. Any other case
    // returns 0.
    case BtOperation::Reconnect: {
        const CDataNode* devices = m_tree.Devices();
        if (st.hf < HFS_CONNECTED)
            return devices && devices->GetChildCount() > 0 ? ReconnectOperation() : 0;
        if (st.hf > HFS_CONNECTED || parameter != 1)
            return 0;
        const CDataNode* calls = m_tree.CallList();
        if (!calls || !calls->FirstChild())
            return 0;
        m_dial.target = DialTarget(calls->FirstChild());
        return DialOperation();
    }
    case BtOperation::AllowedReconnect:
        // m_reconnectAllowed is set by MoreInfo ids 31 and 33. When it is false this returns -1
        // without starting a chain.
        if (!m_reconnectAllowed) {
            NKDbgPrintfW(u"[XxBluetoothBridge] Don't Reconnection \r\n");
            return -1;
        }
        return ReconnectOperation();
    case BtOperation::A2dpDisconnect:
        return st.a2dp > AADP_IDLE ? Accept(23) : 0;
    case BtOperation::RecordStart:
        // A second start while recording is ignored. The parameter is kept in m_recordingStorage
        // before the chain begins.
        if (m_recording.IsRunning())
            return 0;
        m_recordingStorage = static_cast<int>(parameter);
        return Accept(kRecordStart);
    case BtOperation::RecordStop:
        return m_recording.IsRunning() ? Accept(kRecordStop) : 0;
    case BtOperation::Playback:
        // Parameter 1 starts and 0 stops playback, each only when it changes m_playbackOn. Any
        // other value returns 0.
        if (parameter == 1 && !m_playbackOn)
            return Accept(kPlaybackStart);
        return parameter == 0 && m_playbackOn ? Accept(kPlaybackStop) : 0;
    default:
        return 0;
    }
}

// Loopback bypasses the idle check. While the loopback machine is busy the request goes to
// m_loopback.queued, replacing any request already queued there. Any other operation is refused
// with 0 unless the profile is idle. That early return also skips Wake, while every other path
// wakes the worker after m_lock is released, even when Operation returned 0.
int XxBluetoothBridge::SetOperation(int operation, LPARAM parameter)
{
    NKDbgPrintfW(u"[XxBluetoothBridge] SetOperation() : Set Operation=[%s], at [%ld] \r\n", u"",
                 static_cast<long>(GetTickCount()));
    int result = 0;
    {
        IxLockGuard hold(m_lock);
        if (operation == static_cast<int>(BtOperation::Loopback)) {
            const int wanted = parameter ? BTVR_START_SEND : BTVR_STOP_SEND;
            if (m_loopback.state != BTVR_NULL)
                m_loopback.queued = wanted;
            else
                m_loopback.state = wanted;
            result = -1;
        } else if (m_profile.State().state != BTS_IDLE) {
            return 0;
        } else {
            result = Operation(operation, parameter);
        }
    }
    Wake();
    return result;
}

// ---- what the model reads ----

int XxBluetoothBridge::ConnectionSummary() const
{
    // The tests run in priority order, so the first match wins. For example, pb == 2 gives 4
    // whatever the other profiles are. hf at HFS_CONNECTABLE with a2dp AADP_CONNECTED and avrcp
    // not 3 gives 5. An hf state matching none of the tests gives -1. Play refuses number entries
    // when this is below 2.
    const BtProfileState& st = m_profile.State();
    if (st.pb == 2)
        return 4;
    if (st.a2dp >= AADP_CONNECTED && st.avrcp == 3)
        return 3;
    if (st.hf == HFS_CONNECTABLE && (st.a2dp == AADP_CONNECTED || st.avrcp == 3))
        return 5;
    if (st.hf >= HFS_CONNECTED)
        return 2;
    if (st.hf == HFS_DISCONNECTABLE)
        return 1;
    return st.hf == HFS_CONNECTABLE ? 0 : -1;
}

int XxBluetoothBridge::A2dpSummary() const
{
    // Returns 2 for streaming and 1 for connected. Any other state from AADP_IDLE to AADP_PAUSE
    // gives 0, and a state outside that range gives -1.
    const int a2dp = m_profile.State().a2dp;
    if (a2dp == AADP_STREAMING)
        return 2;
    if (a2dp == AADP_CONNECTED)
        return 1;
    return a2dp >= AADP_IDLE && a2dp <= AADP_PAUSE ? 0 : -1;
}

// Unlike LevelOperation, this stores the value unclamped and starts no chain. It only reports the
// change, while GetInfo still holds m_lock.
int XxBluetoothBridge::LevelInfo(int* level, LPARAM value, BtReport report)
{
    *level = static_cast<int>(value);
    Report(report);
    return 0;
}

// Every id is answered under m_lock, including the ones passed on to MoreInfo. Ids 9, 11 and 13
// write a level rather than read it.
int XxBluetoothBridge::GetInfo(int id, LPARAM value, LPARAM)
{
    IxLockGuard hold(m_lock);
    BtProfileState& st = m_profile.State();
    switch (id) {
    case 1:
        return static_cast<int>(reinterpret_cast<LPARAM>(st.connectedDevice));
    case 2:
        return ConnectionSummary();
    case 3:
        return st.callStatus;
    case 4:
        return A2dpSummary();
    case 5:
        return st.pb >= 0 && st.pb <= 4 ? st.pb : -1;
    case 6:
        return st.hsp;
    case 7:
        return static_cast<int>(st.callStartTick);
    case 8:
        return st.level1;
    case 9:
        return LevelInfo(&st.level1, value, BtReport::LevelChanged);
    case 10:
        return st.level2;
    case 11:
        return LevelInfo(&st.level2, value, BtReport::LevelChanged);
    case 12:
        return st.level3;
    case 13:
        return LevelInfo(&st.level3, value, BtReport::Level3Changed);
    case 14:
        return 1;
    case 15:
        return m_loopback.on;
    case 16:
        return st.playStatus;
    case 17:
        return st.stoppedByDial;
    case 18:
        return st.audioOnPhone;
    case 19:
        return st.unitDialled;
    default:
        return MoreInfo(id, value);
    }
}

// Some ids here act instead of reading, and ids 29 to 31 write the state directly whatever its
// current value. Id 30 starts the same chain as AudioToPhone (46), but only past HFS_CONNECTED
// with the audio on the unit. Id 31 records whether any profile is connected as
// m_reconnectAllowed, and starts the disconnect chain (20) only in that case.
int XxBluetoothBridge::MoreInfo(int id, LPARAM value)
{
    BtProfileState& st = m_profile.State();
    switch (id) {
    case 20:
        return m_tree.DoLoadPhonebookData(m_unit.StorageRoot(DEVNO_SD0));
    case 21:
        return m_download.IsActive();
    case 22:
        return static_cast<int>(m_recording.StartTick());
    case 23:
        return m_recording.IsRunning();
    case 24:
        return !m_recording.Path().IsEmpty();
    case 25:
        return m_playbackOn;
    case 26:
        return m_playbackLength;
    case 27:
        m_tree.SaveDevices();
        m_tree.SaveCallList();
        return 0;
    case 28:
        m_tree.DoSaveToFileBTPhonebook(XxBluetoothTree::PhonebookPath(m_unit.StorageRoot(DEVNO_SD0)));
        return 0;
    case 29:
        st.state = BTS_RESTART;
        Wake();
        return 0;
    case 30:
        if (st.hf > HFS_CONNECTED && !st.audioOnPhone) {
            st.state = 46;
            st.audioOnPhone = false;
            st.unitDialled = false;
            Wake();
        }
        return 0;
    case 31:
        st.audioOnPhone = false;
        st.unitDialled = false;
        m_reconnectAllowed = st.hf >= HFS_CONNECTED || st.a2dp >= AADP_CONNECTED;
        if (m_reconnectAllowed)
            st.state = 20;
        Wake();
        return 0;
    case 32:
        return m_reconnectAllowed;
    case 33:
        m_reconnectAllowed = value != 0;
        return 0;
    default:
        return 0;
    }
}

// Activation mutes the bridge only when there is no outgoing-or-later call and no streaming.
// Deactivation unmutes it if it is muted. m_unit.Activated runs after m_lock is released.
void XxBluetoothBridge::Activate(BOOL on)
{
    {
        IxLockGuard hold(m_lock);
        const BtProfileState& st = m_profile.State();
        if (on) {
            if (st.hf < HFS_OUTGOING && st.a2dp < AADP_STREAMING && !m_unit.BridgeMuted())
                m_unit.SetBridgeMute(true);
        } else if (m_unit.BridgeMuted()) {
            m_unit.SetBridgeMute(false);
        }
    }
    m_unit.Activated(on != FALSE);
}

// The tree is loaded on first use. A failed load leaves m_treeLoaded false, so the next call tries
// again. Root may then be a partly built tree.
CDataNode* XxBluetoothBridge::GetRoot()
{
    IxLockGuard hold(m_lock);
    if (!m_treeLoaded) {
        m_treeLoaded = m_tree.DoLoadDatas();
        if (!m_treeLoaded)
            NKDbgPrintfW(u"[XxBluetoothBridge] GetRoot(), Data load fail \r\n");
    }
    return m_tree.Root();
}

// Only one node is pending at a time, and a new request replaces an earlier one that was not yet
// taken. Its total count is reset to 0 before NodeReady is reported.
int XxBluetoothBridge::Request(CDataNode* node, int)
{
    {
        IxLockGuard hold(m_lock);
        m_pending = node;
        if (node)
            node->SetTotalCount(0);
    }
    Report(BtReport::NodeReady);
    Wake();
    return 1;
}

// Clearing m_pending hands each request over at most once. CancelScan clears it the same way.
CDataNode* XxBluetoothBridge::TakeRequest(CDataNode*)
{
    IxLockGuard hold(m_lock);
    CDataNode* node = m_pending;
    m_pending = nullptr;
    return node;
}

void XxBluetoothBridge::CancelScan()
{
    NKDbgPrintfW(u"[XxBluetoothBridge] CancelScan() : at=[%ld]\r\n", static_cast<long>(GetTickCount()));
    IxLockGuard hold(m_lock);
    m_pending = nullptr;
}

// Always returns 1. The index is set to 0 only when there is a current device.
int XxBluetoothBridge::GetPlayingTarget(CDataNode*, CDataNode** node, int* index)
{
    IxLockGuard hold(m_lock);
    CDataNode* current = m_profile.State().currentDevice;
    if (node)
        *node = current;
    if (current && index)
        *index = 0;
    return 1;
}

// Acts on a node: a device connects, a call entry or a number becomes the
// entry to dial (it enters the call list once the module takes the dial).
int XxBluetoothBridge::Play(CDataNode* node, int, int)
{
    {
        IxLockGuard hold(m_lock);
        BtProfileState& st = m_profile.State();
        // A null node, or any chain still running, refuses the request with 0.
        if (!node || st.state != BTS_IDLE)
            return 0;
        const auto kind = static_cast<BtNode>(node->GetId());
        // Choosing the current device again while any of its profiles is up returns -1 without
        // starting a new connect.
        if (node == st.currentDevice && kind == BtNode::Device && (st.hf > HFS_CONNECTABLE || st.a2dp > AADP_IDLE))
            return -1;
        if (kind == BtNode::Device) {
            st.currentDevice = node;
            st.connectFailureReported = false;
            st.state = BTS_CONNECT;
        } else {
            // Call entries and number entries need ConnectionSummary to be at least 2. Other
            // kinds, such as contacts, are not checked.
            if ((kind == BtNode::Dialled || kind == BtNode::Received
                 || (kind >= BtNode::Mobile && kind <= BtNode::Work))
                && ConnectionSummary() < 2)
                return 0;
            // The device stays the phone; the entry's number is kept.
            m_dial.target = DialTarget(node);
        }
    }
    // A dial entry only sets m_dial.target here. The Dial operation later consumes it in
    // DialOperation.
    Wake();
    return -1;
}

} // namespace devices
