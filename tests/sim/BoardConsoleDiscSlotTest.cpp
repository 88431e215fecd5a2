// The console walks at the disc slot: a disc loaded, an upgrade disc, discs
// the deck cannot read, play or start, and the tilt key sending discs out.

#include "tests/sim/BoardConsoleFixture.h"

namespace {

// The pace of the slot's moves in the walks that wait on the take-back of a
// disc left sticking out (a quarter: 2.5 s in place of 10 s) and take no
// disc out of the slot while it runs.
constexpr const char* kSlotPace = "25";

} // namespace

TEST_F(BoardConsole, ADiscPushedInIsLoadedForTheShellsTiltAndStaysInAcrossARestart)
{
    StartWren();
    const fs::path disc = m_folder.Path() + "/disc";
    fs::create_directories(disc);
    std::string output;
    EXPECT_EQ(0, Console({"disc"}, &output));
    EXPECT_EQ(0u, output.rfind("tray closed, loader empty, disc none, power off", 0)) << output;
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    // The slot tells the connection status; the shell holds the tilt while
    // the deck draws the disc in, and lets it go once the disc is loaded.
    EXPECT_TRUE(WaitForLog("[BSP] Disk is attached"));
    EXPECT_TRUE(WaitForLog("[BSP] Disk Operation  3"));
    EXPECT_TRUE(WaitForLog("[BSP] Disk Operation  4"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndisc tray closed, loader loaded, disc " + disc.string() + " (data)"));
    EXPECT_EQ(1, Console({"disc", "remove"}, &output)); // it is in
    EXPECT_NE(std::string::npos, output.find("no disc sticks out of the slot")) << output;
    EXPECT_EQ(1, Console({"disc", "fault", "loud"}, &output)); // refused by the board
    EXPECT_EQ(0, Console({"disc", "fault", "late", "300"}));

    StopWren();
    EXPECT_EQ("disc " + disc.string() + "\n", ReadText(Root() + "/board/dvd.state"));
    StartWren();
    EXPECT_EQ(0, Console({"disc"}, &output));
    EXPECT_EQ(0u, output.rfind("tray closed, loader loaded, disc " + disc.string(), 0)) << output;
}

// The DVD screen as a driver reaches it: chosen from the mode popup with no
// disc it says so and goes back to the radio; an upgrade disc pushed into
// the slot opens it on the upgrade page, which goes back to the radio once
// the deck's loader has its new firmware; a disc the deck cannot start
// brings the deck's time-out message (the next test).
TEST_F(BoardConsole, TheDvdScreenComesWithADiscAndLeavesWithoutOne)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    // Without a disc the DVD screen leaves again at once: a look at the
    // unit's status may come too late to see it; its log tells it came.
    const int shown = CountInLog("fidMain=[5341]");
    ChooseSource(535, 172, [&] { return CountInLog("fidMain=[5341]") > shown; }); // the mode popup's DVD button
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));

    const fs::path disc = m_folder.Path() + "/upgrade";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind upgrade\n";
    const int before = CountInLog("fidMain=[5341]");
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForLog("[BSP] Disk is attached"));
    EXPECT_TRUE(WaitForLog("fidMain=[5341]", before + 1));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
}

// An upgrade disc's upgrade ended leaves the deck free: the tilt key held
// sends the disc out, and so it does again with the disc pushed in anew.
TEST_F(BoardConsole, AnUpgradeDiscGoesOutByTheTiltKeyOnceItsUpgradeHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/upgrade";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind upgrade\n";
    // The upgrade page shown (not only asked for: the radio still shows
    // until it is), then the radio again once the upgrade has ended; a
    // held tilt key before that would send the disc out mid-upgrade.
    const auto upgraded = [&](int times) {
        EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
        EXPECT_TRUE(WaitForLog("fidMain=[5341]", times)) << "no upgrade page";
        EXPECT_TRUE(WaitForLog("ViewActivated() : view=[5341]", times)) << "no upgrade page";
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    };
    upgraded(1);
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    ASSERT_EQ(0, Console({"disc", "remove"}));

    upgraded(2);
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
}

// An upgrade disc sent out by the tilt screen's disc button and left in the
// slot is drawn in again: the deck upgrades anew and the screen goes back to
// the radio, the disc free to go out; so it is after a restart of the unit,
// by the tilt key held.
TEST_F(BoardConsole, AnUpgradeDiscDrawnInAgainUpgradesAndStaysFreeToGoOut)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/upgrade";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind upgrade\n";
    // The slot's moves and the upgrade's report at a quarter of their time
    // until the restart: the walk waits on the take-back, and nothing takes
    // the disc out meanwhile.
    EXPECT_EQ(0, Console({"disc", "pace", kSlotPace}));
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    const int radio = CountInLog("fidMain=[5202]");
    EXPECT_TRUE(WaitForLog("fidMain=[5341]")) << "no upgrade page";
    ASSERT_TRUE(WaitForLog("fidMain=[5202]", radio + 1)) << "the upgrade did not end";
    // The tilt key pressed again while a loaded unit lets it go as busy.
    std::string status;
    const auto tiltScreen
        = [&] { return Console({"status"}, &status) == 0 && status.find("\nview 10411\n") != std::string::npos; };
    for (int presses = 0; presses < 10 && !tiltScreen(); ++presses) {
        EXPECT_EQ(0, Console({"key", "tilt"}));
        WaitUntil(tiltScreen, std::chrono::seconds(3), std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(tiltScreen()) << status;
    // The disc row's button: one touch the screen took sends the disc out
    // (the upgrade's end leaves the deck free to eject).
    ASSERT_TRUE(unitscreen::TouchTaken(Root(), m_folder.Path() + "/wren.txt", 540, 202));
    ASSERT_TRUE(WaitForLog("[BSP] Disk is reload")) << ReadText(m_folder.Path() + "/wren.txt");
    ASSERT_TRUE(WaitForLog("fidMain=[5202]", radio + 2)) << ReadText(m_folder.Path() + "/wren.txt");
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));

    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForLog("[ViewCenter] EndIntro() : call StartToRun()"));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    EXPECT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    EXPECT_EQ(0, Console({"disc", "remove"}));
}

TEST_F(BoardConsole, TheDvdScreenTellsADiscTheDeckCannotStart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path video = m_folder.Path() + "/video";
    fs::create_directories(video);
    std::ofstream((video / "disc.txt").string()) << "kind dvd\n";
    EXPECT_EQ(0, Console({"disc", "fault", "nostart"}));
    EXPECT_EQ(0, Console({"disc", "insert", video.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForLog("[CDVDManagerSheet] Initialize Timeout"));
}

// A disc the deck cannot read: the DVD screen tells it, and the disc goes
// out at the tilt's next move, which the tilt key held brings; the radio
// comes back. The disc left in the slot is taken in again after 10 s and
// read again, so the text comes back while a loaded machine is slow to see
// it.
TEST_F(BoardConsole, TheDvdScreenTellsAnUnreadableDiscAndSendsItOut)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path disc = m_folder.Path() + "/unreadable";
    fs::create_directories(disc);
    std::ofstream((disc / "disc.txt").string()) << "kind unreadable\n";
    // The slot's moves at a quarter of their time: the walk waits on the
    // take-back, and nothing takes the disc out meanwhile.
    EXPECT_EQ(0, Console({"disc", "pace", kSlotPace}));
    EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForLog("[CDVDManagerSheet] Unknowndisc"));
    // The message box as the screen's own test drew it.
    EXPECT_TRUE(WaitForReference("DVDScreen/Unreadable.png", {160, 122, 641, 358}));
    // The radio back once the disc is out: seen in the unit's output, as
    // the disc drawn in again 10 s later brings the DVD screen back.
    const int radio = CountInLog("fidMain=[5202]");
    EXPECT_TRUE(HoldTiltUntilTheTrayOpens());
    ASSERT_TRUE(WaitForLog("fidMain=[5202]", radio + 2)) << ReadText(m_folder.Path() + "/wren.txt");
}

// A disc the deck cannot play goes out by itself once its text has shown:
// one of another region, an unreadable one, and one the deck cannot start,
// which is taken back in after 10 s and, the deck mended, plays.
TEST_F(BoardConsole, ADiscTheDeckCannotPlayGoesOutAndANoStartIsTriedAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    struct Bad {
        std::string name, kind, log;
    };
    const Bad bad[] = {{"region", "", "[CDVDManagerSheet] Different Regioncode"},
                       {"unreadable", "kind unreadable\n", "[CDVDManagerSheet] Unknowndisc"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const fs::path disc
            = b.kind.empty() ? WriteDvd(m_folder.Path() + "/" + b.name) : fs::path(m_folder.Path() + "/" + b.name);
        fs::create_directories(disc);
        if (b.kind.empty())
            std::ofstream((disc / "disc.txt").string(), std::ios::app) << "region other\n";
        else
            std::ofstream((disc / "disc.txt").string()) << b.kind;
        EXPECT_EQ(0, Console({"disc", "insert", disc.string()}));
        EXPECT_TRUE(WaitForLog(b.log));
        ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
        ASSERT_EQ(0, Console({"disc", "remove"}));
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    }

    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "fault", "nostart"}));
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForLog("[CDVDManagerSheet] Initialize Timeout"));
    // The slot's moves at a quarter of their time from here, once the deck
    // has told the disc that did not start (the unit sends it out 2 s
    // later): the walk waits on its take-back.
    EXPECT_EQ(0, Console({"disc", "pace", kSlotPace}));
    ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    EXPECT_EQ(0, Console({"disc", "fault", "none"}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
}

// The tilt key held while a DVD plays sends the disc out and leaves the DVD
// screen; the disc left in the slot is taken back in and the DVD screen
// comes again. The key waits until the unit shows the deck's picture (the
// deck has started and told its disc).
TEST_F(BoardConsole, TheTiltKeyHeldSendsADvdOutAndTheSlotTakesItBack)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    // The slot at its own pace: the radio must be back before the disc is
    // taken back in, which a loaded unit may not manage in a quarter of it.
    const int shown = PlayADvdAndSendItOut(dvd);
    ASSERT_GE(shown, 0);
    // Taken back in: the slot's reload notice, and the DVD screen again.
    EXPECT_TRUE(WaitForLog("[BSP] Disk is reload"));
    EXPECT_TRUE(WaitForConsole({"disc"}, "tray closed"));
    EXPECT_TRUE(WaitForLog("fidMain=[5341]", shown + 1));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
}

// A DVD sent out by the tilt key, taken from the slot and pushed in again
// at once: the DVD screen comes again and the deck plays the disc.
TEST_F(BoardConsole, ADvdTakenOutAndPushedInAgainPlays)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    const int shown = PlayADvdAndSendItOut(dvd);
    ASSERT_GE(shown, 0);
    // Out of the loader, it is taken before the slot draws it back in.
    ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    ASSERT_EQ(0, Console({"disc", "remove"}));
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForLog("fidMain=[5341]", shown + 1));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    EXPECT_TRUE(WaitForConsole({"video"}, "\nplane on\n"));
}

// A DVD sent out and taken, the DVD chosen from the chooser with the slot
// empty, and a disc pushed in then: the deck reads it and it is heard (the
// deck opened for the empty slot is opened again over the disc).
TEST_F(BoardConsole, ADiscPushedInAfterTheDvdWasChosenWithTheSlotEmptyPlays)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    const int shown = PlayADvdAndSendItOut(dvd);
    ASSERT_GE(shown, 0);
    ASSERT_TRUE(WaitForConsole({"disc"}, "loader ejected"));
    ASSERT_EQ(0, Console({"disc", "remove"}));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    ChooseSource(535, 172, [&] { return ShowsView("5341"); }); // the chooser's DVD button
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", title 1, chapter 1, "));
    EXPECT_TRUE(WaitForConsole({"status"}, ", sound heard\n"));
}

// A DVD playing with the navigation card in, and the unit started again:
// the map comes first, the deck is started and its disc read all the same,
// and the DVD plays on where it stood.
TEST_F(BoardConsole, ARestartWithTheNavigationCardInPlaysTheDvdAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const fs::path navi = m_folder.Path() + "/navi-card";
    fs::create_directories(navi);
    EXPECT_EQ(0, Console({"card", "insert", "sd1", navi.string(), "--navi"}));
    const fs::path dvd = WriteDvd(m_folder.Path() + "/dvd");
    EXPECT_EQ(0, Console({"disc", "insert", dvd.string()}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
    ASSERT_TRUE(WaitForConsole({"disc"}, ", playing, "));
    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    EXPECT_TRUE(WaitForConsole({"status"}, "\nnavi running\n"));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", power on, "));
    EXPECT_TRUE(WaitForConsole({"disc"}, ", playing, "));
    EXPECT_TRUE(WaitForConsole({"status"}, "\ndvd output title 1 file "));
}
