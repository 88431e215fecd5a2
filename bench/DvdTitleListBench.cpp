// The data disc's file list over a folder of 5,000 files: a page of six
// rows filled from the disc's browse tree (the names, the icon of each
// file's kind, the check mark) each step, against its reference in the
// same run, the music screen's play list filling six rows of the same
// names the same way (x_playlist: the disc list's time over the play
// list's).
#include "BenchFrame.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/Thread.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "SongFolder.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/dvd/DvdFolderNode.h"
#include "Source/models/DVDModel.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/PlayListPage.h"
#include "Source/screens/media/dvd/DVDTitleListSheet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kFiles = 5000;
constexpr int kRows = 6;
constexpr int kPageId = 4000;
using Clock = std::chrono::steady_clock;

// Pages down through the list (back to the top at its end) and times each
// page's fill and paint.
double PageThrough(benchmark::State& state, BenchFrame& bench, IxElement* list)
{
    double total = 0;
    int row = 0;
    for (auto _ : state) {
        int step = kRows;
        if (row + step > kFiles - kRows) {
            step = -row;
            row = 0;
        } else {
            row += step;
        }
        const auto t0 = Clock::now();
        list->SetProperty(IXP_LISTBYLINES, step);
        UpdateWindow(bench.hwnd);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    return total;
}

// The page made over the whole screen and shown as the screen layer.
void ShowPage(BenchFrame& bench, IxElement* page)
{
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, kPageId, 0);
    page->Create(&params);
    bench.frame->PushLayer(page, nullptr, IXLAYER_SCREEN);
    bench.Settle();
    bench.Repaint();
}

double g_playListSeconds = 0; // per page, from the reference run

void BM_PlayListPages(benchmark::State& state)
{
    BenchFrame bench;
    if (!bench.Ready()) {
        state.SkipWithError("no frame window");
        return;
    }
    bench.TakeUnitPictures({"Multi media", "Basic"});
    auto* model = new SongFolderModel(kFiles);
    IxString folder(u"\\SD Card\\Music\\All");
    auto* page = new CPlayListPage(model, &folder);
    ShowPage(bench, page);
    IxElement* list = page->FindElement(IXFIND_ID, 4008, nullptr, page, page);
    const double total = PageThrough(state, bench, list);
    g_playListSeconds = total / static_cast<double>(state.iterations());
    bench.frame->PopLayer(kPageId);
    model->Release();
}

void BM_DiscListPages(benchmark::State& state)
{
    BenchFrame bench;
    if (!bench.Ready()) {
        state.SkipWithError("no frame window");
        return;
    }
    bench.TakeUnitPictures({"Multi media", "Basic", "DVD", "Bluetooth"});
    auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
    auto* bridge = new IxFinalThread<devices::IxDVDBridge>(target);
    target->Release();
    bridge->RunRoundsByCaller();
    auto* model = new CDVDModel(bridge, nullptr);
    auto* root = static_cast<devices::DVDFolderNode*>(model->GetRoot());
    auto* folder = new devices::DVDFolderNode(u"Songs", 1, 0, kFiles + 1);
    root->AddFolder(folder);
    root->SetExpected(1);
    for (int i = 1; i <= kFiles; ++i)
        folder->AddText(IxString(SongName(i).c_str()));
    model->SetCurrentNode(folder);
    auto* page = new CDVDTitleListSheet(model);
    ShowPage(bench, page);
    IxElement* list = page->GetList();
    const double total = PageThrough(state, bench, list);
    const double perPage = total / static_cast<double>(state.iterations());
    state.counters["page_us"] = perPage * 1e6;
    if (g_playListSeconds > 0)
        state.counters["x_playlist"] = perPage / g_playListSeconds;
    bench.frame->PopLayer(kPageId);
    model->Release();
}

} // namespace

BENCHMARK(BM_PlayListPages)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscListPages)->UseManualTime()->Unit(benchmark::kMicrosecond);
