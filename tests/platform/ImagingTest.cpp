/*
 * Tests the platform's picture decoders and imaging objects. BMP, PNG, GIF and JPEG files are
 * built in memory, BMP by hand and the rest through libpng, giflib and the platform JPEG encoder,
 * then decoded and compared with the quadrant picture they were made from. Parameterized tests run
 * every format through full and header-only decodes, the imaging factory's thumbnail and RGB565
 * bitmap paths, and cut or byte-flipped copies. Other tests give headers that claim more than
 * their data holds, watching the status and the process's peak memory, and check scaling, rotation
 * and LockBits. The ImagingFiles fixture writes files into a temporary unit to check that
 * SHLoadDIBitmap and file images read headers at load and pixels at first use.
 */
#include "platform/gfx/Imaging.h"

#include "platform/base/Error.h"
#include "platform/base/PageBuffer.h"
#include "platform/gfx/GdiInternal.h"
#include "platform/unit/Unit.h"

#include "tests/common/ResidentPages.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <malloc.h>
#include <png.h>
#include <sys/resource.h>

namespace fs = std::filesystem;
using platform::Picture;
using platform::PictureStatus;
using Bytes = std::vector<BYTE>;

namespace {

// The test picture: four quadrants of palette colours, wider than high so
// that a swapped axis shows.
constexpr int kW = 48, kH = 32;
// ARGB words 0xAARRGGBB for opaque red, green, blue and white, indexed by Quadrant: 0 top-left, 1
// top-right, 2 bottom-left, 3 bottom-right.
const std::uint32_t kColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

// Bit 0 is the right half, bit 1 the bottom half. In 48 x 32, (30, 20) has 30 >= 24 and 20 >= 16,
// giving 1 + 2 = 3; halving rounds down, so an odd width 51 splits at 25 and its middle column
// falls right.
int Quadrant(int x, int y, int w = kW, int h = kH)
{
    return (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0);
}

// With colours == 2 the right-hand quadrants, those of odd index, are white and the left ones
// black, a picture 1-bit BMP and grey PNG hold exactly. Otherwise each pixel takes its quadrant's
// kColours entry.
Picture Quadrants(int w = kW, int h = kH, int colours = 4)
{
    Picture p;
    p.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = colours == 2 ? (Quadrant(x, y, w, h) % 2 ? 0xFFFFFFFFu : 0xFF000000u)
                                      : kColours[Quadrant(x, y, w, h)];
    return p;
}

// Little-endian, as BMP fields are stored; Put32 writes the low half first.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP written by hand. bits: 1, 4, 8 (palette), 16 (555, or 565 with masks), 24, 32.
Bytes MakeBmp(const Picture& p, int bits, bool topDown = false, bool masks565 = false)
{
    // Palette entries are listed in the order colours first occur, and each index is a position in
    // this list. For the quadrant picture, row 0 gives red, green and a lower row blue, white, so
    // indices match Quadrant.
    std::vector<std::uint32_t> palette;
    if (bits <= 8)
        for (std::uint32_t c : p.pixels)
            if (std::find(palette.begin(), palette.end(), c) == palette.end())
                palette.push_back(c);
    // Rows are padded to whole 32-bit words: 48 pixels at 24 bits give ((1152 + 31) / 32) * 4 =
    // 144 bytes, no padding; 45 pixels give 135 rounded up to 136.
    const int stride = ((p.width * bits + 31) / 32) * 4;
    const std::uint32_t extra = masks565 ? 12 : static_cast<std::uint32_t>(palette.size() * 4);
    // Pixel data starts after the 14-byte file header, the 40-byte info header and either 12 bytes
    // of masks or 4 bytes per palette entry. Later tests patch fields by offset: data offset at
    // 10, width at 18, height at 22, colour count at 14 + 32.
    const std::uint32_t offset = 14 + 40 + extra;
    Bytes b{'B', 'M'};
    Put32(b, offset + stride * p.height);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, p.width);
    // A negative height marks rows stored top down, which the row loop below follows.
    Put32(b, topDown ? -p.height : p.height);
    Put16(b, 1);
    Put16(b, bits);
    // Compression 3 tells the reader to take the three masks that follow; 0 means plain RGB.
    Put32(b, masks565 ? 3 : 0);
    Put32(b, stride * p.height);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, static_cast<std::uint32_t>(palette.size()));
    Put32(b, 0);
    if (masks565) {
        Put32(b, 0xF800);
        Put32(b, 0x07E0);
        Put32(b, 0x001F);
    }
    // Each entry is the colour's low 24 bits written little-endian: blue, green, red and a zero
    // byte.
    for (std::uint32_t c : palette)
        Put32(b, c & 0xFFFFFF);
    for (int row = 0; row < p.height; ++row) {
        // Bottom-up files store the picture's last row first.
        const int y = topDown ? row : p.height - 1 - row;
        Bytes line(stride, 0);
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.At(x, y);
            const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
            if (bits <= 8) {
                const unsigned index
                    = static_cast<unsigned>(std::find(palette.begin(), palette.end(), c) - palette.begin());
                // Sub-byte pixels are packed leftmost in the high bits. At 4 bits x = 0 shifts by
                // 8 - 4 - 0 = 4 into the high nibble and x = 1 by 0; at 1 bit x = 3 shifts by 8 -
                // 1 - 3 = 4.
                line[x * bits / 8] |= static_cast<BYTE>(index << (8 - bits - (x * bits) % 8));
            } else if (bits == 16) {
                // 565 keeps 6 bits of green, 555 five of each with the top bit clear: white is
                // 0xFFFF in 565 and 0x7FFF in 555.
                const unsigned v = masks565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3)
                                            : ((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3);
                line[x * 2] = v & 0xFF;
                line[x * 2 + 1] = v >> 8;
            } else {
                // 24- and 32-bit pixels are stored blue, green, red. A 32-bit pixel's fourth byte
                // stays the zero the line was made with, yet the decode is still compared with
                // opaque colours.
                const int n = bits / 8;
                line[x * n] = bl;
                line[x * n + 1] = g;
                line[x * n + 2] = r;
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// An RGBA PNG: the picture's words are B,G,R,A bytes in memory.
Bytes MakePng(const Picture& p)
{
    // libpng's simplified writer is called twice, first with a null buffer to learn the size and
    // then into a buffer of that size. An empty result tells the caller the write failed.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = p.width;
    image.height = p.height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, p.pixels.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, p.pixels.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

// An interlaced (Adam7) RGBA PNG: its pixels arrive in seven passes.
Bytes MakeInterlacedPng(const Picture& p)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    // libpng reports errors by a longjmp back here, where the structures are freed and an empty
    // vector returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The write callback appends each block to out, reached through the io pointer; there is no
    // flush callback.
    png_set_write_fn(
        png, &out,
        [](png_structp w, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(w));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Set after the header so that the rows can be handed over in the picture's B, G, R, A byte
    // order.
    png_set_bgr(png);
    std::vector<png_bytep> rows;
    // Rows come from a copy since libpng takes non-const row pointers and p is const.
    Picture copy = p;
    for (int y = 0; y < p.height; ++y)
        rows.push_back(reinterpret_cast<png_bytep>(copy.Row(y)));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// PNG of another layout: the picture reduced to grey or RGB before writing.
Bytes MakePngAs(const Picture& p, png_uint_32 format)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = p.width;
    image.height = p.height;
    image.format = format;
    // One channel takes the mean of R, G and B. For the black-and-white picture that is exactly 0
    // or 255, so the grey case can still match exactly.
    const int channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    Bytes raw;
    for (std::uint32_t c : p.pixels) {
        const BYTE r = c >> 16, g = c >> 8, b = c;
        if (channels == 1)
            raw.push_back(static_cast<BYTE>((r + g + b) / 3));
        else {
            raw.push_back(r);
            raw.push_back(g);
            raw.push_back(b);
        }
    }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, raw.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

// giflib's output callback appends the block to the vector in UserData and reports every byte
// taken.
int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF of the quadrant picture; `transparent` >= 0 marks that palette index.
Bytes MakeGif(const Picture& p, bool interlace, int transparent = -1)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(kColours[i] >> 16),
                                  static_cast<GifByteType>(kColours[i] >> 8), static_cast<GifByteType>(kColours[i])};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Asks for the 89a version, which the control extension below needs.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, p.width, p.height, 2, 0, map);
    if (transparent >= 0) {
        // The extension's last byte names the transparent palette index.
        GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, 0, 0, p.width, p.height, interlace, nullptr);
    std::vector<int> rows;
    if (interlace) {
        // Lines are supplied in interlaced storage order: every 8th row from 0, every 8th from 4,
        // every 4th from 2, then every 2nd from 1. For 32 rows that is 0, 8, 16, 24, then 4, 12,
        // 20, 28, then 2, 6, ..., 30 and 1, 3, ..., 31.
        for (int start : {0, 4, 2, 1})
            for (int y = start; y < p.height; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
                rows.push_back(y);
    } else {
        for (int y = 0; y < p.height; ++y)
            rows.push_back(y);
    }
    for (int y : rows) {
        std::vector<GifPixelType> line(p.width);
        for (int x = 0; x < p.width; ++x)
            line[x] = static_cast<GifPixelType>(Quadrant(x, y, p.width, p.height));
        EGifPutLine(gif, line.data(), p.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes MakeJpeg(const Picture& p)
{
    Bytes out;
    // Encoded at quality 95 by the platform encoder; the jpeg case allows 12 per channel for the
    // loss.
    platform::EncodeJpeg(p, 95, out);
    return out;
}

// Compares all four bytes, alpha included: 0xFFFF0000 and 0xFFF80A00 differ by 0, 7, 10 and 0,
// within a tolerance of 12.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Compares the centre of each quadrant (edges blur in JPEG and in scaling).
void ExpectQuadrants(const Picture& p, const Picture& expected, int tolerance)
{
    for (int q = 0; q < 4; ++q) {
        // Samples each quadrant's centre, at a quarter and three quarters of each side and scaled
        // to each picture's size. That is x 12 or 36 and y 8 or 24 in 48 x 32, and 6 or 18 and 4
        // or 12 in a 24 x 16 thumbnail.
        const int x = (q % 2 ? 3 : 1) * p.width / 4, y = (q / 2 ? 3 : 1) * p.height / 4;
        const int ex = (q % 2 ? 3 : 1) * expected.width / 4, ey = (q / 2 ? 3 : 1) * expected.height / 4;
        EXPECT_TRUE(Near(p.At(x, y), expected.At(ex, ey), tolerance))
            << "quadrant " << q << ": " << std::hex << p.At(x, y) << " vs " << expected.At(ex, ey);
    }
}

struct FormatCase {
    const char* name;
    std::function<Bytes()> make;
    int colours;   // 2 for the black-and-white picture
    int tolerance; // per channel
};

const std::vector<FormatCase>& Formats()
{
    // Built once and kept static, so the cases outlive test registration. bmp1 and png_grey use
    // the black-and-white picture, which their formats can hold exactly. Every lossless case must
    // match exactly and the JPEG within 12 per channel.
    static const std::vector<FormatCase> cases = {
        {"bmp1", [] { return MakeBmp(Quadrants(kW, kH, 2), 1); }, 2, 0},
        {"bmp4", [] { return MakeBmp(Quadrants(), 4); }, 4, 0},
        {"bmp8", [] { return MakeBmp(Quadrants(), 8, true); }, 4, 0},
        {"bmp16_555", [] { return MakeBmp(Quadrants(), 16); }, 4, 0},
        {"bmp16_565", [] { return MakeBmp(Quadrants(), 16, false, true); }, 4, 0},
        {"bmp24", [] { return MakeBmp(Quadrants(), 24); }, 4, 0},
        {"bmp24_topdown", [] { return MakeBmp(Quadrants(), 24, true); }, 4, 0},
        {"bmp32", [] { return MakeBmp(Quadrants(), 32); }, 4, 0},
        {"png_rgba", [] { return MakePng(Quadrants()); }, 4, 0},
        {"png_rgb", [] { return MakePngAs(Quadrants(), PNG_FORMAT_RGB); }, 4, 0},
        {"png_grey", [] { return MakePngAs(Quadrants(kW, kH, 2), PNG_FORMAT_GRAY); }, 2, 0},
        {"png_interlaced", [] { return MakeInterlacedPng(Quadrants()); }, 4, 0},
        {"gif", [] { return MakeGif(Quadrants(), false); }, 4, 0},
        {"gif_interlaced", [] { return MakeGif(Quadrants(), true); }, 4, 0},
        {"jpeg", [] { return MakeJpeg(Quadrants()); }, 4, 12},
    };
    return cases;
}

// Lets gtest print a parameter by its name rather than its bytes.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, DecodesKnownPixels)
{
    const FormatCase& c = GetParam();
    const Bytes file = c.make();
    ASSERT_FALSE(file.empty());
    platform::PictureInfo info;
    Picture p;
    // Default options decode the whole picture at its full size.
    ASSERT_EQ(PictureStatus::Ok, platform::DecodePicture(file.data(), file.size(), {}, info, p));
    ASSERT_EQ(kW, p.width);
    ASSERT_EQ(kH, p.height);
    const Picture expected = Quadrants(kW, kH, c.colours);
    // Lossless formats must reproduce the expected words exactly, alpha included.
    if (c.tolerance == 0) {
        EXPECT_EQ(expected.pixels, p.pixels);
    } else {
        ExpectQuadrants(p, expected, c.tolerance);
    }
    // The header alone gives the same size.
    platform::DecodeOptions header;
    header.headerOnly = true;
    Picture none;
    // A header-only decode fills info but allocates no pixels.
    ASSERT_EQ(PictureStatus::Ok, platform::DecodePicture(file.data(), file.size(), header, info, none));
    EXPECT_EQ(kW, info.width);
    EXPECT_EQ(kH, info.height);
    EXPECT_TRUE(none.pixels.empty());
}

TEST_P(FormatTest, ThumbnailAndRgb565BitmapThroughTheFactory)
{
    const FormatCase& c = GetParam();
    const Bytes file = c.make();
    IImagingFactory* factory = platform::CreateImagingFactory();
    IImage* image = nullptr;
    ASSERT_EQ(
        S_OK,
        factory->CreateImageFromBuffer(file.data(), static_cast<UINT>(file.size()), BufferDisposalFlagNone, &image));
    ImageInfo info{};
    ASSERT_EQ(S_OK, image->GetImageInfo(&info));
    EXPECT_EQ(UINT(kW), info.Width);
    EXPECT_EQ(UINT(kH), info.Height);
    const Picture expected = Quadrants(kW, kH, c.colours);

    IImage* thumb = nullptr;
    // Half size each way; the sampled centres lie well inside one colour, so 2 more per channel
    // only covers averaging round-off.
    ASSERT_EQ(S_OK, image->GetThumbnail(24, 16, &thumb));
    Picture small;
    ASSERT_EQ(PictureStatus::Ok, platform::PictureOfImage(thumb, small));
    EXPECT_EQ(24, small.width);
    EXPECT_EQ(16, small.height);
    ExpectQuadrants(small, expected, c.tolerance + 2);
    thumb->Release();

    IBitmapImage* bitmap = nullptr;
    ASSERT_EQ(S_OK,
              factory->CreateBitmapFromImage(image, 96, 64, PixelFormat16bppRGB565, InterpolationHintDefault, &bitmap));
    BitmapData data{};
    ASSERT_EQ(S_OK, bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat16bppRGB565, &data));
    EXPECT_EQ(96u, data.Width);
    EXPECT_EQ(64u, data.Height);
    // 96 RGB565 pixels take 192 bytes per row, already a multiple of 4.
    EXPECT_EQ(192, data.Stride);
    const WORD* rows = static_cast<const WORD*>(data.Scan0);
    // At twice the picture's size, bitmap (10, 10) is picture (5, 5), red, and (90, 50) is (45,
    // 25), white. The extra 8 per channel covers the loss of 5- and 6-bit channels.
    EXPECT_TRUE(Near(platform::Rgb565ToArgb(rows[10 * 96 + 10]), expected.At(5, 5), c.tolerance + 8));
    EXPECT_TRUE(Near(platform::Rgb565ToArgb(rows[50 * 96 + 90]), expected.At(45, 25), c.tolerance + 8));
    EXPECT_EQ(S_OK, bitmap->UnlockBits(&data));
    bitmap->Release();
    image->Release();
    factory->Release();
}

// Cut files and flipped bytes never crash or read outside the data; cuts
// that lose pixel data fail (a BMP may lack the padding of its last row).
TEST_P(FormatTest, TruncatedAndDamagedFilesFailCleanly)
{
    const Bytes file = GetParam().make();
    platform::PictureInfo info;
    Picture p;
    const size_t n = file.size();
    // The cuts fall in the signature, the early headers, the middle and the last few bytes. Each
    // must fail and leave no pixels behind.
    for (size_t cut :
         {size_t(0), size_t(1), size_t(2), size_t(5), size_t(13), size_t(20), size_t(30), n / 3, n / 2, n - 8, n - 3}) {
        // Exactly sized copies, so that a read past the end is caught.
        Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(PictureStatus::Ok, platform::DecodePicture(part.data(), part.size(), {}, info, p))
            << "cut at " << cut << " of " << n;
        EXPECT_TRUE(p.pixels.empty());
    }
    // A fixed seed makes the damage the same on every run. The first 100 rounds hit byte positions
    // 0 to 99 in turn, wrapping for shorter files, and the rest random ones. The XOR value lies in
    // 1..255, so the byte always changes.
    std::srand(7);
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = file;
        const size_t at = round < 100 ? static_cast<size_t>(round) % n : static_cast<size_t>(std::rand()) % n;
        damaged[at] ^= static_cast<BYTE>(1 + std::rand() % 255);
        const PictureStatus s = platform::DecodePicture(damaged.data(), damaged.size(), {}, info, p);
        // Damage in pixel bytes may still decode; then the picture must be consistent, with width
        // times height pixels.
        if (s == PictureStatus::Ok) {
            EXPECT_EQ(static_cast<size_t>(p.width) * p.height, p.pixels.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FormatTest, ::testing::ValuesIn(Formats()),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

// Bitwise CRC-32, the check PNG chunks carry, computed without a table. 0u - (crc & 1) is all ones
// when the low bit is set and zero otherwise, so the polynomial is XORed in only then.
std::uint32_t Crc32(const BYTE* data, size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Big-endian, the byte order of PNG fields.
void PutBe32(BYTE* p, std::uint32_t v)
{
    p[0] = v >> 24;
    p[1] = v >> 16;
    p[2] = v >> 8;
    p[3] = v;
}

// An opaque 24-bit BMP's RGB565 form made from its rows is, bit for bit,
// the 565 form of its decode, whichever way its rows run and however they
// are padded; any other picture is left to the decoder.
TEST(PictureHeaders, Bgr24BmpTo565IsTheDecodesRgb565)
{
    // 45 pixels of 3 bytes give 135-byte rows padded to 136, so the row walk must step over one
    // padding byte per row; both row orders are tried.
    for (const bool topDown : {false, true}) {
        const Picture picture = Quadrants(45, 7);
        const Bytes file = MakeBmp(picture, 24, topDown);
        platform::PictureInfo info;
        Picture decoded;
        ASSERT_EQ(PictureStatus::Ok,
                  platform::DecodeBmp(file.data(), file.size(), platform::DecodeOptions{}, info, decoded));
        platform::Rgb565Words rows;
        ASSERT_TRUE(platform::DecodeBgr24BmpTo565(file.data(), file.size(), 45, 7, rows)) << topDown;
        ASSERT_EQ(decoded.pixels.size(), rows.size());
        // Word i of the direct form must be the 565 word of decoded pixel i, both in top-down row
        // order.
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(platform::ArgbTo565(decoded.pixels[i]), rows[i]) << topDown << " " << i;
    }
    const Bytes bmp24 = MakeBmp(Quadrants(), 24);
    platform::Rgb565Words rows;
    // A 32-bit, an 8-bit and a 16-bit mask BMP are refused, and so is a 24-bit one missing its
    // last 144-byte row; each leaves rows empty.
    for (const Bytes& other : {MakeBmp(Quadrants(), 32), MakeBmp(Quadrants(), 8), MakeBmp(Quadrants(), 16, false, true),
                               Bytes(bmp24.begin(), bmp24.end() - kW * 3)}) {
        EXPECT_FALSE(platform::DecodeBgr24BmpTo565(other.data(), other.size(), kW, kH, rows));
        EXPECT_TRUE(rows.empty());
    }
    // A width other than the file's own is refused.
    EXPECT_FALSE(platform::DecodeBgr24BmpTo565(bmp24.data(), bmp24.size(), kW + 1, kH, rows));
}

// The RGB565 form read from the file in strips is, word for word and
// failure for failure, the one made from the whole file in memory: rows
// either way up, padded or not, strips holding one row or several; no read
// asks for more than a strip. A file that reads shorter than its length (cut
// since it was looked at) gives nothing, and headers longer than a strip
// are left to the whole file's way.
TEST(PictureHeaders, Bgr24BmpReadInStripsIsTheWholeFilesRgb565)
{
    struct Case {
        const char* what;
        Bytes file;
        int width, height;
    };
    const Bytes bottomUp = MakeBmp(Quadrants(45, 7), 24); // rows of 135 bytes padded to 136
    const Case cases[] = {
        {"bottom up, padded rows", bottomUp, 45, 7},
        {"top down, padded rows", MakeBmp(Quadrants(45, 7), 24, true), 45, 7},
        {"rows without padding", MakeBmp(Quadrants(), 24), kW, kH},
        {"the last row's padding cut", Bytes(bottomUp.begin(), bottomUp.end() - 1), 45, 7},
        {"a row cut", Bytes(bottomUp.begin(), bottomUp.end() - 136), 45, 7},
        {"another size asked for", bottomUp, 44, 7},
        {"32 bits", MakeBmp(Quadrants(), 32), kW, kH},
        {"8 bits", MakeBmp(Quadrants(), 8), kW, kH},
        {"not a BMP", MakePngAs(Quadrants(), PNG_FORMAT_RGB), kW, kH},
    };
    for (const Case& c : cases) {
        platform::Rgb565Words whole;
        const bool made = platform::DecodeBgr24BmpTo565(c.file.data(), c.file.size(), c.width, c.height, whole);
        // A 160-byte strip holds one 136-byte row and no more, 500 holds three, and kBmpStripBytes
        // is the platform's own size.
        for (std::size_t strip : {std::size_t{160}, std::size_t{500}, platform::kBmpStripBytes}) {
            SCOPED_TRACE(std::string(c.what) + ", strips of " + std::to_string(strip));
            // The file as it reads now: its first `readable` bytes.
            auto reader = [&](std::size_t readable) {
                return [&c, strip, readable](BYTE* to, std::size_t size, std::uint64_t offset) {
                    EXPECT_LE(size, strip);
                    const std::size_t n = offset < readable ? std::min<std::size_t>(size, readable - offset) : 0;
                    std::copy_n(c.file.begin() + static_cast<std::ptrdiff_t>(offset), n, to);
                    return n;
                };
            };
            platform::Rgb565Words read;
            // Reading in strips must succeed exactly when the whole-file form did and give the
            // same words, including empty ones on failure.
            EXPECT_EQ(
                made,
                platform::ReadBgr24BmpTo565(reader(c.file.size()), c.file.size(), c.width, c.height, read, strip));
            EXPECT_TRUE(read == whole);
            // The length passed still says the full size, but the file now yields 140 fewer bytes,
            // more than a row, so a strip comes up short and the read must fail and leave nothing.
            EXPECT_FALSE(platform::ReadBgr24BmpTo565(reader(c.file.size() - 140), c.file.size(), c.width, c.height,
                                                     read, strip));
            EXPECT_TRUE(read.empty());
        }
    }
    platform::Rgb565Words read;
    const auto whole = [&](BYTE* to, std::size_t size, std::uint64_t offset) {
        const std::size_t n = std::min<std::size_t>(size, bottomUp.size() - offset);
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(offset), n, to);
        return n;
    };
    // A 40-byte strip cannot hold the 54 bytes of headers, so the strip reader refuses even this
    // valid file.
    EXPECT_FALSE(platform::ReadBgr24BmpTo565(whole, bottomUp.size(), 45, 7, read, 40)) << "headers of 54 bytes";
}

// A BMP's header-only decode from its first bytes and its length is the
// whole file's, refusal for refusal; headers past the first bytes are
// refused.
TEST(PictureHeaders, BmpHeadDecodesAsTheWholeFilesHeader)
{
    const Bytes bmp24 = MakeBmp(Quadrants(), 24);
    // Each BMP kind, one missing its last row, and one cut to 40 bytes, shorter than its own
    // headers.
    for (const Bytes& file : {bmp24, MakeBmp(Quadrants(), 8, true), MakeBmp(Quadrants(kW, kH, 2), 1),
                              MakeBmp(Quadrants(), 16, false, true), MakeBmp(Quadrants(), 32),
                              Bytes(bmp24.begin(), bmp24.end() - kW * 3), Bytes(bmp24.begin(), bmp24.begin() + 40)}) {
        platform::DecodeOptions header;
        header.headerOnly = true;
        platform::PictureInfo whole, head;
        Picture none;
        const PictureStatus status = platform::DecodeBmp(file.data(), file.size(), header, whole, none);
        // The head decode sees at most the first 4096 bytes plus the true length and must match
        // the whole file's header-only decode in status and fields.
        EXPECT_EQ(status,
                  platform::DecodeBmpHead(file.data(), std::min<std::size_t>(file.size(), 4096), file.size(), head));
        EXPECT_EQ(whole.format, head.format);
        EXPECT_EQ(whole.width, head.width);
        EXPECT_EQ(whole.height, head.height);
        EXPECT_EQ(whole.hasAlpha, head.hasAlpha);
    }
    platform::PictureInfo info;
    // Given only 40 bytes, the 54 bytes of headers are not all present, so the result is Corrupt
    // though the length says the file is whole.
    EXPECT_EQ(PictureStatus::Corrupt, platform::DecodeBmpHead(bmp24.data(), 40, bmp24.size(), info));
}

TEST(PictureHeaders, LyingHeadersFail)
{
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        PictureStatus expected;
    };
    const Case cases[] = {
        {"bmp huge width",
         [] {
             Bytes b = MakeBmp(Quadrants(), 24);
             // Bytes 18 to 21 hold the width little-endian. 0, 0, 0x10 with byte 21 still 0 make
             // it 0x100000, 1,048,576 pixels.
             b[18] = 0;
             b[19] = 0;
             b[20] = 0x10;
             return b;
         },
         PictureStatus::TooLarge},
        {"bmp height past the data",
         [] {
             Bytes b = MakeBmp(Quadrants(), 24);
             // Height becomes 0x1000, 4096 rows, where the data holds 32 rows of 144 bytes.
             b[22] = 0;
             b[23] = 0x10;
             return b;
         },
         PictureStatus::Corrupt},
        {"bmp offset past the end",
         [] {
             Bytes b = MakeBmp(Quadrants(), 24);
             // Byte 11 is the second byte of the pixel data offset. Setting it moves the offset
             // from 54 to 0x7F36, past the end of the 4662-byte file.
             b[11] = 0x7F;
             return b;
         },
         PictureStatus::Corrupt},
        {"bmp index beyond the palette",
         [] {
             Bytes b = MakeBmp(Quadrants(), 8);
             b[14 + 32] = 2; // two colours declared, indices up to 3 used
             return b;
         },
         PictureStatus::Corrupt},
        {"bmp palette larger than the depth",
         [] {
             Bytes b = MakeBmp(Quadrants(), 4);
             // A colour count of 256 for a 4-bit BMP, whose indices reach only 15.
             b[14 + 32] = 0;
             b[14 + 33] = 1;
             return b;
         },
         PictureStatus::Corrupt},
        {"bmp zero width",
         [] {
             Bytes b = MakeBmp(Quadrants(), 24);
             std::memset(&b[18], 0, 4);
             return b;
         },
         PictureStatus::Corrupt},
        {"png huge width",
         [] {
             Bytes b = MakePngAs(Quadrants(), PNG_FORMAT_RGB);
             // IHDR's width sits at bytes 16 to 19, after the 8-byte signature and the chunk's
             // length and type. The CRC at 29 over the 17 bytes of type and data from 12 is
             // recomputed, so only the size disagrees with the data.
             PutBe32(&b[16], 20000);
             PutBe32(&b[29], Crc32(&b[12], 17));
             return b;
         },
         PictureStatus::Corrupt},
        {"png taller than its data",
         [] {
             Bytes b = MakePngAs(Quadrants(), PNG_FORMAT_RGB);
             PutBe32(&b[20], 4000);
             PutBe32(&b[29], Crc32(&b[12], 17));
             return b;
         },
         PictureStatus::Corrupt},
        {"gif huge screen",
         [] {
             Bytes b = MakeGif(Quadrants(), false);
             // Bytes 6 to 9 are the screen width and height; all 0xFF claims 65535 x 65535.
             b[6] = b[7] = b[8] = b[9] = 0xFF;
             return b;
         },
         PictureStatus::TooLarge},
        {"gif index beyond the palette",
         [] {
             // A 2-colour global palette for pixels that use indices up to 3.
             Bytes b = MakeGif(Quadrants(), false);
             // The low three bits of the packed byte give the table size, 0 meaning 2 entries. The
             // last two 3-byte entries, bytes 19 to 24, are removed so that the rest of the stream
             // sits where the shorter table puts it.
             b[10] = static_cast<BYTE>((b[10] & ~7) | 0); // palette size field: 2 entries
             b.erase(b.begin() + 13 + 6, b.begin() + 13 + 12);
             return b;
         },
         PictureStatus::Corrupt},
        {"jpeg huge frame",
         [] {
             Bytes b = MakeJpeg(Quadrants());
             // Finds the baseline frame marker FF C0. A 2-byte length and 1-byte precision follow
             // it, so the height lies at i + 5 and the width at i + 7; both become 0x7FFF.
             for (size_t i = 0; i + 8 < b.size(); ++i)
                 if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                     b[i + 5] = b[i + 7] = 0x7F;
                     b[i + 6] = b[i + 8] = 0xFF;
                     break;
                 }
             return b;
         },
         PictureStatus::TooLarge},
        {"not a picture", [] { return Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0}; }, PictureStatus::Unsupported},
    };
    // Text matching no signature must come out Unsupported, and every case must leave no pixels.
    for (const Case& c : cases) {
        const Bytes b = c.make();
        platform::PictureInfo info;
        Picture p;
        EXPECT_EQ(c.expected, platform::DecodePicture(b.data(), b.size(), {}, info, p)) << c.name;
        EXPECT_TRUE(p.pixels.empty()) << c.name;
    }
}

// Peak resident memory of this process so far (each test case runs in a
// process of its own under ctest).
long PeakResidentBytes()
{
    // ru_maxrss counts kilobytes on Linux. The peak never falls, so a difference measures only
    // growth past any earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// The signature and IHDR of an 8-bit RGB PNG of the given size.
Bytes PngHeader(std::uint32_t width, std::uint32_t height)
{
    // Keeps the first 33 bytes of a real PNG, the 8-byte signature and the 25-byte IHDR chunk,
    // then rewrites width, height and the chunk's CRC.
    Bytes b = MakePngAs(Quadrants(), PNG_FORMAT_RGB);
    b.resize(33);
    PutBe32(&b[16], width);
    PutBe32(&b[20], height);
    PutBe32(&b[29], Crc32(&b[12], 17));
    return b;
}

// Appends a chunk whose length field says `claimed`; the data and check sum
// are those of `data`.
void AddPngChunk(Bytes& b, const char* type, const Bytes& data, std::uint32_t claimed)
{
    // The length field may claim more than the data written, so a chunk can say it runs past the
    // file's end while its CRC, over the type and the real data, still checks.
    const size_t at = b.size();
    b.resize(at + 8);
    PutBe32(&b[at], claimed);
    std::memcpy(&b[at + 4], type, 4);
    b.insert(b.end(), data.begin(), data.end());
    b.resize(b.size() + 4);
    PutBe32(&b[b.size() - 4], Crc32(&b[at + 4], 4 + data.size()));
}

Bytes TinyPng(std::uint32_t width, std::uint32_t height)
{
    Bytes b = PngHeader(width, height);
    // A fixed 9-byte IDAT, far too small for the sizes claimed, then IEND to close the file.
    AddPngChunk(b, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}, 9);
    AddPngChunk(b, "IEND", {}, 0);
    return b;
}

// A one-colour GIF whose screen and frame claim width x height over a
// single LZW sub-block.
Bytes TinyGif(int width, int height)
{
    // Width and height enter both the screen and the frame descriptor as little-endian byte pairs.
    const BYTE w0 = static_cast<BYTE>(width), w1 = static_cast<BYTE>(width >> 8);
    const BYTE h0 = static_cast<BYTE>(height), h1 = static_cast<BYTE>(height >> 8);
    return Bytes{'G',  'I', 'F', '8', '9', 'a', w0, w1, h0, h1, 0x80, 0, 0, 0,    0,    0, 0xFF, 0xFF,
                 0xFF, ',', 0,   0,   0,   0,   w0, w1, h0, h1, 0,    2, 2, 0x4C, 0x01, 0, ';'};
}

// A progressive JPEG of a small picture whose frame header then claims
// width x height.
Bytes TinyProgressiveJpeg(int width, int height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    // An 8 x 8 mid-grey picture, encoded progressive so that its frame marker is FF C2.
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> line(8 * 3, 0x80);
    for (int y = 0; y < 8; ++y) {
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // jpeg_mem_dest allocated the output with malloc; the bytes are copied out before std::free
    // releases it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes b(buffer, buffer + length);
    std::free(buffer);
    // Writes the claimed height at i + 5 and width at i + 7 of the progressive frame header,
    // big-endian.
    for (size_t i = 0; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC2) {
            b[i + 5] = static_cast<BYTE>(height >> 8);
            b[i + 6] = static_cast<BYTE>(height);
            b[i + 7] = static_cast<BYTE>(width >> 8);
            b[i + 8] = static_cast<BYTE>(width);
            break;
        }
    }
    return b;
}

// Files of a few dozen bytes that claim pictures of up to 16384 x 4096
// fail before the decoder allocates for the pixels: either the picture
// would not fit the decode's memory, or the data cannot hold the pixels.
TEST(PictureHeaders, TinyFilesClaimingHugePicturesFailBeforeAllocating)
{
    struct Case {
        const char* name;
        Bytes file;
        int minWidth, minHeight;
        PictureStatus expected;
    };
    // 16384 x 4096 at 4 bytes a pixel needs 256 MiB and is refused as TooLarge, while 2048 x 2048
    // fails as Corrupt because the data cannot fill it. Asked for at least 800 x 480, the JPEG can
    // decode at 1/8, 2048 x 512, so it too fails as Corrupt.
    const Case cases[] = {
        {"gif 16384 x 4096", TinyGif(16384, 4096), 0, 0, PictureStatus::TooLarge},
        {"gif 2048 x 2048", TinyGif(2048, 2048), 0, 0, PictureStatus::Corrupt},
        {"png 16384 x 4096", TinyPng(16384, 4096), 0, 0, PictureStatus::TooLarge},
        {"png 2048 x 2048", TinyPng(2048, 2048), 0, 0, PictureStatus::Corrupt},
        {"jpeg 16384 x 4096", TinyProgressiveJpeg(16384, 4096), 0, 0, PictureStatus::TooLarge},
        {"jpeg 16384 x 4096 for the screen", TinyProgressiveJpeg(16384, 4096), 800, 480, PictureStatus::Corrupt},
        {"jpeg 2048 x 2048", TinyProgressiveJpeg(2048, 2048), 0, 0, PictureStatus::Corrupt},
    };
    const long before = PeakResidentBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), 1024u);
        platform::DecodeOptions options;
        options.minWidth = c.minWidth;
        options.minHeight = c.minHeight;
        platform::PictureInfo info;
        Picture p;
        EXPECT_EQ(c.expected, platform::DecodePicture(c.file.data(), c.file.size(), options, info, p));
        EXPECT_TRUE(p.pixels.empty());
        // The header itself is valid, so a header-only decode of the same file succeeds.
        options.headerOnly = true;
        EXPECT_EQ(PictureStatus::Ok, platform::DecodePicture(c.file.data(), c.file.size(), options, info, p));
    }
    // Allocating any claimed picture would have raised the peak far past 8 MiB.
    EXPECT_LT(PeakResidentBytes() - before, 8L * 1024 * 1024);
}

// A 197-byte PNG whose zTXt chunk claims 2 GB: refused, header-only or
// not, before anything is allocated for the chunk.
TEST(PictureHeaders, ChunkLongerThanTheFileIsRefused)
{
    Bytes file = PngHeader(1, 1);
    // 33 bytes of header, 8 of chunk length and type, 152 of data and a 4-byte CRC make 197; the
    // length field claims 0x7FFFFFF0.
    AddPngChunk(file, "zTXt", Bytes(152, 'x'), 0x7FFFFFF0u);
    EXPECT_EQ(file.size(), 197u);
    const long before = PeakResidentBytes();
    for (bool headerOnly : {true, false}) {
        platform::DecodeOptions options;
        options.headerOnly = headerOnly;
        platform::PictureInfo info;
        Picture p;
        EXPECT_EQ(PictureStatus::Corrupt, platform::DecodePicture(file.data(), file.size(), options, info, p));
    }
    EXPECT_LT(PeakResidentBytes() - before, 8L * 1024 * 1024);
}

// A photo cut short, or cut and closed with an end marker as a repair tool
// would, fails: libjpeg only warns and fills the rest with grey.
TEST(PictureHeaders, CutJpegFails)
{
    Picture noisy;
    // Random noise keeps the JPEG large, so half the file still cuts through pixel data.
    noisy.Allocate(256, 256);
    std::srand(3);
    for (std::uint32_t& px : noisy.pixels)
        px = 0xFF000000u | static_cast<std::uint32_t>(std::rand() & 0xFFFFFF);
    const Bytes file = MakeJpeg(noisy);
    platform::PictureInfo info;
    Picture p;
    ASSERT_EQ(PictureStatus::Ok, platform::DecodePicture(file.data(), file.size(), {}, info, p));
    Bytes half(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    Bytes closed = half;
    // FF D9 is the JPEG end-of-image marker.
    closed.insert(closed.end(), {0xFF, 0xD9});
    for (const Bytes& cut : {half, closed}) {
        EXPECT_EQ(PictureStatus::Corrupt, platform::DecodePicture(cut.data(), cut.size(), {}, info, p));
        EXPECT_TRUE(p.pixels.empty());
    }
}

// The smallest of 1/8 ... 8/8 whose size covers the one asked for.
TEST(PictureOps, ScaledJpegDecodeUsesTheDct)
{
    // For 256 x 128, 60 x 30 is not covered by 1/8 (32 x 16) but is by 2/8 (64 x 32). 200 x 10
    // needs 7/8 because 6/8 gives only 192 across.
    const Picture big = Quadrants(256, 128);
    const Bytes file = MakeJpeg(big);
    const struct {
        int minWidth, minHeight, width, height;
    } cases[] = {
        {60, 30, 64, 32},     // 2/8; 1/8 would not cover it
        {150, 70, 160, 80},   // 5/8
        {200, 10, 224, 112},  // 7/8, for the width
        {10, 100, 224, 112},  // 7/8, for the height
        {1, 1, 32, 16},       // 1/8
        {250, 120, 256, 128}, // whole
        {300, 200, 256, 128}, // never enlarged
    };
    for (const auto& c : cases) {
        platform::DecodeOptions options;
        options.minWidth = c.minWidth;
        options.minHeight = c.minHeight;
        platform::PictureInfo info;
        Picture p;
        ASSERT_EQ(PictureStatus::Ok, platform::DecodeJpeg(file.data(), file.size(), options, info, p));
        // info keeps the file's own width while the picture has the scaled one.
        EXPECT_EQ(256, info.width);
        EXPECT_EQ(c.width, p.width) << c.minWidth << " x " << c.minHeight;
        EXPECT_EQ(c.height, p.height) << c.minWidth << " x " << c.minHeight;
        ExpectQuadrants(p, big, 12);
    }
}

// ScalePicture's shrink written out plainly: each output pixel is the
// rounded mean of the source pixels it covers, first across, then down.
Picture PlainAreaAverage(const Picture& s, int w, int h)
{
    // mean takes a pixel accessor and a span from..to; an empty span counts as the one pixel at
    // from. Each byte, alpha included, is summed and rounded half up: pixels of 10 and 13 give (23
    // + 1) / 2 = 12.
    auto mean = [](auto at, int from, int to) {
        const int n = std::max(to - from, 1);
        std::uint32_t result = 0;
        for (int c = 0; c < 32; c += 8) {
            unsigned sum = 0;
            for (int k = from; k < from + n; ++k)
                sum += (at(k) >> c) & 0xFF;
            result |= ((sum + n / 2) / n) << c;
        }
        return result;
    };
    Picture across, out;
    across.Allocate(w, s.height);
    out.Allocate(w, h);
    // Column x covers source x * sw / w to (x + 1) * sw / w; shrinking 7 to 5 gives spans 0..1,
    // 1..2, 2..4, 4..5 and 5..7.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < w; ++x)
            across.At(x, y) = mean([&](int k) { return s.At(k, y); }, x * s.width / w, (x + 1) * s.width / w);
    // The second pass averages the across-pass rows the same way, so rounding happens twice, once
    // per direction.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.At(x, y) = mean([&](int k) { return across.At(x, k); }, y * s.height / h, (y + 1) * s.height / h);
    return out;
}

// Every span length the row kernels treat apart (1, 2, a few, beyond the
// exact multiply at 181), rows not a multiple of their vector width, and
// the full range of every channel.
TEST(PictureOps, ShrinkIsTheRoundedMeanOfTheCoveredPixels)
{
    // The sizes give spans of 1, 2 and a few pixels, 183 (366 to 2) and 5000 (5000 to 1), odd
    // widths, and an unchanged axis (7 x 9 to 5 x 9).
    const int sizes[][4] = {
        {1280, 720, 800, 450}, {101, 37, 33, 12}, {7, 9, 5, 9},   {9, 7, 9, 2},     {400, 3, 2, 1},
        {366, 366, 2, 2},      {5000, 2, 1, 1},   {2, 900, 1, 4}, {64, 64, 21, 11},
    };
    std::uint32_t seed = 12345;
    for (const auto& s : sizes) {
        Picture source;
        source.Allocate(s[0], s[1]);
        for (std::uint32_t& p : source.pixels) {
            // A linear congruential sequence; on odd seeds the word is used as it is, otherwise
            // its low three bytes are set to 255.
            seed = seed * 1664525u + 1013904223u;
            p = (seed & 1) ? seed : (seed | 0xFFFFFFu); // some channels at 255
        }
        // The flag must be carried into the result, as checked below.
        source.hasAlpha = true;
        Picture scaled;
        ASSERT_TRUE(platform::ScalePicture(source, s[2], s[3], scaled));
        const Picture expected = PlainAreaAverage(source, s[2], s[3]);
        EXPECT_EQ(expected.pixels, scaled.pixels) << s[0] << " x " << s[1] << " to " << s[2] << " x " << s[3];
        EXPECT_TRUE(scaled.hasAlpha);
        // In place gives the same.
        ASSERT_TRUE(platform::ScalePicture(source, s[2], s[3], source));
        EXPECT_EQ(expected.pixels, source.pixels);
    }
}

// Rotation and flip of a 200 x 100 picture through the bitmap operations.
TEST(PictureOps, RotateAndFlipMoveTheCorners)
{
    Picture p;
    // A black 200 x 100 picture with a different colour in each corner, so each corner's new place
    // shows the turn.
    p.Allocate(200, 100, 0xFF000000u);
    const std::uint32_t tl = 0xFFFF0000u, tr = 0xFF00FF00u, bl = 0xFF0000FFu, br = 0xFFFFFFFFu;
    p.At(0, 0) = tl;
    p.At(199, 0) = tr;
    p.At(0, 99) = bl;
    p.At(199, 99) = br;
    IBitmapImage* bitmap = platform::CreateBitmapImage(p, PixelFormat24bppRGB);
    IBasicBitmapOps* ops = nullptr;
    ASSERT_EQ(S_OK, bitmap->QueryInterface(IID_IBasicBitmapOps, reinterpret_cast<void**>(&ops)));

    struct Case {
        float angle;
        bool flip, flipX, flipY;
        int w, h;
        std::uint32_t corners[4]; // top-left, top-right, bottom-left, bottom-right
    };
    // A clockwise quarter turn brings the bottom-left corner to the top left, and -270 is the same
    // turn; 270 brings the top-right there. Flipping in x swaps left and right, in y top and
    // bottom, and both at once equal the half turn.
    const Case cases[] = {
        {90, false, false, false, 100, 200, {bl, tl, br, tr}},  {-270, false, false, false, 100, 200, {bl, tl, br, tr}},
        {180, false, false, false, 200, 100, {br, bl, tr, tl}}, {270, false, false, false, 100, 200, {tr, br, tl, bl}},
        {0, true, true, false, 200, 100, {tr, tl, br, bl}},     {0, true, false, true, 200, 100, {bl, br, tl, tr}},
        {0, true, true, true, 200, 100, {br, bl, tr, tl}},
    };
    for (const Case& c : cases) {
        IBitmapImage* out = nullptr;
        ASSERT_EQ(S_OK,
                  c.flip ? ops->Flip(c.flipX, c.flipY, &out) : ops->Rotate(c.angle, InterpolationHintDefault, &out));
        SIZE size{};
        out->GetSize(&size);
        EXPECT_EQ(c.w, size.cx);
        EXPECT_EQ(c.h, size.cy);
        IImage* image = nullptr;
        ASSERT_EQ(S_OK, out->QueryInterface(IID_IImage, reinterpret_cast<void**>(&image)));
        Picture r;
        ASSERT_EQ(PictureStatus::Ok, platform::PictureOfImage(image, r));
        EXPECT_EQ(c.corners[0], r.At(0, 0)) << c.angle;
        EXPECT_EQ(c.corners[1], r.At(c.w - 1, 0)) << c.angle;
        EXPECT_EQ(c.corners[2], r.At(0, c.h - 1)) << c.angle;
        EXPECT_EQ(c.corners[3], r.At(c.w - 1, c.h - 1)) << c.angle;
        image->Release();
        out->Release();
    }
    IBitmapImage* out = nullptr;
    // Only quarter turns are accepted; 45 gives E_INVALIDARG and leaves the output null.
    EXPECT_EQ(E_INVALIDARG, ops->Rotate(45, InterpolationHintDefault, &out));
    EXPECT_EQ(nullptr, out);
    ops->Release();
    bitmap->Release();
}

TEST(PictureOps, LockBitsWritesBackInTheLockedFormat)
{
    IImagingFactory* factory = platform::CreateImagingFactory();
    IBitmapImage* bitmap = nullptr;
    ASSERT_EQ(S_OK, factory->CreateNewBitmap(5, 3, PixelFormat16bppRGB565, &bitmap));
    BitmapData data{};
    const RECT part{1, 1, 4, 3};
    // The locked part is 3 x 2 pixels from (1, 1), in 24 bits though the bitmap is 565; while it
    // is held a second lock fails.
    ASSERT_EQ(S_OK, bitmap->LockBits(&part, ImageLockModeWrite, PixelFormat24bppRGB, &data));
    EXPECT_EQ(E_FAIL, bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data));
    EXPECT_EQ(12, data.Stride); // 3 pixels x 3 bytes, rows padded to 4
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            BYTE* q = static_cast<BYTE*>(data.Scan0) + y * data.Stride + x * 3;
            q[0] = 0x00; // blue
            q[1] = 0x00;
            q[2] = 0xFF; // red
        }
    // UnlockBits writes the red back in 565, so the whole read shows 0xF800 at (1, 1) and (3, 2)
    // inside the part and 0 at (0, 0) and (4, 2) outside it.
    ASSERT_EQ(S_OK, bitmap->UnlockBits(&data));
    ASSERT_EQ(S_OK, bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat16bppRGB565, &data));
    const WORD* px = static_cast<const WORD*>(data.Scan0);
    const int perRow = data.Stride / 2;
    EXPECT_EQ(0x0000, px[0]);
    EXPECT_EQ(0xF800, px[perRow + 1]);
    EXPECT_EQ(0xF800, px[2 * perRow + 3]);
    EXPECT_EQ(0x0000, px[2 * perRow + 4]);
    bitmap->UnlockBits(&data);
    const RECT outside{0, 0, 6, 3};
    // A right edge of 6 lies past the 5-pixel width.
    EXPECT_EQ(E_INVALIDARG, bitmap->LockBits(&outside, ImageLockModeRead, PixelFormat16bppRGB565, &data));
    bitmap->Release();
    factory->Release();
}

// Loading from files of the unit.
class ImagingFiles : public ::testing::Test {
protected:
    // The unit's NAND folder must exist before Write can create files in it.
    void SetUp() override { fs::create_directory(unit.Host("NAND")); }
    void Write(const std::string& name, const Bytes& b)
    {
        std::ofstream(unit.Host("NAND/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // Declared before root, so it is built first; root refers to it.
    TempUnit unit{"wren-imaging"};
    const std::string& root = unit.Root();
};

TEST_F(ImagingFiles, ShLoadDibitmapGivesTheBmpPixels)
{
    // The 8-bit palette BMP must come back as a 24-bit DIB; the PNG beside it checks that other
    // formats are refused.
    Write("q.bmp", MakeBmp(Quadrants(), 8));
    Write("q.png", MakePngAs(Quadrants(), PNG_FORMAT_RGB));
    HBITMAP dib = SHLoadDIBitmap(u"\\NAND\\q.bmp");
    ASSERT_NE(nullptr, dib);
    DIBSECTION ds{};
    ASSERT_NE(0, GetObject(dib, sizeof ds, &ds));
    EXPECT_EQ(kW, ds.dsBm.bmWidth);
    EXPECT_EQ(kH, ds.dsBm.bmHeight);
    EXPECT_EQ(24, ds.dsBm.bmBitsPixel);
    auto surface = platform::LookupGdiObject<platform::BitmapObject>(dib)->Pixels();
    EXPECT_EQ(RGB(255, 0, 0), platform::ReadPixel(*surface, 1, 1));
    EXPECT_EQ(RGB(255, 255, 255), platform::ReadPixel(*surface, kW - 1, kH - 1));
    DeleteObject(dib);

    SetLastError(0);
    EXPECT_EQ(nullptr, SHLoadDIBitmap(u"\\NAND\\missing.bmp"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    // A PNG is refused with ERROR_BAD_FORMAT.
    EXPECT_EQ(nullptr, SHLoadDIBitmap(u"\\NAND\\q.png"));
    EXPECT_EQ(ERROR_BAD_FORMAT, GetLastError());
}

// The file's headers are checked at the load, its pixels decoded at their
// first use: a file cut short is refused at once; one that goes before its
// picture is first used leaves the picture black, and one replaced by
// another of the same size shows the new one.
TEST_F(ImagingFiles, ShLoadDibitmapChecksTheFileNowAndDecodesItAtFirstUse)
{
    const Bytes file = MakeBmp(Quadrants(), 24);
    // One byte short with 48-pixel rows, which have no padding, loses pixel data, so the load
    // fails at once with ERROR_INVALID_DATA.
    Write("cut.bmp", Bytes(file.begin(), file.end() - 1));
    SetLastError(0);
    EXPECT_EQ(nullptr, SHLoadDIBitmap(u"\\NAND\\cut.bmp"));
    EXPECT_EQ(ERROR_INVALID_DATA, GetLastError());

    // Selecting the bitmap and reading a pixel is its first use, the moment the file's pixels are
    // decoded.
    auto firstPixel = [](HBITMAP dib) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib);
        const COLORREF pixel = GetPixel(dc, 1, 1);
        SelectObject(dc, old);
        DeleteDC(dc);
        return pixel;
    };
    Write("q.bmp", file);
    HBITMAP gone = SHLoadDIBitmap(u"\\NAND\\q.bmp");
    ASSERT_NE(nullptr, gone);
    // The file goes after the load but before any use, so the read finds nothing to decode and
    // gives black.
    fs::remove(unit.Host("NAND/q.bmp"));
    EXPECT_EQ(RGB(0, 0, 0), firstPixel(gone));
    DeleteObject(gone);

    Write("q.bmp", file);
    HBITMAP replaced = SHLoadDIBitmap(u"\\NAND\\q.bmp");
    ASSERT_NE(nullptr, replaced);
    Picture green = Quadrants();
    std::fill(green.pixels.begin(), green.pixels.end(), 0xFF00FF00u);
    Write("q.bmp", MakeBmp(green, 24));
    EXPECT_EQ(RGB(0, 255, 0), firstPixel(replaced));
    Write("q.bmp", file);
    EXPECT_EQ(RGB(0, 255, 0), firstPixel(replaced)) << "decoded once, then kept";
    DeleteObject(replaced);
}

// The 24-bit DIB holds the decoded pixels for every BMP kind, also with a
// width whose rows are padded and with rows stored top down.
TEST_F(ImagingFiles, ShLoadDibitmapHoldsEveryPixelOfEachBmpKind)
{
    struct Case {
        const char* what;
        Bytes file;
    };
    // 51 x 33: 24-bit rows of 153 bytes pad to 156 and 4-bit rows of 26 bytes to 28, so each of
    // these kinds carries padding.
    const Picture odd = Quadrants(kW + 3, kH + 1);
    const Case cases[] = {
        {"1 bit", MakeBmp(Quadrants(kW + 3, kH + 1, 2), 1)},
        {"4 bits", MakeBmp(odd, 4)},
        {"8 bits, top down", MakeBmp(odd, 8, true)},
        {"16 bits 565", MakeBmp(odd, 16, false, true)},
        {"24 bits", MakeBmp(odd, 24)},
        {"24 bits, top down", MakeBmp(odd, 24, true)},
        {"32 bits", MakeBmp(odd, 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("k.bmp", c.file);
        platform::PictureInfo info;
        Picture expected;
        ASSERT_EQ(PictureStatus::Ok,
                  platform::DecodeBmp(c.file.data(), c.file.size(), platform::DecodeOptions{}, info, expected));
        HBITMAP dib = SHLoadDIBitmap(u"\\NAND\\k.bmp");
        ASSERT_NE(nullptr, dib);
        auto surface = platform::LookupGdiObject<platform::BitmapObject>(dib)->Pixels();
        ASSERT_EQ(expected.width, surface->width);
        ASSERT_EQ(expected.height, surface->height);
        int wrong = 0;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                const std::uint32_t p = expected.At(x, y);
                // ReadPixel returns a COLORREF, so the ARGB word's red, green and blue are rebuilt
                // with RGB for the comparison.
                wrong += platform::ReadPixel(*surface, x, y) != RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        EXPECT_EQ(0, wrong);
        DeleteObject(dib);
    }
}

// A 24-bit BMP picture copied into an RGB565 surface gives the pixels the
// conversion gives, from its RGB565 form after the first copy; the form no
// longer stands for the picture once it is drawn on or its pixels are
// handed out, and copies show what was changed.
TEST_F(ImagingFiles, ShLoadDibitmapCopiesIntoRgb565WhatItsPixelsAre)
{
    const int w = kW + 3, h = kH + 1;
    Picture varied;
    varied.Allocate(w, h);
    // Multiplying the index by a fixed odd constant scatters the colours, so neighbouring pixels
    // differ and a misplaced or wrongly converted pixel shows.
    for (std::size_t i = 0; i < varied.pixels.size(); ++i)
        varied.pixels[i] = 0xFF000000u | ((static_cast<std::uint32_t>(i) * 2654435761u) & 0xFFFFFFu);
    Write("v.bmp", MakeBmp(varied, 24));
    HBITMAP target = CreateBitmap(w, h, 1, 16, nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldTarget = SelectObject(to, target);
    // copied blits the DIB through a fresh memory DC into the 16-bit target and returns its words
    // row by row; converted reads the DIB's own pixels and converts each with ToRgb565. Every
    // check expects the two to agree.
    const auto copied = [&](HBITMAP dib) {
        HDC from = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(from, dib);
        BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
        SelectObject(from, old);
        DeleteDC(from);
        auto s = platform::LookupGdiObject<platform::BitmapObject>(target)->Pixels();
        std::vector<WORD> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(reinterpret_cast<const WORD*>(s->Row(y))[x]);
        return out;
    };
    const auto converted = [&](HBITMAP dib) {
        auto s = platform::LookupGdiObject<platform::BitmapObject>(dib)->Pixels();
        std::vector<WORD> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(platform::ToRgb565(platform::ReadPixel(*s, x, y)));
        return out;
    };

    HBITMAP drawnOn = SHLoadDIBitmap(u"\\NAND\\v.bmp");
    ASSERT_NE(nullptr, drawnOn);
    const std::vector<WORD> expected = converted(drawnOn);
    EXPECT_EQ(expected, copied(drawnOn)) << "the first copy";
    auto surface = platform::LookupGdiObject<platform::BitmapObject>(drawnOn)->Pixels();
    // After the first copy the picture holds an RGB565 form, from which the second copy is drawn.
    EXPECT_NE(nullptr, platform::Rgb565CopyOf(*surface));
    EXPECT_EQ(expected, copied(drawnOn)) << "from the RGB565 form";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, drawnOn);
    // Drawing on the picture through a DC drops the form, and the next copy shows the blue pixel
    // (1, 1), index w + 1, as 0x001F.
    SetPixel(dc, 1, 1, RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(nullptr, platform::Rgb565CopyOf(*surface));
    EXPECT_EQ(0x001F, copied(drawnOn)[w + 1]);
    EXPECT_EQ(converted(drawnOn), copied(drawnOn));
    DeleteObject(drawnOn);

    HBITMAP handedOut = SHLoadDIBitmap(u"\\NAND\\v.bmp");
    ASSERT_NE(nullptr, handedOut);
    EXPECT_EQ(expected, copied(handedOut));
    DIBSECTION ds{};
    ASSERT_EQ(static_cast<int>(sizeof ds), GetObject(handedOut, sizeof ds, &ds));
    ASSERT_NE(nullptr, ds.dsBm.bmBits);
    // In a bottom-up DIB, positive height, the top row lies last in memory, (h - 1) rows of
    // bmWidthBytes in. Blue written there after GetObject handed out the bits must show in the
    // next copy as 0x001F at index 0.
    BYTE* first = static_cast<BYTE*>(ds.dsBm.bmBits) + (ds.dsBmih.biHeight > 0 ? (h - 1) * ds.dsBm.bmWidthBytes : 0);
    first[0] = 0xFF; // blue
    first[1] = 0x00;
    first[2] = 0x00;
    EXPECT_EQ(0x001F, copied(handedOut)[0]);
    EXPECT_EQ(converted(handedOut), copied(handedOut));
    DeleteObject(handedOut);

    SelectObject(to, oldTarget);
    DeleteDC(to);
    DeleteObject(target);
}

TEST_F(ImagingFiles, DibOfAFileIsFittedAndTurned)
{
    Write("q.jpg", MakeJpeg(Quadrants(400, 200)));
    // Turned clockwise the 400 x 200 picture is 200 x 400; fitted into 100 x 100 it is 50 x 100.
    HBITMAP dib = platform::LoadPictureAsDib565(u"\\NAND\\q.jpg", 100, 100, true, 90);
    ASSERT_NE(nullptr, dib);
    auto surface = platform::LookupGdiObject<platform::BitmapObject>(dib)->Pixels();
    EXPECT_EQ(50, surface->width);
    EXPECT_EQ(100, surface->height);
    // 16 bits a pixel: pixel (5, 5) is 2 * 5 bytes into row 5. FromRgb565 gives a COLORREF, so the
    // alpha byte is set before Near compares all four bytes.
    EXPECT_EQ(16, surface->bitsPerPixel);
    // The bottom-left (blue) quadrant now sits at the top left.
    EXPECT_TRUE(Near(platform::FromRgb565(*reinterpret_cast<WORD*>(surface->Row(5) + 2 * 5)) | 0xFF000000u, 0xFFFF0000u,
                     16)); // COLORREF 0x00BBGGRR: blue reads as 0xFF0000
    DeleteObject(dib);
    // A missing file gives a null bitmap.
    EXPECT_EQ(nullptr, platform::LoadPictureAsDib565(u"\\NAND\\none.jpg", 10, 10));
}

TEST_F(ImagingFiles, DrawPlacesTheSourceRectangleUnmirrored)
{
    Write("q.png", MakePngAs(Quadrants(), PNG_FORMAT_RGB));
    IImagingFactory* factory = nullptr;
    ASSERT_EQ(S_OK,
              CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                               reinterpret_cast<void**>(&factory)));
    IImage* image = nullptr;
    ASSERT_EQ(S_OK, factory->CreateImageFromFile(u"\\NAND\\q.png", &image));
    IImage* missing = nullptr;
    EXPECT_TRUE(FAILED(factory->CreateImageFromFile(u"\\NAND\\none.png", &missing)));
    EXPECT_EQ(nullptr, missing);

    void* bits = nullptr;
    Picture black;
    black.Allocate(100, 60);
    HBITMAP target = platform::PictureToDib565(black, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    auto surface = platform::LookupGdiObject<platform::BitmapObject>(target)->surface;

    // Whole picture at (10, 10), its own size.
    const RECT whole{10, 10, 10 + kW, 10 + kH};
    // A null source rectangle draws the whole picture into whole at its own size, so no scaling
    // blurs the corners; (9, 10), just left of it, stays black.
    ASSERT_EQ(S_OK, image->Draw(dc, &whole, nullptr));
    EXPECT_EQ(RGB(255, 0, 0), platform::ReadPixel(*surface, 10, 10));
    EXPECT_EQ(RGB(255, 255, 255), platform::ReadPixel(*surface, 10 + kW - 1, 10 + kH - 1));
    EXPECT_EQ(RGB(0, 0, 0), platform::ReadPixel(*surface, 9, 10));

    // The bottom-right quadrant (in hundredths of a mm) stretched to 20 x 20 at (70, 30).
    SIZE phys{};
    image->GetPhysicalDimension(&phys);
    // The source rectangle is in the picture's physical units, so half of GetPhysicalDimension
    // marks the white bottom-right quadrant. Drawn into 70..90 by 30..50, (89, 49) is its last
    // pixel and (90, 49) lies outside.
    const RECT src{phys.cx / 2, phys.cy / 2, phys.cx, phys.cy};
    const RECT dst{70, 30, 90, 50};
    ASSERT_EQ(S_OK, image->Draw(dc, &dst, &src));
    EXPECT_EQ(RGB(255, 255, 255), platform::ReadPixel(*surface, 70, 30));
    EXPECT_EQ(RGB(255, 255, 255), platform::ReadPixel(*surface, 89, 49));
    EXPECT_EQ(RGB(0, 0, 0), platform::ReadPixel(*surface, 90, 49));

    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    image->Release();
    factory->Release();
}

// A BMP file image reads its headers when it is made (a file cut short is
// refused then, as any damaged file) and its pixels at their first use:
// drawn at its own size into an RGB565 surface it gives the 565 form of its
// decode, for every kind of BMP, at its first draw (straight from the file)
// and later ones; its decoded pixels are the decode's. A file
// gone before that first use, or replaced by a picture of another size, is
// not drawn; one replaced by another of the same size shows the new one.
TEST_F(ImagingFiles, BmpFileImageReadsItsPixelsAtTheirFirstUse)
{
    IImagingFactory* factory = platform::CreateImagingFactory();
    ASSERT_NE(nullptr, factory);
    const Picture odd = Quadrants(kW + 3, kH + 1);
    Picture green = odd;
    std::fill(green.pixels.begin(), green.pixels.end(), 0xFF00FF00u);
    // Draws the image at its own size into a black RGB565 surface: the
    // result and the surface's words, row after row.
    auto draw = [&](IImage* image, std::vector<WORD>& words) {
        Picture black;
        black.Allocate(odd.width, odd.height);
        void* bits = nullptr;
        HBITMAP target = platform::PictureToDib565(black, &bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, target);
        const RECT whole{0, 0, odd.width, odd.height};
        const HRESULT hr = image->Draw(dc, &whole, nullptr);
        // The target's rows are 2 bytes a pixel rounded up to 4: 51 pixels give 102 bytes padded
        // to 104.
        const size_t stride = (static_cast<size_t>(odd.width) * 2 + 3) & ~size_t{3};
        words.clear();
        for (int y = 0; y < odd.height; ++y) {
            const WORD* row = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(bits) + stride * y);
            words.insert(words.end(), row, row + odd.width);
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(target);
        return hr;
    };
    auto rgb565 = [](const Picture& p) {
        std::vector<WORD> words;
        for (std::uint32_t px : p.pixels)
            words.push_back(platform::ArgbTo565(px));
        return words;
    };
    std::vector<WORD> words;
    // Each kind is drawn twice, the first draw reading the file itself and the second what the
    // first left. Both must equal the 565 form of the decode, and PictureOfImage must then give
    // the decoded pixels.
    for (const auto& [what, file] :
         {std::pair{"24 bits", MakeBmp(odd, 24)}, std::pair{"24 bits, top down", MakeBmp(odd, 24, true)},
          std::pair{"8 bits", MakeBmp(odd, 8)}, std::pair{"16 bits 565", MakeBmp(odd, 16, false, true)}}) {
        SCOPED_TRACE(what);
        Write("k.bmp", file);
        IImage* image = nullptr;
        ASSERT_EQ(S_OK, factory->CreateImageFromFile(u"\\NAND\\k.bmp", &image));
        platform::PictureInfo info;
        Picture decoded;
        ASSERT_EQ(PictureStatus::Ok,
                  platform::DecodeBmp(file.data(), file.size(), platform::DecodeOptions{}, info, decoded));
        for (const char* which : {"the first draw", "a later one"}) {
            EXPECT_EQ(S_OK, draw(image, words)) << which;
            EXPECT_TRUE(words == rgb565(decoded)) << which;
        }
        Picture pixels;
        ASSERT_EQ(PictureStatus::Ok, platform::PictureOfImage(image, pixels));
        EXPECT_TRUE(pixels.pixels == decoded.pixels);
        image->Release();
    }

    const Bytes file = MakeBmp(odd, 24);
    // Four bytes off the end remove the last row's 3 padding bytes and one pixel byte; the header
    // check at creation refuses the file.
    Write("cut.bmp", Bytes(file.begin(), file.end() - 4));
    IImage* image = nullptr;
    EXPECT_TRUE(FAILED(factory->CreateImageFromFile(u"\\NAND\\cut.bmp", &image)));
    const std::vector<WORD> black(static_cast<size_t>(odd.width) * odd.height, 0);
    struct Change {
        const char* what;
        std::function<void()> change;
        HRESULT drawn;
        std::vector<WORD> words;
    };
    // Each change comes after the image was made and before its first draw. A missing file, or a
    // 48 x 32 one in place of 51 x 33, gives E_FAIL and leaves the surface black; a same-size
    // green one draws green.
    const Change changes[] = {
        {"gone", [&] { fs::remove(unit.Host("NAND/k.bmp")); }, E_FAIL, black},
        {"another size", [&] { Write("k.bmp", MakeBmp(Quadrants(), 24)); }, E_FAIL, black},
        {"the same size", [&] { Write("k.bmp", MakeBmp(green, 24)); }, S_OK, rgb565(green)},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Write("k.bmp", file);
        ASSERT_EQ(S_OK, factory->CreateImageFromFile(u"\\NAND\\k.bmp", &image));
        c.change();
        EXPECT_EQ(c.drawn, draw(image, words));
        EXPECT_TRUE(words == c.words);
        image->Release();
    }
    factory->Release();
}

// The C heap's bytes in use now.
std::size_t HeapInUse()
{
    // glibc's mallinfo2: uordblks counts bytes in use in the ordinary heap and hblkhd those in
    // separately mapped blocks, so their sum is the heap in use.
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// A picture's RGB565 form lives as long as its pixels, past the screens it
// was first copied into: it lies on pages of its own, so that the screens'
// buffers, once gone, give their memory back whole and none of it stays held
// for the form.
TEST_F(ImagingFiles, APicturesRgb565FormKeepsNoPageOfTheScreensBuffers)
{
    // 400 x 200 at 2 bytes a pixel is 160,000 bytes. Each screen buffer is 800 x 480 x 2 bytes,
    // and three of them, 2,304,000 bytes, span more than one 2 MiB huge page.
    constexpr int kWide = 400, kHigh = 200; // its RGB565 form: 160,000 bytes
    constexpr std::size_t kScreenBytes = 768000;
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    Write("wide.bmp", MakeBmp(Quadrants(kWide, kHigh), 24));
    HBITMAP picture = SHLoadDIBitmap(u"\\NAND\\wide.bmp");
    ASSERT_NE(nullptr, picture);
    HBITMAP corner = CreateBitmap(16, 16, 1, 16, nullptr);
    HDC to = CreateCompatibleDC(nullptr), from = CreateCompatibleDC(nullptr);
    HGDIOBJ oldTo = SelectObject(to, corner), oldFrom = SelectObject(from, picture);
    ASSERT_NE(nullptr, platform::ScreenSurface());
    std::uintptr_t first = 0, end = 0;
    {
        // Three screens side by side reach past a huge page.
        platform::PageBuffer a(kScreenBytes), b(kScreenBytes), c(kScreenBytes);
        first = reinterpret_cast<std::uintptr_t>(std::min({a.data(), b.data(), c.data()}));
        end = reinterpret_cast<std::uintptr_t>(std::max({a.data(), b.data(), c.data()})) + kScreenBytes;
        // The first blit into a 16-bit surface makes the picture's RGB565 form while the three
        // buffers are still held.
        ASSERT_TRUE(BitBlt(to, 0, 0, 16, 16, from, 0, 0, SRCCOPY));
        ASSERT_NE(nullptr,
                  platform::Rgb565CopyOf(*platform::LookupGdiObject<platform::BitmapObject>(picture)->Pixels()));
    }
    // Rounds the lowest buffer address up to a 2 MiB boundary: a first of 0x1F0000 gives 0x200000.
    // From there to the buffers' end no page may still be resident once they are freed.
    const std::uintptr_t boundary = (first + kHugePage - 1) / kHugePage * kHugePage;
    ASSERT_LT(boundary, end);
    EXPECT_EQ(0u, testmem::ResidentPages(reinterpret_cast<const void*>(boundary), end - boundary));
    SelectObject(to, oldTo);
    SelectObject(from, oldFrom);
    DeleteDC(to);
    DeleteDC(from);
    DeleteObject(corner);
    DeleteObject(picture);
}

// A file image decoded whole keeps that decode for every later use, and
// not the file's bytes beside it (for a BMP as large as the picture): its
// memory is the decode's, and its draws are those of the decode.
TEST_F(ImagingFiles, AFileImageDecodedWholeKeepsNoCopyOfItsFile)
{
    constexpr int kSide = 512;
    const Picture quadrants = Quadrants(kSide, kSide);
    // 512 x 512 words make a 1 MiB decode. The 24-bit file is 786,486 bytes, far above the 64 KiB
    // slack, so keeping the file beside the decode would break the heap bound.
    const std::size_t decodeBytes = quadrants.pixels.size() * sizeof(std::uint32_t);
    constexpr std::size_t kSlack = 64 * 1024;
    IImagingFactory* factory = platform::CreateImagingFactory();
    ASSERT_NE(nullptr, factory);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {{"bmp24", MakeBmp(quadrants, 24)}, {"bmp32", MakeBmp(quadrants, 32)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.file.size(), kSlack);
        Write("big.bmp", c.file);
        platform::PictureInfo info;
        Picture expected;
        ASSERT_EQ(PictureStatus::Ok,
                  platform::DecodeBmp(c.file.data(), c.file.size(), platform::DecodeOptions{}, info, expected));
        const std::size_t before = HeapInUse();
        IImage* image = nullptr;
        ASSERT_EQ(S_OK, factory->CreateImageFromFile(u"\\NAND\\big.bmp", &image));
        {
            Picture pixels;
            ASSERT_EQ(PictureStatus::Ok, platform::PictureOfImage(image, pixels));
            EXPECT_TRUE(pixels.pixels == expected.pixels);
        }
        // Allows the decode plus the slack; a retained file buffer of either size would go past
        // it.
        EXPECT_LE(HeapInUse(), before + decodeBytes + kSlack);
        // Read again later, from the kept decode.
        Picture again;
        ASSERT_EQ(PictureStatus::Ok, platform::PictureOfImage(image, again));
        EXPECT_TRUE(again.pixels == expected.pixels);
        image->Release();
    }
    factory->Release();
}

TEST_F(ImagingFiles, EncodedCaptureDecodesBack)
{
    // 4 bytes a pixel, B, G, R and a zero fourth byte, in 256-byte rows, the stride passed below.
    std::vector<BYTE> frame(64 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            BYTE* q = &frame[(y * 64 + x) * 4];
            q[0] = x < 32 ? 0xFF : 0; // blue on the left, red on the right
            q[2] = x < 32 ? 0 : 0xFF;
        }
    ASSERT_TRUE(platform::EncodeJpegFile(u"\\NAND\\cap.jpg", frame.data(), 64, 32, 64 * 4, 32, 90));
    std::vector<BYTE> bytes;
    ASSERT_EQ(PictureStatus::Ok, platform::ReadPictureFile(u"\\NAND\\cap.jpg", bytes));
    platform::PictureInfo info;
    Picture p;
    ASSERT_EQ(PictureStatus::Ok, platform::DecodePicture(bytes.data(), bytes.size(), {}, info, p));
    EXPECT_EQ(platform::PictureFormat::Jpeg, info.format);
    // JPEG carries no alpha, so the decode is opaque: (8, 16) is blue, 0xFF0000FF in ARGB, and
    // (56, 16) red, each within 12 per channel.
    EXPECT_TRUE(Near(p.At(8, 16), 0xFF0000FFu, 12));
    EXPECT_TRUE(Near(p.At(56, 16), 0xFFFF0000u, 12));
}

} // namespace
