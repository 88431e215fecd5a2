// The overlays in the running shell, driven the way the board console
// drives it: the volume box over the navigation map and over the radio,
// gone 1.5 s after the key with the map shown again where it stood, the
// layers a driver opens over the map (the tilt screen, the mode popup) seen
// over it and gone again, and the radio's bar over the map that a seek key
// brings up with the next station for five seconds; the Bluetooth bar
// over the map tells the phone's music once the phone plays.
#include "Lib_cpp/controls/ElementApi.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/FMRadioModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "sim/Board.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

class OverlayShell : public BoardShellFixture {
protected:
    OverlayShell() : BoardShellFixture("wren-overlayshell", 20) {}
    void SetUp() override
    {
        CExDeviceTilt::ResetState();
        BoardShellFixture::SetUp();
    }
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        CExDeviceTilt::ResetState();
    }
    // The program reports from its own thread: runs the unit until the
    // condition holds, bounded in real time.
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            Run(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The unit started with the navigation card in, the map asked for.
    void StartWithTheMap()
    {
        ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        ASSERT_TRUE(RunUntil([&] { return core->GetNaviMode() == NAVI_READY; })) << "navi-mode " << core->GetNaviMode();
        // The radio runs after the intro; the AV/NAVI key brings the map.
        ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return core->GetFidNavi() > 0; })) << "navigation view " << core->GetFidNavi();
        Run(1000);
        // The radio's bar that came up with the map has gone again.
        Run(OSD_TIMEOUT);
    }
    // A line of the console's status ("view 3001").
    std::string Status(const std::string& name)
    {
        const std::string status = board->Run({"status"});
        const std::size_t at = status.find("\n" + name + " ");
        return at == std::string::npos ? std::string() : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    }
    bool BoxShown() const { return frame->IsLayerShown(FID_VOLUME) != nullptr; }
    // Whether the OSD bar's child of that id is there and not hidden.
    bool BarShows(int id)
    {
        COverlaySheet* osd = core->GetOsdLayer();
        IxElement* child = osd ? osd->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr) : nullptr;
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // The volume key (held 100 ms): the box opens, the console tells the
    // step; it is still there 1 s after the key and gone 1.5 s after it.
    void VolumeKeyOpensTheBoxForOneAndAHalfSeconds()
    {
        ASSERT_EQ(board->Run({"key", "vol-up", "--hold", "100"}), "OK");
        Run(100);
        ASSERT_TRUE(BoxShown());
        const int step = core->GetModelCenter()->GetVolumeStep(ZONE_MAIN);
        EXPECT_EQ(Status("volume").rfind("volume " + std::to_string(step) + " ", 0), 0u) << Status("volume");
        Run(900);
        EXPECT_TRUE(BoxShown());
        Run(600);
        EXPECT_FALSE(BoxShown());
    }

    TempFolder card{"wren-overlayshell-card"};
};

TEST_F(OverlayShell, TheVolumeBoxOverTheMapGoesAndTheMapShowsWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    const screenshot::Image map = screenshot::CaptureScreen();
    ASSERT_NO_FATAL_FAILURE(VolumeKeyOpensTheBoxForOneAndAHalfSeconds());
    EXPECT_EQ(Status("view"), "view " + std::to_string(core->GetFidNavi()));
    Run(200);
    EXPECT_TRUE(screenshot::Compare(screenshot::CaptureScreen(), map).count == 0);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("MapAfterTheBox"));
}

TEST_F(OverlayShell, TheVolumeBoxOverTheRadio)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(core->GetShownView(), FID_FM);
    ASSERT_NO_FATAL_FAILURE(VolumeKeyOpensTheBoxForOneAndAHalfSeconds());
    EXPECT_EQ(Status("view"), "view " + std::to_string(FID_FM));
}

TEST_F(OverlayShell, TheTiltScreenAndTheModePopupShowOverTheMap)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    const screenshot::Image map = screenshot::CaptureScreen();
    const struct {
        const char* key;
        int layer;
        const char* shot;
    } rows[] = {{"tilt", FID_TILTSCREEN, "TiltOverTheMap"}, {"sw-mode", FID_MODEPOPUP, "ModePopupOverTheMap"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        ASSERT_EQ(board->Run({"key", row.key}), "OK");
        Run(600);
        ASSERT_NE(frame->IsLayerShown(row.layer), nullptr);
        EXPECT_EQ(Status("view"), "view " + std::to_string(row.layer));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_TRUE(screenshot::ScreenMatchesReference(row.shot));
        // The same key closes the tilt screen; the mode popup closes by
        // itself after five seconds.
        if (row.layer == FID_TILTSCREEN) {
            ASSERT_EQ(board->Run({"key", row.key}), "OK");
        }
        Run(6000);
        EXPECT_EQ(frame->IsLayerShown(row.layer), nullptr);
        EXPECT_EQ(Status("view"), "view " + std::to_string(core->GetFidNavi()));
        const screenshot::Difference left = screenshot::Compare(screenshot::CaptureScreen(), map);
        EXPECT_EQ(left.count, 0u) << left.box.left << "," << left.box.top << " " << left.box.right << ","
                                  << left.box.bottom;
    }
}

TEST_F(OverlayShell, TheSeekKeyOverTheMapShowsTheNextStationOnTheRadiosBarForFiveSeconds)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    COverlaySheet* osd = core->GetOsdLayer();
    ASSERT_NE(osd, nullptr);
    ASSERT_FALSE(osd->IsShown());
    ASSERT_EQ(osd->GetPage(), FID_FM);
    auto* fm = dynamic_cast<CFmAmRadioModel*>(core->GetModelCenter()->FindModel(MODELID_FM));
    ASSERT_NE(fm, nullptr);
    const int before = fm->GetFrequency();
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    Run(1000);
    EXPECT_TRUE(osd->IsShown());
    EXPECT_NE(fm->GetFrequency(), before);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("RadioBarAfterTheSeekKey"));
    Run(3500);
    EXPECT_TRUE(osd->IsShown());
    Run(1000);
    EXPECT_FALSE(osd->IsShown());
}

TEST_F(OverlayShell, ThePhoneStartingToPlayOverTheMapShowsBluetoothMusicOnItsBar)
{
    ASSERT_EQ(board->Run({"phone", "pair", "Galaxy"}), "OK");
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    // The Bluetooth screen becomes the source; back on the map its bar says
    // the phone is there but plays nothing.
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Status("view") == "view " + std::to_string(FID_BLUETOOTH); }));
    ASSERT_TRUE(RunUntil([&] { return Status("phone").find("connected") != std::string::npos; })) << Status("phone");
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->GetOsdLayer()->IsShown(); }));
    EXPECT_EQ(core->GetOsdLayer()->GetPage(), FID_BLUETOOTH);
    EXPECT_TRUE(BarShows(OSDBAR_BTPHONE));
    EXPECT_FALSE(BarShows(OSDBAR_BTMUSIC));

    // The phone plays: the bar says so while it is still up.
    ASSERT_EQ(board->Run({"phone", "play"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return BarShows(OSDBAR_BTMUSIC); })) << Status("phone");
    EXPECT_FALSE(BarShows(OSDBAR_BTPHONE));
    EXPECT_TRUE(core->GetOsdLayer()->IsShown());
    EXPECT_EQ(Status("view"), "view " + std::to_string(core->GetFidNavi()));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("BluetoothMusicOverTheMap"));
}

} // namespace
