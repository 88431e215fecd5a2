// A source change in the running shell, headless, on a unit root with the
// unit's pictures: the unit's main window, its kernel frame and CKernelObj
// on the simulated board, in this process.
//
// BM_RadioToMusicFirstFrame: from the music screen asked for over the FM
// screen (the action the 3D menu's music button queues) to the music
// screen's first frame on the display. The source change under it (the
// radio's mute, the switch to the card's input, the unmute) waits on the
// hardware for about 600 ms; the counter sequence_ms is the reference of
// the same run: from the same ask to the audio processor's unmute that ends
// the change. beyond_sequence_ms is the first frame's time less the
// sequence's (goal: at most 300 ms; below zero the frame came before the
// sequence ended).
#include "Lib_cpp/kernel/Kernel.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/KernelObj.h"
#include "platform/gfx/Screen.h"
#include "platform/io/AudioDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Notes the first frame presented while the music screen is the active view.
class WatchingBackend : public platform::ScreenBackend {
public:
    explicit WatchingBackend(Clock::time_point* shown) : m_shown(shown) {}
    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        CKernelObj* core = CKernelObj::GetInstance();
        if (*m_shown == Clock::time_point{} && core && core->GetActiveView() == FID_MUSIC)
            *m_shown = Clock::now();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    Clock::time_point* m_shown;
};

struct Watched {
    Clock::time_point shown{};
};

class Shell : public Watched, public ShellUnit {
public:
    Shell() : ShellUnit("wren-source-switch", std::make_unique<WatchingBackend>(&shown)) {}
    void Ask(int view)
    {
        IxBusyScope busy(frame);
        PushGlobalAction(view, AEV_DEFAULT, 0);
        frame->DrainEventQueue();
    }
    // The audio processor's unmute after the switch to the card's input,
    // among the calls from the count given on.
    bool Unmuted(std::size_t from) const
    {
        bool switched = false;
        const auto& calls = board->Audio().Calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            const auto& call = calls[i];
            const int value = call.input.empty() ? -1 : call.input[0];
            if (call.code == static_cast<DWORD>(AudioIoctl::MainSource) && value == 0)
                switched = true;
            else if (switched && call.code == static_cast<DWORD>(AudioIoctl::Mute) && value == 0)
                return true;
        }
        return false;
    }
};

void BM_RadioToMusicFirstFrame(benchmark::State& state)
{
    Shell shell;
    if (!shell.Running()) {
        state.SkipWithError("the shell did not start");
        return;
    }
    double frames = 0;
    double sequences = 0;
    for (auto _ : state) {
        shell.Ask(FID_FM);
        shell.RunFor(1500);
        shell.shown = Clock::time_point{};
        const std::size_t from = shell.board->Audio().Calls().size();
        const auto t0 = Clock::now();
        shell.Ask(FID_MUSIC);
        Clock::time_point unmuted{};
        const auto until = t0 + std::chrono::seconds(5);
        while (Clock::now() < until && (shell.shown == Clock::time_point{} || unmuted == Clock::time_point{})) {
            shell.Pump();
            if (unmuted == Clock::time_point{} && shell.Unmuted(from))
                unmuted = Clock::now();
        }
        if (shell.shown == Clock::time_point{} || unmuted == Clock::time_point{}) {
            state.SkipWithError("the music screen or its source did not come");
            return;
        }
        const double frame = std::chrono::duration<double>(shell.shown - t0).count();
        state.SetIterationTime(frame);
        frames += frame;
        sequences += std::chrono::duration<double>(unmuted - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sequence_ms"] = sequences / n * 1000;
    state.counters["beyond_sequence_ms"] = (frames - sequences) / n * 1000;
}
BENCHMARK(BM_RadioToMusicFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
