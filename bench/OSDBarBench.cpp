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
// the first time the display is handed a picture with the bar up. The key
// goes out inside a pass of the frame, as the key translator's message
// sends it. The counter repaint_ms is the reference of the same run: one
// full repaint of the bar into the main window; key_ms and vs_repaint are
// the medians of the key's times and of its ratio to the repaint after it
// (goal: within two): the medians stand where a loaded machine stalls a few
// iterations. The key comes after the unit rested a while (its board's
// threads running), so its paint runs with cold caches, while the
// reference follows the key at once: rested_repaint_ms is the same repaint
// after the same rest (the bar still up), vs_rested the key's time against
// it, which tells the key's own work from the caches' refill.
//
// BM_IpodBrowseStepToBarShown: the same over the iPod's bar, the board's
// iPod playing the demo card's songs: from the skip key's press (the bar's
// browse step) to the bar presented with the next song's name; the same
// reference and ratio.
//
// The waits outside the timed part rest the thread, so a profile of the
// program (perf record -g) past the unit's start shows the keys' paths.
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ManualTime.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/IpodModel.h"
#include "Source/models/ModelCenterBase.h"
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
#include <vector>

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
        return core ? core->Osd().GetOsdLayer() : nullptr;
    }
    bool BarUp() const { return Osd() && Osd()->IsShown(); }
    // Runs the unit until the bar is presented; false after the wait limit.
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

// The shell started, its first screen settled (a busy frame drops keys)
// and the bar's layer standing as it does over the map (the map itself is
// the navigation program's, not timed here); false, the state told, when it
// did not start.
bool Started(Shell& shell, benchmark::State& state)
{
    const auto until = Clock::now() + kBenchWaitLimit;
    while (shell.Running() && GetUnitLink().Get(UnitState::InitComplete) != 1 && Clock::now() < until)
        shell.PumpOrRest();
    if (!shell.Running() || GetUnitLink().Get(UnitState::InitComplete) != 1 || !shell.Osd()) {
        state.SkipWithError("the shell did not start");
        return false;
    }
    shell.RunFor(3000);
    shell.Osd()->SetSuppressed(FALSE);
    return true;
}

// The timed key to the bar presented, against one full repaint of the bar
// after each.
class BarTimes {
public:
    // The key as pushed goes out; false, the state told, when the bar did
    // not come up.
    bool Time(Shell& shell, benchmark::State& state, int code, int kind)
    {
        shell.shown = Clock::time_point{};
        const auto t0 = Clock::now();
        {
            IxBusyScope busy(shell.frame);
            PushGlobalAction(code, kind, 0);
            shell.frame->DrainEventQueue();
        }
        if (!shell.RunUntilShown()) {
            state.SkipWithError("the bar did not come up");
            return false;
        }
        const double seconds = std::chrono::duration<double>(shell.shown - t0).count();
        state.SetIterationTime(seconds);
        const double repaint = Repaint(shell);
        m_keys.push_back(seconds);
        m_repaints.push_back(repaint);
        if (repaint > 0)
            m_ratios.push_back(seconds / repaint);
        return true;
    }
    // The repaint after the rest that follows the key, the bar still up.
    void Rested(Shell& shell)
    {
        if (!shell.BarUp() || m_keys.size() <= m_rested.size())
            return;
        const double repaint = Repaint(shell);
        m_rested.push_back(repaint);
        if (repaint > 0)
            m_restedRatios.push_back(m_keys[m_rested.size() - 1] / repaint);
    }
    void Report(benchmark::State& state) const
    {
        if (m_ratios.empty())
            return;
        state.counters["key_ms"] = MedianOf(m_keys) * 1000;
        state.counters["repaint_ms"] = MedianOf(m_repaints) * 1000;
        state.counters["vs_repaint"] = MedianOf(m_ratios);
        if (m_restedRatios.empty())
            return;
        state.counters["rested_repaint_ms"] = MedianOf(m_rested) * 1000;
        state.counters["vs_rested"] = MedianOf(m_restedRatios);
    }

private:
    static double Repaint(Shell& shell)
    {
        const RECT bar{0, 0, OSD_WIDTH, OSD_HEIGHT};
        return SecondsOf([&] {
            InvalidateRect(shell.hwnd, &bar, FALSE);
            UpdateWindow(shell.hwnd);
        });
    }

    std::vector<double> m_keys;
    std::vector<double> m_repaints;
    std::vector<double> m_ratios;
    std::vector<double> m_rested;
    std::vector<double> m_restedRatios;
};

void BM_SeekKeyToBarShown(benchmark::State& state)
{
    Shell shell;
    if (!Started(shell, state))
        return;
    COverlaySheet* osd = shell.Osd();
    osd->SetPage(2, FID_FM, 0);
    BarTimes times;
    for (auto _ : state) {
        osd->ShowLayer(FALSE);
        shell.RunFor(50);
        // The key's message ends: its queued action goes out.
        if (!times.Time(shell, state, FID_EXT_SEEKUPHELD, AEV_SHORTEND))
            return;
        shell.RunFor(200); // the tune confirmed
        times.Rested(shell);
    }
    times.Report(state);
}
BENCHMARK(BM_SeekKeyToBarShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_IpodBrowseStepToBarShown(benchmark::State& state)
{
    Shell shell;
    if (!Started(shell, state))
        return;
    // The board's iPod plays the demo card's songs.
    if (shell.board->Run({"ipod", "attach", WREN_DEMO_CARD}) != "OK") {
        state.SkipWithError("the iPod did not attach");
        return;
    }
    shell.RunFor(500);
    CiPodMusicModel* music = GetiPodMusicModel();
    if (!music) {
        state.SkipWithError("no iPod model");
        return;
    }
    IxModelCenter::GetInstance()->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
    const auto playing = Clock::now() + kBenchWaitLimit;
    while (Clock::now() < playing && !(music->IsPlaying() && !music->GetTitle().IsEmpty()))
        shell.PumpOrRest();
    if (!music->IsPlaying()) {
        music->Release();
        state.SkipWithError("the iPod did not play");
        return;
    }
    COverlaySheet* osd = shell.Osd();
    osd->SetPage(2, FID_IPOD, 0);
    BarTimes times;
    for (auto _ : state) {
        osd->ShowLayer(FALSE);
        // The name of the song playing has stood its time: the keys browse.
        shell.RunFor(OSDIPOD_MUSICNAMEMS + 200);
        if (!times.Time(shell, state, FID_EXT_SEEKUPHELD, AEV_HOLDSTART))
            break;
        // The song stepped to plays and its name stands.
        shell.RunFor(OSDIPOD_SELECTMS + OSDIPOD_MUSICNAMEMS);
        times.Rested(shell);
    }
    music->Release();
    times.Report(state);
}
BENCHMARK(BM_IpodBrowseStepToBarShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
