// A disc's description for the simulated DVD deck, disc.txt, as any bytes:
// the titles taken are at most 99, each number once and in order, each a
// plain file name of the disc's folder, their chapters rising from 0; the
// songs named are at most 4096, each with a path and one to six names, none
// with a bar or a line's end in it.
#include "fuzz/FuzzTarget.h"
#include "sim/media/DvdDisc.h"
#include "sim/media/DvdSongNames.h"

#include <string_view>

WREN_FUZZ_TARGET(DvdDiscText)
{
    const sim::DvdDiscText disc = sim::ParseDvdDiscText(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(disc.titles.size() <= static_cast<std::size_t>(sim::DvdDiscText::kMostTitles));
    int last = 0;
    for (const sim::DvdTitle& title : disc.titles) {
        FUZZ_CHECK(title.number > last && title.number <= sim::DvdDiscText::kMostTitles);
        last = title.number;
        FUZZ_CHECK(!title.file.empty() && title.file.find('/') == std::string::npos && title.file != ".."
                   && title.file != ".");
        FUZZ_CHECK(!title.chapters.empty() && title.chapters.front() == 0
                   && title.chapters.size() <= static_cast<std::size_t>(sim::DvdDiscText::kMostChapters));
        for (std::size_t i = 1; i < title.chapters.size(); ++i)
            FUZZ_CHECK(title.chapters[i] > title.chapters[i - 1]);
    }
    const sim::DvdSongNames songs = sim::ParseDvdSongNames(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(songs.songs.size() <= sim::DvdSongNames::kMostSongs);
    for (const auto& [path, names] : songs.songs) {
        FUZZ_CHECK(!path.empty() && !names.empty() && names.size() <= sim::DvdSongNames::kNames);
        FUZZ_CHECK(path.find_first_of("|\n") == std::string::npos);
        for (const std::string& name : names)
            FUZZ_CHECK(name.find_first_of("|\n") == std::string::npos);
    }
    return 0;
}
