// The FM page of the picture-in-picture layer in the running shell,
// headless, on a unit root with the unit's pictures: the unit's main window,
// its kernel frame and CKernelObj on the simulated board, in this process,
// over the FM radio, the layer up as it is beside the navigation program's
// map.
//
// BM_FmStepRepaint: a frequency step (the tuner's next step up, its
// notices to the page, the page's displays refreshed) and the page's
// repaint into the main window. The counter same_ms is the reference of the
// same run: a repaint of the same page unchanged; vs_same is the ratio
// (goal: within two).
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ShellUnit.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/FMRadioModel.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/screens/overlays/RadioPIP.h"
#include "Source/screens/overlays/TunerPipPages.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/RadioCodes.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = ShellUnit::Clock;

// The display: pictures handed to it go nowhere.
class QuietBackend : public platform::ScreenBackend {
public:
    void Present(const std::uint16_t*, int, int, const RECT&) override {}
    bool PollInput(platform::InputEvent&) override { return false; }
};

// The bench's own layer beside the unit's: its id is no view of the unit.
constexpr int kBenchLayer = 3031;

// The frequency the FM page shows, and the one it should show.
std::u16string Shown(CPIPMain* layer)
{
    IxElement* page = layer->GetActivePage();
    auto* label
        = page ? dynamic_cast<IxTextLabel*>(page->FindElement(IXFIND_ID, RVC_FREQUENCY, nullptr, page, page)) : nullptr;
    return label ? std::u16string(label->GetText().Text()) : u"";
}

std::u16string Expected(CFMRadioModel* fm)
{
    IxString text;
    FormatTimeText(CRadioPIP::kFmPattern, static_cast<DWORD>(fm->GetFrequency()), text);
    return text.Text();
}

void BM_FmStepRepaint(benchmark::State& state)
{
    ShellUnit shell("wren-radiopip", std::make_unique<QuietBackend>());
    const auto until = Clock::now() + kBenchWaitLimit;
    while (shell.Running() && GetUnitLink().Get(UnitState::InitComplete) != 1 && Clock::now() < until)
        shell.Pump();
    if (!shell.Running() || GetUnitLink().Get(UnitState::InitComplete) != 1) {
        state.SkipWithError("the shell did not start");
        return;
    }
    shell.RunFor(3000); // the FM screen settles, tuned
    CFMRadioModel* fm = GetFMRadioModel();
    if (!fm) {
        state.SkipWithError("no FM model");
        return;
    }
    static const CScreenTable tables[] = {TunerPipPages()};
    auto* layer = new CPIPMain(tables);
    IxElementParams params{};
    params.Clear();
    params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, kBenchLayer, IXF_HIDDEN);
    layer->Create(&params);
    if (!shell.frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY)) {
        fm->Release();
        state.SkipWithError("the layer did not go up");
        return;
    }
    layer->SetPage(2, FID_FM, 0);
    shell.RunFor(500);
    const RECT page{PIP_X, 0, PIP_X + PIP_WIDTH, PIP_HEIGHT};
    double steps = 0;
    double same = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        fm->Search().StepFrequency(TRUE, TRUE, FALSE);
        IxGetKernel()->DrainQueue();
        UpdateWindow(shell.hwnd);
        const double step = std::chrono::duration<double>(Clock::now() - t0).count();
        if (Shown(layer) != Expected(fm)) {
            state.SkipWithError("the page did not follow the step");
            break;
        }
        state.SetIterationTime(step);
        steps += step;

        // The reference: the same page repainted unchanged.
        const auto r0 = Clock::now();
        InvalidateRect(shell.hwnd, &page, FALSE);
        UpdateWindow(shell.hwnd);
        same += std::chrono::duration<double>(Clock::now() - r0).count();
        shell.RunFor(20);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["same_ms"] = same * 1000 / n;
    state.counters["vs_same"] = steps / same;
    shell.frame->PopLayer(kBenchLayer);
    fm->Release();
}
BENCHMARK(BM_FmStepRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
