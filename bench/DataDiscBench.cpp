// The simulated deck's load of a data disc of 10,000 files (200 folders of
// 50 songs, two levels deep) up to what the unit's first list page asks of
// it: the disc read, its first file playing, the folder count, the root's
// entries and the first six file entries; against `find -type f` listing
// the same folder (started directly) in the same iterations, both in real
// time. Goal: "find_ratio", the load's time over find's, at most 1 (the
// deck reads the names and kinds of the whole disc as find does, a file's
// length only when the file plays); "load_ms" is the load's own time.
#include "sim/media/DvdDataDisc.h"
#include "sim/media/DvdDeckCore.h"
#include "sim/media/DvdDeckData.h"

#include "FindReference.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOuterFolders = 20;
constexpr int kInnerFolders = 10;
constexpr int kSongs = 50;
constexpr BYTE kFolderEntry = 0x50;
constexpr BYTE kFileEntry = 0x51;
constexpr int kPageRows = 6;

// The disc's folder, made once for the run: empty songs (the decoder reads
// no length from them: each plays the shortest time).
struct Disc {
    Disc()
    {
        std::string pattern = (fs::temp_directory_path() / "wren-datadiscbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        for (int outer = 0; outer < kOuterFolders; ++outer) {
            for (int inner = 0; inner < kInnerFolders; ++inner) {
                const fs::path at
                    = fs::path(folder) / ("Album " + std::to_string(outer)) / ("CD " + std::to_string(inner));
                fs::create_directories(at);
                for (int song = 0; song < kSongs; ++song)
                    std::ofstream(at / ("Track " + std::to_string(song) + ".mp3"));
            }
        }
    }
    ~Disc()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string folder;
};

// The deck's reports, counted and dropped.
class Reports : public sim::IDvdDeckReports {
public:
    void Send(sim::DvdFrameGroup, BYTE, const std::vector<BYTE>&) override { ++sent; }
    void SendPlayState() override {}
    void SendPlayTime() override {}
    void SchedulePlay() override {}
    int sent = 0;
};

// Loads the disc into a deck and answers the first page's questions; the
// number of answers.
int LoadToTheFirstPage(const std::string& folder)
{
    Reports reports;
    sim::DvdDeckCore core(reports);
    core.on = true;
    core.loader = sim::DvdLoaderStatus::Loaded;
    core.disc.folder = folder;
    core.disc.text.kind = sim::DvdDiscKind::Data;
    sim::CDvdDeckData data(core);
    data.Start();
    const auto ask = [&](BYTE command, std::vector<BYTE> parameters) {
        data.TakeQuery(sim::DvdHostFrame{static_cast<BYTE>(sim::DvdFrameGroup::Query), command, std::move(parameters)});
    };
    ask(static_cast<BYTE>(sim::DvdDeckCommand::Counts), {0});
    for (const BYTE selector : {0, 1, 2, 5})
        ask(kFolderEntry, {0, 0, 0, selector});
    for (int entry = 0; entry < kPageRows; ++entry)
        ask(kFileEntry, {0, 0, 0, static_cast<BYTE>(entry), 1});
    return reports.sent;
}

void BM_DataDiscToTheFirstPage(benchmark::State& state)
{
    static const Disc disc;
    double loadSeconds = 0, findSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(LoadToTheFirstPage(disc.folder));
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const double find = FindFilesSeconds(disc.folder);
        state.ResumeTiming();
        if (find < 0) {
            state.SkipWithError("find failed");
            return;
        }
        findSeconds += find;
    }
    state.counters["files"] = kOuterFolders * kInnerFolders * kSongs;
    state.counters["load_ms"] = 1000 * loadSeconds / static_cast<double>(state.iterations());
    state.counters["find_ratio"] = findSeconds > 0 ? loadSeconds / findSeconds : 0;
}
BENCHMARK(BM_DataDiscToTheFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
