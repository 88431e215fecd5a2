/*
 * Turns the decoded replies of the Bluetooth module into the bridge's state. Profile states, call
 * status, current device, play status and levels live in m_state; the device and call lists live
 * in m_tree; reports, notices and audio changes go out through m_host. DoReceivePacket hands each
 * record to Event, then StateEvent, then CallEvent, and each returns false for a code it does not
 * handle. Mute follows the profiles: ReleaseMute runs when a call or stream begins and ApplyMute
 * when both have ended, and either acts only while the host owns the main audio.
 */
#include "Source/devices/bluetooth/BtProfile.h"

#include "Source/base/ModelCodes.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"

#include <iterator>

namespace devices {

namespace {

template <std::size_t N> const char16_t* NameOf(const char16_t* const (&names)[N], int state)
{
    // Example: state 3 names kHfNames[4]; a state below -1 or past the table's end gives an empty
    // string.
    const int index = state + 1; // the names start at -1
    return index >= 0 && index < static_cast<int>(N) ? names[index] : u"";
}

constexpr const char16_t* kHfNames[]
    = {u"hfsNull",         u"hfsInitialising",  u"hfsDisconnectAble", u"hfsConnectAble", u"hfsConnected",
       u"hfsOutgoingCall", u"hfsIncommingCall", u"hfsActiveCall",     u"hfsMax"};
constexpr const char16_t* kA2dpNames[]
    = {u"aadpNull", u"aadpIdle", u"aadpSignallingActive", u"aadpConnected", u"aadpStreaming", u"aadpPause", u"aadpMax"};
constexpr const char16_t* kAvrcpNames[]
    = {u"avrcNull", u"avrcInitialising", u"avrcIdle", u"avrcConnecting", u"avrcConnected", u"avrcMax"};
constexpr const char16_t* kPbNames[]
    = {u"pbNull", u"pbReady", u"pbConnecting", u"pbConnected", u"pbDownloading", u"pbNoService", u"pbMax"};

// Raw state values, one below their place in the name tables: kAvrcpConnected 3 is kAvrcpNames[4]
// and kPbReady 0 is kPbNames[1].
constexpr int kAvrcpConnected = 3;
constexpr int kAvrcpIdle = 1;
constexpr int kPbConnected = 2;
constexpr int kPbReady = 0;
// A status reply's data must reach index 4; data[0] is not read.
constexpr std::size_t kStatusBytes = 5;

BtReply Code(const BtReplyRecord& record)
{
    return static_cast<BtReply>(record.code);
}

} // namespace

const char16_t* BtHfStateName(int state)
{
    return NameOf(kHfNames, state);
}
const char16_t* BtA2dpStateName(int state)
{
    return NameOf(kA2dpNames, state);
}
const char16_t* BtAvrcpStateName(int state)
{
    return NameOf(kAvrcpNames, state);
}
const char16_t* BtPbStateName(int state)
{
    return NameOf(kPbNames, state);
}

void XxBluetoothProfile::ReleaseMute()
{
    if (m_host.OwnsMainAudio() && m_host.BridgeMuted())
        m_host.SetBridgeMute(false);
}

void XxBluetoothProfile::ApplyMute()
{
    if (m_host.OwnsMainAudio() && !m_host.BridgeMuted())
        m_host.SetBridgeMute(true);
}

void XxBluetoothProfile::ForgetCurrentDevice()
{
    // With nothing current and nothing connected there is nothing to clear, so DeviceChanged is
    // not reported again.
    if (!m_state.currentDevice && !m_state.connectedDevice)
        return;
    m_state.playStatus = PLAY_STOPPED;
    m_state.connectedDevice = nullptr;
    m_state.currentDevice = nullptr;
    m_state.stoppedByDial = false;
    m_state.audioOnPhone = false;
    m_state.unitDialled = false;
    m_host.Report(BtReport::DeviceChanged);
}

void XxBluetoothProfile::MakeCurrent(CDataNode* device)
{
    m_state.currentDevice = device;
    m_state.connectedDevice = device;
    m_host.Report(BtReport::DeviceChanged);
}

// A device node (null: every registered one) is about to go: nothing may
// point at it afterwards.
void XxBluetoothProfile::DropDevice(const CDataNode* device)
{
    const CDataNode* devices = m_tree.Devices();
    auto going
        = [&](const CDataNode* node) { return node && (node == device || (!device && node->GetParent() == devices)); };
    if (going(m_state.deviceToDelete))
        m_state.deviceToDelete = nullptr;
    // deviceToDelete is cleared without a report; DeviceChanged is reported only when the current
    // or connected device changes.
    if (going(m_state.currentDevice) || going(m_state.connectedDevice)) {
        if (going(m_state.currentDevice))
            m_state.currentDevice = nullptr;
        if (going(m_state.connectedDevice))
            m_state.connectedDevice = nullptr;
        m_host.Report(BtReport::DeviceChanged);
    }
}

// The phone went away: the model is told, the device forgotten.
void XxBluetoothProfile::Detached()
{
    m_host.PostAction(IXA_FORCENOTICE, AEV_ATTACH, DEVNO_BLUETOOTH);
    ForgetCurrentDevice();
}

bool XxBluetoothProfile::DeviceStatus(const BtReplyRecord& record)
{
    if (record.data.size() < kStatusBytes)
        return false;
    m_state.hf = record.data[1];
    m_state.a2dp = record.data[2];
    m_state.avrcp = record.data[3];
    m_state.pb = record.data[4];
    NKDbgPrintfW(u"[XxBluetoothBridge] DoReceiveCommand(), btrGetDeviceStatus HF state=[%s], AAD Statee=[%s], AVRC "
                 u"state=[%s], PBF state=[%s] \r\n",
                 BtHfStateName(m_state.hf), BtA2dpStateName(m_state.a2dp), BtAvrcpStateName(m_state.avrcp),
                 BtPbStateName(m_state.pb));
    // With neither HF connected nor A2DP signalling, no phone is present: the bridge idles when
    // devices are registered and sleeps otherwise.
    if (m_state.hf < HFS_CONNECTED && m_state.a2dp < AADP_SIGNALLING) {
        const CDataNode* devices = m_tree.Devices();
        m_state.state = devices && devices->GetChildCount() > 0 ? BTS_IDLE : BTS_SLEEP;
        return true;
    }
    // A phone already connected when the bridge starts: the module reported
    // its name before the bridge listened, so the device is made present
    // here (the indicator bar and the screens follow it).
    m_host.PostAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_BLUETOOTH);
    switch (m_state.hf) {
    case HFS_CONNECTED:
        m_state.callStatus = CALL_NONE;
        break;
    case HFS_OUTGOING:
        ReleaseMute();
        m_state.callStatus = CALL_OUTGOING;
        m_state.audioOnPhone = true;
        // A call already going out at start was not dialled by the unit, so it is logged with the
        // phone-call text rather than a number.
        m_tree.AddCall(BtNode::Dialled, kBtPhoneCall);
        m_host.Report(BtReport::OutgoingCall);
        break;
    case HFS_INCOMING:
        ReleaseMute();
        m_state.callStatus = CALL_INCOMING;
        m_host.Report(BtReport::IncomingCall);
        break;
    case HFS_ACTIVE:
        ReleaseMute();
        m_host.SetCallAudio(true);
        m_state.callStatus = CALL_ACTIVE;
        m_host.Report(BtReport::CallStatus);
        break;
    default:
        m_state.callStatus = CALL_UNKNOWN;
        break;
    }
    if (m_state.a2dp == AADP_STREAMING) {
        ReleaseMute();
        m_state.playStatus = PLAY_PLAYING;
    }
    m_state.state = BTS_IDLE;
    return true;
}

void XxBluetoothProfile::HfStateReport(int state)
{
    const int old = m_state.hf;
    if (old != state) {
        m_state.hf = state;
        // Coming up from disconnectable or connectable into connected ends a running search, which
        // is reported once.
        if ((old == HFS_DISCONNECTABLE || old == HFS_CONNECTABLE) && state == HFS_CONNECTED) {
            m_host.Report(BtReport::ProfileChanged);
            if (m_state.searching) {
                m_host.Report(BtReport::SearchEndedByConnect);
                m_state.searching = false;
            }
        } else if (old > HFS_CONNECTABLE && state == HFS_CONNECTABLE) {
            m_host.Report(BtReport::ProfileChanged);
            // Falling back to connectable detaches the phone only when A2DP is not holding the
            // link too.
            if (m_state.a2dp < AADP_SIGNALLING)
                Detached();
        }
        // The call handling below runs only when the HF state changed; the HSP check after it runs
        // on every report.
        switch (state) {
        case HFS_OUTGOING:
            ReleaseMute();
            // unitDialled is set when the unit dialled, and then the number is logged elsewhere.
            // Otherwise the call began on the phone and is logged here with the phone-call text,
            // with audio on the phone.
            if (!m_state.unitDialled) {
                m_state.audioOnPhone = true;
                m_tree.AddCall(BtNode::Dialled, kBtPhoneCall);
            }
            m_state.callStatus = CALL_OUTGOING;
            m_host.Report(BtReport::CallStatus);
            m_host.Report(BtReport::OutgoingCall);
            break;
        case HFS_INCOMING:
            ReleaseMute();
            break;
        case HFS_CONNECTED:
        case HFS_CONNECTABLE:
            // Mute goes back on unless an A2DP stream is still playing.
            if (m_state.a2dp < AADP_STREAMING)
                ApplyMute();
            m_state.unitDialled = false;
            m_state.callStatus = CALL_NONE;
            // Clearing the last caller lets the next call from the same number be logged again.
            m_state.lastCaller.clear();
            m_host.Report(BtReport::CallStatus);
            m_host.StopRecording();
            break;
        case HFS_ACTIVE:
            ReleaseMute();
            m_state.callStatus = CALL_ACTIVE;
            m_host.Report(BtReport::CallStatus);
            break;
        default:
            break;
        }
    }
    NKDbgPrintfW(u"[XxBluetoothBridge] HFP/HSP state=[%s]\n", BtHfStateName(m_state.hf));
    // With HSP, every report of an incoming state raises IncomingCall again, even when the state
    // did not change.
    if (m_state.hsp && m_state.hf == HFS_INCOMING) {
        m_state.callStatus = CALL_INCOMING;
        m_host.Report(BtReport::IncomingCall);
    }
}

void XxBluetoothProfile::A2dpStateReport(int state)
{
    const int old = m_state.a2dp;
    if (old != state) {
        m_state.a2dp = state;
        // A2dpChanged is reported on every change; the branches below add to it for particular
        // transitions.
        m_host.Report(BtReport::A2dpChanged);
        if ((old == AADP_IDLE || old == AADP_SIGNALLING) && state == AADP_CONNECTED) {
            m_host.Report(BtReport::ProfileChanged);
        } else if (old == AADP_CONNECTED && state == AADP_IDLE) {
            m_host.Report(BtReport::ProfileChanged);
            if (m_state.hf < HFS_CONNECTED)
                Detached();
        } else if (old == AADP_CONNECTED && state == AADP_STREAMING) {
            ReleaseMute();
            m_state.playStatus = PLAY_PLAYING;
        } else if (old == AADP_STREAMING && state == AADP_CONNECTED) {
            m_state.playStatus = PLAY_STOPPED;
            // The stream stopped: mute comes back only while the HF state is below HFS_OUTGOING.
            if (m_state.hf < HFS_OUTGOING)
                ApplyMute();
        }
    }
    NKDbgPrintfW(u"[XxBluetoothBridge] A2DP(AADP) state=[%s] \r\n", BtA2dpStateName(m_state.a2dp));
}

void XxBluetoothProfile::RemoteName(const BtReplyRecord& record)
{
    if (record.text.IsEmpty() || record.data.size() < kBtAddressSize)
        return;
    NKDbgPrintfW(u"[XxBluetoothBridge] DoReceivePacket(), btrReadRemoteName device name=[%s] \r\n", record.text.Text());
    // useFirstConnectRoad is set from the HF state before the connection check, so a name report
    // sets it even when no profile is up.
    m_state.useFirstConnectRoad = m_state.hf == HFS_CONNECTED;
    if (m_state.hf < HFS_CONNECTED && m_state.a2dp < AADP_SIGNALLING)
        return;
    // Clearing the flag lets the next connect failure be reported once more.
    m_state.connectFailureReported = false;
    m_host.PostAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_BLUETOOTH);
    // The address is stored in BtAddressText form, and FindOrAddDevice ignores case, so one phone
    // keeps matching its node.
    const IxString address = BtAddressText(record.data.data());
    if (CDataNode* device = m_tree.FindOrAddDevice(record.text.Text(), address.Text()))
        MakeCurrent(device);
}

void XxBluetoothProfile::HfConnectStatus(const BtReplyRecord& record)
{
    if (record.value == 0) {
        NKDbgPrintfW(u"[XxBluetoothBridge] btrHFConnectStatus success \r\n");
        return;
    }
    NKDbgPrintfW(u"[XxBluetoothBridge] btrHFConnectStatus fail, status=[0x%lx] \r\n",
                 static_cast<unsigned long>(record.value));
    if (m_state.hf < HFS_CONNECTED && m_state.a2dp < AADP_SIGNALLING)
        Detached();
    // ConnectFailed is reported once until a remote name report clears the flag.
    if (!m_state.connectFailureReported) {
        m_state.connectFailureReported = true;
        m_host.Report(BtReport::ConnectFailed);
    }
}

void XxBluetoothProfile::CallerNumber(const BtReplyRecord& record)
{
    const std::u16string number(record.text.Text());
    // A repeated report of the same number (case ignored) adds no call entry and leaves the status
    // alone, but IncomingCall is still reported below.
    if (!number.empty() && !platform::EqualsIgnoringCase(number, m_state.lastCaller)) {
        m_state.lastCaller = number;
        m_tree.AddCall(BtNode::Received, number.c_str());
        m_state.callStatus = CALL_INCOMING;
        m_host.Report(BtReport::CallStatus);
    }
    m_host.Report(BtReport::IncomingCall);
}

void XxBluetoothProfile::LevelReport(int* level, BYTE value, int setState, BtReport report)
{
    // A module level that differs from the kept one makes an idle bridge send the kept level
    // again. The kept value is not changed here, and a bridge busy in another state is left alone.
    if (value != *level && m_state.state == BTS_IDLE)
        m_state.state = setState; // the kept level is sent again
    m_host.Report(report);
}

bool XxBluetoothProfile::CallEvent(const BtReplyRecord& record)
{
    switch (Code(record)) {
    case BtReply::AudioOnUnit:
    case BtReply::AudioToUnit:
        if (record.success) {
            m_state.audioOnPhone = false;
            NKDbgPrintfW(u"[XxBluetoothBridge] HFP Audio is HF \r\n");
            m_host.Report(BtReport::AudioOnUnit);
        }
        return true;
    case BtReply::AudioOnPhone:
    case BtReply::AudioToPhone:
        if (record.success) {
            m_state.audioOnPhone = true;
            NKDbgPrintfW(u"[XxBluetoothBridge] HFP Audio is Mobile \r\n");
            m_host.Report(BtReport::AudioOnPhone);
        }
        return true;
    case BtReply::CallAnswered:
    case BtReply::CallEnded:
    case BtReply::CallRejected:
    case BtReply::CallControl:
    case BtReply::DigitSent: {
        static constexpr std::pair<BtReply, BtReport> kAcks[] = {{BtReply::CallAnswered, BtReport::CallAnswered},
                                                                 {BtReply::CallEnded, BtReport::CallEnded},
                                                                 {BtReply::CallRejected, BtReport::CallRejected},
                                                                 {BtReply::CallControl, BtReport::CallControl},
                                                                 {BtReply::DigitSent, BtReport::DigitSent}};
        // Each acknowledgement is reported only on success, through its matching pair in kAcks.
        for (const auto& [reply, report] : kAcks) {
            if (record.success && reply == Code(record))
                m_host.Report(report);
        }
        return true;
    }
    case BtReply::IncomingCall:
        m_host.Report(BtReport::IncomingCall);
        return true;
    case BtReply::CallAudio:
        m_host.SetCallAudio(record.value != 0);
        // Audio leaving the call does not change the call status, but CallStatus is reported
        // either way.
        if (record.value != 0) {
            m_state.callStatus = CALL_ACTIVE;
            // The start tick is taken again on every report that audio is on.
            m_state.callStartTick = m_host.Tick();
        }
        m_host.Report(BtReport::CallStatus);
        return true;
    case BtReply::CallerNumber:
        CallerNumber(record);
        return true;
    default:
        return false;
    }
}

bool XxBluetoothProfile::StateEvent(const BtReplyRecord& record)
{
    switch (Code(record)) {
    case BtReply::HfState:
        HfStateReport(record.value);
        return true;
    case BtReply::HfConnectStatus:
        HfConnectStatus(record);
        return true;
    case BtReply::HfProfile:
        m_state.hsp = record.value == 1;
        NKDbgPrintfW(m_state.hsp ? u"[XxBluetoothBridge] btrHFConnectProfile HSP \r\n"
                                 : u"[XxBluetoothBridge] btrHFConnectProfile HFP or No Profile \r\n");
        return true;
    case BtReply::HfDisconnectStatus:
        // A zero status means the HF link went down; the phone is detached only when A2DP is not
        // connected either.
        if (record.value == 0 && m_state.a2dp < AADP_SIGNALLING)
            Detached();
        NKDbgPrintfW(u"[XxBluetoothBridge] btrHFDisconnectStatus, status=[0x%lx] \r\n",
                     static_cast<unsigned long>(record.value));
        return true;
    case BtReply::A2dpState:
        A2dpStateReport(record.value);
        return true;
    case BtReply::A2dpConnectStatus:
        if (record.success)
            NKDbgPrintfW(u"[XxBluetoothBridge] btrAVConnectStatus \r\n");
        return true;
    case BtReply::A2dpDisconnectStatus:
        if (record.success) {
            NKDbgPrintfW(u"[XxBluetoothBridge] btrAVDisconnectStatus \r\n");
            // The phone is detached only when HF is at connectable or below.
            if (m_state.hf <= HFS_CONNECTABLE)
                Detached();
        }
        return true;
    case BtReply::PbState:
        if (record.value != m_state.pb) {
            m_state.pb = record.value;
            // Only entering connected or ready is reported as a profile change.
            if (m_state.pb == kPbConnected || m_state.pb == kPbReady)
                m_host.Report(BtReport::ProfileChanged);
        }
        NKDbgPrintfW(u"[XxBluetoothBridge] PB state=[%s] \r\n", BtPbStateName(m_state.pb));
        return true;
    case BtReply::AvrcpState:
        if (record.value != m_state.avrcp) {
            m_state.avrcp = record.value;
            if (m_state.avrcp == kAvrcpConnected || m_state.avrcp == kAvrcpIdle)
                m_host.Report(BtReport::ProfileChanged);
        }
        NKDbgPrintfW(u"[XxBluetoothBridge] AVRCP state=[%s] \r\n", BtAvrcpStateName(m_state.avrcp));
        return true;
    default:
        return false;
    }
}

bool XxBluetoothProfile::Event(const BtReplyRecord& record)
{
    switch (Code(record)) {
    case BtReply::ModuleReset:
        NKDbgPrintfW(u"[XxBluetoothBridge] DoReceivePacket(), Bluetooth module Reset \r\n");
        // The bridge restarts its setup after a module reset.
        m_state.startupPauseTaken = true;
        m_state.state = BTS_RESTART;
        return true;
    case BtReply::SearchState:
        m_host.Report(record.flag ? BtReport::SearchStarted : BtReport::SearchEnded);
        return true;
    case BtReply::Pairings:
        if (record.value != 0) {
            const CDataNode* devices = m_tree.Devices();
            // Pairings are read from the module only when the tree holds none and no search runs.
            if (!m_state.searching && (!devices || devices->GetChildCount() == 0))
                m_state.state = BTS_READ_PAIRINGS;
        } else {
            // The module holds no pairings. Every pointer into the devices branch is cleared
            // before the branch is emptied, so none is left pointing at a freed node.
            DropDevice(nullptr);
            m_tree.ClearDevices();
            if (!m_state.searching)
                m_state.state = BTS_SEARCH;
        }
        return true;
    case BtReply::PairingDeleted:
        if (record.success && m_state.deviceToDelete) {
            CDataNode* device = m_state.deviceToDelete;
            // DropDevice clears every pointer to the device, deviceToDelete included, before
            // RemoveDevice frees the node.
            DropDevice(device);
            m_tree.RemoveDevice(device);
            m_state.deviceToDelete = nullptr;
            m_host.Report(BtReport::DeviceDeleted);
        }
        return true;
    case BtReply::RemoteName:
        RemoteName(record);
        return true;
    case BtReply::Level1Report:
        // The report forms of a level go through LevelReport; the plain forms below only store the
        // value.
        LevelReport(&m_state.level1, record.value, BTS_SET_LEVEL1, BtReport::LevelChanged);
        return true;
    case BtReply::Level1:
        m_state.level1 = record.value;
        return true;
    case BtReply::Level3Report:
        LevelReport(&m_state.level3, record.value, BTS_SET_LEVEL3, BtReport::Level3Changed);
        return true;
    case BtReply::Level3:
        m_state.level3 = record.value;
        return true;
    case BtReply::Level2Report:
        LevelReport(&m_state.level2, record.value, BTS_SET_LEVEL2, BtReport::LevelChanged);
        return true;
    case BtReply::Level2:
        m_state.level2 = record.value;
        return true;
    default:
        return false;
    }
}

void XxBluetoothProfile::DoReceivePacket(const BtReplyRecord& record)
{
    // A code none of the three handles is ignored.
    if (!Event(record) && !StateEvent(record))
        CallEvent(record);
}

} // namespace devices
