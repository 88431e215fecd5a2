// The tilt in the running shell on the simulated board: the tilt key opens
// the tilt screen, its buttons move the simulated motor (held to move, the
// memo, the card slots' full open), the end of a move reaches the tilt
// device, the screen closes after 10 s without input, and the disc events
// keep the motor still while the deck works; the tilt key held sends the
// disc out over the second disc angle.
#include "Lib_cpp/controls/ElementApi.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/dvd/DVDManagerSheet.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/screens/settings/TiltMainSheet.h"
#include "Source/shell/TiltDisc.h"
#include "platform/io/ConnectionDriver.h"
#include "sim/Board.h"
#include "sim/micom/Micom.h"
#include "tests/common/Screenshot.h"
#include "tests/common/StderrCapture.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

class TiltShell : public BoardShellFixture {
protected:
    TiltShell() : BoardShellFixture("wren-tiltshell", 20) {}
    void SetUp() override
    {
        CExDeviceTilt::ResetState();
        BoardShellFixture::SetUp();
        OpenAndRun();
        ToMenu();
    }
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        CRearViewSheet::Restore();
        CExDeviceTilt::ResetState();
    }
    sim::CMicomTilt::State Motor() const { return board->Micom().Tilt().Current(); }
    bool TiltScreenShown() const { return frame->IsLayerShown(FID_TILTSCREEN) != nullptr; }
    // Runs until the deck's operation flag is the value: the deck's notice
    // may come through the board's threads later than the clock's steps
    // (bounded in real time, so that a notice that never comes fails).
    template <typename Done> bool RunUntil(Done done)
    {
        Run(100);
        return WaitUntil(
            [&] {
                if (done())
                    return true;
                Run(20);
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(5));
    }
    bool RunUntilOperation(int value)
    {
        return RunUntil([value] { return CExDeviceTilt::IsDVDOperation() == value; });
    }
    // The disc's screen took the deck, which answers its loader query
    // through the board's threads: the simulated deck holds no disc, and
    // its answer clears the operation flag (the tilt hears every loader
    // step). Read after a later step it would clear the flag that step set,
    // so the answer is awaited (bounded generously: on a loaded machine the
    // deck's thread may answer seconds late) and then handled: the bridge
    // reads it on this thread and its report reaches the kernel through
    // this thread's queue.
    bool RunUntilDeckAnswered()
    {
        const bool answered = RunUntil([] {
            IxDVDModel* dvd = CTiltDisc::DvdModel();
            auto* bridge = dvd ? dynamic_cast<devices::IxDVDBridge*>(dvd->GetBridge()) : nullptr;
            return bridge && bridge->State() == devices::DvdState::NoDisc;
        });
        Run(200);
        return answered;
    }
    // A DVD pushed in brings the DVD screen; its deck then answers nothing
    // more, so the test alone orders what follows.
    void ShowTheDvdScreenWithASilentDeck()
    {
        board->Connection().SetDisc(BoardDiscValue::Inserted);
        Run(100);
        board->Connection().SetDisc(BoardDiscValue::OperationEnd);
        Run(3000);
        ASSERT_TRUE(RunUntilDeckAnswered());
        ASSERT_EQ(core->GetShownView(), FID_DVD);
        ASSERT_EQ(board->Run({"disc", "fault", "silent"}), "OK");
    }
    void Down(int x, int y) { PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Up(int x, int y) { PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void Tap(int x, int y)
    {
        Down(x, y);
        Run(40);
        Up(x, y);
        Run(40);
    }
    void OpenTiltScreen()
    {
        ASSERT_EQ(board->Run({"key", "tilt"}), "OK");
        Run(600);
        ASSERT_TRUE(TiltScreenShown());
    }
};

TEST_F(TiltShell, TheTiltKeyOpensTheScreenWhoseButtonsMoveTheMotor)
{
    const int start = Motor().angle;
    OpenTiltScreen();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("MainPage"));

    // Up, held for 200 ms: the motor moves while the finger is down.
    Down(708, 237);
    Run(200);
    EXPECT_GT(Motor().angle, start);
    EXPECT_NE(Motor().moving, 0);
    Up(708, 237);
    Run(40);
    const int held = Motor().angle;
    EXPECT_EQ(Motor().moving, 0);
    Run(200);
    EXPECT_EQ(held, Motor().angle) << "the release stopped it";

    // Sliding off the button stops it too.
    Down(708, 321);
    Run(100);
    PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 321));
    Run(40);
    EXPECT_EQ(Motor().moving, 0);
    Up(300, 321);
    Run(40);

    // The SD card's eject button opens the screen fully; the end of the
    // move clears the device's moving word through the main window.
    Tap(540, 300);
    Run(3000);
    EXPECT_EQ(sim::CMicomTilt::kFullOpen, Motor().angle);
    EXPECT_EQ(1, CExDeviceTilt::IsFullOpen());
    EXPECT_EQ(0, CExDeviceTilt::IsMoving());
}

TEST_F(TiltShell, AShortMemoPressRecallsALongOneStoresAndTheAnglePageSetsTheBasicAngle)
{
    OpenTiltScreen();
    Down(708, 237); // up for a while
    Run(300);
    Up(708, 237);
    Run(40);
    const int stored = Motor().angle;
    Down(708, 405); // the memo held 800 ms: stored, nothing moves
    Run(1000);
    Up(708, 405);
    Run(40);
    EXPECT_EQ(stored, Motor().memo);
    Down(708, 321); // down, then a short memo press brings it back
    Run(200);
    Up(708, 321);
    Run(40);
    ASSERT_NE(stored, Motor().angle);
    Tap(708, 405);
    Run(2000);
    EXPECT_EQ(stored, Motor().angle);

    // The angle page: its picture, then the basic angle adjusted down.
    Tap(708, 153);
    Run(100);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("AnglePage"));
    Down(708, 321);
    Run(100);
    Up(708, 321);
    Run(40);
    EXPECT_EQ(Motor().angle, Motor().basic);
}

TEST_F(TiltShell, TenSecondsWithoutInputCloseTheScreenAndTheTiltKeyClosesItToo)
{
    OpenTiltScreen();
    RunClock(9000);
    EXPECT_TRUE(TiltScreenShown());
    Tap(708, 153); // a handled action: another 10 s
    RunClock(9000);
    EXPECT_TRUE(TiltScreenShown());
    Run(1200);
    EXPECT_FALSE(TiltScreenShown());

    OpenTiltScreen();
    ASSERT_EQ(board->Run({"key", "tilt"}), "OK");
    Run(600);
    EXPECT_FALSE(TiltScreenShown());
}

TEST_F(TiltShell, TheRowsShowTheDiscAndCardsInAndWhileTheDeckWorksTheMotorStays)
{
    TempFolder card{"wren-tiltcard"};
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    board->Connection().SetDisc(BoardDiscValue::Inserted);
    Run(3000);
    ASSERT_TRUE(RunUntilDeckAnswered());
    // The disc brought the DVD screen; the rows are watched from the radio's
    // menu, as before the disc came.
    core->ViewIsExeced(FID_FM);
    Run(600);
    ToMenu();
    OpenTiltScreen();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DiscAndFirstCard"));

    // The deck starts an operation: no command reaches the motor.
    board->Connection().SetDisc(BoardDiscValue::Operation);
    EXPECT_TRUE(RunUntilOperation(1));
    const int before = Motor().angle;
    Down(708, 237);
    Run(200);
    Up(708, 237);
    Run(40);
    EXPECT_EQ(before, Motor().angle);
    board->Connection().SetDisc(BoardDiscValue::OperationEnd);
    EXPECT_TRUE(RunUntilOperation(0));

    // The disc goes: its row says so at once.
    board->Connection().SetDisc(BoardDiscValue::Removed);
    Run(100);
    auto* sheet = dynamic_cast<CTiltMainSheet*>(frame->IsLayerShown(FID_TILTSCREEN));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(0, sheet->Presence(CTiltMainSheet::PRESENCE_DISC));
    EXPECT_EQ(1, sheet->Presence(CTiltMainSheet::PRESENCE_SD1));
}

// A disc put into the slot brings the DVD screen up; taken out of the slot,
// or sent out by the tilt key held once the tilt's move has ended, it
// leaves the DVD screen and the tilt screen over it.
TEST_F(TiltShell, ADiscPutInOpensTheDvdScreenAndTheDiscGoingOutLeavesIt)
{
    for (const bool takenOut : {true, false}) {
        SCOPED_TRACE(takenOut ? "taken out" : "tilt key held");
        CUnitStateWriter::Set(UnitState::DiscState, 0);
        board->Connection().SetDisc(BoardDiscValue::Inserted);
        Run(100);
        board->Connection().SetDisc(BoardDiscValue::OperationEnd); // the deck is at rest
        Run(600);
        EXPECT_EQ(core->GetShownView(), FID_DVD);
        if (takenOut) {
            OpenTiltScreen();
            board->Connection().SetDisc(BoardDiscValue::Removed);
            Run(600);
            EXPECT_FALSE(TiltScreenShown());
        } else {
            ASSERT_EQ(core->ExtKeyIsInvoked(KEY_TILTHELD, AEV_LONGPRESS), 1);
            Run(3000);
            EXPECT_EQ(GetUnitLink().Get(UnitState::DiscState), static_cast<int>(BoardDiscValue::Opening));
        }
        EXPECT_NE(core->GetShownView(), FID_DVD);
    }
}

// A disc sent out and taken from the slot, and another pushed in: the DVD
// screen comes before the slot's first operation notice. Its manager page
// opens the deck (the disc taken out left no opened state behind), and the
// tilt key held sends the disc out and leaves the screen, though the
// manager page recorded itself over the DVD screen in the history. The
// deck answers nothing meanwhile, so nothing moves on by itself.
TEST_F(TiltShell, ADiscPushedInAgainOpensTheDeckAndTheTiltKeyHeldLeavesTheScreen)
{
    ASSERT_EQ(board->Run({"disc", "fault", "silent"}), "OK");
    for (const BoardDiscValue step : {BoardDiscValue::Opening, BoardDiscValue::Opened, BoardDiscValue::Removed}) {
        board->Connection().SetDisc(step);
        Run(100);
    }
    board->Connection().SetDisc(BoardDiscValue::Inserted);
    Run(600);
    ASSERT_EQ(core->GetShownView(), FID_DVD);
    auto* manager = dynamic_cast<CDVDManagerSheet*>(frame->FindElement(IXFIND_ID, DVDP_MANAGER, nullptr, frame, frame));
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->IsLeaveRunning()) << "the screen took the new disc for the one ejected";
    IxDVDModel* dvd = CTiltDisc::DvdModel();
    ASSERT_NE(dvd, nullptr);
    auto* bridge = dynamic_cast<devices::IxDVDBridge*>(dvd->GetBridge());
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->State(), devices::DvdState::StartUp) << "the deck was not opened";

    ASSERT_EQ(CExDeviceTilt::IsDVDOperation(), 0);
    ASSERT_EQ(core->ExtKeyIsInvoked(KEY_TILTHELD, AEV_LONGPRESS), 1);
    EXPECT_TRUE(RunUntil([this] { return !core->Tilt().Disc().IsEjectPending(); })) << board->Micom().Tilt().Describe();
    Run(600);
    EXPECT_EQ(GetUnitLink().Get(UnitState::DiscState), static_cast<int>(BoardDiscValue::Opening));
    EXPECT_NE(core->GetShownView(), FID_DVD);
    EXPECT_FALSE(IsDvdView(core->Views().FindLastView(0, FALSE)));
}

// A DVD sent out and drawn back in by the slot: the DVD screen the deck's
// end of the eject brings comes before the slot's operation notice, and its
// manager page takes the disc drawn in for one being read, not for the one
// ejected (which would leave the screen without the deck).
TEST_F(TiltShell, ADiscDrawnBackInBringsTheDvdScreenWithoutLeavingIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheDvdScreenWithASilentDeck());
    core->ViewIsExeced(FID_FM);
    Run(600);
    ASSERT_NE(core->GetShownView(), FID_DVD);
    for (const BoardDiscValue step : {BoardDiscValue::Opening, BoardDiscValue::Opened, BoardDiscValue::Reload}) {
        board->Connection().SetDisc(step);
        Run(100);
    }
    Run(600);
    ASSERT_EQ(core->GetShownView(), FID_DVD);
    auto* manager = dynamic_cast<CDVDManagerSheet*>(frame->FindElement(IXFIND_ID, DVDP_MANAGER, nullptr, frame, frame));
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->IsLeaveRunning()) << "the screen took the disc drawn in for the one ejected";
}

// The disc goes out as the DVD screen turns to the disc's page, whose
// view-entered comes after the shell said the screen was left: the back
// still leads away from the DVD screen.
TEST_F(TiltShell, TheDiscSentOutLeavesTheDvdScreenThoughItsPageEntersLate)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheDvdScreenWithASilentDeck());
    ASSERT_EQ(core->ExtKeyIsInvoked(KEY_TILTHELD, AEV_LONGPRESS), 1);
    ASSERT_TRUE(core->Tilt().Disc().IsEjectPending());
    core->TiltEventIsInvoked(FID_EXT_TILT_MOVE_END, AEV_DEFAULT, sim::CMicomTilt::kDiscAngle2);
    BroadcastViewEntered(FID_DVD);
    Run(600);
    EXPECT_NE(core->GetShownView(), FID_DVD);
}

// Leaving a DVD screen whose deck never got ready lets the deck go: another
// source chosen from the 3D menu over the DVD screen (the history keeps the
// menu above it), and the unit going down (AV off) from there.
class TiltShellLeave : public TiltShell, public ::testing::WithParamInterface<std::pair<int, LPARAM>> {};

TEST_P(TiltShellLeave, TheUnreadyDeckIsLetGoFromTheMenuOverTheDvdScreen)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheDvdScreenWithASilentDeck());
    IxDVDModel* dvd = CTiltDisc::DvdModel();
    ASSERT_NE(dvd, nullptr);
    ASSERT_FALSE(dvd->IsDeviceReady());
    core->Views().RecordView(FID_GATE);
    ASSERT_EQ(core->Views().FindLastView(0, FALSE), FID_GATE);
    StderrCapture err;
    core->ActionIsInvoked(GetParam().first, AEV_DEFAULT, GetParam().second);
    const std::string text = err.Text();
    EXPECT_NE(text.find("[IxDVDModel] DisconnectDevice"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(AnotherSourceOrTheCleanUp, TiltShellLeave,
                         ::testing::Values(std::pair<int, LPARAM>{FID_FM, 0},
                                           std::pair<int, LPARAM>{ACMD_APPCLEANUP, 2}));

// The tilt key held: with a disc in the slot the screen goes to the second
// disc angle and the disc goes out once the move has ended; without one the
// move's end looks for a disc again and finds none.
// The tilt screen's disc button sends the disc out as the tilt key held
// does: the screen goes to the second disc angle, the disc leaves there, and
// once it is taken the screen comes back to the angle it stood at.
TEST_F(TiltShell, TheTiltScreensDiscButtonSendsTheDiscOutAndTheScreenComesBack)
{
    board->Connection().SetDisc(BoardDiscValue::Inserted);
    Run(100);
    board->Connection().SetDisc(BoardDiscValue::OperationEnd); // the deck is at rest
    Run(3000);
    ASSERT_TRUE(RunUntilDeckAnswered());
    ASSERT_EQ(CExDeviceTilt::IsDVDOperation(), 0);
    ASSERT_TRUE(RunUntil([this] { return Motor().moving == 0; }));
    const int start = Motor().angle;
    OpenTiltScreen();
    Tap(540, 202);
    EXPECT_TRUE(RunUntil([this] {
        return Motor().angle == sim::CMicomTilt::kDiscAngle2 && !core->Tilt().Disc().IsEjectPending()
            && GetUnitLink().Get(UnitState::DiscState) == static_cast<int>(BoardDiscValue::Opening);
    })) << board->Micom().Tilt().Describe();
    board->Connection().SetDisc(BoardDiscValue::Removed);
    EXPECT_TRUE(RunUntil([this, start] { return Motor().angle == start && Motor().moving == 0; }))
        << board->Micom().Tilt().Describe();
}

TEST_F(TiltShell, TheTiltKeyHeldSendsTheDiscOutOnceTheMoveHasEnded)
{
    struct Case {
        BoardDiscValue disc;
        int discState; // the disc step the unit keeps after the move
        int operation; // the deck's work flag after the move
    };
    constexpr int kOpening = static_cast<int>(BoardDiscValue::Opening);
    constexpr int kAtRest = static_cast<int>(BoardDiscValue::OperationEnd);
    const Case cases[] = {{BoardDiscValue::Inserted, kOpening, 1}, {BoardDiscValue::Removed, kAtRest, 0}};
    for (const Case& c : cases) {
        CUnitStateWriter::Set(UnitState::DiscState, 0);
        board->Connection().SetDisc(c.disc);
        Run(100);
        board->Connection().SetDisc(BoardDiscValue::OperationEnd); // the deck is at rest
        Run(3000);                                                 // and so is the tilt
        if (c.disc == BoardDiscValue::Inserted) {
            ASSERT_TRUE(RunUntilDeckAnswered());
        }
        ASSERT_EQ(CExDeviceTilt::IsDVDOperation(), 0);
        ASSERT_EQ(core->ExtKeyIsInvoked(KEY_TILTHELD, AEV_LONGPRESS), 1);
        EXPECT_TRUE(core->Tilt().Disc().IsEjectPending() || core->Tilt().Disc().IsForcedEject());
        // The move's end and the deck's answer come through the board's
        // threads, late on a loaded machine.
        EXPECT_TRUE(RunUntil([this, &c] {
            return Motor().angle == sim::CMicomTilt::kDiscAngle2 && !core->Tilt().Disc().IsEjectPending()
                && !core->Tilt().Disc().IsForcedEject() && GetUnitLink().Get(UnitState::DiscState) == c.discState
                && CExDeviceTilt::IsDVDOperation() == c.operation;
        })) << board->Micom().Tilt().Describe();
        Run(600);
        EXPECT_EQ(Motor().angle, sim::CMicomTilt::kDiscAngle2);
        EXPECT_FALSE(core->Tilt().Disc().IsEjectPending());
        EXPECT_FALSE(core->Tilt().Disc().IsForcedEject());
        EXPECT_EQ(GetUnitLink().Get(UnitState::DiscState), c.discState);
        EXPECT_EQ(CExDeviceTilt::IsDVDOperation(), c.operation);
    }
}

// The tilt key held while the deck still draws a DVD in: the tilt's move to
// the disc angle for the deck's start (0x3c) may end before or after the
// key, the key's disc angle is refused while the deck works, and the deck's
// operation end may come at any point. Whatever the order, the disc goes
// out, at the second disc angle only. Each step is driven in the order a
// row gives on a clock that does not move; the simulated deck is silent
// meanwhile, so none of its own reports comes between them.
//   S the move to the disc angle ends (the deck's start)
//   K the tilt key held (the eject planned, its disc angle queued)
//   A the queued disc angle is asked
//   E the deck's operation ends
class TiltKeyWhileTheDeckStarts : public TiltShell, public ::testing::WithParamInterface<const char*> {};

TEST_P(TiltKeyWhileTheDeckStarts, SendsTheDiscOutAtTheSecondDiscAngle)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheDvdScreenWithASilentDeck());
    ASSERT_NE(Motor().angle, sim::CMicomTilt::kDiscAngle2);
    // The deck draws the disc in.
    core->TiltEventIsInvoked(FID_EXT_TILT_DVDOPER, AEV_DEFAULT, 1);
    ASSERT_EQ(CExDeviceTilt::IsDVDOperation(), 1);

    bool held = false;
    bool free = false;
    for (const char* step = GetParam(); *step; ++step) {
        SCOPED_TRACE(testing::Message() << "after " << *step);
        switch (*step) {
        case 'S':
            core->TiltEventIsInvoked(FID_EXT_TILT_MOVE_END, AEV_DEFAULT, sim::CMicomTilt::kDiscAngle);
            break;
        case 'K':
            ASSERT_EQ(core->ExtKeyIsInvoked(KEY_TILTHELD, AEV_LONGPRESS), 1);
            held = true;
            break;
        case 'A':
            frame->DrainEventQueue();
            break;
        case 'E':
            core->TiltEventIsInvoked(FID_EXT_TILT_DVDOPER, AEV_DEFAULT, 0);
            free = true;
            break;
        default:
            FAIL() << "no such step";
        }
        if (held) {
            EXPECT_TRUE(core->Tilt().Disc().IsEjectPending()) << "the disc goes out at the second disc angle only";
            EXPECT_NE(GetUnitLink().Get(UnitState::DiscState), static_cast<int>(BoardDiscValue::Opening));
        }
        if (!free) {
            EXPECT_NE(Motor().target, sim::CMicomTilt::kDiscAngle2) << "no move while the deck works";
        }
    }

    // The clock moves: the tilt goes to the second disc angle, its move's
    // end reaches the shell through the micom, and the disc goes out.
    frame->DrainEventQueue();
    EXPECT_TRUE(RunUntil([this] { return !core->Tilt().Disc().IsEjectPending(); })) << board->Micom().Tilt().Describe();
    Run(600);
    EXPECT_EQ(Motor().angle, sim::CMicomTilt::kDiscAngle2);
    EXPECT_EQ(GetUnitLink().Get(UnitState::DiscState), static_cast<int>(BoardDiscValue::Opening));
    EXPECT_EQ(CExDeviceTilt::IsDVDOperation(), 1) << "the deck works on the eject";
    EXPECT_NE(core->GetShownView(), FID_DVD);
}

INSTANTIATE_TEST_SUITE_P(Orders, TiltKeyWhileTheDeckStarts,
                         ::testing::Values("SKAE", "KSAE", "KASE", "KAES", "KEAS", "EKSA", "SEKA"));

} // namespace
