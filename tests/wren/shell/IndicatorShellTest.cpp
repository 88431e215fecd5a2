// The indicator bar of the screens in the running shell: a card put in
// before a screen is first opened shows on that screen's bar, as on the bar
// of the screen that saw it come; a phone connected before the unit starts
// shows once the Bluetooth bridge has found it.
#include "Lib_cpp/controls/Element.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/StatusCodes.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class IndicatorShell : public BoardShellFixture {
protected:
    IndicatorShell() : BoardShellFixture("wren-indicator-shell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    }
    void Console(const std::vector<std::string>& words, int ms)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(ms);
    }
    // Whether the bar of the screen shows the icon.
    bool Shows(int view, int icon)
    {
        IxElement* screen = frame->FindElement(IXFIND_ID, view, nullptr, frame, frame);
        IxElement* child = screen ? screen->FindElement(IXFIND_ID, icon, nullptr, nullptr, nullptr) : nullptr;
        return child && !child->HasFlag(IXF_HIDDEN);
    }
};

TEST_F(IndicatorShell, ACardInBeforeAScreenOpensShowsOnItsBar)
{
    TempFolder card{"wren-indicator-card"};
    std::filesystem::create_directories(std::filesystem::path(card.Path()) / "Music");
    std::ofstream(std::filesystem::path(card.Path()) / "Music" / "song.mp3") << "ID3";
    Console({"card", "insert", "sd1", card.Path()}, 3000);
    ASSERT_EQ(core->GetShownView(), FID_FM);
    EXPECT_TRUE(Shows(FID_FM, IBAR_SD1));

    // Screens first opened now, from the source chooser.
    const struct {
        int view;
        int x, y; // its button on the chooser
    } screens[] = {{FID_BLUETOOTH, 670, 172}, {FID_AM, 130, 308}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.view);
        Console({"key", "sw-mode"}, 1000);
        Console({"tap", std::to_string(s.x), std::to_string(s.y)}, 2000);
        ASSERT_EQ(core->GetShownView(), s.view);
        EXPECT_TRUE(Shows(s.view, IBAR_SD1));
        EXPECT_FALSE(Shows(s.view, IBAR_SD2));
    }
}

class IndicatorPhoneShell : public BluetoothShellFixture {
protected:
    IndicatorPhoneShell() : BluetoothShellFixture("wren-indicator-phone") {}
};

TEST_F(IndicatorPhoneShell, APhoneConnectedBeforeTheStartShowsOnTheBar)
{
    // The bridge's start-up finds the phone connected.
    ASSERT_TRUE(RunUntil([&] { return Status(2) == 4; })) << "connection summary " << Status(2);
    Run(500);
    ASSERT_EQ(core->GetShownView(), FID_FM);
    IxElement* screen = frame->FindElement(IXFIND_ID, FID_FM, nullptr, frame, frame);
    ASSERT_NE(screen, nullptr);
    IxElement* icon = screen->FindElement(IXFIND_ID, IBAR_BLUETOOTH, nullptr, nullptr, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->HasFlag(IXF_HIDDEN));
}

} // namespace
