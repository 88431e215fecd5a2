// The iPod bridge's making, its settings and the operations its model
// calls on the user-interface thread: each records its request under the
// bridge's lock and wakes the worker.
#include "Source/devices/ipod/IpodBridge.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Notify.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <utility>

namespace devices {

XxiPodBridge::XxiPodBridge(IxNotifyTarget* target, LPCWSTR port, BOOL audio, IxIpodUnit& unit,
                           std::shared_ptr<IpodDevice> device, int priority)
    : IxDeviceBridge(target), m_unit(unit), m_device(std::move(device)), m_strPort(port), m_bAudio(audio != 0),
      m_nPriority(priority)
{
    if (!m_bAudio)
        JoinPendingVideo(this);
}

XxiPodBridge::~XxiPodBridge()
{
    const void* self = this;
    m_device->lastHolder.compare_exchange_strong(self, nullptr);
    LeavePendingVideo(this);
    if (m_session.link)
        Cleanup(0, 0);
    m_video.SwitchOff(true);
}

void XxiPodBridge::RunOwnPasses()
{
    IxLockGuard hold(m_lock);
    m_session.ownPasses = true;
}

void XxiPodBridge::SetReadTimeouts(int a, int b)
{
    IxLockGuard hold(m_lock);
    m_session.ownTimeouts = true;
    m_session.readA = a;
    m_session.readB = b;
}

int XxiPodBridge::ModelId() const
{
    return m_bAudio ? MODELID_IPODAUDIO : MODELID_IPODVIDEO;
}

void XxiPodBridge::Wake(int priority)
{
    bool own = false;
    {
        IxLockGuard hold(m_lock);
        own = m_session.ownPasses;
        // An idle poll waits out the port's read time-out when nothing
        // comes: the work asked for is not held up behind it.
        if (m_lanes.idleReading && m_session.link)
            m_session.link->AbortReceive(this);
    }
    if (!own)
        Start(priority < 0 ? m_nPriority : priority);
}

void XxiPodBridge::Fail(IpodError error)
{
    NKDbgPrintfW(u"[XxiPodBridge] error %d\r\n", static_cast<int>(error));
    m_dwError = static_cast<DWORD>(error);
    Post(BridgeReport::Failure);
}

// The worker ends after its current pass: its read, or the one it is about
// to begin, and its wait for the exchange are cut short, so the stop does
// not wait out the port's time-outs. The other bridge's reads go on. This
// bridge reads again once the worker has ended (the stop's own commands
// wait for their answers). The stop holds the link it cut: the worker's
// last pass may give it up meanwhile (a set-up that fails closes it).
void XxiPodBridge::StopWorker()
{
    RequestStop();
    std::shared_ptr<XxExDeviceiPod> link;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link;
    }
    if (link)
        link->StopReceive(this);
    if (!IxThread::Stop(kStopWaitMs))
        EndThread(); // the link must not go while the worker still uses it
    if (link)
        link->ResumeReceive(this);
}

void XxiPodBridge::ReleaseLink()
{
    IxLockGuard hold(m_lock);
    m_session.Release();
}

void XxiPodBridge::ResetSettings()
{
    IxLockGuard hold(m_lock);
    m_device->repeat = 0;
    m_device->shuffle = 0;
    m_session.initialised = true;
    // A new connection's silence counts from its set-up.
    m_playState.Heard(GetTickCount());
    m_lanes.ClearAllCounts();
    m_browse.page.pageAgain = 0;
}

// The worker was stopped and the link closed with an exchange perhaps half
// done (a stop asked at power off, a play status, a seek): its reply will
// never come, and a lane left waiting for it would refuse every later play.
// The set-up's states stay: a set-up cut short goes on where it stood.
void XxiPodBridge::AbandonExchanges()
{
    IxLockGuard hold(m_lock);
    if (m_lanes.main >= kFirstPlayState)
        m_lanes.main = 0;
    m_lanes.nav = 0;
    m_lanes.text = 0;
    if (m_playState.trick > 2) {
        m_playState.trick = 2;
        m_playState.queuedTrick = -1;
    }
    m_lanes.ClearAllCounts();
}

void XxiPodBridge::ResetFields()
{
    IxLockGuard hold(m_lock);
    m_lanes.Stop();
    m_playState.Reset();
    m_browse.childIndex = -1;
    m_browse.newSelection = m_browse.allEntry = false;
    m_bShufflePending = m_bSingleTrack = m_bStopAtPowerOff = false;
    m_browse.fetch = false;
    m_browse.requested = m_browse.page.filling = m_browse.target = m_browse.lastPlayed = nullptr;
    m_browse.page.names.clear();
    m_browse.page.pending = 0;
    m_lanes.ClearAllCounts();
    m_browse.page.pageAgain = 0;
}

// ---- the operations ----

int XxiPodBridge::Initialize(DWORD, DWORD)
{
    if (m_device->modeEntered == 1) {
        Post(BridgeReport::Initialized);
        return 1;
    }
    ResetSettings();
    m_device->modeEntered = -1;
    {
        IxLockGuard hold(m_lock);
        m_lanes.main = 1;
        if (m_session.ownPasses)
            return 1;
    }
    return Start(m_nPriority);
}

void XxiPodBridge::Cleanup(DWORD, DWORD)
{
    const int owner = m_unit.MainZoneOwner();
    if ((owner == MODELID_IPODAUDIO || owner == MODELID_IPODVIDEO) && !m_unit.BridgeMuted())
        m_unit.SetBridgeMute(true);
    Stop();
    StopWorker();
    ReleaseLink();
    IxLockGuard hold(m_lock);
    m_browse.root = m_browse.current = nullptr;
    m_browse.selectionLost = false;
    m_browse.requested = m_browse.page.filling = m_browse.target = m_browse.lastPlayed = nullptr;
    m_session.initialised = false;
}

int XxiPodBridge::GetInfo(int id, LPARAM first, LPARAM)
{
    IxLockGuard hold(m_lock);
    switch (static_cast<IpodInfo>(id)) {
    case IpodInfo::Title:
    case IpodInfo::Album:
    case IpodInfo::Artist:
        if (auto* out = reinterpret_cast<IxString*>(first))
            *out = id == static_cast<int>(IpodInfo::Title) ? m_playState.title
                : id == static_cast<int>(IpodInfo::Album)  ? m_playState.album
                                                           : m_playState.artist;
        return 1;
    case IpodInfo::Repeat:
        return m_device->repeat;
    case IpodInfo::Shuffle:
        return m_device->shuffle;
    case IpodInfo::StopAtPowerOff:
        m_bStopAtPowerOff = true;
        return 1;
    case IpodInfo::SingleTrack:
        m_bSingleTrack = first != 0;
        return 1;
    case IpodInfo::Stop:
        // Without the link this bridge has no iPod to stop (the other may
        // hold it): a stop sent on no link would only fail. Nor does it stop
        // the other bridge's play.
        if (!m_session.link || !PlaysOwn())
            return 1;
        m_lanes.main = 66;
        break;
    default:
        return 0;
    }
    Wake(kUrgentPriority);
    return 1;
}

void XxiPodBridge::Activate(BOOL on)
{
    if (!on) {
        {
            IxLockGuard hold(m_lock);
            m_bActive = false;
        }
        if (m_unit.BridgeMuted())
            m_unit.SetBridgeMute(false);
        bool linked = false;
        {
            IxLockGuard hold(m_lock);
            linked = m_session.link != nullptr;
        }
        if (linked) {
            StopWorker();
            ReleaseLink();
            AbandonExchanges();
        }
        IxPostEvent(IXA_MODELBROADCAST, AEV_DETACH, ModelId());
        return;
    }
    {
        IxLockGuard hold(m_lock);
        m_bActive = true;
    }
    IxPostEvent(IXA_MODELBROADCAST, AEV_ATTACH, ModelId());
    {
        IxLockGuard hold(m_lock);
        if (m_device->modeEntered != 1 || (m_session.link && m_session.link->IsOpen()))
            return;
    }
    // The other bridge entered the mode: this one takes the link over.
    for (int tries = 0; tries < kActivateTries; ++tries) {
        const std::shared_ptr<XxExDeviceiPod> link = XxExDeviceiPod::GetInstance();
        if (!link)
            continue;
        // The other bridge may hold the link open still: its port is shared
        // as it is, never opened again under that bridge.
        if (!link->IsOpen()) {
            if (!link->Open(m_strPort.Text()))
                continue;
            link->Receive(); // whatever the iPod sent meanwhile is no reply
            link->ClearReceive();
        }
        bool start = false;
        {
            IxLockGuard hold(m_lock);
            m_session.Hold(link);
            start = !m_session.initialised;
            // The other bridge had the link since: the iPod's selection
            // stands in the other's hierarchy, where this one last left it
            // no longer holds, its last selection plays as a new one and
            // the iPod's play information is the other's.
            const bool other = m_device->lastHolder.exchange(this) != this;
            if (!start && other) {
                m_browse.selectionLost = true;
                m_browse.lastPlayed = nullptr;
                m_playState.ForgetCounts();
            }
        }
        if (start) {
            ResetSettings();
            {
                IxLockGuard hold(m_lock);
                m_lanes.main = m_bAudio ? 17 : 19;
            }
            Wake(kUrgentPriority);
        }
        return;
    }
    Fail(IpodError::Activation);
}

int XxiPodBridge::Play(CDataNode* node, int index, int)
{
    {
        IxLockGuard hold(m_lock);
        if (m_lanes.main != 0)
            return 0;
        // A stopped iPod (its list forgotten) has nothing to resume: the
        // selection last played here plays again from its track.
        if (!node && !m_playState.Known()) {
            node = m_browse.lastPlayed;
            index = m_playState.trackIndex;
            if (!node || index < 0)
                return 0;
        }
        if (!node) {
            m_lanes.main = 62;
        } else {
            if (m_browse.requested)
                m_browse.fetch = false;
            m_lanes.nav = 0;
            if (!m_bAudio)
                Post(BridgeReport::Ended);
            m_lanes.main = m_bSingleTrack ? 60 : 57;
            m_playState.ForgetCounts();
            if (node != m_browse.lastPlayed) {
                m_browse.newSelection = true;
                m_browse.lastPlayed = node;
            }
            m_browse.target = node;
            m_playState.trackIndex = index;
        }
    }
    Wake();
    return 1;
}

int XxiPodBridge::Pause()
{
    {
        IxLockGuard hold(m_lock);
        if (m_lanes.main != 0 || !m_playState.Known())
            return 0;
        m_lanes.main = 64;
    }
    Wake();
    return 1;
}

int XxiPodBridge::Stop()
{
    bool linked = false;
    {
        IxLockGuard hold(m_lock);
        linked = m_session.link != nullptr;
    }
    if (!linked || (!m_unit.CenterExists() && m_unit.IpodDeviceState() == 1))
        return 1;
    StopWorker();
    // The stop's own commands are an exchange of this bridge: the other
    // bridge's worker may be in one of its own, which ends within its
    // command's tries. Without the exchange nothing is sent: it would take
    // the other's answers.
    std::shared_ptr<XxExDeviceiPod> held;
    bool own = false;
    {
        IxLockGuard hold(m_lock);
        held = m_session.link;
        own = m_session.ownPasses;
    }
    const bool exchange = held && held->BeginExchange(this, own ? 0 : kStopWaitMs, nullptr);
    if (held && !exchange)
        NKDbgPrintfW(u"[XxiPodBridge] stop not sent: the link is busy\r\n");
    StopOwnPlay(exchange);
    if (exchange)
        held->EndExchange(this);
    return 1;
}

void XxiPodBridge::StopOwnPlay(bool send)
{
    IxLockGuard hold(m_lock);
    // The link as the worker left it: its last pass may have given it up;
    // and the other bridge's play is not this one's to stop or pause.
    XxExDeviceiPod* link = send && PlaysOwn() ? m_session.link.get() : nullptr;
    // A stop asked (GetInfo Stop) that the worker had not seen through: the
    // iPod may have it or not. It is stopped here; a pause would toggle a
    // stopped iPod into play.
    const bool stopAsked = m_lanes.main == 66 || m_lanes.main == 67;
    if (m_bStopAtPowerOff) {
        ResetFields();
        m_device->repeat = 0;
        m_device->shuffle = 0;
        for (int i = 0; link && i < kPowerOffStops && !link->OperationStop(this); ++i) {}
    } else if (stopAsked) {
        // The stopped iPod forgets its playing list (its notice of the stop
        // may be read only after the next play began): the next play plays
        // the last selection again and asks its counts anew.
        if (link)
            link->OperationStop(this);
        m_lanes.main = 0;
        m_playState.play = IpodPlay::Unknown;
        m_playState.ForgetCounts();
    } else if (link && m_playState.play == IpodPlay::Playing) {
        link->OperationPause(this);
    }
    m_bStopAtPowerOff = false;
}

bool XxiPodBridge::PlaysOwn() const
{
    const IpodHolder player = m_session.link ? m_session.link->Player() : nullptr;
    return !player || player == this;
}

int XxiPodBridge::SetOperation(int operation, LPARAM)
{
    {
        IxLockGuard hold(m_lock);
        if (!m_playState.Known())
            return 0;
        const auto code = static_cast<IpodOperation>(operation);
        if (code == IpodOperation::FastForward || code == IpodOperation::Rewind || code == IpodOperation::Normal) {
            const int trick = operation - static_cast<int>(IpodOperation::FastForward);
            if (m_playState.trick > 2) {
                m_playState.queuedTrick = trick; // the last request wins
                return -1;
            }
            if (m_lanes.main != 0)
                return 0;
            m_playState.trick = 3 + trick;
            m_playState.queuedTrick = -1;
            m_lanes.main = 74 + 2 * trick;
        } else {
            if (m_lanes.main != 0)
                return 0;
            switch (code) {
            case IpodOperation::Next:
                m_lanes.main = 70;
                break;
            case IpodOperation::Previous:
                m_lanes.main = 72;
                break;
            case IpodOperation::RepeatOne:
                m_lanes.main = m_device->shuffle != 0 ? 53 : 47; // shuffle goes off first
                break;
            case IpodOperation::RepeatAll:
                m_lanes.main = 49;
                break;
            case IpodOperation::RepeatOff:
                m_lanes.main = 51;
                break;
            case IpodOperation::ShuffleTracks:
                m_lanes.main = m_device->repeat == 1 ? 41 : 35; // repeat one becomes repeat all first
                break;
            case IpodOperation::ShuffleAlbums:
                m_lanes.main = 37;
                break;
            case IpodOperation::ShuffleOff:
                m_lanes.main = 39;
                break;
            default:
                return 0;
            }
        }
    }
    Wake(kUrgentPriority);
    return -1;
}

void XxiPodBridge::OnEvent(int code, LPARAM record)
{
    const auto* words = reinterpret_cast<const LPARAM*>(record);
    if (code != AEV_ARGS || !words || words[0] != FID_IPOD)
        return;
    IxLockGuard hold(m_lock);
    if (m_bAudio && !m_bActive)
        return;
    if (words[2]) {
        m_bScreenShown = true;
        Post(BridgeReport::Running);
        Post(BridgeReport::CameraView);
    } else {
        m_bScreenShown = false;
        if (m_browse.current != m_browse.root)
            Post(BridgeReport::Ended);
    }
}

int XxiPodBridge::GetTargetInfo(int code, XxTargetInfo* info)
{
    if (!info)
        return 0;
    IxLockGuard hold(m_lock);
    m_playState.Describe(code, info);
    return 1;
}

int XxiPodBridge::GetPlayingTarget(CDataNode* root, CDataNode** node, int* index)
{
    if (!node || !index)
        return 0;
    IxLockGuard hold(m_lock);
    CDataNode* list = m_browse.lastPlayed;
    const int track = m_playState.trackIndex;
    if (!m_bAudio || !list || m_browse.selectionLost || track < 0 || track >= list->GetItemCount()
        || m_device->shuffle != 0)
        return 0;
    const CDataNode* top = list;
    while (top->GetParent())
        top = top->GetParent();
    if (top != root)
        return 0;
    *node = list;
    *index = track;
    return 1;
}

// ---- the state words (tests, model) ----

int XxiPodBridge::MainState() const
{
    IxLockGuard hold(m_lock);
    return m_lanes.main;
}

int XxiPodBridge::NavigationState() const
{
    IxLockGuard hold(m_lock);
    return m_lanes.nav;
}

int XxiPodBridge::TextState() const
{
    IxLockGuard hold(m_lock);
    return m_lanes.text;
}

int XxiPodBridge::TrickState() const
{
    IxLockGuard hold(m_lock);
    return m_playState.trick;
}

CDataNode* XxiPodBridge::CurrentNode() const
{
    IxLockGuard hold(m_lock);
    return m_browse.current;
}

CDataNode* XxiPodBridge::RequestedNode() const
{
    IxLockGuard hold(m_lock);
    return m_browse.requested;
}

bool XxiPodBridge::PageReported() const
{
    IxLockGuard hold(m_lock);
    return m_browse.page.reported;
}

bool XxiPodBridge::Idle() const
{
    IxLockGuard hold(m_lock);
    return m_lanes.main == 0 && m_lanes.text == 0 && !m_browse.target && !m_browse.requested && !m_browse.fetch;
}

} // namespace devices
