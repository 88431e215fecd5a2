// A data disc folder's 10,000 file entries (the deck's replies 0x51, names
// in code page 949 and in UTF-16 alike, as the simulated deck sends them)
// parsed into the bridge's folder node, against the same replies parsed
// into a flat array of names, in the same iterations. The goal:
// "node_ratio" (node over array) at most 1.3.
#include "Source/devices/dvd/DvdEntry.h"
#include "Source/devices/dvd/DvdFolderNode.h"
#include "sim/media/DvdDataDisc.h"
#include "sim/media/DvdDeckFrames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 10000;

// Every file's reply, its name spelled in Latin letters or in Hangul, one
// of four outside code page 949.
std::vector<std::vector<BYTE>> Replies()
{
    sim::DvdDataDisc disc;
    const int folder = disc.AddFolder(0, u"FOLDER");
    for (int i = 0; i < kEntries; ++i) {
        std::u16string name = i % 2 ? u"노래 " : u"Track ";
        for (int n = i; n > 0; n /= 10)
            name += static_cast<char16_t>(u'0' + n % 10);
        if (i % 4 == 3)
            name += u" ♫😀";
        disc.AddFile(folder, name + u".mp3");
    }
    std::vector<std::vector<BYTE>> replies;
    const sim::DvdDataFolder& made = *disc.Folder(folder);
    for (int i = 0; i < kEntries; ++i)
        replies.push_back(
            sim::MakeDvdFrame(sim::kDvdDeckStart, 0x0C, 0x51, disc.FileAnswer(folder, made.FirstFile() + i, 1)));
    return replies;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_DvdFileEntriesIntoANode(benchmark::State& state)
{
    const std::vector<std::vector<BYTE>> replies = Replies();
    double node = 0;
    double flat = 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        {
            auto folder = std::make_unique<devices::DVDFolderNode>(u"FOLDER", 1, 0, -1);
            for (const std::vector<BYTE>& reply : replies) {
                devices::DvdEntry entry;
                devices::ParseDvdFileEntry(reply.data(), reply.size(), entry);
                folder->AddText(entry.name);
            }
            benchmark::DoNotOptimize(folder->TextCount());
        }
        node += Seconds(started);

        started = std::chrono::steady_clock::now();
        {
            std::vector<IxString> names;
            for (const std::vector<BYTE>& reply : replies) {
                devices::DvdEntry entry;
                devices::ParseDvdFileEntry(reply.data(), reply.size(), entry);
                names.push_back(entry.name);
            }
            benchmark::DoNotOptimize(names.size());
        }
        flat += Seconds(started);
    }
    state.counters["node_ms"] = node * 1000 / static_cast<double>(state.iterations());
    state.counters["array_ms"] = flat * 1000 / static_cast<double>(state.iterations());
    state.counters["node_ratio"] = flat > 0 ? node / flat : 0;
}
BENCHMARK(BM_DvdFileEntriesIntoANode)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace
