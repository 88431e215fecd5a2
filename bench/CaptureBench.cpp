// A 720 x 480 capture: the frame's planes encoded into the capture's JPEG
// (header and data), against its reference, libjpeg encoding the same
// planes with the same sampling (luma two by one, raw data in) at quality 75
// in the same run. Goal: at
// most 1.5 times the reference, and under 30 ms.
#include "Source/devices/video/JpegEncoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <csetjmp>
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

struct JpegFail {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void BM_LibjpegQuality75(benchmark::State& state)
{
    const Frame& f = Scene();
    // The same planes as the capture takes them, and the same sampling: luma
    // two by one, each chroma row taken for two lines.
    constexpr int kChromaWidth = kWidth / 2;
    std::vector<JSAMPROW> rows[3];
    for (int y = 0; y < kHeight; ++y) {
        rows[0].push_back(const_cast<BYTE*>(&f.y[y * kWidth]));
        rows[1].push_back(const_cast<BYTE*>(&f.u[(y / 2) * kChromaWidth]));
        rows[2].push_back(const_cast<BYTE*>(&f.v[(y / 2) * kChromaWidth]));
    }
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        JpegFail error;
        cinfo.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1); };
        if (setjmp(error.jump))
            std::abort();
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_YCbCr;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 75, TRUE);
        cinfo.raw_data_in = TRUE;
        cinfo.comp_info[0].h_samp_factor = 2;
        cinfo.comp_info[0].v_samp_factor = 1;
        for (int c = 1; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPARRAY planes[3];
            for (int c = 0; c < 3; ++c)
                planes[c] = rows[c].data() + cinfo.next_scanline;
            jpeg_write_raw_data(&cinfo, planes, 8);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
}
BENCHMARK(BM_LibjpegQuality75)->Unit(benchmark::kMillisecond);

} // namespace
