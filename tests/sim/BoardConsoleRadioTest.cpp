// The console walks on the radio: its presets and the volume box over it.

#include "tests/sim/BoardConsoleFixture.h"

#include <future>

// A touch held, as a finger holds it: a preset held stores the station tuned,
// a tap on it tunes it again.
TEST_F(BoardConsole, ATouchHeldStoresThePreset)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));
    std::string tuner;
    EXPECT_TRUE(PressUntil("sw-seek-up", [&] {
        return Console({"tuner", "list"}, &tuner) == 0 && tuner.find("tuned FM 8910 on") != std::string::npos;
    })) << tuner;
    std::string output;
    EXPECT_EQ(2, Console({"tap", "573", "378", "--hold", "10001"}, &output));
    EXPECT_NE(output.find("tap: the hold is 0 to 10000 ms"), std::string::npos) << output;
    // The fourth preset (95.9) held: held again only when the frame logged
    // the press as dropped (a loaded unit still drawing the seek's end).
    const std::string log = m_folder.Path() + "/wren.txt";
    const std::string taken = "[CMainWnd] : OccurUserEvent()", dropped = "[BUSY] DoLButtonDown() : return by";
    bool held = false;
    for (int tries = 0; tries < 10 && !held; ++tries) {
        const int events = CountInLog(taken), drops = CountInLog(dropped);
        EXPECT_EQ(0, Console({"tap", "573", "378", "--hold", "2000"}));
        held = WaitForLog(taken, events + 1) && CountInLog(dropped) == drops;
    }
    EXPECT_TRUE(held) << "the hold was never taken";
    EXPECT_TRUE(TouchUntilConsole(97, 378, {"tuner", "list"}, "tuned FM 8750 on"));  // the first, 87.5
    EXPECT_TRUE(TouchUntilConsole(573, 378, {"tuner", "list"}, "tuned FM 8910 on")); // the fourth: now 89.1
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
    // The unit's own word on the box: up or not, and how often it came
    // up, which counts a box that came and went between two looks.
    std::string status;
    const auto boxUp
        = [&] { return Console({"status"}, &status) == 0 && status.find("\nvolume box up,") != std::string::npos; };
    const auto boxOpens = [&] {
        const std::string opened = ", opened ";
        std::size_t at = Console({"status"}, &status) == 0 ? status.find("\nvolume box ") : std::string::npos;
        at = at == std::string::npos ? at : status.find(opened, at);
        return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + opened.size());
    };
    // The volume key is held while the box is looked at: its steps repeat
    // and each keeps the box up, so a look slower than the box's 1.5 s on a
    // busy machine still finds it. Up and down in turn, so that the volume
    // stays within its range.
    int rounds = 0;
    const auto comesAndGoes = [&](const char* where) {
        const std::string key = rounds++ % 2 == 0 ? "vol-up" : "vol-down";
        bool seen = false;
        for (int tries = 0; tries < 10 && !seen; ++tries) {
            const int opens = boxOpens();
            ASSERT_GE(opens, 0) << status;
            auto hold = std::async(std::launch::async, [&] {
                return Wait(Spawn(WRENCTL_EXE, {"key", key, "--hold", "4000"}, m_folder.Path() + "/hold.txt"));
            });
            if (WaitUntil([&] { return boxOpens() > opens; }, kPatience, std::chrono::milliseconds(50)))
                WaitUntil([&] { return (seen = boxShown()) || !boxUp(); }, kPatience, std::chrono::milliseconds(50));
            EXPECT_EQ(0, hold.get());
        }
        EXPECT_TRUE(seen) << "the box was never drawn " << where;
        EXPECT_TRUE(WaitUntil([&] { return !boxUp() && !boxShown(); }, kPatience, std::chrono::milliseconds(50)))
            << "the box stayed " << where;
    };
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(comesAndGoes("over the radio"));

    // The map, the radio again, and its PIP button: the map with the
    // radio's PIP panel at the right.
    const std::string log = m_folder.Path() + "/wren.txt";
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    const auto onTheMap
        = [&] { return Console({"status"}, &status) == 0 && status.find("\nview 3001\n") != std::string::npos; };
    for (int tries = 0; tries < 3 && !onTheMap(); ++tries)
        if (unitscreen::TouchTaken(Root(), log, 730, 108))
            WaitUntil(onTheMap, kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(onTheMap()) << status;
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(comesAndGoes("over the map beside the PIP"));
}
