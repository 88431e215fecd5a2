// The dual-zone screen: a source button pressed, the 800 ms wait run out on
// the manual clock, and the chosen strip shown and painted; its reference,
// measured in the same run, is one full repaint of the same screen (the
// counter "x_repaint": the page change in repaints). The screen's first
// show (made, pushed, its layout and strips built, painted) is measured
// against the same repaint.
#include "BenchFrame.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ManualTime.h"
#include "Source/screens/media/DualZoneSheet.h"
#include "platform/base/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct Unit {
    platform::ManualClock clock;
    BenchFrame bench;
    bool ready = false;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures({"etc", "DVD", "Multi media"});
        ready = true;
    }
    // A press of the button, its wait on the clock, the page shown and
    // painted.
    void Choose(int button)
    {
        PushGlobalAction(button, AEV_CLICK, 0);
        BenchFrame::Settle();
        clock.Advance(kDualZonePageDelayMs);
        BenchFrame::Settle();
        UpdateWindow(bench.hwnd);
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_repaintSeconds = 0;

void BM_DualZoneRepaint(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    unit.bench.frame->PushLayer(BenchFrame::MakeScreen<CDualZoneSheet>(FID_DUALZONE), nullptr, IXLAYER_SCREEN);
    BenchFrame::Settle();
    unit.bench.Repaint();
    g_repaintSeconds = ManualMean(state, [&unit] { return SecondsOf([&unit] { unit.bench.Repaint(); }); });
    unit.bench.frame->PopLayer(FID_DUALZONE);
    BenchFrame::Settle();
}
BENCHMARK(BM_DualZoneRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DualZonePageAfterTheWait(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    CDualZoneSheet* sheet = BenchFrame::MakeScreen<CDualZoneSheet>(FID_DUALZONE);
    unit.bench.frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN);
    BenchFrame::Settle();
    unit.bench.Repaint();
    bool came = true;
    const double mean = ManualMean(state, [&] {
        const double seconds = SecondsOf([&] { unit.Choose(DZ_SRC_AUX); });
        came = came && sheet->GetActivePageId() == DZ_PAGE_AUX;
        // Back to off for the next round (at once, not measured).
        unit.Choose(DZ_SRC_OFF);
        return seconds;
    });
    unit.bench.frame->PopLayer(FID_DUALZONE);
    BenchFrame::Settle();
    if (!came) {
        state.SkipWithError("the page did not come");
        return;
    }
    if (g_repaintSeconds > 0)
        state.counters["x_repaint"] = mean / g_repaintSeconds;
}
BENCHMARK(BM_DualZonePageAfterTheWait)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DualZoneFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    const double mean = ManualMean(state, [&unit] {
        const auto start = Clock::now();
        return unit.bench.ShowOnce(BenchFrame::MakeScreen<CDualZoneSheet>(FID_DUALZONE), FID_DUALZONE, start);
    });
    if (g_repaintSeconds > 0)
        state.counters["x_repaint"] = mean / g_repaintSeconds;
}
BENCHMARK(BM_DualZoneFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
