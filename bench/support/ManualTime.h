// Manual iteration times for the benchmarks that time part of an
// iteration themselves (a first show from before the screen is made, a
// repaint without its set-up).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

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
