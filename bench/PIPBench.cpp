// The picture-in-picture layer: the music PIP selected (what the music
// screen's PIP button leads to), its page built on activation, the layer
// shown and painted, with the pictures the unit preloads at its start
// warmed and the bitmap cache keeping released pictures as the unit's
// does (WREN_BENCH_KEEP=0 measures without); against its reference, one full repaint of the same
// page in the same run (x_full: the selection in repaints; goal: within
// three).
#include "BenchFrame.h"
#include "Lib_cpp/image/Bitmap.h"
#include "ManualTime.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/shell/StartupLists.h"
#include "Source/ui/PIPCodes.h"
#include "platform/base/Clock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Layer {
    platform::ManualClock clock;
    BenchFrame bench;
    CPIPMain* pip = nullptr;
    Layer()
    {
        if (!bench.Ready())
            return;
        bench.TakeUnitPictures({"PIP", "Multi media"});
        // The pictures the unit preloads while it starts, as it does.
        IxStringArray preload{kPreloadCount};
        if (BuildPreloadList(&preload) && bench.frame->GetPreloader().SetBitmapQueue(preload, 0))
            while (bench.frame->GetPreloader().Execute()) {}
        const char* keep = std::getenv("WREN_BENCH_KEEP");
        IxBitmapCache::SetKeepLimit(keep ? std::strtoull(keep, nullptr, 10) : kKeptPictureBytes);
        static const CScreenTable tables[] = {MediaPipPages()};
        pip = new CPIPMain(tables);
        IxElementParams params{};
        params.Clear();
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        pip->Create(&params);
        bench.frame->PushLayer(pip, nullptr, IXLAYER_OVERLAY);
        BenchFrame::Settle();
        bench.Repaint();
    }
    ~Layer()
    {
        if (pip)
            bench.frame->PopLayer(FID_OSD);
    }
    // The page selected, the layer shown and painted.
    void Select(int page)
    {
        pip->SetPage(2, page, 0);
        BenchFrame::Settle();
        UpdateWindow(bench.hwnd);
    }
};

void BM_PIPSelectedToPresented(benchmark::State& state)
{
    Layer layer;
    if (!layer.pip) {
        state.SkipWithError("no frame window");
        return;
    }
    double full = 0;
    bool shown = true;
    const double selected = ManualMean(state, [&] {
        const double seconds = SecondsOf([&] { layer.Select(FID_MUSIC); });
        shown = shown && layer.pip->GetPage() == FID_MUSIC && layer.pip->IsShown();
        full += SecondsOf([&] { layer.bench.Repaint(); });
        // Hidden again for the next round (not measured).
        layer.Select(0);
        return seconds;
    });
    if (!shown) {
        state.SkipWithError("the music PIP did not show");
        return;
    }
    full /= static_cast<double>(state.iterations());
    state.counters["full_ms"] = full * 1000.0;
    state.counters["x_full"] = selected / full;
    state.counters["kept_kb"] = static_cast<double>(IxBitmapCache::GetKeptBytes()) / 1024.0;
}
BENCHMARK(BM_PIPSelectedToPresented)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
