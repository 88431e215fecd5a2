// The demo discs and the demo iPod the build writes beside the demo card, as
// the board's DVD deck and iPod read them: what the README's tour inserts
// and attaches is what they take.
#include "platform/media/MediaDecoder.h"
#include "sim/media/DvdDataDisc.h"
#include "sim/media/DvdDisc.h"
#include "sim/media/IpodLibrary.h"

#include "tests/common/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Every demo folder sits beside the demo card whose path the build passes in as WREN_DEMO_CARD, so
// "demo-dvd" gives the folder named demo-dvd next to that card.
std::string DemoMediaFolder(const char* name)
{
    return (std::filesystem::path(WREN_DEMO_CARD).parent_path() / name).string();
}

TEST(DemoMedia, TheDvdHasItsMenuTitlesOfAMinuteAndMoreChaptersAndStreams)
{
    const sim::DvdDisc disc = sim::DvdDisc::Read(DemoMediaFolder("demo-dvd"));
    // The disc must be read as a DVD before anything else is checked; Describe in the failure
    // message tells what it was read as instead.
    ASSERT_EQ(disc.Code(), sim::DvdDiscCode::Dvd) << disc.Describe();
    ASSERT_EQ(disc.text.titles.size(), 2u);
    for (const sim::DvdTitle& title : disc.text.titles) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(disc.folder) / title.file)) << title.file;
        // Both titles must carry exactly the same three chapter starts: 0, 30 and 60.
        EXPECT_EQ(title.chapters, (std::vector<int>{0, 30, 60}));
        // Still playing when a person pasting the tour gives the next line.
        platform::media::MediaDecoder film;
        // The title file is opened through the platform decoder, so its length is measured from
        // the media itself, not taken from the disc text.
        ASSERT_EQ(film.Open((std::filesystem::path(disc.folder) / title.file).string()),
                  platform::media::OpenResult::Ok);
        // durationUs is in microseconds, so 60'000'000 is one full minute.
        EXPECT_GE(film.Info().durationUs, 60'000'000) << title.file;
        EXPECT_EQ(title.audio.size(), 2u);
        EXPECT_EQ(title.subtitles, std::vector<std::string>{"ko"});
    }
    ASSERT_EQ(disc.text.menu.buttons.size(), 2u);
    // Index 1 is the menu's second button, and it must lead to title 2.
    EXPECT_EQ(disc.text.menu.buttons[1].title, 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(disc.folder) / disc.text.menu.picture));
}

TEST(DemoMedia, TheCdsHaveTheirTracks)
{
    const sim::DvdDisc video = sim::DvdDisc::Read(DemoMediaFolder("demo-vcd"));
    EXPECT_EQ(video.Code(), sim::DvdDiscCode::VideoCd);
    EXPECT_EQ(video.tracks.size(), 2u);
    const sim::DvdDisc audio = sim::DvdDisc::Read(DemoMediaFolder("demo-cd"));
    EXPECT_EQ(audio.Code(), sim::DvdDiscCode::AudioCd);
    EXPECT_EQ(audio.tracks.size(), 3u);
}

TEST(DemoMedia, TheDataDiscHoldsSongsFilmsAndPhotosUnderKoreanNamesToo)
{
    const sim::DvdDisc described = sim::DvdDisc::Read(DemoMediaFolder("demo-data"));
    EXPECT_EQ(described.Code(), sim::DvdDiscCode::Data);
    // The same folder is read twice: once as a generic disc, to check that it counts as data, and
    // once as a data disc, to walk its folders.
    const sim::DvdDataDisc disc = sim::DvdDataDisc::Read(DemoMediaFolder("demo-data"));
    EXPECT_EQ(disc.Content(), sim::DvdDataContent::Mixed);
    std::set<std::u16string> names;
    std::set<sim::DvdFileKind> kinds;
    // Folder ids run from 0 to FolderCount() - 1. Folder names and file names share one set, so
    // each name check below passes whether the name belongs to a folder or a file.
    for (int id = 0; id < disc.FolderCount(); ++id) {
        names.insert(disc.Folder(id)->name);
        for (const std::u16string& file : disc.Folder(id)->files) {
            names.insert(file);
            // Kinds come only from file names, through DvdFileKindOf. The set must equal the three
            // kinds exactly, so any file of another kind fails the check.
            kinds.insert(sim::DvdFileKindOf(file));
        }
    }
    EXPECT_TRUE(names.contains(u"재즈"));
    EXPECT_TRUE(names.contains(u"02 봄비.mp3"));
    EXPECT_EQ(kinds, (std::set{sim::DvdFileKind::Movie, sim::DvdFileKind::Audio, sim::DvdFileKind::Picture}));
}

TEST(DemoMedia, TheIpodHoldsTwoArtistsOnThreeAlbumsAFilmAndTwoPlaylists)
{
    sim::IpodLibrary library;
    ASSERT_TRUE(sim::LoadIpodLibrary(DemoMediaFolder("demo-ipod"), &library));
    std::set<std::string> artists;
    std::set<std::string> albums;
    int films = 0;
    for (const sim::IpodTrack& track : library.tracks) {
        EXPECT_GT(track.lengthMs, 0u) << track.path;
        // Video tracks are counted and then skipped, so the artist and album sets hold only the
        // songs.
        if (track.video) {
            ++films;
            continue;
        }
        artists.insert(track.artist);
        albums.insert(track.album);
    }
    EXPECT_EQ(artists, (std::set<std::string>{"Wren Band", "파보 트리오"}));
    EXPECT_EQ(albums.size(), 3u);
    EXPECT_EQ(films, 1);
    ASSERT_EQ(library.playlists.size(), 2u);
    // Each playlist must list three tracks; its name in the failure message tells which one fell
    // short.
    for (const sim::IpodPlaylist& playlist : library.playlists)
        EXPECT_EQ(playlist.tracks.size(), 3u) << playlist.name;
}

} // namespace
