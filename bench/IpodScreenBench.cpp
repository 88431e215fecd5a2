// The iPod screen's first show, headless over the unit's pictures: the
// screen made (the iPod's music model already there, its port taking every
// frame and answering none), pushed as the screen layer, its music page and
// reading panel built at that first attach and the whole window painted.
// Its reference, measured in the same run, is the first show of the music
// screen over its model the same way. The counter "x_music" is the iPod
// screen's time over the music screen's.
#include "BenchFrame.h"
#include "ManualTime.h"
#include "Source/base/ShellIds.h"
#include "Source/models/IpodModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/IpodSheet.h"
#include "Source/screens/media/Music.h"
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
    CiPodMusicModel* ipod = nullptr;
    CMusicModel* music = nullptr;

    Unit()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures();
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        platform::RegisterDevice(u"COM2:", std::make_shared<platform::RecordingDevice>());
        center = std::make_unique<IxModelCenter>(kVolumeDivisor, kVolumeDivisor, 0, 0);
        ipod = GetiPodMusicModel();
        music = GetMusicModel();
        ready = ipod && music;
    }
    ~Unit()
    {
        if (ipod)
            ipod->Release();
        if (music)
            music->Release();
        center.reset();
        platform::UnregisterDevice(u"COM2:");
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_musicSeconds = 0;

void BM_MusicScreenFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    g_musicSeconds = ManualMean(state, [&unit] {
        const auto start = Clock::now();
        return unit.bench.ShowOnce(BenchFrame::MakeScreen<CMusic>(FID_MUSIC), FID_MUSIC, start);
    });
}
BENCHMARK(BM_MusicScreenFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_IpodScreenFirstShow(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no frame window");
        return;
    }
    const double mean = ManualMean(state, [&unit] {
        const auto start = Clock::now();
        return unit.bench.ShowOnce(BenchFrame::MakeScreen<CiPodSheet>(FID_IPOD), FID_IPOD, start);
    });
    if (g_musicSeconds > 0)
        state.counters["x_music"] = mean / g_musicSeconds;
}
BENCHMARK(BM_IpodScreenFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
