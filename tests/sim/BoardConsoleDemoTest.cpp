// The console walk of a first run: the unit installed as the run command
// installs it, the board's demo beside its pictures, and what is heard.

#include "tests/sim/BoardConsoleFixture.h"

// The FM radio the intro ends in plays the demo's station, and the AUX
// input its film, on a root that held no state of the board's.
TEST_F(BoardConsole, AFirstRunHearsTheDemoOnTheRadioAndOnTheAuxInput)
{
    constexpr int kDevicesButton[] = {535, 410};
    constexpr int kAuxButton[] = {454, 145};
    fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
    fs::copy(fs::path(WREN_DEMO_CARD).parent_path() / "demo-board", Root(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nradio sound FM 8750 tone\n"));
    EXPECT_TRUE(WaitForConsole({"dmb", "list"}, "region Seoul"));

    ASSERT_TRUE(ChooseInMenu({{kDevicesButton[0], kDevicesButton[1], 0}, {kAuxButton[0], kAuxButton[1], 3}},
                             "[3dGate] Selection : btnAux", 1));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5301\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "aux on, file board/demo/aux.mp4, sound heard\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
}
