// The AUX screen in the running shell, driven through the board's console.
// The AUX PIP: with the navigation program's card in and the AUX input showing a still
// picture, the AUX screen's PIP button brings the map at the left and the
// AUX picture at (400, 90) 400 x 300 at the right; the park brake released
// covers the picture and set again uncovers it; the PIP's full-screen
// button brings the AUX screen back; the map key gives the AUX screen its
// whole picture and, pressed again, brings the whole picture back into the
// box. A capture graph that cannot be built
// leaves the page without a picture, never with the colour key.
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/AuxPIP.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPDrivePanel.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// Colour bars, the same in every frame: whichever frame shows, the screen
// is the same.
void Bars(int, std::uint8_t* rgb, int width, int height)
{
    static const std::uint32_t kBars[]
        = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = kBars[x * 8 / width];
            std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8),
            p[2] = static_cast<std::uint8_t>(c);
        }
}

// A short film of the bars for the AUX input.
bool WriteStill(const std::string& path)
{
    platform::media::MediaWriteSpec still;
    still.container = "avi";
    still.videoCodec = "mjpeg";
    still.width = 160;
    still.height = 120;
    still.frames = 10;
    still.picture = Bars;
    std::string error;
    const bool written = platform::media::WriteMedia(path, still, &error);
    EXPECT_TRUE(written) << error;
    return written;
}

// The AUX screen's PIP button (on its control panel while the picture
// shows), and the PIP's full-screen button.
constexpr POINT kPipButton{535 + 62, 11 + 27};
constexpr POINT kPipFullScreen{PIP_X + 269 + 62, 407 + 27};

class AuxPIPShell : public BoardShellFixture {
protected:
    AuxPIPShell() : BoardShellFixture("wren-auxpipshell") {}
    std::string Tap(POINT at) { return board->Run({"tap", std::to_string(at.x), std::to_string(at.y)}); }
    std::string Video() { return board->Run({"video"}); }
    // The AUX PIP when the layer shows it.
    CAuxPIP* Pip()
    {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        if (!layer || !layer->IsShown() || layer->GetPage() != FID_AUX)
            return nullptr;
        return dynamic_cast<CAuxPIP*>(layer->GetActivePage());
    }
    bool Covered()
    {
        CAuxPIP* pip = Pip();
        CPIPDrivePanel* cover = pip ? pip->GetCover() : nullptr;
        return cover && cover->IsCoverShown();
    }

    // The AUX screen with the bars, then its PIP button: the map at the
    // left, the AUX picture in the PIP's box at the right.
    void ToPip()
    {
        ASSERT_TRUE(WriteStill(unit.Host("NAND") + "/aux.avi"));
        ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
        ASSERT_EQ(board->Run({"aux", "file", "/NAND/aux.avi"}), "OK");
        ASSERT_EQ(board->Run({"aux", "on"}), "OK");
        PushGlobalAction(FID_AUX, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_AUX) && Video().find("plane on") != std::string::npos; }))
            << board->Run({"status"}) << Video();

        // A touch brings the control panel over the picture; its PIP
        // button: the map at the left, the AUX picture at the right.
        ASSERT_EQ(Tap(kPipButton), "OK");
        Run(300);
        if (!Pip()) {
            ASSERT_EQ(Tap(kPipButton), "OK");
        }
        ASSERT_TRUE(RunUntil([&] { return Pip() != nullptr && core->Screen().fidNavi > 0 && InTheBox(); }))
            << board->Run({"status"}) << Video() << " navi " << core->Screen().fidNavi;
    }
    bool InTheBox() { return Video().find("region 400 90 400 300\nplane on") != std::string::npos; }

    TempFolder card{"wren-auxpipshell-card"};
};

TEST_F(AuxPIPShell, TheAuxPictureBesideTheMapCoveredWhileDrivingAndBack)
{
    ASSERT_NO_FATAL_FAILURE(ToPip());
    Run(200);
    EXPECT_TRUE(MapScreenMatchesReference("BesideTheMap"));

    // Driving: the cover over the picture; parked: the picture again.
    ASSERT_EQ(board->Run({"park", "off"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Covered(); }));
    ASSERT_EQ(board->Run({"park", "on"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Pip() != nullptr && !Covered(); }));

    // The full-screen button: the AUX screen again, the map gone.
    ASSERT_EQ(Tap(kPipFullScreen), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_AUX) && Pip() == nullptr && core->Screen().fidNavi == 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
}

// The PIP left by the map key and shown again by it: the AUX screen with
// the whole picture, then the PIP with the whole picture made small in its
// box again (not the part of the full-size picture that lies behind it).
TEST_F(AuxPIPShell, TheMapKeyTwiceBringsTheWholePictureBackIntoTheBox)
{
    ASSERT_NO_FATAL_FAILURE(ToPip());
    ASSERT_TRUE(PressUntil("av-navi", [&] { return Shows(FID_AUX) && core->Screen().fidNavi == 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
    EXPECT_TRUE(RunUntil([&] { return Video().find("region 0 0 800 480\nplane on") != std::string::npos; })) << Video();

    ASSERT_TRUE(PressUntil("av-navi", [&] { return Pip() != nullptr && core->Screen().fidNavi > 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
    EXPECT_TRUE(RunUntil([&] { return InTheBox(); })) << Video();
    Run(200);
    // As the PIP button brought it.
    EXPECT_TRUE(MapScreenMatchesReference("BesideTheMap"));
}

} // namespace

namespace {

class AuxFaultShell : public BoardShellFixture {
protected:
    AuxFaultShell() : BoardShellFixture("wren-auxfaultshell") {}
    // How many of the screen's pixels are the colour key.
    static int KeyPixels()
    {
        const screenshot::Image screen = screenshot::CaptureScreen();
        int count = 0;
        for (std::uint32_t pixel : screen.pixels)
            count += (pixel & 0xFFFFFF) == 0xF800F8 ? 1 : 0;
        return count;
    }
};

// A capture graph that cannot be built (no capture filter, or pins that
// do not connect) leaves the AUX page without a picture, never with the
// colour key the picture would stand behind.
TEST_F(AuxFaultShell, AGraphThatCannotBeBuiltNeverShowsTheColourKey)
{
    ASSERT_TRUE(WriteStill(unit.Host("NAND") + "/aux.avi"));
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"aux", "file", "/NAND/aux.avi"}), "OK");
    for (const char* fault : {"nofilter", "nopins"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(board->Run({"video", "fault", fault}), "OK");
        ASSERT_EQ(board->Run({"aux", "on"}), "OK");
        PushGlobalAction(FID_AUX, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_AUX); })) << board->Run({"status"});
        Run(3000);
        EXPECT_EQ(KeyPixels(), 0) << board->Run({"video"});
        PushGlobalAction(FID_FM, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_FM); })) << board->Run({"status"});
    }
}

} // namespace
