// A film's frame handed to the screen's video plane, as playback hands each
// decoded 480p frame, against its floor measured in the same run: the same
// rows copied into a buffer kept from frame to frame. "ratio" is the plane's
// time over the floor's.
#include "platform/gfx/Screen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void BM_VideoPlaneFrame480p(benchmark::State& state)
{
    auto& screen = platform::Screen::Get();
    const RECT area{80, 0, 80 + kWidth, kHeight};
    // A decoder's frame rows are padded beyond the picture's width.
    const int stride = kWidth + 32;
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(stride) * kHeight);
    std::vector<std::uint16_t> kept(static_cast<std::size_t>(kWidth) * kHeight);
    double floorSeconds = 0;
    double planeSeconds = 0;
    std::uint16_t shade = 0;
    for (auto _ : state) {
        std::fill(frame.begin(), frame.end(), ++shade);
        const auto t0 = std::chrono::steady_clock::now();
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(frame.data() + static_cast<std::ptrdiff_t>(y) * stride, kWidth,
                        kept.data() + static_cast<std::ptrdiff_t>(y) * kWidth);
        benchmark::DoNotOptimize(kept.data());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        screen.SetVideoPlane(0, area, frame.data(), stride);
        const auto t2 = std::chrono::steady_clock::now();
        floorSeconds += std::chrono::duration<double>(t1 - t0).count();
        const double seconds = std::chrono::duration<double>(t2 - t1).count();
        planeSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    screen.RemoveVideoPlane(0);
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floorSeconds * 1e6 / n;
    state.counters["ratio"] = planeSeconds / floorSeconds;
}
BENCHMARK(BM_VideoPlaneFrame480p)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
