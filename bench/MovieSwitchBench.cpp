// The view switch to the movie screen in the running shell, headless, on a
// unit root with the unit's pictures: the unit's main window, its kernel
// frame and CKernelObj on the simulated board, in this process, a film of
// the demo card playing (on an engine that shows no frames: the placement
// is what is timed, not the decoding).
//
// BM_SwitchToMovieVideoPlaced/FROM: from the movie asked for over the view
// FROM to the movie screen painted with the film playing and its picture
// placed where the screen wants it (the view-activated step ran the
// waiting placement). FROM is the FM screen (a source change: the radio
// took the sound, so the film starts again) or the 3D menu (a view switch
// only: the film plays on behind the menu). The counter repaint_ms is the
// reference of the same run: one full repaint of the movie screen into its
// window; vs_repaint is the ratio.
#include "Lib_cpp/kernel/Kernel.h"
#include "ManualTime.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/PendingVideo.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/MovieModel.h"
#include "Source/shell/KernelObj.h"
#include "platform/media/FakeMediaEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = ShellUnit::Clock;

class QuietBackend : public platform::ScreenBackend {
public:
    void Present(const std::uint16_t*, int, int, const RECT&) override {}
    bool PollInput(platform::InputEvent&) override { return false; }
};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Pumps the shell until done, at most 20 s.
bool PumpUntil(ShellUnit& shell, const std::function<bool()>& done)
{
    const auto until = Clock::now() + kBenchWaitLimit;
    while (!done()) {
        if (Clock::now() > until)
            return false;
        shell.Pump();
    }
    return true;
}

void BM_SwitchToMovieVideoPlaced(benchmark::State& state)
{
    const int away = static_cast<int>(state.range(0));
    platform::media::FakeMediaEngine::Script script;
    script.info.durationUs = 600 * 1000000LL;
    script.info.hasAudio = true;
    script.info.hasVideo = true;
    script.info.width = 640;
    script.info.height = 360;
    platform::media::FakeMediaEngine* fake = nullptr;
    CMediaFileModel::SetEngineFactory([&]() -> std::unique_ptr<platform::media::MediaEngine> {
        auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
        fake = engine.get();
        return engine;
    });
    {
        ShellUnit shell("wren-movieswitch", std::make_unique<QuietBackend>());
        CKernelObj* core = CKernelObj::GetInstance();
        const std::string films = shell.root + "/films";
        std::filesystem::create_directories(films);
        std::filesystem::copy(std::filesystem::path(WREN_DEMO_CARD) / "Movie", films + "/Movie");
        CMovieModel* movie = nullptr;
        const auto shows = [&](int view) { return core->GetShownView() == view; };
        if (!shell.Running() || shell.board->Run({"card", "insert", "sd2", films}) != "OK") {
            state.SkipWithError("the shell did not start");
        } else {
            PushGlobalAction(FID_MOVIE, AEV_DEFAULT, 0);
            if (PumpUntil(shell, [&] { return shows(FID_MOVIE); }))
                movie = GetMovieModel();
            if (!movie || !PumpUntil(shell, [&] {
                    return shows(FID_MOVIE) && fake && movie->GetState() == MMS_PLAYING && !movie->IsScanning()
                        && !devices::HasAnyPendingVideo();
                }))
                state.SkipWithError("the film did not play");
        }
        const RECT screenArea = fake ? fake->VideoArea() : RECT{};
        // As a touch or a key asks in the unit: inside a pass of the frame,
        // whose end runs what the action queued.
        const auto ask = [&](int code) {
            IxBusyScope busy(shell.frame);
            PushGlobalAction(code, AEV_DEFAULT, 0);
            shell.frame->DrainEventQueue();
        };
        const auto goAway = [&] {
            // The menu opens by its key, as the hard key and the screens' menu buttons ask for it.
            ask(away == FID_GATE ? FID_EXT_GATEKEY : away);
            return PumpUntil(shell, [&] { return shows(away) && !devices::HasAnyPendingVideo(); });
        };
        if (movie && !state.error_occurred() && !goAway())
            state.SkipWithError(("the view did not come: view " + std::to_string(core->GetShownView()) + " pending "
                                 + std::to_string(devices::HasAnyPendingVideo()))
                                    .c_str());
        double repaint = 0;
        if (!state.error_occurred()) {
            bool placed = true;
            const double switched = ManualMean(state, [&] {
                const double seconds = SecondsOf([&] {
                    ask(FID_MOVIE);
                    placed = placed && PumpUntil(shell, [&] {
                                 return shows(FID_MOVIE) && movie->GetState() == MMS_PLAYING
                                     && core->GetViewActivated() == -1 && !devices::HasAnyPendingVideo()
                                     && Same(fake->VideoArea(), screenArea);
                             });
                    UpdateWindow(shell.hwnd);
                });
                repaint += SecondsOf([&] {
                    InvalidateRect(shell.hwnd, nullptr, FALSE);
                    UpdateWindow(shell.hwnd);
                });
                placed = placed && goAway();
                return seconds;
            });
            if (!placed)
                state.SkipWithError("the film's picture was not placed");
            repaint /= static_cast<double>(state.iterations());
            state.counters["repaint_ms"] = repaint * 1000;
            state.counters["vs_repaint"] = switched / repaint;
        }
        if (movie)
            movie->Release();
    }
    CMediaFileModel::SetEngineFactory({});
}
BENCHMARK(BM_SwitchToMovieVideoPlaced)
    ->Arg(FID_FM)
    ->Arg(FID_GATE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
