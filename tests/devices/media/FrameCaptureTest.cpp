// Frame capture: the frame a player shows written as a JPEG picture whose
// pixels are those of the frame, and the bound of the capture buffer (a
// 1280 x 720 frame is taken, a larger one or one larger than the buffer is
// refused and nothing is written past the buffer).
#include "Source/devices/media/FrameCapture.h"
#include "Source/devices/media/FrameBitmap.h"
#include "platform/gfx/Picture.h"
#include "platform/io/File.h"
#include "platform/media/FakeMediaEngine.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace platform::media;

namespace {

// Gives an IxDSObject a fake engine scripted with a one-second video stream of the frame's own
// size. The engine hands back the given frame when one is grabbed.
class CapturePlayer : public IxDSObject {
public:
    explicit CapturePlayer(CapturedFrame frame) : IxDSObject(nullptr)
    {
        FakeMediaEngine::Script s;
        s.info.hasVideo = true;
        s.info.width = frame.width;
        s.info.height = frame.height;
        s.info.durationUs = 1000000;
        s.frame = std::move(frame);
        SetEngine(std::make_unique<FakeMediaEngine>(std::move(s)));
    }
};

// Never calls SetEngine, so a capture meets a player with no engine at all.
class NoEnginePlayer : public IxDSObject {
public:
    NoEnginePlayer() : IxDSObject(nullptr) {}
};

// A frame with a luma ramp across, chroma ramps down and across, and a
// bright square: smooth areas and sharp edges.
CapturedFrame TestFrame(int width, int height)
{
    CapturedFrame f;
    f.width = width;
    f.height = height;
    // The chroma planes are half width and half height. For 96 x 64 that is 6144 luma bytes plus
    // two planes of 48 x 32, 9216 bytes in all.
    const int cw = width / 2, ch = height / 2;
    f.yuv.resize(static_cast<std::size_t>(width) * height + 2 * static_cast<std::size_t>(cw) * ch);
    std::uint8_t* y = f.yuv.data();
    std::uint8_t* u = y + static_cast<std::size_t>(width) * height;
    std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            const bool square = x >= width / 4 && x < width / 2 && r >= height / 4 && r < height / 2;
            // Luma is 220 inside the square spanning columns width/4 to width/2 and rows height/4
            // to height/2. Elsewhere it ramps from 30 at the left edge toward 210.
            y[r * width + x] = static_cast<std::uint8_t>(square ? 220 : 30 + x * 180 / width);
        }
    for (int r = 0; r < ch; ++r)
        for (int x = 0; x < cw; ++x) {
            // U ramps from 60 upward with the chroma row, and V falls from 200 with the chroma
            // column.
            u[r * cw + x] = static_cast<std::uint8_t>(60 + r * 140 / ch);
            v[r * cw + x] = static_cast<std::uint8_t>(200 - x * 140 / cw);
        }
    return f;
}

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FrameCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root.Root() + "/NAND"); }
    TempRoot root;
};

} // namespace

TEST_F(FrameCaptureTest, JpegHoldsThePixelsOfTheFrame)
{
    const CapturedFrame frame = TestFrame(96, 64);
    CapturePlayer player(frame);
    // The engine must be opened first. The closed case below shows a capture from a player that
    // was never rendered fails.
    ASSERT_EQ(player.RenderFile(u"\\NAND\\movie.avi", nullptr, 0, 1), IXDS_OK);
    ASSERT_EQ(CaptureFrame(player, u"\\NAND\\cap.jpg", IxCaptureFormat::Jpeg), IXFRAME_OK);

    const std::vector<BYTE> data = ReadAll(platform::HostPath(u"\\NAND\\cap.jpg", true));
    platform::PictureInfo info;
    platform::Picture picture;
    // The picture written is read back through the JPEG decoder. It is then compared with the BGRX
    // conversion of the same frame.
    ASSERT_EQ(platform::DecodeJpeg(data.data(), data.size(), {}, info, picture), platform::PictureStatus::Ok);
    ASSERT_EQ(picture.width, 96);
    ASSERT_EQ(picture.height, 64);
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(96) * 64 * 4);
    Yuv420ToBgrxTopDown(frame.yuv.data(), 96, 64, expected.data());
    long total = 0;
    int worst = 0;
    for (int r = 0; r < 64; ++r)
        for (int x = 0; x < 96; ++x) {
            // The packed pixel's lowest byte is compared with byte 0 of the expected BGRX pixel,
            // the next with byte 1 and the third with byte 2.
            const std::uint32_t px = picture.At(x, r);
            const std::uint8_t* want = &expected[(static_cast<std::size_t>(r) * 96 + x) * 4];
            const int got[3] = {static_cast<int>(px & 0xFF), static_cast<int>((px >> 8) & 0xFF),
                                static_cast<int>((px >> 16) & 0xFF)};
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(got[c] - want[c]);
                total += d;
                worst = std::max(worst, d);
            }
        }
    // Lossy, but close: small on average, bounded at the square's edges.
    EXPECT_LE(total / (96 * 64 * 3), 2);
    // 40 is the largest single channel difference the test allows.
    EXPECT_LE(worst, 40);
}

TEST_F(FrameCaptureTest, TheBufferBoundsTheFrame)
{
    // A 1280 x 720 frame is captured in either format, and so is a smaller 720 x 480 one. 1920 x
    // 1080, or even two rows more than 720, is refused with IXDS_ENGINEFAILED and writes no file.
    struct Case {
        int width, height;
        IxCaptureFormat format;
        int result;
        bool file;
    } cases[] = {
        {1280, 720, IxCaptureFormat::Jpeg, IXFRAME_OK, true},
        {720, 480, IxCaptureFormat::Bitmap, IXFRAME_OK, true},
        {1920, 1080, IxCaptureFormat::Jpeg, IXDS_ENGINEFAILED, false},
        {1280, 722, IxCaptureFormat::Bitmap, IXDS_ENGINEFAILED, false},
    };
    for (const Case& c : cases) {
        // Tags each case by width * 10000 + height; 1280 x 720 shows as 12800720.
        SCOPED_TRACE(c.width * 10000 + c.height);
        CapturePlayer player(TestFrame(c.width, c.height));
        ASSERT_EQ(player.RenderFile(u"\\NAND\\movie.avi", nullptr, 0, 1), IXDS_OK);
        EXPECT_EQ(CaptureFrame(player, u"\\NAND\\cap.img", c.format), c.result);
        EXPECT_EQ(!platform::HostPath(u"\\NAND\\cap.img", true).empty(), c.file);
        // The file is removed between cases so one case's file cannot satisfy the next case's
        // check.
        std::filesystem::remove(root.Root() + "/NAND/cap.img");
    }
}

TEST_F(FrameCaptureTest, AGrabNeverWritesPastTheBuffer)
{
    const CapturedFrame frame = TestFrame(16, 8);
    CapturePlayer player(frame);
    ASSERT_EQ(player.RenderFile(u"\\NAND\\movie.avi", nullptr, 0, 1), IXDS_OK);
    // A 16 x 8 frame is 128 luma bytes plus two 8 x 4 chroma planes, 192 bytes.
    const std::size_t bytes = frame.yuv.size();
    // One byte short: refused, and neither the buffer nor the guard after it
    // is touched.
    std::vector<std::uint8_t> buffer(bytes + 16, 0xAA);
    int width = -1, height = -1;
    EXPECT_EQ(player.GrabFrame(buffer.data(), bytes - 1, &width, &height), IXDS_ENGINEFAILED);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(bytes + 16, 0xAA));
    // After the refusal the width reads 0, although it was set to -1 before the call.
    EXPECT_EQ(width, 0);
    // Exactly the frame: copied whole, the guard untouched.
    EXPECT_EQ(player.GrabFrame(buffer.data(), bytes, &width, &height), IXDS_OK);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_TRUE(std::equal(frame.yuv.begin(), frame.yuv.end(), buffer.begin()));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + static_cast<std::ptrdiff_t>(bytes), buffer.end()),
              std::vector<std::uint8_t>(16, 0xAA));
}

TEST_F(FrameCaptureTest, NoFrameMalformedFrameAndNoEngine)
{
    // An empty frame opens, but there is nothing to grab, so the capture fails as an engine
    // failure.
    CapturePlayer none(CapturedFrame{});
    ASSERT_EQ(none.RenderFile(u"\\NAND\\movie.avi", nullptr, 0, 1), IXDS_OK);
    EXPECT_EQ(CaptureFrame(none, u"\\NAND\\cap.jpg", IxCaptureFormat::Jpeg), IXDS_ENGINEFAILED);
    // Planes shorter than the size claims.
    CapturedFrame shortFrame = TestFrame(32, 16);
    // 32 x 16 needs 512 + 2 * 128 = 768 bytes; the frame now holds 767.
    shortFrame.yuv.resize(shortFrame.yuv.size() - 1);
    CapturePlayer malformed(shortFrame);
    ASSERT_EQ(malformed.RenderFile(u"\\NAND\\movie.avi", nullptr, 0, 1), IXDS_OK);
    EXPECT_EQ(CaptureFrame(malformed, u"\\NAND\\cap.jpg", IxCaptureFormat::Jpeg), IXDS_ENGINEFAILED);
    // Not opened yet.
    CapturePlayer closed(TestFrame(32, 16));
    EXPECT_EQ(CaptureFrame(closed, u"\\NAND\\cap.jpg", IxCaptureFormat::Jpeg), IXDS_ENGINEFAILED);
    NoEnginePlayer bare;
    // With no engine the result is IXDS_NOGRAPH, kept apart from the engine failures above.
    EXPECT_EQ(CaptureFrame(bare, u"\\NAND\\cap.jpg", IxCaptureFormat::Jpeg), IXDS_NOGRAPH);
    // None of the four failing captures before this line wrote cap.jpg.
    EXPECT_TRUE(platform::HostPath(u"\\NAND\\cap.jpg", true).empty());
    // A folder that is not there: no file, the failure of the writer.
    CapturePlayer good(TestFrame(32, 16));
    ASSERT_EQ(good.RenderFile(u"\\NAND\\movie.avi", nullptr, 0, 1), IXDS_OK);
    // The frame is good, so the failure comes from the writer, which cannot create the file.
    EXPECT_EQ(CaptureFrame(good, u"\\NoSuchFolder\\cap.jpg", IxCaptureFormat::Jpeg), IXFRAME_FAILED);
}
