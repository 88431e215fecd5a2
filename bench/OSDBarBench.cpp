// The radio's title bar of the on-screen display in the running shell,
// headless, on a unit root with the unit's pictures: the unit's main
// window, its kernel frame and CKernelObj on the simulated board, in this
// process, over the FM radio, the bar's layer let up as it is over the
// navigation program's map.
//
// BM_SeekKeyToBarShown: from the seek key's end of a short press queued as
// the key translator queues it (and sent out as its message ends) to the
// bar presented: the bar's key, the
// tuner stepped to the next station found, the bar shown and painted, to
// the first time the display is handed a picture with the bar up. The
// counter repaint_ms is the reference of the same run: one full repaint of
// the bar into the main window; vs_repaint is the ratio (goal: within two).
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = ShellUnit::Clock;

// Notes when the display is first handed a picture while the bar is up.
class WatchingBackend : public platform::ScreenBackend {
public:
    WatchingBackend(std::function<bool()> barUp, Clock::time_point* shown) : m_barUp(std::move(barUp)), m_shown(shown)
    {
    }
    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        if (*m_shown == Clock::time_point{} && m_barUp())
            *m_shown = Clock::now();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    std::function<bool()> m_barUp;
    Clock::time_point* m_shown;
};

struct Watched {
    Clock::time_point shown{}; // the bar first presented
};

class Shell : public Watched, public ShellUnit {
public:
    Shell() : ShellUnit("wren-osdbar", std::make_unique<WatchingBackend>([this] { return BarUp(); }, &shown)) {}
    COverlaySheet* Osd() const
    {
        CKernelObj* core = CKernelObj::GetInstance();
        return core ? core->GetOsdLayer() : nullptr;
    }
    bool BarUp() const { return Osd() && Osd()->IsShown(); }
    // Runs the unit until the bar is presented; false after a second.
    bool RunUntilShown()
    {
        const auto until = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < until) {
            Pump();
            if (shown != Clock::time_point{})
                return true;
        }
        return false;
    }
};

void BM_SeekKeyToBarShown(benchmark::State& state)
{
    Shell shell;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (shell.Running() && GetUnitLink().Get(UnitState::InitComplete) != 1 && Clock::now() < until)
        shell.Pump();
    COverlaySheet* osd = shell.Osd();
    if (!shell.Running() || GetUnitLink().Get(UnitState::InitComplete) != 1 || !osd) {
        state.SkipWithError("the shell did not start");
        return;
    }
    shell.RunFor(3000); // the first screen settles: a busy frame drops keys
    // The layer stands as it does over the map, on the radio's bar (the
    // map itself is the navigation program's, not timed here).
    osd->SetSuppressed(FALSE);
    osd->SetPage(2, FID_FM, 0);
    double total = 0;
    double repaints = 0;
    int repaintCount = 0;
    for (auto _ : state) {
        osd->ShowLayer(FALSE);
        shell.RunFor(50);
        shell.shown = Clock::time_point{};
        const auto t0 = Clock::now();
        // The key's message ends: its queued action goes out.
        PushGlobalAction(FID_EXT_SEEKUPHELD, AEV_SHORTEND, 0);
        IxGetKernel()->DrainQueue();
        if (!shell.RunUntilShown()) {
            state.SkipWithError("the bar did not come up");
            return;
        }
        const double seconds = std::chrono::duration<double>(shell.shown - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;

        // The reference: one full repaint of the bar.
        const RECT bar{0, 0, OSD_WIDTH, OSD_HEIGHT};
        const auto r0 = Clock::now();
        InvalidateRect(shell.hwnd, &bar, FALSE);
        UpdateWindow(shell.hwnd);
        repaints += std::chrono::duration<double>(Clock::now() - r0).count();
        ++repaintCount;
        shell.RunFor(200); // the tune confirmed
    }
    const double mean = total / static_cast<double>(state.iterations());
    if (repaintCount > 0) {
        const double repaint = repaints / repaintCount;
        state.counters["repaint_ms"] = repaint * 1000;
        state.counters["vs_repaint"] = mean / repaint;
    }
}
BENCHMARK(BM_SeekKeyToBarShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
