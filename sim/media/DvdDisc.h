// A disc of the simulated DVD deck: a folder, described by its "disc.txt"
// when it holds one, one statement a line:
//
//   kind dvd|vcd|cd|data|upgrade|unreadable   (no kind, or no file: data)
//   region other                              (a DVD of another region)
//   title N FILE [chapters M:SS ...]          (a DVD-Video title: its
//                                              movie file in the folder and
//                                              where its chapters start)
//
// A video CD's or audio CD's tracks are the folder's video or audio files in
// name order. A line it does not know, or a title that is not sound (a
// number outside 1-99, a file name that leaves the folder, chapters out of
// order), is passed over.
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

struct DvdTitle {
    int number = 0;
    std::string file;          // in the disc's folder
    std::vector<int> chapters; // the seconds each starts at, rising; the first 0
};

struct DvdDiscText {
    static constexpr std::size_t kMostBytes = 64 * 1024;
    static constexpr int kMostTitles = 99;
    static constexpr int kMostChapters = 99;

    DvdDiscKind kind = DvdDiscKind::Data;
    bool otherRegion = false;
    std::vector<DvdTitle> titles; // by number, each number once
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

} // namespace sim
