// The console walks with data discs: songs, films and photos, and the
// file list of a big or a mixed disc.

#include "tests/sim/BoardConsoleFixture.h"

namespace {

// A big data disc: 60 folders and 940 songs, 1,000 names in all, Korean and
// Latin, some outside code page 949. The root holds 30 folders and 40 songs;
// each of its folders but the last holds a sub-folder, the 28th's sub-folder
// one more; every folder holds 15 songs. The songs are empty files but for
// the root's first and the deepest folder's second, which play ten minutes,
// the second with its six names in "disc.txt".
struct BigDisc {
    fs::path folder;
    std::string firstSong; // the root's first, as the deck tells it
    std::string deepSong;  // three folders down
};

BigDisc WriteBigDataDisc(const fs::path& folder)
{
    static constexpr const char* kWords[] = {"봄비 내리는 밤", "Highway Song", "Café Noël", "바다 Blue"};
    static constexpr int kRootFolders = 30, kRootSongs = 40, kSongs = 15, kDeepParent = 27;
    int names = 0;
    const auto number = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    const auto songs = [&](const fs::path& at, int count) {
        fs::create_directories(at);
        for (int i = 0; i < count; ++i, ++names)
            std::ofstream(at / (number(i) + " " + kWords[names % 4] + " " + std::to_string(names) + ".mp3"));
    };
    BigDisc disc{folder, {}, {}};
    songs(folder, kRootSongs);
    fs::path deep;
    for (int i = 0; i < kRootFolders; ++i, ++names) {
        const fs::path top = folder / (number(i) + (i % 2 ? " Road Mix" : " 여름 노래 모음"));
        songs(top, kSongs);
        if (i + 1 == kRootFolders)
            continue;
        const fs::path sub = top / ((i % 2 ? "Sub " : "하위 ") + number(i));
        songs(sub, kSongs), ++names;
        if (i == kDeepParent) {
            deep = sub / "깊은 곳 Deep";
            songs(deep, kSongs), ++names;
        }
    }
    EXPECT_EQ(1000, names);
    const auto filesOf = [](const fs::path& at) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(at))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    const fs::path first = filesOf(folder).front();
    const fs::path played = filesOf(deep).at(1);
    // Both the same song: written once.
    BoardConsole::WriteLongSong(first);
    fs::copy_file(first, played, fs::copy_options::overwrite_existing);
    disc.firstSong = first.filename().string();
    disc.deepSong = fs::relative(played, folder).string();
    std::ofstream(folder / "disc.txt") << "kind data\nsong " << disc.deepSong
                                       << " | 봄날 | Spring Band | Seasons | 2024 | Pop | song.mp3\n";
    return disc;
}

} // namespace

// A data disc of songs as a passenger plays it: pushed into the slot on
// the radio, the DVD screen comes with the data disc's music page and the
// deck plays the first song; the pause key pauses and the play key plays
// on, and a tap three quarters along the progress bar takes the song there.
TEST_F(BoardConsole, ADataDiscOfSongsPlaysFromItsMusicPage)
{
    // The music page's right column as its screen test drew it.
    const Box rightColumn{661, 75, 800, 480};
    const std::string log = m_folder.Path() + "/wren.txt";
    // Touches the page until the deck shows the text: a deck still busy
    // with the disc's first questions may let a command go.
    const auto untilTheDeckShows = [&](int x, int y, const std::string& text) {
        return ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, x, y)) << x << "," << y; },
                                    text, 20, std::chrono::seconds(3));
    };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = WriteSongDisc(m_folder.Path() + "/songs");
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", track 1, "));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", file Drive/one.wav"));
    ASSERT_TRUE(WaitForReference("DVDDataDisc/MusicPage.png", rightColumn)) << "no music page";

    // The transport row: pause, play.
    EXPECT_TRUE(untilTheDeckShows(330, 446, ", paused, "));
    EXPECT_TRUE(untilTheDeckShows(330, 446, ", playing, "));

    // The progress bar (25 to 492 across): three quarters of two minutes,
    // past the first minute the song had not reached yet.
    EXPECT_TRUE(untilTheDeckShows(25 + 467 * 3 / 4, 372, ", track 1, 0:01:"));
}

// The wheel's seek key on a data disc's song in a sub-folder steps to the
// folder's next song, and after the folder's last to its first again (the
// songs last two minutes: none ends by itself meanwhile).
TEST_F(BoardConsole, TheSeekKeyStepsThroughASubFoldersSongsAndRoundAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = WriteSongDisc(m_folder.Path() + "/songs");
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", file Drive/one.wav"));
    const auto untilTheDeckShows = [&](const std::string& text) {
        return ActUntilTheDeckShows(
            [&] {
                EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
            },
            text, 5, std::chrono::seconds(5));
    };
    EXPECT_TRUE(untilTheDeckShows(", file Drive/two.wav"));
    EXPECT_TRUE(untilTheDeckShows(", file Drive/one.wav"));
}

// A data disc of a film: the movie page shows the film the deck plays
// through the capture port, moving.
TEST_F(BoardConsole, ADataDiscsFilmShowsOnItsMoviePage)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/films";
    fs::create_directories(disc / "Films");
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia((disc / "Films" / "coast.mpg").string(), TestPatternFilm(), &error))
        << error;
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndvd output file Films/coast.mpg, "));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    // Above the page's strip and beside its right column.
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 100, 640, 270})) << "no film on the movie page";
}

// A data disc of photos: the photo page shows the photo the deck stands on
// (a red one, then a blue one), and the remote's track key brings the next.
TEST_F(BoardConsole, ADataDiscsPhotosShowOnThePhotoPageAndTheRemoteStepsThem)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/photos";
    fs::create_directories(disc / "Trip");
    WriteBmp(disc / "Trip" / "a.bmp", 0xC02020);
    WriteBmp(disc / "Trip" / "b.bmp", 0x2020C0);
    // The middle of the screen red (or blue), as the photo shows through.
    const auto showsRed = [&](bool red) {
        std::uint32_t middle = 0;
        if (WaitUntil(
                [&] {
                    const std::vector<std::uint32_t> rgb = Screenshot("photo.png");
                    middle = rgb.size() == 800u * 480u ? rgb[240 * 800 + 400] : 0;
                    const std::uint32_t strong = red ? middle >> 16 & 0xFF : middle & 0xFF;
                    const std::uint32_t weak = red ? middle & 0xFF : middle >> 16 & 0xFF;
                    return strong >= 0x80 && weak < 0x60;
                },
                kPatience, std::chrono::milliseconds(100)))
            return true;
        ADD_FAILURE() << "the middle of the screen: " << std::hex << middle;
        return false;
    };
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\ndvd output photo Trip/a.bmp, "));
    EXPECT_TRUE(showsRed(true));
    EXPECT_TRUE(ActUntilTheDeckShows(
        [&] {
            EXPECT_EQ(0, Console({"remote", "right-up"}));
        },
        "photo Trip/b.bmp", 5, std::chrono::seconds(3)));
    EXPECT_TRUE(showsRed(false));
}

// A big data disc as a passenger browses it: pushed in on the radio, the
// music page comes with the root's first song playing; the list button
// opens the file list at the root, whose page-down button pages through
// its 30 folders to the 28th; two folders further down a song tapped plays
// at the deck; the up entry goes back to the root, the remote's
// information key brings the song's six names from the deck, and the tilt
// key held sends the disc out.
TEST_F(BoardConsoleDisc, ABigDataDiscIsBrowsedFromItsFileList)
{
    const Page music{"DVDDataDisc/MusicPage.png", {661, 75, 800, 480}};
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const Page names{"DVDDataDisc/InformationPage.png", {100, 150, 660, 460}};
    const std::string log = m_folder.Path() + "/wren.txt";
    // The list's six rows, 50 px each from 154 down: what each shows at
    // its icon, as the list's screen test drew a folder's (its second
    // row), a song's (its fifth) and the up entry's none (its first).
    std::vector<std::uint32_t> drawn;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + list.reference, width, height, drawn));
    // The colour key the icons leave around them shows the video plane's
    // picture in the running unit: any colour there will do.
    const auto icon = [](const std::vector<std::uint32_t>& rgb, int row) {
        return Cut(rgb, {139, 154 + 50 * row, 171, 204 + 50 * row});
    };
    const auto same = [](const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected) {
        return shown.size() == expected.size()
            && std::equal(shown.begin(), shown.end(), expected.begin(),
                          [](std::uint32_t a, std::uint32_t b) { return a == b || b == 0xFF00FFu; });
    };
    const auto icons = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("list.png");
        std::string shown;
        for (int row = 0; row < 6; ++row)
            shown += same(icon(rgb, row), icon(drawn, 1)) ? 'F'
                : same(icon(rgb, row), icon(drawn, 4))    ? 'S'
                : same(icon(rgb, row), icon(drawn, 0))    ? '-'
                                                          : '?';
        return shown;
    };
    const auto rows = [&] { return Cut(Screenshot("rows.png"), {17, 100, 530, 454}); };
    // Taps (x, y) once, then waits until the screen has changed and come to
    // rest and the list shows the icons.
    const auto tap = [&](int x, int y, const std::string& next) {
        const std::vector<std::uint8_t> before = unitscreen::Png(Root());
        EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, x, y)) << x << "," << y;
        EXPECT_FALSE(unitscreen::WaitForStill(Root(), before).empty()) << "nothing came of " << x << "," << y;
        std::string shown;
        const bool came = Within(kPatience, [&] { return (shown = icons()) == next; });
        EXPECT_TRUE(came) << x << "," << y << ": the rows show " << shown << ", not " << next;
        return came;
    };
    const auto row = [](int index) { return 179 + 50 * index; };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const BigDisc disc = WriteBigDataDisc(m_folder.Path() + "/big");
    EXPECT_EQ(0, Console({"disc", "insert", disc.folder.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", file " + disc.firstSong));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(music); })) << "no music page";

    // The list opens at the root: six folders, no up entry.
    ASSERT_TRUE(PressUntilThePage(music, 730, 175, list));
    std::string shown;
    ASSERT_TRUE(Within(kPatience, [&] { return (shown = icons()) == "FFFFFF"; })) << shown;
    const std::vector<std::uint32_t> root = rows();
    // The position text: the root's first song of 70 entries ("31/70").
    const auto position = [&] { return Cut(Screenshot("position.png"), {531, 111, 631, 131}); };
    const std::vector<std::uint32_t> first = position();

    // Four pages down stand the 25th to 30th folders; the 28th, then its
    // sub-folder and that one's, each led by the up entry.
    for (int page = 1; page <= 4; ++page)
        ASSERT_TRUE(tap(50, 379, "FFFFFF")) << "page " << page;
    ASSERT_TRUE(tap(360, row(3), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(1), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(1), "-SSSSS"));

    // The folder's second song, tapped until the deck plays it.
    const bool played = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, row(2))); },
                                             ", file " + disc.deepSong, 5, kPatience / 5);
    std::string deck;
    Console({"disc"}, &deck);
    ASSERT_TRUE(played) << deck;
    // The position text follows the deck into the song's folder.
    EXPECT_TRUE(Within(kPatience, [&] { return position() != first; })) << "the position text stayed";

    // Up three times: the root as the list opened on it.
    ASSERT_TRUE(tap(360, row(0), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(0), "-FSSSS"));
    ASSERT_TRUE(tap(360, row(0), "FFFFFF"));
    EXPECT_TRUE(Within(kPatience, [&] { return rows() == root; })) << "not the root's first page";

    // The remote's information key asks the deck for the song's six names;
    // once all have come the information page shows them.
    EXPECT_TRUE(PressUntil(std::vector<std::string>{"remote", "pbc"}, [&] { return Shows(names); })) << "no names";
    EXPECT_TRUE(DeckShows(", file " + disc.deepSong));

    // The tilt key held sends the disc out through the tilt; the radio
    // comes back.
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
}

// A disc of mixed files (a song, a film and a photo) as a passenger plays
// it: pushed in on the radio, the file list comes while the song plays and
// is heard; the film chosen brings the movie page with its picture, whose
// list button brings the list again; the photo chosen there brings the
// photo page with the photo.
TEST_F(BoardConsoleDisc, AMixedDiscOpensOnItsListAndAFilmChosenBringsTheMoviePage)
{
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const Page movie{"DVDDataDisc/MoviePage.png", {661, 75, 800, 345}};
    const std::string log = m_folder.Path() + "/wren.txt";
    const auto row = [](int index) { return 179 + 50 * index; };
    const fs::path disc = m_folder.Path() + "/mixed";
    fs::create_directories(disc);
    WriteLongSong(disc / "01 drive.mp3");
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia((disc / "02 coast.mpg").string(), TestPatternFilm(), &error)) << error;
    WriteBmp(disc / "03 red.bmp", 0xC02020);
    std::ofstream(disc / "disc.txt") << "kind data\n";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\ndvd output file 01 drive.mp3, sound heard"));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(list); })) << "no file list";

    // The film's row, tapped until the deck plays it: the movie page with
    // the film moving.
    const bool film = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, row(1))); },
                                           ", file 02 coast.mpg", 5, kPatience / 5);
    ASSERT_TRUE(film);
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 100, 640, 270})) << "no film on the movie page";

    // The movie page's list button brings the list again.
    ASSERT_TRUE(PressUntilThePage(movie, 730, 175, list));

    // The photo's row: the photo page, the red photo through it.
    const bool photo = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, row(2))); },
                                            "output photo 03 red.bmp", 5, kPatience / 5);
    std::string deck;
    Console({"disc"}, &deck);
    ASSERT_TRUE(photo) << deck;
    const auto red = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("photo.png");
        const std::uint32_t middle = rgb.size() == 800u * 480u ? rgb[240 * 800 + 400] : 0;
        return (middle >> 16 & 0xFF) >= 0x80 && (middle & 0xFF) < 0x60;
    };
    EXPECT_TRUE(Within(kPatience, red)) << "no photo on the photo page";
}

// A data disc of three songs at its root: the wheel's seek key steps the
// deck to the second song on the music page; the file list opened then
// reads "2/3" beside the check mark on the second song's row (it stayed on
// the song the list knew of).
TEST_F(BoardConsoleDisc, TheFileListMarksTheSongTheSeekKeyStepsTo)
{
    const Page music{"DVDDataDisc/MusicPage.png", {661, 75, 800, 480}};
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const fs::path disc = m_folder.Path() + "/three";
    fs::create_directories(disc);
    for (const char* song : {"01 one.mp3", "02 two.mp3", "03 three.mp3"})
        WriteLongSong(disc / song);
    std::ofstream(disc / "disc.txt") << "kind data\n";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", file 01 one.mp3"));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(music); })) << "no music page";

    // One press, repeated only when the busy unit dropped it: a second
    // taken would step on to the third.
    ASSERT_TRUE(PressUntilTheDeckShows({"key", "sw-seek-up"}, ", file 02 two.mp3"));
    ASSERT_TRUE(PressUntilThePage(music, 730, 175, list));

    // The rows whose check-mark place differs from the empty sixth row's.
    const auto marked = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("list.png");
        const auto check = [&](int row) { return Cut(rgb, {95, 160 + 50 * row, 133, 198 + 50 * row}); };
        std::string rows;
        for (int row = 0; row < 3; ++row)
            if (check(row) != check(5))
                rows += std::to_string(row);
        return rows;
    };
    const auto position = [&] { return Cut(Screenshot("position.png"), {531, 111, 631, 131}); };
    std::string rows;
    EXPECT_TRUE(Within(kPatience, [&] { return (rows = marked()) == "1"; })) << "marked rows: " << rows;
    const std::vector<std::uint32_t> second = position();

    // The list's first row chosen: the mark and the position move to it.
    std::string deck;
    const bool first = ActUntilTheDeckShows(
        [&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), m_folder.Path() + "/wren.txt", 360, 179)); },
        ", file 01 one.mp3", 5, kPatience / 5);
    Console({"disc"}, &deck);
    ASSERT_TRUE(first) << deck;
    EXPECT_TRUE(Within(kPatience, [&] { return (rows = marked()) == "0"; })) << "marked rows: " << rows;
    EXPECT_TRUE(Within(kPatience, [&] { return position() != second; })) << "the position text stayed";
}

// A disc of mixed files whose first two songs are short: the file list
// that came with the disc stands while the deck plays on by itself to the
// third song; the list's check mark and its position text follow the deck
// (they stayed on the first song). The film chosen then brings the movie
// page.
TEST_F(BoardConsoleDisc, TheFileListFollowsTheDeckPlayingOnByItself)
{
    const Page list{"DVDTitleList/AFolderWithTheUpEntryAndTheFileChosen.png", {17, 154, 84, 454}};
    const Page movie{"DVDDataDisc/MoviePage.png", {661, 75, 800, 345}};
    const std::string log = m_folder.Path() + "/wren.txt";
    const fs::path disc = m_folder.Path() + "/mixed";
    fs::create_directories(disc);
    WriteLongSong(disc / "01 one.mp3", 80);
    WriteLongSong(disc / "02 two.mp3", 40);
    WriteLongSong(disc / "03 three.mp3");
    std::string error;
    EXPECT_TRUE(platform::media::WriteMedia((disc / "04 coast.mpg").string(), TestPatternFilm(), &error)) << error;
    std::ofstream(disc / "disc.txt") << "kind data\n";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(Within(kPatience, [&] { return Shows(list); })) << "no file list";
    const auto position = [&] { return Cut(Screenshot("position.png"), {531, 111, 631, 131}); };
    const std::vector<std::uint32_t> first = position();
    const bool early = DeckShows(", file 01 one.mp3");

    ASSERT_TRUE(WaitForConsole({"disc"}, ", file 03 three.mp3"));
    const auto marked = [&] {
        const std::vector<std::uint32_t> rgb = Screenshot("list.png");
        const auto check = [&](int row) { return Cut(rgb, {95, 160 + 50 * row, 133, 198 + 50 * row}); };
        std::string rows;
        for (int row = 0; row < 4; ++row)
            if (check(row) != check(5))
                rows += std::to_string(row);
        return rows;
    };
    std::string rows;
    EXPECT_TRUE(Within(kPatience, [&] { return (rows = marked()) == "2"; })) << "marked rows: " << rows;
    if (early) {
        EXPECT_TRUE(Within(kPatience, [&] { return position() != first; })) << "the position text stayed";
    }

    // The film's row: the movie page.
    const bool film = ActUntilTheDeckShows([&] { EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 360, 329)); },
                                           ", file 04 coast.mpg", 5, kPatience / 5);
    ASSERT_TRUE(film);
    EXPECT_TRUE(Within(kPatience, [&] { return Shows(movie); })) << "no movie page";
}
