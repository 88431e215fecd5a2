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
// BM_MenuToSourceFirstFrame: DMB, the iPod (the demo card in it) and the
// AUX input (on), each asked for over the 3D menu (the action the menu's
// button queues once its own 300 ms have run) with the radio the source
// before the menu, to that screen's first whole frame; the time is the
// three's mean, the counters each one's ("<source>_ms"). Its reference is
// again each change's sequence, from the ask to the unmute after the switch
// to the source's input ("<source>_beyond_sequence_ms", the same goal).
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/KernelObj.h"
#include "platform/gfx/Screen.h"
#include "platform/io/AudioDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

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
};

// One change of the plan timed: its first frame and its sequence, in
// seconds; false (the error given to the state) when one did not come.
bool TimeSwitch(benchmark::State& state, Shell& shell, const SwitchPlan& plan, double* frame, double* sequence)
{
    shell.view = plan.watched;
    shell.lastView = plan.lastWatched ? plan.lastWatched : plan.watched;
    if (!plan.before(shell)) {
        state.SkipWithError("the screen the change leaves did not come");
        return false;
    }
    shell.shown = Clock::time_point{};
    const std::size_t from = shell.board->Audio().Calls().size();
    const auto t0 = Clock::now();
    plan.start(shell);
    Clock::time_point unmuted{};
    const auto until = t0 + kBenchWaitLimit;
    while (Clock::now() < until && (shell.shown == Clock::time_point{} || unmuted == Clock::time_point{})) {
        shell.Pump();
        if (unmuted == Clock::time_point{} && shell.Unmuted(from, plan.input))
            unmuted = Clock::now();
    }
    if (shell.shown == Clock::time_point{} || unmuted == Clock::time_point{}) {
        state.SkipWithError(plan.missing);
        return false;
    }
    *frame = std::chrono::duration<double>(shell.shown - t0).count();
    *sequence = std::chrono::duration<double>(unmuted - t0).count();
    return true;
}

void RunSwitches(benchmark::State& state, const SwitchPlan& plan)
{
    Shell shell;
    if (!shell.Running()) {
        state.SkipWithError("the shell did not start");
        return;
    }
    double frames = 0;
    double sequences = 0;
    for (auto _ : state) {
        double frame = 0, sequence = 0;
        if (!TimeSwitch(state, shell, plan, &frame, &sequence))
            return;
        state.SetIterationTime(frame);
        frames += frame;
        sequences += sequence;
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

// The sources asked for over the 3D menu, each after the radio: its
// screen's views (first, last), its input and what its counters are named.
struct MenuSource {
    int view;
    int last;
    int input;
    const char* name;
};

constexpr MenuSource kMenuSources[] = {
    {FID_DMB, FID_DMB, kDmbInput, "dmb"},
    {FID_IPOD, FID_IPOD_LAST, kIpodInput, "ipod"},
    {FID_AUX, FID_AUX_LAST, kAuxInput, "aux"},
};

void BM_MenuToSourceFirstFrame(benchmark::State& state)
{
    Shell shell;
    if (!shell.Running()) {
        state.SkipWithError("the shell did not start");
        return;
    }
    shell.board->Run({"aux", "on"});
    shell.board->Run({"ipod", "attach", WREN_DEMO_CARD});
    constexpr std::size_t kSources = std::size(kMenuSources);
    double frames[kSources] = {};
    double sequences[kSources] = {};
    for (auto _ : state) {
        double all = 0;
        for (std::size_t i = 0; i < kSources; ++i) {
            const MenuSource& source = kMenuSources[i];
            const SwitchPlan plan{source.view,
                                  [](Shell& on) {
                                      on.Ask(FID_FM);
                                      on.RunFor(1500);
                                      on.Ask(FID_GATE);
                                      on.RunFor(800);
                                      return true;
                                  },
                                  [&source](Shell& on) { on.Ask(source.view); },
                                  source.input,
                                  "the source's screen or its source did not come",
                                  source.last};
            double frame = 0, sequence = 0;
            if (!TimeSwitch(state, shell, plan, &frame, &sequence))
                return;
            frames[i] += frame;
            sequences[i] += sequence;
            all += frame;
        }
        state.SetIterationTime(all / kSources);
    }
    const double n = static_cast<double>(state.iterations());
    for (std::size_t i = 0; i < kSources; ++i) {
        const std::string name = kMenuSources[i].name;
        state.counters[name + "_ms"] = frames[i] / n * 1000;
        state.counters[name + "_beyond_sequence_ms"] = (frames[i] - sequences[i]) / n * 1000;
    }
}
BENCHMARK(BM_MenuToSourceFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
