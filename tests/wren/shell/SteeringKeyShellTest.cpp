// End to end on the simulated board: the learning page in the running
// shell teaches the micom a steering-wheel key (the wheel's button pressed
// with `swkey` while the popup asks for it; the micom's confirmation comes
// back through the main window), the key is saved, and after the page has
// gone the wheel's button works as that key; the access gesture opens the
// engineering screen, whose park check reaches the shell.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/screens/settings/RemoteLearnView.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/MainWnd.h"
#include "Source/ui/EngineeringAccess.h"
#include "platform/base/Clock.h"
#include "sim/Board.h"
#include "sim/kit/Scheduler.h"
#include "sim/micom/Micom.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/shell/ShellStandIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using shellstandin::ShellApp;
using shellstandin::ShellWnd;

constexpr const WCHAR* kSteeringClass = u"PLAYER";
constexpr int kVolumeUpIndex = 3; // the learning page's key of volume up

class SteeringKeyShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        ASSERT_TRUE(unit.IsOpen());
        std::filesystem::copy(std::filesystem::path(WREN_ASSETS_UNIT) / "NAND", unit.Host("NAND"),
                              std::filesystem::copy_options::recursive);
        CUnitStateWriter::Reset();
        CExDeviceTilt::ResetState();
        board = std::make_unique<sim::CBoard>();
        window = frametest::OpenFrameWindow<ShellWnd>(kSteeringClass);
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        frame = window->GetKernelFrame();
        ASSERT_NE(frame, nullptr);
        Run(8000); // the intro
        core = CKernelObj::GetInstance();
        ASSERT_NE(core, nullptr);
        ASSERT_EQ(core->Screen().nMode, ViewMode::Run);
    }
    void TearDown() override
    {
        RemoveEngineeringAccessGesture();
        frametest::CloseFrameWindow(hwnd, kSteeringClass);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        board.reset();
        CRearViewSheet::Restore();
        CExDeviceTilt::ResetState();
    }
    // The messages handled as the application's loop does (a key is judged
    // against its message's time).
    void Pump()
    {
        for (int round = 0; round < 2; ++round) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                app.SetLastMessageTime(msg.time);
                DispatchMessageW(&msg);
            }
            sim::CBoardScheduler::Shared().Settle();
        }
    }
    void Run(int ms)
    {
        for (int done = 0; done < ms; done += 20) {
            Pump();
            clock.Advance(20);
        }
        Pump();
    }
    void Tap(int x, int y)
    {
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Run(40);
        PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Run(40);
    }
    // The learning page as the system settings sheet shows it: a full page.
    CRemoteLearnView* ShowLearnPage()
    {
        auto* page = new CRemoteLearnView;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, CRemoteLearnView::PAGE_ID, 0);
        page->Create(&params);
        PushLayer(nullptr, page, 0, TRUE);
        Run(100);
        return page;
    }
    int Volume() const { return IxModelCenter::GetInstance()->GetVolumeStep(0); }

    platform::ManualClock clock;
    TempUnit unit{"wren-swkeyshell"};
    ShellApp app;
    std::unique_ptr<sim::CBoard> board;
    CMainWnd* window = nullptr;
    HWND hwnd = nullptr;
    IxKernelFrame* frame = nullptr;
    CKernelObj* core = nullptr;
};

TEST_F(SteeringKeyShell, AKeyLearnedOnTheWheelAndSavedWorksAsThatKey)
{
    // Before learning, the learned set knows nothing.
    EXPECT_EQ("OK type p, learned none", board->Run({"swkey"}));
    CRemoteLearnView* page = ShowLearnPage();
    EXPECT_EQ("OK type l, learned none, learning", board->Run({"swkey"}));

    // Volume up touched: the popup asks for the wheel's key; it is pressed.
    Tap(400, 151);
    ASSERT_TRUE(frame->IsLayerShown(CRemoteLearnView::ID_POPUP));
    EXPECT_EQ("OK type l, learned none, learning volup", board->Run({"swkey"}));
    EXPECT_EQ("OK learned volup", board->Run({"swkey", "volup"}));
    Run(100);
    EXPECT_FALSE(frame->IsLayerShown(CRemoteLearnView::ID_POPUP)) << "the confirmation closed it";
    EXPECT_TRUE(page->IsPending(kVolumeUpIndex));

    // Saved, then the page goes: the micom leaves learning with the key.
    Tap(296, 437);
    EXPECT_NE(0, SettingWord(GetSettingStatus(), SETTING_REMOTELEARNED + 4 * kVolumeUpIndex));
    PopLayer(CRemoteLearnView::PAGE_ID);
    Run(100);
    EXPECT_EQ("OK type l, learned volup", board->Run({"swkey"}));

    // The wheel's button now steps the volume up; an unlearned one does nothing.
    const int before = Volume();
    EXPECT_EQ("OK key volup", board->Run({"swkey", "volup"}));
    Run(300);
    EXPECT_EQ(before + 1, Volume());
    EXPECT_EQ("OK not learned", board->Run({"swkey", "power"}));
    Run(300);
    EXPECT_EQ(before + 1, Volume());
    EXPECT_NE(std::string::npos, board->Run({"status"}).find("swkey type l, learned volup"));
}

TEST_F(SteeringKeyShell, TheAccessGestureOpensTheEngineeringScreen)
{
    ASSERT_TRUE(RegisterEngineeringAccessGesture());
    for (const IxAccessRect* r = g_EngineeringAccessGesture; r->left != kIxAccessEnd; ++r)
        Tap((r->left + r->right) / 2, (r->top + r->bottom) / 2);
    Run(300);
    EXPECT_EQ(FID_ENGINEERING, core->GetActiveView());
    EXPECT_EQ(0, board->Micom().RunTime().SendAlive());

    // The park check switched off there: the flag file, and the shell stops
    // taking the park signal (its "parked" flag, set while the signal is
    // low with the brake released, stays clear: no drive lock).
    board->Connection().SetParked(false);
    Run(300);
    Tap(226, 363);
    Run(100);
    EXPECT_TRUE(std::filesystem::exists(unit.Host("NAND/PARKSIGNAL_OFF.FLG")));
    EXPECT_NE(0, GetUnitLink().Get(UnitState::ParkSignalOff));
    EXPECT_FALSE(core->Signals().IsParked());
    Tap(226, 363);
    Run(100);
    EXPECT_FALSE(std::filesystem::exists(unit.Host("NAND/PARKSIGNAL_OFF.FLG")));
    EXPECT_TRUE(core->Signals().IsParked());
}

} // namespace
