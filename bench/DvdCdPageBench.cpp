// The DVD screen's audio CD page, headless over the unit's pictures: its
// once-a-second update (the deck's elapsed-time report heard by the page,
// which writes the position text and starts the meter, and by the progress
// bar), against setting a position text on a plain label, same run. The
// deck answers nothing here, so the model knows no length and the update
// takes its short way (the text cleared, the meter left alone). The
// counter "x_label" is the update's time over the label's.
#include "BenchFrame.h"
#include "Lib_cpp/controls/ElementApi.h"
#include "ManualTime.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/media/dvd/DVDDiscCodes.h"
#include "Source/screens/media/dvd/DVDDiscPages.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"
#include "platform/io/Device.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kVolumeDivisor = 60;
constexpr int kElapsed = static_cast<int>(devices::DvdReport::ElapsedChanged);

struct Unit {
    BenchFrame bench;
    bool ready = false;
    std::unique_ptr<IxModelCenter> center;
    CDVDModel* dvd = nullptr;
    CDVDCDSheet* page = nullptr;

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
        if (!dvd)
            return;
        CDVDMainSheet* screen = BenchFrame::MakeScreen<CDVDMainSheet>(FID_DVD);
        bench.frame->PushLayer(screen, nullptr, IXLAYER_SCREEN);
        BenchFrame::Settle();
        PushGlobalAction(DVDA_SHOWPAGE, AEV_DEFAULT, DVDP_CD - DVDP_MANAGER);
        BenchFrame::Settle();
        bench.Repaint();
        page = dynamic_cast<CDVDCDSheet*>(screen->GetActivePage());
        ready = page != nullptr;
    }
    ~Unit()
    {
        if (page)
            bench.frame->PopLayer(FID_DVD);
        BenchFrame::Settle();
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

double g_labelSeconds = 0;

void BM_CdPositionOnAPlainLabel(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no CD page");
        return;
    }
    // The page's play position text is a plain label.
    IxView* page = unit.page;
    const IxString text(u"00:01:02");
    g_labelSeconds = ManualMean(state, [&] {
        return SecondsOf([&] {
            SetChildText(page, MSC_POSITION, IxString(), FALSE);
            SetChildText(page, MSC_POSITION, text, TRUE);
            BenchFrame::Settle();
        });
    });
}
BENCHMARK(BM_CdPositionOnAPlainLabel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_CdPageOnceASecond(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no CD page");
        return;
    }
    const double mean = ManualMean(state, [&unit] {
        return SecondsOf([&unit] {
            unit.dvd->Notify(kElapsed, 0);
            BenchFrame::Settle();
        });
    });
    if (g_labelSeconds > 0)
        state.counters["x_label"] = mean / g_labelSeconds;
}
BENCHMARK(BM_CdPageOnceASecond)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
