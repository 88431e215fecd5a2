// The AUX input end to end below the unit's models: a movie played by the
// board's AUX input, routed to the capture port by the audio processor,
// shows at the video graph's region through the screens' colour key
// (screenshot), and a capture of it decodes.
#include "Source/devices/video/XxFilter.h"

#include "platform/gfx/Picture.h"
#include "platform/gfx/Screen.h"
#include "platform/io/Io.h"
#include "platform/media/MediaWriter.h"
#include "sim/media/VideoInputs.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

constexpr DWORD kDone = static_cast<DWORD>(devices::BridgeResult::Done);

// Colour bars, the same in every frame, so that whichever frame shows, the
// screen is the same.
void Bars(int, std::uint8_t* rgb, int width, int height)
{
    static const std::uint32_t kBars[]
        = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = kBars[x * 8 / width];
            std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8),
            p[2] = static_cast<std::uint8_t>(c);
        }
}

template <class F> bool WaitFor(F done)
{
    return WaitUntil(done, testwait::kLimit, std::chrono::milliseconds(10));
}

TEST(AuxVideo, AMovieShowsAtTheRegionAndIsCaptured)
{
    TempRoot root;
    const std::filesystem::path nand = std::filesystem::path(root.Root()) / "NAND";
    std::filesystem::create_directories(nand);
    platform::media::MediaWriteSpec spec;
    spec.container = "avi";
    spec.videoCodec = "mjpeg";
    spec.width = 160;
    spec.height = 120;
    spec.frames = 10;
    spec.picture = Bars;
    std::string error;
    ASSERT_TRUE(platform::media::WriteMedia((nand / "aux.avi").string(), spec, &error)) << error;

    auto audio = sim::CAudioProcessor::Install();
    auto connection = sim::CConnectionStatus::Install();
    auto inputs = sim::CVideoInputs::Install(audio, *connection, nullptr);
    for (const auto& words : {std::vector<std::string>{"aux", "on"}, {"aux", "file", "/NAND/aux.avi"}}) {
        sim::VideoCommand command;
        ASSERT_TRUE(sim::ParseVideoCommand(words, &command, &error));
        inputs->Run(command);
    }
    HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    BYTE aux = sim::CVideoInputs::kAuxInput;
    DWORD returned = 0;
    ASSERT_TRUE(
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &aux, 1, nullptr, 0, &returned, nullptr));
    CloseHandle(asp);

    platform::Screen& screen = platform::Screen::Get();
    screen.Fill(platform::kColorKey565); // the screens leave the video to show
    {
        devices::XxFilter filter;
        ASSERT_EQ(filter.Create(), kDone);
        ASSERT_EQ(filter.AddFilters(), kDone);
        ASSERT_EQ(filter.ConnectPins(), 1);
        ASSERT_EQ(filter.SetCaptureFormat(), kDone);
        ASSERT_EQ(filter.SetPlane(TRUE), kDone);
        ASSERT_EQ(filter.SetVideoRegion(TRUE, 200, 120, 400, 240), kDone);
        ASSERT_EQ(filter.Run(), kDone);
        ASSERT_TRUE(WaitFor([&] { return screen.HasVideoPlane(platform::media::kCapturePlane); }));
        // The plane carries a decoded frame once its first one came.
        ASSERT_TRUE(WaitFor([&] { return screen.Pixel(210, 130) != 0; }));
        EXPECT_TRUE(screenshot::ScreenMatchesReference());

        ASSERT_EQ(filter.Capture(u"\\NAND\\aux.jpg", 0, 0, 0), kDone);
        std::vector<BYTE> bytes;
        ASSERT_EQ(platform::ReadPictureFile(u"\\NAND\\aux.jpg", bytes), platform::PictureStatus::Ok);
        platform::PictureInfo info;
        platform::Picture picture;
        ASSERT_EQ(platform::DecodePicture(bytes.data(), bytes.size(), {}, info, picture), platform::PictureStatus::Ok);
        EXPECT_EQ(picture.width, 720);
        EXPECT_EQ(picture.height, 480);
        // The first bar is white, the last black.
        EXPECT_GT(picture.At(20, 240) & 0xFF, 200u);
        EXPECT_LT(picture.At(700, 240) & 0xFF, 50u);
        filter.StopGraph();
    }
    EXPECT_FALSE(screen.HasVideoPlane(platform::media::kCapturePlane));
    inputs.reset();
}

} // namespace
