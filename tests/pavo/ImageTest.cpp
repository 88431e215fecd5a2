/*
 * Exercises the image classes end to end. Each test writes small BMP files into a temporary unit
 * with ImageTest::Write and loads them through the image classes. It then draws into a Target, a
 * 24-bit off-screen section pre-filled with grey, and reads the pixels back. Any pixel still kGray
 * was never drawn, so the tests can tell "drew nothing" from "drew something". Near lets small
 * per-channel differences pass where scaling or blending may round, and TearDown calls
 * IxImageCacheShutdown after every test.
 */
#include "Lib_cpp/image/Image.h"

#include "Lib_cpp/image/Bitmap.h"
#include "platform/unit/Unit.h"

#include "tests/common/Colors.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using Painter = std::function<COLORREF(int x, int y)>;

namespace {

using frametest::kBlue;
using frametest::kGreen;
using frametest::kRed;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGray = RGB(128, 128, 128);

// Writes the low byte first (little-endian), so 0x1234 becomes the bytes 0x34, 0x12.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}
// Two halves, low half first, so the whole 32-bit value is little-endian as the BMP format
// requires.
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 24-bit bottom-up BMP of w x h painted by `paint`.
Bytes MakeBmp(int w, int h, const Painter& paint)
{
    // Rows are padded to a multiple of 4 bytes: for w = 37 the row is 111 bytes, and (111 + 3) &
    // ~3 gives 112.
    const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    Bytes b{'B', 'M'};
    // File size: the 14-byte file header plus the 40-byte info header make 54, followed by h
    // padded rows.
    Put32(b, 54 + stride * static_cast<std::uint32_t>(h));
    Put32(b, 0);
    // Offset of the pixel data, directly after both headers.
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(w));
    // A positive height marks the rows as stored bottom-up.
    Put32(b, static_cast<std::uint32_t>(h));
    Put16(b, 1);
    Put16(b, 24);
    // Compression, image size, resolutions and colour counts are all zero, which means plain
    // uncompressed pixels.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    // Writes the last row first, so the painter's y = 0 ends up as the top row of the picture.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = paint(x, y);
            // Each pixel is stored as blue, green, red.
            b.push_back(GetBValue(c));
            b.push_back(GetGValue(c));
            b.push_back(GetRValue(c));
        }
        // Zero-pads the row to the stride; for w = 37 this adds one byte.
        b.resize(b.size() + (stride - static_cast<std::uint32_t>(w) * 3), 0);
    }
    return b;
}

// Passes only if every channel differs by no more than the tolerance.
bool Near(COLORREF a, COLORREF b, int tolerance = 8)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A 24-bit section filled with grey, drawn into through an IxDC.
class Target {
public:
    // m_dc starts unbound and is attached to the memory DC only by BeginOffscreen at the end of
    // the constructor.
    Target(int w, int h) : m_dc(nullptr, 0)
    {
        int bits = 24, width = w, height = h;
        IxCreateDib(nullptr, &bits, &width, &height, &m_section, nullptr, &m_mem, &m_old);
        RECT all{0, 0, w, h};
        // The grey fill is what every test reads back as "untouched".
        HBRUSH grey = CreateSolidBrush(kGray);
        FillRect(m_mem, &all, grey);
        DeleteObject(grey);
        m_dc.BeginOffscreen(m_mem, all, FALSE);
    }
    // Tears down in reverse order and selects the old object back before deleting the DC and the
    // section.
    ~Target()
    {
        m_dc.EndOffscreen();
        SelectObject(m_mem, m_old);
        DeleteDC(m_mem);
        DeleteObject(m_section);
    }
    IxDC* dc() { return &m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_mem, x, y); }

private:
    IxDC m_dc;
    HBITMAP m_section = nullptr;
    HDC m_mem = nullptr;
    HGDIOBJ m_old = nullptr;
};

class ImageTest : public ::testing::Test {
protected:
    // Write opens files in this folder, so the folder must exist before any test runs.
    void SetUp() override { fs::create_directories(m_unit.Host("NAND/Wren/Images")); }
    void TearDown() override { IxImageCacheShutdown(); }
    // Returns the device-style path with backslashes. The name is widened one char at a time, so
    // only ASCII names come through unchanged.
    std::u16string Write(const std::string& name, int w, int h, const Painter& paint)
    {
        const Bytes bytes = MakeBmp(w, h, paint);
        std::ofstream(m_unit.Host("NAND/Wren/Images/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return u"\\NAND\\Wren\\Images\\" + std::u16string(name.begin(), name.end());
    }

    TempUnit m_unit{"pavo-image"};
};

// Frame colours by index; for a strip whose frames are 20 wide, x / 20 picks the frame.
const COLORREF kStripColours[5] = {kRed, kGreen, kBlue, kWhite, kMagenta};

TEST_F(ImageTest, StatesSelectFramesThroughTheTable)
{
    // Five 20 x 10 frames side by side, one colour each.
    const auto path = Write("strip.bmp", 100, 10, [](int x, int) { return kStripColours[x / 20]; });
    // State -20 reads entry 0, -19 entry 1, and so on up to -15 for entry 5; -1 means the state
    // has no frame.
    const int table[6] = {3, 0, -1, 4, 1, 2};
    struct Case {
        const int* table;
        int state;
        int frame; // -1: nothing drawn
    };
    // With the given table, -20 gives table[0] = 3 and -18 gives -1. With no table, states -20 ...
    // -16 map to frames 0 ... 4 and -15 has no frame.
    const Case cases[] = {
        {table, -20, 3},   {table, -19, 0},   {table, -18, -1},   {table, -15, 2},
        {nullptr, -20, 0}, {nullptr, -16, 4}, {nullptr, -15, -1}, // default table: 0 ... 4, then -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "table " << (c.table ? "given" : "default") << ", state " << c.state);
        // Five frames cut the 100-pixel strip into 20 x 10 pieces, which the size query confirms.
        IxImageRef* ref = IxImageRef::CreateFrames(c.table, path.c_str(), 5, IXLM_NOW);
        ASSERT_NE(nullptr, ref);
        SIZE size{};
        EXPECT_EQ(0, ref->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size)));
        EXPECT_EQ(20, size.cx);
        EXPECT_EQ(10, size.cy);
        EXPECT_EQ(c.frame >= 0 ? 1 : 0, ref->Query(IXIQ_HASFRAME, c.state));
        ref->Control(IXIC_SETFRAME, c.state);
        EXPECT_EQ(c.frame, ref->Query(IXIQ_CURFRAME, 0));

        Target target(20, 10);
        const RECT dst{0, 0, 20, 10};
        EXPECT_EQ(c.frame >= 0 ? 1 : 0, ref->Draw(target.dc(), dst, nullptr));
        // The centre pixel must show the frame's colour, or stay grey when the state selects no
        // frame.
        EXPECT_EQ(c.frame >= 0 ? kStripColours[c.frame] : kGray, target.At(10, 5));
        ref->Release();
    }
}

TEST_F(ImageTest, AMissingFrameDrawsNothingAndAnswersZero)
{
    const auto present = Write("present.bmp", 10, 10, [](int, int) { return kRed; });
    IxStringArray paths;
    paths.AddText(present.c_str());
    paths.AddText(u"\\NAND\\Wren\\Images\\absent.bmp");
    // With IXLM_FIRST only the first file is read at once; frame 1 names a file that does not
    // exist.
    IxBitmapImage* list = new IxBitmapImage(paths, IXLM_FIRST);
    IxBitmapImage* lost = new IxBitmapImage(u"\\NAND\\Wren\\Images\\absent.bmp", IXLM_NOW);
    // A reference that holds no image.
    IxImageRef* none = new IxImageRef(nullptr, nullptr);

    struct Case {
        const char* name;
        IxImage* image;
        int frame; // selected before drawing; -2 leaves it alone
    } const cases[] = {
        {"list frame whose file is missing", list, 1},
        {"no current frame", list, -1},
        {"single file missing", lost, -2},
        {"reference without an image", none, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases marked -2 keep their current frame.
        if (c.frame != -2)
            c.image->Control(IXIC_SETFRAME, c.frame);
        Target target(10, 10);
        const RECT dst{0, 0, 10, 10};
        // Each case must answer 0 and leave the target grey.
        EXPECT_EQ(0, c.image->Draw(target.dc(), dst, &dst));
        EXPECT_EQ(kGray, target.At(5, 5));
    }
    EXPECT_EQ(-1, none->Query(IXIQ_CURFRAME, 0));
    // The present frame still draws.
    list->Control(IXIC_SETFRAME, 0);
    Target target(10, 10);
    EXPECT_EQ(1, list->Draw(target.dc(), RECT{0, 0, 10, 10}, nullptr));
    EXPECT_EQ(kRed, target.At(5, 5));
    list->Release();
    lost->Release();
    none->Release();
}

// A list read on demand keeps its size when a frame not read yet is chosen,
// so whatever lays out or draws by the size still shows that frame.
TEST_F(ImageTest, AListFrameChosenBeforeItIsReadKeepsTheSizeAndDraws)
{
    IxStringArray paths;
    paths.AddText(Write("first.bmp", 10, 10, [](int, int) { return kRed; }).c_str());
    paths.AddText(Write("second.bmp", 10, 10, [](int, int) { return kBlue; }).c_str());
    // Frame 1 is not read when the list is made. Choosing it must not lose the 10 x 10 size, and
    // drawing it reads the blue file.
    IxDecodedImage* list = new IxDecodedImage(paths, IXLM_FIRST, 0);
    list->Control(IXIC_SETFRAME, 1);
    SIZE size{0, 0};
    list->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    EXPECT_EQ(10, size.cx);
    EXPECT_EQ(10, size.cy);
    Target target(10, 10);
    EXPECT_EQ(1, list->Draw(target.dc(), RECT{0, 0, 10, 10}, nullptr));
    EXPECT_EQ(kBlue, target.At(5, 5));
    list->Release();
}

// A list scaled once to its box: each frame has the box's size and draws
// into it pixel for pixel as the same file stretched at every draw.
TEST_F(ImageTest, AScaledListDrawsAsTheStretchedList)
{
    IxStringArray paths;
    // The red column band and bottom rows, and the white column on every third x, make any
    // difference in scaling show up.
    paths.AddText(Write("bar.bmp", 56, 58, [](int x, int y) { return x < 8 || y > 50 ? kRed : kGreen; }).c_str());
    paths.AddText(Write("pressed.bmp", 56, 58, [](int x, int) { return x % 3 ? kBlue : kWhite; }).c_str());
    // Scales 56 x 58 to 55 x 50, a factor that is no whole number, once; the stretched list is
    // drawn directly from the same files.
    IxImageRef* scaled = IxImageRef::CreateScaledList(nullptr, paths, 55, 50);
    IxImageRef* stretched = IxImageRef::CreateFromList(nullptr, paths, IXLM_NOW);
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(stretched, nullptr);
    SIZE size{0, 0};
    scaled->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    EXPECT_EQ(55, size.cx);
    EXPECT_EQ(50, size.cy);
    const RECT dst{0, 0, 55, 50};
    for (int frame : {0, 1}) {
        scaled->Control(IXIC_SETFRAME, frame);
        stretched->Control(IXIC_SETFRAME, frame);
        Target once(55, 50);
        Target each(55, 50);
        EXPECT_EQ(1, scaled->Draw(once.dc(), dst, &dst));
        EXPECT_EQ(1, stretched->Draw(each.dc(), dst, &dst));
        // Compares every pixel of both targets; the ASSERT stops at the first mismatch.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 55; ++x)
                ASSERT_EQ(each.At(x, y), once.At(x, y)) << frame << ": " << x << "," << y;
    }
    scaled->Release();
    stretched->Release();
}

TEST_F(ImageTest, FrameCommands)
{
    // Five 10 x 5 frames; frame 3 is white.
    const auto strip = Write("five.bmp", 50, 5, [](int x, int) { return kStripColours[x / 10]; });
    const auto single = Write("one.bmp", 10, 5, [](int, int) { return kRed; });
    IxBitmapImage* five = new IxBitmapImage(strip.c_str(), 5, IXLM_NOW);
    IxBitmapImage* one = new IxBitmapImage(single.c_str(), IXLM_NOW);
    struct Step {
        IxImage* image;
        int command;
        INT_PTR argument;
        BOOL result;
        int frame; // current afterwards
    } const steps[] = {
        {five, IXIC_SETFRAME, 4, 1, 4},   {five, IXIC_SETFRAME, 4, 0, 4}, // unchanged
        {five, IXIC_NEXTFRAME, 0, 1, 0},                                  // wraps
        {five, IXIC_FIRSTFRAME, 0, 0, 0},                                 // already there
        {five, IXIC_SETFRAME, 5, 0, 0},                                   // out of range
        {five, IXIC_SETFRAME, -2, 0, 0},  {five, 4, 0, 0, 0},             // not taken
        {one, IXIC_NEXTFRAME, 0, 0, 0},   {one, IXIC_ROTATE, 90, 0, 0},   // bitmaps do not turn
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "command " << s.command << " " << s.argument);
        EXPECT_EQ(s.result, s.image->Control(s.command, s.argument));
        EXPECT_EQ(s.frame, s.image->Query(IXIQ_CURFRAME, 0));
    }
    // Unload releases the picture; the next draw loads it again.
    EXPECT_EQ(1, five->Control(IXIC_UNLOAD, 0));
    five->Control(IXIC_SETFRAME, 3);
    Target target(10, 5);
    EXPECT_EQ(1, five->Draw(target.dc(), RECT{0, 0, 10, 5}, nullptr));
    EXPECT_EQ(kStripColours[3], target.At(5, 2));
    five->Release();
    one->Release();
}

// Frame 1 of a two-frame strip of 100 x 50 frames: red left of x = 50, green
// from there, and a magenta square at 10 ... 19. Frame 0 is blue.
COLORREF ModeFramePixel(int x, int y)
{
    // The left half of the strip is frame 0, all blue; frame 1 is the right half.
    if (x < 100)
        return kBlue;
    x -= 100;
    if (x >= 10 && x < 20 && y >= 10 && y < 20)
        return kMagenta;
    return x < 50 ? kRed : kGreen;
}

// Integer blend that rounds down. Red over grey at alpha 0x40 gives R = (255*64 + 128*191) / 255 =
// 159 and G = B = 95.
COLORREF Blend(COLORREF src, COLORREF dst, int alpha)
{
    auto mix = [&](int s, int d) { return static_cast<BYTE>((s * alpha + d * (255 - alpha)) / 255); };
    return RGB(mix(GetRValue(src), GetRValue(dst)), mix(GetGValue(src), GetGValue(dst)),
               mix(GetBValue(src), GetBValue(dst)));
}

TEST_F(ImageTest, DrawModesLandTheRightPixelsUnderAClip)
{
    const auto path = Write("modes.bmp", 200, 50, ModeFramePixel);
    struct Mode {
        const char* name;
        int command;
        INT_PTR argument;
        std::function<COLORREF(COLORREF)> expect; // from the source colour
    } const modes[] = {
        {"copy", IXIC_COPY, 0, [](COLORREF c) { return c; }},
        {"constant alpha", IXIC_ALPHA, 0x140, [](COLORREF c) { return Blend(c, kGray, 0x40); }},
        {"colour key", IXIC_COLORKEY, static_cast<INT_PTR>(kMagenta),
         [](COLORREF c) { return c == kMagenta ? kGray : c; }},
        {"none", IXIC_NODRAW, 0, [](COLORREF) { return kGray; }},
    };
    // Frame-local points: inside the clip (red, magenta, green) and outside.
    const POINT visible[] = {{5, 5}, {15, 15}, {52, 30}};
    // Frame columns 60 and 99 lie past the 55 columns the clip lets through.
    const POINT hidden[] = {{60, 5}, {99, 49}};
    for (int scale : {1, 2}) {
        for (const Mode& m : modes) {
            SCOPED_TRACE(testing::Message() << m.name << ", scale " << scale);
            IxBitmapImage* image = new IxBitmapImage(path.c_str(), 2, IXLM_NOW);
            image->Control(IXIC_SETFRAME, 1);
            ASSERT_EQ(1, image->Control(m.command, m.argument));
            // The target leaves a margin of 20 pixels on the left and right and 10 on the top and
            // bottom around dst.
            Target target(20 + 100 * scale + 20, 10 + 50 * scale + 10);
            const RECT dst{20, 10, 20 + 100 * scale, 10 + 50 * scale};
            // Right edge 20 + 55 * scale keeps the same 55 frame columns at both scales, 75 at
            // scale 1 and 130 at scale 2.
            const RECT clip{0, 0, 20 + 55 * scale, 200}; // the left 55 frame pixels
            EXPECT_EQ(1, image->Draw(target.dc(), dst, &clip));
            // Maps a frame point to the target pixel at the top-left corner of its scaled block.
            auto at = [&](POINT p) { return target.At(dst.left + p.x * scale, dst.top + p.y * scale); };
            for (POINT p : visible) {
                // Adds 100 to reach frame 1's column in the strip before applying the mode's
                // expectation.
                const COLORREF want = m.expect(ModeFramePixel(100 + p.x, p.y));
                EXPECT_TRUE(Near(want, at(p), 3)) << p.x << "," << p.y << ": " << std::hex << at(p);
            }
            for (POINT p : hidden)
                EXPECT_EQ(kGray, at(p)) << p.x << "," << p.y;
            // (10, 5) lies left of and above dst, so no mode may touch it.
            EXPECT_EQ(kGray, target.At(10, 5)); // outside dst
            image->Release();
        }
    }
}

// A partial repaint of a scaled frame (its destination cut by the clip on
// every side, at a scale that is no whole number) lays down the very pixels
// the whole draw lays down there, and nothing outside the clip: no seam
// shows where a repainted part meets the rest.
TEST_F(ImageTest, APartOfAScaledFrameRepaintsAsTheWholeFrameDrawsIt)
{
    // The odd sizes make the scales 100/37 and 61/23, neither a whole number.
    constexpr int kW = 37, kH = 23;
    // Neighbouring pixels differ in red and green steps and in an alternating blue, so a shift of
    // one pixel changes the colour.
    const auto path = Write("fine.bmp", kW, kH,
                            [](int x, int y) { return RGB((x * 7) & 0xFF, (y * 11) & 0xFF, (x + y) % 2 ? 255 : 0); });
    struct Kind {
        const char* name;
        std::function<IxImage*()> make;
    } const kinds[] = {
        {"bitmap copy", [&] { return new IxBitmapImage(path.c_str(), IXLM_NOW); }},
        {"bitmap alpha",
         [&] {
             IxImage* image = new IxBitmapImage(path.c_str(), IXLM_NOW);
             image->Control(IXIC_ALPHA, 0x1A0);
             return image;
         }},
        {"bitmap colour key",
         [&] {
             IxImage* image = new IxBitmapImage(path.c_str(), IXLM_NOW);
             // Black is keyed, and (0, 0) is exactly black under this painter, so keyed pixels do
             // occur.
             image->Control(IXIC_COLORKEY, static_cast<INT_PTR>(RGB(0, 0, 0)));
             return image;
         }},
        {"decoded", [&] { return new IxDecodedImage(path.c_str(), IXLM_NOW); }},
        {"rotated", [&] { return new IxRotatedImage(kW, kH, 4, path.c_str()); }},
    };
    const RECT dst{5, 3, 5 + 100, 3 + 61};
    // The clip cuts dst (5..105 x 3..64) on every side.
    const RECT clip{30, 20, 77, 50};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        IxImage* image = kind.make();
        Target whole(110, 70);
        Target part(110, 70);
        ASSERT_EQ(1, image->Draw(whole.dc(), dst, nullptr));
        ASSERT_EQ(1, image->Draw(part.dc(), dst, &clip));
        // Counts every mismatch but reports only the first five.
        int differ = 0;
        for (int y = 0; y < 70; ++y) {
            for (int x = 0; x < 110; ++x) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                const COLORREF want = inside ? whole.At(x, y) : kGray;
                if (part.At(x, y) != want && differ++ < 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << part.At(x, y) << " not " << want;
            }
        }
        EXPECT_EQ(differ, 0);
        image->Release();
    }
}

TEST_F(ImageTest, QuarterFramesMirrorTheFirstQuarter)
{
    // Seven 8 x 8 frames, each telling its file and its pixel position.
    auto pixel = [](int file, int x, int y) { return RGB(x * 30, y * 30, file * 30); };
    IxStringArray paths;
    for (int k = 0; k < 7; ++k) {
        const auto path
            = Write(std::string("q") + std::to_string(k) + ".bmp", 8, 8, [&](int x, int y) { return pixel(k, x, y); });
        paths.AddText(path.c_str());
    }
    // Seven files give 24 frames with this flag.
    IxDecodedImage* image = new IxDecodedImage(paths, IXLM_FIRST, IxDecodedImage::kQuarterFrames);
    EXPECT_EQ(24, image->Query(IXIQ_FRAMECOUNT, 0));
    // The cases check that frames 3 and 6 show their own files as they are. Frames 7 and 12 show
    // files 5 and 0 flipped top to bottom, frames 13 and 18 show files 1 and 6 flipped both ways,
    // and frames 19 and 23 show files 5 and 1 flipped left to right.
    struct Case {
        int frame, file;
        bool flipX, flipY;
    } const cases[] = {
        {3, 3, false, false}, {6, 6, false, false}, {12, 0, false, true}, {7, 5, false, true},
        {18, 6, true, true},  {13, 1, true, true},  {19, 5, true, false}, {23, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        ASSERT_EQ(1, image->Control(IXIC_SETFRAME, c.frame));
        Target target(8, 8);
        ASSERT_EQ(1, image->Draw(target.dc(), RECT{0, 0, 8, 8}, nullptr));
        for (POINT p : {POINT{1, 2}, POINT{6, 1}, POINT{2, 7}}) {
            // Mirrors the probe with 7 - x or 7 - y in the 8-pixel frame to find the source pixel
            // expected there.
            const COLORREF want = pixel(c.file, c.flipX ? 7 - p.x : p.x, c.flipY ? 7 - p.y : p.y);
            EXPECT_TRUE(Near(want, target.At(p.x, p.y)))
                << p.x << "," << p.y << ": " << std::hex << target.At(p.x, p.y);
        }
    }
    image->Release();
}

TEST_F(ImageTest, RotationByAQuarterTurnsA200By100PictureOnItsSide)
{
    // Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    const auto path = Write("turn.bmp", 200, 100, [](int x, int y) {
        const COLORREF q[4] = {kRed, kGreen, kBlue, kWhite};
        // x >= 100 adds 1 and y >= 50 adds 2, so the index runs 0 ... 3 across the quadrants.
        return q[(x >= 100 ? 1 : 0) + (y >= 50 ? 2 : 0)];
    });
    IxRotatedImage* image = new IxRotatedImage(200, 100, 8, path.c_str());
    ASSERT_FALSE(image->GetSource().IsEmpty());
    // 45 degrees is refused; a quarter turn is accepted and makes frame 1 current.
    EXPECT_EQ(0, image->Control(IXIC_ROTATE, 45));
    EXPECT_EQ(1, image->Control(IXIC_ROTATE, 90));
    EXPECT_EQ(4, image->Query(IXIQ_FRAMECOUNT, 0));
    EXPECT_EQ(1, image->Query(IXIQ_CURFRAME, 0));
    SIZE size{};
    image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    EXPECT_EQ(100, size.cx);
    // The quarter turn swaps the size to 100 x 200.
    EXPECT_EQ(200, size.cy);

    // The right edge of the picture becomes its top.
    Target target(100, 200);
    ASSERT_EQ(1, image->Draw(target.dc(), RECT{0, 0, 100, 200}, nullptr));
    // The top half shows green then white (the right side of the source), the bottom half red then
    // blue.
    struct Probe {
        int x, y;
        COLORREF colour;
    } const probes[]
        = {{25, 50, kGreen}, {75, 50, kWhite}, {25, 150, kRed}, {75, 150, kBlue}, {10, 190, kRed}, {90, 110, kBlue}};
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(p.colour, target.At(p.x, p.y)))
            << p.x << "," << p.y << ": " << std::hex << target.At(p.x, p.y);

    // Half a turn keeps the shape; back to 0 shows the source.
    EXPECT_EQ(1, image->Control(IXIC_ROTATE, -180));
    image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    EXPECT_EQ(200, size.cx);
    EXPECT_EQ(100, size.cy);
    image->Release();
}

// Counts destructions instead of freeing (it lives on the stack).
class CountingImage : public IxColorImage {
public:
    CountingImage() : IxColorImage(kRed, 4, 4) {}
    ~CountingImage() override = default;
    // Counts instead of deleting, since the test's instance lives on the stack.
    void Destroy() override { ++destroyed; }
    int destroyed = 0;
};

TEST_F(ImageTest, TheLastReleaseFreesAnImageOnce)
{
    CountingImage image;
    image.AddRef();
    // The reference takes over one of the two references held before this line, so the count stays
    // at 2.
    IxImageRef* ref = new IxImageRef(&image, nullptr); // takes one of the two references
    EXPECT_EQ(2, image.GetRefCount());
    EXPECT_EQ(0, ref->Release()); // frees the reference and drops its hold
    EXPECT_EQ(1, image.GetRefCount());
    EXPECT_EQ(0, image.destroyed);
    EXPECT_EQ(0, image.Release());
    EXPECT_EQ(1, image.destroyed);
    // A release after the count has already reached zero answers 0 and does not destroy again.
    EXPECT_EQ(0, image.Release()); // an extra release changes nothing
    EXPECT_EQ(1, image.destroyed);
}

} // namespace
