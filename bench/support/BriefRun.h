// Every benchmark's brief run: with WREN_BENCH_BRIEF set in the environment
// a benchmark's fixed iteration count becomes one. The test suite runs each
// benchmark program once that way (bench/CMakeLists.txt), so that none can
// crash or corrupt its heap unseen, in little time; the figures of such a
// run mean nothing. Included before every benchmark's own source.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

inline benchmark::IterationCount WrenBenchIterations(benchmark::IterationCount count)
{
    static const bool brief = std::getenv("WREN_BENCH_BRIEF") != nullptr;
    return brief ? 1 : count;
}

// Benchmark::Iterations as the benchmarks call it, through the brief run's
// count (benchmark.h is in above, so its own declaration is untouched).
#define Iterations(count) Iterations(WrenBenchIterations(count))
