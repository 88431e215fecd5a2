// The simulated DVD deck's play modes and a video CD's playback control:
// repeat (0x40), random play (0x41) and the scan (0x42) act on what plays
// (DvdPlayback.h); a scan that ends by itself is reported off. A scan put
// on turns repeat and random off, as the deck has one play mode at a time.
// On a video or audio CD the number keys (raw commands 0x00-0x09) play that
// track: a number that could not grow into another track's plays at once,
// one that could waits for the next digit or the enter key (0x14). With
// playback control on (setting 0xC1), a video CD goes to its menu, the
// disc's first track, and the return key (0x26) brings it back there.
#pragma once

#include "sim/media/DvdDeckCore.h"

#include <string>

namespace sim {

class CDvdDeckModes {
public:
    explicit CDvdDeckModes(DvdDeckCore& deck) : m_deck(deck) {}
    CDvdDeckModes(const CDvdDeckModes&) = delete;
    CDvdDeckModes& operator=(const CDvdDeckModes&) = delete;

    // A play mode's setting the unit wrote (kept already).
    void TakePlayMode(BYTE command, BYTE value);
    // Reports the scan off when it ended by itself since it was scanning.
    void ReportScanEnd(bool scanning);
    // A setup frame: playback control put on takes a video CD to its menu.
    void TakePbc(const DvdHostFrame& frame);
    // A number key, the enter or the return key; false when the frame is
    // none of them, or the disc takes none.
    bool TakeNumberKey(const DvdHostFrame& frame);
    // "repeat one, random off, scan on, pbc on".
    std::string Text() const;

private:
    bool IsCompactDisc() const;
    bool PbcOn() const;
    void PlayNumber(int track);

    DvdDeckCore& m_deck;
    int m_digits = 0; // the number keyed so far
};

} // namespace sim
