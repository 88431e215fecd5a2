// The activation of the DVD deck's picture-in-picture screen, headless over
// the unit's pictures: the container made, pushed as a layer, the page of
// the disc in the deck chosen and built, and the whole window painted (the
// DVD model made before, as the unit keeps it; a deck without a bridge
// knows no disc, so the disc-state page comes). Its reference, measured in
// the same run, is the activation of the music files' PIP page the same
// way. The counter "x_music" is the DVD container's time over the music
// page's.
#include "BenchFrame.h"
#include "ManualTime.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/MusicPIP.h"
#include "Source/screens/media/dvd/DVDPIP.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/UnitFonts.h"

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
    CMusicModel* music = nullptr;
    CDVDModel* dvd = nullptr;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures({"PIP", "Basic", "etc", "Multi media"});
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        music = GetMusicModel();
        dvd = new CDVDModel(nullptr, nullptr);
        ready = music && dvd;
    }
    ~Unit()
    {
        for (IxModel* model : {static_cast<IxModel*>(music), static_cast<IxModel*>(dvd)})
            if (model)
                model->Release();
        BenchFrame::Settle();
        center.reset();
    }
    // The page made, pushed and painted; the seconds it took.
    template <class Page> double FirstShow(int id)
    {
        const auto start = Clock::now();
        return bench.ShowOnce(BenchFrame::MakeScreen<Page>(id, PIP_X, 0, PIP_WIDTH, PIP_HEIGHT), id, start);
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_musicSeconds = 0;

void BM_MusicPIPActivation(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    g_musicSeconds = ManualMean(state, [&unit] { return unit.FirstShow<CMusicPIP>(FID_MUSIC); });
}
BENCHMARK(BM_MusicPIPActivation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DVDPIPActivation(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    const double mean = ManualMean(state, [&unit] { return unit.FirstShow<CDVDPIP>(FID_DVD); });
    if (g_musicSeconds > 0)
        state.counters["x_music"] = mean / g_musicSeconds;
}
BENCHMARK(BM_DVDPIPActivation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
