// The unit's running shell on the simulated board: the unit's NAND files
// from the build's assets under a root of its own, the board with every
// peer, the main window of the unit's class (the board's console finds it
// by it) with its kernel frame and CKernelObj, and a manual clock whose
// sleeps move it. The test moves time: Run lets the unit (and the board's
// timed peers) run for a while, a step at a time. The Bluetooth bridge's
// worker (the model is made at the intro's end) is followed: the clock moves
// only while it rests, and its sleeps wait for the clock instead of moving
// it, so the module's exchanges take the same time on every run.
#pragma once

#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/dmb/ExDeviceDMB.h"
#include "Source/models/AuxModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/PlayMark.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/MainWnd.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "sim/Board.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempUnit.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/shell/ShellStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// The unit's debug output from its making on, for a wait on what the unit
// logged: a record that lasts, where a state the unit passes through (a song
// that plays and ends) may be gone by the next look.
class UnitLogSince {
public:
    UnitLogSince() { m_output.Take(); }
    // Whether the unit logged the text since.
    bool Holds(const std::string& text)
    {
        m_text += m_output.Take();
        return m_text.find(text) != std::string::npos;
    }

private:
    platform::DebugFollower m_output{std::size_t{1} << 20, UINT32_MAX};
    std::string m_text;
};

class BoardShellFixture : public ::testing::Test {
protected:
    // The unit's class.
    static constexpr const WCHAR* kClass = u"PLAYER";

    // root: the name of the unit's temporary root; stepMs: how far the
    // clock moves between two rounds of Run.
    explicit BoardShellFixture(const char* root, int stepMs = 50) : unit(root), m_stepMs(stepMs) {}

    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        ASSERT_TRUE(unit.IsOpen());
        std::filesystem::copy(std::filesystem::path(WREN_ASSETS_UNIT) / "NAND", unit.Host("NAND"),
                              std::filesystem::copy_options::recursive);
        CUnitStateWriter::Reset();
        // Each test is a start of the unit: it reads its mark of the file in
        // play anew.
        CPlayMark::Forget();
        // The DMB module's port a unit before kept open went with its board.
        devices::CloseDmbProgramPort();
        board = std::make_unique<sim::CBoard>();
    }
    void TearDown() override
    {
        // The followed worker may be in a sleep that waits for the clock
        // when the unit closes and waits for it: the clock moves on by
        // itself while the unit and the board close.
        std::atomic<bool> closing{true};
        std::thread ticker([&] {
            while (closing.load()) {
                clock.Advance(static_cast<std::uint64_t>(m_stepMs));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        if (hwnd)
            frametest::CloseFrameWindow(hwnd, kClass);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        board.reset();
        closing = false;
        ticker.join();
    }
    // The main window with its kernel frame.
    void Open()
    {
        window = frametest::OpenFrameWindow<shellstandin::ShellWnd>(kClass);
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        frame = window->GetKernelFrame();
        ASSERT_NE(frame, nullptr);
    }
    // The main window, then the intro to its end: the unit runs.
    void OpenAndRun()
    {
        ASSERT_NO_FATAL_FAILURE(Open());
        Run(8000);
        core = CKernelObj::GetInstance();
        ASSERT_NE(core, nullptr);
        // A start with the navigation card in runs once the program has
        // reported ready.
        for (int ms = 0; ms < 20000 && core->Screen().nMode != ViewMode::Run; ms += 100)
            Run(100);
        // The program starts in real time: on a loaded machine its report
        // may come after the unit's clock ran that far, so the clock goes on
        // at a slower pace, within the suites' limit.
        WaitUntil(
            [&] {
                if (core->Screen().nMode == ViewMode::Run)
                    return true;
                Run(100);
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(10));
        ASSERT_EQ(core->Screen().nMode, ViewMode::Run);
    }
    // The ignition off until the unit has stopped, then on until it runs
    // once more.
    void AccOffAndOn()
    {
        ASSERT_EQ(board->Run({"acc", "off"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return core->Screen().nMode == ViewMode::Stopped; }))
            << "mode " << ModeNumber(core->Screen().nMode);
        ASSERT_EQ(board->Run({"acc", "on"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return core->Screen().nMode == ViewMode::Run; }))
            << "mode " << ModeNumber(core->Screen().nMode);
    }
    // From the FM screen the unit runs after its intro to the 3D menu, by a
    // touch of the screen's mode button.
    void ToMenu()
    {
        ASSERT_EQ(core->GetShownView(), FID_FM);
        ASSERT_EQ(board->Run({"tap", "731", "38"}), "OK");
        Run(4000);
        ASSERT_EQ(core->GetShownView(), FID_GATE);
    }
    // The map is the navigation program's own window, painted by its thread
    // in real time after it moved or came up: until then the unit's
    // colour key shows there. Waits for it (the unit's messages handled, its
    // clock still) before a screenshot.
    bool MapShown()
    {
        constexpr std::uint32_t kColourKey = 0xFF00FF;
        return WaitUntil(
            [&] {
                if (screenshot::CaptureScreen().At(5, 5) != kColourKey)
                    return true;
                Pump();
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(5));
    }
    // Waits (the unit's messages handled, its clock still) until the
    // screen equals the image; what differs still when the wait ran out.
    screenshot::Difference ScreenLeftFrom(const screenshot::Image& expected)
    {
        screenshot::Difference left;
        WaitUntil(
            [&] {
                left = screenshot::Compare(screenshot::CaptureScreen(), expected);
                if (left.Empty())
                    return true;
                Pump();
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(5));
        return left;
    }
    // The screen with the map on it against the test's reference. The
    // navigation program paints its map in steps on its own thread, and
    // again after whatever covered it went: a screenshot taken while it
    // paints holds half a map. So the screen is compared once it equals the
    // reference (or the wait ran out); updating the references, as it is
    // once the map shows.
    ::testing::AssertionResult MapScreenMatchesReference(const std::string& name)
    {
        const screenshot::Shot shot = screenshot::Shot::ForCurrentTest(name);
        screenshot::Image reference;
        if (!MapShown())
            return ::testing::AssertionFailure() << "the map never showed";
        if (!shot.update && screenshot::ReadPng(shot.Reference(), reference))
            ScreenLeftFrom(reference);
        return screenshot::Matches(screenshot::CaptureScreen(), shot);
    }
    // The messages handled as the application's loop handles them (it
    // keeps each one's time: a key is judged by it), and the board's timed
    // work that is due.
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
    // Lets the unit run for a while, a step at a time.
    void Run(int ms)
    {
        for (int done = 0; done <= ms; done += m_stepMs) {
            Pump();
            AwaitWorkers();
            clock.Advance(static_cast<std::uint64_t>(m_stepMs));
        }
    }
    // Lets the unit run until done holds, within the suites' limit of real
    // time (a shorter one only before a retry): a loaded machine runs the
    // unit's steps late, not wrongly.
    bool RunUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit = testwait::kLimit)
    {
        return WaitUntil(
            [&] {
                if (done())
                    return true;
                Run(50);
                return false;
            },
            limit, std::chrono::milliseconds(1));
    }
    // Presses the key through the board's console until done holds. The
    // frame drops a press that waited in its queue past its busy limit (the
    // clock went on meanwhile: a thread it followed waited) and logs the
    // drop: only such a press is pressed again, never one taken (a second
    // would act again).
    bool PressUntil(const std::string& key, const std::function<bool()>& done)
    {
        const std::string dropped = "[BUSY] NotifyExtKey() : return by ";
        for (int presses = 0; presses < 10; ++presses) {
            UnitLogSince output;
            if (board->Run({"key", key}) != "OK")
                return false;
            RunUntil([&] { return output.Holds(dropped) || done(); });
            if (!output.Holds(dropped))
                break;
        }
        return done();
    }
    // A tap through the board's console.
    std::string Tap(int x, int y) { return board->Run({"tap", std::to_string(x), std::to_string(y)}); }
    // Whether the unit's status names the view as the one shown.
    bool Shows(int view) { return board->Run({"status"}).find("view " + std::to_string(view)) != std::string::npos; }
    // Waits until the followed workers rest (bounded, so that a worker that
    // never rests shows as a failure instead of a hang).
    void AwaitWorkers()
    {
        IxThread* worker = BluetoothWorker();
        if (!worker)
            return;
        if (!WaitUntil([worker] { return worker->IsAtRest(); }, testwait::kLimit, std::chrono::microseconds(50)))
            ADD_FAILURE() << "the Bluetooth bridge's worker never rested";
    }
    // The Bluetooth bridge's worker once the model exists; its sleeps are
    // made to wait for the clock.
    IxThread* BluetoothWorker()
    {
        IxModelCenter* center = IxModelCenter::GetInstance();
        auto* model = center ? dynamic_cast<AuxModel*>(center->Models().FindModel(MODELID_BLUETOOTH)) : nullptr;
        auto* worker = model ? dynamic_cast<IxThread*>(model->GetBridge()) : nullptr;
        const std::thread::id id = worker ? worker->GetRunningId() : std::thread::id();
        if (id != m_followed && id != std::thread::id()) {
            clock.SetSleepWaits(id, true);
            m_followed = id;
        }
        return worker;
    }

    // Lets the unit run until the clock moved on by ms: the sleeps of the
    // unit's own work (a level meter's settle waits) count as time passed.
    void RunClock(int ms)
    {
        const std::uint64_t end = clock.Now() + static_cast<std::uint64_t>(ms);
        while (clock.Now() < end) {
            Pump();
            AwaitWorkers();
            const std::uint64_t now = clock.Now();
            if (now < end)
                clock.Advance(std::min<std::uint64_t>(static_cast<std::uint64_t>(m_stepMs), end - now));
        }
        Pump();
    }

    platform::ManualClock clock;
    TempUnit unit;
    shellstandin::ShellApp app;
    std::unique_ptr<sim::CBoard> board;
    CMainWnd* window = nullptr;
    HWND hwnd = nullptr;
    IxKernelFrame* frame = nullptr;
    CKernelObj* core = nullptr;

private:
    const int m_stepMs;
    std::thread::id m_followed;
};
