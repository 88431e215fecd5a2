// The first show of the FM screen, headless over the unit's pictures: the
// screen made (its model already there), pushed as the screen layer, its
// pages built and the whole window painted. Its reference, measured in the
// same run, is the first show of the 3D menu: the menu made, its pictures
// loaded by its loader into the texture pages, pushed and painted. The
// counter "x_menu" is the radio's time over the menu's.
#include "BenchFrame.h"
#include "ManualTime.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/TunerPort.h"
#include "Source/gate/GateEgl.h"
#include "Source/gate/GateGL.h"
#include "Source/gate/GateLoaderThread.h"
#include "Source/gate/GateSheet.h"
#include "Source/gate/GateTexture.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/ui/UnitFonts.h"
#include "platform/gfx/Screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kScreenId = 5342;
constexpr int kVolumeDivisor = 60;

// A tuner that answers at once: the FM band, every tune done.
class QuietTuner : public devices::XxBridgeDevice {
public:
    QuietTuner() : XxBridgeDevice(0, nullptr) {}
    bool GetBand(int, devices::TunerBandPlan* out) override
    {
        *out = devices::kFmBandPlan;
        return true;
    }
    devices::TunerResult SetFreq(int) override { return devices::TunerResult::Done; }
};

class QuietShell : public gate::IxGateShell {
public:
    int GetLastSourceView(int) override { return 0; }
    BOOL IsAvOff() override { return FALSE; }
    BOOL IsVolumePopupBlocked() override { return FALSE; }
    std::u16string GetGateBackgroundPath() override { return {}; }
    void GateImagesLoaded() override {}
};

// The frame window over a unit holding the unit's pictures and fonts, the
// menu's GL ready, the FM model and a model center.
struct Unit {
    BenchFrame bench;
    bool ready = false;
    CFMRadioModel* model = nullptr;
    std::unique_ptr<IxModelCenter> center;
    QuietShell shell;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures();
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        if (!gate::GateEgl::Init())
            return;
        gate::GateGL::InitState();
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        model = new CFMRadioModel(new IxFinalThread<QuietTuner>);
        model->SystemStart();
        ready = true;
    }
    ~Unit()
    {
        if (model)
            model->Release();
        center.reset();
        platform::Screen::Get().RemoveVideoPlane(platform::kGateLayerPlane);
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_menuSeconds = 0;

void BM_MenuFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window or no EGL");
        return;
    }
    g_menuSeconds = ManualMean(state, [&unit] {
        {
            auto lock = gate::GateGL::Lock();
            gate::GateTexture::ResetAtlases();
        }
        const auto start = Clock::now();
        auto* sheet = new gate::CGateSheet(&unit.shell);
        sheet->SetId(kScreenId);
        sheet->StartLoader();
        for (int group = 1; group <= gate::GateLoaderThread::kGroupCount; ++group)
            sheet->Loader().WaitUntilResFinished(group, INFINITE);
        sheet->Loader().Stop(INFINITE);
        return unit.bench.ShowOnce(sheet, kScreenId, start);
    });
}
BENCHMARK(BM_MenuFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FmScreenFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window or no EGL");
        return;
    }
    const double mean = ManualMean(state, [&unit] {
        const auto start = Clock::now();
        auto* sheet = new CFMRadioSheet(unit.model);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kScreenId, 0);
        sheet->Create(&params);
        return unit.bench.ShowOnce(sheet, kScreenId, start);
    });
    if (g_menuSeconds > 0)
        state.counters["x_menu"] = mean / g_menuSeconds;
}
BENCHMARK(BM_FmScreenFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
