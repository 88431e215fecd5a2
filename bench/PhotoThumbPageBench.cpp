// The photo screen's thumbnail page: the nine cells of a page of
// 12-megapixel JPEGs (4000 x 3000, written by the benchmark) bound to their
// files, each picture decoded by the thumbnail loader's thread fitted into
// the cell's 164 x 92 picture box while the cell shows its stand-by.
//
// Reported time: from binding the nine cells until the last picture has
// arrived in its cell. "ref_ms" is the reference measured in the same run:
// the same nine files decoded with libjpeg alone at the smallest scale
// (n / 8) that covers the box, into a buffer; "ratio" is the time over the
// reference (goal: at most 1.3). "ui_block_ms" is the longest the
// user-interface thread was busy in one go meanwhile (binding the cells, or
// handling one message; goal: at most 16 ms). "cpu_ratio" shows where the
// rest of the time goes: the processor time the program spent outside the
// user-interface thread while the page loaded (the loader's decoding and
// fitting) over the reference's processor time. The loader decodes one
// picture at a time, waits for its cell to take it before the next, and
// runs at the lowest priority, so the time exceeds its processor time by
// those hand-overs and by what other programs on the machine take.
#include "Source/screens/media/PhotoThumbPage.h"

#include "BenchFrame.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/image/Image.h"
#include "platform/gfx/Picture.h"
#include "platform/unit/Unit.h"

#include "PlainJpeg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Processor time in milliseconds of the process or of the calling thread.
double CpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(u"PhotoThumbPageBenchApp") {}
    HWND InitInstance() override { return nullptr; }
};

RECT Cell(int index)
{
    const int x = 96 + (index % 3) * 180;
    const int y = 156 + (index / 3) * 100;
    return RECT{x, y, x + 168, y + 96};
}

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

// libjpeg alone: the smallest scale_num / 8 whose output covers the box.
void PlainLibjpeg(const std::vector<BYTE>& file, std::vector<BYTE>& out)
{
    benchjpeg::PlainLibjpeg(file, kBoxWidth, kBoxHeight, out);
}

void BM_PhotoThumbnailPage(benchmark::State& state)
{
    BenchFrame frame;
    if (!frame.Ready()) {
        state.SkipWithError("no frame window");
        return;
    }
    BenchApp app;
    app.SetMainWindow(frame.hwnd);
    const std::vector<std::vector<BYTE>> files = WritePhotos(frame.root);
    auto* standby = new IxColorImage(RGB(36, 44, 54), kBoxWidth, kBoxHeight);
    double worstBlock = 0, refTotal = 0, total = 0, offThreadCpu = 0, refCpu = 0;
    std::vector<BYTE> buffer;
    for (auto _ : state) {
        auto* page = new IxView;
        page->SetId(40);
        page->SetRectNow(RECT{0, 0, 800, 480});
        CPhotoThumbCell* cells[kPhotos];
        for (int n = 0; n < kPhotos; ++n) {
            cells[n] = new CPhotoThumbCell;
            cells[n]->SetRectNow(Cell(n));
            page->AddChild(cells[n]);
        }
        frame.frame->PushLayer(page, nullptr, IXLAYER_SCREEN);
        frame.Repaint();

        const auto start = Clock::now();
        const double processCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID), threadCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        for (int n = 0; n < kPhotos; ++n) {
            const std::u16string path
                = u"\\HDD\\Photos\\p" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u".jpg";
            cells[n]->LoadPicture(IxString(path.c_str()), standby, nullptr);
        }
        double block = Ms(Clock::now() - start);
        const auto loaded
            = [&] { return std::none_of(cells, cells + kPhotos, [](CPhotoThumbCell* c) { return c->IsLoading(); }); };
        MSG msg;
        while (!loaded() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            const auto busy = Clock::now();
            DispatchMessageW(&msg);
            block = std::max(block, Ms(Clock::now() - busy));
        }
        const auto end = Clock::now();
        offThreadCpu += (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpu) - (CpuMs(CLOCK_THREAD_CPUTIME_ID) - threadCpu);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        total += Ms(end - start);
        worstBlock = std::max(worstBlock, block);
        frame.Repaint();
        frame.frame->PopLayer(page->GetId());

        const auto ref = Clock::now();
        const double refStartCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        for (const auto& file : files)
            PlainLibjpeg(file, buffer);
        refCpu += CpuMs(CLOCK_THREAD_CPUTIME_ID) - refStartCpu;
        refTotal += Ms(Clock::now() - ref);
    }
    standby->Release();
    app.SetMainWindow(nullptr);
    state.counters["ref_ms"] = refTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = total / refTotal;
    state.counters["ui_block_ms"] = worstBlock;
    state.counters["cpu_ratio"] = refCpu > 0 ? offThreadCpu / refCpu : 0;
}
BENCHMARK(BM_PhotoThumbnailPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
