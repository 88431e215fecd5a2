// A long soak of a running Wren, headless: random taps over the whole
// screen, the menu key, and a reverse-gear cycle every few seconds, driven
// through the console tool, for WREN_SOAK_MINUTES minutes (60 unless set).
// VmRSS is read after each minute's input (600 steps of 100 ms, plus the
// time the console takes; the brief run's "minute" is 100 steps, two
// reverse-gear cycles among them); the reference is the level after the
// warm-up (the first WREN_SOAK_WARMUP minutes, 5 unless set), measured in
// the same run:
// - "warm_mb": VmRSS at the end of the warm-up;
// - "end_mb": VmRSS at the end;
// - "growth_mb_per_min": the least-squares slope of VmRSS after the
//   warm-up. The goal is a flat line (no growth beyond noise).
// A unit that ends on the way stops the run at once with a failure: how it
// ended and the end of its output.
// Not a test: it takes an hour. Run it on its own:
//   build/bench/SoakBench
#include "UnitRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace unitrun;

constexpr double kKbPerMb = 1024.0;
constexpr auto kStep = 100ms;
const int kStepsPerMinute = WrenBenchSize(600, 100);
constexpr int kReverseEvery = 50; // steps
constexpr int kMenuEvery = 20;    // steps

int Minutes(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    const int minutes = value ? std::atoi(value) : fallback;
    return minutes > 0 ? minutes : fallback;
}

// One minute of input.
void DriveMinute(std::mt19937& random)
{
    std::uniform_int_distribution<int> x(0, 799), y(0, 479);
    for (int step = 1; step <= kStepsPerMinute; ++step) {
        Control("tap " + std::to_string(x(random)) + " " + std::to_string(y(random)));
        if (step % kReverseEvery == 0) {
            Control("reverse on");
            std::this_thread::sleep_for(kSettle);
            Control("reverse off");
        }
        if (step % kMenuEvery == 0)
            Control("remote menu");
        std::this_thread::sleep_for(kStep);
    }
}

// The least-squares slope of the samples, one a minute, in kB per minute.
double Slope(const std::vector<long>& samples)
{
    const double n = static_cast<double>(samples.size());
    if (samples.size() < 2)
        return 0;
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double x = static_cast<double>(i);
        const double y = static_cast<double>(samples[i]);
        sumX += x;
        sumY += y;
        sumXY += x * y;
        sumXX += x * x;
    }
    return (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
}

// One soak: the figures in the state's counters; false (the error given)
// when the menu did not show.
bool Soak(benchmark::State& state, int minutes, int warmUp)
{
    Unit unit;
    if (!unit.Started() || !MenuShown()) {
        state.SkipWithError("the menu did not show");
        return false;
    }
    std::mt19937 random(65);
    std::vector<long> after;
    long warmKb = 0;
    for (int minute = 1; minute <= minutes; ++minute) {
        DriveMinute(random);
        const long kb = StatusKb(unit.Pid(), "VmRSS");
        if (minute == warmUp)
            warmKb = kb;
        if (minute >= warmUp)
            after.push_back(kb);
    }
    unit.Stop();
    state.counters["warm_mb"] = static_cast<double>(warmKb) / kKbPerMb;
    state.counters["end_mb"] = static_cast<double>(after.back()) / kKbPerMb;
    state.counters["growth_mb_per_min"] = Slope(after) / kKbPerMb;
    return true;
}

void BM_SoakResidentMemory(benchmark::State& state)
{
    Root();
    const int minutes = Minutes("WREN_SOAK_MINUTES", 60);
    const int warmUp = std::min(Minutes("WREN_SOAK_WARMUP", 5), minutes - 1);
    for (auto _ : state) {
        if (!MeasureOrFail([&] { return Soak(state, minutes, warmUp); }))
            return;
    }
}
BENCHMARK(BM_SoakResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
