// The picture-in-picture layer: the music PIP selected (what the music
// screen's PIP button leads to), its page built on activation, the layer
// shown and painted, with the pictures the unit preloads at its start
// warmed and the bitmap cache keeping released pictures as the unit's
// does (WREN_BENCH_KEEP=0 measures without); against its reference, one full repaint of the same
// page in the same run (x_full: the selection in repaints; goal: within
// three).
#include "BenchFrame.h"
#include "Lib_cpp/image/Bitmap.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/shell/StartupLists.h"
#include "Source/ui/PIPCodes.h"
#include "platform/base/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

struct Layer {
    platform::ManualClock clock;
    BenchFrame bench;
    CPIPMain* pip = nullptr;
    Layer()
    {
        if (!bench.Ready())
            return;
        namespace fs = std::filesystem;
        for (const char* folder : {"PIP", "Multi media"}) {
            const fs::path to = fs::path(bench.root) / "NAND" / "Wren" / "Images" / folder;
            fs::create_directories(to);
            fs::copy(fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images" / folder, to,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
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
        Pump();
        bench.Repaint();
    }
    ~Layer()
    {
        if (pip)
            bench.frame->PopLayer(FID_OSD);
    }
    void Pump()
    {
        IxGetKernel()->DrainQueue();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        IxGetKernel()->DrainQueue();
    }
    // The page selected, the layer shown and painted.
    void Select(int page)
    {
        pip->SetPage(2, page, 0);
        Pump();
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
    using Clock = std::chrono::steady_clock;
    double selected = 0;
    double full = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        layer.Select(FID_MUSIC);
        const auto t1 = Clock::now();
        if (layer.pip->GetPage() != FID_MUSIC || !layer.pip->IsShown()) {
            state.SkipWithError("the music PIP did not show");
            return;
        }
        layer.bench.Repaint();
        const auto t2 = Clock::now();
        // Hidden again for the next round (not measured).
        layer.Select(0);
        selected += std::chrono::duration<double>(t1 - t0).count();
        full += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["full_ms"] = full * 1000.0 / static_cast<double>(state.iterations());
    state.counters["x_full"] = selected / full;
    state.counters["kept_kb"] = static_cast<double>(IxBitmapCache::GetKeptBytes()) / 1024.0;
}
BENCHMARK(BM_PIPSelectedToPresented)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
