// The volume box in the running shell, headless, on a unit root with the
// unit's pictures: the unit's main window, its kernel frame and CKernelObj
// on the simulated board, in this process, over the radio. The unit starts
// once; each iteration repeats only the key and the frames it brings.
//
// BM_VolumeKeyToBoxShown: from the volume key's short press posted to the
// main window as the micom posts it (down, then up: the main window turns
// it into its button action) to the volume box painted and presented: the
// model center's volume step and its report, the box pushed and painted
// into its window, to the first time the display is handed a picture with
// the box up. The keys go up and down in turn, so the volume stays where
// it was; between them, untimed, the box is taken down and its place
// painted again. The counter repaint_ms is the reference of the same run:
// one full repaint of the open box into its window; key_ms and vs_repaint
// are the medians of the key's times and of its ratio to the repaint after
// it (goal: within two): the medians stand where a loaded machine stalls a
// few iterations. The reference repaint follows the key at once, its
// caches hot, while each key comes after the untimed work and waits before
// it: rested_repaint_ms is the same repaint after the unit ran a while
// longer with the box up (its threads and timers running, this thread
// resting), vs_rested the key's time against it, which tells the key's own
// work from the caches' refill. kept_kb: what the bitmap cache keeps of released
// pictures at the end (the unit's limit; WREN_BENCH_KEEP=BYTES sets
// another, 0 measures without keeping).
//
// The waits outside the timed part rest the thread, so a profile of the
// program (perf record -g) past the unit's start shows the key's path.
#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/image/Bitmap.h"
#include "ManualTime.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"
#include "sim/Board.h"
#include "sim/micom/Micom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = ShellUnit::Clock;

// Notes when the display is first handed a picture while the box is up.
class WatchingBackend : public platform::ScreenBackend {
public:
    WatchingBackend(std::function<bool()> boxUp, Clock::time_point* shown) : m_boxUp(std::move(boxUp)), m_shown(shown)
    {
    }
    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        if (*m_shown == Clock::time_point{} && m_boxUp())
            *m_shown = Clock::now();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    std::function<bool()> m_boxUp;
    Clock::time_point* m_shown;
};

// What the back end watches, made before the shell starts painting.
struct Watched {
    Clock::time_point shown{}; // the box first presented
};

class Shell : public Watched, public ShellUnit {
public:
    Shell()
        : ShellUnit("wren-volumebox", std::make_unique<WatchingBackend>([this] { return Box() != nullptr; }, &shown))
    {
    }
    IxElement* Box() const { return frame ? frame->IsLayerShown(FID_VOLUME) : nullptr; }
    // Runs the unit until the box is up and presented; false after the
    // wait limit.
    bool RunUntilShown()
    {
        const auto until = Clock::now() + kBenchWaitLimit;
        while (Clock::now() < until) {
            Pump();
            if (shown != Clock::time_point{})
                return true;
        }
        return false;
    }
};

// How long the unit runs with the box up before the rested repaint (well
// within the box's time on screen).
constexpr int kRestMs = 20;

// One full repaint of the open box into its window; 0 without the window.
double Repaint(Shell& shell)
{
    HWND child = shell.Box() ? shell.Box()->GetChildWindow() : nullptr;
    if (!child)
        return 0;
    return SecondsOf([&] {
        InvalidateRect(child, nullptr, FALSE);
        UpdateWindow(child);
    });
}

// A short press of the key on the bezel, as the micom reports it.
void Press(Shell& shell, MicomKey key)
{
    shell.board->Micom().KeyDown(key);
    shell.board->Micom().KeyUp(key);
}

void BM_VolumeKeyToBoxShown(benchmark::State& state)
{
    Shell shell;
    // Keys count once the unit has finished its start.
    const auto until = Clock::now() + kBenchWaitLimit;
    while (shell.Running() && GetUnitLink().Get(UnitState::InitComplete) != 1 && Clock::now() < until)
        shell.PumpOrRest();
    if (!shell.Running() || GetUnitLink().Get(UnitState::InitComplete) != 1) {
        state.SkipWithError("the shell did not start");
        return;
    }
    shell.RunFor(3000); // the first screen settles: a busy frame drops keys
    if (const char* keep = std::getenv("WREN_BENCH_KEEP"))
        IxBitmapCache::SetKeepLimit(std::strtoull(keep, nullptr, 10));
    std::vector<double> keys;
    std::vector<double> repaints;
    std::vector<double> ratios;
    std::vector<double> rested;
    std::vector<double> restedRatios;
    bool up = true;
    for (auto _ : state) {
        // Untimed: the box down and its place painted again.
        shell.frame->PopLayer(FID_VOLUME);
        shell.Pump();
        if (shell.Box()) {
            state.SkipWithError("the volume box did not go");
            return;
        }
        shell.shown = Clock::time_point{};
        const auto t0 = Clock::now();
        Press(shell, up ? MicomKey::VolumeUp : MicomKey::VolumeDown);
        up = !up;
        if (!shell.RunUntilShown()) {
            state.SkipWithError("the volume box did not come up");
            return;
        }
        const double seconds = std::chrono::duration<double>(shell.shown - t0).count();
        state.SetIterationTime(seconds);
        keys.push_back(seconds);

        // The reference: one full repaint of the open box, at once and
        // after the rest.
        if (const double repaint = Repaint(shell); repaint > 0) {
            repaints.push_back(repaint);
            ratios.push_back(seconds / repaint);
        }
        shell.RunFor(kRestMs);
        if (const double repaint = Repaint(shell); repaint > 0) {
            rested.push_back(repaint);
            restedRatios.push_back(seconds / repaint);
        }
    }
    shell.frame->PopLayer(FID_VOLUME);
    if (!ratios.empty()) {
        state.counters["key_ms"] = MedianOf(keys) * 1000;
        state.counters["repaint_ms"] = MedianOf(repaints) * 1000;
        state.counters["vs_repaint"] = MedianOf(ratios);
    }
    if (!restedRatios.empty()) {
        state.counters["rested_repaint_ms"] = MedianOf(rested) * 1000;
        state.counters["vs_rested"] = MedianOf(restedRatios);
    }
    state.counters["kept_kb"] = static_cast<double>(IxBitmapCache::GetKeptBytes()) / 1024.0;
}
BENCHMARK(BM_VolumeKeyToBoxShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace
