// The card that holds the navigation program, inserted and pulled on the
// simulated board the way the board console does it ("card insert sd1
// FOLDER --navi", "card remove sd1"): the main window hears the connection
// status, the storage watcher reports storage 10, and CKernelObj makes the
// navigation startable, or, pulled while the program runs, shows the
// card-removal popup and ends the navigation.
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/MainWnd.h"
#include "Source/ui/WindowedMessagePopup.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "sim/Board.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// CKernelObj with its state reachable; the navigation program on the card
// is not started (the launch finds none, and its retry waits past the test).
class CardKernelObj : public CKernelObj {
public:
    // The kernel object made last, which SetUp reads once the window is open; the destructor
    // clears it only while it still points at this object, so a newer one is never forgotten.
    static inline CardKernelObj* s_last = nullptr;
    CardKernelObj()
    {
        s_last = this;
        m_navi.nRetry = 60000;
    }
    ~CardKernelObj() override
    {
        if (s_last == this)
            s_last = nullptr;
    }
    CNaviModelLink* LaunchNavi() override { return nullptr; }
    // Puts the kernel straight into the running state with the given navigation mode, without
    // going through the unit's start-up, so each case can start from a chosen mode.
    void SetRunning(int naviMode)
    {
        m_screen.nMode = ViewMode::Run;
        m_power.nDaemons = 0;
        m_navi.nMode = naviMode;
    }
    void SetNaviAtFirst(BOOL on) { m_navi.bAtFirst = on; }
    int NaviMode() const { return m_navi.nMode; }
};

// The unit's frame without its screens: only the kernel application object.
class CardFrame : public IxKernelFrame {
public:
    CardFrame(HINSTANCE instance, IxFrameWnd* window)
        : IxKernelFrame(instance, window, g_uIxNotifyAction, g_uIxRecall, g_uIxFromExternal)
    {
    }
    IxElement* Created() override
    {
        // The frame's one hook is the test's kernel object, reachable through s_last; Created
        // gives no element, so the frame has no screens.
        SetHook(new CardKernelObj);
        return nullptr;
    }
};

class CardWnd : public CMainWnd {
protected:
    IxKernelFrame* NewKernelFrame(HINSTANCE instance) override { return new CardFrame(instance, this); }
};

constexpr const WCHAR* kCardClass = u"CardPulledClass";

class CardPulled : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        ASSERT_TRUE(unit.IsOpen());
        CUnitStateWriter::Reset();
        board = std::make_unique<sim::CBoard>();
        window = frametest::OpenFrameWindow<CardWnd>(kCardClass);
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        Run(100);
        // Read after the window opened and the unit ran 100 ms; SetUp fails here if the frame
        // never made its kernel object.
        core = CardKernelObj::s_last;
        ASSERT_NE(core, nullptr);
        // A plain song on the card folder; the factory-reset test checks that it survives while
        // the user's files go.
        std::ofstream(folder.Path() + "/song.mp3") << "music";
    }
    void TearDown() override
    {
        // Not an application's main window: the test owns the object.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        // The window is destroyed and deleted before the devices close and the board goes, so the
        // unit's link is shut while the board still exists.
        delete window;
        window = nullptr;
        frametest::CloseFrameWindow(hwnd, kCardClass);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        board.reset();
    }
    // Lets the unit run for a while, 50 ms at a time.
    void Run(int ms)
    {
        // The bound is inclusive, so Run(100) pumps and advances three times, moving the clock 150
        // ms; Run(0) still advances once by 50 ms.
        for (int done = 0; done <= ms; done += 50) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            clock.Advance(50);
        }
    }
    std::string Board(const std::vector<std::string>& words) { return board->Run(words); }
    // The navigation steps the debug output shows since the last look.
    Log Steps()
    {
        // Each mark is a piece of a debug line mapped to a short step name; a line that holds
        // several marks adds each of their steps, in table order.
        static const std::pair<const char*, const char*> kMarks[] = {
            {"] LaunchNaviSafe() retry", "LaunchNaviSafe"},
            {"] NaviIsClosed()", "NaviIsClosed"},
            {"] NaviIsFailed(0)", "NaviIsFailed 0"},
            {"] NaviIsFailed(1)", "NaviIsFailed 1"},
        };
        Log steps;
        for (const std::string& line : capture.Lines())
            for (const auto& [mark, step] : kMarks)
                if (line.find(mark) != std::string::npos)
                    steps.push_back(step);
        // Cleared so that the next call reports only what was logged after this one.
        capture.Clear();
        return steps;
    }

    platform::ManualClock clock;
    TempUnit unit{"wren-cardpulled"};
    TempFolder folder{"wren-card"};
    std::unique_ptr<sim::CBoard> board;
    CMainWnd* window = nullptr;
    HWND hwnd = nullptr;
    CardKernelObj* core = nullptr;
    platform::DebugCapture capture;
};

TEST_F(CardPulled, CardWithTheNavigationProgramMakesItStartable)
{
    struct Case {
        const char* name;
        int naviMode;
        BOOL naviFirst;
        int naviModeAfter;
        Log log;
    };
    const Case cases[] = {
        {"navigation first: the start waits for the unit's start-up", NAVI_NONE, TRUE, NAVI_STARTABLE, {}},
        {"started at once", NAVI_NONE, FALSE, NAVI_STARTABLE, {"LaunchNaviSafe"}},
        {"already running: left alone", NAVI_READY, FALSE, NAVI_READY, {}},
    };
    // Each case leaves the card out, the mode back at NAVI_NONE and the capture empty, so the next
    // case starts from the same state and its log holds only its own steps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->SetRunning(c.naviMode);
        core->SetNaviAtFirst(c.naviFirst);
        ASSERT_EQ(Board({"card", "insert", "sd1", folder.Path(), "--navi"}), "OK");
        Run(3000);
        EXPECT_EQ(core->NaviMode(), c.naviModeAfter);
        EXPECT_EQ(Steps(), c.log);
        ASSERT_EQ(Board({"card", "remove", "sd1"}), "OK");
        core->SetRunning(NAVI_NONE);
        Run(3000);
        capture.Clear();
    }
}

TEST_F(CardPulled, CardPulledWhileTheNavigationRunsEndsIt)
{
    ASSERT_EQ(Board({"card", "insert", "sd1", folder.Path(), "--navi"}), "OK");
    Run(3000);
    // Set after the insert settled, so the insert's own reaction is over before the navigation
    // counts as running; the capture is cleared so only the removal's steps are counted.
    core->SetRunning(NAVI_READY);
    capture.Clear();
    // Made before the removal, so the popup's answer is heard from the moment the popup comes up.
    frametest::ActionListener answer(FID_NAVI_DETACH_POPUP);
    ASSERT_EQ(Board({"card", "remove", "sd1"}), "OK");
    Run(1000);
    EXPECT_EQ(Steps(), (Log{"NaviIsClosed"}));
    EXPECT_EQ(core->NaviMode(), NAVI_NONE);
    IxKernelFrame* frame = window->GetKernelFrame();
    auto* popup = dynamic_cast<CWindowedMessagePopup*>(frame->IsLayerShown(FID_NAVI_DETACH_POPUP));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(std::u16string(popup->GetText().Text()),
              u"루모3D 맵을 종료하지 않고 SD CARD를 제거하여\n안전한 동작을 위하여 5초 뒤 재부팅 합니다.");
    EXPECT_EQ(popup->GetStyle(), MPS_INFORMATION);
    EXPECT_EQ(popup->GetButtons(), MPB_CANCEL);
    // Nothing answered yet: after the 1000 ms run the popup is still waiting out its 5000 ms.
    EXPECT_TRUE(answer.heard.empty());
    // 5000 ms after it came up it closes with its answer, which the unit's
    // reset step takes.
    Run(5000);
    ASSERT_EQ(answer.heard.size(), 1u);
    EXPECT_EQ(answer.heard[0].kind, AEV_COMPLETE);
    EXPECT_EQ(frame->IsLayerShown(FID_NAVI_DETACH_POPUP), nullptr);
}

TEST_F(CardPulled, CardWithoutTheProgramComesAndGoesQuietly)
{
    core->SetRunning(NAVI_NONE);
    ASSERT_EQ(Board({"card", "insert", "sd1", folder.Path()}), "OK");
    Run(3000);
    EXPECT_EQ(core->NaviMode(), NAVI_NONE);
    ASSERT_EQ(Board({"card", "remove", "sd1"}), "OK");
    Run(3000);
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(core->NaviMode(), NAVI_NONE);
    EXPECT_EQ(window->GetKernelFrame()->IsLayerShown(FID_NAVI_DETACH_POPUP), nullptr);
}

TEST_F(CardPulled, FactoryResetOnTheBoardClearsTheUsersFilesAndRestartsTheUnit)
{
    namespace fs = std::filesystem;
    // The user's files are laid in the folder before the insert; the inserted card's folder then
    // holds them, as the check below shows.
    fs::create_directories(folder.Path() + "/PhoneBook");
    fs::create_directories(folder.Path() + "/USER_BG");
    std::ofstream(folder.Path() + "/PhoneBook/PhonebookList.reg") << "numbers";
    std::ofstream(folder.Path() + "/USER_BG/User_BG.bmp") << "picture";
    ASSERT_EQ(Board({"card", "insert", "sd1", folder.Path(), "--navi"}), "OK");
    Run(3000);
    const std::string card = sim::CBoard::CardFolder(sim::BoardCard::Sd1);
    ASSERT_TRUE(fs::exists(card + "/PhoneBook/PhonebookList.reg"));
    // Taken before the reset, so the reset's own micom initialisation shows as exactly one more.
    const int inits = board->Micom().Inits();
    {
        IxBusyScope busy(window->GetKernelFrame());
        // The reset is called inside the frame's busy scope, which ends before the unit is run
        // again.
        core->Settings().FactoryReset();
    }
    // After 100 ms the user's files are gone but the song is kept, the GPS got only its init
    // sentence, and the micom was initialised once but not yet reset.
    Run(100);
    EXPECT_FALSE(fs::exists(card + "/PhoneBook/PhonebookList.reg"));
    EXPECT_FALSE(fs::exists(card + "/USER_BG/User_BG.bmp"));
    EXPECT_TRUE(fs::exists(card + "/song.mp3"));
    EXPECT_EQ(board->Gps().Sentences(), (std::vector<std::string>{"PSTMDRINIT"}));
    EXPECT_EQ(board->Micom().Inits(), inits + 1);
    EXPECT_TRUE(board->Micom().Resets().empty());
    // 3000 ms on, the rest of the restart has happened: the GPS got its power-down sentence and is
    // off, and the micom was reset once, with 0.
    Run(3000);
    EXPECT_EQ(board->Gps().Sentences(), (std::vector<std::string>{"PSTMDRINIT", "PSTMPWDN"}));
    EXPECT_TRUE(board->Gps().PoweredDown());
    EXPECT_EQ(board->Micom().Resets(), (std::vector<DWORD>{0}));
}

} // namespace
