// The console walks on the video CD's and audio CD's pages.

#include "tests/sim/BoardConsoleFixture.h"

// A video CD as a passenger plays it: pushed in on the radio, the VCD page
// comes; its transport row steps, pauses and plays the deck; its play
// page's repeat button sets the deck's repeat one and its PBC button turns
// PBC on, which brings the PBC page; there the number page's 2 plays track
// 2, back and PBC again turn PBC off and bring the play page, whose repeat
// button ends the repeat.
TEST_F(BoardConsoleDisc, AVideoCdsButtonsReachTheDeck)
{
    const Page play{"DVDDiscPages/VcdPlayPage.png", {661, 209, 800, 277}};
    const Page pbc{"DVDDiscPages/VcdPbcPage.png", {563, 413, 656, 480}};
    const Page numbers{"DVDDiscPages/VcdNumberPage.png", {109, 323, 663, 443}};

    ASSERT_NO_FATAL_FAILURE(PlayDiscOnItsPage("vcd", play));

    ASSERT_NO_FATAL_FAILURE(WalkTheTransport(play, "track"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 243, ", repeat one, "));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 175, ", pbc on"));
    ASSERT_TRUE(PressUntilThePage(pbc, 609, 446, numbers));
    ASSERT_TRUE(PressUntilTheDeck(numbers, 246, 354, ", track 2, "));
    ASSERT_TRUE(PressUntilThePage(numbers, 731, 38, pbc));
    ASSERT_TRUE(PressUntilTheDeck(pbc, 730, 175, ", pbc off"));
    EXPECT_TRUE(PressUntilTheDeck(play, 730, 243, ", repeat off, "));
}

// A video CD's PBC page left by its back button: PBC ends with it.
TEST_F(BoardConsoleDisc, BackFromAVideoCdsPbcPageEndsPbc)
{
    const Page play{"DVDDiscPages/VcdPlayPage.png", {661, 209, 800, 277}};
    const Page pbc{"DVDDiscPages/VcdPbcPage.png", {563, 413, 656, 480}};

    ASSERT_NO_FATAL_FAILURE(PlayDiscOnItsPage("vcd", play));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 175, ", pbc on"));
    EXPECT_TRUE(PressUntilTheDeck(pbc, 731, 38, ", pbc off"));
}

// An audio CD as a passenger plays it: pushed in on the radio, the CD page
// comes; its transport row steps, pauses and plays the deck, the track
// entry's 0, 3 and enter play track 3, a touch on the progress bar's last
// quarter moves the deck's time there, and repeat, random and scan each
// reach the deck, each ending the one before.
TEST_F(BoardConsoleDisc, AnAudioCdsButtonsAndProgressBarReachTheDeck)
{
    const Page play{"DVDDiscPages/CdPlayPage.png", {661, 209, 800, 413}};
    const Page entry{"DVDDiscPages/TrackEntry.png", {123, 300, 677, 420}};
    // The entry's field with "03" over its pad.
    const Page entered{"DVDDiscPages/TrackEntry.png", {160, 110, 677, 420}};
    const std::string log = m_folder.Path() + "/wren.txt";

    ASSERT_NO_FATAL_FAILURE(PlayDiscOnItsPage("cd", play));

    ASSERT_NO_FATAL_FAILURE(WalkTheTransport(play, "track"));
    ASSERT_TRUE(PressUntilThePage(play, 730, 175, entry));
    EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 540, 390));
    EXPECT_TRUE(unitscreen::TouchTaken(Root(), log, 353, 329));
    EXPECT_TRUE(Within(kPatience, [&] { return Shows(entered); }));
    ASSERT_TRUE(PressUntilTheDeck(entry, 632, 360, ", track 3, "));
    ASSERT_TRUE(PressUntilThePage(entry, 731, 38, play));

    // 467 pixels for the track's 300 s: a touch at 375 asks for its 225th
    // second (the tap is made again until the deck is there, within less
    // time than the track would take to play that far).
    const bool moved = Press(play, 375, 372, [&] { return DeckSeconds() >= 200; });
    EXPECT_TRUE(moved) << "the deck's time: " << DeckSeconds() << " s";

    ASSERT_TRUE(PressUntilTheDeck(play, 730, 243, "repeat one, random off, scan off"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 379, "repeat off, random on, scan off"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 311, "repeat off, random off, scan on"));
    ASSERT_TRUE(PressUntilTheDeck(play, 730, 311, "repeat off, random off, scan off"));
}
