// The console walks on the video inputs: the AUX input and the front
// camera.

#include "tests/sim/BoardConsoleFixture.h"

// The AUX input as the 3D menu's devices row brings it: no signal, the
// title page and nothing heard; the signal on, the film fills the screen
// and is heard; the capture button (the USB disk in) writes a JPEG under
// HDD/CAPTURE; the park brake released, the drive picture covers the film;
// in reverse gear the rear camera's view stands over it, and out of
// reverse the film is back.
TEST_F(BoardConsole, TheAuxInputFromTheMenuIsSeenHeardCapturedAndGivesWayWhileDrivingOrReversing)
{
    constexpr int kDevicesButton[] = {535, 410};
    constexpr int kAuxButton[] = {454, 145};
    constexpr int kCaptureButton[] = {38, 113};
    const Box middle{300, 200, 500, 280};
    // The unit's pictures, as the run command puts them, and the demo card's
    // film as what the AUX input plays.
    fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
    fs::create_directories(Root() + "/NAND");
    fs::copy_file(fs::path(WREN_DEMO_CARD) / "Movie" / "Coast Road.avi", Root() + "/NAND/aux.avi");
    StartWren();
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    EXPECT_EQ(0, Console({"aux", "file", "/NAND/aux.avi"}));
    ASSERT_TRUE(ChooseInMenu({{kDevicesButton[0], kDevicesButton[1], 0}, {kAuxButton[0], kAuxButton[1], 3}},
                             "[3dGate] Selection : btnAux", 1));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5301\n"));
    // No signal: the title page, and nothing heard.
    const std::vector<std::uint8_t> title = unitscreen::WaitForStill(Root(), {});
    std::string status;
    EXPECT_EQ(0, Console({"status"}, &status));
    EXPECT_EQ(status.find(", sound heard"), std::string::npos) << status;

    // The film fills the screen through the colour key: the middle of the
    // screen is neither the key nor the title page's panel, and it moves.
    EXPECT_EQ(0, Console({"aux", "on"}));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
    EXPECT_TRUE(WaitForConsole({"status"}, "aux on, file /NAND/aux.avi, sound heard\n"));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not show";
    EXPECT_NE(unitscreen::Png(Root()), title);

    // The capture: the button shows with the disk in (touched again, with
    // the bar brought back first, until a capture was made); the JPEG
    // decodes at the input's size.
    const fs::path disk = m_folder.Path() + "/usb";
    fs::create_directories(disk);
    EXPECT_EQ(0, Console({"card", "insert", "usb", disk.string()}));
    const std::string captured = "Capture Path";
    for (int tries = 0; tries < 20 && CountInLog(captured) == 0; ++tries) {
        EXPECT_TRUE(BringTheBar("AuxSheetTest/Panel.png", Box{535, 8, 800, 70}));
        EXPECT_EQ(0, Console({"tap", std::to_string(kCaptureButton[0]), std::to_string(kCaptureButton[1])}));
        WaitForLog(captured, 1, std::chrono::seconds(3));
    }
    ASSERT_TRUE(WaitForLog(captured)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_EQ(WaitForAPictureIn(fs::path(Root()) / "HDD" / "CAPTURE"), 720) << "no capture decodes";

    // Driving: the drive picture, as the screen's own test saw it, covers
    // the film; the brake applied again, the film is back.
    EXPECT_EQ(0, Console({"park", "off"}));
    EXPECT_TRUE(WaitForReference("AuxSheetTest/WhileTheUnitBlocksVideoThePictureGivesWayToTheDrivePicture.png",
                                 Box{138, 175, 662, 304}))
        << "no drive picture";
    EXPECT_EQ(0, Console({"park", "on"}));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not come back after driving";

    // Reverse gear: the rear camera's street on the rear view; out
    // of reverse, the AUX screen and its film.
    EXPECT_EQ(0, Console({"camera", "rear", "on"}));
    EXPECT_EQ(0, Console({"camera", "rear", "scene", "street"}));
    EXPECT_EQ(0, Console({"reverse", "on"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5401\n"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 200, 600, 400})) << "the rear view did not show";
    EXPECT_EQ(0, Console({"reverse", "off"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5301\n"));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not come back after reversing";

    // The signal gone, the sound goes with it.
    EXPECT_EQ(0, Console({"aux", "off"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "aux off, file /NAND/aux.avi\n"));
}

// The front camera as a driver reaches it: the 3D menu's devices row and
// its camera button, the camera menu's front button. The camera still off,
// the view says it is not connected 5 s after it opens; switched on, the
// street moves on the screen; the shot writes a JPEG into the navigation
// program's photo folder on its card, and the program hears of it. The
// camera off again, the menu's front button goes grey.
TEST_F(BoardConsole, TheFrontCameraShowsItsStreetAndItsShotReachesTheNavigation)
{
    constexpr int kDevicesButton[] = {535, 410};
    constexpr int kCameraButton[] = {237, 145};
    constexpr int kFrontButton[] = {240, 270};
    constexpr int kShotButton[] = {731, 105};
    const std::string log = m_folder.Path() + "/wren.txt";
    const auto taken = [&](const int(&at)[2]) { return unitscreen::TouchTaken(Root(), log, at[0], at[1]); };
    const auto tap = [&](const int(&at)[2]) {
        EXPECT_EQ(0, Console({"tap", std::to_string(at[0]), std::to_string(at[1])}));
    };
    // The map first: the navigation program runs from its card.
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    // The radio's mode button to the menu, its devices row and camera button.
    const std::string chosen = "[3dGate] Selection : btnCamera";
    ASSERT_TRUE(
        ChooseInMenu({{kDevicesButton[0], kDevicesButton[1], 0}, {kCameraButton[0], kCameraButton[1], 3}}, chosen, 1));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10057\n"));
    const std::vector<std::uint32_t> menu = Screenshot("menu.png");

    // No signal yet: waiting, then not connected.
    ASSERT_TRUE(taken(kFrontButton));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10058\n"));
    EXPECT_TRUE(WaitForLog("[CCameraViewSheet] signal check : no picture"));

    // The camera on, its street: the picture fills the screen and moves.
    EXPECT_EQ(0, Console({"camera", "front", "on"}));
    EXPECT_EQ(0, Console({"camera", "front", "scene", "street"}));
    EXPECT_TRUE(WaitForAMovingPicture(Box{100, 200, 600, 400})) << "the street did not show";

    // The shot: a JPEG on the card that decodes, and the notice 1180.
    const fs::path photos = fs::path(Root()) / "Storage Card" / "Quickroute_Lumo" / "UserData" / "MyPhoto";
    const auto some = [&] { return fs::exists(photos) && !fs::is_empty(photos); };
    const bool written = WaitUntil(
        [&] {
            tap(kShotButton);
            return WaitUntil(some, std::chrono::seconds(2), std::chrono::milliseconds(100));
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(written) << "no photo in " << photos;
    EXPECT_TRUE(WaitForConsole({"navi"}, "1180"));
    // A shot whose file is still being written (a tap again under load, or
    // the position stamped in) decodes once it is whole.
    for (const fs::directory_entry& entry : fs::directory_iterator(photos))
        EXPECT_EQ(entry.path().filename().string().rfind("CAPTURE_", 0), 0u);
    EXPECT_EQ(WaitForAPictureIn(photos), 720) << "no shot in " << photos << " decodes";

    // The camera off: the menu's front button is grey.
    EXPECT_EQ(0, Console({"camera", "front", "off"}));
    EXPECT_TRUE(WaitForLog("[BSP] front camera is no signal"));
    // The menu comes back with the devices row open, or opens it.
    ASSERT_TRUE(
        ChooseInMenu({{kCameraButton[0], kCameraButton[1], 3}, {kDevicesButton[0], kDevicesButton[1], 0}}, chosen, 2));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10057\n"));
    const std::vector<std::uint32_t> grey = Screenshot("grey.png");
    EXPECT_NE(grey[270 * 800 + 240], menu[270 * 800 + 240]);
    EXPECT_EQ(grey[270 * 800 + 560], menu[270 * 800 + 560]);
}
