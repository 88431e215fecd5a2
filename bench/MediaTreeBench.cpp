// The media tree of a card with 20,000 files in 500 folders, built from the
// framework's media scan of the card, against `find -type f` (started
// directly) listing the same tree in the same iterations; goal: "find_ratio"
// (scan and tree over find) at most 1.3; "scan_ratio" is the scan's own
// share, "cache_ratio" the same tree filled through the file system's cache
// instead, for comparison. The scan is sorted: a folder's tracks in name
// order.
//
// And the first target of a media model playable before the scan ends: the
// scan runs on its thread; as soon as its results hold a second folder, the
// first folder is whole, its files become the target list and the first is
// prepared ("first_target_ms"); "scan_end_ms" is when the scan delivered its
// last file, "whole_tree_ms" when the tree holds them all.
#include "Lib_cpp/fs/FileThreads.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/media/DSTCC.h"
#include "Source/models/MediaModel.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/unit/Unit.h"

#include "FindReference.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 40;
constexpr int kDepth = 8;
constexpr LPCWSTR kExtensions[] = {u"mp3", u"wma"};
constexpr LPCWSTR kCard = u"\\Storage Card\\Tree";

// A unit root with \Storage Card\Tree\NN\NNN\track-MM.mp3, made once.
struct Card {
    Card()
    {
        std::string pattern = (fs::temp_directory_path() / "wren-treebench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        platform::OpenUnit(root);
        for (int f = 0; f < kFolders; ++f) {
            const std::string folder = root + "/Storage Card/Tree/" + std::to_string(f % 50) + "/" + std::to_string(f);
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(folder + "/track-" + std::to_string(i) + ".mp3");
        }
    }
    ~Card()
    {
        platform::CloseUnit();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;
};

Card& GetCard()
{
    static Card card;
    return card;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double FindSeconds()
{
    static const std::string tree = GetCard().root + "/Storage Card/Tree";
    return FindFilesSeconds(tree);
}

int CountFiles(const IxFolderNode* node)
{
    int count = node->m_arrFiles.Count();
    for (const IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext)
        count += CountFiles(child);
    return count;
}

class TreeOnly : public MediaTreeModel {
public:
    TreeOnly() : MediaTreeModel(MODELID_MUSIC, kExtensions, 2) {}
};

void BM_MediaTree(benchmark::State& state)
{
    GetCard();
    double treeSeconds = 0, findSeconds = 0, cacheSeconds = 0, scanSeconds = 0;
    int files = 0, cacheFiles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* tree = new TreeOnly;
        IxFolderNode* top = tree->AddTopFolder(kCard, 0);
        IxFinalThread<IxScanThread> scan(100, nullptr, 6);
        scan.SetSorted(TRUE); // tracks in name order
        scan.Scan(kCard, kExtensions, 2, -1, -1);
        scanSeconds += Seconds(start);
        tree->AddScannedFiles(top, scan.GetResults());
        files = CountFiles(top);
        treeSeconds += Seconds(start);
        state.PauseTiming();
        tree->Release();
        const double find = FindSeconds();
        const auto cacheStart = std::chrono::steady_clock::now();
        auto* cached = new TreeOnly;
        cacheFiles = CountFiles(cached->AddTopFolder(kCard, kDepth));
        cacheSeconds += Seconds(cacheStart);
        cached->Release(); // the tree gives its cache root back
        state.ResumeTiming();
        if (find < 0 || files != kFolders * kFilesPerFolder || cacheFiles != files) {
            state.SkipWithError("find failed or a tree is short");
            return;
        }
        findSeconds += find;
    }
    state.counters["files"] = files;
    state.counters["find_ratio"] = findSeconds > 0 ? treeSeconds / findSeconds : 0;
    state.counters["cache_ratio"] = findSeconds > 0 ? cacheSeconds / findSeconds : 0;
    state.counters["scan_ratio"] = findSeconds > 0 ? scanSeconds / findSeconds : 0;
}
BENCHMARK(BM_MediaTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The index of the first result outside the first result's folder; 0 while
// there is none.
int SecondFolderAt(const IxStringArray& results)
{
    if (results.Count() == 0)
        return 0;
    LPCWSTR first = results.TextAt(0);
    const int folder = static_cast<int>(std::u16string_view(first).rfind(u'\\'));
    for (int i = 1; i < results.Count(); ++i) {
        LPCWSTR path = results.TextAt(i);
        if (std::u16string_view(path).rfind(u'\\') != static_cast<std::size_t>(folder)
            || std::u16string_view(path).substr(0, folder) != std::u16string_view(first).substr(0, folder))
            return i;
    }
    return 0;
}

void BM_FirstTarget(benchmark::State& state)
{
    GetCard();
    const int total = kFolders * kFilesPerFolder;
    double firstSeconds = 0, scanSeconds = 0, wholeSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto factory = [] {
            platform::media::FakeMediaEngine::Script script;
            script.info.hasAudio = true;
            script.info.durationUs = 1000000;
            return std::unique_ptr<platform::media::MediaEngine>(
                std::make_unique<platform::media::FakeMediaEngine>(script));
        };
        auto* player = new devices::IxDSTCC(devices::kPlayerReportId, nullptr, nullptr, factory, TRUE);
        auto* model = new MMediaModel(MODELID_MUSIC, player, kExtensions, 2);
        IxFolderNode* top = model->AddTopFolder(kCard, 0);
        auto* scan = new IxFinalThread<IxScanThread>(100, nullptr, 6);
        scan->SetSorted(TRUE);
        scan->Start(kCard, kExtensions, 2, 0);
        BOOL prepared = FALSE;
        int taken = 0;
        for (int count = 0; count < total;) {
            IxLockGuard hold(scan->ResultLock());
            const IxStringArray& results = scan->GetResults();
            count = results.Count();
            if (!prepared) {
                const int second = SecondFolderAt(results);
                if (second > 0) {
                    IxStringArray firstFolder;
                    for (int i = 0; i < second; ++i)
                        firstFolder.Add(results.At(i));
                    model->Targets().RebuildFromFolder(firstFolder, FALSE);
                    model->Targets().SetTarget(nullptr);
                    prepared = model->BridgePrepare();
                    firstSeconds += Seconds(start);
                }
            }
        }
        scanSeconds += Seconds(start);
        {
            IxLockGuard hold(scan->ResultLock());
            taken = model->AddScannedFiles(top, scan->GetResults());
        }
        wholeSeconds += Seconds(start);
        state.PauseTiming();
        delete scan;
        model->Release();
        state.ResumeTiming();
        if (!prepared || taken != total) {
            state.SkipWithError("the first target was not prepared or the tree is short");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_target_ms"] = n > 0 ? firstSeconds * 1000 / n : 0;
    state.counters["scan_end_ms"] = n > 0 ? scanSeconds * 1000 / n : 0;
    state.counters["whole_tree_ms"] = n > 0 ? wholeSeconds * 1000 / n : 0;
}
BENCHMARK(BM_FirstTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Find(benchmark::State& state)
{
    for (auto _ : state) {
        if (FindSeconds() < 0)
            state.SkipWithError("find failed");
    }
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
