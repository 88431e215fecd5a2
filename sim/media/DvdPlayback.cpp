/*
 * Keeps a disc's play position as plain state moved by the caller's millisecond clock. Every
 * command first calls Advance to bring the position up to its nowMs, then changes state. Advance
 * moves m_elapsedMs by the time passed times the search rate. At an item's end, or a scan's end,
 * it hands the overshoot to Ended, which picks what comes next through Following and the play
 * modes and restarts it with Start. Start is where an unknown length is measured and where speed
 * and direction go back to normal.
 */
#include "sim/media/DvdPlayback.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

// Going back within the first seconds of a chapter or track goes to the
// one before; later, to its own start.
constexpr int kRestartMs = 3000;

} // namespace

void CDvdPlayback::Load(std::vector<DvdPlayItem> items, bool chapters, std::uint64_t nowMs, DvdMeasure measure)
{
    m_items = std::move(items);
    m_measure = std::move(measure);
    m_chapters = chapters;
    // Every list, a CD track's too, is made to begin with 0, because ChapterIndex and Previous
    // read chapters[chapter] and need entry 0 to be the item's start. Example: {60, 120} becomes
    // {0, 60, 120}, and an empty list becomes {0}.
    for (DvdPlayItem& item : m_items)
        if (item.chapters.empty() || item.chapters.front() != 0)
            item.chapters.insert(item.chapters.begin(), 0);
    // An empty disc leaves the deck stopped. The play modes are not reset here; only Unload clears
    // them.
    m_state = DvdPlayState::Stopped;
    if (!m_items.empty())
        Start(0, 0, nowMs);
}

void CDvdPlayback::Unload()
{
    m_items.clear();
    m_measure = {};
    // The play modes are the disc's: the next starts without them.
    m_repeat = DvdRepeat::Off;
    m_random = false;
    m_scanning = false;
    m_state = DvdPlayState::Stopped;
    m_speed = 0;
    m_item = 0;
    m_elapsedMs = 0;
}

// A length is measured only while it is below 0, and the result is stored, so the measure runs
// once per item. A negative answer, or no measure at all, gives 0. Setting m_lastMs keeps time
// before nowMs from being counted.
void CDvdPlayback::Start(std::size_t item, int atMs, std::uint64_t nowMs)
{
    m_item = item;
    if (m_items[item].lengthS < 0)
        m_items[item].lengthS = m_measure ? std::max(0, m_measure(item)) : 0;
    m_elapsedMs = atMs;
    m_lastMs = nowMs;
    m_state = DvdPlayState::Playing;
    m_speed = 0;
    m_forward = true;
}

void CDvdPlayback::Advance(std::uint64_t nowMs)
{
    // A clock that goes back counts as no time passed, so the unsigned difference never wraps.
    if (nowMs < m_lastMs)
        nowMs = m_lastMs;
    const std::int64_t passed = static_cast<std::int64_t>(nowMs - m_lastMs);
    m_lastMs = nowMs;
    // m_lastMs is taken up even when nothing moves, so time spent paused, stopped or held is never
    // counted later.
    if (m_items.empty() || m_state != DvdPlayState::Playing || m_held)
        return;
    // The chapter is read before the move, so repeat-one loops the chapter that was playing, not
    // the one the position crossed into.
    const int chapter = m_chapters ? ChapterIndex() : 0;
    const int rate = m_speed == 0 ? 1 : m_speed;
    // Example: a forward search at 5 with 400 ms passed adds 2000 ms; going back at 2 it subtracts
    // 800.
    m_elapsedMs += (m_forward ? 1 : -1) * passed * rate;
    if (m_elapsedMs <= 0) {
        m_elapsedMs = 0;
        m_speed = 0; // back at the start: normal speed
        m_forward = true;
        return;
    }
    const std::int64_t lengthMs = static_cast<std::int64_t>(m_items[m_item].lengthS) * 1000;
    if (m_chapters && m_repeat == DvdRepeat::One && m_speed == 0) {
        // A chapter played again from its start at its end.
        const std::vector<int>& starts = m_items[m_item].chapters;
        const std::size_t at = static_cast<std::size_t>(chapter);
        const std::int64_t startMs = static_cast<std::int64_t>(starts[at]) * 1000;
        const std::int64_t endMs
            = at + 1 < starts.size() ? std::min<std::int64_t>(starts[at + 1] * 1000LL, lengthMs) : lengthMs;
        if (m_elapsedMs >= endMs) {
            // The overshoot carries into the chapter's start, capped 1 ms before its end. Example:
            // a chapter from 60 to 120 s at position 121500 goes to 61500. A chapter whose end is
            // at or before its start holds at its start.
            m_elapsedMs = std::min(startMs + (m_elapsedMs - endMs), std::max<std::int64_t>(startMs, endMs - 1));
            return;
        }
    }
    // During a scan a track ends after kScanMs, or at its own length if that is shorter.
    const std::int64_t endMs = m_scanning ? std::min<std::int64_t>(lengthMs, kScanMs) : lengthMs;
    if (m_elapsedMs < endMs)
        return;
    if (m_speed != 0) {
        // A search ends at the title's end, and plays on from there.
        m_speed = 0;
        m_forward = true;
    }
    // The ms past the end carry into the next item's position.
    Ended(m_elapsedMs - endMs, nowMs);
}

void CDvdPlayback::Hold(bool held, std::uint64_t nowMs)
{
    Advance(nowMs);
    m_held = held;
}

std::size_t CDvdPlayback::Following() const
{
    const std::size_t count = m_items.size();
    // The draw comes from a copy of the generator, so this const preview matches the step the
    // caller then discards. The offset 1 + r % (count − 1) never lands on the current track.
    // Example: 5 tracks, item 2, r % 4 = 3 gives (2 + 1 + 3) % 5 = 1.
    if (m_random && !m_chapters && count > 1) {
        std::minstd_rand draw = m_draw;
        return (m_item + 1 + draw() % (count - 1)) % count;
    }
    if (m_chapters && m_repeat == DvdRepeat::All)
        return m_item; // the title again
    if (m_item + 1 < count)
        return m_item + 1;
    // Returning count tells Ended and Next that the disc ends here.
    return m_repeat == DvdRepeat::All ? 0 : count;
}

void CDvdPlayback::Ended(std::int64_t over, std::uint64_t nowMs)
{
    const std::size_t count = m_items.size();
    if (m_scanning) {
        // A scan goes through the tracks in order, whatever the repeat and random modes, and wraps
        // past the last.
        const std::size_t next = (m_item + 1) % count;
        if (next == m_scanFirst)
            m_scanning = false; // round the disc: plays on where it began
        Start(next, 0, nowMs);
        return;
    }
    std::size_t next = m_item; // a track repeated
    if (m_repeat != DvdRepeat::One) {
        next = Following();
        // Moves the real generator past the draw Following looked at, so the next pick differs. It
        // steps whenever Following's result is taken, random play or not.
        m_draw.discard(1);
    }
    if (next >= count) {
        // This position, left at the item's length, is what Finished checks.
        m_elapsedMs = static_cast<std::int64_t>(m_items[m_item].lengthS) * 1000;
        m_state = DvdPlayState::Stopped;
        return;
    }
    Start(next, 0, nowMs);
    // Set after Start, which may have just measured the new item's length; the carried overshoot
    // is capped at that length.
    m_elapsedMs = std::min<std::int64_t>(over, static_cast<std::int64_t>(m_items[m_item].lengthS) * 1000);
}

void CDvdPlayback::SetScan(bool on, std::uint64_t nowMs)
{
    Advance(nowMs);
    const bool scan = on && !m_chapters && !m_items.empty();
    // Only switching a scan on from off restarts the current track at 0 and records where the scan
    // began. Switching it off leaves the position as it is.
    if (scan && !m_scanning) {
        m_scanFirst = m_item;
        Start(m_item, 0, nowMs);
    }
    m_scanning = scan;
}

std::string CDvdPlayback::DescribeModes() const
{
    // Indexed by the enum's values: Off 0, All 1, One 2.
    static constexpr const char* kRepeats[] = {"off", "all", "one"};
    return std::string("repeat ") + kRepeats[static_cast<int>(m_repeat)] + ", random " + (m_random ? "on" : "off")
        + ", scan " + (m_scanning ? "on" : "off");
}

void CDvdPlayback::Play(std::uint64_t nowMs)
{
    Advance(nowMs);
    if (m_items.empty())
        return;
    // From a stop the current item restarts at 0, since Stop kept m_item. From a pause, play goes
    // on at the position. Either way any search ends.
    if (m_state == DvdPlayState::Stopped)
        Start(m_item, 0, nowMs);
    m_state = DvdPlayState::Playing;
    m_speed = 0;
    m_forward = true;
}

void CDvdPlayback::Pause(std::uint64_t nowMs)
{
    Advance(nowMs);
    if (m_state == DvdPlayState::Playing)
        m_state = DvdPlayState::Paused;
    else if (m_state == DvdPlayState::Paused)
        m_state = DvdPlayState::Playing;
}

void CDvdPlayback::Stop(std::uint64_t nowMs)
{
    Advance(nowMs);
    // Position 0 keeps Finished false. The item and the repeat and random modes stay.
    m_state = DvdPlayState::Stopped;
    m_speed = 0;
    m_elapsedMs = 0;
    m_scanning = false;
}

int CDvdPlayback::ChapterIndex() const
{
    const std::vector<int>& starts = m_items[m_item].chapters;
    // The whole seconds are matched to the last chapter start at or below them. Example: starts
    // {0, 60, 120} at 90.5 s give 90, upper_bound lands on index 2, so the chapter is 1.
    const auto after = std::upper_bound(starts.begin(), starts.end(), static_cast<int>(m_elapsedMs / 1000));
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

void CDvdPlayback::Next(std::uint64_t nowMs)
{
    Advance(nowMs);
    if (m_items.empty())
        return;
    if (m_chapters) {
        const std::vector<int>& starts = m_items[m_item].chapters;
        const std::size_t next = static_cast<std::size_t>(ChapterIndex()) + 1;
        // A chapter start at or past the title's length counts as absent, and the title's end is
        // treated as reached.
        if (next < starts.size() && starts[next] < m_items[m_item].lengthS) {
            Start(m_item, starts[next] * 1000, nowMs);
            return;
        }
    }
    // On a DVD, next past the last chapter goes to the following title at 0 and ignores repeat and
    // random. After the last title it does nothing.
    if (m_chapters) {
        if (m_item + 1 < m_items.size())
            Start(m_item + 1, 0, nowMs);
        return;
    }
    const std::size_t next = Following();
    m_draw.discard(1);
    if (next < m_items.size())
        Start(next, 0, nowMs);
}

void CDvdPlayback::Previous(std::uint64_t nowMs)
{
    Advance(nowMs);
    if (m_items.empty())
        return;
    const int chapter = m_chapters ? ChapterIndex() : 0;
    const int startMs = m_items[m_item].chapters[static_cast<std::size_t>(chapter)] * 1000;
    // Three seconds or more into the chapter or track restarts it; earlier goes back one. Example:
    // a chapter at 60 s, position 62.5 s gives 2500 < 3000, so the previous chapter plays.
    if (m_elapsedMs - startMs >= kRestartMs) {
        Start(m_item, startMs, nowMs);
    } else if (chapter > 0) {
        Start(m_item, m_items[m_item].chapters[static_cast<std::size_t>(chapter - 1)] * 1000, nowMs);
    } else if (m_item > 0) {
        const DvdPlayItem& before = m_items[m_item - 1];
        // A previous DVD title starts at its last chapter; a previous CD track starts at 0.
        Start(m_item - 1, m_chapters ? before.chapters.back() * 1000 : 0, nowMs);
    } else {
        Start(m_item, 0, nowMs);
    }
}

bool CDvdPlayback::PlayTrack(int track, std::uint64_t nowMs)
{
    Advance(nowMs);
    // On a DVD, a track number means a chapter of the current title.
    if (m_chapters)
        return PlayChapter(Title(), track, nowMs);
    if (track < 1 || track > static_cast<int>(m_items.size()))
        return false;
    Start(static_cast<std::size_t>(track - 1), 0, nowMs);
    return true;
}

bool CDvdPlayback::PlayChapter(int title, int chapter, std::uint64_t nowMs)
{
    Advance(nowMs);
    if (title < 1 || title > static_cast<int>(m_items.size()))
        return false;
    const DvdPlayItem& item = m_items[static_cast<std::size_t>(title - 1)];
    if (chapter < 1 || chapter > static_cast<int>(item.chapters.size()))
        return false;
    Start(static_cast<std::size_t>(title - 1), item.chapters[static_cast<std::size_t>(chapter - 1)] * 1000, nowMs);
    return true;
}

void CDvdPlayback::PlayTime(int seconds, std::uint64_t nowMs)
{
    Advance(nowMs);
    if (m_items.empty())
        return;
    const int length = m_items[m_item].lengthS;
    // Clamped to at least one second before the end, so the deck is not placed past the item.
    // Example: length 300 s and seconds 500 give 299000 ms; length 0 gives 0.
    Start(m_item, std::clamp(seconds, 0, std::max(0, length - 1)) * 1000, nowMs);
}

void CDvdPlayback::Search(bool forward, int step, std::uint64_t nowMs)
{
    Advance(nowMs);
    // A stopped deck ignores a search, and a paused one resumes playing at the new speed.
    if (m_items.empty() || m_state == DvdPlayState::Stopped)
        return;
    m_state = DvdPlayState::Playing;
    // Any step other than 2 or 5 means normal speed, which always runs forward.
    m_speed = step == 2 || step == 5 ? step : 0;
    m_forward = m_speed == 0 || forward;
}

bool CDvdPlayback::Finished() const
{
    // Only the end of the disc leaves the position at its item's length: a
    // stop goes back to the start, a time is placed before the end.
    return m_state == DvdPlayState::Stopped && !m_items.empty() && m_items[m_item].lengthS > 0
        && m_elapsedMs >= static_cast<std::int64_t>(m_items[m_item].lengthS) * 1000;
}

int CDvdPlayback::Title() const
{
    return m_chapters && !m_items.empty() ? static_cast<int>(m_item) + 1 : 1;
}

int CDvdPlayback::Track() const
{
    if (m_items.empty())
        return 0;
    return m_chapters ? ChapterIndex() + 1 : static_cast<int>(m_item) + 1;
}

int CDvdPlayback::TitleCount() const
{
    return m_chapters ? static_cast<int>(m_items.size()) : 1;
}

int CDvdPlayback::TrackCount() const
{
    if (m_items.empty())
        return 0;
    return m_chapters ? static_cast<int>(m_items[m_item].chapters.size()) : static_cast<int>(m_items.size());
}

int CDvdPlayback::ElapsedS() const
{
    return static_cast<int>(m_elapsedMs / 1000);
}

int CDvdPlayback::TotalS() const
{
    return m_items.empty() ? 0 : m_items[m_item].lengthS;
}

int CDvdPlayback::ChapterLengthS() const
{
    if (m_items.empty() || !m_chapters)
        return TotalS();
    const std::vector<int>& starts = m_items[m_item].chapters;
    const std::size_t at = static_cast<std::size_t>(ChapterIndex());
    // A chapter ends at the next start or at the title's length, whichever comes first. Example:
    // starts {0, 60, 120}, length 100: chapter 1 lasts 40 s, chapter 2 lasts 0.
    const int end = at + 1 < starts.size() ? std::min(starts[at + 1], TotalS()) : TotalS();
    return std::max(0, end - starts[at]);
}

std::string CDvdPlayback::Describe() const
{
    if (m_items.empty())
        return "nothing plays";
    const int s = ElapsedS();
    char time[32];
    // Hours do not wrap: 3725 s shows as "1:02:05".
    std::snprintf(time, sizeof time, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    std::string text = m_chapters ? "title " + std::to_string(Title()) + ", chapter " + std::to_string(Track())
                                  : "track " + std::to_string(Track());
    text += std::string(", ") + time;
    static constexpr const char* kStates[] = {"playing", "paused", "stopped"};
    text += std::string(", ") + kStates[static_cast<int>(m_state)];
    if (m_speed != 0)
        text += std::string(", ") + (m_forward ? "forward" : "back") + " x" + std::to_string(m_speed);
    return text;
}

} // namespace sim
