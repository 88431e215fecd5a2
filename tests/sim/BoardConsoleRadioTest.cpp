// The console walks on the radio: its presets and the volume box over it.

#include "tests/sim/BoardConsoleFixture.h"

// A touch held, as a finger holds it: a preset held stores the station tuned,
// a tap on it tunes it again.
TEST_F(BoardConsole, ATouchHeldStoresThePreset)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));
    EXPECT_EQ(0, Console({"key", "sw-seek-up"}));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8910 on"));
    std::string output;
    EXPECT_EQ(2, Console({"tap", "573", "378", "--hold", "10001"}, &output));
    EXPECT_NE(output.find("tap: the hold is 0 to 10000 ms"), std::string::npos) << output;
    EXPECT_EQ(0, Console({"tap", "573", "378", "--hold", "2000"})); // the fourth preset, 95.9
    EXPECT_EQ(0, Console({"tap", "97", "378"}));                    // the first, 87.5
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));
    EXPECT_EQ(0, Console({"tap", "573", "378"})); // the fourth again: now 89.1
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8910 on"));
}

// The volume box at every change of the volume: over the radio three times,
// each once the one before has closed by itself, and over the map with the
// radio's PIP beside it, in the middle of the screen there as well.
TEST_F(BoardConsole, TheVolumeBoxComesAtEveryChangeAlsoOverTheMapBesideAPip)
{
    // The box's left part (its frame and the minus button) as its own test
    // draws it, the same at every step.
    const Box left{168, 158, 268, 322};
    std::vector<std::uint32_t> reference;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/VolumeOSDTest/Box25.png", width, height, reference));
    const auto boxShown = [&] { return Cut(Screenshot("volume.png"), left) == Cut(reference, left); };
    const auto comesAndGoes = [&](const char* where) {
        EXPECT_TRUE(PressUntil("vol-up", boxShown)) << "no box " << where;
        bool gone = false;
        for (const auto end = std::chrono::steady_clock::now() + kPatience;
             !gone && std::chrono::steady_clock::now() < end;)
            gone = !boxShown();
        EXPECT_TRUE(gone) << "the box stayed " << where;
    };
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    for (int i = 0; i < 3; ++i)
        comesAndGoes("over the radio");

    // The map, the radio again, and its PIP button: the map with the
    // radio's PIP panel at the right.
    const std::string log = m_folder.Path() + "/wren.txt";
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    std::string status;
    const auto onTheMap
        = [&] { return Console({"status"}, &status) == 0 && status.find("\nview 3001\n") != std::string::npos; };
    for (int tries = 0; tries < 3 && !onTheMap(); ++tries)
        if (unitscreen::TouchTaken(Root(), log, 730, 108))
            WaitUntil(onTheMap, kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(onTheMap()) << status;
    for (int i = 0; i < 2; ++i)
        comesAndGoes("over the map beside the PIP");
}
