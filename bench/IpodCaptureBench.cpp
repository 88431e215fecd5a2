// The iPod video page's capture as the page asks it of the video model's
// bridge: the frame the capture port shows grabbed, encoded into the
// capture's JPEG (its own header and baseline data) and written into a
// file under the unit's "\HDD\CAPTURE\", from the call to the file closed.
// The port is the board's video inputs carrying a busy 720 x 480 picture
// (the rear camera's street scene) through the graph the bridge places.
//
// The reference of the same run, BM_GrabAndLibjpeg: the same frame grabbed
// from the same port, libjpeg encoding it with the same sampling (luma two
// by one, raw data in) at quality 75 and the bytes written into a file in
// the same folder. Goal: at most 1.5 times the reference.
#include "IpodBench.h"
#include "PlainJpeg.h"
#include "Source/devices/ipod/IpodBridge.h"

#include "platform/io/AudioDriver.h"
#include "platform/io/Io.h"
#include "platform/media/CapturePort.h"
#include "sim/media/VideoInputs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace devices;

constexpr int kWidth = platform::media::kCaptureWidth;
constexpr int kHeight = platform::media::kCaptureHeight;

// A unit root with "\HDD\CAPTURE\", the board's video inputs routed to the
// rear camera's street, and the video model's bridge with its picture
// placed full screen.
struct Bench {
    Bench()
    {
        root = (std::filesystem::temp_directory_path() / "wren-ipod-capture-XXXXXX").string();
        if (!mkdtemp(root.data()))
            std::abort();
        std::filesystem::create_directories(std::filesystem::path(root) / "NAND");
        std::filesystem::create_directories(std::filesystem::path(root) / "HDD" / "CAPTURE");
        setenv("WREN_ROOT", root.c_str(), 1);
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        inputs = sim::CVideoInputs::Install(audio, *connection, nullptr);
        sim::VideoCommand camera;
        camera.kind = sim::VideoCommand::Kind::Camera;
        camera.camera = sim::VideoCamera::Rear;
        camera.on = true;
        inputs->Run(camera);
        camera.kind = sim::VideoCommand::Kind::CameraScene;
        camera.scene = sim::CameraScene::Street;
        inputs->Run(camera);
        HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        BYTE input = sim::CVideoInputs::kRearCameraInput;
        DWORD returned = 0;
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &input, 1, nullptr, 0, &returned, nullptr);
        CloseHandle(asp);
        bridge = std::make_unique<IxFinalThread<XxiPodBridge>>(nullptr, u"COM2:", FALSE, unit,
                                                               std::make_shared<devices::IpodDevice>(), 3);
        XxVideoPlacement full;
        full.width = kWidth;
        full.height = kHeight;
        placed = bridge->SetVideo(full) == 0;
    }
    ~Bench()
    {
        bridge.reset();
        inputs.reset();
        connection.reset();
        audio.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string root;
    BenchIpodUnit unit;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::shared_ptr<sim::CVideoInputs> inputs;
    std::unique_ptr<IxFinalThread<XxiPodBridge>> bridge;
    bool placed = false;
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_IpodCapture(benchmark::State& state)
{
    Bench& bench = Shared();
    if (!bench.placed) {
        state.SkipWithError("the iPod's picture was not placed");
        return;
    }
    for (auto _ : state) {
        if (bench.bridge->Capture(u"\\HDD\\CAPTURE\\CAPTURE_0001.jpg", 0) != 1) {
            state.SkipWithError("the capture failed");
            return;
        }
    }
}
BENCHMARK(BM_IpodCapture)->Unit(benchmark::kMillisecond);

void BM_GrabAndLibjpeg(benchmark::State& state)
{
    Bench& bench = Shared();
    const std::string file = bench.root + "/HDD/CAPTURE/REFERENCE.jpg";
    constexpr int kChromaWidth = kWidth / 2;
    for (auto _ : state) {
        const platform::media::CapturedFrame frame = bench.inputs->Frame();
        if (frame.width != kWidth || frame.height != kHeight) {
            state.SkipWithError("no frame");
            return;
        }
        const BYTE* y = frame.yuv.data();
        const BYTE* u = y + kWidth * kHeight;
        const BYTE* v = u + kChromaWidth * (kHeight / 2);
        auto rows = benchjpeg::CaptureRows(y, u, v, kWidth, kHeight);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        benchjpeg::EncodeCaptureRows(rows, kWidth, kHeight, &out, &size);
        std::FILE* written = std::fopen(file.c_str(), "wb");
        if (!written || std::fwrite(out, 1, size, written) != size || std::fclose(written) != 0)
            std::abort();
        std::free(out);
    }
}
BENCHMARK(BM_GrabAndLibjpeg)->Unit(benchmark::kMillisecond);

} // namespace
