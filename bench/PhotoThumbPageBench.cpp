// The photo screen's thumbnail page: the nine thumbnails of a page of
// 12-megapixel JPEGs (4000 x 3000, written by the benchmark), each decoded
// the way a grid cell gets its picture when it is bound (fitted into the
// cell's 164 x 92 picture box).
//
// Reported time: the nine thumbnails, one after the other. "ref_ms" is the
// reference measured in the same run: the same nine files decoded with
// libjpeg alone at the smallest scale (n / 8) that covers the box, into a
// buffer; "ratio" is the time over the reference (goal: at most 1.3).
// The cells are bound on the user-interface thread in one layout pass, so
// "ui_block_ms" (the longest page of nine) is how long that thread is held
// at a time (goal: at most 16 ms, which needs the decoding moved off it);
// "thumb_ms" is the longest single thumbnail.
#include "Source/screens/media/PhotoThumbPage.h"

#include "Lib_cpp/image/Image.h"
#include "platform/gfx/Picture.h"
#include "platform/unit/Unit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kPhotos = 9;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kBoxWidth = PTP_THUMBWIDTH;
constexpr int kBoxHeight = 92;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Unit {
    Unit()
    {
        root = (std::filesystem::temp_directory_path() / "wren-thumbbench-XXXXXX").string();
        ready = mkdtemp(root.data()) && platform::OpenUnit(root);
    }
    ~Unit()
    {
        platform::CloseUnit();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    bool ready = false;
};

// Photo-like pixels, each photo its own; the files' bytes are kept for the
// reference.
std::vector<std::vector<BYTE>> WritePhotos(const std::string& root)
{
    std::filesystem::create_directories(root + "/HDD/Photos");
    std::vector<std::vector<BYTE>> files;
    platform::Picture picture;
    picture.Allocate(kPhotoWidth, kPhotoHeight);
    for (int n = 0; n < kPhotos; ++n) {
        for (int y = 0; y < kPhotoHeight; ++y)
            for (int x = 0; x < kPhotoWidth; ++x) {
                const auto r = static_cast<std::uint32_t>((x + n * 300) % kPhotoWidth * 255 / (kPhotoWidth - 1));
                const auto g = static_cast<std::uint32_t>(y * 255 / (kPhotoHeight - 1));
                const auto b = static_cast<std::uint32_t>((x ^ y) & 0xFF);
                picture.At(x, y) = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        std::vector<BYTE> bytes;
        platform::EncodeJpeg(picture, 85, bytes);
        std::ofstream(root + "/HDD/Photos/p" + std::to_string(n) + ".jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files.push_back(std::move(bytes));
    }
    return files;
}

struct JpegFail {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg alone: the smallest scale_num / 8 whose output covers the box.
void PlainLibjpeg(const std::vector<BYTE>& file, std::vector<BYTE>& out)
{
    jpeg_decompress_struct cinfo;
    JpegFail error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1); };
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::abort();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.scale_denom = 8;
    for (cinfo.scale_num = 1; cinfo.scale_num < 8; ++cinfo.scale_num) {
        jpeg_calc_output_dimensions(&cinfo);
        if (cinfo.output_width >= static_cast<unsigned>(kBoxWidth)
            && cinfo.output_height >= static_cast<unsigned>(kBoxHeight))
            break;
    }
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    out.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        for (int i = 0; i < 4; ++i)
            rows[i] = out.data() + stride * std::min(cinfo.output_scanline + i, cinfo.output_height - 1);
        jpeg_read_scanlines(&cinfo, rows, 4);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void BM_PhotoThumbnailPage(benchmark::State& state)
{
    Unit unit;
    if (!unit.ready) {
        state.SkipWithError("no unit root");
        return;
    }
    const std::vector<std::vector<BYTE>> files = WritePhotos(unit.root);
    CPhotoThumbGrid grid(nullptr);
    double worstBlock = 0, worstThumb = 0, refTotal = 0, total = 0;
    std::int64_t rounds = 0;
    std::vector<BYTE> buffer;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int n = 0; n < kPhotos; ++n) {
            const auto one = Clock::now();
            const std::u16string path
                = u"\\HDD\\Photos\\p" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u".jpg";
            IxImage* thumbnail = grid.Thumbnail(IxString(path.c_str()));
            worstThumb = std::max(worstThumb, Ms(Clock::now() - one));
            if (thumbnail)
                thumbnail->Release();
        }
        const double page = Ms(Clock::now() - start);
        worstBlock = std::max(worstBlock, page);
        total += page;
        state.PauseTiming();
        const auto ref = Clock::now();
        for (const auto& file : files)
            PlainLibjpeg(file, buffer);
        refTotal += Ms(Clock::now() - ref);
        ++rounds;
        state.ResumeTiming();
    }
    if (rounds > 0) {
        state.counters["ref_ms"] = refTotal / static_cast<double>(rounds);
        state.counters["ratio"] = total / refTotal;
        state.counters["ui_block_ms"] = worstBlock;
        state.counters["thumb_ms"] = worstThumb;
    }
}
BENCHMARK(BM_PhotoThumbnailPage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
