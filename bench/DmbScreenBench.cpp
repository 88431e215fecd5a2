// The first show of the DMB screen, headless over the unit's pictures: the
// screen made (its model already there, with twenty channels), pushed as the
// screen layer, its picture page with the control bar and the channel bar
// built and the whole window painted. Its reference, measured in the same
// run, is the first show of the FM screen the same way. The counter "x_fm"
// is the DMB screen's time over the FM screen's.
#include "BenchFrame.h"
#include "ManualTime.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/TunerPort.h"
#include "Source/models/DMBModel.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/broadcast/DMBFull.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/ui/UnitFonts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kScreenId = 5342;
constexpr int kVolumeDivisor = 60;
constexpr int kChannels = 20;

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

// A DMB module without a link: twenty named channels, every tune done.
class QuietDmb : public devices::XxDMBBridgeDevice {
public:
    QuietDmb() : XxDMBBridgeDevice(true, 1, nullptr, 3, std::make_shared<devices::DmbFamily>()) {}
    bool GetBand(int, devices::TunerBandPlan* plan) override
    {
        *plan = devices::TunerBandPlan{3, 0, kChannels - 1, 1};
        return true;
    }
    int GetChannelName(int channel, IxString* name) override
    {
        const std::string text = "CH " + std::to_string(channel + 1);
        name->Assign(std::u16string(text.begin(), text.end()).c_str());
        return 1;
    }
    devices::TunerResult Initialize(DWORD) override { return devices::TunerResult::Done; }
    void Activate(bool, int) override {}
    devices::TunerResult SetFreq(int, int, int, int, int, int) override { return devices::TunerResult::Done; }
    devices::TunerResult Stop() override { return devices::TunerResult::Done; }
};

struct Unit {
    BenchFrame bench;
    bool ready = false;
    CFMRadioModel* fm = nullptr;
    CDMBModel* dmb = nullptr;
    std::unique_ptr<IxModelCenter> center;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures();
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        fm = new CFMRadioModel(new IxFinalThread<QuietTuner>);
        fm->SystemStart();
        dmb = new CDMBModel(new IxFinalThread<QuietDmb>);
        dmb->SystemStart();
        ready = true;
    }
    ~Unit()
    {
        if (fm)
            fm->Release();
        if (dmb)
            dmb->Release();
        center.reset();
    }
    // The screen made, pushed and painted; the seconds it took.
    template <class Screen, class Model> double FirstShow(Model* model)
    {
        const auto start = Clock::now();
        auto* sheet = new Screen(model);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kScreenId, 0);
        sheet->Create(&params);
        return bench.ShowOnce(sheet, kScreenId, start);
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_fmSeconds = 0;

void BM_FmScreenFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    g_fmSeconds = ManualMean(state, [&unit] { return unit.FirstShow<CFMRadioSheet>(unit.fm); });
}
BENCHMARK(BM_FmScreenFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DmbScreenFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    const double mean
        = ManualMean(state, [&unit] { return unit.FirstShow<CDMBFull>(static_cast<RadioModel*>(unit.dmb)); });
    if (g_fmSeconds > 0)
        state.counters["x_fm"] = mean / g_fmSeconds;
}
BENCHMARK(BM_DmbScreenFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
