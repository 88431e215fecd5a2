// The dual-zone screen: a source button pressed, the 800 ms wait run out on
// the clock, and the chosen strip shown and painted; against its reference,
// one full repaint of the same screen in the same run (x_full: the page
// change in repaints).
#include "BenchFrame.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/screens/media/DualZoneSheet.h"
#include "platform/base/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

struct Screen {
    platform::ManualClock clock;
    BenchFrame bench;
    CDualZoneSheet* sheet = nullptr;
    Screen()
    {
        if (!bench.Ready())
            return;
        namespace fs = std::filesystem;
        for (const char* folder : {"etc", "DVD", "Multi media"}) {
            const fs::path to = fs::path(bench.root) / "NAND" / "Wren" / "Images" / folder;
            fs::create_directories(to);
            fs::copy(fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images" / folder, to,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        sheet = new CDualZoneSheet;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_DUALZONE, 0);
        sheet->Create(&params);
        bench.frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN);
        Pump();
        bench.Repaint();
    }
    ~Screen()
    {
        if (sheet)
            bench.frame->PopLayer(FID_DUALZONE);
    }
    void Pump()
    {
        IxGetKernel()->DrainQueue();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        IxGetKernel()->DrainQueue();
    }
    // A press of the button, its wait, the page shown and painted.
    void Choose(int button)
    {
        PushGlobalAction(button, AEV_CLICK, 0);
        Pump();
        clock.Advance(kDualZonePageDelayMs);
        Pump();
        UpdateWindow(bench.hwnd);
    }
};

void BM_DualZonePageAfterTheWait(benchmark::State& state)
{
    Screen screen;
    if (!screen.sheet) {
        state.SkipWithError("no frame window");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double changed = 0;
    double full = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.Choose(DZ_SRC_AUX);
        const auto t1 = Clock::now();
        if (screen.sheet->GetActivePageId() != DZ_PAGE_AUX) {
            state.SkipWithError("the page did not come");
            return;
        }
        screen.bench.Repaint();
        const auto t2 = Clock::now();
        // Back to off for the next round (at once, not measured).
        screen.Choose(DZ_SRC_OFF);
        changed += std::chrono::duration<double>(t1 - t0).count();
        full += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["full_ms"] = full * 1000.0 / static_cast<double>(state.iterations());
    state.counters["x_full"] = changed / full;
}
BENCHMARK(BM_DualZonePageAfterTheWait)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
