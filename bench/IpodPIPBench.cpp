// The first show of the iPod picture-in-picture screen, headless over the
// unit's pictures: the frame made, pushed as a layer, its music page built
// on activation and the whole window painted (the iPod models made before,
// as the unit keeps them). Its reference, measured in the same run, is the
// first show of the music files' PIP page the same way. The counter
// "x_music" is the iPod frame's time over the music page's.
#include "BenchFrame.h"
#include "ManualTime.h"
#include "Source/base/IpodFlags.h"
#include "Source/models/IpodModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/MusicPIP.h"
#include "Source/screens/overlays/IpodPIP.h"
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
    CiPodMusicModel* ipodMusic = nullptr;
    CiPodMovieModel* ipodMovie = nullptr;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures({"PIP", "Basic", "etc", "Multi media"});
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        music = GetMusicModel();
        ipodMusic = GetiPodMusicModel();
        ipodMovie = GetiPodMovieModel();
        s_fiPodAttached = 1;
        ready = music && ipodMusic && ipodMovie;
    }
    ~Unit()
    {
        for (IxModel* model :
             {static_cast<IxModel*>(music), static_cast<IxModel*>(ipodMusic), static_cast<IxModel*>(ipodMovie)})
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

void BM_MusicPIPFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    g_musicSeconds = ManualMean(state, [&unit] { return unit.FirstShow<CMusicPIP>(FID_MUSIC); });
}
BENCHMARK(BM_MusicPIPFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_IpodPIPFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    const double mean = ManualMean(state, [&unit] { return unit.FirstShow<CiPodPIP>(FID_IPOD); });
    if (g_musicSeconds > 0)
        state.counters["x_music"] = mean / g_musicSeconds;
}
BENCHMARK(BM_IpodPIPFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
