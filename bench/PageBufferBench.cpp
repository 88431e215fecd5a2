// Screen-sized pixel buffers made fresh (more at once than the freed ones
// kept for reuse), against the same bytes mapped and written by hand in the
// same run. "x_ref" is the buffers' time over the reference's, "rss_kb" the
// resident memory one buffer adds.
#include "platform/base/PageBuffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kScreenBytes = 800 * 480 * 2;
constexpr int kBuffers = 12;

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_FreshScreenBuffers(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double refSeconds = 0, seconds = 0;
    long rssKb = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::vector<void*> maps;
        for (int i = 0; i < kBuffers; ++i) {
            void* p = mmap(nullptr, kScreenBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            std::memset(p, 0, kScreenBytes);
            maps.push_back(p);
        }
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        for (void* p : maps)
            munmap(p, kScreenBytes);
        const long before = ResidentKb();
        const auto t2 = Clock::now();
        {
            std::vector<platform::PageBuffer> buffers;
            for (int i = 0; i < kBuffers; ++i)
                buffers.emplace_back(kScreenBytes);
            benchmark::ClobberMemory();
            const auto t3 = Clock::now();
            rssKb = (ResidentKb() - before) / kBuffers;
            seconds += std::chrono::duration<double>(t3 - t2).count();
            state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
        }
        refSeconds += std::chrono::duration<double>(t1 - t0).count();
    }
    state.counters["ref_us"] = refSeconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["x_ref"] = refSeconds > 0 ? seconds / refSeconds : 0;
    state.counters["rss_kb"] = static_cast<double>(rssKb);
}
BENCHMARK(BM_FreshScreenBuffers)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
