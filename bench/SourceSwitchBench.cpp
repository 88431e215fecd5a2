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
//
// BM_ChooserMusicToRadioFirstFrame: the other way, through the source
// chooser: from a touch on the chooser's FM button over the music screen to
// the first frame of the FM screen with the chooser gone (until then the
// display keeps the chooser, the touched button lit beside the highlighted
// one). Its reference is again the source change's sequence, from the same
// touch to the unmute after the switch to the radio's input, seen when the
// message that runs the change returns: with the music's mute, the tuner's
// power-up and its settling and the tune's own mute and unmute it holds the
// unit about 2 s, which the frame must not wait for (the same goal).
//
// BM_MenuToSourceFirstFrame/<view>: from the source's screen asked for over
// the 3D menu (the action the menu's button queues once its own 300 ms have
// run) to that screen's first whole frame, the radio (the music for the
// radio's own case) having been the source before the menu: the AUX input
// on, the demo card in the iPod. Its reference is again the source change's
// sequence, from the ask to the unmute after the switch to the source's
// input (the same goal).
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/KernelObj.h"
#include "platform/gfx/Screen.h"
#include "platform/io/AudioDriver.h"
#include "sim/Board.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    Clock::time_point shown{};
    // The views (first, last) whose first frame is watched for.
    int view = FID_MUSIC;
    int lastView = FID_MUSIC;
};

// Notes the first whole frame presented while the watched view is the active
// one and no chooser stands over it (a part presented then may still be the
// chooser's last repaint).
class WatchingBackend : public platform::ScreenBackend {
public:
    explicit WatchingBackend(Watched* watched) : m_watched(watched) {}
    void Present(const std::uint16_t*, int width, int height, const RECT& dirty) override
    {
        CKernelObj* core = CKernelObj::GetInstance();
        const bool whole = dirty.left <= 0 && dirty.top <= 0 && dirty.right >= width && dirty.bottom >= height;
        const int active = core ? core->GetActiveView() : 0;
        if (m_watched->shown == Clock::time_point{} && whole && active >= m_watched->view
            && active <= m_watched->lastView && !IsLayerShown(FID_MODEPOPUP))
            m_watched->shown = Clock::now();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    Watched* m_watched;
};

// The audio processor's inputs the changes switch to.
constexpr int kCardInput = 0;
constexpr int kDmbInput = 1;
constexpr int kTunerInput = 3;
constexpr int kIpodInput = 4;
constexpr int kAuxInput = 5;
constexpr int kOtherInput = -1;

class Shell : public Watched, public ShellUnit {
public:
    Shell() : ShellUnit("wren-source-switch", std::make_unique<WatchingBackend>(this)) {}
    void Ask(int view)
    {
        IxBusyScope busy(frame);
        PushGlobalAction(view, AEV_DEFAULT, 0);
        frame->DrainEventQueue();
    }
    // The audio processor's unmute after the switch to the given input (or,
    // with kOtherInput, to any input but the card's), among the calls from
    // the count given on.
    bool Unmuted(std::size_t from, int input) const
    {
        bool switched = false;
        const auto& calls = board->Audio().Calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            const auto& call = calls[i];
            const int value = call.input.empty() ? -1 : call.input[0];
            if (call.code == static_cast<DWORD>(AudioIoctl::MainSource)
                && (input == kOtherInput ? value != kCardInput : value == input))
                switched = true;
            else if (switched && call.code == static_cast<DWORD>(AudioIoctl::Mute) && value == 0)
                return true;
        }
        return false;
    }
};

// A source change timed again and again: the screen it leaves set up
// (false: it did not come), then the change started; the watched views'
// first frame and the unmute after the switch to the source's input.
struct SwitchPlan {
    int watched;
    std::function<bool(Shell&)> before;
    std::function<void(Shell&)> start;
    int input;
    const char* missing;
    int lastWatched = 0;
    std::function<void(sim::CBoard&)> setUp = {};
};

void RunSwitches(benchmark::State& state, const SwitchPlan& plan)
{
    Shell shell;
    if (!shell.Running()) {
        state.SkipWithError("the shell did not start");
        return;
    }
    if (plan.setUp)
        plan.setUp(*shell.board);
    shell.view = plan.watched;
    shell.lastView = plan.lastWatched ? plan.lastWatched : plan.watched;
    double frames = 0;
    double sequences = 0;
    for (auto _ : state) {
        if (!plan.before(shell)) {
            state.SkipWithError("the screen the change leaves did not come");
            return;
        }
        shell.shown = Clock::time_point{};
        const std::size_t from = shell.board->Audio().Calls().size();
        const auto t0 = Clock::now();
        plan.start(shell);
        Clock::time_point unmuted{};
        const auto until = t0 + std::chrono::seconds(5);
        while (Clock::now() < until && (shell.shown == Clock::time_point{} || unmuted == Clock::time_point{})) {
            shell.Pump();
            if (unmuted == Clock::time_point{} && shell.Unmuted(from, plan.input))
                unmuted = Clock::now();
        }
        if (shell.shown == Clock::time_point{} || unmuted == Clock::time_point{}) {
            state.SkipWithError(plan.missing);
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

void BM_RadioToMusicFirstFrame(benchmark::State& state)
{
    RunSwitches(state,
                {FID_MUSIC,
                 [](Shell& shell) {
                     shell.Ask(FID_FM);
                     shell.RunFor(1500);
                     return true;
                 },
                 [](Shell& shell) { shell.Ask(FID_MUSIC); }, kCardInput,
                 "the music screen or its source did not come"});
}
BENCHMARK(BM_RadioToMusicFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ChooserMusicToRadioFirstFrame(benchmark::State& state)
{
    RunSwitches(state,
                {FID_FM,
                 [](Shell& shell) {
                     shell.Ask(FID_MUSIC);
                     shell.RunFor(1500);
                     shell.Ask(FID_EXT_MODEPOPUP);
                     shell.RunFor(300);
                     return IsLayerShown(FID_MODEPOPUP) != FALSE;
                 },
                 // The chooser's FM button touched on the board's screen.
                 [](Shell& shell) {
                     shell.board->Run({"tap", "130", "172"});
                 },
                 kOtherInput, "the FM screen or its source did not come"});
}
BENCHMARK(BM_ChooserMusicToRadioFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A source's screen asked for over the 3D menu: the source before it the
// radio (the music before the radio's own), the menu up.
struct MenuSource {
    int first;
    int last;
    int input;
    std::function<void(sim::CBoard&)> setUp;
};

MenuSource MenuSourceOf(int view)
{
    switch (view) {
    case FID_AUX:
        return {FID_AUX, FID_AUX_LAST, kAuxInput, [](sim::CBoard& board) { board.Run({"aux", "on"}); }};
    case FID_IPOD:
        return {FID_IPOD_FIRST, FID_IPOD_LAST, kIpodInput, [](sim::CBoard& board) {
                    board.Run({"ipod", "attach", WREN_DEMO_CARD});
                }};
    case FID_DMB:
        return {FID_DMB, FID_DMB, kDmbInput, {}};
    case FID_FM:
        return {FID_FM, FID_FM_LAST, kTunerInput, {}};
    default:
        return {FID_MUSIC, FID_MUSIC, kCardInput, {}};
    }
}

void BM_MenuToSourceFirstFrame(benchmark::State& state)
{
    const int view = static_cast<int>(state.range(0));
    const MenuSource source = MenuSourceOf(view);
    const int before = view == FID_FM ? FID_MUSIC : FID_FM;
    RunSwitches(state,
                {source.first,
                 [before](Shell& shell) {
                     shell.Ask(before);
                     shell.RunFor(1500);
                     shell.Ask(FID_GATE);
                     shell.RunFor(800);
                     return true;
                 },
                 [view](Shell& shell) { shell.Ask(view); }, source.input,
                 "the source's screen or its source did not come", source.last, source.setUp});
}
BENCHMARK(BM_MenuToSourceFirstFrame)
    ->Arg(FID_MUSIC)
    ->Arg(FID_FM)
    ->Arg(FID_DMB)
    ->Arg(FID_IPOD)
    ->Arg(FID_AUX)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
