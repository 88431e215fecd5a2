/*
 * Tests turning video-range YUV into 32-bit BGRX pixels and writing a 4:2:0 YUV frame as a 32-bit
 * BMP file. The file check reads the whole file back and confirms the header fields one by one. It
 * then confirms the rows are stored bottom-up. The last test confirms that a path in a folder that
 * does not exist gives IXFRAME_FAILED and creates no file.
 */
#include "Source/devices/media/FrameBitmap.h"
#include "platform/io/File.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads the little-endian 32-bit value at the byte offset. The top byte is cast before its shift
// so that a byte of 0x80 or more is not shifted as a signed int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(FrameBitmapTest, VideoRangeConversion)
{
    // Luma 16 gives black and 235 gives white, with neutral chroma at 128. Inputs outside video
    // range, such as 0,0,0 or 255,255,255, come out clamped per channel. Each channel may be off
    // by one.
    struct Case {
        int y, u, v;
        std::uint8_t b, g, r;
    } cases[] = {
        {16, 128, 128, 0, 0, 0},  {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128},
        {81, 90, 240, 0, 0, 255}, {145, 54, 34, 0, 255, 0},       {41, 240, 110, 255, 0, 0},
        {0, 0, 0, 0, 135, 0},     {255, 255, 255, 255, 125, 255},
    };
    for (const Case& c : cases) {
        // The pixel starts filled with 9, so the check on the fourth byte shows the conversion
        // writes it as 0 rather than leaving it.
        std::uint8_t px[4] = {9, 9, 9, 9};
        YuvToBgrx(c.y, c.u, c.v, px);
        EXPECT_NEAR(px[0], c.b, 1) << c.y << "," << c.u << "," << c.v;
        EXPECT_NEAR(px[1], c.g, 1) << c.y << "," << c.u << "," << c.v;
        EXPECT_NEAR(px[2], c.r, 1) << c.y << "," << c.u << "," << c.v;
        EXPECT_EQ(px[3], 0);
    }
}

TEST(FrameBitmapTest, WritesHeadersAndRowsBottomUp)
{
    TempRoot root;
    std::filesystem::create_directories(root.Root() + "/NAND");
    // 4 x 2: top row black, bottom row white; neutral chroma.
    const std::vector<std::uint8_t> frame = {16, 16, 16, 16, 235, 235, 235, 235, 128, 128, 128, 128};
    ASSERT_EQ(WriteBmpFromYUV420(u"\\NAND\\cap.bmp", frame.data(), 4, 2), IXFRAME_OK);
    std::ifstream in(platform::HostPath(u"\\NAND\\cap.bmp", true), std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is the header plus 4 bytes per pixel times 4 pixels times 2 rows, which is 32 bytes
    // of pixels with no row padding.
    ASSERT_EQ(b.size(), kBmpHeaderBytes + 4 * 4 * 2);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), b.size());
    EXPECT_EQ(Le32(b, 10), kBmpHeaderBytes);
    // Header offsets: 14 is the 40-byte info header size, 18 the width, and 22 a positive height,
    // which marks bottom-up rows. 26 holds one plane, 28 holds 32 bits, 30 holds no compression
    // and 34 holds the 32-byte image size.
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 4u);
    EXPECT_EQ(Le32(b, 22), 2u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 32);
    EXPECT_EQ(Le32(b, 30), 0u);
    EXPECT_EQ(Le32(b, 34), 32u);
    // The file's first row is the frame's last (white), then black.
    EXPECT_EQ(Le32(b, kBmpHeaderBytes), 0x00FFFFFFu);
    // One row is 4 pixels times 4 bytes, so offset 16 past the header starts the file's second
    // row, the frame's top row in black.
    EXPECT_EQ(Le32(b, kBmpHeaderBytes + 16), 0u);
}

TEST(FrameBitmapTest, AFileThatCannotBeMadeFails)
{
    TempRoot root;
    const std::vector<std::uint8_t> frame(6, 128);
    EXPECT_EQ(WriteBmpFromYUV420(u"\\NoSuchFolder\\cap.bmp", frame.data(), 2, 2), IXFRAME_FAILED);
    // An empty host path means the file was never created.
    EXPECT_TRUE(platform::HostPath(u"\\NoSuchFolder\\cap.bmp", true).empty());
}
