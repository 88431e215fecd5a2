// The DVD screen's audio CD page, headless over the unit's pictures, the
// DVD model connected to a deck that plays a CD (track 1 of 2, of 5:00):
// its once-a-second update (the deck's two reports of the second through
// the queue: its new time read by the model, then the elapsed-time report
// heard by the page, which writes the time played and starts the meter,
// and by the progress bar, which moves its fill), against setting the same
// text on a plain label, same run. The counter "x_label" is the update's
// time over the label's.
#include "BenchFrame.h"
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Thread.h"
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
#include <string>

namespace {

constexpr int kVolumeDivisor = 60;

// The deck as the model hears it while a CD plays: it takes every command
// and tells the track's times when asked.
class PlayingDeck : public devices::IxDVDBridge {
public:
    static constexpr LONG kLength = 300;
    static constexpr LONG kFirstElapsed = 42;
    using IxDVDBridge::IxDVDBridge;
    int SetOperation(int, LPARAM) override { return -1; }
    int GetTargetInfo(int, XxTargetInfo* info) override
    {
        if (!info)
            return 0;
        info->total = kLength;
        info->elapsed = elapsed;
        info->trackCount = 2;
        info->trackNumber = 0;
        return 1;
    }
    // The next second of the track played, told as the deck tells it: the
    // report that its times moved (the model reads them again), then the
    // elapsed-time report the model passes on to the screens. Both go
    // through the queue in that order, so the page reads the new time.
    void NextSecond()
    {
        elapsed = elapsed + 1 < kLength ? elapsed + 1 : kFirstElapsed;
        Report(static_cast<WORD>(devices::DvdReport::Elapsed));
        Report(static_cast<WORD>(devices::DvdReport::ElapsedChanged));
    }

    LONG elapsed = kFirstElapsed;
};

// The program whose frame window the model's reports reach.
class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(u"DvdCdPageBench") {}
    HWND InitInstance() override { return nullptr; }
};

struct Unit {
    BenchApp app;
    BenchFrame bench;
    bool ready = false;
    std::unique_ptr<IxModelCenter> center;
    CDVDModel* dvd = nullptr;
    PlayingDeck* deck = nullptr;
    CDVDCDSheet* page = nullptr;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures();
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        platform::RegisterDevice(u"DVD1:", std::make_shared<platform::RecordingDevice>());
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        deck = new IxFinalThread<PlayingDeck>(target);
        target->Release();
        deck->RunRoundsByCaller();
        dvd = new CDVDModel(deck, nullptr);
        // Connected, playing, and the track's times told.
        deck->Post(devices::BridgeReport::Opened);
        BenchFrame::Settle();
        dvd->Connection().ConnectDevice();
        for (auto report : {devices::BridgeReport::Initialized, devices::BridgeReport::Playing,
                            devices::BridgeReport::TimesChanged}) {
            deck->Post(report);
            BenchFrame::Settle();
        }
        CDVDMainSheet* screen = BenchFrame::MakeScreen<CDVDMainSheet>(FID_DVD);
        bench.frame->PushLayer(screen, nullptr, IXLAYER_SCREEN);
        BenchFrame::Settle();
        PushGlobalAction(DVDA_SHOWPAGE, AEV_DEFAULT, DVDP_CD - DVDP_MANAGER);
        BenchFrame::Settle();
        bench.Repaint();
        page = dynamic_cast<CDVDCDSheet*>(screen->GetActivePage());
        ready
            = page && dvd->GetLength() == PlayingDeck::kLength && dvd->GetPlayPosition() >= PlayingDeck::kFirstElapsed;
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
        state.SkipWithError("no CD page on a playing deck");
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
        state.SkipWithError("no CD page on a playing deck");
        return;
    }
    const auto shownTime = [&unit] {
        IxString text;
        QueryChild(unit.page, DVDD_TIME, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return std::u16string(text.Text() ? text.Text() : u"");
    };
    const std::u16string before = shownTime();
    // Each second: the deck's reports, and the queue run until the page
    // and the bar have heard them.
    const double mean = ManualMean(state, [&unit] {
        return SecondsOf([&unit] {
            unit.deck->NextSecond();
            BenchFrame::Settle();
        });
    });
    const std::u16string after = shownTime();
    if (after.empty() || after == before)
        state.SkipWithError("the time played did not move");
    if (g_labelSeconds > 0)
        state.counters["x_label"] = mean / g_labelSeconds;
}
BENCHMARK(BM_CdPageOnceASecond)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
