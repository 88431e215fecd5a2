// What the simulated DVD deck plays, with no I/O: a DVD-Video disc's
// titles (each with its chapters) or a video or audio CD's tracks, their
// lengths in seconds, and the position on the board's clock. The deck
// starts a disc as it loads it (a DVD's first title, a CD's track 1),
// plays, pauses and stops, moves to the next or previous chapter or track,
// to a track, a title's chapter or a time, and searches forward or back at
// two or five times the normal speed; a search comes back to normal at a
// title's (or track's) end, or at its start going back. At the end of the
// last title or track the deck stops.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class DvdPlayState : BYTE {
    Playing = 0,
    Paused = 1,
    Stopped = 2,
};

// A title of a DVD (its chapters' starts in seconds, the first 0) or a CD's
// track (no chapters).
struct DvdPlayItem {
    int lengthS = 0;
    std::vector<int> chapters;
};

class CDvdPlayback {
public:
    // The disc's items, the deck playing the first from nowMs; chapters:
    // the items are a DVD's titles.
    void Load(std::vector<DvdPlayItem> items, bool chapters, std::uint64_t nowMs);
    void Unload();
    bool Loaded() const { return !m_items.empty(); }

    // The position moved on to nowMs.
    void Advance(std::uint64_t nowMs);

    void Play(std::uint64_t nowMs);
    void Pause(std::uint64_t nowMs);
    void Stop(std::uint64_t nowMs);
    // The next or previous chapter (a DVD) or track.
    void Next(std::uint64_t nowMs);
    void Previous(std::uint64_t nowMs);
    // A track (1-based), or a DVD title's chapter; false when there is no
    // such track.
    bool PlayTrack(int track, std::uint64_t nowMs);
    bool PlayChapter(int title, int chapter, std::uint64_t nowMs);
    // A time of the current title or track.
    void PlayTime(int seconds, std::uint64_t nowMs);
    // step 0: normal speed again; 2 or 5 times, forward or back.
    void Search(bool forward, int step, std::uint64_t nowMs);

    DvdPlayState State() const { return m_state; }
    int Speed() const { return m_speed; }
    bool Forward() const { return m_forward; }
    // 1-based: the title (1 on a CD) and the chapter or track.
    int Title() const;
    int Track() const;
    int TitleCount() const;
    // A DVD's chapters of the current title; a CD's tracks.
    int TrackCount() const;
    int ElapsedS() const;
    // The item playing (0-based: a DVD's title, a CD's track) and the
    // position in it.
    std::size_t Item() const { return m_item; }
    std::int64_t ElapsedMs() const { return m_elapsedMs; }
    int TotalS() const;
    // "title 1, chapter 2, 0:01:05, playing" ... and the search speed.
    std::string Describe() const;

private:
    void Start(std::size_t item, int atMs, std::uint64_t nowMs);
    int ChapterIndex() const;

    std::vector<DvdPlayItem> m_items;
    bool m_chapters = false;
    std::size_t m_item = 0;
    std::int64_t m_elapsedMs = 0;
    std::uint64_t m_lastMs = 0;
    DvdPlayState m_state = DvdPlayState::Stopped;
    int m_speed = 0;
    bool m_forward = true;
};

} // namespace sim
