// Two planted benchmarks on the benchmarks' own main (BenchMain.cpp), for
// the suite's check of it (tests/tools/bench-error-test.sh): one measures,
// the other ends with an error as a benchmark does whose set-up failed.
#include <benchmark/benchmark.h>

namespace {

void BM_Measures(benchmark::State& state)
{
    int sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += 1);
}
BENCHMARK(BM_Measures)->Iterations(1);

void BM_Errors(benchmark::State& state)
{
    state.SkipWithError("planted error");
    for (auto _ : state) {}
}
BENCHMARK(BM_Errors)->Iterations(1);

} // namespace
