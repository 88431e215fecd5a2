// The console walks with an iPod: its attach, its film and music pages.

#include "tests/sim/BoardConsoleFixture.h"

#include <future>

// An iPod of 20,000 songs (one song of the demo card under every name)
// plugged in from the console: while its library is read, `status` asked
// again and again is answered every time within the console's own wait,
// and the attach answers once the iPod is in.
TEST_F(BoardConsole, ALargeIpodIsAttachedWhileTheStatusIsAnswered)
{
    const fs::path songs = fs::path(m_folder.Path()) / "ipod" / "Music";
    fs::create_directories(songs);
    const fs::path first = songs / "00000.mp3";
    fs::copy_file(fs::path(WREN_DEMO_CARD) / "Music/01 Morning Drive.mp3", first);
    for (int n = 1; n < 20000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.mp3", n);
        fs::create_hard_link(first, songs / name);
    }
    StartWren();
    const pid_t attach
        = Spawn(WRENCTL_EXE, {"ipod", "attach", songs.parent_path().string()}, m_folder.Path() + "/attach.txt");
    int status = 0, asked = 0, unanswered = 0;
    const bool ended = WaitUntil(
        [&] {
            ++asked;
            if (Console({"status"}) != 0)
                ++unanswered;
            return waitpid(attach, &status, WNOHANG) != 0;
        },
        kPatience, std::chrono::milliseconds(100));
    if (!ended) {
        kill(attach, SIGKILL);
        waitpid(attach, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the attach did not end";
    EXPECT_EQ(0, unanswered) << "of " << asked << " statuses";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(m_folder.Path() + "/attach.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod attached"));
}

// The iPod's film as a passenger reaches it: the iPod plugged in, its
// screen from the mode popup, the music page's video button; the film
// moves on the video page, a touch brings the panel back, and its capture
// button (the USB disk in) writes a JPEG under HDD/CAPTURE that decodes at
// the capture port's size.
TEST_F(BoardConsole, TheIpodsFilmPlaysOnTheVideoPageAndIsCaptured)
{
    constexpr int kVideoButton[] = {730, 175};
    constexpr int kCaptureButton[] = {38, 113};
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    const fs::path disk = m_folder.Path() + "/usb";
    fs::create_directories(disk);
    EXPECT_EQ(0, Console({"card", "insert", "usb", disk.string()}));
    EXPECT_EQ("OK", Board({"ipod", "attach", WREN_DEMO_CARD}));
    // The mode popup's iPod button.
    ChooseSource(535, 308, [&] { return ShowsView("5321"); });
    ASSERT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));

    // The video button, touched again only when the page did not take it
    // (a wait view over the page takes touches): the video page asks the
    // iPod for the film, and its input shows on the plane.
    const std::string asked = "title=[Coast Road]";
    WaitUntil(
        [&] {
            EXPECT_EQ(0, Console({"tap", std::to_string(kVideoButton[0]), std::to_string(kVideoButton[1])}));
            return WaitForLog(asked, 1, kTouchRetry);
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(WaitForLog(asked)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture Coast Road\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "input 4 "));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{20, 90, 640, 280})) << "the film did not show";

    // The capture: the panel up (its dark PIP button where the film shows
    // its light sky) or brought back by a touch on the film, then its
    // capture button; again until a capture was made.
    const std::string captured = "Capture Path";
    WaitUntil(
        [&] {
            const std::vector<std::uint32_t> rgb = Screenshot("panel.png");
            const std::uint32_t pixel = rgb.size() == 800u * 480u ? rgb[100 * 800 + 700] : 0;
            const int light = static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
            if (light >= 0x180) {
                EXPECT_EQ(0, Console({"tap", "400", "200"}));
                return false;
            }
            EXPECT_EQ(0, Console({"tap", std::to_string(kCaptureButton[0]), std::to_string(kCaptureButton[1])}));
            return WaitForLog(captured, 1, std::chrono::seconds(3));
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(WaitForLog(captured)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_EQ(WaitForAPictureIn(fs::path(Root()) / "HDD" / "CAPTURE"), 720) << "no capture decodes";
}

// The iPod's two pages as a passenger goes between them: the film on the
// video page, its panel's music button, and the iPod plays a song again
// with no picture on the plane; the music page's video button brings the
// film back.
TEST_F(BoardConsole, TheIpodsVideoPagesMusicButtonBringsTheSongsAndBack)
{
    constexpr int kSwitchButton[] = {730, 175}; // the same place on both pages
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    EXPECT_EQ("OK", Board({"ipod", "attach", WREN_DEMO_CARD}));
    // The mode popup's iPod button.
    ChooseSource(535, 308, [&] { return ShowsView("5321"); });
    const std::string song = "node=[\xEB\x85\xB8\xEB\x9E\x98:";             // the songs' list ("노래")
    const std::string film = "node=[\xEB\x8F\x99\xEC\x98\x81\xEC\x83\x81:"; // the films' list ("동영상")
    ASSERT_TRUE(WaitForLog(song)) << ReadText(m_folder.Path() + "/wren.txt");
    ASSERT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));
    // The video page's panel at its music button, as the page's own test
    // draws it.
    const Box musicButton{663, 143, 798, 207};
    std::vector<std::uint32_t> panel;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::ReadPng(std::string(WREN_TEST_DATA) + "/IpodVideoSheetTest/Basic.png", width, height, panel));
    const auto tapSwitch = [&](bool panelFirst) {
        // The video page's panel hides a while after the last touch, and a
        // touch on the film brings it back, or takes it away while it
        // shows: the film is touched only when the panel is not there.
        if (panelFirst && Cut(Screenshot("panel.png"), musicButton) != Cut(panel, musicButton)) {
            EXPECT_EQ(0, Console({"tap", "400", "200"}));
        }
        EXPECT_EQ(0, Console({"tap", std::to_string(kSwitchButton[0]), std::to_string(kSwitchButton[1])}));
    };
    // Each button touched again only when the page did not take it (a wait
    // view over the page takes touches); a switch plays within seconds, but
    // a touch taken late and then touched again would switch back, so the
    // wait is long enough for a loaded machine.
    constexpr std::chrono::seconds kRetry{25};
    for (int tries = 0; tries < 10 && CountInLog(film) == 0; ++tries) {
        tapSwitch(false);
        WaitForLog(film, 1, kRetry);
    }
    ASSERT_TRUE(WaitForLog(film)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture Coast Road\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));

    for (int tries = 0; tries < 10 && CountInLog(song) < 2; ++tries) {
        tapSwitch(true);
        WaitForLog(song, 2, kRetry);
    }
    ASSERT_TRUE(WaitForLog(song, 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture black\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane off"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));

    for (int tries = 0; tries < 10 && CountInLog(film) < 2; ++tries) {
        tapSwitch(false);
        WaitForLog(film, 2, kRetry);
    }
    ASSERT_TRUE(WaitForLog(film, 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod picture Coast Road\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "plane on"));
}

// The iPod's music page as a driver uses it: fast forward held and let go
// goes back to play; the rear view switches the audio processor to the
// camera, and the song is not heard until it goes.
TEST_F(BoardConsole, TheIpodsFastForwardEndsAtTheReleaseAndTheRearViewSilencesIt)
{
    const Box playButton{284, 413, 377, 480}; // the pause button while it plays
    const std::string playing = "IpodSheetTest/MusicPagePlaying.png";
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    EXPECT_EQ(0, Console({"ipod", "attach", WREN_DEMO_CARD}));
    // The mode popup's iPod button.
    ChooseSource(535, 308, [&] { return ShowsView("5321"); });
    ASSERT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));
    ASSERT_TRUE(WaitForReference(playing, playButton)) << "no pause button while the iPod plays";

    // The fast forward button held, then let go: the iPod seeks while it
    // is held (looked at while the console holds it), then plays on. A
    // press during which no seek was seen is held again.
    std::string list;
    bool seeking = false;
    for (int tries = 0; tries < 10 && !seeking; ++tries) {
        auto hold = std::async(std::launch::async, [&] {
            return Wait(Spawn(WRENCTL_EXE, {"tap", "422", "446", "--hold", "3000"}, m_folder.Path() + "/hold.txt"));
        });
        WaitUntil(
            [&] {
                const bool over = hold.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                Console({"ipod", "list"}, &list);
                return (seeking = list.find("fast forward") != std::string::npos) || over;
            },
            kPatience, std::chrono::milliseconds(100));
        EXPECT_EQ(0, hold.get());
    }
    EXPECT_TRUE(seeking) << "no fast forward while the button was held";
    // Seen well into the next song (a seek still on would be taken up
    // again there): it plays.
    const auto field = [](const std::string& text, const std::string& name) {
        const std::size_t at = text.find("\n" + name + " ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at + 1) - at);
    };
    Console({"ipod", "list"}, &list);
    const std::string heldOn = field(list, "track");
    WaitUntil(
        [&] {
            Console({"ipod", "list"}, &list);
            const std::string position = field(list, "position");
            return field(list, "track") != heldOn && position.size() > 10 && std::atoi(position.c_str() + 10) > 3000;
        },
        kPatience, std::chrono::milliseconds(100));
    EXPECT_NE(field(list, "track"), heldOn) << list;
    EXPECT_NE(field(list, "position").find(" ms playing"), std::string::npos) << list;
    EXPECT_EQ(field(list, "position").find("fast forward"), std::string::npos) << list;

    // Reverse: the camera's audio, then the song again.
    EXPECT_EQ(0, Console({"reverse", "on"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5401\n"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod sound off\n"));
    EXPECT_EQ(0, Console({"reverse", "off"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nipod sound PLAYING"));
}

// The iPod source chosen by mistake, with no iPod on the connector or with
// one that does not answer, and left for the radio while its set-up still
// tries it: the leave comes at moments across the set-up (its port opened,
// its play command unanswered, its mode entries, their giving up; once it
// gave up, the iPod's page only polls for the iPod). The unit lives on and
// the radio is heard.
TEST_F(BoardConsole, TheIpodSourceLeftDuringItsSetUpLeavesTheUnitOnTheRadio)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_EQ(0, Console({"tuner", "stations", "FM", "8750:60:stereo"}));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nradio sound FM 8750 tone\n"));
    struct Round {
        bool silentIpod;
        int leaveMs; // after the iPod's page came
    };
    constexpr Round kRounds[] = {{false, 0},    {false, 400},  {false, 800}, {false, 1200}, {false, 1600},
                                 {false, 2000}, {false, 2400}, {true, 300},  {true, 1500},  {true, 2100}};
    for (const Round& round : kRounds) {
        SCOPED_TRACE((round.silentIpod ? "a silent iPod, left after " : "no iPod, left after ")
                     + std::to_string(round.leaveMs) + " ms");
        if (round.silentIpod && Board({"ipod", "list"}).find("ipod none") != std::string::npos) {
            ASSERT_EQ("OK", Board({"ipod", "fault", "silent"}));
            ASSERT_EQ("OK", Board({"ipod", "attach", WREN_DEMO_CARD}));
        }
        ChooseSource(535, 308, [&] { return ShowsView("5321"); });
        // The moment of the leave within the set-up (the sweep's own step,
        // not a wait for something to happen).
        std::this_thread::sleep_for(std::chrono::milliseconds(round.leaveMs));
        ChooseSource(130, 172, [&] { return ShowsView("5202"); });
        CheckWren();
        EXPECT_TRUE(WaitForConsole({"status"}, "\nradio sound FM 8750 tone\n"));
    }
}
