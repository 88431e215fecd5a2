// The BMP writer: the headers of the file, the rows from the picture's
// bottom up, each depth's colours as the 3D menu's BMP decoder reads them
// back (a red picture stays red), 16-bit pixels written 5-5-5 with the top
// bit clear, and the refusals (no pixel memory, another depth, a file that
// cannot be made).
#include "Source/ui/BitmapFile.h"

#include "Source/gate/GateDecoder.h"
#include "platform/io/File.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The picture is small enough that each row's padding and each pixel can be checked by hand; 6
// pixels across gives rows that need padding at 24 bits (18 bytes round up to 20) but not at 16 or
// 32.
constexpr int kWidth = 6;
constexpr int kHeight = 4;

// Reads n bytes at the offset as a little-endian number, last byte first, the way BMP headers
// store their fields; for example, bytes 36 00 00 00 read as 54.
std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

struct Rgb {
    std::uint8_t r, g, b;
};

// The picture: red on its top row, green on the left half below it, blue
// on the right half.
Rgb ColourAt(int x, int y)
{
    if (y == 0)
        return {255, 0, 0};
    // Below the top row, columns 0 to 2 are green and columns 3 to 5 are blue.
    return x < kWidth / 2 ? Rgb{0, 255, 0} : Rgb{0, 0, 255};
}

// A DIB section of the depth (16 bits as 5-6-5 with bitfields, or 5-5-5)
// holding the picture.
HBITMAP MakeSection(int bits, bool bitfields, bool topDown)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kWidth;
    // A negative height makes the section's memory run top down; a positive one makes it run
    // bottom up.
    bi.bmiHeader.biHeight = topDown ? -kHeight : kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bits);
    bi.bmiHeader.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    if (bitfields) {
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(bi.bmiColors, masks, sizeof masks);
    }
    void* pixels = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // Depths under 16 are returned unfilled: the refusal test needs only the section, not its
    // pixels.
    if (!dib || !pixels || bits < 16)
        return dib;
    DIBSECTION ds{};
    GetObjectW(dib, sizeof ds, &ds);
    for (int y = 0; y < kHeight; ++y) {
        // The picture's row y is memory row y when top down and memory row kHeight-1-y when bottom
        // up, so both layouts hold the same picture.
        BYTE* row = static_cast<BYTE*>(pixels) + (topDown ? y : kHeight - 1 - y) * ds.dsBm.bmWidthBytes;
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = ColourAt(x, y);
            if (bits == 16) {
                // Red 255 packs to 31<<11 (0xF800) in 5-6-5 and to 31<<10 (0x7C00) in 5-5-5, so
                // the top bit stays clear only in the 5-5-5 form.
                const WORD v = bitfields ? static_cast<WORD>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3)
                                         : static_cast<WORD>((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
                row[2 * x] = static_cast<BYTE>(v);
                row[2 * x + 1] = static_cast<BYTE>(v >> 8);
            } else {
                BYTE* p = row + x * (bits / 8);
                // 24- and 32-bit DIB pixels store blue, green, red in that order.
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        }
    }
    return dib;
}

// The decoded pixel (x, y from the top) as 8-bit channels.
Rgb Decoded(const gate::GateImageData& image, int x, int y)
{
    const int row = image.height - 1 - y; // the buffer runs bottom up
    // For depths other than 16, the decoder's pixel is read as red, green, blue in that order.
    const std::uint8_t* p = image.pixels.data() + (row * image.width + x) * (image.bpp / 8);
    if (image.bpp == 16) {
        const unsigned v = p[0] | p[1] << 8; // 5-6-5
        return {static_cast<std::uint8_t>((v >> 11) << 3), static_cast<std::uint8_t>(((v >> 5) & 0x3F) << 2),
                static_cast<std::uint8_t>((v & 0x1F) << 3)};
    }
    return {p[0], p[1], p[2]};
}

struct DepthCase {
    int bits;
    bool bitfields;
    bool topDown;
};

class BitmapFileDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BitmapFileDepths, WritesHeadersAndColoursTheMenuDecoderReadsBack)
{
    const DepthCase c = GetParam();
    HBITMAP dib = MakeSection(c.bits, c.bitfields, c.topDown);
    ASSERT_NE(dib, nullptr);
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(EncodeBitmapFile(dib, file));
    DeleteObject(dib);
    // Each row is padded to a multiple of 4 bytes; at 24 bits, 18 bytes become 20, so the file is
    // 54 + 20*4 = 134 bytes.
    const std::size_t stride = (static_cast<std::size_t>(kWidth) * c.bits / 8 + 3) & ~std::size_t{3};
    ASSERT_EQ(file.size(), 54 + stride * kHeight);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    const struct {
        std::size_t at;
        int bytes;
        std::uint32_t value;
    } fields[] = {
        {2, 4, static_cast<std::uint32_t>(file.size())},
        {6, 4, 0},
        {10, 4, 54},
        {14, 4, 40},
        {18, 4, kWidth},
        {22, 4, kHeight},
        {26, 2, 1},
        {28, 2, static_cast<std::uint32_t>(c.bits)},
        {30, 4, 0},
        {34, 4, 0},
        {38, 4, 3779},
        {42, 4, 3779},
        {46, 4, 0},
        {50, 4, 0},
    };
    for (const auto& f : fields)
        EXPECT_EQ(Word(file, f.at, f.bytes), f.value) << "byte " << f.at;
    if (c.bits == 16) {
        // The second byte of each little-endian 16-bit pixel holds the top bit; it must be clear,
        // even for the 5-6-5 source, because the file is written as 5-5-5.
        for (std::size_t at = 54; at + 1 < file.size(); at += 2)
            EXPECT_EQ(file[at + 1] & 0x80, 0) << "pixel at byte " << at;
    }
    gate::GateImageData image;
    ASSERT_TRUE(gate::GateDecodeBmp(file.data(), file.size(), image));
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb want = ColourAt(x, y);
            const Rgb got = Decoded(image, x, y);
            // The tolerance of 8 allows for 5-bit channels: 255 comes back as 31<<3 = 248.
            EXPECT_NEAR(got.r, want.r, 8) << x << "," << y;
            EXPECT_NEAR(got.g, want.g, 8) << x << "," << y;
            EXPECT_NEAR(got.b, want.b, 8) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapFileDepths,
                         ::testing::Values(DepthCase{16, true, true}, DepthCase{16, false, false},
                                           DepthCase{24, false, true}, DepthCase{24, false, false},
                                           DepthCase{32, false, true}));

TEST(BitmapFileRefusals, APictureWithoutPixelMemoryOrOfAnotherDepthIsNotWritten)
{
    std::vector<std::uint8_t> file;
    EXPECT_FALSE(EncodeBitmapFile(nullptr, file));
    // A device-dependent bitmap from CreateBitmap has no DIB pixel memory, so the encoder must
    // refuse it and leave the output empty.
    HBITMAP plain = CreateBitmap(kWidth, kHeight, 1, 16, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(EncodeBitmapFile(plain, file));
    EXPECT_TRUE(file.empty());
    DeleteObject(plain);
    HBITMAP eight = MakeSection(8, false, true);
    // An 8-bit section may not be created at all; only a section that exists is checked.
    if (eight) {
        EXPECT_FALSE(EncodeBitmapFile(eight, file));
        DeleteObject(eight);
    }
}

TEST(BitmapFileWrite, TheFileHoldsTheEncodedBytesAndAMissingFolderFails)
{
    TempUnit unit("bitmap-file");
    HBITMAP dib = MakeSection(24, false, true);
    ASSERT_NE(dib, nullptr);
    std::vector<std::uint8_t> encoded;
    ASSERT_TRUE(EncodeBitmapFile(dib, encoded));
    // Inside the TempUnit, the unit path \NAND maps to the host folder read back through
    // unit.Host.
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND", nullptr));
    ASSERT_TRUE(WriteBitmapFile(dib, u"\\NAND\\picture.bmp"));
    std::ifstream in(unit.Host("NAND/picture.bmp"), std::ios::binary);
    const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, encoded);
    // A folder that was never created makes the write fail.
    EXPECT_FALSE(WriteBitmapFile(dib, u"\\NAND\\missing\\picture.bmp"));
    DeleteObject(dib);
}

} // namespace
