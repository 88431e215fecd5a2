// The running shell for the benchmarks that time a path through it,
// headless, in this process: a unit root with the unit's pictures, the
// unit's main window with its kernel frame and CKernelObj on the simulated
// board, run until the intro has ended and the unit runs (at most 20 s).
// The screen's back end is the benchmark's own (it watches what the screen
// presents); what the board needs before the start, the benchmark may do
// first. Everything goes when the object goes.
#pragma once

#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/UnitLink.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/MainWnd.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "sim/Board.h"
#include "tests/wren/shell/ShellStandIn.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// The reference the benchmarks of the running shell report beside their
// times: one full repaint of a window, timed in the same run; repaint_ms
// is the mean repaint, vs_repaint the benchmark's mean time against it.
class RepaintReference {
public:
    // Repaints the window once (nothing without one) and keeps its time.
    void Measure(HWND window)
    {
        if (!window)
            return;
        const auto r0 = std::chrono::steady_clock::now();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        ++m_count;
    }
    void Report(benchmark::State& state, double meanSeconds) const
    {
        if (m_count == 0)
            return;
        const double repaint = m_seconds / m_count;
        state.counters["repaint_ms"] = repaint * 1000;
        state.counters["vs_repaint"] = meanSeconds / repaint;
    }

private:
    double m_seconds = 0;
    int m_count = 0;
};

class ShellUnit {
public:
    using Clock = std::chrono::steady_clock;

    // What the board needs before the unit starts (a card put in), given
    // the board and the unit's root.
    using BeforeStart = std::function<void(sim::CBoard&, const std::string&)>;

    ShellUnit(const char* prefix, std::unique_ptr<platform::ScreenBackend> backend, const BeforeStart& before = {})
    {
        root = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(root.data()) || !platform::OpenUnit(root))
            return;
        std::error_code error;
        std::filesystem::copy(std::filesystem::path(WREN_ASSETS_UNIT) / "NAND", root + "/NAND",
                              std::filesystem::copy_options::recursive, error);
        platform::Screen::Get().SetBackend(std::move(backend));
        CUnitStateWriter::Reset();
        board = std::make_unique<sim::CBoard>();
        if (before)
            before(*board, root);
        WNDCLASSW wc{};
        wc.lpfnWndProc = IxWndProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        window = new shellstandin::ShellWnd;
        if (!window->Create(0, kClass, u"", WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr)) {
            delete window;
            window = nullptr;
            return;
        }
        hwnd = window->GetHandle();
        frame = window->GetKernelFrame();
        const auto until = Clock::now() + kBenchWaitLimit;
        while (Clock::now() < until) {
            PumpOrRest();
            CKernelObj* core = CKernelObj::GetInstance();
            if (core && core->Screen().nMode == ViewMode::Run)
                break;
        }
    }
    ~ShellUnit()
    {
        if (hwnd && IsWindow(hwnd))
            DestroyWindow(hwnd);
        MSG msg;
        for (int i = 0; i < 100000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {}
        UnregisterClassW(kClass, nullptr);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        board.reset();
        platform::Screen::Get().SetBackend(nullptr);
        platform::CloseUnit();
        std::filesystem::remove_all(root);
    }
    ShellUnit(const ShellUnit&) = delete;
    ShellUnit& operator=(const ShellUnit&) = delete;

    // The unit runs.
    bool Running() const
    {
        CKernelObj* core = CKernelObj::GetInstance();
        return frame && core && core->Screen().nMode == ViewMode::Run;
    }
    // The messages handled as the application's loop handles them (it keeps
    // each one's time: a key is judged by it); false when none was queued.
    bool Pump()
    {
        MSG msg;
        bool handled = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            app.SetLastMessageTime(msg.time);
            DispatchMessageW(&msg);
            handled = true;
        }
        return handled;
    }
    // Pump, the thread resting a moment when nothing was queued: the waits
    // outside the timed part then leave the processor (and a profile) to
    // the work that is timed.
    void PumpOrRest()
    {
        if (!Pump())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void RunFor(int ms)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until)
            PumpOrRest();
    }

    // The unit's main window class, by which the board's programs find it.
    static constexpr const WCHAR* kClass = u"PLAYER";
    std::string root;
    shellstandin::ShellApp app;
    std::unique_ptr<sim::CBoard> board;
    CMainWnd* window = nullptr;
    HWND hwnd = nullptr;
    IxKernelFrame* frame = nullptr;
};
