// What the simulated iPod holds: the audio and video files of a folder on
// the host, each with the tags the media decoder reads from its container
// (a file without a title is called by its file name), and the folder's
// playlists, its .m3u files (in the order of their file names, each named
// by its file name).
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct IpodTrack {
    std::string path; // under the folder, '/' between its parts
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    std::string composer;
    DWORD lengthMs = 0;
    bool video = false;
};

struct IpodPlaylist {
    std::string name;
    std::vector<std::size_t> tracks; // indexes into the library's tracks, in the list's order
};

struct IpodLibrary {
    std::string folder;            // the host folder (empty: no iPod)
    std::vector<IpodTrack> tracks; // in the order of their paths
    std::vector<IpodPlaylist> playlists;
};

// The most files an iPod made from a folder takes, and the most bytes of an
// .m3u file read.
inline constexpr std::size_t kIpodMaxTracks = 10000;
inline constexpr std::size_t kIpodMaxPlaylistBytes = 1u << 20;
// The most bytes of a name or tag kept (longer ones are cut).
inline constexpr std::size_t kIpodMaxTextBytes = 255;

// The entries of an .m3u playlist, as written: one path a line, '\' read
// as '/', lines starting with '#' (#EXTM3U, #EXTINF) and blank lines left
// out, a UTF-8 byte-order mark and the line ends' blanks dropped. At most
// kIpodMaxTracks entries.
std::vector<std::string> ReadM3u(std::string_view text);

// The library of the folder's media files (the folder and the folders below
// it, links not followed). False when the folder cannot be read.
bool LoadIpodLibrary(const std::string& folder, IpodLibrary* library);

} // namespace sim
