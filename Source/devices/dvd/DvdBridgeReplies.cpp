// The DVD bridge's reply dispatcher: each frame the deck sent, after the
// link's parser put it into the status record, moves the lanes and the
// state and becomes the model's reports. It runs under the bridge's lock
// on whichever thread read the frame.
#include "Source/devices/dvd/DvdBridge.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

namespace devices {

namespace {

constexpr int kEventTrackOutOfRange = 4;
constexpr int kEventOtherRegion = 21;
constexpr int kEventCannotStart = 23;
constexpr int kPlayStatusUpgrade = 16;

bool Waits(int action, DvdAction first, DvdAction last)
{
    return action >= static_cast<int>(first) && action <= static_cast<int>(last);
}

} // namespace

void IxDVDBridge::Dispatch(int command)
{
    const int parsed = m_link.Replies().ParseReply(command);
    const int p0 = m_link.Replies().Parameter(0);
    const DvdDisc disc = Disc();
    switch (command) {
    case 0x01:
        OnDiscType();
        break;
    case 0x04:
        if (parsed)
            m_menu.OnHighlight();
        break;
    case 0x07:
        if (disc == DvdDisc::Video) {
            m_lanes.setup.action = static_cast<int>(DvdAction::QueryHighlightMode);
        } else if (disc == DvdDisc::VideoCd && Word(DvdWord::HighlightMode) == 1 && m_lanes.setup.action != 0) {
            (*m_link.Replies().Status())[DvdWord::HighlightMode] = 0;
            m_lanes.setup = DvdLane{};
            PostReport(DvdReport::HighlightMode);
        } else if (Word(DvdWord::TrackCount) < 1) {
            m_lanes.list.action = static_cast<int>(DvdAction::QueryTracks);
        }
        break;
    case 0x10:
        if (Word(DvdWord::Event) == kEventTrackOutOfRange && m_pending.playByTrackPending) {
            m_pending.playByTrackPending = false;
            PostReport(DvdReport::TrackOutOfRange);
        }
        break;
    case 0x11:
        if (Word(DvdWord::Event) == kEventOtherRegion) {
            m_state = DvdState::Running;
            m_lanes.main.action = 0;
            PostReport(DvdReport::OtherRegion);
        } else if (Word(DvdWord::Event) == kEventCannotStart
                   && (m_state == DvdState::StartUp || m_state == DvdState::DiscInfo)) {
            PostReport(DvdReport::CannotStart);
        }
        break;
    case 0x18:
        if (m_state == DvdState::PowerOffCheck && Word(DvdWord::Power) == 0)
            m_lanes.Clear();
        break;
    case 0x19:
        if (parsed)
            OnLoader();
        break;
    case 0x20:
        if (parsed)
            OnPlayStatus();
        break;
    case 0x21:
        if (parsed)
            OnPlayTime();
        break;
    case 0x22:
        if (disc == DvdDisc::AudioFiles || disc == DvdDisc::MovieFiles) {
            m_lanes.list.action = static_cast<int>(DvdAction::QueryNameCount);
        } else {
            m_lanes.list = DvdLane{};
            PostReport(DvdReport::Times);
        }
        break;
    case 0x23:
        if (parsed)
            OnCounts();
        break;
    case 0x31:
        m_menu.OnHighlightMode();
        break;
    case 0x32:
    case 0x33:
    case 0x34: {
        static constexpr DvdReport kReports[] = {DvdReport::AudioInfo, DvdReport::SubtitleInfo, DvdReport::AngleInfo};
        m_lanes.main.action = 0;
        PostReport(kReports[command - 0x32]);
        if (command == 0x34 && m_pending.angleNext && Word(DvdWord::AngleCount) >= 0) {
            m_pending.angleNext = false;
            NextAngle();
        }
        break;
    }
    case 0x40:
        if (Waits(m_lanes.query.action, DvdAction::QueryWaitFirst, DvdAction::WaitRepeatNone))
            m_lanes.query = DvdLane{};
        switch (Word(DvdWord::Repeat)) {
        case 1:
            PostReport(DvdReport::RepeatAll);
            break;
        case 2:
            PostReport(DvdReport::RepeatFolder);
            break;
        case 3:
            PostReport(DvdReport::RepeatOne);
            break;
        case 0:
            PostReport(DvdReport::RepeatNone);
            break;
        default:
            break;
        }
        break;
    case 0x41:
        if (Waits(m_lanes.query.action, DvdAction::WaitRandomOn, DvdAction::WaitRandomOff))
            m_lanes.query = DvdLane{};
        PostReport(Word(DvdWord::Random) > 0 ? DvdReport::RandomOn : DvdReport::RandomOff);
        break;
    case 0x42:
        if (Waits(m_lanes.query.action, DvdAction::WaitScanOn, DvdAction::WaitScanOff))
            m_lanes.query = DvdLane{};
        if (Word(DvdWord::Scan) > 0) {
            PostReport(DvdReport::RepeatNone);
            PostReport(DvdReport::RandomOff);
        }
        PostReport(DvdReport::Scan);
        break;
    case 0x50:
        m_browse.OnFolderEntry(m_state == DvdState::DiscInfo);
        break;
    case 0x51:
        m_browse.OnFileEntry();
        break;
    case 0x59:
        m_browse.OnContent(m_state == DvdState::DiscInfo);
        break;
    case 0x5A:
        OnName();
        break;
    case 0x58:
        if (p0 == 1 || p0 == 5)
            m_lanes.setup = DvdLane{};
        break;
    case 0xC1:
        m_lanes.setup = DvdLane{};
        PostReport(DvdReport::HighlightMode);
        break;
    case 0xC2: {
        static constexpr DvdReport kReports[] = {DvdReport::Language0, DvdReport::Language1, DvdReport::Language2};
        if (parsed && p0 >= 0 && p0 <= 2)
            PostReport(kReports[p0]);
        break;
    }
    case 0xE1:
        if (parsed && p0 == 1)
            OnMode();
        break;
    default:
        break;
    }
}

void IxDVDBridge::OnDiscType()
{
    const DvdDisc disc = Disc();
    m_browse.contentKind = static_cast<int>(disc);
    switch (disc) {
    case DvdDisc::Unreadable:
        if (m_pending.CountUnreadable()) {
            m_state = DvdState::Running;
            PostReport(DvdReport::Unreadable);
        }
        break;
    case DvdDisc::None:
        m_lanes.main.action = 0;
        PostReport(DvdReport::Disc);
        break;
    case DvdDisc::Unread:
        PostReport(DvdReport::Disc);
        break;
    default:
        m_pending.unreadable = 0;
        break;
    }
}

void IxDVDBridge::OnLoader()
{
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)
        && m_lanes.lastMain == static_cast<int>(DvdAction::Eject)) {
        m_lanes.main.action = 0;
        m_lanes.lastMain = 0;
    }
    PostReport(DvdReport::LoaderStatus);
    switch (static_cast<DvdLoader>(Word(DvdWord::LoaderStatus))) {
    case DvdLoader::Ejected:
    case DvdLoader::Ejecting:
    case DvdLoader::Inserting:
        // Asked again by the main lane's re-issue, after its pause: a disc
        // left sticking out of the slot is not asked about at the pace of
        // the deck's answers (thousands a second).
        m_lanes.SetMain(DvdAction::Sent);
        m_lanes.lastMain = static_cast<int>(DvdAction::QueryLoader);
        m_lanes.main.tick = GetTickCount();
        m_browse.contentKind = static_cast<int>(DvdDisc::Unread);
        PostReport(DvdReport::Disc);
        break;
    case DvdLoader::Loaded:
        m_browse.contentKind = static_cast<int>(DvdDisc::Unread);
        PostReport(DvdReport::Disc);
        break;
    case DvdLoader::NoDisc:
        m_state = DvdState::NoDisc;
        m_lanes.main.action = 0;
        m_browse.contentKind = static_cast<int>(DvdDisc::None);
        PostReport(DvdReport::DiscInfoEnded);
        PostReport(DvdReport::PlayingTarget);
        break;
    }
}

void IxDVDBridge::OnPlayStatus()
{
    if (!m_pNotify)
        return;
    const int p0 = m_link.Replies().Parameter(0);
    switch (p0) {
    case 1:
    case 2:
        PostReport(DvdReport::SearchState);
        if (m_pending.searchStep == Word(DvdWord::SearchSpeed)) {
            if (m_lanes.main.action == static_cast<int>(DvdAction::FastForward)
                || m_lanes.main.action == static_cast<int>(DvdAction::FastBackward))
                m_lanes.main.action = 0;
        } else {
            m_lanes.SetMain(Word(DvdWord::SearchForward) == 1 ? DvdAction::FastForward : DvdAction::FastBackward);
        }
        return;
    case 5:
    case 6:
        m_link.FastSearch(1, 0);
        return;
    case kPlayStatusUpgrade:
        if (m_state == DvdState::StartUp) {
            PostReport(DvdReport::StartUpEnded);
            PostReport(DvdReport::DiscInfoEnded);
        } else if (m_state == DvdState::DiscInfo) {
            PostReport(DvdReport::DiscInfoEnded);
        }
        m_state = DvdState::Running;
        PostReport(DvdReport::UpgradeStatus);
        return;
    case 0:
        break;
    default:
        return;
    }
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)
        && m_lanes.lastMain == static_cast<int>(DvdAction::PlayByNumber))
        return;
    if (m_lanes.main.action == static_cast<int>(DvdAction::WaitPlay)
        || m_lanes.main.action == static_cast<int>(DvdAction::Sent))
        m_lanes.main.action = 0;
    const int playState = Word(DvdWord::PlayState);
    if (playState == 0 || playState == kPlayStatusUpgrade) {
        m_pending.searchStep = 0;
        if (m_pending.playByTrackPending)
            PostReport(DvdReport::TrackConfirmed);
        if (Disc() == DvdDisc::MovieFiles)
            m_link.SelectSubtitle(1);
    }
    PostPlayState(playState);
    PostReport(DvdReport::SearchState);
    const bool starting = m_state == DvdState::StartUp || m_state == DvdState::DiscInfo;
    if (!starting && (playState == 0 || playState == kPlayStatusUpgrade || playState == 1)) {
        PostReport(DvdReport::PlayBegun);
        PostReport(DvdReport::Refresh);
    }
    m_pending.playByTrackPending = false;
}

void IxDVDBridge::OnPlayTime()
{
    if (Word(DvdWord::Power) <= 0) {
        NKDbgPrintfW(u"ReceivePlayTime at PowerOff \n\r");
        return;
    }
    const int elapsed = Word(DvdWord::Elapsed);
    const int title = Word(DvdWord::Title);
    const int track = Word(DvdWord::Track);
    // Time running backwards is a jump the deck made: a previous within a
    // chapter goes back to the chapter's start, its number unchanged.
    const bool wentBack = m_position.elapsed >= 0 && elapsed >= 0 && elapsed < m_position.elapsed;
    const DvdPlayPosition::Moves moves = m_position.Take(elapsed, title, track, Word(DvdWord::Total),
                                                         Word(DvdWord::TrackCount), Word(DvdWord::TitleCount));
    const bool elapsedChanged = moves.elapsed;
    const bool titleChanged = moves.title;
    const bool trackChanged = moves.track;
    if (m_state == DvdState::StartUp || m_state == DvdState::DiscInfo)
        return;

    const DvdDisc disc = Disc();
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)) {
        if (m_lanes.lastMain == static_cast<int>(DvdAction::Previous)
            || m_lanes.lastMain == static_cast<int>(DvdAction::Next)) {
            // The deck has not moved yet: the command may still come through.
            if (!titleChanged && !trackChanged && !wentBack && elapsed >= 2 && m_position.trackCount != 1)
                return;
            m_lanes.main.action = 0;
            m_lanes.lastMain = 0;
            const int subtitles = Word(DvdWord::SubtitleCount);
            if (elapsed < 2 && m_position.trackCount == 1 && disc == DvdDisc::MovieFiles
                && (subtitles < 0 || subtitles >= 1))
                m_link.SelectSubtitle(1);
        } else if (m_lanes.lastMain == static_cast<int>(DvdAction::PlayByNumber)) {
            if (track != m_position.playTarget)
                return;
            if (elapsedChanged) {
                PostReport(DvdReport::Elapsed);
                PostReport(DvdReport::ElapsedChanged);
            }
            m_lanes.main.action = 0;
            m_lanes.lastMain = 0;
            m_link.QueryContentKind(1);
            return;
        }
    }

    switch (disc) {
    case DvdDisc::Video:
        if (titleChanged || trackChanged)
            PostReport(DvdReport::TitleChanged);
        if (Word(DvdWord::HighlightMode) <= 0) {
            if (titleChanged || title > m_position.titleCount) {
                m_lanes.list.Retry(DvdAction::ListSent, DvdAction::QueryTitles, 1000, 0);
                m_link.QueryCounts(0);
            } else if (trackChanged || track > m_position.trackCount) {
                m_lanes.list.Retry(DvdAction::ListSent, DvdAction::QueryTracks, 1000, 0);
                m_link.QueryCounts(1);
            }
        }
        break;
    case DvdDisc::AudioFiles:
    case DvdDisc::MovieFiles:
    case DvdDisc::MixedFiles:
        if (trackChanged) {
            m_position.playTarget = track;
            m_position.fileName = IxString();
            m_pending.contentQueries = 3;
            m_lanes.SetMain(DvdAction::QueryContent);
            m_lanes.list.action = static_cast<int>(DvdAction::QueryTimes3);
        }
        break;
    case DvdDisc::PictureFiles:
        if (trackChanged)
            m_position.playTarget = track;
        break;
    case DvdDisc::AudioCd:
        if (trackChanged) {
            m_position.playTarget = track;
            m_lanes.list.action = static_cast<int>(DvdAction::QueryTimes3);
            if (m_position.total == 0 && elapsed > 5) {
                m_position.playTrack = track;
                m_lanes.SetMain(DvdAction::PlayByTrack);
                m_pending.playByTrackPending = true;
            }
        }
        break;
    default:
        break;
    }

    if (m_position.total >= 0 && m_position.total < elapsed)
        m_lanes.list.action = static_cast<int>(DvdAction::QueryTimes3);
    if (elapsedChanged) {
        PostReport(DvdReport::Elapsed);
        PostReport(DvdReport::ElapsedChanged);
    }
    if (disc == DvdDisc::MovieFiles) {
        if (Word(DvdWord::Selector0Setting) != 0)
            m_link.SetMode(0, 0);
        if (Word(DvdWord::SubtitleCount) < 0)
            m_link.SelectSubtitle(1);
    }
    if (m_pending.playByTrackPending) {
        m_pending.playByTrackPending = false;
        PostReport(DvdReport::TrackConfirmed);
    }
}

void IxDVDBridge::OnCounts()
{
    if (m_state == DvdState::DiscInfo) {
        m_position.titleCount = Word(DvdWord::TitleCount);
        m_position.trackCount = Word(DvdWord::TrackCount);
    }
    if (m_lanes.list.action == static_cast<int>(DvdAction::ListSent)
        && m_lanes.list.repeat == static_cast<int>(DvdAction::QueryTitles)) {
        m_lanes.list.action = static_cast<int>(DvdAction::QueryTracks);
        m_position.titleCount = Word(DvdWord::TitleCount);
    } else if (m_lanes.list.action == static_cast<int>(DvdAction::ListSent)
               && m_lanes.list.repeat == static_cast<int>(DvdAction::QueryTracks)) {
        m_lanes.list = DvdLane{};
        m_position.trackCount = Word(DvdWord::TrackCount);
    }
    if (m_lanes.main.action == static_cast<int>(DvdAction::WaitTracks)) {
        m_position.Keep(Word(DvdWord::TitleCount), Word(DvdWord::TrackCount));
        m_lanes.main.action = 0;
        m_browse.RestartRequest();
        PostReport(DvdReport::ListEnded);
        if (Disc() == DvdDisc::Video)
            PostReport(DvdReport::TitleChanged);
    }
}

void IxDVDBridge::OnMode()
{
    const int mode = Word(DvdWord::DeckMode);
    if (mode != 2) {
        if (m_state == DvdState::StartUp)
            m_modeMismatch = true;
        return;
    }
    if (!m_modeMismatch) {
        m_state = DvdState::StartUp;
        return;
    }
    // The deck changed its mode: it is switched off, and on again by the
    // worker after the pause (not here: the dispatcher holds the lock, often
    // on the user-interface thread).
    m_modeMismatch = false;
    m_state = DvdState::PowerCycle;
    if (DVDDeckStatus* status = m_link.Replies().Status())
        status->Reset();
    m_lanes.main.tick = GetTickCount();
    m_link.Power(FALSE);
    m_pending.StartPowerCycle(m_lanes.main.tick);
}

void IxDVDBridge::OnName()
{
    const std::vector<BYTE>& frame = m_link.Replies().Received();
    IxString name;
    const int selector = ParseDvdName(frame.data(), frame.size(), name);
    if (selector == 17) {
        m_lanes.list = DvdLane{};
        m_listIndex = 0;
        PostReport(DvdReport::NameCount);
        return;
    }
    // Only the name the list waits for moves it on; a late or repeated
    // reply changes nothing.
    if (selector < 0 || selector > 5 || selector != m_listIndex
        || m_lanes.list.repeat != static_cast<int>(DvdAction::QueryNames))
        return;
    if (static_cast<std::size_t>(selector) < m_names.size())
        m_names[static_cast<std::size_t>(selector)] = name;
    ++m_listIndex;
    m_lanes.list = DvdLane{};
    if (m_listIndex < static_cast<int>(m_names.size())) {
        m_lanes.list.action = static_cast<int>(DvdAction::QueryNames);
        return;
    }
    m_listIndex = 0;
    if (Disc() == DvdDisc::AudioFiles)
        PostReport(DvdReport::AudioNames);
}

} // namespace devices
