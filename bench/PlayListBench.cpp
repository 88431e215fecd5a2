// The play list page of the music screen over a folder of 5,000 songs: a
// fling through the list, one row further each frame (the list moves the
// drawn pixels and paints the strip that came in); the worst frame's goal
// is 4 ms of the thread's processor time (x_goal below 1): a frame is drawn
// on the one thread, and on a shared machine its real time also counts
// the time other programs held the core ("worst_ms", real time, and p99_ms
// show how far that stands from the rest). The reference is a full repaint
// of the same page in the same run (x_full below 1: a scrolled frame is
// cheaper). On a loaded or virtual machine a thread's processor time also
// takes in what the host took from it: after each frame a plain
// computation of a usual frame's length is timed the same way
// ("worst_plain_cpu_ms", the worst of as many), which the list's worst
// frame stands beside ("x_plain": at or near 1, the worst frame was the
// machine's, not the list's work).
#include "BenchFrame.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "SongFolder.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/PlayListPage.h"
#include "Source/ui/MediaFileList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int kSongs = 5000;
constexpr int kPageId = 4000;
constexpr double kFrameGoalSeconds = 0.004;
using Clock = std::chrono::steady_clock;

// The calling thread's processor time in seconds.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A plain computation of the given steps (no memory, no calls); answers a
// value that depends on every step.
unsigned PlainWork(int steps)
{
    unsigned x = 1;
    for (int i = 0; i < steps; ++i)
        x = x * 1664525u + 1013904223u;
    return x;
}

// The steps of plain computation that take about the given processor time.
int PlainStepsFor(double seconds)
{
    int steps = 1000;
    for (;;) {
        const double c0 = ThreadSeconds();
        benchmark::DoNotOptimize(PlainWork(steps));
        const double took = ThreadSeconds() - c0;
        if (took >= 0.001 || steps >= (1 << 28))
            return static_cast<int>(steps * seconds / std::max(took, 1e-9));
        steps *= 4;
    }
}

void BM_PlayListFling(benchmark::State& state)
{
    BenchFrame bench;
    if (!bench.Ready()) {
        state.SkipWithError("no frame window");
        return;
    }
    bench.TakeUnitPictures({"Multi media", "Basic"});
    auto* model = new SongFolderModel(kSongs);
    IxString folder(u"\\SD Card\\Music\\All");
    auto* page = new CPlayListPage(model, &folder);
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, kPageId, 0);
    page->Create(&params);
    bench.frame->PushLayer(page, nullptr, IXLAYER_SCREEN);
    IxGetKernel()->DrainQueue();
    bench.Repaint();
    IxElement* list = page->FindElement(IXFIND_ID, 4008, nullptr, page, page);
    double worst = 0;
    double worstProcessor = 0;
    std::vector<double> times;
    double frames = 0;
    double full = 0;
    int step = 1;
    int row = 0;
    // A usual frame's length: the steady frames take about 0.1 ms.
    const int plainSteps = PlainStepsFor(0.0001);
    double worstPlain = 0;
    for (auto _ : state) {
        // Down to the end and back up again.
        if (row + step < 0 || row + step > kSongs - PLP_ROWS)
            step = -step;
        row += step;
        const double c0 = ThreadSeconds();
        const auto t0 = Clock::now();
        list->SetProperty(IXP_LISTBYLINES, step);
        UpdateWindow(bench.hwnd);
        const auto t1 = Clock::now();
        worstProcessor = std::max(worstProcessor, ThreadSeconds() - c0);
        bench.Repaint();
        const auto t2 = Clock::now();
        const double p0 = ThreadSeconds();
        benchmark::DoNotOptimize(PlainWork(plainSteps));
        worstPlain = std::max(worstPlain, ThreadSeconds() - p0);
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        worst = std::max(worst, frame);
        times.push_back(frame);
        frames += frame;
        full += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(frame);
    }
    const double iterations = static_cast<double>(state.iterations());
    std::sort(times.begin(), times.end());
    const double p99 = times.empty() ? 0 : times[times.size() * 99 / 100];
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["p99_ms"] = p99 * 1000.0;
    state.counters["worst_cpu_ms"] = worstProcessor * 1000.0;
    state.counters["x_goal"] = worstProcessor / kFrameGoalSeconds;
    state.counters["worst_plain_cpu_ms"] = worstPlain * 1000.0;
    state.counters["x_plain"] = worstPlain > 0 ? worstProcessor / worstPlain : 0;
    state.counters["full_ms"] = full * 1000.0 / iterations;
    state.counters["x_full"] = frames / full;
    bench.frame->PopLayer(kPageId);
    model->Release();
}
BENCHMARK(BM_PlayListFling)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
