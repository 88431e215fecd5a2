// The AUX screen in the running shell, headless, on a unit root with the
// unit's pictures: the unit's main window, its kernel frame and CKernelObj
// on the simulated board, in this process, the board's AUX input on.
//
// BM_AuxButtonToFirstFrame: from the action the 3D menu's AUX button queues
// (the AUX screen's view id) to the first frame presented with the AUX
// picture: the screen switched, the AUX screen made at its first show,
// pushed, its model's source taken, the video view up with the colour key
// over the middle of the screen and the input's plane under it, its
// picture shown there. Goal:
// within three repaints. The counter repaint_ms is the reference of the
// same run: one full repaint of the AUX screen into its window;
// vs_repaint is the ratio (goal: at most 3).
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCapturePlane = 1;
// The AUX input without a file sends black: shown through the colour key
// where its plane lies.
constexpr std::uint16_t kInputBlack = 0x0000;

// Notes when the screen first presents the input's picture in its middle
// (its plane placed, the screen's pixels there the picture's), while asked
// to watch.
class WatchingBackend : public platform::ScreenBackend {
public:
    WatchingBackend(std::atomic<bool>* watching, Clock::time_point* shown) : m_watching(watching), m_shown(shown) {}
    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        if (!*m_watching || *m_shown != Clock::time_point{})
            return;
        platform::Screen& screen = platform::Screen::Get();
        if (screen.HasVideoPlane(kCapturePlane) && screen.Pixel(400, 300) == kInputBlack
            && screen.Pixel(100, 400) == kInputBlack)
            *m_shown = Clock::now();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    std::atomic<bool>* m_watching;
    Clock::time_point* m_shown;
};

struct Watched {
    std::atomic<bool> watching{false};
    Clock::time_point shown{};
};

class Shell : public Watched, public ShellUnit {
public:
    Shell() : ShellUnit("wren-aux", std::make_unique<WatchingBackend>(&watching, &shown))
    {
        if (!Running())
            return;
        board->Run({"aux", "on"});
        // Once through, so that what is made once for the unit (the screen's
        // pages, its model) is not what is timed.
        ready = Open() && Leave();
    }
    void Ask(int view)
    {
        IxBusyScope busy(frame);
        PushGlobalAction(view, AEV_DEFAULT, 0);
        frame->DrainEventQueue();
    }
    // The AUX screen asked for and run until its picture is presented;
    // false after the wait limit.
    bool Open()
    {
        shown = Clock::time_point{};
        watching = true;
        Ask(FID_AUX);
        const auto until = Clock::now() + kBenchWaitLimit;
        while (Clock::now() < until && shown == Clock::time_point{})
            Pump();
        watching = false;
        return shown != Clock::time_point{};
    }
    // The radio again, run until the AUX picture has gone.
    bool Leave()
    {
        Ask(FID_FM);
        const auto until = Clock::now() + kBenchWaitLimit;
        while (Clock::now() < until) {
            Pump();
            if (!platform::Screen::Get().HasVideoPlane(kCapturePlane))
                break;
        }
        RunFor(200);
        return !platform::Screen::Get().HasVideoPlane(kCapturePlane);
    }

    bool ready = false;
};

void BM_AuxButtonToFirstFrame(benchmark::State& state)
{
    Shell shell;
    if (!shell.ready) {
        state.SkipWithError("the shell did not start or the AUX picture did not show");
        return;
    }
    double total = 0;
    RepaintReference reference;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!shell.Open()) {
            state.SkipWithError("the AUX picture did not show");
            return;
        }
        const double seconds = std::chrono::duration<double>(shell.shown - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;

        // The reference: one full repaint of the AUX screen.
        reference.Measure(shell.frame->GetWindowHandle());
        if (!shell.Leave()) {
            state.SkipWithError("the AUX picture did not go");
            return;
        }
    }
    reference.Report(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AuxButtonToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
