// The 3D menu's display off in the running shell: the unit's main window
// with its kernel frame and CKernelObj on the simulated board, driven the
// way the board console drives it. The menu goes back to the last screen
// and a black cover goes over everything; a touch or the power key takes
// it away, and the unit goes on as before: the console tells what shows,
// the keys act again.
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "platform/gfx/Screen.h"
#include "sim/Board.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DisplayOffShell : public BoardShellFixture {
protected:
    DisplayOffShell() : BoardShellFixture("wren-displayoff") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        OpenAndRun();
    }
    // What the menu queues when its display-off button is pressed.
    void DisplayOff()
    {
        ASSERT_NO_FATAL_FAILURE(ToMenu());
        PushGlobalAction(ACMD_COVERSHOW, AEV_DEFAULT, 0);
        {
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        Run(1000);
    }
    std::string StatusView()
    {
        const std::string status = board->Run({"status"});
        const std::size_t at = status.find("\nview ");
        return at == std::string::npos ? std::string() : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    }
    // The screen black all over: a few points of it.
    static bool ScreenIsBlack()
    {
        for (POINT at : {POINT{400, 240}, POINT{10, 10}, POINT{790, 470}, POINT{731, 38}}) {
            if (platform::Screen::Get().Pixel(at.x, at.y) != 0)
                return false;
        }
        return true;
    }
};

TEST_F(DisplayOffShell, TheCoverBlanksTheScreenAndATouchOrThePowerKeyTakesItAway)
{
    // The ways the cover goes: a touch anywhere, the power key (its press
    // switches the display on again, not the unit off).
    const std::vector<std::vector<std::string>> ways = {
        {"tap", "400", "240"},
        {"key", "mute", "--hold", "2500"},
    };
    for (const std::vector<std::string>& way : ways) {
        SCOPED_TRACE(way[0]);
        ASSERT_NO_FATAL_FAILURE(DisplayOff());
        EXPECT_EQ(StatusView(), "view " + std::to_string(FID_COLORKEYCOVER));
        EXPECT_TRUE(core->Osd().IsColorKeyCoverUp());
        EXPECT_TRUE(ScreenIsBlack());

        ASSERT_EQ(board->Run(way), "OK");
        Run(3000);
        EXPECT_FALSE(core->Osd().IsColorKeyCoverUp());
        EXPECT_EQ(frame->IsLayerShown(FID_COLORKEYCOVER), nullptr);
        // The menu went back to the last screen as the display went off.
        EXPECT_EQ(StatusView(), "view " + std::to_string(FID_FM));
        EXPECT_FALSE(ScreenIsBlack());
    }
    // The keys act again: the mode key opens the source chooser.
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(1000);
    EXPECT_NE(frame->IsLayerShown(FID_MODEPOPUP), nullptr);
}

} // namespace
