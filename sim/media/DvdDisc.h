// A disc of the simulated DVD deck: a folder, described by its "disc.txt"
// when it holds one, one statement a line:
//
//   kind dvd|vcd|cd|data|upgrade|unreadable   (no kind, or no file: data)
//   region other                              (a DVD of another region)
//   title N FILE [chapters M:SS ...]          (a DVD-Video title: its
//                                              movie file in the folder and
//                                              where its chapters start)
//   audio LANG[/FORMAT[/CHANNELS]] ...        (the title above: its audio
//                                              streams, e.g. en/ac3/5.1ch)
//   subtitle LANG ...                         (its subtitles)
//   angles N                                  (its angles, 1-9)
//   menu PICTURE                              (the disc's menu: a picture
//                                              of the folder)
//   button N X1 Y1 X2 Y2 title T              (a button of the menu, in the
//                                              deck's 720 x 480, playing
//                                              title T)
//
// A language is two small letters ("en", "ko", "dn" German, "se"
// Spanish); a format one of mpeg dts pcm ac3 sdds mp3 wav mlp wma hdcd aac
// vorbis noaudio (ac3 when left out), the channels one of 2ch 5.1ch mixmono
// lmono rmono stereo (2ch when left out): the deck sends their places in
// these lists. The menu's buttons are numbered by the deck in the order of
// their N.
//
// A video CD's or audio CD's tracks are the folder's video or audio files in
// name order. A line it does not know, or a title that is not sound (a
// number outside 1-99, a file name that leaves the folder, chapters out of
// order, a stream line with no title above it, a button outside the
// picture), is passed over.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The deck's disc codes (its answer to 0x01).
enum class DvdDiscCode : BYTE {
    None = 0,
    NotRead = 1, // a disc is in, being read
    Dvd = 2,
    VideoCd = 4,
    AudioCd = 5,
    Data = 8,
    Upgrade = 11,
    Unreadable = 12,
};

enum class DvdDiscKind { Dvd, VideoCd, AudioCd, Data, Upgrade, Unreadable };

// An audio stream of a title: its language's two letters and the places
// of its format and channel layout in the deck's lists.
struct DvdAudioStream {
    std::string language;
    BYTE format = 0;
    BYTE channels = 0;
    bool operator==(const DvdAudioStream&) const = default;
};

struct DvdTitle {
    static constexpr std::size_t kMostAudio = 8;
    static constexpr std::size_t kMostSubtitles = 32;
    static constexpr int kMostAngles = 9;

    int number = 0;
    std::string file;          // in the disc's folder
    std::vector<int> chapters; // the seconds each starts at, rising; the first 0
    std::vector<DvdAudioStream> audio;
    std::vector<std::string> subtitles; // their languages
    int angles = 1;
};

// A rectangle in the deck's picture, edges included.
struct DvdBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const DvdBox&) const = default;
};

struct DvdMenuButton {
    int number = 0;
    DvdBox box;
    int title = 0;
};

struct DvdMenu {
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 480;
    static constexpr std::size_t kMostButtons = 36;

    std::string picture;                // in the disc's folder; empty: black
    std::vector<DvdMenuButton> buttons; // by number, each number once

    bool Exists() const { return !picture.empty() || !buttons.empty(); }
};

struct DvdDiscText {
    static constexpr std::size_t kMostBytes = 64 * 1024;
    static constexpr int kMostTitles = 99;
    static constexpr int kMostChapters = 99;

    DvdDiscKind kind = DvdDiscKind::Data;
    bool otherRegion = false;
    std::vector<DvdTitle> titles; // by number, each number once
    DvdMenu menu;
};

DvdDiscText ParseDvdDiscText(std::string_view text);

struct DvdDisc {
    std::string folder;
    DvdDiscText text;
    std::vector<std::string> tracks; // a video or audio CD's files, in name order

    // Reads the folder's description and, for a CD, its tracks.
    static DvdDisc Read(const std::string& folder);
    // The deck's code of the disc.
    DvdDiscCode Code() const;
    // "dvd, 2 titles", "cd, 5 tracks", "data", ...
    std::string Describe() const;
};

const char* DvdDiscKindName(DvdDiscKind kind);
// The names of the deck's audio formats and channel layouts, by their
// places; "?" outside the lists.
const char* DvdAudioFormatName(BYTE format);
const char* DvdChannelsName(BYTE channels);

} // namespace sim
