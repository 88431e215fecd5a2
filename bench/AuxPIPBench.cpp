// The AUX picture beside the map in the running shell, headless, on a unit
// root with the unit's pictures: the navigation program's card put in
// before the unit starts, the board's AUX input on with colour bars.
//
// BM_PipButtonToAuxBesideTheMap: from the touch of the AUX screen's PIP
// button to the first frame presented with the AUX picture in the PIP's
// window at (400, 90) 400 x 300: the layer's page chosen, built and
// painted, the map at the left, the input's plane moved under the window.
// The counter repaint_ms is the reference of the same run: one full
// repaint of the screen with the PIP shown; vs_repaint is the ratio.
#include "Lib_cpp/kernel/Kernel.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/NaviLife.h"
#include "Source/ui/PIPCodes.h"
#include "platform/media/MediaWriter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCapturePlane = 1;
// The AUX screen's PIP button (on its control panel while the picture
// shows), and the PIP's full-screen button.
constexpr POINT kPipButton{535 + 62, 11 + 27};
constexpr POINT kPipFullScreen{PIP_X + 269 + 62, 407 + 27};

// Eight colour bars across the picture: where a bar lands on the screen
// tells where the input's plane lies.
void Bars(int, std::uint8_t* rgb, int width, int height)
{
    static const std::uint32_t kBars[]
        = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = kBars[x * 8 / width];
            std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8),
            p[2] = static_cast<std::uint8_t>(c);
        }
}

// A 565 pixel near a bar's colour (high or low in each channel).
bool Near(std::uint16_t pixel, bool red, bool green, bool blue)
{
    const int r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
    return (red ? r > 24 : r < 8) && (green ? g > 48 : g < 16) && (blue ? b > 24 : b < 8);
}

enum class Watch { Nothing, BesideTheMap, FullScreen };

// Notes when the screen first presents what it is asked to watch for: the
// picture in the PIP's window (its second bar at x 475, its fifth at x 625)
// or over the whole screen (its fifth bar at x 475, its seventh at x 625).
class WatchingBackend : public platform::ScreenBackend {
public:
    WatchingBackend(std::atomic<Watch>* watch, Clock::time_point* shown) : m_watch(watch), m_shown(shown) {}
    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        const Watch watch = *m_watch;
        if (watch == Watch::Nothing || *m_shown != Clock::time_point{})
            return;
        platform::Screen& screen = platform::Screen::Get();
        if (!screen.HasVideoPlane(kCapturePlane))
            return;
        const std::uint16_t left = screen.Pixel(475, 240), right = screen.Pixel(625, 240);
        const bool seen = watch == Watch::BesideTheMap
            ? Near(left, true, true, false) && Near(right, true, false, true)
            : Near(left, true, false, true) && Near(right, false, false, true);
        if (seen)
            *m_shown = Clock::now();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    std::atomic<Watch>* m_watch;
    Clock::time_point* m_shown;
};

struct Watched {
    std::atomic<Watch> watch{Watch::Nothing};
    Clock::time_point shown{};
};

// The navigation program's card in before the start, so that the program
// is ready when the PIP asks for the map.
void InsertNaviCard(sim::CBoard& board, const std::string& root)
{
    const std::string card = root + "/navicard";
    std::filesystem::create_directories(card);
    board.Run({"card", "insert", "sd1", card, "--navi"});
}

class Shell : public Watched, public ShellUnit {
public:
    Shell() : ShellUnit("wren-auxpip", std::make_unique<WatchingBackend>(&watch, &shown), InsertNaviCard)
    {
        if (!Running())
            return;
        const auto until = Clock::now() + kBenchWaitLimit;
        while (Clock::now() < until && CKernelObj::GetInstance()->Navi().GetNaviMode() != NAVI_READY)
            RunFor(50);
        platform::media::MediaWriteSpec bars;
        bars.container = "avi";
        bars.videoCodec = "mjpeg";
        bars.width = 160;
        bars.height = 120;
        bars.frames = 10;
        bars.picture = Bars;
        if (CKernelObj::GetInstance()->Navi().GetNaviMode() != NAVI_READY
            || !platform::media::WriteMedia(root + "/NAND/aux.avi", bars))
            return;
        board->Run({"aux", "file", "/NAND/aux.avi"});
        board->Run({"aux", "on"});
        PushGlobalAction(FID_AUX, AEV_DEFAULT, 0);
        // Once through, so that what is made once for the unit (the PIP
        // layer's pages, the model) is not what is timed.
        ready = WaitFor(
                    Watch::FullScreen, [] {}, 5000)
            && Beside() && Back();
    }
    // Runs the touch, then until the screen presents what is watched for;
    // false after the time.
    template <typename Touch> bool WaitFor(Watch what, Touch touch, int ms)
    {
        shown = Clock::time_point{};
        watch = what;
        touch();
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until && shown == Clock::time_point{})
            Pump();
        watch = Watch::Nothing;
        return shown != Clock::time_point{};
    }
    void Tap(POINT at) { board->Run({"tap", std::to_string(at.x), std::to_string(at.y)}); }
    // The PIP button touched until the AUX picture shows beside the map (a
    // first touch may only bring the control panel up); start is when the
    // touch that got there was made.
    bool Beside(Clock::time_point* start = nullptr)
    {
        for (int touch = 0; touch < 3; ++touch) {
            const auto t0 = Clock::now();
            if (WaitFor(
                    Watch::BesideTheMap, [&] { Tap(kPipButton); }, 1000)) {
                if (start)
                    *start = t0;
                return true;
            }
        }
        return false;
    }
    // The PIP's full-screen button: the AUX screen again.
    bool Back()
    {
        const bool back = WaitFor(
            Watch::FullScreen, [&] { Tap(kPipFullScreen); }, 3000);
        RunFor(300);
        return back;
    }

    bool ready = false;
};

void BM_PipButtonToAuxBesideTheMap(benchmark::State& state)
{
    Shell shell;
    if (!shell.ready) {
        state.SkipWithError("the shell did not start, the map was not ready or the AUX picture did not show");
        return;
    }
    double total = 0;
    RepaintReference reference;
    for (auto _ : state) {
        Clock::time_point t0;
        if (!shell.Beside(&t0)) {
            state.SkipWithError("the AUX picture did not show beside the map");
            return;
        }
        const double seconds = std::chrono::duration<double>(shell.shown - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;

        // The reference: one full repaint of the screen with the PIP shown.
        reference.Measure(shell.frame->GetWindowHandle());
        if (!shell.Back()) {
            state.SkipWithError("the AUX screen did not come back");
            return;
        }
    }
    reference.Report(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PipButtonToAuxBesideTheMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
