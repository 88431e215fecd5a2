// The iPod models' shuffle order of a 40,000-entry list (a large iPod
// library's songs), made whole from a first entry, against its reference:
// the same table filled in order. The order's only extra work is drawing
// one random number and swapping once per entry.
#include "Source/models/IpodShuffle.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

namespace {

constexpr int kEntries = 40000;

void BM_IpodShuffleOrder(benchmark::State& state)
{
    CiPodShuffle shuffle;
    shuffle.Seed(1);
    for (auto _ : state) {
        shuffle.Build(kEntries, TRUE, kEntries / 2);
        benchmark::DoNotOptimize(shuffle.GetTrack(kEntries - 1));
    }
    if (shuffle.GetCount() != kEntries || shuffle.GetTrack(0) != kEntries / 2)
        state.SkipWithError("the order is not whole");
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_IpodFillInOrder(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> table(static_cast<std::size_t>(kEntries));
        std::iota(table.begin(), table.end(), 0);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

} // namespace

BENCHMARK(BM_IpodFillInOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IpodShuffleOrder)->Unit(benchmark::kMicrosecond);
