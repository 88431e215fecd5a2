// The capture's JPEG encoder: its 695-byte header for two sizes, every
// capture read back by the platform's decoder (libjpeg) within 32 dB of its
// frame (colour bars, a ramp, a busy scene, noise, pixel checks), the chunk
// sizes, the tables and their register words, refused frames and unwritable
// files leaving no file; every vector width giving the same bytes.
#include "Source/devices/video/JpegEncoder.h"

#include "platform/gfx/Picture.h"
#include "platform/io/File.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace devices;
using Bytes = std::vector<BYTE>;

// A frame in its planes.
struct Planes {
    int width;
    int height;
    Bytes y, u, v;
    JpegFrame Frame() const { return {y.data(), u.data(), v.data(), width, height}; }
};

// Each pixel's Y, Cb, Cr from the function of its place; the chroma planes
// take the top-left pixel of each 2 x 2.
template <class F> Planes MakePlanes(int width, int height, F colour)
{
    Planes p{width, height, Bytes(static_cast<std::size_t>(width) * height), {}, {}};
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    p.u.resize(static_cast<std::size_t>(cw) * ch);
    p.v.resize(p.u.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto [luma, cb, cr] = colour(x, y);
            p.y[static_cast<std::size_t>(y) * width + x] = luma;
            if (x % 2 == 0 && y % 2 == 0) {
                p.u[static_cast<std::size_t>(y / 2) * cw + x / 2] = cb;
                p.v[static_cast<std::size_t>(y / 2) * cw + x / 2] = cr;
            }
        }
    return p;
}

struct Ycc {
    BYTE y, cb, cr;
};

Planes ColourBars(int width, int height)
{
    // White, yellow, cyan, green, magenta, red, blue, black (full range).
    static const Ycc bars[8] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    return MakePlanes(width, height, [&](int x, int) {
        const Ycc& c = bars[x * 8 / width];
        return std::tuple<BYTE, BYTE, BYTE>{c.y, c.cb, c.cr};
    });
}

Planes Ramp(int width, int height)
{
    return MakePlanes(width, height, [&](int x, int y) {
        return std::tuple<BYTE, BYTE, BYTE>{static_cast<BYTE>(x * 255 / (width - 1)),
                                            static_cast<BYTE>(64 + y * 128 / height), static_cast<BYTE>(128)};
    });
}

// Circles and stripes, smooth enough for a camera, busy enough to code.
Planes Scene(int width, int height)
{
    return MakePlanes(width, height, [&](int x, int y) {
        const double r = std::hypot(x - width / 2.0, y - height / 2.0);
        const double shade = 128 + 90 * std::sin(r / 9.0) * std::cos(x / 23.0);
        return std::tuple<BYTE, BYTE, BYTE>{static_cast<BYTE>(shade), static_cast<BYTE>(128 + 40 * std::sin(y / 31.0)),
                                            static_cast<BYTE>(128 + 40 * std::cos(x / 41.0))};
    });
}

// Noisy luma: the largest values, and 0xFF bytes to stuff all through the
// data, more of it (about 0.8 bytes a pixel) than the encoder first makes
// room for. (The chroma stays smooth: the decoder's upsampling would blur a
// noisy one away from the frame.)
Planes Noise(int width, int height)
{
    std::uint32_t seed = 1;
    return MakePlanes(width, height, [&seed, width, height](int x, int y) {
        seed = seed * 1103515245u + 12345u;
        return std::tuple<BYTE, BYTE, BYTE>{static_cast<BYTE>(seed >> 16), static_cast<BYTE>(96 + x * 64 / width),
                                            static_cast<BYTE>(96 + y * 64 / height)};
    });
}

// Single-pixel luma checks: a block's highest frequency alone, after a run
// of more than sixteen zeros.
Planes Checks(int width, int height)
{
    return MakePlanes(width, height, [](int x, int y) {
        return std::tuple<BYTE, BYTE, BYTE>{static_cast<BYTE>((x + y) % 2 ? 200 : 40), static_cast<BYTE>(150),
                                            static_cast<BYTE>(110)};
    });
}

// The frame's pixel as the JPEG's RGB (JFIF's conversion).
std::array<double, 3> Rgb(const Planes& p, int x, int y)
{
    const int cw = (p.width + 1) / 2;
    const double luma = p.y[static_cast<std::size_t>(y) * p.width + x];
    const double cb = p.u[static_cast<std::size_t>(y / 2) * cw + x / 2] - 128.0;
    const double cr = p.v[static_cast<std::size_t>(y / 2) * cw + x / 2] - 128.0;
    const auto clamp = [](double v) { return std::clamp(v, 0.0, 255.0); };
    return {clamp(luma + 1.402 * cr), clamp(luma - 0.344136 * cb - 0.714136 * cr), clamp(luma + 1.772 * cb)};
}

// The PSNR of the decoded file against the frame, over R, G and B.
double Psnr(const Planes& p, const Bytes& file)
{
    platform::PictureInfo info;
    platform::Picture picture;
    EXPECT_EQ(platform::DecodeJpeg(file.data(), file.size(), {}, info, picture), platform::PictureStatus::Ok);
    EXPECT_EQ(picture.width, p.width);
    EXPECT_EQ(picture.height, p.height);
    if (picture.width != p.width || picture.height != p.height)
        return 0;
    double error = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t got = picture.At(x, y);
            const auto want = Rgb(p, x, y);
            const double rgb[3] = {double(got >> 16 & 0xFF), double(got >> 8 & 0xFF), double(got & 0xFF)};
            for (int c = 0; c < 3; ++c)
                error += (rgb[c] - want[c]) * (rgb[c] - want[c]);
        }
    const double mse = error / (3.0 * p.width * p.height);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

Bytes WholeFile(const Planes& p)
{
    Bytes file = XxJpegEncoder::ExifHeader(p.width, p.height);
    const Bytes data = XxJpegEncoder::EncodeData(p.Frame());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TEST(JpegEncoder, TheHeaderIsTheCapturesOwn)
{
    for (const auto& [width, height] : {std::pair{720, 480}, std::pair{400, 240}}) {
        const Bytes h = XxJpegEncoder::ExifHeader(width, height);
        ASSERT_EQ(h.size(), kJpegHeaderBytes);
        const Bytes start{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x68, 'E',  'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8,
                          0,    0,    0,    3,    0,    0x0F, 0x01, 2,   0,   20,  0, 0, 0,   50,  0,    0, 0};
        EXPECT_TRUE(std::equal(start.begin(), start.end(), h.begin())) << width;
        EXPECT_EQ(std::string(h.begin() + 62, h.begin() + 71), "TELECHIPS");
        EXPECT_EQ(std::string(h.begin() + 82, h.begin() + 98), "TELECHIPS TCCXXX");
        EXPECT_EQ((Bytes{h.begin() + 108, h.begin() + 113}), (Bytes{0xFF, 0xDB, 0x00, 0x84, 0x00}));
        // The luminance table in zig-zag order.
        EXPECT_EQ((Bytes{h.begin() + 113, h.begin() + 121}), (Bytes{3, 2, 2, 3, 2, 2, 3, 3}));
        EXPECT_EQ(h[177], 0x01);
        const Bytes sof{0xFF,
                        0xC0,
                        0x00,
                        0x11,
                        0x08,
                        static_cast<BYTE>(height >> 8),
                        static_cast<BYTE>(height),
                        static_cast<BYTE>(width >> 8),
                        static_cast<BYTE>(width),
                        3,
                        1,
                        0x21,
                        0,
                        2,
                        0x11,
                        1,
                        3,
                        0x11,
                        1};
        EXPECT_EQ((Bytes{h.begin() + 242, h.begin() + 261}), sof) << width;
        EXPECT_EQ((Bytes{h.begin() + 261, h.begin() + 266}), (Bytes{0xFF, 0xC4, 0x01, 0xA2, 0x00}));
        EXPECT_EQ((Bytes{h.begin() + 681, h.end()}),
                  (Bytes{0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00}));
    }
}

TEST(JpegEncoder, EveryCaptureDecodesCloseToItsFrame)
{
    const struct {
        const char* what;
        Planes planes;
    } frames[] = {{"bars 720x480", ColourBars(720, 480)}, {"ramp 720x480", Ramp(720, 480)},
                  {"scene 720x480", Scene(720, 480)},     {"scene 400x240", Scene(400, 240)},
                  {"odd scene 101x37", Scene(101, 37)},   {"scene 1280x720", Scene(1280, 720)},
                  {"noise 720x480", Noise(720, 480)},     {"checks 720x480", Checks(720, 480)}};
    for (const auto& f : frames) {
        const Bytes file = WholeFile(f.planes);
        EXPECT_EQ((Bytes{file.end() - 2, file.end()}), (Bytes{0xFF, 0xD9})) << f.what;
        EXPECT_GE(Psnr(f.planes, file), 32.0) << f.what;
    }
}

TEST(JpegEncoder, EveryWidthGivesTheSameBytes)
{
    if (!XxJpegEncoder::HasWidth(JpegWidth::kAvx2))
        GTEST_SKIP() << "the processor has no AVX2";
    for (const Planes& p : {Scene(720, 480), Noise(720, 480), Checks(101, 37)})
        EXPECT_EQ(XxJpegEncoder::EncodeData(p.Frame(), kJpegLevel, JpegWidth::kPlain),
                  XxJpegEncoder::EncodeData(p.Frame(), kJpegLevel, JpegWidth::kAvx2))
            << p.width << "x" << p.height;
}

TEST(JpegEncoder, TablesChunksAndRegisterWords)
{
    const JpegTable luma = JpegQuantTable(false);
    const JpegTable chroma = JpegQuantTable(true);
    EXPECT_EQ(luma[0], 3);   // 16 -> 8 -> (24 + 4) >> 3
    EXPECT_EQ(luma[63], 19); // 99 -> 50 -> (150 + 4) >> 3
    EXPECT_EQ(chroma[63], 19);
    // The words: reciprocals of zig-zag neighbours, the second in the high
    // twelve bits.
    const std::array<DWORD, 32> words = JpegRegisterWords(luma);
    EXPECT_EQ(words[0], (((4096u + 1) / 2) << 12) + (4096u + 1) / 3);
    JpegTable extremes{};
    extremes.fill(255);
    extremes[0] = 1;
    const std::array<DWORD, 32> edge = JpegRegisterWords(extremes);
    EXPECT_EQ(edge[0], (1u << 12) + 4095) << "q 255 gives 16, written 1; q 1 gives 4095";

    EXPECT_EQ(XxJpegEncoder::ChunkLines(1024), 16);
    EXPECT_EQ(XxJpegEncoder::ChunkBytes(1024), 1024 * 32);
    EXPECT_EQ(XxJpegEncoder::ChunkLines(720), 32);
    EXPECT_EQ(XxJpegEncoder::ChunkLines(400), 64);
    EXPECT_EQ(XxJpegEncoder::ChunkBytes(400), 400 * 128);
}

TEST(JpegEncoder, ARefusedFrameOrAFailedWriteLeavesNoFile)
{
    TempRoot root;
    std::filesystem::create_directories(std::filesystem::path(root.Root()) / "NAND");
    const Planes scene = Scene(720, 480);
    ASSERT_TRUE(XxJpegEncoder::EncodeToFile(u"\\NAND\\capture.jpg", scene.Frame()));
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(root.Root()) / "NAND" / "capture.jpg"),
              kJpegHeaderBytes + XxJpegEncoder::EncodeData(scene.Frame()).size());

    const Planes large = Scene(1282, 720);
    EXPECT_FALSE(XxJpegEncoder::EncodeToFile(u"\\NAND\\large.jpg", large.Frame()));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root.Root()) / "NAND" / "large.jpg"));
    EXPECT_FALSE(XxJpegEncoder::EncodeToFile(u"\\NAND\\missing\\capture.jpg", scene.Frame()));
}

} // namespace
