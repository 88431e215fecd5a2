#include "Source/devices/bluetooth/BluetoothBridge.h"

#include "Source/base/ModelCodes.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/devices/media/CallRecorder.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <string>

namespace devices {

namespace {

// What a sending state puts in its command's payload.
enum class Arg { None, Address, DeleteAddress, Level1, Level2, Level3, Digit, Number };

// What a match in a waiting state does beyond moving on.
enum class Effect { None, Version, Status, Remote, Play, Pause, Stop, StopForDial, Backward, Forward, Download };

constexpr WCHAR kNavigationTitle[] = u"Lumo";
// How long the bridge mute covers the switch to the music model's input.
constexpr DWORD kPlaybackSwitchMs = 200;

// A sending state: its command, its payload and the state after a send.
struct BtSendStep {
    int state;
    BtCommand command;
    Arg arg;
    int next;
};

} // namespace

// A waiting state: the answer, the state after it and the sending state a
// resend goes back to.
struct BtWaitStep {
    int state;
    BtReply reply;
    bool needSuccess;
    int next;
    int back;
    Effect effect;
};

namespace {

// The sending states: command, payload and the state that follows a send.
constexpr BtSendStep kSteps[] = {
    {2, BtCommand::Version, Arg::None, 3},
    {74, BtCommand::SetLevel1, Arg::Level1, 75},
    {76, BtCommand::SetLevel2, Arg::Level2, 77},
    {78, BtCommand::SetLevel3, Arg::Level3, 79},
    {10, BtCommand::StartUp, Arg::None, 11},
    {14, BtCommand::DeviceStatus, Arg::None, 15},
    {BTS_CONNECT, BtCommand::Connect, Arg::Address, 0},
    {20, BtCommand::Disconnect, Arg::None, 0},
    {22, BtCommand::A2dpConnect, Arg::Address, 0},
    {23, BtCommand::A2dpDisconnect, Arg::None, 0},
    {24, BtCommand::ModuleOption, Arg::None, 0},
    {26, BtCommand::DeletePairing, Arg::DeleteAddress, 0},
    {27, BtCommand::ReadPairings, Arg::None, 0},
    {28, BtCommand::SearchStart, Arg::None, 0},
    {29, BtCommand::SearchCancel, Arg::None, 0},
    {32, BtCommand::ReconnectFirst, Arg::None, 33},
    {34, BtCommand::ReconnectOther, Arg::None, 35},
    {36, BtCommand::VoiceDial, Arg::None, 37},
    {38, BtCommand::Dial, Arg::Number, 0},
    {39, BtCommand::CallEnd, Arg::None, 0},
    {40, BtCommand::CallAnswer, Arg::None, 0},
    {41, BtCommand::CallReject, Arg::None, 0},
    {42, BtCommand::SendDigit, Arg::Digit, 0},
    {44, BtCommand::Redial, Arg::None, 45},
    {46, BtCommand::AudioTransfer, Arg::None, 47},
    {48, BtCommand::AudioTransfer, Arg::None, 49},
    {50, BtCommand::PlayerPlay, Arg::None, 51},
    {52, BtCommand::PlayerPause, Arg::None, 53},
    {54, BtCommand::PlayerStop, Arg::None, 55},
    {56, BtCommand::PlayerBackward, Arg::None, 57},
    {58, BtCommand::PlayerForward, Arg::None, 59},
    {60, BtCommand::PlayerStop, Arg::None, 61},
    {62, BtCommand::PlayerStop, Arg::None, 63},
    {64, BtCommand::PhonebookStart, Arg::None, 65},
    {66, BtCommand::PhonebookStop, Arg::None, 0},
    {BTS_SET_LEVEL1, BtCommand::SetLevel1, Arg::Level1, 0},
    {BTS_SET_LEVEL2, BtCommand::SetLevel2, Arg::Level2, 0},
    {BTS_SET_LEVEL3, BtCommand::SetLevel3, Arg::Level3, 0},
};

constexpr BtWaitStep kWaits[] = {
    {3, BtReply::Version, false, BTS_RESTART, 2, Effect::Version},
    {75, BtReply::Level1Report, false, 76, 74, Effect::None},
    {77, BtReply::Level2Report, false, 78, 76, Effect::None},
    {79, BtReply::Level3Report, false, 10, 78, Effect::None},
    {11, BtReply::Acknowledge, false, 14, 10, Effect::None},
    {15, BtReply::DeviceStatus, false, BTS_IDLE, 14, Effect::Status},
    {33, BtReply::RemoteName, false, 19, 32, Effect::Remote},
    {35, BtReply::RemoteName, false, 19, 34, Effect::Remote},
    {37, BtReply::VoiceDialed, true, 0, 36, Effect::None},
    {45, BtReply::Redialled, true, 0, 44, Effect::None},
    {47, BtReply::AudioToPhone, true, 0, 46, Effect::None},
    {49, BtReply::AudioToUnit, true, 0, 48, Effect::None},
    {51, BtReply::PlayerDone, true, 0, 50, Effect::Play},
    {53, BtReply::PlayerDone, true, 0, 52, Effect::Pause},
    {55, BtReply::PlayerDone, true, 0, 54, Effect::Stop},
    {57, BtReply::PlayerDone, true, 0, 56, Effect::Backward},
    {59, BtReply::PlayerDone, true, 0, 58, Effect::Forward},
    {61, BtReply::PlayerDone, true, 38, 60, Effect::StopForDial},
    {63, BtReply::PlayerDone, true, 44, 62, Effect::Stop},
    {65, BtReply::PhonebookState, false, 0, 64, Effect::Download},
};

const BtSendStep* FindStep(int state)
{
    for (const auto& step : kSteps)
        if (step.state == state)
            return &step;
    return nullptr;
}

const BtWaitStep* FindWait(int state)
{
    for (const auto& wait : kWaits)
        if (wait.state == state)
            return &wait;
    return nullptr;
}

} // namespace

// ---- construction, the worker's start and end ----

XxBluetoothBridge::XxBluetoothBridge(IxNotifyTarget* target, LPCWSTR port, IxBluetoothUnit& unit)
    : IxDeviceBridge(target), m_unit(unit), m_strPort(port), m_profile(*this, m_tree),
      m_download(*this, m_tree, m_profile), m_recording(TheCallRecorder(), unit), m_playback(unit)
{
}

XxBluetoothBridge::~XxBluetoothBridge()
{
    if (m_session.link)
        Cleanup(0, 0);
}

void XxBluetoothBridge::SetReadTimeouts(int interval, int perByte)
{
    IxLockGuard hold(m_lock);
    m_session.readInterval = interval;
    m_session.readPerByte = perByte;
}

void XxBluetoothBridge::Prepare(DWORD window, DWORD extra)
{
    IxLockGuard hold(m_lock);
    m_session.ownPasses = true;
    m_session.window = window;
    m_session.extra = extra;
    m_profile.State().state = 1;
}

int XxBluetoothBridge::Initialize(DWORD window, DWORD extra)
{
    {
        IxLockGuard hold(m_lock);
        m_session.ownPasses = false;
        m_session.window = window;
        m_session.extra = extra;
        m_profile.State().state = 1;
    }
    return Start();
}

void XxBluetoothBridge::Wake()
{
    bool own = false;
    {
        IxLockGuard hold(m_lock);
        own = m_session.ownPasses;
    }
    if (!own)
        Start();
}

void XxBluetoothBridge::Cleanup(DWORD, DWORD)
{
    // The worker ends after its current pass: the read it waits in, or is
    // about to begin, is cut short and its pauses end on the stop, so the
    // stop does not wait out the port's time-outs.
    RequestStop();
    {
        IxLockGuard hold(m_lock);
        if (m_session.link)
            m_session.link->StopReceive();
    }
    if (!IxThread::Stop(kStopWaitMs))
        EndThread(); // the link must not go while the worker still uses it
    IxLockGuard hold(m_lock);
    if (m_treeLoaded) {
        m_tree.SaveDevices();
        m_tree.SaveCallList();
    }
    m_session.link.reset();
    if (m_download.IsActive())
        m_download.Cancel();
    m_profile.State() = BtProfileState{};
    m_dial.Clear();
    m_reconnectAllowed = false;
    m_loopback.Clear();
    m_pending = nullptr;
    m_recordingStorage = -1;
    m_session.ClearCounts();
}

// ---- reports ----

void XxBluetoothBridge::Report(BtReport report)
{
    NKDbgPrintfW(u"=====> [XxBluetoothBridge] : notify [%s]\n", u"");
    IxWorkerThread::Report(static_cast<WORD>(report));
}

void XxBluetoothBridge::Error(BtError error)
{
    NKDbgPrintfW(u"=====> [XxBluetoothBridge] : an error is occured, error=[%s]\n", u"");
    m_dwError = static_cast<DWORD>(error);
    IxWorkerThread::Report(static_cast<WORD>(BtReport::Error));
}

// ---- the worker ----

int XxBluetoothBridge::State() const
{
    IxLockGuard hold(m_lock);
    return m_profile.State().state;
}

int XxBluetoothBridge::LoopbackState() const
{
    IxLockGuard hold(m_lock);
    return m_loopback.state;
}

int XxBluetoothBridge::QueuedLoopback() const
{
    IxLockGuard hold(m_lock);
    return m_loopback.queued;
}

int XxBluetoothBridge::Execute()
{
    int state = 0;
    int loopback = 0;
    bool download = false;
    {
        IxLockGuard hold(m_lock);
        state = m_profile.State().state;
        loopback = m_loopback.state;
        download = m_download.IsActive();
    }
    if (loopback == BTVR_START_SEND || loopback == BTVR_STOP_SEND) {
        DoSendVRCommand(loopback);
        return 1;
    }
    if (loopback == BTVR_START_ACK || loopback == BTVR_STOP_ACK) {
        DoWaitVR();
        return 1;
    }
    if (state == BTS_SLEEP) {
        // Nothing connected and no phone registered: the chain is over, but
        // the worker goes on listening to the module, whose reports (a phone
        // that pairs from its own side, a call) may come at any time.
        IxLockGuard hold(m_lock);
        m_profile.State().state = BTS_IDLE;
        return m_session.link ? 1 : 0;
    }
    if (state == 1)
        return DoInitialize();
    if (state == kRecordStart || state == kRecordStop) {
        DoRecord(state);
        return 1;
    }
    if (state == kPlaybackStart || state == kPlaybackStop) {
        DoPlayback(state);
        return 1;
    }
    if (state > 0 && state < BTS_SLEEP) {
        if (const BtWaitStep* wait = FindWait(state)) {
            DoReceiveCommand(state, wait);
            if (state == 11)
                Rest(kStartAckPauseMs);
        } else if (FindStep(state))
            DoSend(state);
        else
            Drop();
        return 1;
    }
    if (download) {
        // The port is read outside the lock: the user-interface thread's
        // questions do not wait for the port's time-outs.
        if (m_session.link)
            m_session.link->Receive();
        IxLockGuard hold(m_lock);
        if (m_session.link)
            m_download.TakePass(*m_session.link);
        return 1;
    }
    if (!m_session.link)
        return 0;
    DoReceiveCommand(BTS_IDLE, nullptr);
    return 1;
}

int XxBluetoothBridge::DoInitialize()
{
    {
        IxLockGuard hold(m_lock);
        m_session.link.reset();
    }
    auto link = std::make_unique<XxExDeviceBluetooth>();
    if (!link->Open(m_strPort.Text())) {
        IxLockGuard hold(m_lock);
        if (++m_session.sendMisses <= kRetryLimit)
            return 1;
        NKDbgPrintfW(u"[XxBluetoothBridge] DoInitialize() : failed to open Port, port=[%s], baud=[%ld], at [%ld]\r\n",
                     m_strPort.Text(), static_cast<long>(IXCOMM_115200), static_cast<long>(GetTickCount()));
        m_session.sendMisses = 0;
        m_profile.State().state = BTS_IDLE;
        Error(BtError::NoModule);
        return 0;
    }
    NKDbgPrintfW(u"[XxBluetoothBridge] DoInitialize() : success to open Port, port=[%s], baud=[%ld], at [%ld]\r\n",
                 m_strPort.Text(), static_cast<long>(IXCOMM_115200), static_cast<long>(GetTickCount()));
    IxLockGuard hold(m_lock);
    link->SetTimeouts(m_session.readInterval, m_session.readPerByte);
    m_session.link = std::move(link);
    m_session.sendMisses = 0;
    if (!m_treeLoaded)
        m_treeLoaded = m_tree.DoLoadDatas();
    m_profile.State().state = 2;
    return 1;
}

// The start-up pause: long the first time (the module settles, and the
// navigation program starts up when it runs), none after a module reset.
// The start-up chain waits, not the module's reports: a call or a phone
// that connects meanwhile is followed at once.
void XxBluetoothBridge::StartupPause()
{
    bool wait = false;
    {
        IxLockGuard hold(m_lock);
        BtProfileState& st = m_profile.State();
        wait = !st.startupPauseTaken;
        st.startupPauseTaken = wait;
    }
    if (!wait)
        return;
    Listen(kStartPauseMs);
    if (FindWindowW(nullptr, kNavigationTitle))
        Listen(kNavigationPauseMs);
}

// Idle passes over the module's reports until the time has passed (or the
// worker is asked to stop).
void XxBluetoothBridge::Listen(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        if (IsStopRequested() || passed >= ms)
            return;
        DoReceiveCommand(BTS_IDLE, nullptr);
        Rest(std::min<DWORD>(ms - passed, kListenSliceMs));
    }
}

// A pause of the worker that ends early when the worker is asked to stop
// (an operation's wake-up does not shorten it).
void XxBluetoothBridge::Rest(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        if (IsStopRequested() || passed >= ms)
            return;
        WaitForSingleObject(RunEvent(), ms - passed);
        if (!IsStopRequested())
            ResetEvent(RunEvent()); // a Start meanwhile: its pass follows this one
    }
}

// A state with no step of its own (none is set on this unit) goes idle.
void XxBluetoothBridge::Drop()
{
    IxLockGuard hold(m_lock);
    m_profile.State().state = BTS_IDLE;
}

// ---- sending ----

// The number a dial sends: the text of a call entry or of a number, the
// first (mobile) number of a contact.
IxString XxBluetoothBridge::DialNumber(const CDataNode* node) const
{
    if (!node)
        return IxString();
    switch (static_cast<BtNode>(node->GetId())) {
    case BtNode::Dialled:
    case BtNode::Received:
    case BtNode::Mobile:
    case BtNode::Home:
    case BtNode::Work:
        return node->GetName();
    case BtNode::Contact:
        return node->FirstChild() ? node->FirstChild()->GetName() : IxString();
    default:
        return IxString();
    }
}

static IxString HexByte(int value)
{
    return IxString(platform::Format(u"%x", value).c_str());
}

// The payload text of the state's command (under the lock); false when the
// command cannot be sent now.
bool XxBluetoothBridge::Argument(int arg, IxString* text)
{
    const BtProfileState& st = m_profile.State();
    LPCWSTR address = nullptr;
    switch (static_cast<Arg>(arg)) {
    case Arg::None:
        return true;
    case Arg::Address:
        address = st.currentDevice ? XxBluetoothTree::AddressOf(st.currentDevice) : nullptr;
        break;
    case Arg::DeleteAddress:
        if (!st.deviceToDelete || st.deviceToDelete == st.connectedDevice)
            return false;
        address = XxBluetoothTree::AddressOf(st.deviceToDelete);
        break;
    case Arg::Level1:
        *text = HexByte(st.level1);
        return true;
    case Arg::Level2:
        *text = HexByte(st.level2);
        return true;
    case Arg::Level3:
        *text = HexByte(st.level3);
        return true;
    case Arg::Digit:
        *text = HexByte(m_dial.digit);
        return true;
    case Arg::Number:
        *text = m_dial.number;
        return !text->IsEmpty();
    }
    if (!address || !*address)
        return false;
    text->Assign(address);
    return true;
}

void XxBluetoothBridge::SendFailed()
{
    if (++m_session.sendMisses <= kRetryLimit)
        return;
    if (m_session.link)
        m_session.link->ClearReceived();
    m_session.sendMisses = 0;
    BtProfileState& st = m_profile.State();
    if (st.state == 38)
        m_dial.number = IxString(); // the dial never went out: nothing to list
    // A connect that never went out (the phone chosen was forgotten by the
    // going of the one before, or has no address) failed: said once, as the
    // module's own refusal is, so that nobody waits for it.
    if (st.state == BTS_CONNECT && !st.connectFailureReported) {
        st.connectFailureReported = true;
        Report(BtReport::ConnectFailed);
    }
    st.state = BTS_IDLE;
}

void XxBluetoothBridge::DoSend(int state)
{
    if (state == 10) {
        StartupPause();
        IxLockGuard hold(m_lock);
        if (m_profile.State().state != state)
            return; // a module report moved the chain during the pause
        if (m_reconnectAllowed) {
            m_profile.State().state = 32;
            return;
        }
    }
    const BtSendStep& step = *FindStep(state);
    IxString text;
    bool ready = false;
    {
        IxLockGuard hold(m_lock);
        ready = m_session.link && Argument(static_cast<int>(step.arg), &text);
    }
    const BYTE code = static_cast<BYTE>(step.command);
    bool sent = false;
    if (ready)
        sent = step.arg == Arg::None ? m_session.link->SendCommand(code)
                                     : m_session.link->SendCommandText(code, text.Text());
    IxLockGuard hold(m_lock);
    BtProfileState& st = m_profile.State();
    if (st.state != state)
        return; // a module event moved the chain meanwhile
    if (!sent) {
        SendFailed();
        return;
    }
    m_session.sendMisses = 0;
    st.state = step.next;
    switch (state) {
    case BTS_CONNECT:
        Report(BtReport::ConnectSent);
        break;
    case 20:
        NKDbgPrintfW(u"[XxBluetoothBridge] cmdDisconnectionSend \r\n");
        break;
    case 23:
        NKDbgPrintfW(u"[XxBluetoothBridge] cmdA2DPDisconnectionSend \r\n");
        break;
    case BTS_SEARCH:
        st.searching = true;
        break;
    case 29:
        st.searching = false;
        break;
    default:
        break;
    }
}

// ---- waiting ----

bool XxBluetoothBridge::Matches(const BtWaitStep& wait, const BtReplyRecord& record)
{
    BtProfileState& st = m_profile.State();
    if (record.code != static_cast<BYTE>(wait.reply) || (wait.needSuccess && !record.success)) {
        if (wait.effect == Effect::Version) {
            Report(BtReport::VersionMissing);
            Report(BtReport::ConnectSent);
        }
        return false;
    }
    switch (wait.effect) {
    case Effect::Version: {
        const auto& d = record.data;
        if (d.size() < 4) {
            Report(BtReport::VersionMissing);
            Report(BtReport::ConnectSent);
            return false;
        }
        SetModuleVersionText(
            ModuleText::Bluetooth,
            platform::Format(u"%02lx.%02lx.%02lx.%02lx", long{d[0]}, long{d[1]}, long{d[2]}, long{d[3]}).c_str());
        NKDbgPrintfW(u"[XxBluetoothBridge] Bluetooth Version : [0x%lx], [0x%lx], [0x%lx], [0x%lx] \r\n", long{d[0]},
                     long{d[1]}, long{d[2]}, long{d[3]});
        return true;
    }
    case Effect::Status:
        return m_profile.DeviceStatus(record);
    case Effect::Remote: {
        if (record.text.IsEmpty() || record.data.size() < 6)
            return false;
        const auto& d = record.data;
        std::u16string address
            = platform::Format(u"%x %x %x %x %x %x", int{d[0]}, int{d[1]}, int{d[2]}, int{d[3]}, int{d[4]}, int{d[5]});
        CDataNode* device = m_tree.FindOrAddDevice(record.text.Text(), address.c_str());
        if (!device)
            return false;
        st.currentDevice = device;
        Report(BtReport::DeviceChanged);
        return true;
    }
    case Effect::Play:
        st.playStatus = PLAY_PLAYING;
        Report(BtReport::PlayerPlay);
        return true;
    case Effect::Pause:
        st.playStatus = PLAY_PAUSED;
        Report(BtReport::PlayerPause);
        return true;
    case Effect::Stop:
    case Effect::StopForDial:
        st.playStatus = PLAY_STOPPED;
        st.stoppedByDial = wait.effect == Effect::StopForDial;
        Report(BtReport::PlayerStop);
        return true;
    case Effect::Backward:
        Report(BtReport::PlayerBackward);
        return true;
    case Effect::Forward:
        Report(BtReport::PlayerForward);
        return true;
    case Effect::Download:
        return m_download.Started(record);
    case Effect::None:
        break;
    }
    return true;
}

// A pass of a waiting state without its answer.
void XxBluetoothBridge::Miss(int state, const BtWaitStep& wait)
{
    ++m_session.sendMisses;
    ++m_session.waitMisses;
    if (m_session.sendMisses <= kRetryLimit && m_session.waitMisses <= kRetryLimit)
        return;
    if (m_session.link)
        m_session.link->ClearReceived();
    m_session.sendMisses = 0;
    m_session.waitMisses = 0;
    if (++m_session.resends < kRetryLimit) {
        m_profile.State().state = wait.back;
        return;
    }
    m_session.resends = 0;
    m_profile.State().state = BTS_IDLE;
    if (state == 3)
        Error(BtError::NoModule);
}

// After a module event: an outgoing call the unit dialled enters the call
// list now that the module has taken the dial.
void XxBluetoothBridge::AfterEvent(int hfBefore)
{
    const BtProfileState& st = m_profile.State();
    if (m_dial.number.IsEmpty() || st.hf == hfBefore)
        return;
    if (st.hf == HFS_OUTGOING && st.unitDialled)
        m_tree.AddCall(BtNode::Dialled, m_dial.number.Text());
    if (st.hf == HFS_OUTGOING || st.hf < HFS_CONNECTED)
        m_dial.number = IxString();
}

void XxBluetoothBridge::DoReceiveCommand(int state, const BtWaitStep* wait)
{
    XxExDeviceBluetooth* link = nullptr;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link.get();
    }
    if (!link) {
        IxLockGuard hold(m_lock);
        if (wait && m_profile.State().state == state)
            Miss(state, *wait);
        return;
    }
    const std::size_t before = link->ReceivedCount();
    const bool any = link->Receive();
    const bool fresh = link->ReceivedCount() != before;
    BtReplyRecord record;
    std::size_t remaining = 0;
    const BtExtract got = any ? link->ExtractFrame(&remaining, &record) : BtExtract::Short;
    IxLockGuard hold(m_lock);
    BtProfileState& st = m_profile.State();
    if (got == BtExtract::Frame) {
        m_session.idleDrops = 0;
        const bool match = wait && st.state == state && Matches(*wait, record);
        const int hfBefore = st.hf;
        m_profile.DoReceivePacket(record);
        AfterEvent(hfBefore);
        if (match) {
            m_session.waitMisses = 0;
            m_session.resends = 0;
            if (state == 15)
                st.state = st.state == BTS_SLEEP ? BTS_SLEEP : BTS_IDLE;
            else
                st.state = wait->next == BTS_IDLE || m_download.IsActive() ? BTS_IDLE : wait->next;
            return;
        }
        if (wait && st.state == state)
            Miss(state, *wait);
        return;
    }
    if (!wait) {
        // Bytes that never make a frame are dropped after a while.
        if (fresh) {
            if (++m_session.idleDrops > kRetryLimit) {
                link->ClearReceived();
                m_session.idleDrops = 0;
            }
        }
        return;
    }
    if (st.state == state)
        Miss(state, *wait);
}

// ---- call recording ----

// Plays the last recording back on the music model's input, the bridge
// mute covering the switch; or stops it and gives the input back to the
// Bluetooth model, the mute left on when neither a call nor the phone's
// music can be heard.
void XxBluetoothBridge::DoPlayback(int state)
{
    bool done = false;
    if (state == kPlaybackStart) {
        done = m_playback.Start(m_recording.Path());
        if (done) {
            if (!m_unit.BridgeMuted())
                m_unit.SetBridgeMute(true);
            m_unit.SwitchAudioSource(MODELID_MUSIC);
            Rest(kPlaybackSwitchMs);
            m_unit.SetBridgeMute(false);
        }
    } else {
        done = m_playback.Stop();
        if (done) {
            int hf = 0;
            int a2dp = 0;
            {
                IxLockGuard hold(m_lock);
                hf = m_profile.State().hf;
                a2dp = m_profile.State().a2dp;
            }
            if (!m_unit.BridgeMuted())
                m_unit.SetBridgeMute(true);
            m_unit.SwitchAudioSource(MODELID_BLUETOOTH);
            if (hf >= HFS_OUTGOING || a2dp >= AADP_STREAMING)
                m_unit.SetBridgeMute(false);
        }
    }
    IxLockGuard hold(m_lock);
    if (!done) {
        SendFailed();
        return;
    }
    m_session.sendMisses = 0;
    m_playbackOn = m_playback.IsPlaying();
    m_playbackLength = m_playback.Length();
    m_profile.State().state = BTS_IDLE;
    Report(BtReport::PlaybackChanged);
}

void XxBluetoothBridge::DoRecord(int state)
{
    int storage = -1;
    DWORD window = 0;
    {
        IxLockGuard hold(m_lock);
        storage = m_recordingStorage;
        window = m_session.window;
    }
    const bool done = state == kRecordStart ? m_recording.Start(storage, window) : m_recording.Stop();
    IxLockGuard hold(m_lock);
    if (!done) {
        SendFailed();
        return;
    }
    m_session.sendMisses = 0;
    m_profile.State().state = BTS_IDLE;
    Report(state == kRecordStart ? BtReport::RecordingStarted : BtReport::RecordingStopped);
}

void XxBluetoothBridge::OnEvent(int code, LPARAM record)
{
    if (code == BTEV_WAVE)
        m_recording.OnWaveEvent(reinterpret_cast<const LPARAM*>(record));
}

// ---- the loopback exchange ----

static LPCWSTR LoopbackName(int state, std::u16string* number)
{
    static constexpr LPCWSTR kNames[] = {u"btvrNull",
                                         u"btvrSetSpeakerMicLoopbackStartSend",
                                         u"btvrSetSpeakerMicLoopbackStartAck",
                                         u"btvrSetSpeakerMicLoopbackStopSend",
                                         u"btvrSetSpeakerMicLoopbackStopAck",
                                         u"btvrMax"};
    if (state >= 0 && state < static_cast<int>(std::size(kNames)))
        return kNames[state];
    *number = platform::Format(u"%d", state);
    return number->c_str();
}

void XxBluetoothBridge::DoSendVRCommand(int loopback)
{
    XxExDeviceBluetooth* link = nullptr;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link.get();
    }
    const bool start = loopback == BTVR_START_SEND;
    const BtCommand command = start ? BtCommand::LoopbackStart : BtCommand::LoopbackStop;
    const bool sent = link && link->SendCommand(static_cast<BYTE>(command));
    IxLockGuard hold(m_lock);
    if (!sent) {
        if (++m_session.sendMisses > kRetryLimit) {
            if (link)
                link->ClearReceived();
            m_session.sendMisses = 0;
            m_loopback.state = BTVR_NULL;
        }
        return;
    }
    std::u16string number;
    NKDbgPrintfW(u"[XxBluetoothBridge] DoSendVRCommand() : MicLoopback Set Command Send=[%s] \r\n",
                 LoopbackName(loopback, &number));
    m_loopback.on = start;
    Report(BtReport::LoopbackSent);
    m_session.sendMisses = 0;
    m_session.waitMisses = 0;
    m_loopback.state = loopback + 1;
}

void XxBluetoothBridge::DoWaitVR()
{
    XxExDeviceBluetooth* link = nullptr;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link.get();
    }
    BtReplyRecord record;
    std::size_t remaining = 0;
    const bool any = link && link->Receive();
    const BtExtract got = any ? link->ExtractFrame(&remaining, &record) : BtExtract::Short;
    IxLockGuard hold(m_lock);
    if (got == BtExtract::Frame && record.code == static_cast<BYTE>(BtReply::Acknowledge)
        && (record.value == static_cast<BYTE>(BtCommand::LoopbackStart)
            || record.value == static_cast<BYTE>(BtCommand::LoopbackStop))) {
        if (record.value == static_cast<BYTE>(BtCommand::LoopbackStart))
            NKDbgPrintfW(u"[XxBluetoothBridge] Set Speaker Mic Loopback Start success\r\n");
        else
            NKDbgPrintfW(u"[XxBluetoothBridge] Set Speaker Mic Loopback Stop success\r\n");
        m_session.waitMisses = 0;
        m_loopback.Done();
        return;
    }
    if (got == BtExtract::Frame) {
        const int hfBefore = m_profile.State().hf;
        m_profile.DoReceivePacket(record);
        AfterEvent(hfBefore);
    }
    ++m_session.sendMisses;
    ++m_session.waitMisses;
    if (m_session.sendMisses > kRetryLimit || m_session.waitMisses > kRetryLimit) {
        if (link)
            link->ClearReceived();
        m_session.sendMisses = 0;
        m_session.waitMisses = 0;
        m_loopback.Done();
    }
}

} // namespace devices
