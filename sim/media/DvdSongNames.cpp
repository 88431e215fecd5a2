/*
 * Reads the "song" lines of a description text into a map from path to names. Each line is trimmed
 * and split at its bars, and its first part becomes the key. Lines without the prefix, without a
 * path or without any name are skipped, and an earlier entry for a path stands.
 */
#include "sim/media/DvdSongNames.h"

namespace sim {

namespace {

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The parts of a line between its bars.
std::vector<std::string_view> Parts(std::string_view line)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t bar = line.find('|');
        // Empty parts between bars are kept, so the names keep their places.
        parts.push_back(Trimmed(line.substr(0, bar)));
        if (bar == std::string_view::npos)
            return parts;
        line.remove_prefix(bar + 1);
    }
}

} // namespace

DvdSongNames ParseDvdSongNames(std::string_view text)
{
    static constexpr std::string_view kSong = "song ";
    DvdSongNames names;
    // The limit counts distinct paths stored, so repeated paths do not use it up.
    while (!text.empty() && names.songs.size() < DvdSongNames::kMostSongs) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.substr(0, kSong.size()) != kSong)
            continue;
        line.remove_prefix(kSong.size());
        const std::vector<std::string_view> parts = Parts(line);
        if (parts.size() < 2 || parts[0].empty())
            continue;
        std::vector<std::string> song;
        for (std::size_t i = 1; i < parts.size() && song.size() < DvdSongNames::kNames; ++i)
            song.emplace_back(parts[i]);
        names.songs.emplace(std::string(parts[0]), std::move(song));
    }
    return names;
}

} // namespace sim
