/*
 * The Extended Interface side of the iPod: a database over an IpodLibrary that narrows its tracks
 * by a chain of chosen categories, lists records for the unit, and runs a play list on a
 * millisecond clock the caller passes in. Play is kept as a position taken at m_sinceMs plus a
 * signed rate, so the position is worked out only when asked for. Answer and Control first call
 * Advance, so track ends and position notices due by nowMs are applied before a command acts.
 * Notices queue only while notification is on and are handed over by TakeNotices. Record and
 * Restore save and reload the play, with Restore checking every index against the library.
 */
#include "sim/media/IpodDatabase.h"

#include <algorithm>
#include <map>
#include <random>
#include <utility>

namespace sim {
namespace {

// Used by the unit's parameters as "all": one level up in Select, the whole list from its start in
// PlaySelection, and "no track" as the current index.
constexpr DWORD kAll = 0xFFFFFFFF;

// Big-endian, most significant byte first: 0x00000102 goes out as 00 00 01 02.
void Put32(std::vector<BYTE>* out, DWORD value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<BYTE>(value >> shift));
}

// The inverse of Put32; the caller must have four readable bytes at p, which Answer's length check
// ensures.
DWORD Get32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 | p[3];
}

// The text's bytes and then a terminating zero byte.
void PutText(std::vector<BYTE>* out, const std::string& text)
{
    out->insert(out->end(), text.begin(), text.end());
    out->push_back(0);
}

constexpr WORD Code(IpodExReply reply)
{
    return static_cast<WORD>(reply);
}

// An acknowledgement's parameters are the status, a zero byte and the acknowledged command; only
// the low byte of a command fits.
IpodAnswer Ack(BYTE command, IpodStatus status)
{
    return {Code(IpodExReply::Ack), {static_cast<BYTE>(status), 0x00, command}};
}

IpodAnswer IpodDatabaseNumber(WORD command, DWORD value)
{
    IpodAnswer answer{command, {}};
    Put32(&answer.parameters, value);
    return answer;
}

// How many parameter bytes each command of the Extended Interface carries
// (-1: a command this iPod does not know).
int ParameterBytes(BYTE command)
{
    using C = IpodExCommand;
    // Answer refuses a frame that has fewer parameter bytes than listed here; any bytes beyond the
    // count are ignored.
    switch (static_cast<C>(command)) {
    case C::GetChapterInfo:
    case C::GetAudiobookSpeed:
    case C::GetArtworkFormats:
    case C::RequestProtocolVersion:
    case C::RequestIpodName:
    case C::ResetDbSelection:
    case C::GetPlayStatus:
    case C::GetCurrentPlayingTrackIndex:
    case C::GetShuffle:
    case C::GetRepeat:
    case C::GetMonoDisplayImageLimits:
    case C::GetNumPlayingTracks:
    case C::GetColorDisplayImageLimits:
        return 0;
    case C::SetAudiobookSpeed:
    case C::GetNumberCategorizedDbRecords:
    case C::SetPlayStatusChangeNotification:
    case C::PlayControl:
    case C::ResetDbSelectionHierarchy:
        return 1;
    case C::SetShuffle:
    case C::SetRepeat:
        return 2;
    case C::SetCurrentChapter:
    case C::GetChapterPlayStatus:
    case C::GetChapterName:
    case C::GetIndexedPlayingTrackTitle:
    case C::GetIndexedPlayingTrackArtist:
    case C::GetIndexedPlayingTrackAlbum:
    case C::PlayCurrentSelection:
    case C::SetCurrentPlayingTrack:
        return 4;
    case C::SelectDbRecord:
        return 5;
    case C::SelectSortDbRecord:
        return 6;
    case C::GetIndexedTrackInfo:
        return 7;
    case C::RetrieveCategorizedDbRecords:
        return 9;
    case C::GetTrackArtworkData:
    case C::GetTrackArtworkTimes:
        return 10;
    default:
        return -1;
    }
}

// Folds only ASCII A to Z, so names that differ in other letters stay distinct when compared or
// merged.
std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Only SelectionText uses these names; "?" covers a value outside the enumeration.
const char* CategoryName(IpodCategory category)
{
    switch (category) {
    case IpodCategory::Playlist:
        return "playlist";
    case IpodCategory::Artist:
        return "artist";
    case IpodCategory::Album:
        return "album";
    case IpodCategory::Genre:
        return "genre";
    case IpodCategory::Track:
        return "track";
    case IpodCategory::Composer:
        return "composer";
    }
    return "?";
}

} // namespace

// A new library invalidates the cached records and clears play, selection and queued notices,
// while shuffle, repeat and the shuffle and play counters carry over.
void CIpodDatabase::SetLibrary(IpodLibrary library)
{
    m_library = std::move(library);
    m_made.reset();
    m_hierarchy = IpodHierarchy::Audio;
    m_selection.clear();
    m_playing.clear();
    m_order.clear();
    m_index = 0;
    m_state = IpodPlayState::Stopped;
    m_rate = 0;
    m_positionMs = 0;
    m_notify = false;
    m_notices.clear();
}

// Playlist, Track and any other category fall back to the title.
const std::string& CIpodDatabase::Field(const IpodTrack& track, IpodCategory category)
{
    switch (category) {
    case IpodCategory::Artist:
        return track.artist;
    case IpodCategory::Album:
        return track.album;
    case IpodCategory::Genre:
        return track.genre;
    case IpodCategory::Composer:
        return track.composer;
    default:
        return track.title;
    }
}

// Builds the list from the tracks of the current hierarchy (video flag matches) and applies each
// choice in order: a playlist replaces the list with its own tracks, in playlist order, that are
// still in it, and any other choice keeps only exact, case-sensitive matches of its field. For
// example, artist "A" then album "B" leaves the tracks whose artist is A and album is B, in file
// order.
std::vector<std::size_t> CIpodDatabase::Tracks() const
{
    std::vector<std::size_t> tracks;
    bool listed = false; // in a playlist's order
    for (std::size_t i = 0; i < m_library.tracks.size(); ++i)
        if (m_library.tracks[i].video == (m_hierarchy == IpodHierarchy::Video))
            tracks.push_back(i);
    for (const Chosen& chosen : m_selection) {
        if (chosen.category == IpodCategory::Playlist) {
            std::vector<std::size_t> inList;
            for (std::size_t track : m_library.playlists[chosen.index].tracks)
                if (std::find(tracks.begin(), tracks.end(), track) != tracks.end())
                    inList.push_back(track);
            tracks = std::move(inList);
            listed = true;
        } else {
            std::erase_if(tracks,
                          [&](std::size_t t) { return Field(m_library.tracks[t], chosen.category) != chosen.value; });
        }
    }
    // A stable sort keeps file order among titles equal apart from case.
    const bool album = std::any_of(m_selection.begin(), m_selection.end(),
                                   [](const Chosen& c) { return c.category == IpodCategory::Album; });
    // An album's tracks keep their files' order; other lists go by title.
    if (!listed && !album)
        std::stable_sort(tracks.begin(), tracks.end(), [&](std::size_t a, std::size_t b) {
            return Lower(m_library.tracks[a].title) < Lower(m_library.tracks[b].title);
        });
    return tracks;
}

std::vector<std::string> CIpodDatabase::Records(IpodCategory category) const
{
    return MadeRecordsOf(category);
}

// Caches one record list and rebuilds it whenever the category, hierarchy or selection differs, so
// a count followed by retrievals of the same category is built only once; the returned reference
// lasts only until a call with another key.
const std::vector<std::string>& CIpodDatabase::MadeRecordsOf(IpodCategory category) const
{
    if (!m_made || m_made->category != category || m_made->hierarchy != m_hierarchy || m_made->selection != m_selection)
        m_made = MadeRecords{category, m_hierarchy, m_selection, MakeRecords(category)};
    return m_made->names;
}

// Playlists are listed in library order, ignoring hierarchy and selection, so a playlist record
// index is also its index in m_library.playlists. Tracks follow the order of Tracks. Other
// categories are merged without regard to case and sorted by their lower-case form, each keeping
// the first spelling met: "Abba", "ABBA", "Beatles" give "Abba", "Beatles".
std::vector<std::string> CIpodDatabase::MakeRecords(IpodCategory category) const
{
    std::vector<std::string> names;
    if (category == IpodCategory::Playlist) {
        for (const IpodPlaylist& list : m_library.playlists)
            names.push_back(list.name);
        return names;
    }
    const std::vector<std::size_t> tracks = Tracks();
    if (category == IpodCategory::Track) {
        for (std::size_t t : tracks)
            names.push_back(m_library.tracks[t].title);
        return names;
    }
    std::map<std::string, std::string> distinct; // by the lower-case name
    for (std::size_t t : tracks) {
        const std::string& value = Field(m_library.tracks[t], category);
        distinct.emplace(Lower(value), value);
    }
    for (auto& [key, value] : distinct)
        names.push_back(value);
    return names;
}

// The category byte is checked first; for a track, choosing a record starts play instead of
// narrowing.
IpodStatus CIpodDatabase::Select(BYTE category, DWORD index, std::uint64_t nowMs)
{
    if (!IsCategory(category))
        return IpodStatus::UnknownCategory;
    if (index == kAll) {
        // One level up.
        if (!m_selection.empty())
            m_selection.pop_back();
        return IpodStatus::Success;
    }
    const auto type = static_cast<IpodCategory>(category);
    if (type == IpodCategory::Track)
        return PlaySelection(index, nowMs);
    const std::vector<std::string> records = Records(type);
    if (index >= records.size())
        return IpodStatus::BadParameter;
    // A category chosen again replaces that choice and what narrowed it after.
    const auto again
        = std::find_if(m_selection.begin(), m_selection.end(), [&](const Chosen& c) { return c.category == type; });
    m_selection.erase(again, m_selection.end());
    // Only a playlist keeps its index, because Tracks reads its members from m_library.playlists;
    // other choices match by value.
    m_selection.push_back(Chosen{type, records[index], type == IpodCategory::Playlist ? index : 0});
    return IpodStatus::Success;
}

// An empty list fails the command; kAll plays from the first track.
IpodStatus CIpodDatabase::PlaySelection(DWORD index, std::uint64_t nowMs)
{
    std::vector<std::size_t> tracks = Tracks();
    if (tracks.empty())
        return IpodStatus::CommandFailed;
    if (index != kAll && index >= tracks.size())
        return IpodStatus::BadParameter;
    StartList(std::move(tracks), index == kAll ? 0 : index, nowMs);
    return IpodStatus::Success;
}

// Needs a non-empty list and first in range, as PlaySelection ensures. Reorder finds where the
// first track lands in the play order, Go starts it there (counting a play and queueing
// TrackChanged), and the state becomes Playing at rate 1.
void CIpodDatabase::StartList(std::vector<std::size_t> tracks, std::size_t first, std::uint64_t nowMs)
{
    m_playing = std::move(tracks);
    Reorder(m_playing[first]);
    Go(m_index, nowMs);
    SetState(IpodPlayState::Playing, 1, nowMs);
}

// m_playing keeps the list as chosen and m_order the order it plays in. Each shuffle seeds a fresh
// generator from the incremented counter, so successive shuffles differ, yet a run gives the same
// sequence of orders under one standard library.
void CIpodDatabase::Reorder(std::size_t current)
{
    m_order = m_playing;
    if (m_shuffle != IpodShuffle::Off && !m_order.empty()) {
        std::mt19937 random(++m_shuffles);
        if (m_shuffle == IpodShuffle::Tracks) {
            std::shuffle(m_order.begin(), m_order.end(), random);
        } else {
            // Whole albums in a shuffled order, each album's tracks in theirs.
            std::vector<std::string> albums;
            // Albums are gathered in the order they first appear and then shuffled; the tracks of
            // each album keep their m_playing order.
            for (std::size_t t : m_playing)
                if (std::find(albums.begin(), albums.end(), m_library.tracks[t].album) == albums.end())
                    albums.push_back(m_library.tracks[t].album);
            std::shuffle(albums.begin(), albums.end(), random);
            m_order.clear();
            for (const std::string& album : albums)
                for (std::size_t t : m_playing)
                    if (m_library.tracks[t].album == album)
                        m_order.push_back(t);
        }
        // The track playing stays first of the shuffled list.
        if (m_shuffle == IpodShuffle::Tracks)
            std::iter_swap(m_order.begin(), std::find(m_order.begin(), m_order.end(), current));
    }
    // m_index is wherever the current track landed: always 0 under track shuffle, anywhere under
    // album shuffle, and 0 for an empty order.
    m_index = static_cast<std::size_t>(std::find(m_order.begin(), m_order.end(), current) - m_order.begin());
}

// Each call restarts the track at position 0 and counts another play, the same track included;
// state and rate are left as they were.
void CIpodDatabase::Go(std::size_t index, std::uint64_t nowMs)
{
    m_index = index;
    m_positionMs = 0;
    m_sinceMs = nowMs;
    ++m_plays;
    std::vector<BYTE> data;
    Put32(&data, static_cast<DWORD>(m_index));
    Notice(IpodNotice::TrackChanged, data);
}

// Rebase first, so time already played at the old rate is kept before the rate changes. Stopped is
// noticed only on entering it, and entering Playing restarts the position-notice period. The rate
// is zero unless playing.
void CIpodDatabase::SetState(IpodPlayState state, int rate, std::uint64_t nowMs)
{
    Rebase(nowMs);
    if (state == IpodPlayState::Stopped)
        m_positionMs = 0;
    if (state == IpodPlayState::Stopped && m_state != IpodPlayState::Stopped)
        Notice(IpodNotice::Stopped);
    if (state == IpodPlayState::Playing && m_state != IpodPlayState::Playing)
        m_nextNoticeMs = nowMs + kPositionNoticeMs;
    m_state = state;
    m_rate = state == IpodPlayState::Playing ? rate : 0;
}

DWORD CIpodDatabase::Length() const
{
    // Zero with nothing playing.
    return m_order.empty() ? 0 : m_library.tracks[m_order[m_index]].lengthMs;
}

// Stored position plus elapsed time times the rate, clamped to the track: 10000 ms stored, 2000 ms
// later at rate 1 in an 11000 ms track gives 11000. A nowMs before m_sinceMs counts as no time
// passed.
DWORD CIpodDatabase::Position(std::uint64_t nowMs) const
{
    const std::int64_t moved = static_cast<std::int64_t>(nowMs - std::min(nowMs, m_sinceMs)) * m_rate;
    const std::int64_t position = static_cast<std::int64_t>(m_positionMs) + moved;
    return static_cast<DWORD>(std::clamp<std::int64_t>(position, 0, Length()));
}

// Folds the elapsed time into the stored position so later rate changes count from now.
void CIpodDatabase::Rebase(std::uint64_t nowMs)
{
    m_positionMs = Position(nowMs);
    m_sinceMs = nowMs;
}

// Repeat One restarts the same track, otherwise the next one plays, Repeat All wraps to the first,
// and past the last the list stops back at its start.
void CIpodDatabase::EndOfTrack(std::uint64_t nowMs)
{
    if (m_repeat == IpodRepeat::One) {
        Go(m_index, nowMs);
    } else if (m_index + 1 < m_order.size()) {
        Go(m_index + 1, nowMs);
    } else if (m_repeat == IpodRepeat::All) {
        Go(0, nowMs);
    } else {
        // The end of the list: back to its start, stopped.
        SetState(IpodPlayState::Stopped, 0, nowMs);
        m_index = 0;
        return;
    }
    // A track reached from a fast-forward or rewind plays at normal speed.
    m_rate = 1;
}

std::uint64_t CIpodDatabase::EndMs() const
{
    // A track whose length its file does not tell plays on until it is
    // stopped or left.
    if (m_state != IpodPlayState::Playing || m_rate == 0 || (m_rate > 0 && Length() == 0))
        return UINT64_MAX;
    // Forward, the time left to the end; rewinding, the time back to 0, divided by the speed and
    // rounded up. Length 200000, position 190000 at rate 4 since 5000 gives 5000 + 2500 = 7500.
    const std::uint64_t span = m_rate > 0 ? (Length() - std::min(Length(), m_positionMs)) : m_positionMs;
    const std::uint64_t speed = static_cast<std::uint64_t>(std::abs(m_rate));
    return m_sinceMs + (span + speed - 1) / speed;
}

std::uint64_t CIpodDatabase::NextDueMs() const
{
    // The earliest moment something changes, for the caller's scheduling: a track's end or, with
    // notices on and playing, the next position notice.
    std::uint64_t due = EndMs();
    if (m_notify && m_state == IpodPlayState::Playing)
        due = std::min(due, m_nextNoticeMs);
    return due;
}

void CIpodDatabase::Advance(std::uint64_t nowMs)
{
    // Each track that ended before nowMs hands over to the next at its end.
    for (int steps = 0; steps < 10000; ++steps) {
        const std::uint64_t end = EndMs();
        if (end > nowMs)
            break;
        if (m_rate < 0) {
            // Rewound to the start: play on from there.
            m_positionMs = 0;
            // Play resumes from the moment the rewind reached the start, not from nowMs.
            m_sinceMs = end;
            m_rate = 1;
            continue;
        }
        EndOfTrack(end);
    }
    // At most one position notice per call, however many periods have passed; the next one is due
    // a full period after nowMs.
    if (m_state == IpodPlayState::Playing && m_notify && nowMs >= m_nextNoticeMs) {
        std::vector<BYTE> data;
        Put32(&data, Position(nowMs));
        Notice(IpodNotice::Position, data);
        m_nextNoticeMs = nowMs + kPositionNoticeMs;
    }
}

// Controls 1 to 7 are accepted. With nothing playing only Toggle acts: it plays every track of the
// hierarchy by setting the selection aside and putting it back afterwards, and the others succeed
// without effect.
bool CIpodDatabase::Control(BYTE control, std::uint64_t nowMs)
{
    Advance(nowMs);
    if (control < 1 || control > 7)
        return false;
    if (m_order.empty()) {
        // Play on an iPod with nothing chosen plays every song.
        if (control == static_cast<BYTE>(IpodControl::Toggle)) {
            const std::vector<Chosen> selection = std::exchange(m_selection, {});
            PlaySelection(kAll, nowMs);
            m_selection = selection;
        }
        return true;
    }
    switch (static_cast<IpodControl>(control)) {
    case IpodControl::Toggle:
        // Toggle from Paused resumes at normal speed, and from Stopped it restarts the current
        // track from 0.
        SetState(m_state == IpodPlayState::Playing ? IpodPlayState::Paused : IpodPlayState::Playing, 1, nowMs);
        break;
    case IpodControl::Stop:
        SetState(IpodPlayState::Stopped, 0, nowMs);
        break;
    case IpodControl::Next:
        // Go keeps the rate and state, so Next while seeking keeps seeking and while paused stays
        // paused.
        Rebase(nowMs);
        if (m_index + 1 < m_order.size())
            Go(m_index + 1, nowMs);
        else if (m_repeat == IpodRepeat::All)
            Go(0, nowMs);
        else
            SetState(IpodPlayState::Stopped, 0, nowMs);
        break;
    case IpodControl::Previous:
        // Past kRestartMs, or on the first track, Previous restarts the current track.
        if (Position(nowMs) > kRestartMs || m_index == 0)
            Go(m_index, nowMs);
        else
            Go(m_index - 1, nowMs);
        break;
    case IpodControl::FastForward:
    case IpodControl::Rewind:
        // Code 5 seeks forward at kSeekSpeed, Rewind at its negative, and either also resumes a
        // paused or stopped play.
        SetState(IpodPlayState::Playing, control == 5 ? kSeekSpeed : -kSeekSpeed, nowMs);
        break;
    case IpodControl::EndSeek:
        // Only a running seek returns to normal speed; a paused play stays paused.
        if (m_state == IpodPlayState::Playing)
            SetState(IpodPlayState::Playing, 1, nowMs);
        break;
    }
    return true;
}

void CIpodDatabase::Notice(IpodNotice type, const std::vector<BYTE>& data)
{
    // Notices made while notification is off are discarded, so turning it on later starts with no
    // backlog.
    if (!m_notify)
        return;
    // Parameters: the notice type byte, then its data.
    IpodAnswer notice{Code(IpodExReply::PlayStatusChangeNotification), {static_cast<BYTE>(type)}};
    notice.parameters.insert(notice.parameters.end(), data.begin(), data.end());
    m_notices.push_back(std::move(notice));
}

std::vector<IpodAnswer> CIpodDatabase::TakeNotices()
{
    return std::exchange(m_notices, {});
}

// Gives the library index of the track at the current place in the play order.
bool CIpodDatabase::Current(std::size_t* track) const
{
    if (m_order.empty())
        return false;
    *track = m_order[m_index];
    return true;
}

// The index counts positions in the play order, not the library. A bad index is acknowledged as
// the request code just below the reply code given.
std::vector<IpodAnswer> CIpodDatabase::Text(WORD command, DWORD index, std::string IpodTrack::*field) const
{
    if (index >= m_order.size())
        return {Ack(static_cast<BYTE>(command - 1), IpodStatus::BadParameter)};
    IpodAnswer answer{command, {}};
    PutText(&answer.parameters, m_library.tracks[m_order[index]].*field);
    return {answer};
}

std::vector<IpodAnswer> CIpodDatabase::Answer(BYTE command, const BYTE* p, std::size_t count, std::uint64_t nowMs)
{
    // Answer needs only the low command byte; unknown commands and short parameters are refused
    // before any case runs.
    Advance(nowMs);
    const int needs = ParameterBytes(command);
    if (needs < 0)
        return {Ack(command, IpodStatus::UnknownId)};
    if (count < static_cast<std::size_t>(needs))
        return {Ack(command, IpodStatus::BadParameter)};
    const auto status = [&](IpodStatus s) { return std::vector<IpodAnswer>{Ack(command, s)}; };
    using C = IpodExCommand;
    switch (static_cast<C>(command)) {
    case C::GetChapterInfo: { // chapter info: this iPod's tracks have no chapters
        // Answered with kAll and then 0.
        IpodAnswer answer{Code(IpodExReply::ChapterInfo), {}};
        Put32(&answer.parameters, kAll);
        Put32(&answer.parameters, 0);
        return {answer};
    }
    case C::GetAudiobookSpeed:
        return {IpodAnswer{Code(IpodExReply::AudiobookSpeed), {0}}};
    case C::SetAudiobookSpeed:
        // Speeds 0 to 2 and 0xFF are accepted but not kept, so the speed always reads back as 0.
        return status(p[0] <= 2 || p[0] == 0xFF ? IpodStatus::Success : IpodStatus::BadParameter);
    case C::GetIndexedTrackInfo: { // indexed track info: the genre and composer texts
        // p[0] picks the info type, 5 for genre and 6 for composer, and the play-order index
        // follows it.
        const DWORD index = Get32(p + 1);
        if (index >= m_order.size() || (p[0] != 5 && p[0] != 6))
            return status(IpodStatus::BadParameter);
        IpodAnswer answer{Code(IpodExReply::IndexedTrackInfo), {p[0]}};
        PutText(&answer.parameters,
                Field(m_library.tracks[m_order[index]], p[0] == 5 ? IpodCategory::Genre : IpodCategory::Composer));
        return {answer};
    }
    case C::RequestProtocolVersion:
        return {IpodAnswer{Code(IpodExReply::ProtocolVersion), {1, 12}}};
    case C::RequestIpodName: {
        IpodAnswer answer{Code(IpodExReply::IpodName), {}};
        PutText(&answer.parameters, "iPod");
        return {answer};
    }
    case C::ResetDbSelection:
        m_selection.clear();
        return status(IpodStatus::Success);
    case C::ResetDbSelectionHierarchy:
        if (p[0] != 1 && p[0] != 2)
            return status(IpodStatus::BadParameter);
        // Only 1 and 2 are accepted as hierarchy values; changing it also clears the selection.
        m_hierarchy = static_cast<IpodHierarchy>(p[0]);
        m_selection.clear();
        return status(IpodStatus::Success);
    case C::SelectDbRecord:
    case C::SelectSortDbRecord:
        // Both select commands take the category and index from the same place, and the sort byte
        // of SelectSortDbRecord is ignored.
        return status(Select(p[0], Get32(p + 1), nowMs));
    case C::GetNumberCategorizedDbRecords:
        if (!IsCategory(p[0]))
            return status(IpodStatus::UnknownCategory);
        return {IpodDatabaseNumber(Code(IpodExReply::NumberCategorizedDbRecords),
                                   static_cast<DWORD>(MadeRecordsOf(static_cast<IpodCategory>(p[0])).size()))};
    case C::RetrieveCategorizedDbRecords: {
        if (!IsCategory(p[0]))
            return status(IpodStatus::UnknownCategory);
        const std::vector<std::string>& records = MadeRecordsOf(static_cast<IpodCategory>(p[0]));
        // One reply per record, each giving its index and then its name, stopping at the list's
        // end: of 5 records, first 3 with 10 wanted sends records 3 and 4. Zero wanted sends no
        // reply at all.
        const DWORD first = Get32(p + 1);
        const DWORD wanted = Get32(p + 5);
        if (first >= records.size())
            return status(IpodStatus::BadParameter);
        std::vector<IpodAnswer> answers;
        // Comparing i - first against wanted avoids the overflow first + wanted could cause.
        for (DWORD i = first; i < records.size() && i - first < wanted; ++i) {
            IpodAnswer record = IpodDatabaseNumber(Code(IpodExReply::CategorizedDbRecord), i);
            PutText(&record.parameters, records[i]);
            answers.push_back(std::move(record));
        }
        return answers;
    }
    case C::GetPlayStatus: {
        // Track length, position, then the state byte.
        IpodAnswer answer{Code(IpodExReply::PlayStatus), {}};
        Put32(&answer.parameters, Length());
        Put32(&answer.parameters, Position(nowMs));
        answer.parameters.push_back(static_cast<BYTE>(m_state));
        return {answer};
    }
    case C::GetCurrentPlayingTrackIndex:
        return {IpodDatabaseNumber(Code(IpodExReply::CurrentPlayingTrackIndex),
                                   m_order.empty() ? kAll : static_cast<DWORD>(m_index))};
    case C::GetIndexedPlayingTrackTitle:
        return Text(Code(IpodExReply::IndexedPlayingTrackTitle), Get32(p), &IpodTrack::title);
    case C::GetIndexedPlayingTrackArtist:
        return Text(Code(IpodExReply::IndexedPlayingTrackArtist), Get32(p), &IpodTrack::artist);
    case C::GetIndexedPlayingTrackAlbum:
        return Text(Code(IpodExReply::IndexedPlayingTrackAlbum), Get32(p), &IpodTrack::album);
    case C::SetPlayStatusChangeNotification:
        if (p[0] > 1)
            return status(IpodStatus::BadParameter);
        m_notify = p[0] == 1;
        // Setting either value restarts the position-notice period.
        m_nextNoticeMs = nowMs + kPositionNoticeMs;
        return status(IpodStatus::Success);
    case C::PlayCurrentSelection:
        return status(PlaySelection(Get32(p), nowMs));
    case C::PlayControl:
        return status(Control(p[0], nowMs) ? IpodStatus::Success : IpodStatus::BadParameter);
    case C::GetShuffle:
        return {IpodAnswer{Code(IpodExReply::Shuffle), {static_cast<BYTE>(m_shuffle)}}};
    case C::SetShuffle:
        if (p[0] > 2)
            return status(IpodStatus::BadParameter);
        // A changed shuffle reorders the list and keeps the current track playing, though its
        // index in the order can move; repeat only takes effect at the next track end.
        if (static_cast<IpodShuffle>(p[0]) != m_shuffle) {
            m_shuffle = static_cast<IpodShuffle>(p[0]);
            if (!m_order.empty())
                Reorder(m_order[m_index]);
        }
        return status(IpodStatus::Success);
    case C::GetRepeat:
        return {IpodAnswer{Code(IpodExReply::Repeat), {static_cast<BYTE>(m_repeat)}}};
    case C::SetRepeat:
        if (p[0] > 2)
            return status(IpodStatus::BadParameter);
        m_repeat = static_cast<IpodRepeat>(p[0]);
        return status(IpodStatus::Success);
    case C::GetNumPlayingTracks:
        return {IpodDatabaseNumber(Code(IpodExReply::NumPlayingTracks), static_cast<DWORD>(m_order.size()))};
    case C::SetCurrentPlayingTrack: {
        // The index counts positions in the play order; a paused or stopped play starts running at
        // the new track.
        const DWORD index = Get32(p);
        if (index >= m_order.size())
            return status(IpodStatus::BadParameter);
        Go(index, nowMs);
        if (m_state != IpodPlayState::Playing)
            SetState(IpodPlayState::Playing, 1, nowMs);
        return status(IpodStatus::Success);
    }
    default:
        // Chapters, artwork and the accessory's display image: none on
        // this iPod.
        return status(IpodStatus::CommandFailed);
    }
}

// The selection is left out and Restore clears it; the position is taken at nowMs.
IpodPlayRecord CIpodDatabase::Record(std::uint64_t nowMs) const
{
    IpodPlayRecord record;
    record.hierarchy = m_hierarchy;
    record.shuffle = m_shuffle;
    record.repeat = m_repeat;
    record.state = m_state;
    record.playing = m_playing;
    record.order = m_order;
    record.index = m_index;
    record.positionMs = Position(nowMs);
    return record;
}

void CIpodDatabase::Restore(const IpodPlayRecord& record, std::uint64_t nowMs)
{
    const auto known = [&](const std::vector<std::size_t>& list) {
        return std::all_of(list.begin(), list.end(), [&](std::size_t t) { return t < m_library.tracks.size(); });
    };
    m_hierarchy = record.hierarchy;
    m_shuffle = record.shuffle;
    m_repeat = record.repeat;
    m_selection.clear();
    // Any index outside the library, mismatched list sizes or a bad current index discard the play
    // and leave the iPod stopped with no list.
    if (!known(record.playing) || !known(record.order) || record.order.size() != record.playing.size()
        || (!record.order.empty() && record.index >= record.order.size())) {
        m_playing.clear();
        m_order.clear();
        m_index = 0;
        m_state = IpodPlayState::Stopped;
        m_rate = 0;
        m_positionMs = 0;
        return;
    }
    m_playing = record.playing;
    m_order = record.order;
    m_index = m_order.empty() ? 0 : record.index;
    m_state = m_order.empty() ? IpodPlayState::Stopped : record.state;
    // Play resumes at normal speed whatever rate was running, the position is clipped to the
    // track's length, and notification is left as it was.
    m_rate = m_state == IpodPlayState::Playing ? 1 : 0;
    m_positionMs = std::min(record.positionMs, Length());
    m_sinceMs = nowMs;
    m_nextNoticeMs = nowMs + kPositionNoticeMs;
}

// For example: audio > artist "A" > album "B".
std::string CIpodDatabase::SelectionText() const
{
    std::string text = m_hierarchy == IpodHierarchy::Video ? "video" : "audio";
    for (const Chosen& chosen : m_selection)
        text += std::string(" > ") + CategoryName(chosen.category) + " \"" + chosen.value + "\"";
    return text;
}

} // namespace sim
