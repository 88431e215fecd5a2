// The tuner sources beside the map in the running shell, driven through the
// board's console: with the navigation program on the card, the FM
// screen's PIP button brings the map at the left and the FM page at the
// right; the page's seek-up button tunes the next station the automatic
// store found and the sound follows; its full-screen button brings the FM
// screen back.
#include "Lib_cpp/controls/TextLabel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/overlays/RadioPIP.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/RadioCodes.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class TunerPIPShell : public BoardShellFixture {
protected:
    TunerPIPShell() : BoardShellFixture("wren-tunerpipshell") {}
    void Console(const std::vector<std::string>& words, int ms = 500)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(ms);
    }
    void Tap(int x, int y, int ms = 1500) { Console({"tap", std::to_string(x), std::to_string(y)}, ms); }
    std::string Status() { return board->Run({"status"}); }
    bool Shows(int view) { return Status().find("view " + std::to_string(view)) != std::string::npos; }
    bool Sounds(const std::string& what) { return Status().find("radio sound " + what) != std::string::npos; }
    // The tuner page when the layer shows it.
    CRadioPIP* Pip(int page)
    {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        if (!layer || !layer->IsShown() || layer->GetPage() != page)
            return nullptr;
        return dynamic_cast<CRadioPIP*>(layer->GetActivePage());
    }
    std::string Frequency(CRadioPIP* pip)
    {
        auto* label = dynamic_cast<IxTextLabel*>(pip->FindElement(IXFIND_ID, RVC_FREQUENCY, nullptr, pip, pip));
        std::string out;
        for (const char16_t* p = label ? label->GetText().Text() : u""; *p; ++p)
            out.push_back(static_cast<char>(*p));
        return out;
    }

    TempFolder card{"wren-tunerpipshell-card"};
};

TEST_F(TunerPIPShell, FmBesideTheMapSeeksToTheNextStationAndBack)
{
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_TRUE(Shows(FID_FM)) << Status();
    Console({"tuner", "stations", "FM", "8910:40:stereo", "9190:30:stereo", "9510:20:mono"});
    // The automatic store finds the three; the strongest plays.
    Tap(730, 311, 3000);
    ASSERT_TRUE(RunUntil([&] { return Sounds("FM 8910"); })) << Status();

    // The PIP button: the map at the left, the FM page at the right.
    Tap(661 + 70, 75 + 33);
    ASSERT_TRUE(RunUntil([&] { return Pip(FID_FM) != nullptr && core->Screen().fidNavi > 0; }))
        << Status() << " navi " << core->Screen().fidNavi;
    EXPECT_EQ(Frequency(Pip(FID_FM)), "89.1");

    // Seek up: the next station found, heard, and shown.
    Tap(PIP_X + 167 + 39, 405 + 29);
    ASSERT_TRUE(RunUntil([&] { return Sounds("FM 9190"); })) << Status();
    ASSERT_NE(Pip(FID_FM), nullptr);
    EXPECT_EQ(Frequency(Pip(FID_FM)), "91.9");

    // The full-screen button: the FM screen again.
    Tap(PIP_X + 269 + 62, 407 + 27);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_FM) && core->Screen().fidNavi == 0; }))
        << Status() << " navi " << core->Screen().fidNavi;
}

} // namespace
