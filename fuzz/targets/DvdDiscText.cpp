// A disc's description for the simulated DVD deck, disc.txt, as any bytes:
// the titles taken are at most 99, each number once and in order, each a
// plain file name of the disc's folder, their chapters rising from 0; their
// streams within the deck's lists (two small letters a language, a format
// and channel layout the deck can name, 1-9 angles); the menu's picture a
// plain name and its buttons, numbered once each in order, inside the
// deck's 720 x 480 and playing a title number; the songs named are at most
// 4096, each with a path and one to six names, none with a bar or a line's
// end in it.
#include "fuzz/FuzzTarget.h"
#include "sim/media/DvdDisc.h"
#include "sim/media/DvdSongNames.h"

#include <cctype>
#include <string_view>

namespace {

bool Language(const std::string& language)
{
    return language.size() == 2 && std::islower(static_cast<unsigned char>(language[0]))
        && std::islower(static_cast<unsigned char>(language[1]));
}

bool PlainName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != ".." && name != ".";
}

} // namespace

WREN_FUZZ_TARGET(DvdDiscText)
{
    const sim::DvdDiscText disc = sim::ParseDvdDiscText(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(disc.titles.size() <= static_cast<std::size_t>(sim::DvdDiscText::kMostTitles));
    int last = 0;
    for (const sim::DvdTitle& title : disc.titles) {
        FUZZ_CHECK(title.number > last && title.number <= sim::DvdDiscText::kMostTitles);
        last = title.number;
        FUZZ_CHECK(PlainName(title.file));
        FUZZ_CHECK(!title.chapters.empty() && title.chapters.front() == 0
                   && title.chapters.size() <= static_cast<std::size_t>(sim::DvdDiscText::kMostChapters));
        for (std::size_t i = 1; i < title.chapters.size(); ++i)
            FUZZ_CHECK(title.chapters[i] > title.chapters[i - 1]);
        FUZZ_CHECK(title.audio.size() <= sim::DvdTitle::kMostAudio);
        for (const sim::DvdAudioStream& stream : title.audio)
            FUZZ_CHECK(Language(stream.language) && std::string(sim::DvdAudioFormatName(stream.format)) != "?"
                       && std::string(sim::DvdChannelsName(stream.channels)) != "?");
        FUZZ_CHECK(title.subtitles.size() <= sim::DvdTitle::kMostSubtitles);
        for (const std::string& subtitle : title.subtitles)
            FUZZ_CHECK(Language(subtitle));
        FUZZ_CHECK(title.angles >= 1 && title.angles <= sim::DvdTitle::kMostAngles);
    }
    const sim::DvdMenu& menu = disc.menu;
    FUZZ_CHECK(menu.picture.empty() || PlainName(menu.picture));
    FUZZ_CHECK(menu.buttons.size() <= sim::DvdMenu::kMostButtons);
    last = 0;
    for (const sim::DvdMenuButton& button : menu.buttons) {
        FUZZ_CHECK(button.number > last);
        last = button.number;
        const sim::DvdBox& box = button.box;
        FUZZ_CHECK(box.x1 >= 0 && box.x1 <= box.x2 && box.x2 < sim::DvdMenu::kWidth && box.y1 >= 0 && box.y1 <= box.y2
                   && box.y2 < sim::DvdMenu::kHeight);
        FUZZ_CHECK(button.title >= 1 && button.title <= sim::DvdDiscText::kMostTitles);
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
