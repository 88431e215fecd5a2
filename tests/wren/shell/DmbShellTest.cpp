// The DMB screen end to end in the running shell on the simulated board:
// the phone paired and the card with the navigation program in before the
// unit starts, the DMB screen scanned with KBS1 and MBC on the air.
//
// The screen's PIP button brings the map at the left and the DMB page at
// the right, the picture inside the page's window at (400, 90), 400 x 300,
// as it stays when the page steps to the next channel; the page's
// full-screen button brings the DMB screen back with the picture at the
// size it had there.
//
// A ringing call switches its own input in over the television's, so
// nothing of the picture comes: the screen keeps its control bar over the
// dark picture area, and the picture and its sound come back when the call
// ends.
//
// Beside the map again, a module reset brings the page's reset popup for
// its 12 s, after which the channel comes on again; a call ringing beside
// the map takes the picture while it lasts, and the picture is back in the
// page's window when the call ends.
//
// One case: the DMB module's link lives on from one start of the unit to
// the next in the same process.
#include "Source/base/ShellIds.h"
#include "Source/models/DMBModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/overlays/BroadcastPIP.h"
#include "Source/ui/BroadcastVideoPanel.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/shell/BluetoothShellFixture.h"
#include "tests/wren/shell/DmbShellSteps.h"

#include <gtest/gtest.h>

namespace {

class DmbShell : public DmbShellSteps<BluetoothShellFixture> {
protected:
    DmbShell() : DmbShellSteps<BluetoothShellFixture>("wren-dmbshell") {}
    void BeforeStart() override { ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK"); }
    bool PageShown()
    {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        return layer && layer->IsShown() && layer->GetPage() == FID_DMB
            && dynamic_cast<CBroadcastPIP*>(layer->GetActivePage()) != nullptr;
    }
    CBroadcastPIP* Page()
    {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        return layer && layer->GetPage() == FID_DMB ? dynamic_cast<CBroadcastPIP*>(layer->GetActivePage()) : nullptr;
    }
    CBroadcastVideoPanel* PicturePage()
    {
        return dynamic_cast<CBroadcastVideoPanel*>(
            frame->FindElement(IXFIND_ID, BDC_PICTUREPAGE, nullptr, frame, frame));
    }
    bool BarShown()
    {
        IxElement* bar = frame->FindElement(IXFIND_ID, BDC_CONTROLBAR, nullptr, frame, frame);
        return bar && !bar->HasFlag(IXF_HIDDEN);
    }
    // Where the model puts the picture now, and its size mode.
    static RadioRect Picture()
    {
        RadioRect rect{};
        if (CDMBModel* model = GetDMBModel()) {
            model->Video().GetVideoRect(&rect);
            model->Release();
        }
        return rect;
    }
    static int VideoMode()
    {
        CDMBModel* model = GetDMBModel();
        const int mode = model ? model->Video().GetVideoMode() : -1;
        if (model)
            model->Release();
        return mode;
    }
};

TEST_F(DmbShell, ThePictureBesideTheMapAndUnderACall)
{
    ASSERT_TRUE(Until([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_TRUE(RunUntil([&] { return Status(2) == 4; })) << "connection summary " << Status(2);
    ASSERT_NO_FATAL_FAILURE(OpenDmbOnTheAir());
    const int mode = VideoMode();
    const RadioRect full = Picture();

    // The PIP button: the map at the left, the picture in the page's window.
    DmbShellSteps::Tap(661 + 70, 75 + 33, 3000);
    ASSERT_TRUE(Until([&] { return PageShown() && core->Screen().fidNavi > 0; }))
        << BoardStatus() << " navi " << core->Screen().fidNavi;
    Run(3000);
    const RadioRect window = Picture();
    EXPECT_EQ(window.left, 400);
    EXPECT_EQ(window.top, 90);
    EXPECT_EQ(window.right, 800);
    EXPECT_EQ(window.bottom, 390);
    EXPECT_TRUE(StatusHas("dmb picture KBS1")) << BoardStatus();
    EXPECT_TRUE(MapScreenMatchesReference("BesideTheMap"));

    // The next channel from the page: its picture in the same window.
    DmbShellSteps::Tap(PIP_X + 167 + 39, 405 + 29);
    ASSERT_TRUE(Until([&] { return StatusHas("dmb picture MBC"); })) << BoardStatus();
    Run(3000);
    EXPECT_TRUE(MapScreenMatchesReference("NextChannelBesideTheMap"));

    // The full-screen button: the DMB screen, the picture at its old size.
    DmbShellSteps::Tap(PIP_X + 269 + 62, 407 + 27);
    ASSERT_TRUE(Until([&] { return core->GetShownView() == FID_DMB && core->Screen().fidNavi == 0; }))
        << BoardStatus() << " navi " << core->Screen().fidNavi;
    Run(8000);
    EXPECT_EQ(VideoMode(), mode);
    const RadioRect back = Picture();
    EXPECT_EQ(back.left, full.left);
    EXPECT_EQ(back.top, full.top);
    EXPECT_EQ(back.right, full.right);
    EXPECT_EQ(back.bottom, full.bottom);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("BackOnTheFullScreen"));

    // A call rings once the control bar has hidden: nothing of the picture
    // comes, the screen keeps its bar over the dark picture area.
    Run(8000);
    ASSERT_FALSE(BarShown());
    ASSERT_EQ(board->Run({"phone", "ring", "01012345678"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }));
    Run(8000);
    EXPECT_EQ(core->GetShownView(), FID_DMB);
    EXPECT_TRUE(StatusHas("dmb picture black")) << BoardStatus();
    ASSERT_NE(PicturePage(), nullptr);
    EXPECT_FALSE(PicturePage()->ShowsVideo());
    EXPECT_TRUE(BarShown());

    // The call ends: the picture and its sound are back and the bar hides
    // again.
    ASSERT_EQ(board->Run({"phone", "hangup"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popup() == nullptr && StatusHas("dmb sound MBC"); })) << BoardStatus();
    Run(8000);
    EXPECT_TRUE(StatusHas("dmb picture MBC")) << BoardStatus();
    EXPECT_TRUE(PicturePage()->ShowsVideo());
    EXPECT_FALSE(BarShown());

    // Beside the map again: a touch brings the bar, its PIP button the map.
    DmbShellSteps::Tap(300, 300);
    ASSERT_TRUE(Until([&] { return BarShown(); }));
    DmbShellSteps::Tap(661 + 70, 75 + 33, 3000);
    ASSERT_TRUE(Until([&] { return PageShown() && core->Screen().fidNavi > 0; })) << BoardStatus();

    // The module echoes another channel to the next tune and is reset: the
    // page's reset popup, which goes again 12 s later.
    ASSERT_EQ(board->Run({"dmb", "fault", "noecho"}), "OK");
    DmbShellSteps::Tap(PIP_X + 10 + 39, 405 + 29);
    ASSERT_TRUE(Until([&] { return Page() && Page()->IsResetShown(); })) << BoardStatus();
    ASSERT_EQ(board->Run({"dmb", "fault", "none"}), "OK");
    ASSERT_TRUE(Until([&] { return Page() && !Page()->IsResetShown(); })) << BoardStatus();
    ASSERT_TRUE(Until([&] { return StatusHas("dmb picture KBS1") || StatusHas("dmb picture MBC"); })) << BoardStatus();

    // A call rings beside the map: nothing of the picture comes while it
    // lasts; hung up, the picture is back in the page's window.
    ASSERT_EQ(board->Run({"phone", "ring", "01012345678"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }));
    ASSERT_TRUE(Until([&] { return StatusHas("dmb picture black"); })) << BoardStatus();
    EXPECT_TRUE(PageShown());
    ASSERT_EQ(board->Run({"phone", "hangup"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popup() == nullptr; }));
    ASSERT_TRUE(Until([&] { return StatusHas("dmb picture KBS1") || StatusHas("dmb picture MBC"); })) << BoardStatus();
    EXPECT_TRUE(PageShown());
    const RadioRect after = Picture();
    EXPECT_EQ(after.left, 400);
    EXPECT_EQ(after.top, 90);
    EXPECT_EQ(after.right, 800);
    EXPECT_EQ(after.bottom, 390);
}

// The PIP left by the AV/NAVI key (not its full-screen button): the DMB
// screen comes back with the picture at the size it had there, and the
// board's capture port fills the whole screen again; FM and DMB again keep
// it so.
TEST_F(DmbShell, ThePictureBesideTheMapThenTheMapKeyGivesItTheWholeScreenAgain)
{
    ASSERT_TRUE(Until([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_NO_FATAL_FAILURE(OpenDmbOnTheAir());
    const RadioRect full = Picture();
    const auto region = [&](const std::string& want) {
        return board->Run({"video"}).find("\nregion " + want + "\n") != std::string::npos;
    };
    ASSERT_TRUE(Until([&] { return region("0 0 800 480"); })) << board->Run({"video"});
    DmbShellSteps::Tap(661 + 70, 75 + 33, 3000);
    ASSERT_TRUE(Until([&] { return PageShown() && core->Screen().fidNavi > 0; }))
        << BoardStatus() << " navi " << core->Screen().fidNavi;
    ASSERT_TRUE(Until([&] { return region("400 90 400 300"); })) << board->Run({"video"});

    const auto wholeAgain = [&] {
        const RadioRect now = Picture();
        return now.left == full.left && now.top == full.top && now.right == full.right && now.bottom == full.bottom
            && region("0 0 800 480");
    };
    const auto onThePage = [&] { return core->GetShownView() == FID_DMB && core->Screen().fidNavi == 0; };
    for (int presses = 0; presses < 3 && !onThePage(); ++presses) {
        Console({"key", "av-navi"}, 0);
        Until(onThePage);
    }
    ASSERT_TRUE(onThePage()) << BoardStatus();
    EXPECT_TRUE(Until(wholeAgain)) << board->Run({"video"});

    PushGlobalAction(FID_FM, AEV_DEFAULT, 0);
    ASSERT_TRUE(Until([&] { return core->GetShownView() == FID_FM; })) << BoardStatus();
    PushGlobalAction(FID_DMB, AEV_DEFAULT, 0);
    ASSERT_TRUE(Until([&] { return core->GetShownView() == FID_DMB && StatusHas("dmb picture KBS1"); }))
        << BoardStatus();
    EXPECT_TRUE(Until(wholeAgain)) << board->Run({"video"});
}

} // namespace
