// The sizes a benchmark's measurement needs and its brief run does not (the
// length of a generated film, the number of files in an archive, the steps
// of a drive, the settling waits before a reading): with WREN_BENCH_BRIEF
// set, as the test suite runs every benchmark (BriefRun.h), a benchmark
// takes every path of its cases once on a smaller size. The figures of such
// a run mean nothing; the full run keeps its sizes.
#pragma once

#include <cstdlib>

inline bool WrenBenchBrief()
{
    static const bool brief = std::getenv("WREN_BENCH_BRIEF") != nullptr;
    return brief;
}

// The full run's size, or the brief run's.
template <typename T> inline T WrenBenchSize(T full, T brief)
{
    return WrenBenchBrief() ? brief : full;
}
