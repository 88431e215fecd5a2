// The DVD bridge's reply dispatcher: each frame the deck sent, after the
// link's parser put it into the status record, moves the lanes and the
// state and becomes the model's reports. It runs under the bridge's lock
// on whichever thread read the frame.
#include "Source/devices/dvd/DvdBridge.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

namespace devices {

namespace {

// These are values of the Event word that the Event and DiscEvent rows act on. Any other value
// passes through with no report.
constexpr int kEventTrackOutOfRange = 4;
constexpr int kEventOtherRegion = 21;
constexpr int kEventCannotStart = 23;
// This value is compared both with the first parameter of a play-status reply and with the
// PlayState word, where it is handled the same way as 0.
constexpr int kPlayStatusUpgrade = 16;

// An inclusive test on the enum's numeric order: the action matches when its value lies from first
// to last. Reordering DvdAction therefore changes what each row clears.
bool Waits(int action, DvdAction first, DvdAction last)
{
    return action >= static_cast<int>(first) && action <= static_cast<int>(last);
}

} // namespace

// The table has one row per reply kind. Each handler receives the parser's result as parsed: some
// rows act only when it is non-zero, and others act on every frame of their kind.
const IxDVDBridge::ReplyRow IxDVDBridge::kReplyRows[] = {
    {DvdReply::DiscType, [](IxDVDBridge& b, int) { b.OnDiscType(); }},
    {DvdReply::Highlight,
     [](IxDVDBridge& b, int parsed) {
         if (parsed)
             b.m_menu.OnHighlight();
     }},
    // The highlight count: a video DVD's menu asks for its mode; a video CD
    // whose playback-control menu the deck left ends it; another disc asks for
    // its tracks when it knows none.
    {DvdReply::MenuNotice,
     [](IxDVDBridge& b, int) {
         const DvdDisc disc = b.Disc();
         if (disc == DvdDisc::Video) {
             b.m_lanes.setup.action = static_cast<int>(DvdAction::QueryHighlightMode);
         } else if (disc == DvdDisc::VideoCd && b.Word(DvdWord::HighlightMode) == 1 && b.m_lanes.setup.action != 0) {
             (*b.m_link.Replies().Status())[DvdWord::HighlightMode] = 0;
             // Clearing the setup lane ends the playback-control wait. The word is zeroed first,
             // so the HighlightMode report reads 0.
             b.m_lanes.setup = DvdLane{};
             b.PostReport(DvdReport::HighlightMode);
         } else if (b.Word(DvdWord::TrackCount) < 1) {
             b.m_lanes.list.action = static_cast<int>(DvdAction::QueryTracks);
         }
     }},
    {DvdReply::Event,
     [](IxDVDBridge& b, int) {
         // Only a play-by-track that is still pending turns this event into a report. Clearing the
         // flag means a repeated event is reported once.
         if (b.Word(DvdWord::Event) == kEventTrackOutOfRange && b.m_pending.playByTrackPending) {
             b.m_pending.playByTrackPending = false;
             b.PostReport(DvdReport::TrackOutOfRange);
         }
     }},
    {DvdReply::DiscEvent,
     [](IxDVDBridge& b, int) {
         // A disc from another region ends starting: the state becomes Running and the main lane's
         // action is dropped.
         if (b.Word(DvdWord::Event) == kEventOtherRegion) {
             b.m_state = DvdState::Running;
             b.m_lanes.main.action = 0;
             b.PostReport(DvdReport::OtherRegion);
         } else if (b.Word(DvdWord::Event) == kEventCannotStart
                    && (b.m_state == DvdState::StartUp || b.m_state == DvdState::DiscInfo)) {
             // CannotStart is reported only during start-up or disc info. Later the same event is
             // ignored.
             b.PostReport(DvdReport::CannotStart);
         }
     }},
    {DvdReply::Power,
     [](IxDVDBridge& b, int) {
         // Every lane is cleared only when a power-off check finds the Power word at 0. A deck
         // that is still on keeps its lanes.
         if (b.m_state == DvdState::PowerOffCheck && b.Word(DvdWord::Power) == 0)
             b.m_lanes.Clear();
     }},
    {DvdReply::Loader,
     [](IxDVDBridge& b, int parsed) {
         if (parsed)
             b.OnLoader();
     }},
    {DvdReply::PlayStatus,
     [](IxDVDBridge& b, int parsed) {
         if (parsed)
             b.OnPlayStatus();
     }},
    {DvdReply::PlayTime,
     [](IxDVDBridge& b, int parsed) {
         if (parsed)
             b.OnPlayTime();
     }},
    // A data disc of audio or film files goes on to its names.
    {DvdReply::Times,
     [](IxDVDBridge& b, int) {
         const DvdDisc disc = b.Disc();
         if (disc == DvdDisc::AudioFiles || disc == DvdDisc::MovieFiles) {
             b.m_lanes.list.action = static_cast<int>(DvdAction::QueryNameCount);
         } else {
             b.m_lanes.list = DvdLane{};
             b.PostReport(DvdReport::Times);
         }
     }},
    {DvdReply::Counts,
     [](IxDVDBridge& b, int parsed) {
         if (parsed)
             b.OnCounts();
     }},
    {DvdReply::HighlightMode, [](IxDVDBridge& b, int) { b.m_menu.OnHighlightMode(); }},
    {DvdReply::AudioStreams, [](IxDVDBridge& b, int) { b.OnStreams(DvdReport::AudioInfo); }},
    {DvdReply::SubtitleStreams, [](IxDVDBridge& b, int) { b.OnStreams(DvdReport::SubtitleInfo); }},
    {DvdReply::Angles, [](IxDVDBridge& b, int) { b.OnStreams(DvdReport::AngleInfo); }},
    {DvdReply::Repeat,
     [](IxDVDBridge& b, int) {
         // The table is indexed by the Repeat word: 0 none, 1 all, 2 folder, 3 one. Any other
         // value posts nothing, although the lane may still be cleared.
         static constexpr DvdReport kReports[]
             = {DvdReport::RepeatNone, DvdReport::RepeatAll, DvdReport::RepeatFolder, DvdReport::RepeatOne};
         // A repeat reply ends a query lane whose action lies anywhere from QueryWaitFirst to
         // WaitRepeatNone. Other actions are kept.
         if (Waits(b.m_lanes.query.action, DvdAction::QueryWaitFirst, DvdAction::WaitRepeatNone))
             b.m_lanes.query = DvdLane{};
         const int repeat = b.Word(DvdWord::Repeat);
         if (repeat >= 0 && repeat <= 3)
             b.PostReport(kReports[repeat]);
     }},
    {DvdReply::Random,
     [](IxDVDBridge& b, int) {
         if (Waits(b.m_lanes.query.action, DvdAction::WaitRandomOn, DvdAction::WaitRandomOff))
             b.m_lanes.query = DvdLane{};
         // Any positive Random word counts as on; zero or a negative value counts as off.
         b.PostReport(b.Word(DvdWord::Random) > 0 ? DvdReport::RandomOn : DvdReport::RandomOff);
     }},
    // A scan put on ends repeat and random.
    {DvdReply::Scan,
     [](IxDVDBridge& b, int) {
         if (Waits(b.m_lanes.query.action, DvdAction::WaitScanOn, DvdAction::WaitScanOff))
             b.m_lanes.query = DvdLane{};
         if (b.Word(DvdWord::Scan) > 0) {
             b.PostReport(DvdReport::RepeatNone);
             b.PostReport(DvdReport::RandomOff);
         }
         // Scan is posted last, after the two resets when the scan is on.
         b.PostReport(DvdReport::Scan);
     }},
    {DvdReply::FolderEntry, [](IxDVDBridge& b, int) { b.m_browse.OnFolderEntry(b.m_state == DvdState::DiscInfo); }},
    {DvdReply::FileEntry, [](IxDVDBridge& b, int) { b.m_browse.OnFileEntry(); }},
    {DvdReply::SetupAnswer,
     [](IxDVDBridge& b, int) {
         // A first parameter of 1 or 5 ends the setup lane. Any other answer leaves the lane
         // waiting.
         const int p0 = b.m_link.Replies().Parameter(0);
         if (p0 == 1 || p0 == 5)
             b.m_lanes.setup = DvdLane{};
     }},
    {DvdReply::ContentKind, [](IxDVDBridge& b, int) { b.m_browse.OnContent(b.m_state == DvdState::DiscInfo); }},
    {DvdReply::Name, [](IxDVDBridge& b, int) { b.OnName(); }},
    {DvdReply::Pbc,
     [](IxDVDBridge& b, int) {
         // This reply always ends the setup lane, whatever it carries.
         b.m_lanes.setup = DvdLane{};
         b.PostReport(DvdReport::HighlightMode);
     }},
    {DvdReply::Language,
     [](IxDVDBridge& b, int parsed) {
         // Parameter 0 picks Language0 to Language2. An unparsed reply, or a value outside 0 to 2,
         // posts nothing.
         static constexpr DvdReport kReports[] = {DvdReport::Language0, DvdReport::Language1, DvdReport::Language2};
         const int p0 = b.m_link.Replies().Parameter(0);
         if (parsed && p0 >= 0 && p0 <= 2)
             b.PostReport(kReports[p0]);
     }},
    {DvdReply::Mode,
     [](IxDVDBridge& b, int parsed) {
         // OnMode runs only for a parsed reply whose first parameter is 1.
         if (parsed && b.m_link.Replies().Parameter(0) == 1)
             b.OnMode();
     }},
};

void IxDVDBridge::Dispatch(int command)
{
    // The frame is parsed into the status record before its row runs, so every handler reads this
    // frame's words. A failed parse is passed to the row as 0 and does not stop the dispatch.
    const int parsed = m_link.Replies().ParseReply(command);
    RunRow(std::span<const ReplyRow>(kReplyRows), command, *this, parsed);
}

// The audio, subtitle or angle streams came; an angle key pressed before
// the angles were known takes the next one now.
void IxDVDBridge::OnStreams(DvdReport report)
{
    // Every stream reply frees the main lane, whichever kind of stream it reports.
    m_lanes.main.action = 0;
    PostReport(report);
    // A negative AngleCount means the angles are still unknown. The remembered key then waits for
    // a later angle reply.
    if (report == DvdReport::AngleInfo && m_pending.angleNext && Word(DvdWord::AngleCount) >= 0) {
        m_pending.angleNext = false;
        NextAngle();
    }
}

void IxDVDBridge::OnDiscType()
{
    const DvdDisc disc = Disc();
    // contentKind follows the reported disc type on every reply, before any case below runs.
    m_browse.contentKind = static_cast<int>(disc);
    switch (disc) {
    case DvdDisc::Unreadable:
        // Until CountUnreadable returns true, an unreadable disc leaves the state alone and posts
        // nothing.
        if (m_pending.CountUnreadable()) {
            m_state = DvdState::Running;
            PostReport(DvdReport::Unreadable);
        }
        break;
    case DvdDisc::None:
        // No disc frees the main lane, while an unread disc leaves it. Both report the disc.
        m_lanes.main.action = 0;
        PostReport(DvdReport::Disc);
        break;
    case DvdDisc::Unread:
        PostReport(DvdReport::Disc);
        break;
    default:
        // Any readable disc type zeroes the unreadable count, so earlier misses do not add up.
        m_pending.unreadable = 0;
        break;
    }
}

void IxDVDBridge::OnLoader()
{
    // A sent eject is settled by any loader reply, whatever the loader now reports.
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)
        && m_lanes.lastMain == static_cast<int>(DvdAction::Eject)) {
        m_lanes.main.action = 0;
        m_lanes.lastMain = 0;
    }
    const auto loader = static_cast<DvdLoader>(Word(DvdWord::LoaderStatus));
    // A disc going out, out or gone: where it played, its length and its
    // name are no disc's, and the next disc's page is not given them before
    // its read (the model forgets its length on this report).
    if (loader == DvdLoader::NoDisc || loader == DvdLoader::Ejected || loader == DvdLoader::Ejecting) {
        if (DVDDeckStatus* status = m_link.Replies().Status())
            status->ForgetPlay();
        m_position.Forget();
    }
    // LoaderStatus is posted after the position is forgotten, so for a disc leaving, the model
    // reads an already-cleared position.
    PostReport(DvdReport::LoaderStatus);
    switch (loader) {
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
        // A start-up left at the empty slot goes on over the disc: its end
        // is what the model that opened the deck waits for.
        if (m_pending.startUpCut && m_state == DvdState::NoDisc) {
            m_pending.startUpCut = false;
            m_state = DvdState::StartUp;
        }
        break;
    case DvdLoader::NoDisc:
        // Once set, startUpCut stays true. It is also set when the slot empties during start-up,
        // which lets the Loaded case resume the start-up.
        m_pending.startUpCut = m_pending.startUpCut || m_state == DvdState::StartUp;
        m_state = DvdState::NoDisc;
        m_pending.discRead = false;
        m_lanes.main.action = 0;
        m_browse.contentKind = static_cast<int>(DvdDisc::None);
        PostReport(DvdReport::DiscInfoEnded);
        PostReport(DvdReport::PlayingTarget);
        break;
    }
}

void IxDVDBridge::OnPlayStatus()
{
    // Without a notify target the whole reply is dropped, including its lane changes.
    if (!m_pNotify)
        return;
    // Parameter 0 selects the case: 1 and 2 update the search, 5 and 6 send FastSearch(1, 0), and
    // 16 ends starting. 0 falls through to the play-state handling; any other value is ignored.
    const int p0 = m_link.Replies().Parameter(0);
    switch (p0) {
    case 1:
    case 2:
        PostReport(DvdReport::SearchState);
        // If the reported speed equals the requested step, a fast-forward or fast-backward lane is
        // done. Otherwise the lane is set again in the reported direction; for example,
        // SearchForward 1 gives FastForward.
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
    // A play by number is left pending here. OnPlayTime frees it once the reported track reaches
    // the play target.
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)
        && m_lanes.lastMain == static_cast<int>(DvdAction::PlayByNumber))
        return;
    if (m_lanes.main.action == static_cast<int>(DvdAction::WaitPlay)
        || m_lanes.main.action == static_cast<int>(DvdAction::Sent))
        m_lanes.main.action = 0;
    const int playState = Word(DvdWord::PlayState);
    // Play states 0 and 16 are treated alike. The search step resets, a pending play-by-track is
    // confirmed, and film files select subtitle 1.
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
    // PlayBegun and Refresh are posted only outside start-up and disc info, and only for play
    // states 0, 1 and 16.
    if (!starting && (playState == 0 || playState == kPlayStatusUpgrade || playState == 1)) {
        PostReport(DvdReport::PlayBegun);
        PostReport(DvdReport::Refresh);
    }
    // The play-by-track flag is cleared on every play-state reply that gets this far, after
    // TrackConfirmed had its chance.
    m_pending.playByTrackPending = false;
}

void IxDVDBridge::OnPlayTime()
{
    // A play-time frame with Power 0 or below is logged and dropped before the position is
    // touched.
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
    // Take stores the new values and reports which of elapsed, title and track changed. This is
    // why wentBack is computed before it, against the old elapsed.
    const DvdPlayPosition::Moves moves = m_position.Take(elapsed, title, track, Word(DvdWord::Total),
                                                         Word(DvdWord::TrackCount), Word(DvdWord::TitleCount));
    const bool elapsedChanged = moves.elapsed;
    const bool titleChanged = moves.title;
    const bool trackChanged = moves.track;
    // During start-up and disc info the position is still stored, but no lane changes or reports
    // follow.
    if (m_state == DvdState::StartUp || m_state == DvdState::DiscInfo)
        return;

    const DvdDisc disc = Disc();
    // A sent previous or next waits for the deck to move. For example, at elapsed 30 with the same
    // title and track on a multi-track disc, the frame returns here. At elapsed 1, after a jump
    // back, or on a new track, the lane is freed.
    if (m_lanes.main.action == static_cast<int>(DvdAction::Sent)) {
        if (m_lanes.lastMain == static_cast<int>(DvdAction::Previous)
            || m_lanes.lastMain == static_cast<int>(DvdAction::Next)) {
            // The deck has not moved yet: the command may still come through.
            if (!titleChanged && !trackChanged && !wentBack && elapsed >= 2 && m_position.trackCount != 1)
                return;
            m_lanes.main.action = 0;
            m_lanes.lastMain = 0;
            const int subtitles = Word(DvdWord::SubtitleCount);
            // A single-track film-file disc just restarted, with elapsed under 2, selects subtitle
            // 1 again. The exception is when the deck reports exactly 0 subtitles.
            if (elapsed < 2 && m_position.trackCount == 1 && disc == DvdDisc::MovieFiles
                && (subtitles < 0 || subtitles >= 1))
                m_link.SelectSubtitle(1);
        } else if (m_lanes.lastMain == static_cast<int>(DvdAction::PlayByNumber)) {
            // A play by number waits until the reported track equals playTarget. Earlier frames
            // return with nothing more done.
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
        // Counts are requested only when HighlightMode is 0 or below. A changed title, or one
        // beyond titleCount, asks for titles; otherwise a changed track, or one beyond trackCount,
        // asks for tracks.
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
            // A new file clears its name, sets contentQueries to 3 and requests content and times.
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
            // If an audio CD still has a total of 0 more than 5 seconds into a new track, that
            // track is played by number and marked pending. A later play reply confirms it.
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

    // When elapsed passes a known total, the times are requested again. A negative total skips
    // this check.
    if (m_position.total >= 0 && m_position.total < elapsed)
        m_lanes.list.action = static_cast<int>(DvdAction::QueryTimes3);
    if (elapsedChanged) {
        PostReport(DvdReport::Elapsed);
        PostReport(DvdReport::ElapsedChanged);
    }
    if (disc == DvdDisc::MovieFiles) {
        // On film files this runs on every play-time frame. A non-zero Selector0Setting is set
        // back with SetMode(0, 0), and a negative subtitle count selects subtitle 1.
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
    // During disc info both counts are copied at once. Otherwise they are stored only as the list
    // lane's queries are answered.
    if (m_state == DvdState::DiscInfo) {
        m_position.titleCount = Word(DvdWord::TitleCount);
        m_position.trackCount = Word(DvdWord::TrackCount);
    }
    // A titles answer moves the list lane on to tracks; a tracks answer ends the lane.
    if (m_lanes.list.action == static_cast<int>(DvdAction::ListSent)
        && m_lanes.list.repeat == static_cast<int>(DvdAction::QueryTitles)) {
        m_lanes.list.action = static_cast<int>(DvdAction::QueryTracks);
        m_position.titleCount = Word(DvdWord::TitleCount);
    } else if (m_lanes.list.action == static_cast<int>(DvdAction::ListSent)
               && m_lanes.list.repeat == static_cast<int>(DvdAction::QueryTracks)) {
        m_lanes.list = DvdLane{};
        m_position.trackCount = Word(DvdWord::TrackCount);
    }
    // A main lane waiting for tracks keeps both counts, restarts the browse tree's request and
    // reports that the list has ended.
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
    // Any mode other than 2 seen during start-up marks a mismatch. The next mode-2 reply then
    // power cycles the deck instead of starting up again.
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
    // The status record is reset before power-off, so no word of the old mode is read during the
    // restart.
    if (DVDDeckStatus* status = m_link.Replies().Status())
        status->Reset();
    m_lanes.main.tick = GetTickCount();
    m_link.Power(FALSE);
    // The same tick is stored in the main lane and passed to StartPowerCycle, so both measure the
    // pause from one moment.
    m_pending.StartPowerCycle(m_lanes.main.tick);
}

void IxDVDBridge::OnName()
{
    const std::vector<BYTE>& frame = m_link.Replies().Received();
    IxString name;
    // Selector 17 means the name count arrived. It resets the list lane and the index, and only
    // reports.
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
    // A selector within 0 to 5 but beyond m_names is still counted, but nothing is stored.
    if (static_cast<std::size_t>(selector) < m_names.size())
        m_names[static_cast<std::size_t>(selector)] = name;
    ++m_listIndex;
    m_lanes.list = DvdLane{};
    // The next name is requested until every slot of m_names is filled. For example, with six
    // slots the reply for selector 5 ends the round and resets m_listIndex to 0.
    if (m_listIndex < static_cast<int>(m_names.size())) {
        m_lanes.list.action = static_cast<int>(DvdAction::QueryNames);
        return;
    }
    m_listIndex = 0;
    // AudioNames is posted only for audio-file discs. Any other disc ends the round without a
    // report.
    if (Disc() == DvdDisc::AudioFiles)
        PostReport(DvdReport::AudioNames);
}

} // namespace devices
