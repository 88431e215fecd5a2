// The names a data disc's description ("disc.txt") gives its songs, one
// line a file:
//
//   song PATH | TITLE | ARTIST | ALBUM | ...
//
// PATH is the file's path on the disc ("/" between its folders), then up to
// six names, which the deck tells as its name list (reply 0x5A 0-5). Blanks
// around each part are dropped; a line with no path or no bar is passed
// over, and so is one for a path named before (the first stands).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct DvdSongNames {
    static constexpr std::size_t kMostSongs = 4096;
    static constexpr std::size_t kNames = 6;

    std::map<std::string, std::vector<std::string>> songs; // by path; 1 to kNames names each
};

DvdSongNames ParseDvdSongNames(std::string_view text);

} // namespace sim
