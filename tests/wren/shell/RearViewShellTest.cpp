// The rear view in the running shell: the unit's main window with its
// kernel frame and CKernelObj on the simulated board, driven the way the
// board console drives it ("reverse on", "reverse off"). The gear's message
// makes the camera present; the device table mounts it one settle interval
// (500 ms) later, and the drain that follows brings the rear-view screen up
// as the top layer. The gear out takes it away again at once, with the
// screen before it back.
#include "Source/base/ShellIds.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/ui/GateUiLayer.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Screen.h"
#include "sim/Board.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kCameraView = FID_CAMERAREADY;
constexpr int kSettleMs = 500; // the camera's row of the device table

class RearViewShell : public BoardShellFixture {
protected:
    RearViewShell() : BoardShellFixture("wren-rearshell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        // The intro runs to its end and the unit runs (unless the test
        // runs it itself).
        const bool introRuns = !std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                    .starts_with("DuringTheIntro");
        if (introRuns) {
            OpenAndRun();
            ToMenu();
        } else {
            Open();
            core = CKernelObj::GetInstance();
        }
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        CRearViewSheet::Restore();
    }
    // The board's message handled, then one drain of the kernel's queue.
    void Gear(const char* state)
    {
        ASSERT_EQ(board->Run({"reverse", state}), "OK");
        Pump();
        Drain();
    }
    void Drain()
    {
        IxBusyScope busy(frame);
        frame->DrainEventQueue();
    }
    // The manual clock moved on to the end of the camera's settle interval;
    // the timers' messages handled, then one drain.
    void Settle(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        Pump();
        Drain();
    }
    IxElement* TopLayer() const
    {
        const IxArray<IxLayerEntry>& layers = frame->Layers();
        return layers.Count() > 0 ? layers[layers.Count() - 1].pView : nullptr;
    }
};

TEST_F(RearViewShell, ReverseGearBringsTheRearViewUpAndTakesItAway)
{
    const int before = core->GetActiveView();
    const IxElement* beforeTop = TopLayer();
    // Twice: the second camera view is painted whole as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Gear("on");
        Settle(kSettleMs - 10);
        EXPECT_EQ(frame->IsLayerShown(kCameraView), nullptr);
        Settle(10);
        IxElement* top = TopLayer();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->GetId(), kCameraView);
        EXPECT_NE(dynamic_cast<CRearViewSheet*>(top), nullptr);
        EXPECT_EQ(core->Power().GetCameraView(), kCameraView);
        // Painted through its own window: the caption over the colour key,
        // through which the camera's picture shows.
        Pump();
        EXPECT_TRUE(platform::Screen::Get().HasVideoPlane(sim::CBoard::kCameraPlane));
        const std::uint16_t picture = platform::Screen::Get().Pixel(400, 300);
        EXPECT_NE(picture, platform::kColorKey565);
        const std::uint16_t caption = platform::Screen::Get().Pixel(135, 23);
        EXPECT_NE(caption, platform::kColorKey565);
        EXPECT_NE(caption, picture);
        // While the camera shows, the voice key does nothing.
        {
            platform::DebugCapture log;
            ASSERT_EQ(board->Run({"key", "voice"}), "OK");
            Pump();
            EXPECT_FALSE(log.Contains("NEC_MSG_HK_VOICE")) << log.Text();
        }

        Gear("off");
        EXPECT_FALSE(platform::Screen::Get().HasVideoPlane(sim::CBoard::kCameraPlane));
        EXPECT_EQ(frame->IsLayerShown(kCameraView), nullptr);
        EXPECT_EQ(core->Power().GetCameraView(), 0);
        EXPECT_EQ(core->GetActiveView(), before);
        EXPECT_EQ(TopLayer(), beforeTop);
        CRearViewSheet::Leave(); // no navigation program: its restoration waits
    }
}

// The gear goes in while the intro shows: the camera stays the top layer,
// with its picture and caption, when the intro ends and the first screen
// comes up under it.
TEST_F(RearViewShell, DuringTheIntroTheCameraStaysOnTopOfTheFirstScreen)
{
    Run(2000);
    ASSERT_NE(core->Screen().nMode, ViewMode::Run);
    Gear("on");
    Settle(kSettleMs);
    ASSERT_NE(frame->IsLayerShown(kCameraView), nullptr);
    Run(6000);
    ASSERT_EQ(core->Screen().nMode, ViewMode::Run);
    IxElement* top = TopLayer();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetId(), kCameraView);
    EXPECT_FALSE(gate::GetGateUILayerFlag());
    EXPECT_FALSE(frame->GetState() & IXFS_PAINTLOCK);
    Pump();
    EXPECT_TRUE(platform::Screen::Get().HasVideoPlane(sim::CBoard::kCameraPlane));
    const std::uint16_t picture = platform::Screen::Get().Pixel(400, 300);
    EXPECT_NE(picture, platform::kColorKey565);
    EXPECT_NE(picture, 0);
    const std::uint16_t caption = platform::Screen::Get().Pixel(135, 23);
    EXPECT_NE(caption, picture);
    // The board's status names it, though its window is the top one of the
    // unit's class.
    EXPECT_NE(board->Run({"status"}).find("\nview 5401\n"), std::string::npos) << board->Run({"status"});
    Gear("off");
    EXPECT_EQ(frame->IsLayerShown(kCameraView), nullptr);
    CRearViewSheet::Leave();
}

TEST_F(RearViewShell, TheViewUnderTheCameraFinishesTheRestoration)
{
    Gear("on");
    Settle(kSettleMs);
    ASSERT_NE(frame->IsLayerShown(kCameraView), nullptr);
    ASSERT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 1);
    // No navigation program, whose window would end it: the view shown
    // again ends the restoration, and the source's video comes back.
    Gear("off");
    EXPECT_FALSE(CRearViewSheet::IsActive());
    EXPECT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 0);
}

TEST_F(RearViewShell, ExternalNoticeFinishesAPendingRestoration)
{
    Gear("on");
    Settle(kSettleMs);
    ASSERT_NE(frame->IsLayerShown(kCameraView), nullptr);
    // The camera's layer taken away by itself, not by the gear: the
    // restoration waits for the navigation program's window.
    frame->PopLayer(kCameraView);
    ASSERT_TRUE(CRearViewSheet::IsActive());
    ASSERT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 1);
    SendMessageW(hwnd, g_uIxNotifyAction, static_cast<WPARAM>(IXA_WINDOWNOTICE | IXNOTICE_EXTERNAL << 16), 0);
    EXPECT_FALSE(CRearViewSheet::IsActive());
    EXPECT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 0);
}

// A restoration left pending is ended once, by whichever comes first of
// the view-activated step and the main window's external notice; the other
// finds nothing to do. The debug output tells which ended it.
TEST_F(RearViewShell, APendingRestorationEndsOnceByTheStepOrTheNotice)
{
    const auto step = [&] {
        {
            IxBusyScope busy(frame);
            core->ViewIsActivated(kViewActivatedScreen);
        }
        Pump();
        Drain();
    };
    const auto notice = [&] {
        SendMessageW(hwnd, g_uIxNotifyAction, static_cast<WPARAM>(IXA_WINDOWNOTICE | IXNOTICE_EXTERNAL << 16), 0);
    };
    struct Case {
        const char* first;
        std::function<void()> runFirst;
        std::function<void()> runSecond;
        const char* line;
    };
    const Case cases[] = {
        {"the step", step, notice, "[CKernelObj] ViewActivated() : rear view left"},
        {"the notice", notice, step, "[CMainWnd] OnExternalNotice() : rear view left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Gear("on");
        Settle(kSettleMs);
        ASSERT_NE(frame->IsLayerShown(kCameraView), nullptr);
        frame->PopLayer(kCameraView); // the camera's layer gone without the gear
        ASSERT_TRUE(CRearViewSheet::IsActive());
        ASSERT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 1);
        platform::DebugCapture log;
        c.runFirst();
        EXPECT_FALSE(CRearViewSheet::IsActive());
        c.runSecond();
        EXPECT_EQ(core->GetCenter().Sources().GetHideVideoCount(), 0);
        int left = 0;
        for (const std::string& line : log.Lines())
            left += line.find("rear view left") != std::string::npos ? 1 : 0;
        EXPECT_EQ(left, 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        Gear("off");
        Pump();
        Drain();
    }
}

} // namespace
