// The rear-view camera in the running shell, headless, on a unit root with
// the unit's pictures: the unit's main window, its kernel frame and
// CKernelObj on the simulated board, in this process.
//
// BM_ReverseGearToCameraShown: from the reverse-gear message posted (the
// board's micom message to the main window, "reverse on") to the rear-view
// screen painted and presented: the message, the device event, the camera
// view made, pushed and painted into its window, to the first time the
// display is handed the view's caption. The camera's row of the
// device table mounts it one settle interval (500 ms) after the gear; that
// wait is the table's debounce, not the program's work, and is left out here
// (the row mounts at once). Goal: under 50 ms (x_goal below 1). The counter
// repaint_ms is the reference of the same run: one full repaint of the same
// screen into its window; vs_repaint is the ratio.
#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "ShellUnit.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/MainWnd.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "sim/Board.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 0.050;
constexpr int kCameraView = 5401;

// Counts what the screen hands to the display, and notes when it first
// shows the camera view's caption while the view is up.
class CountingBackend : public platform::ScreenBackend {
public:
    static constexpr RECT kCaption{125, 7, 656, 39};
    static constexpr int kCaptionPixels = (656 - 125) * (39 - 7);

    CountingBackend(std::atomic<int>* count, std::function<bool()> cameraUp, Clock::time_point* shown,
                    const std::vector<std::uint16_t>* caption)
        : m_count(count), m_cameraUp(std::move(cameraUp)), m_shown(shown), m_caption(caption)
    {
    }
    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        ++*m_count;
        if (*m_shown != Clock::time_point{} || m_caption->empty() || !m_cameraUp())
            return;
        std::vector<std::uint16_t> now(kCaptionPixels);
        platform::Screen::Get().CopyShown(kCaption, now.data(), kCaption.right - kCaption.left);
        if (now == *m_caption)
            *m_shown = Clock::now();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    std::atomic<int>* m_count;
    std::function<bool()> m_cameraUp;
    Clock::time_point* m_shown;
    const std::vector<std::uint16_t>* m_caption; // the caption as the settled screen shows it
};

// What the back end watches, made before the shell starts painting.
struct Watched {
    std::atomic<int> presents{0};
    Clock::time_point shown{}; // the camera view first presented
    std::vector<std::uint16_t> caption;
};

class Shell : public Watched, public ShellUnit {
public:
    Shell()
        : ShellUnit("wren-camera",
                    std::make_unique<CountingBackend>(
                        &presents, [this] { return Camera() != nullptr; }, &shown, &caption))
    {
        IxDeviceManager* devices = IxGetDeviceManager();
        IxDeviceEntry* camera = devices ? devices->FindDevice(DEVNO_REARCAMERA) : nullptr;
        if (!Running() || !camera)
            return;
        camera->nPollCount = 0; // mounted when present: no settle interval
        // Once up and settled: the caption as it shows.
        board->Run({"reverse", "on"});
        if (!RunUntil(true))
            return;
        RunFor(400); // past the audio switch
        std::vector<std::uint16_t> settled(CountingBackend::kCaptionPixels);
        platform::Screen::Get().CopyShown(CountingBackend::kCaption, settled.data(),
                                          CountingBackend::kCaption.right - CountingBackend::kCaption.left);
        board->Run({"reverse", "off"});
        if (!RunUntil(false))
            return;
        CRearViewSheet::Restore();
        // A caption that is all colour key was never painted: nothing to wait for.
        if (std::count(settled.begin(), settled.end(), platform::kColorKey565)
            == static_cast<std::ptrdiff_t>(settled.size()))
            return;
        caption = settled;
        ready = true;
    }
    IxElement* Camera() const { return frame ? frame->IsLayerShown(kCameraView) : nullptr; }
    // Runs the unit until the camera view is up and its caption presented
    // (shown), or gone with nothing left to handle; false after the wait
    // limit.
    bool RunUntil(bool up)
    {
        const auto until = Clock::now() + kBenchWaitLimit;
        while (Clock::now() < until) {
            Pump();
            MSG msg;
            if (up ? (Camera() != nullptr && (caption.empty() || shown != Clock::time_point{}))
                   : (Camera() == nullptr && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)))
                return true;
        }
        return false;
    }

    bool ready = false;
};

void BM_ReverseGearToCameraShown(benchmark::State& state)
{
    Shell shell;
    if (!shell.ready) {
        state.SkipWithError("the shell did not start");
        return;
    }
    double total = 0;
    RepaintReference reference;
    for (auto _ : state) {
        shell.shown = Clock::time_point{};
        const auto t0 = Clock::now();
        shell.board->Run({"reverse", "on"});
        if (!shell.RunUntil(true)) {
            state.SkipWithError("the camera view did not come up");
            return;
        }
        const double seconds = std::chrono::duration<double>(shell.shown - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;

        // The reference: one full repaint of the same screen.
        reference.Measure(shell.Camera()->GetChildWindow());

        shell.board->Run({"reverse", "off"});
        if (!shell.RunUntil(false)) {
            state.SkipWithError("the camera view did not go");
            return;
        }
        CRearViewSheet::Restore(); // no navigation program: its restoration waits
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["x_goal"] = mean / kGoalSeconds;
    reference.Report(state, mean);
}
BENCHMARK(BM_ReverseGearToCameraShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
