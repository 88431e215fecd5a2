// Every benchmark's brief run: with WREN_BENCH_BRIEF set in the environment
// a benchmark's fixed iteration count becomes one. The test suite runs each
// benchmark program once that way (bench/CMakeLists.txt), so that none can
// crash or corrupt its heap unseen, in little time; the figures of such a
// run mean nothing. Included before every benchmark's own source.
#pragma once

#include "tests/common/WaitUntil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// How long a benchmark waits for what it times (a screen, a frame, a sound,
// a page) before it gives up with an error, which fails its run: the suites'
// one limit, so that a loaded machine makes a benchmark slow, never fails it.
inline constexpr std::chrono::seconds kBenchWaitLimit = testwait::kLimit;

inline benchmark::IterationCount WrenBenchIterations(benchmark::IterationCount count)
{
    static const bool brief = std::getenv("WREN_BENCH_BRIEF") != nullptr;
    return brief ? 1 : count;
}

// Benchmark::Iterations as the benchmarks call it, through the brief run's
// count (benchmark.h is in above, so its own declaration is untouched).
#define Iterations(count) Iterations(WrenBenchIterations(count))
