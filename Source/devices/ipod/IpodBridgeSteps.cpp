// The iPod bridge's worker: its rounds in their order of priority, the
// link's exchange it holds while it has work in flight, the set-up's
// opening and mode entry, and the tables of its lanes' steps (each a
// command sent, its reply waited for and what the reply does).
#include "Source/devices/ipod/IpodBridge.h"

#include "Source/base/ModelCodes.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <span>
#include <vector>

namespace devices {

namespace {

// Arguments a step reads from the bridge when it sends.
constexpr int kArgTrack = -100;     // the current track index
constexpr int kArgHierarchy = -101; // 1 audio, 2 video
constexpr int kArgKind = -102;      // the current node's category
constexpr int kArgChildren = -103;  // the category of the current node's children
constexpr int kArgChild = -104;     // the index of the child to select

// How long a worker waits for its turn at the exchange before its pass ends
// (it waits again on its next pass): the other bridge hands it over between
// its commands, or a stop cuts the wait.
constexpr DWORD kIpodExchangeWaitMs = 1000;

template <class Table> bool AwaitsAnswer(const Table& table, int state)
{
    return state != 0
        && std::any_of(std::begin(table), std::end(table), [state](const auto& step) { return step.wait == state; });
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
    return m_lanes.main != 0 || m_lanes.nav != 0 || m_lanes.text != 0 || m_browse.target || m_browse.requested
        || m_browse.page.Waiting() || m_lanes.askPolls >= 0;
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
    bool mid = false;
    {
        IxLockGuard hold(m_lock);
        link = m_session.link;
        mid = MidExchange();
    }
    if (link && (!Busy() || (!mid && link->Wanted(this))))
        link->EndExchange(this);
}

bool XxiPodBridge::MidExchange() const
{
    const int main = m_lanes.main;
    if ((main >= 1 && main < kFirstPlayState) || (main >= 57 && main <= 61))
        return true;
    // A page is walked to and fetched in one go once begun: the other
    // bridge's walk in between would send this one back to the top.
    if (m_lanes.nav != 0 || m_browse.target || (m_browse.requested && m_browse.fetch) || m_browse.page.Waiting()
        || m_lanes.askPolls >= 0)
        return true;
    return AwaitsAnswer(kMainSteps, main) || AwaitsAnswer(kTextSteps, m_lanes.text);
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
    const BOOL entered = link && link->EnterExtendedMode(this);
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
    link->Receive(this);
    for (;;) {
        IpodReplyRecord record;
        const IpodParse parsed = link->Take(this, &record);
        if (parsed == IpodParse::Incomplete)
            return false;
        if (parsed == IpodParse::Dropped)
            continue;
        const bool expected = record.command == IpodCode(step.send.reply)
            && (step.send.reply != IpodReply::Ack
                || (record.values.size() >= 2 && record.values[0] == 0
                    && record.values[1] == IpodCode(step.send.command)));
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
         // The other bridge's play (or the play of one that left the link)
         // is not this bridge's: its model plays its own selection.
         const bool own = b.PlaysOwn();
         if (values.size() >= 3 && values[2] == 1) {
             if (b.m_unit.BridgeMuted())
                 b.m_unit.SetBridgeMute(false);
             if (!own)
                 return;
             b.Post(BridgeReport::Playing);
             b.m_playState.play = IpodPlay::Playing;
         } else if (own && values.size() >= 3 && values[2] == 2) {
             b.Post(BridgeReport::PausedNow);
             b.m_playState.play = IpodPlay::Paused;
         }
     }},
    {Effect::Count, [](XxiPodBridge& b, IpodStepEnd&) { b.m_playState.countKnown = true; }},
    {Effect::Index,
     [](XxiPodBridge& b, IpodStepEnd& end) {
         b.m_playState.trackIndex = IpodSigned(end.value);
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
             current->SetTotalCount(std::max(0, IpodSigned(end.value)));
     }},
};

void XxiPodBridge::CheckSetting(IpodStepEnd& end, int asked, int first, IpodReport report)
{
    if (IpodSigned(end.value) != asked) {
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

} // namespace devices
