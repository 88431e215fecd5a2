/*
 * Exercises the platform's GDI calls in their Win32 form: blits and format conversion between
 * memory surfaces, raster operations, stretching, alpha and colour-key blits, clipping and
 * regions, lines and pixels, object lifetime, window and screen DCs, flushing, device caps and
 * argument checks. Most tests draw into MemDc surfaces of a chosen Format and read the result back
 * with GetPixel through the same DC, so the checks see what the DC's mapping and clip allow. The
 * window tests install RecordingBackend on the Screen singleton to capture each dirty rectangle it
 * presents. They then read the Screen's RGB565 words directly, and they must remove the backend
 * with SetBackend(nullptr) before its vector goes out of scope.
 */
#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiFlush.h"

#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"
#include "tests/common/Colors.h"
#include "tests/platform/MemDc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using gditest::Format;
using gditest::MemDc;
using gditest::Name;

using frametest::kBlue;
using frametest::kGreen;
using frametest::kRed;
// Every channel of these colours is 0 or 255, the ends of any channel width, so the exact
// comparisons below can hold after a pass through the 5- and 6-bit-per-channel formats as well as
// the 24- and 32-bit ones.
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(Gdi, BlitsConvertBetweenFormatsKeepingRowsUpright)
{
    // Each pair names a source and a destination format, covering 16-bit, 24- and 32-bit DIBs of
    // either row order and the compatible format.
    struct Case {
        Format src, dst;
    } cases[] = {
        {Format::Rgb565, Format::Bgr24BottomUp},       {Format::Bgr24BottomUp, Format::Rgb565},
        {Format::Bgrx32BottomUp, Format::Rgb565},      {Format::Bgr24TopDown, Format::Bgrx32BottomUp},
        {Format::Rgb555, Format::Compatible},          {Format::Compatible, Format::Rgb555},
        {Format::Bgr24BottomUp, Format::Bgr24TopDown},
    };
    // The picture is yellow on rows 0 and 1, cyan bottom-left and magenta bottom-right. A blit
    // that turned rows over would put magenta at (5, 0) and yellow at the bottom, failing the
    // first check.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.src)) + " -> " + Name(c.dst));
        // Both surfaces are 6 x 4, so the full-size blit needs no clipping and every destination
        // pixel has a source pixel.
        MemDc src(c.src, 6, 4), dst(c.dst, 6, 4);
        src.Fill(RECT{0, 0, 6, 2}, kYellow);
        src.Fill(RECT{0, 2, 3, 4}, kCyan);
        src.Fill(RECT{3, 2, 6, 4}, kMagenta);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 6, 4, src.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(GetPixel(dst.dc, 5, 0), kYellow);
        EXPECT_EQ(GetPixel(dst.dc, 0, 3), kCyan);
        EXPECT_EQ(GetPixel(dst.dc, 5, 3), kMagenta);
    }
}

TEST(Gdi, BottomUpDibKeepsTheBottomRowFirstInMemory)
{
    // A 4 x 3 picture at 3 bytes a pixel gives 12-byte rows, already a multiple of 4, so
    // bmWidthBytes carries no padding.
    MemDc dib(Format::Bgr24BottomUp, 4, 3);
    dib.Fill(RECT{0, 2, 4, 3}, kRed); // the bottom row
    // Filling y = 2, the last row on screen, must land at offset 0 of a bottom-up DIB's bits,
    // stored blue, green, red, so byte 0 is red's blue channel and byte 2 its red one.
    const auto* bytes = static_cast<const BYTE*>(dib.bits);
    EXPECT_EQ(bytes[0], 0);   // blue
    EXPECT_EQ(bytes[2], 255); // red
    BITMAP bm{};
    // GetObjectW returns the bytes it filled, the full BITMAP here, and the height it reports is
    // positive whichever way the rows are stored.
    ASSERT_EQ(GetObjectW(dib.bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmWidthBytes, 12);
}

TEST(Gdi, RasterOperationsOnSameAndMixedFormats)
{
    // With S magenta (255,0,255), D yellow (255,255,0) and the green brush P (0,255,0), each
    // operation gives a named colour: SRCAND is S & D = (255,0,0) red, SRCINVERT is S ^ D =
    // (0,255,255) cyan, DSTINVERT is ~D = (0,0,255) blue and PATINVERT is P ^ D = (255,0,0) red.
    constexpr COLORREF S = kMagenta, D = kYellow;
    struct Case {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, S},       {NOTSRCCOPY, kGreen}, {SRCINVERT, kCyan},  {SRCAND, kRed},    {SRCPAINT, kWhite},
        {DSTINVERT, kBlue}, {BLACKNESS, kBlack},  {WHITENESS, kWhite}, {PATCOPY, kGreen}, {PATINVERT, kRed},
    };
    // Every operation runs for all four pairings of a compatible or DIB source with a compatible
    // or DIB destination, so both the same-format path and the converting path are checked.
    for (Format srcFormat : {Format::Compatible, Format::Bgr24BottomUp})
        for (Format dstFormat : {Format::Compatible, Format::Bgrx32BottomUp})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(Name(srcFormat)) + " -> " + Name(dstFormat) + " rop " + std::to_string(c.rop));
                MemDc src(srcFormat, 4, 4), dst(dstFormat, 4, 4);
                src.Fill(RECT{0, 0, 4, 4}, S);
                dst.Fill(RECT{0, 0, 4, 4}, D);
                // The brush selected into the destination is the pattern that PATCOPY and
                // PATINVERT read. The old brush is put back before the pattern is deleted, so each
                // round leaves the DC as it found it.
                HBRUSH pattern = CreateSolidBrush(kGreen);
                HGDIOBJ oldBrush = SelectObject(dst.dc, pattern);
                // The 2 x 2 blit at (1, 1) covers (1, 1) to (2, 2); (3, 3) lies outside it and
                // must keep the yellow destination.
                ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop));
                EXPECT_EQ(GetPixel(dst.dc, 1, 1), c.expected);
                EXPECT_EQ(GetPixel(dst.dc, 2, 2), c.expected);
                EXPECT_EQ(GetPixel(dst.dc, 3, 3), D); // outside the blit
                SelectObject(dst.dc, oldBrush);
                DeleteObject(pattern);
            }
}

TEST(Gdi, StretchBltScalesAndMirrorsNearestNeighbour)
{
    // Each pixel of the 2 x 2 source becomes a 2 x 2 block in the 4 x 4 destination: red top-left,
    // green top-right, blue bottom-left and white bottom-right.
    MemDc src(Format::Compatible, 2, 2), dst(Format::Bgr24BottomUp, 4, 4);
    src.Fill(RECT{0, 0, 1, 1}, kRed);
    src.Fill(RECT{1, 0, 2, 1}, kGreen);
    src.Fill(RECT{0, 1, 1, 2}, kBlue);
    src.Fill(RECT{1, 1, 2, 2}, kWhite);

    // Doubling maps destination x to source x / 2, so (1, 1), (2, 1), (1, 2) and (3, 3) each
    // sample a different source pixel.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), kRed);
    EXPECT_EQ(GetPixel(dst.dc, 2, 1), kGreen);
    EXPECT_EQ(GetPixel(dst.dc, 1, 2), kBlue);
    EXPECT_EQ(GetPixel(dst.dc, 3, 3), kWhite);

    // A negative width mirrors left and right.
    ASSERT_TRUE(StretchBlt(dst.dc, 4, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    // With origin x = 4 and width -4, destination x 0..3 runs right to left over the source. Row 0
    // becomes green, green, red, red and row 2 white, white, blue, blue, which the following
    // shrink samples.
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), kGreen);
    EXPECT_EQ(GetPixel(dst.dc, 3, 0), kRed);

    // Shrinking picks one source pixel per destination pixel.
    MemDc small(Format::Compatible, 1, 1);
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 1, 1, dst.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(GetPixel(small.dc, 0, 0), kBlue); // source (2, 2) of the mirrored picture
}

TEST(Gdi, AlphaBlendWithConstantAlpha)
{
    // Constant alpha a blends the white source over black as a * 255 / 255 = a per channel. Alpha
    // 128 therefore expects grey 128, while 0 and 255 leave black and give white.
    struct Case {
        BYTE alpha;
        BYTE level;
    } cases[] = {{0, 0}, {128, 128}, {255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alpha));
        MemDc src(Format::Compatible, 2, 2), dst(Format::Bgrx32BottomUp, 4, 4);
        src.Fill(RECT{0, 0, 2, 2}, kWhite);
        dst.Fill(RECT{0, 0, 4, 4}, kBlack);
        // Stretched from 2x2 to 4x4.
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, c.alpha, 0}));
        EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(c.level, c.level, c.level));
        EXPECT_EQ(GetPixel(dst.dc, 3, 3), RGB(c.level, c.level, c.level));
    }
}

TEST(Gdi, ColourKeyBlitLeavesKeyedPixels)
{
    constexpr COLORREF kKey = RGB(0xF8, 0x00, 0xF8);
    for (Format srcFormat : {Format::Compatible, Format::Bgr24BottomUp}) {
        SCOPED_TRACE(Name(srcFormat));
        // The source row reads key, red, key, key over a green destination. Each two-pixel copy
        // must leave green where the key was and write red beside it: green, red at x 0..1 and
        // again at x 2..3.
        MemDc src(srcFormat, 4, 1), dst(Format::Compatible, 4, 1);
        src.Fill(RECT{0, 0, 4, 1}, kKey);
        src.Fill(RECT{1, 0, 2, 1}, kRed);
        dst.Fill(RECT{0, 0, 4, 1}, kGreen);
        // The source given as a DC, then as a bitmap.
        ASSERT_TRUE(TransparentImage(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, kKey));
        // The bitmap form reads the same source pixels from the bitmap handle instead of its DC
        // and writes them to x 2..3.
        ASSERT_TRUE(TransparentImage(dst.dc, 2, 0, 2, 1, src.bitmap, 0, 0, 2, 1, kKey));
        EXPECT_EQ(GetPixel(dst.dc, 0, 0), kGreen);
        EXPECT_EQ(GetPixel(dst.dc, 1, 0), kRed);
        EXPECT_EQ(GetPixel(dst.dc, 2, 0), kGreen);
        EXPECT_EQ(GetPixel(dst.dc, 3, 0), kRed);
    }
}

TEST(Gdi, ClipRegionIsInDeviceCoordinatesAndTheOriginMovesDrawing)
{
    // A compatible surface reads black where nothing was drawn, which the checks below use to tell
    // untouched pixels apart.
    MemDc m(Format::Compatible, 20, 20);
    HRGN rgn = CreateRectRgn(5, 5, 10, 10);
    // SelectClipRgn reports the type of the resulting clip, a single rectangle here.
    ASSERT_EQ(SelectClipRgn(m.dc, rgn), SIMPLEREGION);
    DeleteObject(rgn); // the DC keeps its own copy
    // The viewport origin (3, 3) maps logical (0, 0) to device (3, 3), while the clip stays at
    // device 5..9. A logical read at (x, y) therefore touches device (x + 3, y + 3).
    SetViewportOrgEx(m.dc, 3, 3, nullptr);
    m.Fill(RECT{0, 0, 4, 4}, kRed);               // device 3..7, clipped to 5..7
    EXPECT_EQ(GetPixel(m.dc, 2, 2), kRed);        // device (5, 5)
    EXPECT_EQ(GetPixel(m.dc, 3, 3), kRed);        // device (6, 6)
    EXPECT_EQ(GetPixel(m.dc, 4, 4), kBlack);      // device (7, 7): past the fill
    EXPECT_EQ(GetPixel(m.dc, 7, 7), CLR_INVALID); // device (10, 10): outside the clip
    RECT box{};
    // GetClipBox reports in logical coordinates: device 5..10 less the origin 3 gives left 2 and
    // bottom 7.
    EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 7);

    // Removing the clip opens the whole bitmap again.
    EXPECT_EQ(SelectClipRgn(m.dc, nullptr), SIMPLEREGION);
    SetViewportOrgEx(m.dc, 0, 0, nullptr);
    // With clip and origin reset, device (7, 7) shows the black the clipped fill never reached and
    // (6, 6) the red it did.
    EXPECT_EQ(GetPixel(m.dc, 7, 7), kBlack);
    EXPECT_EQ(GetPixel(m.dc, 6, 6), kRed);
    m.Fill(RECT{0, 0, 20, 20}, kBlue);
    EXPECT_EQ(GetPixel(m.dc, 19, 19), kBlue);
}

TEST(Gdi, CombineRgn)
{
    // a covers 0..10 and b 5..15 on both axes and they overlap in 5..10. AND keeps that square, a
    // simple region; OR is two overlapping squares, complex, boxed 0..15; a less b is an L shape,
    // complex, with a's box; COPY takes a alone and ignores b.
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int type;
        RECT box;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The one result handle r is overwritten by each call, so no earlier round affects the
        // next.
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type);
        RECT box{};
        // The box of the region is its bounding rectangle, so the complex results still compare as
        // four plain numbers.
        GetRgnBox(r, &box);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
    }
    // The difference clips out the overlap.
    MemDc m(Format::Compatible, 20, 20);
    CombineRgn(r, a, b, RGN_DIFF);
    SelectClipRgn(m.dc, r);
    m.Fill(RECT{0, 0, 20, 20}, kRed);
    EXPECT_EQ(GetPixel(m.dc, 4, 9), kRed);
    EXPECT_EQ(GetPixel(m.dc, 9, 4), kRed);
    // (7, 7) lies in the overlap that RGN_DIFF removed, so it is outside the clip and reads
    // CLR_INVALID. (4, 9) and (9, 4) lie in the two arms of a that remain.
    EXPECT_EQ(GetPixel(m.dc, 7, 7), CLR_INVALID);
    for (HRGN h : {a, b, r})
        DeleteObject(h);
}

TEST(Gdi, BlitsPartlyOutsideBothSurfacesAreClipped)
{
    struct Case {
        int x, y, sx, sy;
    } cases[] = {{-3, -3, 0, 0}, {7, 7, 0, 0}, {0, 0, -4, -4}, {0, 0, 6, 6}, {-5, 4, 7, -2}, {-100, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " from " << c.sx << "," << c.sy);
        MemDc src(Format::Bgr24BottomUp, 10, 10), dst(Format::Compatible, 10, 10);
        src.Fill(RECT{0, 0, 10, 10}, kRed);
        dst.Fill(RECT{0, 0, 10, 10}, kBlue);
        // Only this BitBlt decides what the pixel check sees. AlphaBlend and TransparentImage
        // afterwards put red over red where covered, since the key blue never occurs in the
        // source. StretchBlt draws into its own scratch surface, so these three calls are checked
        // only for returning TRUE.
        EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, 10, 10, src.dc, c.sx, c.sy, SRCCOPY));
        MemDc scratch(Format::Rgb555, 10, 10);
        // A negative destination height mirrors top and bottom while doubling the size, so the
        // clipping must handle a flipped, enlarged rectangle.
        EXPECT_TRUE(StretchBlt(scratch.dc, c.x, c.y, 20, -20, src.dc, c.sx, c.sy, 10, 10, SRCCOPY));
        EXPECT_TRUE(
            AlphaBlend(dst.dc, c.x, c.y, 10, 10, src.dc, c.sx, c.sy, 10, 10, BLENDFUNCTION{AC_SRC_OVER, 0, 100, 0}));
        EXPECT_TRUE(TransparentImage(dst.dc, c.x, c.y, 10, 10, src.dc, c.sx, c.sy, 10, 10, kBlue));
        // Where the source has no pixels, the destination keeps its own.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                SCOPED_TRACE(::testing::Message() << x << "," << y);
                // Destination (x, y) reads source (x - c.x + c.sx, y - c.y + c.sy). For {-3, -3,
                // 0, 0} that is (x + 3, y + 3), so only x and y below 7 are red. For {-5, 4, 7,
                // -2} it is (x + 12, y - 6), never inside the source, so every pixel stays blue.
                const int sx = x - c.x + c.sx, sy = y - c.y + c.sy;
                const bool covered = sx >= 0 && sy >= 0 && sx < 10 && sy < 10;
                const COLORREF expected = covered ? kRed : kBlue;
                // ASSERT_EQ stops at the first wrong pixel, so one failing case reports once
                // rather than a hundred times.
                ASSERT_EQ(GetPixel(dst.dc, x, y), expected);
            }
    }
}

TEST(Gdi, RectangleLinesAndPixels)
{
    MemDc m(Format::Compatible, 12, 12);
    // A 1-pixel solid pen draws the outlines and the green brush fills the rectangle's inside.
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kGreen);
    HGDIOBJ oldPen = SelectObject(m.dc, pen);
    HGDIOBJ oldBrush = SelectObject(m.dc, brush);
    // Right and bottom are exclusive, so the red border runs along 1 and 5, green fills 2..4, and
    // (6, 6) keeps the black of the untouched surface.
    ASSERT_TRUE(Rectangle(m.dc, 1, 1, 6, 6));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), kRed);
    EXPECT_EQ(GetPixel(m.dc, 5, 5), kRed);
    EXPECT_EQ(GetPixel(m.dc, 3, 3), kGreen);
    EXPECT_EQ(GetPixel(m.dc, 6, 6), kBlack);

    // A diagonal without its end point.
    MoveToEx(m.dc, 0, 11, nullptr);
    ASSERT_TRUE(LineTo(m.dc, 4, 7));
    EXPECT_EQ(GetPixel(m.dc, 0, 11), kRed);
    EXPECT_EQ(GetPixel(m.dc, 3, 8), kRed);
    EXPECT_EQ(GetPixel(m.dc, 4, 7), kBlack);
    const POINT poly[] = {{8, 0}, {8, 4}, {11, 4}};
    // The polyline's two segments pass (8, 2) going down and (10, 4) going right.
    ASSERT_TRUE(Polyline(m.dc, poly, 3));
    EXPECT_EQ(GetPixel(m.dc, 8, 2), kRed);
    EXPECT_EQ(GetPixel(m.dc, 10, 4), kRed);

    // SetPixel returns the colour it set, and CLR_INVALID for x = 12, one past the 12-pixel width,
    // after which nothing was written.
    EXPECT_EQ(SetPixel(m.dc, 11, 0, kBlue), kBlue);
    EXPECT_EQ(SetPixel(m.dc, 12, 0, kBlue), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc, 11, 0), kBlue);

    SelectObject(m.dc, oldPen);
    SelectObject(m.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Gdi, DeletedBitmapStaysUsableUntilDeselected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(dc, bmp);
    ASSERT_NE(old, nullptr);
    // Deleting a bitmap still selected into a DC succeeds, but the object lives on and the checks
    // below can still query and draw into it.
    ASSERT_TRUE(DeleteObject(bmp));
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, red);
    EXPECT_EQ(GetPixel(dc, 7, 7), kRed);
    // Deselecting returns the deleted handle itself. The deferred deletion happens here, after
    // which GetObjectW and GetObjectType find nothing.
    EXPECT_EQ(SelectObject(dc, old), bmp);
    EXPECT_EQ(GetObjectW(bmp, sizeof bm, &bm), 0); // gone once deselected
    EXPECT_EQ(GetObjectType(bmp), 0u);
    DeleteObject(red);
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is gone after the first DeleteDC, so the second one fails.
    EXPECT_FALSE(DeleteDC(dc));
    // DeleteObject on a stock brush reports success but leaves the object in place, as the type
    // check shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))); // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

// Passes every message to DefWindowProcW, giving windows that exist only to own DCs and an update
// region.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A screen backend that records the dirty rectangle of each Present and reports no input. It
// ignores the pixels it is handed, since the tests read them from the Screen instead.
struct RecordingBackend : platform::ScreenBackend {
    // Points at the test's vector, which the backend does not own. The vector must outlive the
    // backend until SetBackend(nullptr) replaces it.
    std::vector<RECT>* presented;
    explicit RecordingBackend(std::vector<RECT>* p) : presented(p) {}
    void Present(const std::uint16_t*, int, int, const RECT& dirty) override { presented->push_back(dirty); }
    bool PollInput(platform::InputEvent&) override { return false; }
};

// Registers the class on every call; a repeated registration's result is ignored. The window is a
// visible popup at top level, or a child at x and y relative to its parent when one is given.
HWND MakeWindow(HWND parent, int x, int y, int w, int h)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"GdiTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"GdiTestWindow", u"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, w, h, parent,
                           nullptr, nullptr, nullptr);
}

TEST(Gdi, WindowDcDrawsOnTheScreenInsideTheWindow)
{
    platform::Screen& screen = platform::Screen::Get();
    screen.Fill(0);
    std::vector<RECT> presented;
    screen.SetBackend(std::make_unique<RecordingBackend>(&presented));
    // top covers screen x 100..300 and y 50..150.
    HWND top = MakeWindow(nullptr, 100, 50, 200, 100);
    // The child lies at screen (250, 130) and would reach (350, 230), but its drawing is clipped
    // to its parent, leaving 250..300 by 130..150.
    HWND child = MakeWindow(top, 150, 80, 100, 100); // reaches past its parent's bottom right
    ASSERT_NE(child, nullptr);

    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    RECT big{-20, -20, 300, 300};
    HBRUSH red = CreateSolidBrush(kRed);
    // The oversized rectangle reaches past the child on every side, so only the window clip limits
    // the fill; 0xF800 is the RGB565 word the red fill leaves.
    FillRect(dc, &big, red);
    EXPECT_EQ(screen.Pixel(250, 130), 0xF800); // the child's top-left on the screen
    EXPECT_EQ(screen.Pixel(299, 149), 0xF800); // the parent's bottom-right pixel
    EXPECT_EQ(screen.Pixel(300, 149), 0);
    EXPECT_EQ(screen.Pixel(250, 150), 0);
    EXPECT_EQ(screen.Pixel(249, 130), 0);
    // Cleared so that only what ReleaseDC presents is counted.
    presented.clear();
    // Releasing presents one dirty rectangle, exactly the clipped child area on screen.
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].left, 250);
    EXPECT_EQ(presented[0].top, 130);
    EXPECT_EQ(presented[0].right, 300);
    EXPECT_EQ(presented[0].bottom, 150);

    // BeginPaint's DC draws only inside the paint rectangle.
    screen.Fill(0);
    // Clears any update region left from creation, so that BeginPaint's area is only the rectangle
    // invalidated next.
    ValidateRect(top, nullptr);
    RECT update{10, 10, 20, 30};
    // Client rectangle 10..20 by 10..30 of top, which lies at screen 110..120 by 60..80; FALSE
    // leaves the background unerased.
    InvalidateRect(top, &update, FALSE);
    PAINTSTRUCT ps;
    HDC paintDc = BeginPaint(top, &ps);
    ASSERT_NE(paintDc, nullptr);
    FillRect(paintDc, &big, red);
    EndPaint(top, &ps);
    EXPECT_EQ(screen.Pixel(110, 60), 0xF800);
    EXPECT_EQ(screen.Pixel(119, 79), 0xF800);
    EXPECT_EQ(screen.Pixel(120, 60), 0);
    EXPECT_EQ(screen.Pixel(109, 60), 0);
    EXPECT_EQ(screen.Pixel(110, 80), 0);

    // The whole screen.
    HDC screenDc = GetDC(nullptr);
    // The screen DC spans the whole 800 x 480 screen, so the fill reaching (0, 0) is clipped by no
    // window.
    EXPECT_EQ(GetDeviceCaps(screenDc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(screenDc, VERTRES), 480);
    FillRect(screenDc, &big, red);
    EXPECT_EQ(screen.Pixel(0, 0), 0xF800);
    ReleaseDC(nullptr, screenDc);

    DeleteObject(red);
    DestroyWindow(top);
    screen.SetBackend(nullptr);
}

// A flush shows what the thread's window DCs drew so far; their release then
// shows only what was drawn after it, and a released DC is flushed no more.
TEST(Gdi, AFlushPresentsWhatWasDrawnAndTheReleaseOnlyWhatCameAfter)
{
    platform::Screen& screen = platform::Screen::Get();
    std::vector<RECT> presented;
    screen.SetBackend(std::make_unique<RecordingBackend>(&presented));
    // Turns a RECT into an array, so that EXPECT_EQ can compare all four sides at once and print
    // them.
    auto box = [](const RECT& r) { return std::array<LONG, 4>{r.left, r.top, r.right, r.bottom}; };
    HWND top = MakeWindow(nullptr, 100, 50, 200, 100);
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT first{0, 0, 10, 10};
    FillRect(dc, &first, red);
    EXPECT_TRUE(GdiFlush());
    ASSERT_EQ(presented.size(), 1u);
    // The first rectangle, offset by top's screen position (100, 50).
    EXPECT_EQ(box(presented[0]), (std::array<LONG, 4>{100, 50, 110, 60}));
    // A flush with nothing new drawn presents nothing.
    EXPECT_TRUE(GdiFlush()); // nothing drawn since
    EXPECT_EQ(presented.size(), 1u);

    const RECT second{20, 30, 25, 40};
    FillRect(dc, &second, red);
    EXPECT_EQ(ReleaseDC(top, dc), 1);
    ASSERT_EQ(presented.size(), 2u);
    // The second rectangle, (20, 30, 25, 40) offset by (100, 50); the first, already flushed, is
    // not presented again.
    EXPECT_EQ(box(presented[1]), (std::array<LONG, 4>{120, 80, 125, 90}));
    EXPECT_TRUE(GdiFlush());
    EXPECT_EQ(presented.size(), 2u);

    DeleteObject(red);
    DestroyWindow(top);
    screen.SetBackend(nullptr);
}

TEST(Gdi, DeviceCapsAndDisplayEscape)
{
    HDC dc = CreateCompatibleDC(nullptr);
    struct Case {
        int index, value;
    } cases[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {BITSPIXEL, 16}, {PLANES, 1}, {HORZRES, 1}, {NUMCOLORS, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;
    // RC_STRETCHBLT must be among the raster capabilities, as StretchBlt is supported.
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT, 0);

    char out[4] = {};
    // With no handler installed, ExtEscape returns 0 whatever the code.
    EXPECT_EQ(ExtEscape(dc, 0x1234, 0, nullptr, sizeof out, out), 0);
    // The handler accepts only code 0x1234 with 2 input bytes and room for at least 2 out, copies
    // them and returns 1, else -1. ExtEscape passes the handler's result back.
    platform::SetDisplayEscapeHandler([](int code, const void* in, int inSize, void* o, int outSize) {
        if (code != 0x1234 || inSize != 2 || outSize < 2)
            return -1;
        std::memcpy(o, in, 2);
        return 1;
    });
    // The handler copied "ab" into out, so out[1] is 'b'.
    EXPECT_EQ(ExtEscape(dc, 0x1234, 2, "ab", sizeof out, out), 1);
    EXPECT_EQ(out[1], 'b');
    platform::SetDisplayEscapeHandler(nullptr);
    // Once the handler is cleared, the same call falls back to 0.
    EXPECT_EQ(ExtEscape(dc, 0x1234, 2, "ab", sizeof out, out), 0);
    DeleteDC(dc);
}

TEST(Gdi, InvalidArgumentsFailCleanly)
{
    // A zero width is refused with a null handle.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 4;
    bi.bmiHeader.biHeight = 4;
    bi.bmiHeader.biBitCount = 8;
    // An 8-bit header with nothing else filled in is refused, and CreateDIBSection returns null.
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    // Null DCs make the calls fail with their failure values: FALSE, CLR_INVALID and a null
    // previous object.
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(DeleteObject(dc)); // a DC is not an object to delete
    // SetBkMode and SetTextAlign return the previous values, so these results are a new DC's
    // defaults, OPAQUE and TA_LEFT | TA_TOP.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(GetTextAlign(dc), TA_BASELINE);
    DeleteDC(dc);
}

} // namespace
