/*
 * Builds small four-quadrant pictures in memory, writes them as BMP, PNG, JPEG and GIF files under
 * a temporary unit's \NAND\Wren\Images, and checks the image library by reading pixels back
 * through GDI. The encoders give known bytes, and the pixel checks sample the centre of each
 * quadrant with a colour tolerance, so lossy or reduced-depth decodes still pass. The fixture
 * creates the image folder before each test and calls IxImageCacheShutdown after it. The tests
 * cover case-insensitive sharing and reference counts in the bitmap and imaging caches, the keep
 * limit and when a kept bitmap is reloaded, decoding, scaling, fitting, turning, drawing, DIB
 * creation, failures and the preloader.
 */
#include "Lib_cpp/image/Bitmap.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/base/Clock.h"
#include "platform/gfx/Picture.h"
#include "platform/unit/Unit.h"

#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <png.h>

namespace fs = std::filesystem;
using platform::Picture;
using Bytes = std::vector<BYTE>;

namespace {

// The test picture: four quadrants, wider than high so that a turn shows.
constexpr int kW = 40, kH = 20;
// The words are 0xAARRGGBB, one per quadrant in Quadrant's index order: top-left red, top-right
// green, bottom-left blue, bottom-right white.
const std::uint32_t kColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
// The same colours as COLORREFs, so that GetPixel results can be compared; ExpectQuadrants indexes
// this by the colour expected at each place.
const COLORREF kRefs[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};

// Bit 0 of the index is the right half and bit 1 the bottom half. For 40 x 20, (25, 5) gives 1 and
// (5, 15) gives 2. The halves split at w / 2, so an odd width puts its middle column on the right.
int Quadrant(int x, int y, int w, int h)
{
    return (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0);
}

// Each pixel gets its quadrant's colour; the default 40 x 20 is the size the other tests expect.
Picture Quadrants(int w = kW, int h = kH)
{
    Picture p;
    p.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = kColours[Quadrant(x, y, w, h)];
    return p;
}

// BMP header fields are little-endian, so the low byte goes first.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 24-bit bottom-up BMP.
Bytes MakeBmp(const Picture& p)
{
    // BMP rows are padded to a multiple of four bytes. Width 40 gives 120 bytes with no padding,
    // width 20 gives 60, and a width of 41 would give 123, rounded up to 124.
    const std::uint32_t stride = (static_cast<std::uint32_t>(p.width) * 3 + 3) & ~3u;
    Bytes b{'B', 'M'};
    // The file size is the 54-byte header (14 file bytes plus 40 info bytes) plus the rows. For 40
    // x 20 that is 54 + 120 * 20 = 2454.
    Put32(b, 54 + stride * static_cast<std::uint32_t>(p.height));
    // Two reserved 16-bit fields, written as one zero word.
    Put32(b, 0);
    // The offset of the pixel data, which comes straight after the header.
    Put32(b, 54);
    // The size of the info header that follows.
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(p.width));
    // A positive height marks the rows as stored bottom-up.
    Put32(b, static_cast<std::uint32_t>(p.height));
    // One plane, then 24 bits per pixel.
    Put16(b, 1);
    Put16(b, 24);
    // These are compression, image size, the two resolutions and the two palette counts, all zero:
    // uncompressed with no palette.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    // A positive height means the bottom row is stored first, so rows are written from the last to
    // the first.
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.At(x, y);
            // The pixel is stored in blue, green, red order: the low byte of 0xAARRGGBB is blue,
            // and alpha is dropped.
            b.push_back(static_cast<BYTE>(c));
            b.push_back(static_cast<BYTE>(c >> 8));
            b.push_back(static_cast<BYTE>(c >> 16));
        }
        // Zero padding up to the stride.
        b.resize(b.size() + (stride - static_cast<std::uint32_t>(p.width) * 3), 0);
    }
    return b;
}

Bytes MakePng(const Picture& p)
{
    // This is libpng's simplified write API. The first call, with a null buffer, only reports the
    // size needed; the second fills the buffer.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_BGRA; // 0xAARRGGBB words in memory order on little-endian
    png_alloc_size_t size = 0;
    // Row stride 0 lets libpng work out the stride from the width and format.
    png_image_write_to_memory(&image, nullptr, &size, 0, p.pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, p.pixels.data(), 0, nullptr);
    // The second call can report fewer bytes than the first estimate, so the vector is cut to what
    // was written.
    out.resize(size);
    return out;
}

// giflib's output callback. It appends each chunk to the Bytes passed as user data to EGifOpen,
// and returning the full length tells giflib the write succeeded.
int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// The quadrant picture only (a four-colour palette).
Bytes MakeGif(int w, int h)
{
    // Palette index i holds kColours[i], so writing each pixel's quadrant index decodes to that
    // quadrant's colour.
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(kColours[i] >> 16),
                                  static_cast<GifByteType>(kColours[i] >> 8), static_cast<GifByteType>(kColours[i])};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // A colour resolution of 2 bits covers the four entries. Background index 0 is used, and the
    // map is the global colour map.
    EGifPutScreenDesc(gif, w, h, 2, 0, map);
    // One image covers the whole screen, not interlaced, with no local map, so the global map
    // applies.
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            line[static_cast<size_t>(x)] = static_cast<GifPixelType>(Quadrant(x, y, w, h));
        // One row of palette indices is written per call.
        EGifPutLine(gif, line.data(), w);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes MakeJpeg(const Picture& p)
{
    Bytes out;
    // Quality 95 on the 0 to 100 scale. JPEG stays lossy, which is why pixel checks go through
    // Near.
    platform::EncodeJpeg(p, 95, out);
    return out;
}

// Each channel may differ by up to the tolerance. This absorbs JPEG loss and the rounding of
// 16-bit RGB565 decodes, where 5-bit red or blue is off by at most 7 levels.
bool Near(COLORREF a, COLORREF b, int tolerance = 40)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Reads pixels of a bitmap through a memory DC.
class BitmapReader {
public:
    // GetPixel needs the bitmap selected into a DC. A GDI bitmap can be selected into only one DC
    // at a time, so a reader must be destroyed before its bitmap is released or deleted, which is
    // why the tests scope it in a block.
    explicit BitmapReader(HBITMAP bitmap) : m_dc(CreateCompatibleDC(nullptr)), m_old(SelectObject(m_dc, bitmap)) {}
    ~BitmapReader()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The absolute height gives the row count even when a top-down bitmap reports a negative height.
SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}

// Colour at the centre of quadrant q of a w x h picture read by `at`.
template <class F> void ExpectQuadrants(int w, int h, F at, const int (&order)[4] = {0, 1, 2, 3})
{
    // The centre of each quadrant is at a quarter or three quarters of each side. For 40 x 20 that
    // is (10,5), (30,5), (10,15) and (30,15). order[q] names which colour should appear at place
    // q.
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2 ? 3 : 1) * w / 4, y = (q / 2 ? 3 : 1) * h / 4;
        const COLORREF c = at(x, y);
        EXPECT_TRUE(Near(c, kRefs[order[q]])) << "quadrant " << q << ": " << std::hex << c;
    }
}

// Draws an image into a 24-bit section of its size and checks the quadrants.
void ExpectImageQuadrants(IImage* image, const int (&order)[4] = {0, 1, 2, 3})
{
    // With a null source and 24 bits, IxCreateDib makes a section of the image's size, selected
    // into a new DC. The old object it returns is put back before the DC is deleted.
    SIZE size{};
    ASSERT_TRUE(IxGetImageSize(image, &size));
    int bits = 24, w = size.cx, h = size.cy;
    HBITMAP section = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    ASSERT_TRUE(IxCreateDib(nullptr, &bits, &w, &h, &section, nullptr, &dc, &old));
    RECT all{0, 0, w, h};
    ASSERT_TRUE(IxDrawImage(image, dc, &all, nullptr));
    ExpectQuadrants(
        w, h, [&](int x, int y) { return GetPixel(dc, x, y); }, order);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
}

// Answers only the kind of the last recorded library error, which tests compare against IXERR_
// values.
DWORD LastKind()
{
    IxLastError e{};
    IxGetLastError(&e);
    return e.kind;
}

class BitmapTest : public ::testing::Test {
protected:
    // The unit maps its paths to a host folder, and this folder must exist before Write creates
    // files in it.
    void SetUp() override { fs::create_directories(m_unit.Host("NAND/Wren/Images")); }
    void TearDown() override { IxImageCacheShutdown(); }
    // Writes a file under \NAND\Wren\Images and answers its unit path.
    std::u16string Write(const std::string& name, const Bytes& bytes)
    {
        // The file is written on the host side, and the unit path for the same file is returned.
        std::ofstream(m_unit.Host("NAND/Wren/Images/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Widening each char only works for ASCII names, which is all the tests use.
        return u"\\NAND\\Wren\\Images\\" + std::u16string(name.begin(), name.end());
    }

    // A temporary unit named "pavo-bitmap" holds the test files.
    TempUnit m_unit{"pavo-bitmap"};
};

TEST_F(BitmapTest, PathsDifferingInCaseShareOneBitmapFreedAtTheLastRelease)
{
    Write("a.bmp", MakeBmp(Quadrants()));
    HBITMAP first = IxBitmapCache::Acquire(u"\\NAND\\Wren\\Images\\a.bmp");
    // The path differs only in case, so the cache returns the very same handle.
    HBITMAP second = IxBitmapCache::Acquire(u"\\NAND\\WREN\\IMAGES\\A.BMP");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, IxBitmapCache::GetRefCount(first));

    IxBitmapCache::Release(first);
    EXPECT_EQ(1, IxBitmapCache::GetRefCount(first));
    // After one of the two releases, the GDI object still exists.
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(first));
    IxBitmapCache::Release(second);
    EXPECT_EQ(0, IxBitmapCache::GetRefCount(first));
    // GetObjectType answers 0 for a handle that has been deleted, so this shows that the last
    // release freed the bitmap.
    EXPECT_EQ(0u, GetObjectType(first));

    // A bitmap the cache never held is deleted at once.
    HBITMAP loose = IxLoadDib(u"\\NAND\\Wren\\Images\\a.bmp");
    ASSERT_NE(nullptr, loose);
    IxBitmapCache::Release(loose);
    EXPECT_EQ(0u, GetObjectType(loose));
}

// With a keep limit, released bitmaps stay for the next holder, the least
// recently released going first when the limit is reached.
TEST_F(BitmapTest, ReleasedBitmapsAreKeptWithinTheLimitOldestFirstOut)
{
    // Three files of equal size, so each bitmap costs the same number of kept bytes.
    const std::u16string paths[3] = {Write("k0.bmp", MakeBmp(Quadrants())), Write("k1.bmp", MakeBmp(Quadrants())),
                                     Write("k2.bmp", MakeBmp(Quadrants()))};
    HBITMAP held[3];
    for (int i = 0; i < 3; ++i)
        held[i] = IxBitmapCache::Acquire(paths[i].c_str());
    BITMAP bm{};
    ASSERT_TRUE(GetObject(held[0], sizeof bm, &bm));
    // One bitmap's bytes are its bytes per row times its rows, at whatever depth the cache loaded.
    // The limit is set to exactly two of them, after the acquires, so nothing has been released
    // yet.
    const std::size_t each
        = static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(std::abs(bm.bmHeight));
    IxBitmapCache::SetKeepLimit(2 * each);

    // Released in the order 0, 1, 2: when 2 is kept, the limit is passed and 0, the oldest kept,
    // goes.
    for (HBITMAP bitmap : held)
        IxBitmapCache::Release(bitmap);
    // The first released went when the third came: two fit.
    EXPECT_EQ(2 * each, IxBitmapCache::GetKeptBytes());
    EXPECT_EQ(0u, GetObjectType(held[0]));
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(held[1]));
    // A kept bitmap is alive but has no holders.
    EXPECT_EQ(0, IxBitmapCache::GetRefCount(held[1]));

    // A kept bitmap comes back as it was, no longer kept; its release keeps
    // it again, now the most recent.
    HBITMAP again = IxBitmapCache::Acquire(u"\\nand\\wren\\images\\K1.BMP");
    // A different case finds the kept entry, and taking it removes one bitmap's bytes from the
    // kept total.
    EXPECT_EQ(held[1], again);
    EXPECT_EQ(1, IxBitmapCache::GetRefCount(again));
    EXPECT_EQ(each, IxBitmapCache::GetKeptBytes());
    // The kept order is traced as follows. After the releases it is [2, 1]. Taking 1 leaves [2],
    // and releasing it gives [2, 1]. Path 0 was deleted, so it is loaded anew; its release gives
    // [2, 1, 0], which is over the limit, so 2 goes.
    IxBitmapCache::Release(again);
    HBITMAP first = IxBitmapCache::Acquire(paths[0].c_str());
    ASSERT_NE(nullptr, first);
    IxBitmapCache::Release(first);
    EXPECT_EQ(0u, GetObjectType(held[2]));
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(held[1]));

    // Lowering the limit frees at once; a bitmap larger than the limit is
    // never kept.
    IxBitmapCache::SetKeepLimit(each);
    // Lowering the limit to one bitmap frees the older of the two kept, held[1], and keeps first.
    EXPECT_EQ(0u, GetObjectType(held[1]));
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(first));
    // This picture is 80 x 20, twice the bytes of each and so above the limit; it is deleted on
    // release instead of being kept.
    const std::u16string large = Write("large.bmp", MakeBmp(Quadrants(2 * kW, kH)));
    HBITMAP big = IxBitmapCache::Acquire(large.c_str());
    IxBitmapCache::Release(big);
    EXPECT_EQ(0u, GetObjectType(big));
    EXPECT_EQ(each, IxBitmapCache::GetKeptBytes());
    // A limit of zero frees everything kept.
    IxBitmapCache::SetKeepLimit(0);
    EXPECT_EQ(0u, GetObjectType(first));
    EXPECT_EQ(0u, IxBitmapCache::GetKeptBytes());
}

// A kept bitmap whose file was written since it was loaded is loaded anew.
TEST_F(BitmapTest, AKeptBitmapOfAFileWrittenSinceIsLoadedAnew)
{
    // One MiB keeps a 40 x 20 bitmap easily, so before stays kept after its release.
    IxBitmapCache::SetKeepLimit(1024 * 1024);
    const std::u16string path = Write("w.bmp", MakeBmp(Quadrants()));
    HBITMAP before = IxBitmapCache::Acquire(path.c_str());
    ASSERT_NE(nullptr, before);
    IxBitmapCache::Release(before);
    ASSERT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(before));

    // Half the width also changes the file size (54 + 60 * 20 against 2454 bytes), so the reload
    // does not depend on the write time's granularity.
    Write("w.bmp", MakeBmp(Quadrants(kW / 2, kH)));
    HBITMAP after = IxBitmapCache::Acquire(path.c_str());
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(kW / 2, SizeOf(after).cx);
    // A count of 1 shows that this is a fresh bitmap with one holder, not the kept one.
    EXPECT_EQ(1, IxBitmapCache::GetRefCount(after));
    IxBitmapCache::Release(after);
}

// Nor is a kept bitmap served for a file changed in a way its write time and
// size do not tell: another picture of the same size put in its place with
// the old write time (as a copy keeps it), or written while the bitmap was
// held again after being kept.
TEST_F(BitmapTest, AKeptBitmapOfAFileReplacedWithTheSameSizeAndTimeIsLoadedAnew)
{
    IxBitmapCache::SetKeepLimit(1024 * 1024);
    const std::string host = m_unit.Host("NAND/Wren/Images/r.bmp");
    // The first pass replaces the file while the bitmap is kept. The second takes the kept bitmap
    // back, replaces the file, and only then releases it.
    for (const bool heldAgain : {false, true}) {
        SCOPED_TRACE(heldAgain ? "written while held again" : "replaced while kept");
        const std::u16string path = Write("r.bmp", MakeBmp(Quadrants()));
        HBITMAP before = IxBitmapCache::Acquire(path.c_str());
        ASSERT_NE(nullptr, before);
        IxBitmapCache::Release(before);
        if (heldAgain) {
            ASSERT_EQ(before, IxBitmapCache::Acquire(path.c_str()));
        }
        // The same quadrants, turned: the same size, other pixels.
        const auto written = fs::last_write_time(host);
        const std::string other = m_unit.Host("NAND/Wren/Images/other.bmp");
        Picture turned = Quadrants();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                turned.At(x, y) = kColours[3 - Quadrant(x, y, kW, kH)];
        Write("other.bmp", MakeBmp(turned));
        // The old time is put on the new file, which is then renamed over the old one, so neither
        // the size nor the time shows the change.
        fs::last_write_time(other, written);
        fs::rename(other, host);
        // This confirms the file system kept the time; otherwise the case would not test what it
        // means to.
        ASSERT_EQ(written, fs::last_write_time(host));
        if (heldAgain)
            IxBitmapCache::Release(before);

        HBITMAP after = IxBitmapCache::Acquire(path.c_str());
        ASSERT_NE(nullptr, after);
        BitmapReader reader(after);
        // The order {3, 2, 1, 0} expects the swapped pixels, which only a fresh decode of the new
        // file can give.
        ExpectQuadrants(kW, kH, [&](int x, int y) { return reader.At(x, y); }, {3, 2, 1, 0});
        IxBitmapCache::Release(after);
    }
}

TEST_F(BitmapTest, PathsDifferingInCaseShareOneImageReleasedAtTheLastRelease)
{
    Write("b.png", MakePng(Quadrants()));
    IImage* first = IxImagingCache::Acquire(u"\\NAND\\Wren\\Images\\b.png");
    IImage* second = IxImagingCache::Acquire(u"\\nand\\wren\\images\\B.PNG");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, IxImagingCache::GetRefCount(first));

    // Balanced by the Release below.
    first->AddRef(); // our own reference shows when the cache lets go
    IxImagingCache::Release(first);
    IxImagingCache::Release(second);
    EXPECT_EQ(0, IxImagingCache::GetRefCount(first));
    // The cache's own references are gone, so dropping ours takes the count to zero.
    EXPECT_EQ(0u, first->Release());
    // An empty path loads nothing and answers null.
    EXPECT_EQ(nullptr, IxImagingCache::Acquire(u""));
}

TEST_F(BitmapTest, LoadScaledCachesTheOwnSizeAndStretchesOtherSizes)
{
    const std::u16string path = Write("c.bmp", MakeBmp(Quadrants()));
    // At the file's own size the bitmap comes from the cache, with one holder.
    HBITMAP same = IxBitmapCache::LoadScaled(path.c_str(), kW, kH);
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(1, IxBitmapCache::GetRefCount(same));

    // Another size gives a stretched bitmap the cache does not hold: its count is 0, and Release
    // deletes it at once.
    HBITMAP scaled = IxBitmapCache::LoadScaled(path.c_str(), 80, 30);
    ASSERT_NE(nullptr, scaled);
    EXPECT_EQ(0, IxBitmapCache::GetRefCount(scaled));
    BITMAP bm{};
    GetObject(scaled, sizeof bm, &bm);
    EXPECT_EQ(24, bm.bmBitsPixel);
    EXPECT_EQ(80, bm.bmWidth);
    EXPECT_EQ(30, std::abs(bm.bmHeight));
    {
        // Scoped so the reader deselects the bitmap before Release deletes it.
        BitmapReader reader(scaled);
        ExpectQuadrants(80, 30, [&](int x, int y) { return reader.At(x, y); });
    }
    IxBitmapCache::Release(scaled);
    EXPECT_EQ(0u, GetObjectType(scaled));
    IxBitmapCache::Release(same);
}

// name serves as the file extension and as the test-name suffix; make builds the file's bytes.
struct FormatCase {
    const char* name;
    std::function<Bytes()> make;
};

// Deriving from BitmapTest gives each format the same folder setup and cache shutdown.
class BitmapFormatTest : public BitmapTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(BitmapFormatTest, DecodesScalesAndFitsToKnownPixels)
{
    // The file is named q.bmp, q.png, q.jpg or q.gif, so the extension follows the format.
    const std::u16string path = Write(std::string("q.") + GetParam().name, GetParam().make());

    // Whole, at the picture's own size, into RGB565.
    HBITMAP dib = IxDecodeToDib(path.c_str(), 0, 0);
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(kW, SizeOf(dib).cx);
    EXPECT_EQ(kH, SizeOf(dib).cy);
    DIBSECTION ds{};
    GetObject(dib, sizeof ds, &ds);
    // A depth of 16 bits is why colour checks need Near's tolerance even for lossless formats.
    EXPECT_EQ(16, ds.dsBm.bmBitsPixel);
    {
        BitmapReader reader(dib);
        ExpectQuadrants(kW, kH, [&](int x, int y) { return reader.At(x, y); });
    }
    DeleteObject(dib);

    // Scaled.
    dib = IxDecodeToDib(path.c_str(), 20, 10);
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(20, SizeOf(dib).cx);
    {
        BitmapReader reader(dib);
        ExpectQuadrants(20, 10, [&](int x, int y) { return reader.At(x, y); });
    }
    DeleteObject(dib);

    // Scaled to a fixed 80 x 60 box; the quadrants are checked by drawing the result into a
    // section of the result's own size.
    IImage* thumb = IxDecodeScaled(path.c_str(), 80, 60);
    ASSERT_NE(nullptr, thumb);
    ExpectImageQuadrants(thumb);
    thumb->Release();

    // Fitted into a square box: the aspect ratio is kept.
    SIZE natural{};
    // A 40 x 20 picture has a 2:1 ratio, so fitted into 10 x 10 it becomes 10 x 5. natural
    // receives the file's own size.
    IImage* fitted = IxDecodeFitted(path.c_str(), 10, 10, &natural);
    ASSERT_NE(nullptr, fitted);
    EXPECT_EQ(kW, natural.cx);
    EXPECT_EQ(kH, natural.cy);
    SIZE size{};
    ASSERT_TRUE(IxGetImageSize(fitted, &size));
    EXPECT_EQ(10, size.cx);
    EXPECT_EQ(5, size.cy);
    ExpectImageQuadrants(fitted);
    fitted->Release();
}

// The last argument names each case by its extension, so the tests read as
// Formats/BitmapFormatTest.…/png. The GIF is built from the palette and not from a Picture.
INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormatTest,
                         ::testing::Values(FormatCase{"bmp", [] { return MakeBmp(Quadrants()); }},
                                           FormatCase{"png", [] { return MakePng(Quadrants()); }},
                                           FormatCase{"jpg", [] { return MakeJpeg(Quadrants()); }},
                                           FormatCase{"gif", [] { return MakeGif(kW, kH); }}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(BitmapTest, DecodeFittedNeverEnlargesAndFitsByTheBoxMagnitude)
{
    const std::u16string big = Write("big.png", MakePng(Quadrants(1600, 1200)));
    const std::u16string small = Write("small.png", MakePng(Quadrants(150, 100)));
    // Both pictures are 4:3 or 3:2. Positive boxes always give a scaled copy: the big file shrinks
    // to 400 x 300, while the small one stays 150 x 100 and is not enlarged. A negative box fits
    // by its magnitude, and a picture that already fits is answered with the file's own image.
    struct Case {
        const std::u16string* path;
        int width, height;
        int expectW, expectH;
        bool fileImage; // the file's own image, no scaled copy
    } cases[] = {
        {&big, 400, 300, 400, 300, false},
        {&small, 400, 300, 150, 100, false},
        {&small, -400, -300, 150, 100, true},
        {&big, -400, -300, 400, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " expect " << c.expectW);
        IImage* image = IxDecodeFitted(c.path->c_str(), c.width, c.height, nullptr);
        ASSERT_NE(nullptr, image);
        ImageInfo info{};
        ASSERT_EQ(S_OK, image->GetImageInfo(&info));
        EXPECT_EQ(static_cast<UINT>(c.expectW), info.Width);
        EXPECT_EQ(static_cast<UINT>(c.expectH), info.Height);
        // A raw format of PNG marks the decoded file image itself, as against a scaled copy.
        EXPECT_EQ(c.fileImage, info.RawDataFormat == ImageFormatPNG);
        image->Release();
    }
}

TEST_F(BitmapTest, RotatesAndFlips)
{
    const std::u16string path = Write("r.png", MakePng(Quadrants()));
    IImage* image = IxImagingCache::Acquire(path.c_str());
    ASSERT_NE(nullptr, image);
    // Quadrants 0 1 / 2 3; each case lists what lands in each place.
    struct Case {
        int degrees; // -1: flip
        BOOL flipX, flipY;
        int w, h;
        int order[4];
    } cases[] = {
        {90, 0, 0, kH, kW, {2, 0, 3, 1}}, {180, 0, 0, kW, kH, {3, 2, 1, 0}}, {270, 0, 0, kH, kW, {1, 3, 0, 2}},
        {-1, 1, 0, kW, kH, {1, 0, 3, 2}}, {-1, 0, 1, kW, kH, {2, 3, 0, 1}},
    };
    // In the case orders, 90 puts quadrant 2 (bottom-left) at the top-left, which is a clockwise
    // turn; the width and height swap to 20 x 40. A flip on X swaps the columns and a flip on Y
    // swaps the rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "degrees " << c.degrees << " flip " << c.flipX << c.flipY);
        IImage* turned = c.degrees >= 0 ? IxRotateImage(image, c.degrees) : IxFlipImage(image, c.flipX, c.flipY);
        ASSERT_NE(nullptr, turned);
        SIZE size{};
        ASSERT_TRUE(IxGetImageSize(turned, &size));
        EXPECT_EQ(c.w, size.cx);
        EXPECT_EQ(c.h, size.cy);
        ExpectImageQuadrants(turned, c.order);
        turned->Release();
    }
    // Only quarter turns are tested as working. A 45-degree turn answers null and records a COM
    // error kind.
    EXPECT_EQ(nullptr, IxRotateImage(image, 45));
    EXPECT_EQ(static_cast<DWORD>(IXERR_COM), LastKind());
    // Hands back the hold taken by Acquire.
    IxImagingCache::Release(image);
}

TEST_F(BitmapTest, DrawImageWithASourceRectangle)
{
    const std::u16string path = Write("d.png", MakePng(Quadrants()));
    IImage* image = IxImagingCache::Acquire(path.c_str());
    ASSERT_NE(nullptr, image);
    // A 24-bit section the picture's size, so each pixel maps one to one.
    int bits = 24, w = kW, h = kH;
    HBITMAP section = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    ASSERT_TRUE(IxCreateDib(nullptr, &bits, &w, &h, &section, nullptr, &dc, &old));
    RECT all{0, 0, kW, kH};
    // The whole picture as source draws the whole picture.
    ASSERT_TRUE(IxDrawImage(image, dc, &all, &all));
    ExpectQuadrants(kW, kH, [&](int x, int y) { return GetPixel(dc, x, y); });
    // The left half stretched over everything: red above, blue below.
    RECT left{0, 0, kW / 2, kH};
    // The source rectangle is in the image's pixels. Its 20 columns are stretched over all 40, so
    // both top places read red and both bottom places read blue.
    ASSERT_TRUE(IxDrawImage(image, dc, &all, &left));
    ExpectQuadrants(kW, kH, [&](int x, int y) { return GetPixel(dc, x, y); }, {0, 0, 2, 2});
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    IxImagingCache::Release(image);
}

TEST_F(BitmapTest, CreateDibFitsAndCopiesTheSource)
{
    const std::u16string path = Write("e.bmp", MakeBmp(Quadrants()));
    HBITMAP source = IxLoadDib(path.c_str());
    ASSERT_NE(nullptr, source);
    int bits = 0, w = 20, h = -20; // bottom-up, fitted into 20 x 20
    HBITMAP section = nullptr;
    void* pixels = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    // A depth of 0 takes the source's 24 bits. The 40 x 20 source fitted into 20 x 20 keeps its
    // 2:1 ratio, so it becomes 20 x 10, and the source's pixels are copied in.
    ASSERT_TRUE(IxCreateDib(source, &bits, &w, &h, &section, &pixels, &dc, &old));
    EXPECT_EQ(24, bits);
    EXPECT_EQ(20, w);
    EXPECT_EQ(10, h);
    EXPECT_NE(nullptr, pixels);
    DIBSECTION ds{};
    GetObject(section, sizeof ds, &ds);
    EXPECT_GT(ds.dsBmih.biHeight, 0); // bottom-up
    ExpectQuadrants(20, 10, [&](int x, int y) { return GetPixel(dc, x, y); });
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    DeleteObject(source);
}

TEST_F(BitmapTest, MissingAndCorruptFilesFail)
{
    Bytes corrupt = MakeBmp(Quadrants());
    // 60 bytes are the 54-byte header plus six pixel bytes, far short of the rows the header
    // promises.
    corrupt.resize(60);
    const std::u16string bad = Write("bad.bmp", corrupt);
    Bytes png = MakePng(Quadrants());
    // Half a PNG loses the rest of the image data and the end chunk.
    png.resize(png.size() / 2);
    const std::u16string badPng = Write("bad.png", png);

    for (const std::u16string& path : {std::u16string(u"\\NAND\\Wren\\Images\\none.bmp"), bad}) {
        // The last error is cleared so that the kind checked next can only come from this Acquire.
        IxSetLastError(IxLastError{0, 0});
        EXPECT_EQ(nullptr, IxBitmapCache::Acquire(path.c_str()));
        EXPECT_EQ(static_cast<DWORD>(IXERR_LOADBITMAP), LastKind());
        // LoadScaled fails the same way for the missing file and the truncated one.
        EXPECT_EQ(nullptr, IxBitmapCache::LoadScaled(path.c_str(), 10, 10));
    }
    EXPECT_EQ(nullptr, IxImagingCache::Acquire(u"\\NAND\\Wren\\Images\\none.png"));
    // The imaging cache records a COM error kind, where the bitmap cache records IXERR_LOADBITMAP.
    EXPECT_EQ(static_cast<DWORD>(IXERR_COM), LastKind());
    EXPECT_EQ(nullptr, IxDecodeToDib(badPng.c_str(), 0, 0));
    EXPECT_EQ(nullptr, IxDecodeFitted(u"\\NAND\\Wren\\Images\\none.png", 10, 10, nullptr));
}

TEST_F(BitmapTest, PreloaderSkipsEmptyAndMissingPathsAndReportsTheEnd)
{
    const std::u16string a = Write("p1.bmp", MakeBmp(Quadrants()));
    const std::u16string b = Write("p2.bmp", MakeBmp(Quadrants()));
    const std::u16string c = Write("p3.png", MakePng(Quadrants()));
    IxStringArray bitmaps;
    // Empty entries take no step: of the five entries only three Execute calls go to bitmaps,
    // while the missing file still takes one.
    bitmaps.AddText(u"");
    bitmaps.AddText(a.c_str());
    bitmaps.AddText(u"");
    bitmaps.AddText(u"\\NAND\\Wren\\Images\\missing.bmp");
    bitmaps.AddText(b.c_str());
    IxStringArray images;
    images.AddText(c.c_str());

    IxFinalThread<IxImagePreloader> preloader;
    // Priority 0 does not start the thread, so the steps are driven here one Execute at a time.
    ASSERT_TRUE(preloader.SetBitmapQueue(bitmaps, 0)); // no priority: not started
    ASSERT_TRUE(preloader.SetImagingQueue(images, 0));
    EXPECT_FALSE(preloader.IsRunning());
    EXPECT_EQ(1, preloader.Execute()); // a
    EXPECT_EQ(1, preloader.Execute()); // missing: skipped
    EXPECT_EQ(1, preloader.Execute()); // b
    EXPECT_TRUE(preloader.GetLastBitmapPath().Equals(b.c_str()));
    EXPECT_EQ(1, preloader.Execute()); // the bitmap queue ends; c
    // 0 means both queues are done.
    EXPECT_EQ(0, preloader.Execute());
    EXPECT_FALSE(preloader.HasPending());

    // The preloaded pictures stay cached.
    HBITMAP held = IxBitmapCache::Acquire(a.c_str());
    // A count of 2 means the preloader's hold plus this Acquire.
    EXPECT_EQ(2, IxBitmapCache::GetRefCount(held));
    IxBitmapCache::Release(held);
    IImage* image = IxImagingCache::Acquire(c.c_str());
    EXPECT_EQ(2, IxImagingCache::GetRefCount(image));
    IxImagingCache::Release(image);

    // On its thread: started by the queue, back to waiting once done.
    IxStringArray more;
    const std::u16string d = Write("p4.bmp", MakeBmp(Quadrants()));
    more.AddText(d.c_str());
    EXPECT_TRUE(preloader.StartIfPending(7)); // nothing pending: success, no start
    EXPECT_FALSE(preloader.IsRunning());
    // A nonzero priority starts the preloader's thread as soon as the queue is set.
    ASSERT_TRUE(preloader.SetBitmapQueue(more, 7));
    // The loop polls until the queue is empty and the thread is back to waiting. Each Sleep lasts
    // at least a millisecond, so the limit is 20000 or more milliseconds.
    for (int i = 0; i < 20000 && (preloader.HasPending() || preloader.GetState() != IXTHREAD_WAITING); ++i)
        Sleep(1);
    HBITMAP loaded = IxBitmapCache::Acquire(d.c_str());
    EXPECT_EQ(2, IxBitmapCache::GetRefCount(loaded));
    IxBitmapCache::Release(loaded);
    // INFINITE makes Stop wait for the thread to end.
    EXPECT_TRUE(preloader.Stop(INFINITE));
}

} // namespace
