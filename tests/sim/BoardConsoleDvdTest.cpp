// The console walks with a DVD playing: its settings, menu and streams,
// control bar, the drive lock and the DVD beside the map.

#include "tests/sim/BoardConsoleFixture.h"

// The DVD settings as a driver reaches them: from the 3D menu's settings
// row, with no disc in the slot, French for the subtitles and English by
// its code 6978 for the audio, each told to the deck at once (its line up
// while the screen is shown); the unit started again shows French on the
// subtitle page, as the deck kept it.
TEST_F(BoardConsole, TheDvdSettingsSetTheDecksLanguagesWhichItKeepsAcrossARestart)
{
    // Where a person touches: the FM screen's mode button (to the menu),
    // the menu's settings button and its DVD settings button, the settings'
    // subtitle and audio buttons, French, "other", the code keys 6, 9, 7
    // and 8, confirm, back and close.
    constexpr int kSettingsButton[] = {712, 410};
    constexpr int kDvdSettingsRow[] = {617, 145};
    constexpr int kSubtitleButton[] = {400, 271};
    constexpr int kAudioButton[] = {568, 271};
    constexpr int kFrenchButton[] = {665, 196};
    constexpr int kOtherButton[] = {665, 357};
    constexpr int kKeys[][2] = {{167, 378}, {446, 378}, {260, 378}, {353, 378}};
    constexpr int kConfirmButton[] = {632, 348};
    constexpr int kBackButton[] = {731, 38};
    constexpr int kCloseButton[] = {597, 38};
    const std::string chosen = "[3dGate] Selection : btnSetDVD";
    // From the FM screen through the menu's settings row to its DVD
    // settings button, touched again until the menu took them (it takes
    // touches once it is up, the row's buttons once the row has turned to
    // the front); each touch once the one before was taken, so that none
    // waits in the queue for the screen the one before opens.
    const std::string log = m_folder.Path() + "/wren.txt";
    const auto taken = [&](const int(&at)[2]) { return unitscreen::TouchTaken(Root(), log, at[0], at[1]); };
    const auto chooseDvdSettings = [&] {
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
        return ChooseInMenu({{kSettingsButton[0], kSettingsButton[1], 0}, {kDvdSettingsRow[0], kDvdSettingsRow[1], 3}},
                            chosen, CountInLog(chosen) + 1);
    };
    // Each touch taken by the window and drawn before the next.
    const auto touch = [&](const int(&at)[2]) {
        const std::vector<std::uint8_t> before = unitscreen::Png(Root());
        EXPECT_TRUE(taken(at));
        EXPECT_FALSE(unitscreen::WaitForStill(Root(), before).empty());
    };
    // The page below the status strip (whose clock moves).
    const auto page = [](const std::vector<std::uint32_t>& rgb) {
        return rgb.size() == 800u * 480u ? std::vector<std::uint32_t>(rgb.begin() + 100 * 800, rgb.end())
                                         : std::vector<std::uint32_t>{};
    };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ASSERT_TRUE(chooseDvdSettings());
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10046\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", line on"));
    unitscreen::WaitForStill(Root(), {});
    touch(kSubtitleButton);
    touch(kFrenchButton);
    EXPECT_TRUE(WaitForConsole({"disc"}, ", subtitle language 1,"));
    const std::vector<std::uint32_t> french = page(Screenshot("french.png"));
    touch(kBackButton);
    touch(kAudioButton);
    touch(kOtherButton);
    for (const auto& key : kKeys)
        touch(key);
    EXPECT_TRUE(taken(kConfirmButton)); // the page stays as it is
    EXPECT_TRUE(WaitForConsole({"disc"}, ", audio language 0, subtitle language 1,"));
    // The code page has no close: back to the menu page, then close.
    touch(kBackButton);
    EXPECT_TRUE(taken(kCloseButton));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", line off"));

    // Started again, the subtitle page shows French as it did when it was
    // chosen.
    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(chooseDvdSettings());
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 10046\n"));
    unitscreen::WaitForStill(Root(), {});
    touch(kSubtitleButton);
    // The page shows the deck's language once the deck has answered.
    EXPECT_TRUE(
        WaitUntil([&] { return page(Screenshot("again.png")) == french; }, kPatience, std::chrono::milliseconds(100)))
        << "the subtitle page does not show French";
}

// A DVD as a passenger plays it: pushed into the slot on the radio, the DVD
// screen comes and the deck plays the first title; the remote's title key
// shows the disc's menu, whose highlight the remote's cursor moves and whose
// button its enter chooses, and a touch on a button of the menu's picture
// plays that button's title; the audio and subtitle keys show their popups
// and, pressed again while they show, choose the next stream at the deck.
TEST_F(BoardConsole, ADvdPlaysItsMenuAndItsStreamsFromTheRemoteAndTheScreen)
{
    // Touches the menu until the deck shows the text: a touch finds the
    // menu's buttons once the deck has told the screen their rectangles.
    const auto untilTheDeckShows = [&](const std::vector<std::string>& command, const std::string& text) {
        return ActUntilTheDeckShows([&] { EXPECT_EQ(0, Console(command)); }, text, 20, std::chrono::seconds(2));
    };
    // Presses the remote's stream key until the deck shows the text: the
    // first press brings the popup, a press while it shows (it leaves 3 s
    // after it last showed) takes the next stream. The presses come a
    // second apart, sent to the unit's control socket as wrenctl sends
    // them: on a loaded machine starting wrenctl alone may take longer
    // than the popup stays, and every press would then bring it anew.
    const auto untilTheStreamShows = [&](const std::string& key, const std::string& text) {
        std::string reply;
        return WaitUntil(
            [&] {
                EXPECT_TRUE(platform::UnitRequestAt(Root(), {"board", "remote", key}, &reply, 5000)) << key;
                return WaitUntil(
                    [&] {
                        return platform::UnitRequestAt(Root(), {"board", "disc"}, &reply, 5000)
                            && reply.find(text) != std::string::npos;
                    },
                    std::chrono::seconds(1), std::chrono::milliseconds(50));
            },
            kPatience, std::chrono::milliseconds(0));
    };

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    // The deck's film routed to the video page, which takes the keys once
    // it has placed its picture.
    EXPECT_TRUE(WaitForConsole({"video"}, "input 2 "));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nregion 0 0 800 480\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    // The title menu from the remote: the cursor, then enter. (A key the
    // busy unit dropped is pressed again.)
    EXPECT_TRUE(PressUntilTheDeckShows({"remote", "title"}, ", menu title, button 1 of 2, "));
    EXPECT_TRUE(PressUntilTheDeckShows({"remote", "jog-right"}, ", menu title, button 2 of 2, "));
    EXPECT_TRUE(PressUntilTheDeckShows({"remote", "jog-center"}, ", title 2, chapter 1, "));

    // Again, and a touch on the first button of the menu's picture (the
    // deck's 60-340 across, 300-400 down, widened to the screen's 800).
    EXPECT_TRUE(PressUntilTheDeckShows({"remote", "title"}, ", menu title, button 1 of 2, "));
    EXPECT_TRUE(untilTheDeckShows({"tap", "220", "350"}, ", title 1, chapter 1, "));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", audio 1/2 en ac3 5.1ch, subtitle 0/1, "));

    // The first title's second audio stream and its subtitle.
    EXPECT_TRUE(untilTheStreamShows("audio", ", audio 2/2 ko mpeg 2ch, "));
    EXPECT_TRUE(untilTheStreamShows("subtitle", ", subtitle 1/1 ko, "));
}

// A DVD whose only title has played to its end: the deck stands, and the
// remote's play key starts the disc again (it had paused a deck that
// played nothing).
TEST_F(BoardConsole, ADvdsTitlePlayedToItsEndStartsAgainAtThePlayKey)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = m_folder.Path() + "/short";
    ASSERT_TRUE(WriteOneFilmDisc(dvd, 6, "kind dvd\ntitle 1 one.mpg\n"));
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", stopped, "));
    EXPECT_TRUE(ActUntilTheDeckShows(
        [&] {
            EXPECT_EQ(0, Console({"remote", "play-pause"}));
        },
        ", playing, ", 3, std::chrono::seconds(5)));
}

// A DVD's control bar as a passenger uses it: the video page's first tap
// shows its menu button, the menu button the control bar, whose transport
// row steps the deck's chapters, pauses and plays it; fast forward pressed
// twice searches at twice, then five times the speed, and play plays on.
TEST_F(BoardConsoleDisc, ADvdsControlBarReachesTheDeck)
{
    const Page menu{"DVDVideo/PlayPage.png", {10, 14, 146, 60}};
    const Page bar{"DVDVideo/ControlBar.png", {661, 277, 800, 345}, &menu, 78, 36};

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    // The first title runs twenty minutes: fast forward at x2, then x5,
    // would run a short disc to its end while a loaded machine's walk
    // still brings the bar back for the next press.
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd", 1200);
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    // The video page with the film: the deck may play before the page
    // shows on a loaded machine, and touches before then meet another page.
    ASSERT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    ASSERT_NO_FATAL_FAILURE(WalkTheTransport(bar, "chapter"));
    ASSERT_TRUE(PressUntilTheDeck(bar, 423, 446, ", playing, forward x2, "));
    ASSERT_TRUE(PressUntilTheDeck(bar, 423, 446, ", playing, forward x5, "));
    EXPECT_TRUE(PressUntilTheDeck(bar, 330, 446, ", playing, audio "));
}

// A DVD's information popup as a passenger meets it: the control bar's
// information button brings it over the film; a touch anywhere on it takes
// it away, and the page under it takes touches again (its menu button
// brings the bar).
TEST_F(BoardConsoleDisc, TheDvdsInformationPopupGoesAtATouchOnIt)
{
    const Page menu{"DVDVideo/PlayPage.png", {10, 14, 146, 60}};
    const Page bar{"DVDVideo/ControlBar.png", {661, 277, 800, 345}, &menu, 78, 36};
    // The popup's top left corner, where no text is.
    const Page info{"DVDVideo/InformationPopup.png", {139, 102, 189, 152}};
    const std::string log = m_folder.Path() + "/wren.txt";

    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    // The video page with the film: the deck may play before the page
    // shows on a loaded machine, and touches before then meet another page.
    ASSERT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));

    for (const POINT touch : {POINT{400, 240}, POINT{150, 370}}) {
        SCOPED_TRACE(std::to_string(touch.x));
        ASSERT_TRUE(PressUntilThePage(bar, 730, 311, info));
        EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, touch.x, touch.y));
        EXPECT_TRUE(Within(kPatience, [&] { return !Shows(info); })) << "the popup stayed";
    }
    EXPECT_TRUE(PressUntilThePage(menu, 78, 36, bar));
}

// The drive lock over a playing DVD: the film goes and the page shows the
// drive picture on its own background, as the screen's own test drew it;
// parked again, the film is back.
TEST_F(BoardConsole, TheDriveLockHidesADvdsFilmUntilTheCarIsParked)
{
    const Box middle{300, 200, 500, 280};
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
    ASSERT_TRUE(WaitForAMovingPicture(middle)) << "the film did not show";

    EXPECT_EQ(0, Console({"park", "off"}));
    // Below the menu button and left of the control bar's column, once the
    // bar has hidden: the background and the drive picture alone.
    EXPECT_TRUE(WaitForReference("DVDVideo/DriveLock.png", Box{80, 100, 660, 410})) << "the film still shows";
    EXPECT_EQ(0, Console({"park", "on"}));
    EXPECT_TRUE(WaitForAMovingPicture(middle)) << "the film did not come back";
}

// A DVD beside the map: with the navigation card in and a DVD playing, the
// video page's first tap shows its menu button, the menu button the control
// bar, and the bar's PIP button the map at the left with the DVD page at
// the right, the deck's picture at (400, 90) 400 x 300; out of reverse
// gear the picture is there again; the remote's play key pauses the deck
// and plays on, the wheel's seek keys step its chapters, and the page's
// full-screen button brings the DVD screen back with the picture over the
// whole screen.
TEST_F(BoardConsole, ADvdBesideTheMapShowsItsPictureAtTheRightAndTakesThePlayKey)
{
    const std::string log = m_folder.Path() + "/wren.txt";
    const std::string beside = "\nregion 400 90 400 300\n";
    ASSERT_NO_FATAL_FAILURE(StartWrenWithItsPictures());
    ASSERT_NO_FATAL_FAILURE(ShowTheMap());
    ASSERT_TRUE(PressUntilStatus("av-navi", "\nview 5202\n"));
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    ASSERT_TRUE(WaitForConsole({"video"}, "input 2 "));
    ASSERT_TRUE(WaitForConsole({"video"}, "\nregion 0 0 800 480\n"));

    // The panel hides 5 s after the last touch and a touch on the shown
    // panel may take it away: the round of three touches is repeated until
    // the picture has moved to the right half.
    std::string video;
    for (int rounds = 0; rounds < 10 && video.find(beside) == std::string::npos; ++rounds) {
        for (const auto& [x, y] : {std::pair{400, 240}, std::pair{78, 36}, std::pair{730, 109}})
            if (!unitscreen::TouchTaken(Root(), log, x, y))
                break;
        WaitUntil([&] { return Console({"video"}, &video) != 0 || video.find(beside) != std::string::npos; },
                  std::chrono::seconds(5), std::chrono::milliseconds(100));
    }
    ASSERT_NE(video.find(beside), std::string::npos) << video;
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 3001\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, beside + "plane on\n"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{400, 90, 800, 390})) << "no picture at the right";

    // Reverse gear: the rear view over the whole screen; out of reverse,
    // the map with the picture at the right again.
    EXPECT_EQ(0, Console({"reverse", "on"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5401\n"));
    EXPECT_EQ(0, Console({"reverse", "off"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 3001\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, beside + "plane on\n"));
    EXPECT_TRUE(WaitForAMovingPicture(Box{400, 90, 800, 390})) << "no picture at the right after reversing";

    // The remote's play key beside the map pauses the deck, and plays on.
    EXPECT_TRUE(PressUntilTheDeckShows({"remote", "play-pause"}, ", paused, "));
    // Pressed again until it plays: a press that comes before the screen
    // heard of the pause is a pause again.
    std::string disc;
    for (int presses = 0; presses < 5 && disc.find(", playing, ") == std::string::npos; ++presses) {
        EXPECT_EQ(0, Console({"remote", "play-pause"}));
        WaitUntil([&] { return Console({"disc"}, &disc) != 0 || disc.find(", playing, ") != std::string::npos; },
                  std::chrono::seconds(5), std::chrono::milliseconds(100));
    }
    EXPECT_NE(disc.find(", playing, "), std::string::npos) << disc;

    // The wheel's seek keys beside the map step the deck's chapters: up to
    // the second, and down back to the first. A press within a chapter goes
    // to its start, the next one within three seconds of the deck's play to
    // the chapter before: down is pressed twice in a row, so that a loaded
    // unit, which hands both on late alike, still hands them on together.
    const auto untilTheDeckShows
        = [&](const char* key, int presses, const std::string& text, int tries, std::chrono::milliseconds each) {
              const bool shown = ActUntilTheDeckShows(
                  [&] {
                      for (int i = 0; i < presses; ++i)
                          EXPECT_EQ(0, Console({"key", key}));
                  },
                  text, tries, each);
              Console({"disc"}, &disc);
              return shown;
          };
    EXPECT_TRUE(untilTheDeckShows("sw-seek-up", 1, ", chapter 2, ", 5, std::chrono::seconds(5))) << disc;
    EXPECT_TRUE(untilTheDeckShows("sw-seek-down", 2, ", chapter 1, ", 10, std::chrono::milliseconds(1500))) << disc;

    EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 731, 434));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nregion 0 0 800 480\n"));
}
