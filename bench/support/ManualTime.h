// Manual iteration times for the benchmarks that time part of an
// iteration themselves (a first show from before the screen is made, a
// repaint without its set-up).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// The seconds one call of what takes.
template <class What> double SecondsOf(What what)
{
    const auto start = std::chrono::steady_clock::now();
    what();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the body once per iteration, the seconds it returns being the
// iteration's time; the mean of them.
template <class Body> double ManualMean(benchmark::State& state, Body body)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = body();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

// The median of the times (0 for none): steadier than the mean where a
// loaded machine stalls a few of them.
inline double MedianOf(std::vector<double> times)
{
    if (times.empty())
        return 0;
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    if (times.size() % 2 == 1)
        return *middle;
    return (*middle + *std::max_element(times.begin(), middle)) / 2;
}
