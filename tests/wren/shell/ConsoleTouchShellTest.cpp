// Touches and keys from the board console in the running shell: the
// buttons a person reaches by touch still answer after the hard keys that
// open popups or pages, and the source chooser takes the unit to the
// source's screen.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/Sheet.h"
#include "Source/base/ShellIds.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ConsoleTouch : public BoardShellFixture {
protected:
    ConsoleTouch() : BoardShellFixture("wren-console-touch") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    }
    void Console(const std::vector<std::string>& words, int ms = 500)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(ms);
    }
    void Tap(int x, int y, int ms = 500) { Console({"tap", std::to_string(x), std::to_string(y)}, ms); }
    IxSheet* Screen(int view)
    {
        return dynamic_cast<IxSheet*>(frame->FindElement(IXFIND_ID, view, nullptr, frame, frame));
    }
};

TEST_F(ConsoleTouch, TheScreenTakesTouchesAgainOnceTheAvKeyIsLetGo)
{
    // Without the navigation card the key shows the card message, which
    // goes by itself; the key itself is held only while it is down.
    ASSERT_EQ(core->GetShownView(), FID_FM);
    Console({"key", "av-navi"}, 4000);
    EXPECT_FALSE(IsLayerShown(FID_SDSLOTPOPUP));
    EXPECT_EQ(frame->GetHeldKey(), 0);
    Tap(731, 38); // the radio's mode button
    Run(3000);
    EXPECT_EQ(core->GetShownView(), FID_GATE);
}

} // namespace
