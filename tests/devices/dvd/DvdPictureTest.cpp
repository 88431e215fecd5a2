// The DVD deck's picture end to end below the unit's models: a disc whose
// title is a movie of flat colour blocks plays in the simulated deck, its
// output routed to the capture port by the audio processor; the bridge
// shows it at the full screen, then at a smaller region over the colour key
// (screenshots), captures it into a JPEG whose blocks are the movie's, holds
// the frame the deck's times name while the deck pauses, hears it only on
// the deck's input, and hides it.
#include "Source/devices/dvd/DvdBridge.h"

#include "Source/devices/PendingVideo.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Screen.h"
#include "platform/io/Io.h"
#include "platform/media/MediaWriter.h"
#include "sim/media/DvdDeck.h"
#include "sim/media/DvdVideo.h"
#include "sim/media/VideoInputs.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using devices::XxVideoPlacement;

constexpr int kFps = 10;
// The first frames are the same (the screenshots are taken among them, ten
// seconds leave room for a loaded machine); after them the bottom-right
// block's grey tells the frame.
constexpr int kSteadyFrames = 100;
constexpr int kFrames = 200;

int GreyOf(int frame)
{
    return 40 + 2 * (frame - kSteadyFrames);
}

// Red, green and blue blocks, and a fourth one white or the frame's grey.
void Blocks(int frame, std::uint8_t* rgb, int width, int height)
{
    const int grey = frame < kSteadyFrames ? 255 : GreyOf(frame);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const std::uint32_t c = !bottom ? (right ? 0x00FF00 : 0xFF0000)
                : right                     ? 0x010101u * static_cast<std::uint32_t>(grey)
                                            : 0x0000FF;
            std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8),
            p[2] = static_cast<std::uint8_t>(c);
        }
}

template <class F> bool WaitFor(F done)
{
    return WaitUntil(done, testwait::kLimit, std::chrono::milliseconds(10));
}

XxVideoPlacement Place(int x, int y, int width, int height)
{
    XxVideoPlacement p;
    p.x = x, p.y = y, p.width = width, p.height = height;
    return p;
}

platform::Picture Decode(const char16_t* file)
{
    std::vector<BYTE> bytes;
    platform::PictureInfo info;
    platform::Picture picture;
    if (platform::ReadPictureFile(file, bytes) == platform::PictureStatus::Ok)
        platform::DecodePicture(bytes.data(), bytes.size(), {}, info, picture);
    return picture;
}

// A pixel of the screen as 0xRRGGBB.
std::uint32_t Rgb(std::uint16_t p)
{
    const std::uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

bool Near(std::uint32_t rgb, std::uint32_t want)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (a - b > 24 || b - a > 24)
            return false;
    }
    return true;
}

void Route(BYTE input)
{
    HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD returned = 0;
    EXPECT_TRUE(
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &input, 1, nullptr, 0, &returned, nullptr));
    CloseHandle(asp);
}

class DvdPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(disc);
        std::filesystem::create_directories(std::filesystem::path(root.Root()) / "HDD" / "CAPTURE");
        platform::media::MediaWriteSpec spec;
        spec.container = "avi";
        spec.videoCodec = "mjpeg";
        spec.width = 160;
        spec.height = 120;
        spec.fps = kFps;
        spec.frames = kFrames;
        spec.gopSize = 1;
        spec.picture = Blocks;
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia(disc + "/movie.avi", spec, &error)) << error;
        std::ofstream(disc + "/disc.txt") << "kind dvd\ntitle 1 movie.avi\n";

        inputs->Join(std::make_unique<sim::CDvdVideo>(deck));
        Route(sim::CDvdVideo::kDvdInput);
        link = CreateFileW(u"DVD1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, link);
        Send({0x08, 0x18, 0x01}); // power on
        ASSERT_TRUE(deck->Insert(disc, &error)) << error;
        ASSERT_TRUE(WaitFor([&] { return !deck->VideoOutput().file.empty(); }));
        bridge = std::make_unique<IxFinalThread<devices::IxDVDBridge>>(nullptr);
        bridge->RunRoundsByCaller();
    }
    void TearDown() override
    {
        bridge.reset();
        if (link != INVALID_HANDLE_VALUE)
            CloseHandle(link);
        inputs.reset();
        deck.reset();
    }
    // A frame to the deck: group, command, parameters (LEN and SUM added).
    void Send(std::vector<BYTE> body)
    {
        BYTE sum = 0;
        for (BYTE b : body)
            sum = static_cast<BYTE>(sum + b);
        std::vector<BYTE> frame{0xE1, static_cast<BYTE>(body.size() + 1)};
        frame.insert(frame.end(), body.begin(), body.end());
        frame.push_back(sum);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(link, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr));
    }
    std::string Heard() const
    {
        const std::string lines = inputs->DescribeInputs();
        const std::size_t at = lines.find("dvd output ");
        return at == std::string::npos ? std::string() : lines.substr(at, lines.find('\n', at) - at);
    }

    TempRoot root;
    const std::string disc = root.Root() + "/discs/Blocks";
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CVideoInputs> inputs = sim::CVideoInputs::Install(audio, *connection, nullptr);
    std::shared_ptr<sim::CDvdDeck> deck = sim::CDvdDeck::Install({}, connection);
    HANDLE link = INVALID_HANDLE_VALUE;
    std::unique_ptr<IxFinalThread<devices::IxDVDBridge>> bridge;
};

TEST_F(DvdPicture, TheDiscShowsAtTheBridgesRegionIsCapturedHeldWhilePausedAndHidden)
{
    platform::Screen& screen = platform::Screen::Get();
    screen.Fill(platform::kColorKey565); // the screens leave the video to show
    const auto colour = [&](int x, int y) { return Rgb(screen.Pixel(x, y)); };

    ASSERT_EQ(bridge->SetVideo(Place(0, 0, 800, 480)), 0);
    ASSERT_TRUE(WaitFor([&] { return Near(colour(200, 120), 0xFF0000) && Near(colour(600, 360), 0xFFFFFF); }));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Full"));

    // A smaller region: the blocks inside it, the colour key's black around.
    ASSERT_EQ(bridge->SetVideo(Place(200, 120, 400, 240)), 0);
    EXPECT_TRUE(bridge->HasPendingVideo());
    devices::ApplyPendingVideos();
    ASSERT_TRUE(WaitFor([&] { return Near(colour(300, 180), 0xFF0000) && colour(100, 100) == 0; }));
    EXPECT_TRUE(Near(colour(500, 180), 0x00FF00));
    EXPECT_TRUE(Near(colour(300, 300), 0x0000FF));
    EXPECT_EQ(colour(700, 400), 0u);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Region"));

    // The capture's blocks are the frame's colours.
    ASSERT_EQ(bridge->Capture(u"\\HDD\\CAPTURE\\DVD0001.jpg", 0), 1);
    const platform::Picture shot = Decode(u"\\HDD\\CAPTURE\\DVD0001.jpg");
    ASSERT_EQ(shot.width, 720);
    ASSERT_EQ(shot.height, 480);
    EXPECT_TRUE(Near(shot.At(180, 120) & 0xFFFFFF, 0xFF0000));
    EXPECT_TRUE(Near(shot.At(540, 120) & 0xFFFFFF, 0x00FF00));
    EXPECT_TRUE(Near(shot.At(180, 360) & 0xFFFFFF, 0x0000FF));

    // The deck tells what its output shows.
    const std::string described = deck->Describe();
    EXPECT_NE(described.find(", output title 1 file movie.avi"), std::string::npos) << described;

    // The disc's sound is heard on the deck's input only.
    EXPECT_EQ(Heard(), "dvd output title 1 file movie.avi, sound heard");
    Route(sim::CVideoInputs::kAuxInput);
    ASSERT_TRUE(WaitFor([&] { return Heard() == "dvd output nothing, sound off"; })) << Heard();
    Route(sim::CDvdVideo::kDvdInput);
    ASSERT_TRUE(WaitFor([&] { return Heard() == "dvd output title 1 file movie.avi, sound heard"; })) << Heard();

    // Paused past the steady frames, the picture holds the frame the deck's
    // time names.
    ASSERT_TRUE(WaitFor([&] { return deck->VideoOutput().positionMs > (kSteadyFrames + 10) * 1000 / kFps; }));
    Send({0x08, 0x21}); // pause
    ASSERT_TRUE(WaitFor([&] { return deck->PlayState() == sim::DvdPlayState::Paused; }));
    // The port carries frames on: the deck's time stands once it has not
    // moved over a few of them.
    const auto carried = [&](std::uint64_t frames) {
        const std::uint64_t from = inputs->Frames();
        return WaitFor([&] { return inputs->Frames() >= from + frames; });
    };
    std::int64_t pausedMs = -1;
    ASSERT_TRUE(WaitFor([&] {
        const std::int64_t before = deck->VideoOutput().positionMs;
        pausedMs = carried(5) ? deck->VideoOutput().positionMs : -1;
        return pausedMs == before;
    }));
    ASSERT_EQ(bridge->Capture(u"\\HDD\\CAPTURE\\DVD0002.jpg", 0), 1);
    const std::uint32_t held = colour(500, 300);
    ASSERT_TRUE(carried(15));
    EXPECT_EQ(colour(500, 300), held);
    EXPECT_EQ(deck->VideoOutput().positionMs, pausedMs);
    const platform::Picture paused = Decode(u"\\HDD\\CAPTURE\\DVD0002.jpg");
    ASSERT_EQ(paused.width, 720);
    const int grey = static_cast<int>(paused.At(540, 360) & 0xFF);
    const int frame = (grey - GreyOf(kSteadyFrames)) / 2 + kSteadyFrames;
    EXPECT_NEAR(frame, pausedMs * kFps / 1000, 6) << "grey " << grey << " at " << pausedMs << " ms";

    // Hidden, the plane goes.
    XxVideoPlacement hide = Place(0, 0, 800, 480);
    hide.hideA = 1;
    ASSERT_EQ(bridge->SetVideo(hide), 0);
    ASSERT_TRUE(WaitFor([&] { return !screen.HasVideoPlane(platform::media::kCapturePlane); }));
    EXPECT_EQ(colour(300, 180), 0u);
}

} // namespace
