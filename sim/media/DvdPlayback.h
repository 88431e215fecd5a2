// What the simulated DVD deck plays, with no I/O: a DVD-Video disc's
// titles (each with its chapters) or a video or audio CD's tracks, their
// lengths in seconds, and the position on the board's clock. The deck
// starts a disc as it loads it (a DVD's first title, a CD's track 1),
// plays, pauses and stops, moves to the next or previous chapter or track,
// to a track, a title's chapter or a time, and searches forward or back at
// two or five times the normal speed; a search comes back to normal at a
// title's (or track's) end, or at its start going back. At the end of the
// last title or track the deck stops.
//
// Its play modes act at an item's end: repeating the disc (or a DVD's
// title) starts it again from its first track (or chapter) after its last;
// repeating one track (or chapter) plays it again; random play takes another
// track at random, the next by the disc's own sequence; a scan plays the
// first seconds of each track and moves on, and ends by itself back where it
// began after the last.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sim {

enum class DvdPlayState : BYTE {
    Playing = 0,
    Paused = 1,
    Stopped = 2,
};

enum class DvdRepeat : BYTE {
    Off = 0,
    All = 1, // the disc, or a DVD's title
    One = 2, // the track, or a DVD's chapter
};

// A title of a DVD (its chapters' starts in seconds, the first 0) or a CD's
// track (no chapters). A length below 0 is not known yet: the playback asks
// its measure for it when the item starts.
struct DvdPlayItem {
    int lengthS = 0;
    std::vector<int> chapters;
};

// The length in seconds of the item given (0-based).
using DvdMeasure = std::function<int(std::size_t)>;

class CDvdPlayback {
public:
    // The disc's items, the deck playing the first from nowMs; chapters:
    // the items are a DVD's titles.
    void Load(std::vector<DvdPlayItem> items, bool chapters, std::uint64_t nowMs, DvdMeasure measure = {});
    void Unload();
    bool Loaded() const { return !m_items.empty(); }

    // The position moved on to nowMs.
    void Advance(std::uint64_t nowMs);
    // The deck switched off (held) or on again at nowMs: switched off it
    // plays nothing, and it plays on from there once it is on.
    void Hold(bool held, std::uint64_t nowMs);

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

    // The play modes. A scan starts at the current track's start; random
    // play and a scan need a CD (on a DVD they are kept and do nothing).
    void SetRepeat(DvdRepeat repeat) { m_repeat = repeat; }
    void SetRandom(bool on) { m_random = on; }
    void SetScan(bool on, std::uint64_t nowMs);
    DvdRepeat Repeat() const { return m_repeat; }
    bool Random() const { return m_random; }
    bool Scanning() const { return m_scanning; }
    // "repeat one, random off, scan on".
    std::string DescribeModes() const;

    // How much of each track a scan plays.
    static constexpr int kScanMs = 10000;

    DvdPlayState State() const { return m_state; }
    // Stopped at the end of its last item: the disc has played through.
    bool Finished() const;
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
    // The length of the chapter playing (not a DVD: of the item).
    int ChapterLengthS() const;
    // "title 1, chapter 2, 0:01:05, playing" ... and the search speed.
    std::string Describe() const;

private:
    void Start(std::size_t item, int atMs, std::uint64_t nowMs);
    int ChapterIndex() const;
    // What follows the item that ended (or the next key): the item, or
    // m_items.size() when the disc ends there.
    std::size_t Following() const;
    // The item ended at its end (or its scan's end); over: the ms past it.
    void Ended(std::int64_t over, std::uint64_t nowMs);

    std::vector<DvdPlayItem> m_items;
    DvdMeasure m_measure;
    bool m_chapters = false;
    std::size_t m_item = 0;
    std::int64_t m_elapsedMs = 0;
    std::uint64_t m_lastMs = 0;
    DvdPlayState m_state = DvdPlayState::Stopped;
    int m_speed = 0;
    bool m_forward = true;
    bool m_held = false;
    DvdRepeat m_repeat = DvdRepeat::Off;
    bool m_random = false;
    bool m_scanning = false;
    std::size_t m_scanFirst = 0; // where the scan began
    std::minstd_rand m_draw{20061};
};

} // namespace sim
