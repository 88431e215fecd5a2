// A 720 x 480 capture: the frame's planes encoded into the capture's JPEG
// (header and data), against its reference, libjpeg encoding the same
// planes with the same sampling (luma two by one, raw data in) at quality 75
// in the same run. Goal: at
// most 1.5 times the reference, and under 30 ms.
#include "PlainJpeg.h"
#include "Source/devices/video/JpegEncoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 480;

struct Frame {
    std::vector<BYTE> y, u, v;
};

const Frame& Scene()
{
    static const Frame frame = [] {
        Frame f;
        f.y.resize(kWidth * kHeight);
        f.u.resize((kWidth / 2) * (kHeight / 2));
        f.v.resize(f.u.size());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double r = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0);
                const auto luma = static_cast<BYTE>(128 + 90 * std::sin(r / 9.0) * std::cos(x / 23.0));
                const auto cb = static_cast<BYTE>(128 + 40 * std::sin(y / 31.0));
                const auto cr = static_cast<BYTE>(128 + 40 * std::cos(x / 41.0));
                f.y[y * kWidth + x] = luma;
                f.u[(y / 2) * (kWidth / 2) + x / 2] = cb;
                f.v[(y / 2) * (kWidth / 2) + x / 2] = cr;
            }
        return f;
    }();
    return frame;
}

void BM_Capture(benchmark::State& state)
{
    const Frame& f = Scene();
    const devices::JpegFrame frame{f.y.data(), f.u.data(), f.v.data(), kWidth, kHeight};
    for (auto _ : state) {
        std::vector<BYTE> file = devices::XxJpegEncoder::ExifHeader(kWidth, kHeight);
        const std::vector<BYTE> data = devices::XxJpegEncoder::EncodeData(frame);
        file.insert(file.end(), data.begin(), data.end());
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_LibjpegQuality75(benchmark::State& state)
{
    const Frame& f = Scene();
    // The same planes as the capture takes them, and the same sampling: luma
    // two by one, each chroma row taken for two lines.
    auto rows = benchjpeg::CaptureRows(f.y.data(), f.u.data(), f.v.data(), kWidth, kHeight);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        benchjpeg::EncodeCaptureRows(rows, kWidth, kHeight, &out, &size);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
}
BENCHMARK(BM_LibjpegQuality75)->Unit(benchmark::kMillisecond);

} // namespace
