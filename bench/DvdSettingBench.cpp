// A DVD language page of the DVD settings screen, headless over the unit's
// pictures, the DVD model over the simulated deck: its attach (the page
// made, pushed as the screen layer, the deck's language asked through the
// model and shown selected, the window painted), against its reference in
// the same run, a repaint of the same page. The counter "x_repaint" is the
// attach's time over the repaint's.
#include "BenchFrame.h"
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/App.h"
#include "ManualTime.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/settings/DVDLanguagePage.h"
#include "Source/ui/UnitFonts.h"
#include "sim/media/DvdDeck.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kVolumeDivisor = 60;

// The program whose frame window the model's reports reach.
class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(u"DvdSettingBench") {}
    HWND InitInstance() override { return nullptr; }
};

struct Unit {
    BenchApp app;
    BenchFrame bench;
    bool ready = false;
    std::shared_ptr<sim::CDvdDeck> deck;
    std::unique_ptr<IxModelCenter> center;
    CDVDModel* model = nullptr;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures();
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        const std::string state = bench.root + "/dvd.state";
        std::ofstream(state) << "language 2 23\n";
        deck = sim::CDvdDeck::Install(state);
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        model = GetDVDModel();
        if (!model)
            return;
        static_cast<devices::IxDVDBridge*>(model->GetBridge())->RunRoundsByCaller();
        // The deck's line up, its menu language asked once: the model knows
        // it from then on, as it does while the screen is up.
        model->SendCommand(static_cast<int>(devices::DvdOperation::DeckLine), 1);
        model->BeginLanguageSelect(static_cast<int>(DvdLanguageKind::Menu));
        for (int i = 0; i < 400 && model->GetLanguageCode(static_cast<int>(DvdLanguageKind::Menu)) < 0; ++i) {
            bench.Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ready = model->GetLanguageCode(static_cast<int>(DvdLanguageKind::Menu)) == 23;
    }
    ~Unit()
    {
        if (bench.Ready())
            bench.frame->PopAllLayers();
        if (model)
            model->Release();
        center.reset();
        deck.reset();
        sim::CDvdDeck::Uninstall();
    }
    // The menu language page made, pushed (its attach asks the model),
    // the deck's language selected and the window painted.
    CDVDLanguagePage* Attach()
    {
        auto* page = new CDVDLanguagePage(DvdLanguageKind::Menu, model);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, DVDL_PAGE_MENU, 0);
        page->Create(&params);
        bench.frame->PushLayer(page, nullptr, IXLAYER_SCREEN);
        bench.Settle();
        bench.Repaint();
        return page;
    }
    void Detach()
    {
        bench.frame->PopLayer(DVDL_PAGE_MENU);
        bench.Settle();
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_repaintSeconds = 0;

void BM_DvdLanguagePageRepaint(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window or no deck");
        return;
    }
    CDVDLanguagePage* page = unit.Attach();
    if (!ChildHasFlags(page, DVDL_BUTTON_FIRST, IXF_SELECTED))
        state.SkipWithError("the deck's language was not shown");
    g_repaintSeconds = ManualMean(state, [&unit] { return SecondsOf([&unit] { unit.bench.Repaint(); }); });
    unit.Detach();
}
BENCHMARK(BM_DvdLanguagePageRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DvdLanguagePageAttach(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window or no deck");
        return;
    }
    const double mean = ManualMean(state, [&unit, &state] {
        CDVDLanguagePage* page = nullptr;
        const double seconds = SecondsOf([&unit, &page] { page = unit.Attach(); });
        if (!ChildHasFlags(page, DVDL_BUTTON_FIRST, IXF_SELECTED))
            state.SkipWithError("the deck's language was not shown");
        unit.Detach();
        return seconds;
    });
    if (g_repaintSeconds > 0)
        state.counters["x_repaint"] = mean / g_repaintSeconds;
}
BENCHMARK(BM_DvdLanguagePageAttach)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
