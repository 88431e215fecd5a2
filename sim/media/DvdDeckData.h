// The simulated DVD deck with a data disc in: it answers the folder walk
// (0x50), the file entries (0x51), what plays (0x59), the name list (0x5A)
// and the subtitles (none); it enters a folder (0x08 0x50) and plays a file
// there by its entry number (0x08 0x20 2), then the folder's next files,
// from its first again after its last (the next key too). As it loads the
// disc it plays the first file, depth first. Its output carries a movie
// file's picture, a song's sound and a photo as a still (ten seconds each).
#pragma once

#include "sim/media/DvdDataDisc.h"
#include "sim/media/DvdDeckCore.h"
#include "sim/media/DvdSongNames.h"

#include <cstddef>
#include <string>

namespace sim {

class CDvdDeckData {
public:
    explicit CDvdDeckData(DvdDeckCore& deck) : m_deck(deck) {}
    CDvdDeckData(const CDvdDeckData&) = delete;
    CDvdDeckData& operator=(const CDvdDeckData&) = delete;

    // The disc read as it loads, its first file playing.
    void Start();
    // The unit's command or query; false when the frame is not a data
    // disc's.
    bool TakeControl(const DvdHostFrame& frame);
    bool TakeQuery(const DvdHostFrame& frame);
    // The entry number that plays, by its folder's count.
    int Entry() const;
    // The path on the disc of the file that plays (empty: none).
    std::string Playing() const;
    // The file that plays at now, as the output carries it.
    void Output(const CDvdPlayback& now, DvdDeckOutput* output) const;

private:
    // Plays the file (from 0) of the folder the deck is in.
    void PlayFile(int file);
    const DvdDataFolder* PlayingFolder() const;
    // The path on the disc of the folder's file (its index).
    std::string Path(const DvdDataFolder& folder, std::size_t file) const;

    DvdDeckCore& m_deck;
    DvdDataDisc m_data;
    DvdSongNames m_songs; // the data disc's songs' names
    int m_folder = 0;     // the folder the deck is in
    int m_playing = -1;   // the folder whose files the deck's playback holds
};

} // namespace sim
