#include "Source/devices/ipod/IpodBridge.h"

#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Notify.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <span>
#include <utility>

namespace devices {

namespace {

// Arguments a step reads from the bridge when it sends.
constexpr int kArgTrack = -100;     // the current track index
constexpr int kArgHierarchy = -101; // 1 audio, 2 video
constexpr int kArgKind = -102;      // the current node's category
constexpr int kArgChildren = -103;  // the category of the current node's children
constexpr int kArgChild = -104;     // the index of the child to select

// How long a worker waits for the other bridge's exchange before its pass
// ends (it waits again on its next pass).
constexpr DWORD kIpodExchangeWaitMs = 50;

constexpr BYTE Code(IpodCommand command)
{
    return static_cast<BYTE>(command);
}

constexpr BYTE Code(IpodReply reply)
{
    return static_cast<BYTE>(reply);
}

int Signed(DWORD value)
{
    return static_cast<int>(value);
}

IpodReport ShuffleReport(int shuffle)
{
    return shuffle == 1 ? IpodReport::ShuffleTracks : shuffle == 2 ? IpodReport::ShuffleAlbums : IpodReport::ShuffleOff;
}

IpodReport RepeatReport(int repeat)
{
    return repeat == 1 ? IpodReport::RepeatOne : repeat == 2 ? IpodReport::RepeatAll : IpodReport::RepeatOff;
}

} // namespace

enum class XxiPodBridge::Effect {
    None,
    SetUp,         // audio on to 17, video to 19
    Ready,         // the set-up is over
    Status,        // play status: playing or paused
    Count,         // number of playing tracks
    Index,         // current track index
    Title,         // texts of the playing track
    Artist,        //
    Album,         // the last of the main lane's texts
    TextAlbum,     // the last of the text fetch: seeking goes on
    ShuffleChange, // a track change follows
    ShuffleCheck,  // the iPod's shuffle against the one asked for
    RepeatCheck,
    Played,   // the selection plays
    Stopped,  // the iPod stopped as asked
    Next,     //
    Previous, //
    Trick,    // fast forward, rewind or their end acknowledged
    Root,     // the iPod's selection is at the top
    Parent,   // one level up
    Child,    // one level down
    ChildCount,
};

// What a step of a lane's table sends: the command with its arguments and
// the reply its wait takes. The row (Steps.h) adds the state that waits (0:
// none, the next follows at once), the state after the reply and the state
// a re-send goes back to.
struct IpodStepSend {
    IpodCommand command;
    int a;
    int b;
    IpodReply reply;
};

#define STEP(state, command, a, b, wait, reply, next, retry, effect)                                                   \
    XxiPodBridge::Step                                                                                                 \
    {                                                                                                                  \
        state, {IpodCommand::command, a, b, IpodReply::reply}, wait, next, retry, XxiPodBridge::Effect::effect         \
    }

// The main lane: connection set-up, play information, shuffle and repeat,
// play controls. States 1 (open) and 2 (mode entry) are the bridge's own.
static const XxiPodBridge::Step kMainSteps[] = {
    STEP(3, PlayControl, 2, -1, 4, Ack, 5, 2, None),
    STEP(5, SetShuffle, 0, -1, 6, Ack, 7, 5, None),
    STEP(7, SetRepeat, 2, -1, 8, Ack, 9, 7, None),
    STEP(9, PlayControl, 2, -1, 10, Ack, 11, 9, None),
    STEP(11, SetPlayStatusChangeNotification, 1, -1, 12, Ack, 17, 11, SetUp),
    STEP(17, ResetDbSelectionHierarchy, 1, -1, 18, Ack, 0, 17, Ready),
    STEP(19, ResetDbSelectionHierarchy, 2, -1, 20, Ack, 0, 19, Ready),
    STEP(21, GetPlayStatus, -1, -1, 22, PlayStatus, 23, 21, Status),
    STEP(23, GetNumPlayingTracks, -1, -1, 24, NumPlayingTracks, 25, 23, Count),
    STEP(25, GetCurrentPlayingTrackIndex, -1, -1, 26, CurrentPlayingTrackIndex, 27, 25, Index),
    STEP(27, GetIndexedPlayingTrackTitle, kArgTrack, -1, 28, IndexedPlayingTrackTitle, 29, 27, Title),
    STEP(29, GetIndexedPlayingTrackArtist, kArgTrack, -1, 30, IndexedPlayingTrackArtist, 31, 29, Artist),
    STEP(31, GetIndexedPlayingTrackAlbum, kArgTrack, -1, 32, IndexedPlayingTrackAlbum, 49, 31, Album),
    STEP(35, SetShuffle, 1, -1, 36, Ack, 43, 35, ShuffleChange),
    STEP(37, SetShuffle, 2, -1, 38, Ack, 43, 37, ShuffleChange),
    STEP(39, SetShuffle, 0, -1, 40, Ack, 43, 39, None),
    STEP(41, SetRepeat, 2, -1, 42, Ack, 35, 41, None),
    STEP(43, GetShuffle, -1, -1, 44, Shuffle, 0, 43, ShuffleCheck),
    STEP(47, SetRepeat, 1, -1, 48, Ack, 55, 47, None),
    STEP(49, SetRepeat, 2, -1, 50, Ack, 55, 49, None),
    STEP(51, SetRepeat, 0, -1, 52, Ack, 55, 51, None),
    STEP(53, SetShuffle, 0, -1, 54, Ack, 47, 53, ShuffleChange),
    STEP(55, GetRepeat, -1, -1, 56, Repeat, 0, 55, RepeatCheck),
    STEP(57, PlayControl, 1, -1, 0, Ack, 60, 57, None),
    STEP(58, PlayControl, 2, -1, 0, Ack, 60, 58, None),
    STEP(59, PlayControl, 2, -1, 0, Ack, 62, 59, None),
    STEP(60, PlayCurrentSelection, kArgTrack, -1, 61, Ack, 21, 60, Played),
    STEP(62, PlayControl, 1, -1, 63, Ack, 68, 62, None),
    STEP(64, PlayControl, 1, -1, 65, Ack, 68, 64, None),
    STEP(66, PlayControl, 2, -1, 67, Ack, 0, 66, Stopped),
    STEP(68, GetPlayStatus, -1, -1, 69, PlayStatus, 0, 68, Status),
    STEP(70, PlayControl, 3, -1, 71, Ack, 49, 70, Next),
    STEP(72, PlayControl, 4, -1, 73, Ack, 49, 72, Previous),
    STEP(74, PlayControl, 5, -1, 75, Ack, 0, 74, Trick),
    STEP(76, PlayControl, 6, -1, 77, Ack, 0, 76, Trick),
    STEP(78, PlayControl, 7, -1, 79, Ack, 0, 78, Trick),
};

// The navigation lane: moves the iPod's database selection from the
// current node to the target node. A resend works the step out again.
static const XxiPodBridge::Step kNavigationSteps[] = {
    STEP(1, ResetDbSelectionHierarchy, kArgHierarchy, -1, 2, Ack, 0, 0, Root),
    STEP(3, SelectDbRecord, kArgKind, -1, 4, Ack, 0, 0, Parent),
    STEP(5, SelectDbRecord, kArgChildren, kArgChild, 6, Ack, 7, 0, Child),
    STEP(7, GetNumberCategorizedDbRecords, kArgChildren, -1, 8, NumberCategorizedDbRecords, 0, 0, ChildCount),
};

// The text fetch: title, artist and album of the playing track.
static const XxiPodBridge::Step kTextSteps[] = {
    STEP(1, PlayControl, 1, -1, 0, Ack, 0, 1, None),
    STEP(2, GetPlayStatus, -1, -1, 3, PlayStatus, 4, 2, None),
    STEP(4, GetIndexedPlayingTrackTitle, kArgTrack, -1, 5, IndexedPlayingTrackTitle, 6, 4, Title),
    STEP(6, GetIndexedPlayingTrackArtist, kArgTrack, -1, 7, IndexedPlayingTrackArtist, 8, 6, Artist),
    STEP(8, GetIndexedPlayingTrackAlbum, kArgTrack, -1, 9, IndexedPlayingTrackAlbum, 0, 8, TextAlbum),
};

#undef STEP

// ---- construction, settings ----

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
            m_session.link->AbortReceive();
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

// The worker ends after its current pass: the read it waits in, or is about
// to begin, is cut short, so the stop does not wait out the port's
// time-outs. The link reads again once the worker has ended (the stop's own
// commands wait for their answers). The stop holds the link it cut: the
// worker's last pass may give it up meanwhile (a set-up that fails closes
// it).
void XxiPodBridge::StopWorker()
{
    RequestStop();
    std::shared_ptr<XxExDeviceiPod> link;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link;
    }
    if (link)
        link->StopReceive();
    if (!IxThread::Stop(kStopWaitMs))
        EndThread(); // the link must not go while the worker still uses it
    if (link)
        link->ResumeReceive();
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

CDataNode* XxiPodBridge::GetRoot()
{
    auto* root = new CDataNode(static_cast<int>(IpodKind::Root), u"iPodRoot");
    if (m_bAudio) {
        static const struct {
            LPCWSTR name;
            IpodKind kind;
        } kLists[] = {
            {u"재생목록", IpodKind::Playlist}, {u"아티스트", IpodKind::Artist}, {u"앨범", IpodKind::Album},
            {u"장르", IpodKind::Genre},        {u"노래", IpodKind::Song},       {u"작곡가", IpodKind::Composer},
        };
        for (const auto& list : kLists)
            root->AddChild(new CDataNode(static_cast<int>(list.kind), list.name, 0));
    } else {
        root->AddChild(new CDataNode(static_cast<int>(IpodKind::Song), u"동영상", 0));
    }
    IxLockGuard hold(m_lock);
    m_browse.root = m_browse.current = root;
    m_browse.requested = m_browse.page.filling = m_browse.target = m_browse.lastPlayed = nullptr;
    m_browse.fetch = false;
    m_lanes.nav = 0;
    m_browse.page.names.clear();
    m_browse.page.pending = 0;
    return root;
}

int XxiPodBridge::Request(CDataNode* node, int)
{
    {
        IxLockGuard hold(m_lock);
        if (node != m_browse.page.filling) {
            m_browse.fetch = false;
            m_browse.requested = node;
            m_browse.page.pageAgain = 0;
        }
    }
    Wake();
    return 1;
}

CDataNode* XxiPodBridge::TakeRequest(CDataNode*)
{
    IxLockGuard hold(m_lock);
    CDataNode* node = m_browse.page.filling;
    if (!node)
        return nullptr;
    const int category = m_browse.ChildCategory(node);
    if (node->GetChildCount() == 0 && node->GetItemCount() == 0 && node->GetId() != static_cast<int>(IpodKind::Playlist)
        && node->GetTotalCount() >= 2 && !m_browse.page.names.empty())
        IpodBrowse::AddAllEntry(node, category);
    for (const IxString& name : m_browse.page.names) {
        if (category == static_cast<int>(IpodKind::Song))
            node->AddItem(name.Text());
        else
            node->AddChild(new CDataNode(category, name.Text(), 0));
    }
    m_browse.page.Handed();
    m_browse.allEntry = false;
    return node;
}

void XxiPodBridge::CancelScan()
{
    IxLockGuard hold(m_lock);
    m_browse.requested = nullptr;
    m_browse.fetch = false;
    // Records of the cancelled page that still come are no one's.
    m_browse.page.Drop();
    if (m_lanes.main == 0) {
        m_browse.target = nullptr;
        m_lanes.nav = 0;
    }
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
    // bridge's worker may be in one of its own.
    std::shared_ptr<XxExDeviceiPod> held;
    bool own = false;
    {
        IxLockGuard hold(m_lock);
        held = m_session.link;
        own = m_session.ownPasses;
    }
    if (held)
        held->BeginExchange(this, own ? 0 : kStopWaitMs, nullptr);
    StopOwnPlay();
    if (held)
        held->EndExchange(this);
    return 1;
}

void XxiPodBridge::StopOwnPlay()
{
    IxLockGuard hold(m_lock);
    // The link as the worker left it: its last pass may have given it up;
    // and the other bridge's play is not this one's to stop or pause.
    XxExDeviceiPod* link = PlaysOwn() ? m_session.link.get() : nullptr;
    // A stop asked (GetInfo Stop) that the worker had not seen through: the
    // iPod may have it or not. It is stopped here; a pause would toggle a
    // stopped iPod into play.
    const bool stopAsked = m_lanes.main == 66 || m_lanes.main == 67;
    if (m_bStopAtPowerOff) {
        ResetFields();
        m_device->repeat = 0;
        m_device->shuffle = 0;
        for (int i = 0; link && i < kPowerOffStops && !link->OperationStop(); ++i) {}
    } else if (stopAsked) {
        if (link)
            link->OperationStop();
        m_lanes.main = 0;
        m_playState.play = IpodPlay::Unknown;
    } else if (link && m_playState.play == IpodPlay::Playing) {
        link->OperationPause();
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

// ---- the worker ----

int XxiPodBridge::Execute()
{
    if (!TakeExchange())
        return 1;
    const int result = Pass();
    LetExchangeGo();
    return result;
}

bool XxiPodBridge::Busy() const
{
    IxLockGuard hold(m_lock);
    return m_lanes.main != 0 || m_lanes.nav != 0 || m_lanes.text != 0 || m_browse.target
        || (m_browse.requested && m_browse.fetch) || m_browse.page.Waiting() || m_lanes.askPolls >= 0;
}

bool XxiPodBridge::TakeExchange()
{
    std::shared_ptr<XxExDeviceiPod> link;
    DWORD waitMs = 0;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link;
        waitMs = m_session.ownPasses ? 0 : kIpodExchangeWaitMs;
    }
    if (!link || !Busy())
        return true;
    bool moved = false;
    if (!link->BeginExchange(this, waitMs, &moved))
        return false;
    if (moved) {
        // The other bridge moved the iPod's database selection: where this
        // one believes it stands holds no longer. A page or a play of the
        // selection walks to its list again first.
        IxLockGuard hold(m_lock);
        m_browse.selectionLost = true;
        m_browse.fetch = false;
        if (m_lanes.main >= 57 && m_lanes.main <= 60 && !m_browse.target)
            m_browse.target = m_browse.lastPlayed;
    }
    return true;
}

void XxiPodBridge::LetExchangeGo()
{
    std::shared_ptr<XxExDeviceiPod> link;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link;
    }
    if (link && !Busy())
        link->EndExchange(this);
}

int XxiPodBridge::Pass()
{
    int text = 0, main = 0, nav = 0;
    bool target = false, requested = false, fetch = false, link = false;
    {
        IxLockGuard hold(m_lock);
        text = m_lanes.text;
        main = m_lanes.main;
        nav = m_lanes.nav;
        target = m_browse.target != nullptr;
        requested = m_browse.requested != nullptr;
        fetch = m_browse.fetch;
        link = m_session.link != nullptr;
    }
    if (text >= 1 && text <= 9) {
        RunLane(Lane::Text, text);
        return 1;
    }
    // A selection is played once the iPod's selection stands at its list.
    const bool playWaits = main >= 57 && main <= 60 && target;
    if (main >= 21 && main <= 80 && !playWaits) {
        if (main == 80)
            return 0;
        RunLane(Lane::Main, main);
        return 1;
    }
    if (target && nav >= 0 && nav <= 10) {
        if (nav == 0)
            NavigationPlan();
        else
            RunLane(Lane::Navigation, nav);
        return 1;
    }
    if (main >= 1 && main <= 62) {
        if (main == 1)
            OpenStep();
        else if (main == 2)
            ModeStep();
        else
            RunLane(Lane::Main, main);
        return 1;
    }
    if (!requested) {
        if (!link)
            return 0;
        IdlePoll();
        return 1;
    }
    if (fetch)
        FetchPage();
    else
        NavigateToRequest();
    return 1;
}

void XxiPodBridge::OpenStep()
{
    std::shared_ptr<XxExDeviceiPod> link;
    {
        IxLockGuard hold(m_lock);
        if (!m_session.link)
            m_session.Hold(XxExDeviceiPod::GetInstance());
        link = m_session.link;
        if (!link) {
            m_lanes.main = 0;
            Fail(IpodError::OutOfMemory);
            return;
        }
    }
    BOOL open = link->Open(m_strPort.Text());
    IxLockGuard hold(m_lock);
    if (m_lanes.main != 1)
        return;
    if (open && m_session.ownTimeouts)
        open = link->SetTimeouts(m_session.readA, m_session.readB);
    if (open) {
        m_device->lastHolder = this;
        m_lanes.openTries = 0;
        m_lanes.ClearCounts(Lane::Main);
        m_lanes.main = 3;
        return;
    }
    m_session.Release();
    if (++m_lanes.openTries <= kOpenRetries)
        return;
    m_lanes.openTries = 0;
    m_device->modeEntered = 0;
    m_lanes.main = 0;
    Fail(IpodError::NoIpod);
}

void XxiPodBridge::ModeStep()
{
    std::shared_ptr<XxExDeviceiPod> link;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link;
    }
    const BOOL entered = link && link->EnterExtendedMode();
    {
        IxLockGuard hold(m_lock);
        if (m_lanes.main != 2)
            return;
        if (entered) {
            m_device->modeEntered = 1;
            m_lanes.modeTries = 0;
            m_lanes.ClearCounts(Lane::Main);
            m_lanes.main = 5;
            return;
        }
        if (++m_lanes.modeTries < kModeTries)
            return;
        m_lanes.modeTries = 0;
        m_device->modeEntered = 0;
        m_lanes.main = 0;
    }
    ReleaseLink();
    Fail(IpodError::NoIpod);
}

void XxiPodBridge::RunLane(Lane lane, int state)
{
    const std::span<const Step> table = lane == Lane::Main ? std::span<const Step>(kMainSteps)
        : lane == Lane::Navigation                         ? std::span<const Step>(kNavigationSteps)
                                                           : std::span<const Step>(kTextSteps);
    RunStep(
        table, state, [&](const Step& step) { SendStep(lane, step); }, [&](const Step& step) { WaitStep(lane, step); },
        [&] {
            IxLockGuard hold(m_lock);
            if (m_lanes.State(lane) == state)
                m_lanes.State(lane) = 0;
        });
}

int XxiPodBridge::Argument(int arg) const
{
    switch (arg) {
    case kArgTrack:
        return m_playState.trackIndex;
    case kArgHierarchy:
        return m_bAudio ? 1 : 2;
    case kArgKind:
        return m_browse.current ? m_browse.current->GetId() : 0;
    case kArgChildren:
        return m_browse.ChildCategory(m_browse.current);
    case kArgChild:
        return m_browse.childIndex;
    default:
        return arg;
    }
}

void XxiPodBridge::SendStep(Lane lane, const Step& step)
{
    std::shared_ptr<XxExDeviceiPod> link;
    int a = -1, b = -1;
    {
        IxLockGuard hold(m_lock);
        if (m_lanes.State(lane) != step.id)
            return;
        link = m_session.link;
        a = Argument(step.send.a);
        b = Argument(step.send.b);
        // The iPod's settings are the ones asked for from the send on.
        if (step.send.command == IpodCommand::SetShuffle)
            m_device->shuffle = a;
        else if (step.send.command == IpodCommand::SetRepeat)
            m_device->repeat = a;
    }
    const BOOL sent = link && link->Send(step.send.command, a, b);
    IxLockGuard hold(m_lock);
    if (m_lanes.State(lane) != step.id)
        return;
    if (!sent) {
        Missed(lane, step);
        return;
    }
    m_lanes.State(lane) = step.wait ? step.wait : step.next;
}

bool XxiPodBridge::ReadReply(const Step& step, IpodReplyRecord* reply, bool* other)
{
    std::shared_ptr<XxExDeviceiPod> link;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link;
    }
    *other = false;
    if (!link)
        return false;
    link->Receive();
    for (;;) {
        IpodReplyRecord record;
        const IpodParse parsed = link->Take(this, &record);
        if (parsed == IpodParse::Incomplete)
            return false;
        if (parsed == IpodParse::Dropped)
            continue;
        const bool expected = record.command == Code(step.send.reply)
            && (step.send.reply != IpodReply::Ack
                || (record.values.size() >= 2 && record.values[0] == 0 && record.values[1] == Code(step.send.command)));
        if (expected) {
            *reply = std::move(record);
            return true;
        }
        *other = true;
        HandleReply(record);
    }
}

void XxiPodBridge::WaitStep(Lane lane, const Step& step)
{
    IpodReplyRecord reply;
    bool other = false;
    const bool got = ReadReply(step, &reply, &other);
    {
        IxLockGuard hold(m_lock);
        if (m_lanes.State(lane) != step.wait)
            return;
        if (got) {
            Done(lane, step, reply);
        } else {
            if (other && lane != Lane::Main)
                m_lanes.Polls(lane) = 0;
            Missed(lane, step);
        }
    }
    if (got)
        HandleReply(reply);
}

void XxiPodBridge::Missed(Lane lane, const Step& step)
{
    if (++m_lanes.Polls(lane) < kPollLimit)
        return;
    m_lanes.Polls(lane) = 0;
    if (lane != Lane::Navigation && m_session.link)
        m_session.link->ClearReceive(this);
    Resend(lane, step.retry);
}

void XxiPodBridge::Resend(Lane lane, int state)
{
    if (++m_lanes.Resends(lane) < kResendLimit) {
        m_lanes.State(lane) = state;
        return;
    }
    m_lanes.Resends(lane) = 0;
    if (m_session.link)
        m_session.link->ClearReceive(this);
    m_lanes.State(lane) = 0;
    if (lane == Lane::Navigation) {
        // The node cannot be reached: its request is given up with it.
        m_browse.target = nullptr;
        m_browse.requested = nullptr;
        m_browse.fetch = false;
    }
    Fail(IpodError::NoIpod);
}

// A step's end as its effect's row sees it: the lane, the step, the reply
// and its first value, and the state the lane takes after (the step's next
// unless the row changes it); settled: the row has set the lanes itself.
struct IpodStepEnd {
    IpodLane lane;
    const XxiPodBridge::Step& step;
    const IpodReplyRecord& reply;
    DWORD value;
    int next;
    bool settled = false;
};

// What each effect does when its step's reply came (Effect::None: nothing).
const XxiPodBridge::EffectRow XxiPodBridge::kEffectRows[] = {
    {Effect::SetUp, [](XxiPodBridge& b, IpodStepEnd& end) { end.next = b.m_bAudio ? 17 : 19; }},
    {Effect::Ready,
     [](XxiPodBridge& b, IpodStepEnd&) {
         b.m_device->modeEntered = 1;
         b.Post(BridgeReport::Initialized);
     }},
    {Effect::Status,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         const std::vector<DWORD>& values = end.reply.values;
         if (values.size() >= 3 && values[2] == 1) {
             if (b.m_unit.BridgeMuted())
                 b.m_unit.SetBridgeMute(false);
             b.Post(BridgeReport::Playing);
             b.m_playState.play = IpodPlay::Playing;
         } else if (values.size() >= 3 && values[2] == 2) {
             b.Post(BridgeReport::PausedNow);
             b.m_playState.play = IpodPlay::Paused;
         }
     }},
    {Effect::Count, [](XxiPodBridge& b, IpodStepEnd&) { b.m_playState.countKnown = true; }},
    {Effect::Index,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         b.m_playState.trackIndex = Signed(end.value);
         b.m_playState.indexKnown = true;
     }},
    {Effect::Title, [](XxiPodBridge& b, IpodStepEnd& end) { b.m_playState.title = end.reply.text; }},
    {Effect::Artist, [](XxiPodBridge& b, IpodStepEnd& end) { b.m_playState.artist = end.reply.text; }},
    {Effect::Album,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         b.m_playState.album = end.reply.text;
         // The iPod may have left repeat all for the new selection.
         b.m_browse.newSelection = false;
         end.next = b.m_device->repeat == 2 ? 0 : 49;
     }},
    {Effect::TextAlbum,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         b.m_playState.album = end.reply.text;
         // A track change in the middle of a seek: the seek goes on.
         if (b.m_lanes.main == 0 && b.m_playState.trick < 2) {
             b.m_lanes.main = b.m_playState.trick == 0 ? 74 : 76;
             b.m_playState.trick += 3;
         }
     }},
    {Effect::ShuffleChange, [](XxiPodBridge& b, IpodStepEnd&) { b.m_bShufflePending = true; }},
    {Effect::ShuffleCheck,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         b.CheckSetting(end, b.m_device->shuffle, 35, ShuffleReport(b.m_device->shuffle));
     }},
    {Effect::RepeatCheck,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         b.CheckSetting(end, b.m_device->repeat, 47, RepeatReport(b.m_device->repeat));
     }},
    {Effect::Played,
     [](XxiPodBridge& b, IpodStepEnd&) {
         if (b.m_unit.BridgeMuted())
             b.m_unit.SetBridgeMute(false);
         b.Post(BridgeReport::PlayBegun);
     }},
    // The iPod plays no more: the power-off check must not toggle it back
    // into play.
    {Effect::Stopped, [](XxiPodBridge& b, IpodStepEnd&) { b.m_playState.play = IpodPlay::Unknown; }},
    {Effect::Next, [](XxiPodBridge& b, IpodStepEnd&) { b.PostIpod(IpodReport::NextDone); }},
    {Effect::Previous, [](XxiPodBridge& b, IpodStepEnd&) { b.PostIpod(IpodReport::PreviousDone); }},
    {Effect::Trick,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         b.m_lanes.State(end.lane) = 0;
         b.m_lanes.main = b.m_playState.FinishTrick((end.step.id - 74) / 2);
         end.settled = true;
     }},
    {Effect::Root,
     [](XxiPodBridge& b, IpodStepEnd&) {
         b.m_browse.current = b.m_browse.root;
         b.m_browse.selectionLost = false;
     }},
    {Effect::Parent,
     [](XxiPodBridge& b, IpodStepEnd&) {
         if (b.m_browse.current && b.m_browse.current->GetParent())
             b.m_browse.current = b.m_browse.current->GetParent();
     }},
    {Effect::Child,
     [](XxiPodBridge& b, IpodStepEnd&) {
         if (!b.m_browse.current)
             return;
         int index = b.m_browse.childIndex;
         if (IpodBrowse::FirstIsAll(b.m_browse.current)) {
             if (index >= 0)
                 b.m_browse.allEntry = true;
             ++index;
         }
         if (CDataNode* child = b.m_browse.current->ChildAt(index))
             b.m_browse.current = child;
     }},
    {Effect::ChildCount,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         CDataNode* current = b.m_browse.current;
         if (current && current->GetParent() && current->GetTotalCount() < 0)
             current->SetTotalCount(std::max(0, Signed(end.value)));
     }},
};

void XxiPodBridge::CheckSetting(IpodStepEnd& end, int asked, int first, IpodReport report)
{
    if (Signed(end.value) != asked) {
        Resend(end.lane, asked == 1 ? first : asked == 2 ? first + 2 : first + 4);
        end.settled = true;
        return;
    }
    PostIpod(report);
}

void XxiPodBridge::Done(Lane lane, const Step& step, const IpodReplyRecord& reply)
{
    m_lanes.ClearCounts(lane);
    IpodStepEnd end{lane, step, reply, reply.values.empty() ? 0 : reply.values[0], step.next};
    RunRow(std::span<const EffectRow>(kEffectRows), StepNumber(step.effect), *this, end);
    if (!end.settled)
        m_lanes.State(lane) = end.next;
}

// ---- navigation ----

namespace {

// The nodes from the root down to the node.
std::vector<CDataNode*> PathOf(CDataNode* node)
{
    std::vector<CDataNode*> path;
    for (; node; node = node->GetParent())
        path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

int PositionOf(const CDataNode* parent, const CDataNode* child)
{
    int index = 0;
    for (const CDataNode* node = parent->FirstChild(); node; node = node->Next(), ++index)
        if (node == child)
            return index;
    return -1;
}

} // namespace

// Works out the next step from the current node towards the target node.
void XxiPodBridge::NavigationPlan()
{
    IxLockGuard hold(m_lock);
    CDataNode* current = m_browse.current;
    CDataNode* target = m_browse.target;
    if (!target)
        return;
    if (m_browse.selectionLost) {
        m_lanes.nav = 1;
        return;
    }
    if (current == target) {
        if (target->GetTotalCount() < 0)
            m_lanes.nav = 7;
        else
            m_browse.target = nullptr; // arrived
        return;
    }
    const std::vector<CDataNode*> here = PathOf(current);
    const std::vector<CDataNode*> there = PathOf(target);
    std::size_t common = 0;
    while (common < here.size() && common < there.size() && here[common] == there[common])
        ++common;
    if (common == 0 || here.front() != m_browse.root) {
        m_browse.target = nullptr; // a node of another tree
        return;
    }
    const std::size_t depth = here.size() - common;
    if (m_bAudio && depth >= 2) {
        m_lanes.nav = 1;
        return;
    }
    if (depth == 0) {
        CDataNode* child = there[common];
        const int index = PositionOf(current, child) - (IpodBrowse::FirstIsAll(current) ? 1 : 0);
        if (current == m_browse.root || (IpodBrowse::IsAllEntry(child) && index < 0)) {
            m_browse.current = child;
            m_lanes.nav = 7;
            return;
        }
        m_browse.childIndex = index;
        m_lanes.nav = 5;
        return;
    }
    CDataNode* parent = current->GetParent();
    if (parent == m_browse.root)
        m_browse.current = parent;
    else if (IpodBrowse::IsAllEntry(parent))
        m_lanes.nav = 1;
    else
        m_lanes.nav = 3;
}

void XxiPodBridge::NavigateToRequest()
{
    IxLockGuard hold(m_lock);
    if (!m_browse.requested)
        return;
    if (!m_browse.selectionLost && m_browse.current == m_browse.requested && m_browse.requested->GetTotalCount() >= 0) {
        m_browse.fetch = true;
    } else {
        m_browse.target = m_browse.requested;
        m_lanes.nav = 0;
    }
}

// ---- pages of records ----

void XxiPodBridge::FetchPage()
{
    std::shared_ptr<XxExDeviceiPod> link;
    int category = 0, start = 0, count = 0;
    {
        IxLockGuard hold(m_lock);
        CDataNode* node = m_browse.requested;
        m_browse.fetch = false;
        if (!node)
            return;
        m_browse.page.filling = node;
        m_browse.page.names.clear();
        m_browse.requested = nullptr;
        const int all = IpodBrowse::FirstIsAll(node) ? 1 : 0;
        start = IpodBrowse::Loaded(node);
        count = std::min(node->GetTotalCount() - all - start, kPageSize);
        if (count < 1) {
            m_browse.page.pending = 0;
            if (!m_browse.page.reported) {
                m_browse.page.reported = true;
                Post(BridgeReport::NodeLoaded);
            }
            return;
        }
        category = m_browse.ChildCategory(node);
        m_browse.page.pending = count;
        m_browse.page.pageStart = start;
        m_browse.page.reported = false;
        m_lanes.idlePolls = 0;
        link = m_session.link;
    }
    if (link && link->Send(IpodCommand::RetrieveCategorizedDbRecords, category, start, count))
        return;
    IxLockGuard hold(m_lock);
    m_browse.page.filling = nullptr;
    m_browse.page.pending = 0;
    Fail(IpodError::NoIpod);
}

void XxiPodBridge::IdlePoll()
{
    std::shared_ptr<XxExDeviceiPod> link;
    int before = 0;
    {
        IxLockGuard hold(m_lock);
        // A node asked for since the round began is fetched first.
        if (m_browse.requested)
            return;
        link = m_session.link;
        before = static_cast<int>(m_browse.page.names.size());
        m_lanes.idleReading = link != nullptr;
    }
    if (!link)
        return;
    link->Receive();
    {
        IxLockGuard hold(m_lock);
        m_lanes.idleReading = false;
    }
    bool refused = false;
    for (;;) {
        IpodReplyRecord record;
        const IpodParse parsed = link->Take(this, &record);
        if (parsed == IpodParse::Incomplete)
            break;
        if (parsed == IpodParse::Frame)
            HandleReply(record);
        else
            refused = refused || RefusesPlayStatus(record);
    }
    // The question of the play holds the exchange until its answer, or
    // until as many idle polls as a command's reads brought none.
    if (AskPlayWhenSilent() && link->BeginExchange(this, 0, nullptr) && link->Send(IpodCommand::GetPlayStatus)) {
        IxLockGuard hold(m_lock);
        m_lanes.askPolls = 0;
    }
    IxLockGuard hold(m_lock);
    if (refused || (m_lanes.askPolls >= 0 && ++m_lanes.askPolls > kPollLimit))
        m_lanes.askPolls = -1;
    const IpodHolder player = link->Player();
    if (player && player != this && (m_playState.play != IpodPlay::Unknown || m_playState.Known()))
        LosePlay();
    if (refused && m_lanes.main == 0) {
        // The iPod refuses the Extended Interface's question of its play: it
        // left the mode (it was reset) and plays nothing. The connection is
        // given up, so that the model shows no play and sets it up again.
        m_playState.play = IpodPlay::Unknown;
        m_playState.ForgetCounts();
        m_device->modeEntered = 0;
        Fail(IpodError::NoIpod);
        return;
    }
    const bool waiting = m_browse.page.Waiting() && !m_browse.requested;
    if (!waiting || static_cast<int>(m_browse.page.names.size()) > before) {
        m_lanes.idlePolls = 0;
        return;
    }
    if (++m_lanes.idlePolls < kIdlePollsBeforeAgain)
        return;
    // The page's records stopped coming: it is asked for again, from what
    // the tree holds, a bounded number of times.
    m_lanes.idlePolls = 0;
    if (++m_browse.page.pageAgain >= kResendLimit) {
        m_browse.page.pageAgain = 0;
        m_browse.page.Drop();
        Fail(IpodError::NoIpod);
        return;
    }
    m_browse.requested = m_browse.page.filling;
    m_browse.fetch = true;
}

void XxiPodBridge::TakeRecord(const IpodReplyRecord& reply)
{
    // Only the records the page asked for, each once and in order: stray
    // ones (a page cancelled or asked again) are dropped.
    if (!reply.values.empty() && m_browse.page.Take(reply.text, Signed(reply.values[0])))
        Post(BridgeReport::NodeLoaded);
}

// ---- replies ----

bool XxiPodBridge::RefusesPlayStatus(const IpodReplyRecord& reply)
{
    return reply.command == Code(IpodReply::Ack) && reply.values.size() >= 2 && reply.values[0] != 0
        && reply.values[1] == Code(IpodCommand::GetPlayStatus);
}

bool XxiPodBridge::AskPlayWhenSilent()
{
    // A playing iPod tells its position each second and nothing when it is
    // paused on its own wheel: once it has been silent a while, it is asked
    // its play status, and the reply handler reports the pause. The question
    // holds no lane: a play asked meanwhile is taken, and an iPod that does
    // not answer (it is going off its connector) fails nothing.
    IxLockGuard hold(m_lock);
    const DWORD now = GetTickCount();
    if (m_lanes.main != 0 || m_playState.trick != 2 || !m_playState.Known() || !m_playState.SilentSince(now))
        return false;
    m_playState.Heard(now);
    return true;
}

void XxiPodBridge::FollowPosition()
{
    // Only a playing iPod tells its position: played on its own wheel, or
    // a seek started while it was paused. An exchange of the main lane
    // under way ends in a play status of its own.
    m_playState.Heard(GetTickCount());
    const bool before = m_playState.play == IpodPlay::Playing;
    if (!before && m_lanes.main != 0)
        return;
    m_playState.play = IpodPlay::Playing;
    if (before)
        return;
    Post(BridgeReport::Playing);
    // A bridge that found the iPod playing knows nothing of its list yet;
    // the play controls wait for it.
    if (!m_playState.Known())
        m_lanes.main = kFirstPlayState;
}

void XxiPodBridge::LosePlay()
{
    // One iPod plays one thing: the other bridge's selection plays now, and
    // this one's is stopped. Its model shows the stop; a play plays its last
    // selection again, walking to it from the top (the other moved there).
    m_playState.play = IpodPlay::Unknown;
    m_playState.ForgetCounts();
    m_browse.selectionLost = true;
    Post(BridgeReport::PausedNow);
}

void XxiPodBridge::HandleReply(const IpodReplyRecord& reply)
{
    IxLockGuard hold(m_lock);
    switch (static_cast<IpodReply>(reply.command)) {
    case IpodReply::PlayStatus:
        if (reply.values.size() < 3)
            return;
        m_playState.length = Signed(reply.values[0] / 1000);
        m_playState.position = Signed(reply.values[1] / 1000);
        m_playState.Heard(GetTickCount());
        m_lanes.askPolls = -1;
        Post(BridgeReport::TimesChanged);
        if (!m_bAudio && m_bScreenShown && m_browse.current)
            Post(BridgeReport::CameraView);
        // Whichever lane asked, the model follows the iPod's play.
        if (reply.values[2] == 1 && m_playState.play != IpodPlay::Playing) {
            m_playState.play = IpodPlay::Playing;
            Post(BridgeReport::Playing);
        } else if (reply.values[2] == 2 && m_playState.play != IpodPlay::Paused) {
            m_playState.play = IpodPlay::Paused;
            Post(BridgeReport::PausedNow);
        }
        return;
    case IpodReply::NumPlayingTracks:
        if (reply.values.empty())
            return;
        m_playState.playingTracks = Signed(reply.values[0]);
        Post(BridgeReport::InfoChanged);
        return;
    case IpodReply::CurrentPlayingTrackIndex:
        if (reply.values.empty())
            return;
        m_playState.currentIndex = Signed(reply.values[0]);
        Post(BridgeReport::InfoChanged);
        return;
    case IpodReply::IndexedPlayingTrackTitle:
        if (reply.text.Length() == 0)
            return;
        m_playState.noticeTitle = reply.text;
        Post(BridgeReport::NameChanged);
        return;
    case IpodReply::PlayStatusChangeNotification:
        HandleNotice(reply);
        return;
    case IpodReply::CategorizedDbRecord:
        TakeRecord(reply);
        return;
    default:
        return;
    }
}

void XxiPodBridge::HandleNotice(const IpodReplyRecord& reply)
{
    if (reply.values.empty())
        return;
    switch (static_cast<int>(reply.values[0])) {
    case 0: // stopped
        m_playState.ForgetCounts();
        m_playState.title = m_playState.album = m_playState.artist = IxString();
        // Stopped on its own (its wheel, a reset), not by an exchange of
        // this bridge: the model plays no more.
        if (m_lanes.main == 0 && m_playState.play != IpodPlay::Unknown) {
            m_playState.play = IpodPlay::Unknown;
            Post(BridgeReport::PausedNow);
        }
        return;
    case 1: { // the track changed
        if (!m_playState.Known())
            return;
        const int index = reply.values.size() > 1 ? Signed(reply.values[1]) : -1;
        m_playState.trackIndex = index;
        if (m_bShufflePending) {
            // The iPod reorders the list after a shuffle change: the same track.
            m_bShufflePending = false;
            m_playState.currentIndex = index;
            Post(BridgeReport::InfoChanged);
        } else if (m_bSingleTrack) {
            m_lanes.text = 1;
            PostIpod(IpodReport::SingleTrackChanged);
        } else {
            Post(BridgeReport::TargetStarted);
            m_playState.currentIndex = index;
            Post(BridgeReport::InfoChanged);
            m_lanes.text = 2;
        }
        return;
    }
    case 4: // the position in ms
        if (reply.values.size() < 2)
            return;
        m_playState.position = Signed(reply.values[1] / 1000);
        FollowPosition();
        if (m_bSingleTrack && m_playState.position == m_playState.length && !m_unit.BridgeMuted())
            m_unit.SetBridgeMute(true);
        Post(BridgeReport::InfoChanged);
        return;
    default:
        return;
    }
}

// ---- the video ----

int XxiPodBridge::GetVideoRect(RECT* rect)
{
    if (!rect)
        return 0;
    *rect = m_video.Rect();
    return 1;
}

int XxiPodBridge::SetVideo(const XxVideoPlacement& placement)
{
    if (m_bAudio || !IpodVideo::TakesKind(placement.mode))
        return static_cast<int>(BridgeResult::NotAvailable);
    return m_video.Set(placement);
}

BOOL XxiPodBridge::HasPendingVideo()
{
    return m_video.HasPending();
}

void XxiPodBridge::ApplyPendingVideo()
{
    m_video.ApplyPending();
}

int XxiPodBridge::Capture(LPCWSTR file, int extraWaitMs)
{
    if (!m_video.Shown())
        return 0;
    const DWORD result = m_video.Capture(file, extraWaitMs);
    if (result != static_cast<DWORD>(BridgeResult::Done)) {
        m_dwError = result;
        Post(BridgeReport::Failure);
        return 0;
    }
    return 1;
}

} // namespace devices
