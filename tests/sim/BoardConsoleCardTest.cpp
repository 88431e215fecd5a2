// The console walks with the memory cards: a card across restarts, the
// navigation card pulled, the music and photos of a card.

#include "tests/sim/BoardConsoleFixture.h"

// A card stays in its slot while the unit restarts; one taken out stays out.
TEST_F(BoardConsole, ACardStaysInAcrossARestart)
{
    StartWren();
    const fs::path card = m_folder.Path() + "/card";
    fs::create_directories(card / "Music");
    std::ofstream(card / "Music" / "song.mp3") << "ID3";
    EXPECT_EQ(0, Console({"card", "insert", "sd1", card.string()}));
    for (const char* storage : {"storage sd1", "storage none"}) {
        SCOPED_TRACE(storage);
        StopWren();
        ASSERT_NO_FATAL_FAILURE(StartWren());
        EXPECT_TRUE(WaitForConsole({"status"}, storage));
        EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    }
}

// The navigation card pulled from under the map: the popup says the unit
// restarts in 5 seconds, and it does, through the micom's reset: Wren starts
// anew in its process and runs its intro and first screen again.
TEST_F(BoardConsole, ACardPulledFromUnderTheMapRestartsTheUnit)
{
    fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
    StartWren();
    ASSERT_TRUE(WaitForLog("fidMain=[5202]"));
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    EXPECT_EQ(0, CountInLog("[process] the unit restarts"));
    EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    ASSERT_TRUE(WaitForLog("[CkernelObj] FID_NAVI_DETACH_POPUP Reset"));
    ASSERT_TRUE(WaitForLog("[process] the unit restarts: "));
    EXPECT_TRUE(WaitForLog("fidMain=[5202]", 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    // The same process the test started runs on, the program anew in it.
    EXPECT_EQ(waitpid(m_wren, nullptr, WNOHANG), 0);
    kill(m_wren, SIGTERM);
    EXPECT_EQ(0, Wait(m_wren));
    m_wren = -1;
}

// The navigation card pulled leaves its slot empty: after a restart with
// only the media card in the second slot, the music scans that card.
TEST_F(BoardConsole, TheSecondCardAloneIsTheOneTheMusicScansAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path navi = m_folder.Path() + "/navi-card";
    fs::create_directories(navi);
    EXPECT_EQ(0, Console({"card", "insert", "sd1", navi.string(), "--navi"}));
    EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    EXPECT_EQ(0, Console({"card", "insert", "sd2", WriteSongDisc(m_folder.Path() + "/songs").string()}));
    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    const std::string scan = "StartMediaScan() : root=[\\Storage Card2]";
    ChooseSource(400, 308, [&] { return CountInLog(scan) > 0; }); // the chooser's Audio button
    EXPECT_EQ(0, CountInLog("StartMediaScan() : root=[\\Storage Card]"));
}

// Photos have no sound: the photo screen entered from the card's music
// takes the picture and leaves the song playing (the music gives up its
// source, and saves its place, only when another source takes the sound).
TEST_F(BoardConsole, ThePhotoScreenLeavesTheCardsMusicPlaying)
{
    constexpr int kMultimediaButton[] = {392, 410};
    constexpr int kAudioButton[] = {346, 145};
    constexpr int kPhotoButton[] = {454, 145};
    const std::string released = " CMusicModel::SaveLastStatus()";
    const std::string scan = "StartMediaScan() : root=[\\Storage Card2]";
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path card = WriteSongDisc(m_folder.Path() + "/card");
    fs::create_directories(card / "Photos");
    WriteBmp(card / "Photos" / "a.bmp", 0xC02020);
    EXPECT_EQ(0, Console({"card", "insert", "sd2", card.string()}));
    ASSERT_TRUE(ChooseInMenu({{kMultimediaButton[0], kMultimediaButton[1], 0}, {kAudioButton[0], kAudioButton[1], 3}},
                             "[3dGate] Selection : btnAudio", 1));
    // The song prepared and its start kept: the music plays.
    ASSERT_TRUE(WaitForLog(released + " : \\Storage Card2\\"));
    const int saved = CountInLog(released);
    ASSERT_TRUE(ChooseInMenu({{kMultimediaButton[0], kMultimediaButton[1], 0}, {kPhotoButton[0], kPhotoButton[1], 3}},
                             "[3dGate] Selection : btnPhoto", 1));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5104\n"));
    // The photos' scan starts once the sources are shared out.
    ASSERT_TRUE(WaitForLog(scan, 2));
    EXPECT_EQ(saved, CountInLog(released)) << ReadText(m_folder.Path() + "/wren.txt");
}
