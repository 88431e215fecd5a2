// The console walks on the broadcast screens: DMB's scan, picture and
// sound, its bar over the map, DAB and a scan with nothing on the air.

#include "tests/sim/BoardConsoleFixture.h"

// The DMB screen as a driver reaches it: the source chooser's DMB button,
// the notice of the empty store, the scan, then the first channel's picture
// in the video rectangle and its sound; the seek key steps the channel; the
// unit started again comes back to the channel.
TEST_F(BoardConsole, TheDmbScreenScansAndShowsAndPlaysTheChannelAlsoAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(PlayDmbFromTheChooser());
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
    // The test card fills the video rectangle (the whole screen): its grey
    // bar at the top left, where the screen's own picture is the colour key
    // or the bar's dark background.
    const bool grey = WaitUntil(
        [&] {
            const std::vector<std::uint32_t> rgb = Screenshot("dmb.png");
            const std::uint32_t pixel = rgb.size() == 800u * 480u ? rgb[200 * 800 + 40] : 0;
            const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
                      b = static_cast<int>(pixel & 0xFF);
            return r > 0x90 && std::abs(r - g) < 16 && std::abs(g - b) < 16;
        },
        kPatience, std::chrono::milliseconds(100));
    EXPECT_TRUE(grey);
    EXPECT_TRUE(PressUntilStatus("sw-seek-up", "\ndmb sound MBC level 55\n"));

    StopWren();
    StartWren();
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound MBC level 55\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture MBC\n"));
}

// The DMB screen as the 3D menu's broadcasting row brings it: scanned, the
// voice controller gets its page of channel names, the capture button (the USB disk in) writes a JPEG of the picture
// under HDD/CAPTURE; the park brake released, the driving notice stands where the picture was; a module that echoes the
// wrong channel to a tune is reset behind its notice, and 12 s later a new scan begins.
TEST_F(BoardConsole, TheDmbScreenFromTheMenuCapturesWarnsWhileDrivingAndScansAfterAReset)
{
    constexpr int kBroadcastingButton[] = {242, 410};
    constexpr int kDmbButton[] = {454, 145};
    constexpr int kCaptureButton[] = {38, 113};
    // The map first: the voice controller starts once the navigation
    // program has loaded.
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    PutDmbChannels();
    ASSERT_TRUE(ChooseInMenu({{kBroadcastingButton[0], kBroadcastingButton[1], 0}, {kDmbButton[0], kDmbButton[1], 3}},
                             "[3dGate] Selection : btnDMB", 1));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
    ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice());
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));

    // The voice controller asks for the page of the channel tuned and those
    // after it (15006 with 1): the one channel of the board's ensemble, by
    // its name, none before it or after.
    ASSERT_TRUE(WaitForConsole({"status"}, "\nvoice running\n"));
    const std::string page = "before 0 after 0: [CH 11] KBS1";
    std::string pages;
    WaitUntil(
        [&] {
            EXPECT_EQ(0, Console({"voice", "15006", "1"}));
            return WaitUntil(
                [&] {
                    Console({"voice"}, &pages);
                    return pages.find(page) != std::string::npos;
                },
                kTouchRetry, std::chrono::milliseconds(100));
        },
        kPatience, std::chrono::milliseconds(100));
    EXPECT_NE(pages.find(page), std::string::npos) << pages;

    // The capture: the button shows with the disk in (touched again, with
    // the bar brought back first, until a capture was made).
    const fs::path disk = m_folder.Path() + "/usb";
    fs::create_directories(disk);
    EXPECT_EQ(0, Console({"card", "insert", "usb", disk.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "usb"));
    const std::string captured = "DMB ScreenCapture Success";
    WaitUntil(
        [&] {
            EXPECT_TRUE(BringTheBar("DMBFullTest/Full.png", Box{664, 78, 800, 345}));
            EXPECT_EQ(0, Console({"tap", std::to_string(kCaptureButton[0]), std::to_string(kCaptureButton[1])}));
            return WaitForLog(captured, 1, std::chrono::seconds(3));
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(WaitForLog(captured)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_GT(WaitForAPictureIn(fs::path(Root()) / "HDD" / "CAPTURE"), 0) << "no capture decodes";

    // Driving: the notice where the picture was, as the screen's own test
    // saw it; the brake applied again, the picture is back.
    const Box notice{138, 175, 662, 304};
    EXPECT_EQ(0, Console({"park", "off"}));
    EXPECT_TRUE(WaitForReference("DMBFullTest/DrivingNotice.png", notice)) << "no driving notice";
    EXPECT_EQ(0, Console({"park", "on"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));

    // The module reset: its notice, then a new scan 12 s later.
    EXPECT_EQ(0, Console({"dmb", "fault", "noecho"}));
    EXPECT_TRUE(PressUntil("sw-seek-up", [&] {
        return ShowsReference("DMBFullTest/TheResetNoticeHoldsEveryKeyForTwelveSecondsThenScans.png",
                              Box{150, 170, 650, 260});
    })) << "no reset notice";
    EXPECT_EQ(0, Console({"dmb", "fault", "none"}));
    EXPECT_TRUE(WaitForConsole({"dmb", "list"}, "scanning at"));
    // The scan over, a channel of the ensemble is heard again.
    std::string status;
    const auto heard = [&] {
        return status.find("\ndmb sound KBS1 level 60\n") != std::string::npos
            || status.find("\ndmb sound MBC level 55\n") != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil([&] {
        Console({"status"}, &status);
        return heard();
    })) << status;
}

// The DMB title bar over the map: the seek key steps to the next channel,
// which is heard, and the DMB bar (its title picture as the shell's own
// test saw it) comes at the top of the screen, then goes again.
TEST_F(BoardConsole, TheSeekKeyOverTheMapStepsTheDmbChannelAndShowsItsBar)
{
    // The map first (the card's program starts with it), the radio again,
    // the DMB screen, and the map again.
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    ASSERT_NO_FATAL_FAILURE(PlayDmbFromTheChooser());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 3001\n"));
    ASSERT_FALSE(WaitForTheBar(false).empty()) << "the map did not show";
    EXPECT_TRUE(PressUntilStatus("sw-seek-up", "\ndmb sound MBC level 55\n"));
    const std::vector<std::uint32_t> shown = WaitForTheBar(true);
    ASSERT_FALSE(shown.empty()) << "no bar came with the key";
    std::vector<std::uint32_t> reference;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/OverlayShell/DmbBarAfterTheSeekKey.png", width,
                                  height, reference));
    EXPECT_EQ(BarTitle(shown), BarTitle(reference));
    EXPECT_FALSE(WaitForTheBar(false).empty()) << "the bar stayed";
}

// DMB, its DAB button, and the DAB screen's DMB button: the DAB screen takes
// the module over (its radio service heard) and shows its black picture
// area beside its bar, which stays, never the colour key; back on DMB its
// picture is there again with its sound, and never the colour key once its
// bar has hidden.
TEST_F(BoardConsole, DmbToDabAndBackTakesTheModuleAndShowsBothPicturesNeverTheColourKey)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    PutDmbChannels("radio 3 45 FM4U | label Morning show\n");
    ChooseSource(265, 172, [&] { return ShowsView("5218"); }); // the chooser's DMB button
    ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice());
    ASSERT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));
    ASSERT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    // The bar's button to the other screen, touched with the bar up (a
    // touch on the picture brings it back) until that screen shows.
    const std::string log = m_folder.Path() + "/wren.txt";
    const Box column{664, 78, 800, 345};
    const auto toOther = [&](const std::string& withTheBar, const std::string& view) {
        std::string status;
        const auto shows = [&] { return Console({"status"}, &status) == 0 && status.find(view) != std::string::npos; };
        return WaitUntil(
            [&] {
                BringTheBar(withTheBar, column);
                unitscreen::TouchTaken(Root(), log, 730, 175);
                return WaitUntil(shows, kTouchRetry, std::chrono::milliseconds(100));
            },
            kPatience, std::chrono::milliseconds(100));
    };
    // Waits until the bar has hidden (barUp false: its column, still, no
    // longer as in the screen's own test with the bar up) or, on the DAB
    // page, which keeps its bar, until the page stands with it; whether the
    // colour key shows anywhere then.
    const auto keyOnceStill = [&](const std::string& withTheBar, bool barUp) {
        std::vector<std::uint32_t> bar;
        int width = 0, height = 0;
        EXPECT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/" + withTheBar, width, height, bar));
        std::vector<std::uint32_t> before, rgb;
        const bool still = WaitUntil(
            [&] {
                before = std::move(rgb);
                rgb = Screenshot("still.png");
                return (Cut(rgb, column) == Cut(bar, column)) == barUp && Cut(rgb, column) == Cut(before, column);
            },
            kPatience, std::chrono::milliseconds(300));
        EXPECT_TRUE(still) << (barUp ? "the page does not stand with its bar" : "the bar did not hide");
        return !still || std::count(rgb.begin(), rgb.end(), 0xF800F8u) > 0;
    };

    ASSERT_TRUE(toOther("DMBFullTest/Full.png", "\nview 5219\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound FM4U level 45\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    EXPECT_FALSE(keyOnceStill("DABSheetTest/VideoPage.png", true)) << "the colour key on the DAB screen";

    ASSERT_TRUE(toOther("DABSheetTest/VideoPage.png", "\nview 5218\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb sound KBS1 level 60\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndmb picture KBS1\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    EXPECT_FALSE(keyOnceStill("DMBFullTest/Full.png", false)) << "the colour key on the DMB screen";
}

// DMB where nothing is on the air: the scan shows its progress, finds
// nothing and the module is reset behind its notice; once the notice has gone the driver is asked
// whether to search again, and no second reset comes meanwhile.
TEST_F(BoardConsole, AScanWithNothingOnTheAirResetsTheModuleOnceAndAsks)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    PutDmbChannels("region Jeju\n");
    EXPECT_EQ(0, Console({"dmb", "region", "Jeju"}));
    ChooseSource(265, 172, [&] { return ShowsView("5218"); }); // the chooser's DMB button
    ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice(false));
    // The scan's popup: its progress bar grows from its left end.
    const bool bar = WaitUntil(
        [&] {
            const std::vector<std::uint32_t> rgb = Screenshot("scan.png");
            const std::uint32_t pixel = rgb.size() == 800u * 480u ? rgb[391 * 800 + 70] : 0;
            return (pixel >> 16 & 0xFF) < 0x80 && (pixel >> 8 & 0xFF) > 0x90 && (pixel & 0xFF) > 0x90;
        },
        kPatience, std::chrono::steady_clock::duration::zero());
    EXPECT_TRUE(bar) << "no progress bar";
    EXPECT_TRUE(WaitForReference("DMBFullTest/TheResetNoticeHoldsEveryKeyForTwelveSecondsThenScans.png",
                                 Box{150, 170, 650, 260}))
        << "no reset notice";
    EXPECT_TRUE(WaitForReference("DMBFullTest/SearchAgain.png", Box{150, 180, 650, 240})) << "no question";
    EXPECT_EQ(1, CountInLog("!Module Reset!"));
}

// DMB scanned where its channels are on the air, then the car in an area
// where nothing is: a scan there resets the module once and then asks
// whether to search again, although the store still holds the channels of
// the area before (no stored channel is tuned into a reset after a reset).
TEST_F(BoardConsole, AScanWithNothingOnTheAirAsksAlsoOverAnotherAreasStoredChannels)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    PutDmbChannels("region Jeju\n");
    ChooseSource(265, 172, [&] { return ShowsView("5218"); }); // the chooser's DMB button
    ASSERT_NO_FATAL_FAILURE(ScanFromTheEmptyStoresNotice());
    EXPECT_EQ(0, Console({"dmb", "region", "Jeju"}));
    ASSERT_NO_FATAL_FAILURE(TouchTheScanButton());
    EXPECT_TRUE(WaitForReference("DMBFullTest/TheResetNoticeHoldsEveryKeyForTwelveSecondsThenScans.png",
                                 Box{150, 170, 650, 260}))
        << "no reset notice";
    EXPECT_TRUE(WaitForReference("DMBFullTest/SearchAgain.png", Box{150, 180, 650, 240})) << "no question";
    EXPECT_EQ(1, CountInLog("!Module Reset!"));
}
