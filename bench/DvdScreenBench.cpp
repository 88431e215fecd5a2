// The DVD screen's first show, headless over the unit's pictures: the
// screen made, pushed as the screen layer, its pages built at that first
// attach (the manager page with its top bar and message box, the upgrade
// page) and the whole window painted. Its reference, measured in the same
// run, is a repaint of the screen already shown. The counter "x_repaint" is
// the first show's time over the repaint's.
//
// The DVD video page's information popup: the deck's state read, the popup
// built, pushed and painted, against a repaint of the play page with its
// control bar up, same run ("x_repaint" again).
#include "BenchFrame.h"
#include "ManualTime.h"
#include "Source/base/ShellIds.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/screens/media/dvd/DVDVideoSheet.h"
#include "Source/ui/UnitFonts.h"
#include "platform/io/Device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kVolumeDivisor = 60;

struct Unit {
    BenchFrame bench;
    bool ready = false;
    std::unique_ptr<IxModelCenter> center;
    CDVDModel* dvd = nullptr;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures();
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        // A deck that takes every frame and answers none.
        platform::RegisterDevice(u"DVD1:", std::make_shared<platform::RecordingDevice>());
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        dvd = GetDVDModel();
        ready = dvd != nullptr;
    }
    ~Unit()
    {
        if (dvd)
            dvd->Release();
        center.reset();
        platform::UnregisterDevice(u"DVD1:");
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_repaintSeconds = 0;

void BM_DvdScreenRepaint(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    unit.bench.frame->PushLayer(BenchFrame::MakeScreen<CDVDMainSheet>(FID_DVD), nullptr, IXLAYER_SCREEN);
    unit.bench.Repaint();
    g_repaintSeconds = ManualMean(state, [&unit] { return SecondsOf([&unit] { unit.bench.Repaint(); }); });
    unit.bench.frame->PopLayer(FID_DVD);
    BenchFrame::Settle();
}
BENCHMARK(BM_DvdScreenRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DvdScreenFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    const double mean = ManualMean(state, [&unit] {
        const auto start = Clock::now();
        return unit.bench.ShowOnce(BenchFrame::MakeScreen<CDVDMainSheet>(FID_DVD), FID_DVD, start);
    });
    if (g_repaintSeconds > 0)
        state.counters["x_repaint"] = mean / g_repaintSeconds;
}
BENCHMARK(BM_DvdScreenFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The DVD screen on its video page with the play page's control bar up;
// null without the page.
CDVDVideoSheet* ShowVideoPage(Unit& unit)
{
    CDVDMainSheet* screen = BenchFrame::MakeScreen<CDVDMainSheet>(FID_DVD);
    unit.bench.frame->PushLayer(screen, nullptr, IXLAYER_SCREEN);
    BenchFrame::Settle();
    PushGlobalAction(DVDA_SHOWPAGE, AEV_DEFAULT, DVDP_VIDEO - DVDP_MANAGER);
    BenchFrame::Settle();
    PushGlobalAction(DVDV_SHOWALL, AEV_DEFAULT, 0);
    BenchFrame::Settle();
    unit.bench.Repaint();
    return dynamic_cast<CDVDVideoSheet*>(screen->GetActivePage());
}

double g_playPageSeconds = 0;

void BM_DvdPlayPageRepaint(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready || !ShowVideoPage(unit)) {
        state.SkipWithError("no video page");
        return;
    }
    g_playPageSeconds = ManualMean(state, [&unit] { return SecondsOf([&unit] { unit.bench.Repaint(); }); });
    unit.bench.frame->PopLayer(FID_DVD);
    BenchFrame::Settle();
}
BENCHMARK(BM_DvdPlayPageRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DvdInfoPopupOpen(benchmark::State& state)
{
    Unit& unit = TheUnit();
    CDVDVideoSheet* page = unit.ready ? ShowVideoPage(unit) : nullptr;
    if (!page) {
        state.SkipWithError("no video page");
        return;
    }
    // Every timed open must have shown the popup itself, not left it to a
    // later pass of the queue.
    bool shown = true;
    const double mean = ManualMean(state, [&unit, page, &shown] {
        const double seconds = SecondsOf([&unit, page] {
            page->ShowDVDInfoPopup();
            unit.bench.Repaint();
        });
        shown = shown && unit.bench.frame->IsLayerShown(DVDV_INFOPOPUP) != nullptr;
        unit.bench.frame->PopLayer(DVDV_INFOPOPUP);
        BenchFrame::Settle();
        return seconds;
    });
    if (!shown)
        state.SkipWithError("the information popup did not show");
    if (g_playPageSeconds > 0)
        state.counters["x_repaint"] = mean / g_playPageSeconds;
    unit.bench.frame->PopLayer(FID_DVD);
    BenchFrame::Settle();
}
BENCHMARK(BM_DvdInfoPopupOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
