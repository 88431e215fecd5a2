// The card that holds the navigation program in the running shell: the
// unit's main window with its kernel frame and CKernelObj on the simulated
// board, with the simulated navigation program started from the card as the
// unit starts it. Inserted before the start (navigation first) or later and
// then asked for, the map comes up, the program's reports make the
// navigation usable, and the keys are taken all along.
#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Screen.h"
#include "sim/Board.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestFilm.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

class NaviCardShell : public BoardShellFixture {
protected:
    NaviCardShell() : BoardShellFixture("wren-navicard") {}
    // The program reports from its own thread: runs the unit until the
    // condition holds, bounded in real time.
    void InsertCard() { ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK"); }
    // A bezel key is taken as the user's, not dropped.
    void ExpectKeysTaken()
    {
        platform::DebugCapture log;
        ASSERT_EQ(board->Run({"key", "vol-up"}), "OK");
        Run(300);
        EXPECT_FALSE(log.Contains("Is Not InitComplete"));
        EXPECT_TRUE(log.Contains("NEC_MSG_HK_VOL_UP = NEC_D0_KEYDOWN"));
    }

    TempFolder card{"wren-navicard-card"};
};

TEST_F(NaviCardShell, CardInAtTheStartShowsTheMapFirstThenTheUnitRunsWithItsKeys)
{
    InsertCard();
    Open();
    Run(8000); // the intro runs to its end
    core = CKernelObj::GetInstance();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(RunUntil([&] {
        return core->Navi().GetNaviMode() == NAVI_READY && core->Screen().nMode == ViewMode::Run;
    })) << "navi-mode "
        << core->Navi().GetNaviMode() << ", mode " << ModeNumber(core->Screen().nMode);
    EXPECT_TRUE(board->Navi().IsRunning());
    EXPECT_EQ(GetUnitLink().Get(UnitState::InitComplete), 1);
    ExpectKeysTaken();

    // ACC off and on again: the unit starts once more.
    ASSERT_NO_FATAL_FAILURE(AccOffAndOn());
    ExpectKeysTaken();
}

TEST_F(NaviCardShell, CardInLaterAndTheMapAskedForShowsItAndKeepsTheKeys)
{
    Open();
    Run(8000);
    core = CKernelObj::GetInstance();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->Screen().nMode, ViewMode::Run);
    InsertCard();
    Run(3000);
    ASSERT_EQ(core->Navi().GetNaviMode(), NAVI_STARTABLE);
    // The menu's navigation button.
    PushGlobalAction(ACMD_NAVIMAP, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY && core->Screen().fidNavi > 0; }))
        << "navi-mode " << core->Navi().GetNaviMode() << ", navigation view " << core->Screen().fidNavi;
    EXPECT_TRUE(board->Navi().IsRunning());
    ExpectKeysTaken();
}

} // namespace

namespace {

// The board console's status: what the screen shows, the unit's own
// volume, and whether the programs really run.
TEST_F(NaviCardShell, StatusTellsTheScreenTheVolumeAndThePrograms)
{
    auto line = [this](const std::string& name) {
        const std::string status = board->Run({"status"});
        const std::size_t at = status.find("\n" + name + " ");
        return at == std::string::npos ? std::string() : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    };
    InsertCard();
    Open();
    Run(8000);
    core = CKernelObj::GetInstance();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(RunUntil([&] { return core->Screen().nMode == ViewMode::Run; }));
    EXPECT_EQ(line("view"), "view " + std::to_string(core->GetShownView()));
    EXPECT_EQ(core->GetShownView(), FID_FM); // the radio runs after the intro
    const int step = core->GetModelCenter()->GetVolumeStep(ZONE_MAIN);
    ASSERT_GT(step, 0);
    EXPECT_EQ(line("volume").rfind("volume " + std::to_string(step) + " mute ", 0), 0u) << line("volume");
    EXPECT_EQ(line("navi"), "navi running");
    // The voice controller starts from the same card, on its own thread.
    ASSERT_TRUE(RunUntil([&] { return board->Voice().IsRunning(); }));
    EXPECT_EQ(line("voice"), "voice running");

    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    // Both programs end on their own threads.
    ASSERT_TRUE(board->Navi().WaitUntilEnded(10000));
    ASSERT_TRUE(board->Voice().WaitUntilEnded(10000));
    EXPECT_EQ(line("navi"), "navi off");
    EXPECT_EQ(line("voice"), "voice off");
}

} // namespace

namespace {

// The map asked for over the unit's screens: the map is what shows (the
// main window is the radio's bar over it for the bar's time, then steps
// out of its way), and the AV/NAVI key brings the screen back.
TEST_F(NaviCardShell, TheNavigationKeyAndTheMenuShowTheMapAndTheKeyBringsTheScreenBack)
{
    InsertCard();
    Open();
    Run(8000);
    core = CKernelObj::GetInstance();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(
        RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY && core->Screen().nMode == ViewMode::Run; }));
    for (const bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu ? "the 3D menu's navigation button" : "the AV/NAVI key");
        ASSERT_EQ(core->GetShownView(), FID_FM);
        if (fromMenu) {
            ASSERT_NO_FATAL_FAILURE(ToMenu());
            // What the menu queues when its navigation button is pressed.
            PushGlobalAction(ACMD_NAVIMAP, AEV_DEFAULT, 0);
            {
                IxBusyScope busy(frame);
                frame->DrainEventQueue();
            }
        } else {
            ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        }
        ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0; }))
            << "navigation view " << core->Screen().fidNavi;
        Run(300);
        EXPECT_NE(board->Run({"status"}).find("\nview 3001\n"), std::string::npos);
        // The radio's bar over the map for its time, then the map alone.
        RECT bar{};
        GetWindowRect(hwnd, &bar);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_EQ(bar.bottom - bar.top, OSD_HEIGHT);
        Run(OSD_TIMEOUT);
        EXPECT_FALSE(IsWindowVisible(hwnd)) << "the unit's screen stays out of the map's way";

        ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        Run(1000);
        EXPECT_EQ(core->Screen().fidNavi, 0);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_EQ(core->GetShownView(), FID_FM);
    }
}

// The reverse gear in during the intro, with the card in at the start: the
// camera's screen is the unit's topmost window while the navigation program
// starts and reports; its reports reach the unit all the same, so the unit
// runs when the gear goes out, takes its keys and shows the map on the key.
TEST_F(NaviCardShell, ReverseDuringTheIntroWithTheCardInThenTheUnitRunsAndTheMapComes)
{
    InsertCard();
    Open();
    Run(2000);
    core = CKernelObj::GetInstance();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(board->Run({"reverse", "on"}), "OK");
    Run(6000); // the intro ends under the camera's screen
    ASSERT_TRUE(RunUntil([&] {
        return core->Navi().GetNaviMode() == NAVI_READY && core->Screen().nMode == ViewMode::Run;
    })) << "navi-mode "
        << core->Navi().GetNaviMode() << ", mode " << ModeNumber(core->Screen().nMode);
    Run(9000);
    ASSERT_EQ(board->Run({"reverse", "off"}), "OK");
    Run(1000);
    EXPECT_EQ(core->GetShownView(), FID_FM);
    ExpectKeysTaken();
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0; })) << "navigation view " << core->Screen().fidNavi;
    Run(300);
    EXPECT_EQ(core->GetShownView(), FID_NAVI);
}

// The reverse gear while the map shows: the camera's screen comes over it
// (its picture in the camera's plane), and with the gear out the map is
// back at once: the rear view's restoration done (the sources' video no
// longer hidden), the unit's window out of the map's way again.
TEST_F(NaviCardShell, ReverseOverTheMapLeavesTheRearViewOnceAndTheMapComesBack)
{
    InsertCard();
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; }));
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0; }));
    Run(OSD_TIMEOUT + 300);
    ASSERT_FALSE(IsWindowVisible(hwnd));
    ASSERT_EQ(board->Run({"reverse", "on"}), "OK");
    Run(1000);
    EXPECT_NE(frame->IsLayerShown(FID_CAMERAREADY), nullptr);
    EXPECT_TRUE(platform::Screen::Get().HasVideoPlane(sim::CBoard::kCameraPlane));
    EXPECT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 1);
    ASSERT_EQ(board->Run({"reverse", "off"}), "OK");
    Run(1000);
    EXPECT_EQ(frame->IsLayerShown(FID_CAMERAREADY), nullptr);
    EXPECT_FALSE(platform::Screen::Get().HasVideoPlane(sim::CBoard::kCameraPlane));
    EXPECT_FALSE(CRearViewSheet::IsActive());
    EXPECT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 0);
    EXPECT_NE(board->Run({"status"}).find("\nview 3001\n"), std::string::npos);
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

// Once the navigation program runs (it stays running behind the radio), a
// disc pushed into the slot still brings the disc's screen: only a disc
// that comes while the program is being launched is sent back.
TEST_F(NaviCardShell, ADiscPushedInOnceTheNavigationRunsBringsTheDiscScreen)
{
    InsertCard();
    Open();
    Run(8000);
    core = CKernelObj::GetInstance();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(
        RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY && core->Screen().nMode == ViewMode::Run; }));
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0; }));
    Run(1000); // the map has settled: the key now brings the screen back
    const auto backOnTheRadio = [&] { return core->Screen().fidNavi == 0 && core->GetShownView() == FID_FM; };
    for (int presses = 0; presses < 5 && !backOnTheRadio(); ++presses) {
        ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        RunUntil(backOnTheRadio);
    }
    ASSERT_TRUE(backOnTheRadio()) << "navigation view " << core->Screen().fidNavi;

    const std::filesystem::path disc = std::filesystem::path(card.Path()) / "disc";
    ASSERT_TRUE(WriteOneFilmDisc(disc, 20, "kind dvd\ntitle 1 one.mpg\n"));
    ASSERT_EQ(board->Run({"disc", "insert", disc.string()}), "OK");
    WaitUntil(
        [&] {
            Run(100);
            return core->GetShownView() == FID_DVD;
        },
        testwait::kLimit, std::chrono::milliseconds(2));
    EXPECT_EQ(core->GetShownView(), FID_DVD) << board->Run({"disc"});
    EXPECT_EQ(core->Navi().GetNaviMode(), NAVI_READY);
}

} // namespace
