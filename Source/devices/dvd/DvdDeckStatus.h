// What the DVD deck has told the unit: 60 signed words, -1 where the deck
// has not reported yet, filled by the reply parsers of the deck link
// (ExDeviceDVD.h) and read by the DVD bridge and model. The highlight
// rectangles of a disc menu (words 45 to 48 of the deck's record: the
// array, its capacity, its count and its growth step) are a vector here.
#pragma once

#include "platform/base/Types.h"

#include <array>
#include <vector>

namespace devices {

// The words of the record, by meaning.
enum class DvdWord : int {
    Selector0Setting = 0, // setting 0xE1, selector 0
    DeckMode = 1,         // 2: normal
    Power = 2,            // 1 on, 0 off
    LoaderStatus = 3,     // DvdLoader
    DiscType = 4,         // DvdDisc
    TitleCount = 5,
    Title = 6,
    TrackCount = 7,
    Track = 8,       // the current track or file number
    ContentKind = 9, // of a data disc
    Elapsed = 10,    // seconds
    Total = 11,      // seconds of the current item
    VideoTime3 = 12, // DVD-Video times of selectors 3 and 0
    VideoTime0 = 13,
    Repeat = 14, // the 0x40 selection
    Random = 15,
    Scan = 16,
    AudioCurrent = 17,
    AudioCount = 18,
    AudioLanguage = 19,
    AudioAttribute0 = 21, // ... 23: the stream's three attribute bytes
    SubtitleCurrent = 24,
    SubtitleCount = 25,
    SubtitleLanguage = 26,
    AngleCurrent = 28,
    AngleCount = 29,
    HighlightMode = 30, // the disc menu's buttons are shown
    Event = 31,
    PlayState = 32,
    SearchSpeed = 33,   // the fast-search speed code
    SearchForward = 34, // 1 forward
    SettingD0 = 35,
    Language0 = 36, // ... 38: language settings of selectors 0, 1, 2
    Language16 = 39,
    Setting90 = 40,
    HighlightPositions = 43,
    HighlightButtons = 44,
    HighlightCount = 47, // the rectangles kept (the vector's size)
    HighlightGrowth = 48,
    NameCount = 49,
    PlayStatus16 = 52, // the value of play-status selector 16
    Value58 = 53,
    SettingE3 = 54,
    SettingB4 = 55,
    SettingA1 = 56,
    SettingA3 = 57,
    SettingB1 = 58,
    Logo = 59, // setting 0xE0: the logo
};

// Word 3: the loader.
enum class DvdLoader : int {
    NoDisc = 0,
    Ejected = 1,
    Ejecting = 2,
    Inserting = 3,
    Loaded = 4,
};

// Word 4: the disc.
enum class DvdDisc : int {
    None = 0,
    Unread = 1, // a disc is in, not read yet
    Video = 2,  // DVD-Video: titles and chapters
    VideoCd = 3,
    AudioCd = 4,
    AudioFiles = 5, // data discs by their content
    MovieFiles = 6,
    PictureFiles = 7,
    MixedFiles = 8,
    Data = 9,    // a data disc whose content is not known yet
    Code11 = 10, // the deck's disc code 11, and play-status selector 16
    Unreadable = 11,
};

struct DVDDeckStatus {
    static constexpr int kWords = 60;
    static constexpr int kHighlightGrowth = 8;

    std::array<int, kWords> words{};
    std::vector<RECT> highlights; // by button, 1-based button n at n - 1

    // The values of a record just made, and of a record reset (on each
    // open of the link, a deck reset and a clean-up).
    void Initialize();
    void Reset();
    // A disc's read begins: what the deck told of the disc before (its
    // type, counts, where it plays and its times, streams, menu, play and
    // search states, name count) is forgotten, so that each is asked of
    // the disc in the slot; what it told of itself (power, mode, loader,
    // settings, languages, logo) stays.
    void ForgetDisc();
    // The disc went out of the slot (or is going): its counts, numbers,
    // content and times stand for no disc, and a time the deck sends on
    // the way out takes none of them along.
    void ForgetPlay();

    int& operator[](DvdWord word) { return words[static_cast<int>(word)]; }
    int operator[](DvdWord word) const { return words[static_cast<int>(word)]; }
    DvdDisc Disc() const { return static_cast<DvdDisc>((*this)[DvdWord::DiscType]); }
};

// Word 4 from the deck's disc code (reply 0x01).
DvdDisc DvdDiscOfCode(int code);
// The language number of the deck's two ASCII letters: "en" 1, "zh" 2,
// "fr" 3, "dn" 4, "ja" 5, "ko" 6, "se" 7, anything else 0.
int DvdLanguageNumber(BYTE first, BYTE second);

} // namespace devices
