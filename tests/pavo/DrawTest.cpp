/*
 * Exercises the font table, the draw context, the GDI object holders and the rectangle helpers
 * against a Win32-style GDI on the platform layer. Font table rows are added and later realised
 * into fonts for a DC; rows with an equal key share one font, and release deletes the font once no
 * row uses it. A draw context begins a paint on a target DC, either through an offscreen bitmap or
 * directly, and selects font 0 with its colour. Paint code then pushes and pops clips and shifts
 * the origin, and ending the paint restores the target's own font and colour and releases the
 * table's fonts. Screen tests read back pixels in 565 form through platform::Screen and compare
 * them with the matching 565 colour constants.
 */
#include "Lib_cpp/core/Draw.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"
#include "tests/common/Colors.h"

#include <gtest/gtest.h>

namespace {

using frametest::kBlue;
using frametest::kBlue565;
using frametest::kGreen;
using frametest::kGreen565;
using frametest::kRed;
using frametest::kRed565;

// kFaceA is the name the realised-font test expects back in lfFaceName; kFaceB only has to differ
// from it so that a row gets its own key.
IX_STATIC_STRING(kFaceA, u"NanumGothic");
IX_STATIC_STRING(kFaceB, u"Other Face");

// The last field is the realised font, left null so every row starts unrealised.
IxFontEntry Entry(DWORD style, int size, IxStringData* face, COLORREF colour)
{
    return IxFontEntry{style, size, face, colour, nullptr};
}

// A 16-bit memory surface to draw into and read back.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    // Members initialise in declaration order, so the bitmap is made from an existing DC and then
    // selected into it; reordering the fields would break this.
    Canvas(int w, int h)
        : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h)), old(SelectObject(dc, bitmap))
    {
    }
    // The original bitmap goes back in first because a bitmap still selected into a DC cannot be
    // deleted.
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// The brush is deleted when the holder leaves scope, after FillRect has used it.
void Fill(HDC dc, RECT r, COLORREF colour)
{
    IxGdiHolder brush(CreateSolidBrush(colour));
    FillRect(dc, &r, static_cast<HBRUSH>(brush.Get()));
}

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Every call registers the class again; a repeated registration fails but the class from the first
// call still serves, so the result is ignored. A popup has no frame, so window coordinates plus
// (x, y) give screen coordinates.
HWND MakeWindow(int x, int y, int w, int h)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"DrawTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"DrawTestWindow", u"", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr,
                           nullptr);
}

// Zero-initialised, so a failed GetObjectW leaves every field zero.
LOGFONTW Describe(HFONT font)
{
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf;
}

} // namespace

// Add sets IXFS_STORED on the rows it stores, so rows 0 and 1 differ only in colour and realise to
// one shared font, while row 2, stored without the bit, has a different key and gets a font of its
// own.
TEST(FontTable, EqualEntriesShareOneFontButNotAcrossTheStoredBit)
{
    IxFontTable table;
    EXPECT_EQ(table.Add(Entry(0, 12, &kFaceA, kRed)), 0);
    EXPECT_EQ(table.Add(Entry(0, 12, &kFaceA, kBlue)), 1); // differs only in colour
    // AddUnique finds no equal row (the stored ones carry bit 28) and keeps
    // the style as given.
    EXPECT_EQ(table.AddUnique(Entry(0, 12, &kFaceA, kGreen)), 2);
    EXPECT_EQ(table.At(2)->dwStyle, 0u);
    EXPECT_EQ(table.At(0)->dwStyle, static_cast<DWORD>(IXFS_STORED));

    Canvas canvas(4, 4);
    HFONT f0 = table.Realise(0, canvas.dc);
    HFONT f1 = table.Realise(1, canvas.dc);
    HFONT f2 = table.Realise(2, canvas.dc);
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ(f1, f0);
    EXPECT_EQ(table.At(0)->pFont, table.At(1)->pFont);
    // nRefs counts the rows that point at one realised font.
    EXPECT_EQ(table.At(0)->pFont->nRefs, 2);
    ASSERT_NE(f2, nullptr);
    EXPECT_NE(f2, f0);
    EXPECT_EQ(table.Realise(0, canvas.dc), f0); // realised rows keep their font

    // ReleaseAll clears every row's font pointer and deletes each font once its last row lets go;
    // GetObjectType returns 0 for a deleted handle.
    table.ReleaseAll();
    for (int i = 0; i < table.Count(); ++i)
        EXPECT_EQ(table.At(i)->pFont, nullptr);
    EXPECT_EQ(GetObjectType(f0), 0u); // deleted with its last user
    EXPECT_EQ(GetObjectType(f2), 0u);
    // An index past the end yields nullptr.
    EXPECT_EQ(table.Realise(7, canvas.dc), nullptr);
}

TEST(FontTable, AddUniqueFindsEqualRowsOfTheSameColourOnly)
{
    static IX_STATIC_STRING(empty, u"");
    IxFontTable table;
    EXPECT_EQ(table.AddUnique(Entry(IXFS_BOLD, 10, &kFaceA, kRed)), 0);
    EXPECT_EQ(table.AddUnique(Entry(IXFS_BOLD, 10, &kFaceA, kRed)), 0);
    EXPECT_EQ(table.AddUnique(Entry(IXFS_BOLD, 10, &kFaceA, kBlue)), 1); // another colour, another row
    EXPECT_EQ(table.At(0)->crText, kRed);
    EXPECT_EQ(table.At(1)->crText, kBlue);
    EXPECT_EQ(table.AddUnique(Entry(IXFS_BOLD, 11, &kFaceA, kRed)), 2);
    EXPECT_EQ(table.AddUnique(Entry(IXFS_BOLD, 10, &kFaceB, kRed)), 3);
    EXPECT_EQ(table.AddUnique(Entry(IXFS_BOLD | IXFS_ITALIC, 10, &kFaceA, kRed)), 4);
    // A null face reads as the empty name.
    EXPECT_EQ(table.AddUnique(Entry(0, 10, nullptr, kRed)), 5);
    // The empty name matches the null-face row 5, so no new row is added.
    EXPECT_EQ(table.AddUnique(Entry(0, 10, &empty, kRed)), 5);
    // AppendSlot adds a blank row with zero style and a null face and returns its index.
    EXPECT_EQ(table.AppendSlot(), 6);
    EXPECT_EQ(table.At(6)->dwStyle, 0u);
    EXPECT_EQ(table.At(6)->pFace, nullptr);
    EXPECT_EQ(table.Count(), 7);
}

// SetEntry compares size, face and the full style, stored bit included, but not colour. On a real
// change it drops the row's font, deleted here because the row was its only user; a colour-only
// change keeps the font and still stores the new colour.
TEST(FontTable, SetEntryReportsAndReleasesOnlyRealChanges)
{
    struct Case {
        const char* name;
        IxFontEntry entry;
        BOOL result;
    };
    const Case cases[] = {
        {"colour only", Entry(IXFS_STORED | IXFS_BOLD, 12, &kFaceA, kBlue), FALSE},
        {"size", Entry(IXFS_STORED | IXFS_BOLD, 14, &kFaceA, kRed), TRUE},
        {"face", Entry(IXFS_STORED | IXFS_BOLD, 12, &kFaceB, kRed), TRUE},
        {"style", Entry(IXFS_STORED, 12, &kFaceA, kRed), TRUE},
        // The stored bit is part of the style: an entry without it differs.
        {"without stored bit", Entry(IXFS_BOLD, 12, &kFaceA, kRed), TRUE},
    };
    Canvas canvas(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case so no case sees fonts realised by an earlier one.
        IxFontTable table;
        ASSERT_EQ(table.Add(Entry(IXFS_BOLD, 12, &kFaceA, kRed)), 0);
        HFONT font = table.Realise(0, canvas.dc);
        ASSERT_NE(font, nullptr);

        EXPECT_EQ(table.SetEntry(0, c.entry), c.result);
        const IxFontEntry* row = table.At(0);
        // The stored row always has IXFS_STORED added, whatever the given entry carried.
        EXPECT_EQ(row->dwStyle, c.entry.dwStyle | IXFS_STORED);
        EXPECT_EQ(row->nSize, c.entry.nSize);
        EXPECT_EQ(row->pFace, c.entry.pFace);
        EXPECT_EQ(row->crText, c.entry.crText);
        if (c.result) {
            EXPECT_EQ(row->pFont, nullptr);
            EXPECT_EQ(GetObjectType(font), 0u);
        } else {
            ASSERT_NE(row->pFont, nullptr);
            EXPECT_EQ(row->pFont->hFont, font);
        }
    }
    IxFontTable table;
    // An empty table has no row 0, so SetEntry reports no change.
    EXPECT_FALSE(table.SetEntry(0, Entry(0, 12, &kFaceA, kRed))); // no such row
}

// The table keeps its own face text, so rows still read correctly after the caller's IxString
// objects are destroyed.
TEST(FontTable, StoredFaceOutlivesTheCallersString)
{
    IxFontTable table;
    {
        IxString face(u"Dynamic Face");
        IxFontEntry entry = Entry(0, 9, face.Data(), kRed);
        ASSERT_EQ(table.Add(entry), 0);
        // This returns 1, not 0, because the row from Add carries the stored bit and this entry
        // does not.
        ASSERT_EQ(table.AddUnique(entry), 1);
        IxString other(u"Second");
        entry.pFace = other.Data();
        table.SetEntry(1, entry);
    }
    EXPECT_EQ(std::u16string(table.At(0)->FaceText()), u"Dynamic Face");
    EXPECT_EQ(std::u16string(table.At(1)->FaceText()), u"Second");
}

// A negative size passes through as a pixel height and zero stays zero. A positive size counts as
// points: for example, size 10 at 96 dpi gives -MulDiv(10, 96, 72) = -13. Bold maps to weight 700,
// italic to 1, antialias to quality 4, antialias plus cleartype to 5, and fixed to pitch 1.
TEST(FontTable, RealisedFontFollowsTheEntry)
{
    Canvas canvas(4, 4);
    // The point conversion uses the LOGPIXELSY of the DC the font is realised on, so the expected
    // heights read the same DC.
    const int dpi = GetDeviceCaps(canvas.dc, LOGPIXELSY);
    struct Case {
        DWORD style;
        int size;
        LONG height, weight;
        BYTE italic, quality, pitch;
    };
    const Case cases[] = {
        {0, -20, -20, 400, 0, 0, 0},
        {0, 0, 0, 400, 0, 0, 0},
        {0, 10, -IxMulDiv(10, dpi, 72), 400, 0, 0, 0},
        {IXFS_BOLD | IXFS_ITALIC, 1, -IxMulDiv(1, dpi, 72), 700, 1, 0, 0},
        {IXFS_ANTIALIAS, -12, -12, 400, 0, 4, 0},
        {IXFS_ANTIALIAS | IXFS_CLEARTYPE, -12, -12, 400, 0, 5, 0},
        {IXFS_FIXED, -12, -12, 400, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        IxFontTable table;
        table.Add(Entry(c.style, c.size, &kFaceA, kRed));
        const LOGFONTW lf = Describe(table.Realise(0, canvas.dc));
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfQuality, c.quality);
        EXPECT_EQ(lf.lfPitchAndFamily, c.pitch);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(std::u16string(lf.lfFaceName), u"NanumGothic");
    }
}

// BeginOffscreen selects font 0 and its colour. Size -20 asks for a 20-pixel character height,
// which is the cell height minus the internal leading.
TEST(DrawContext, SizeMinus20GivesA20PixelFont)
{
    IxFontTable table;
    table.Add(Entry(0, -20, &kFaceA, kGreen));
    Canvas target(50, 50);
    IxDC dc(&table, 0);
    dc.BeginOffscreen(target.dc, RECT{0, 0, 50, 50}, TRUE);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc.GetDC(), &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_EQ(GetTextColor(dc.GetDC()), kGreen);
    dc.EndOffscreen();
}

// The target carries its own font and text colour before each paint. The loop runs a direct paint
// and an offscreen paint and checks after each that both are restored and the table's fonts are
// released, so fonts are realised again for every paint.
TEST(DrawContext, FontsLiveOnlyDuringThePaint)
{
    IxFontTable table;
    table.Add(Entry(0, -16, &kFaceA, kRed));
    table.Add(Entry(IXFS_BOLD, -16, &kFaceA, kBlue));
    Canvas target(50, 50);
    LOGFONTW lf{};
    lf.lfHeight = -10;
    IxGdiHolder own(CreateFontIndirectW(&lf));
    IxSelectHolder before(target.dc, own.Get());
    SetTextColor(target.dc, kGreen);

    for (BOOL offscreen : {FALSE, TRUE}) {
        // The flags value is stored and returned unchanged.
        IxDC dc(&table, 0x1234);
        EXPECT_EQ(dc.GetFlags(), 0x1234u);
        dc.BeginOffscreen(target.dc, RECT{0, 0, 50, 50}, offscreen);
        EXPECT_EQ(dc.IsOffscreen(), offscreen);
        ASSERT_NE(table.At(0)->pFont, nullptr);
        EXPECT_EQ(GetCurrentObject(dc.GetDC(), OBJ_FONT), table.At(0)->pFont->hFont);

        // SelectFont returns the previous font and colour so SelectFontAndColor can put both back.
        IxSavedFont previous = dc.SelectFont(1);
        EXPECT_EQ(previous.hFont, table.At(0)->pFont->hFont);
        EXPECT_EQ(previous.crText, kRed);
        EXPECT_EQ(GetTextColor(dc.GetDC()), kBlue);
        dc.SelectFontAndColor(previous);
        EXPECT_EQ(GetCurrentObject(dc.GetDC(), OBJ_FONT), previous.hFont);
        EXPECT_EQ(GetTextColor(dc.GetDC()), kRed);
        // An unknown row returns an empty saved font and leaves the selection and colour as they
        // were.
        EXPECT_EQ(dc.SelectFont(9).hFont, nullptr); // no such row: nothing changes
        EXPECT_EQ(GetTextColor(dc.GetDC()), kRed);

        EXPECT_EQ(dc.EndOffscreen(), target.dc);
        EXPECT_EQ(table.At(0)->pFont, nullptr);
        EXPECT_EQ(table.At(1)->pFont, nullptr);
        EXPECT_EQ(GetCurrentObject(target.dc, OBJ_FONT), own.Get());
        EXPECT_EQ(GetTextColor(target.dc), kGreen);
    }
}

// With offscreen FALSE the context paints straight into target.dc, so clip queries and fills on
// the target see the context's clip stack.
TEST(DrawContext, PopClipOfTheLastRegionLeavesNoClip)
{
    Canvas target(40, 40);
    IxDC dc(nullptr, 0);
    dc.BeginOffscreen(target.dc, RECT{0, 0, 40, 40}, FALSE);
    ASSERT_TRUE(dc.PushClip(RECT{10, 10, 20, 20}));
    ASSERT_TRUE(dc.PushClip(RECT{0, 0, 5, 5}));
    // Popping restores the region that was current before the last push, here the 10..20 box.
    dc.PopClip();
    RECT box{};
    EXPECT_EQ(GetClipBox(target.dc, &box), SIMPLEREGION);
    EXPECT_FALSE(RectsDiffer(box, RECT{10, 10, 20, 20}));
    Fill(target.dc, RECT{0, 0, 40, 40}, kRed);

    // Popping the last region removes clipping altogether, so the next fill reaches the whole
    // canvas.
    dc.PopClip();
    EXPECT_EQ(dc.ClipDepth(), 0);
    EXPECT_EQ(GetPixel(target.dc, 10, 10), kRed);
    EXPECT_EQ(GetPixel(target.dc, 9, 10), RGB(0, 0, 0));
    Fill(target.dc, RECT{0, 0, 40, 40}, kBlue);
    EXPECT_EQ(GetPixel(target.dc, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(target.dc, 39, 39), kBlue);
    // PopClip on an empty stack does nothing.
    dc.PopClip(); // an empty stack stays empty
    EXPECT_EQ(dc.ClipDepth(), 0);
    dc.EndOffscreen();
}

// When the offscreen bitmap cannot be made, BeginOffscreen falls back to painting directly into
// the target: IsOffscreen is FALSE, the DC is the target itself and the origin stays 0.
TEST(DrawContext, OffscreenPaintWithoutBitmapPaintsDirectly)
{
    platform::Screen& screen = platform::Screen::Get();
    screen.Fill(0);
    HDC screenDc = GetDC(nullptr);
    IxDC dc(nullptr, 0);
    // Far wider than any bitmap the display can make.
    dc.BeginOffscreen(screenDc, RECT{0, 0, 100000, 100}, TRUE);
    EXPECT_FALSE(dc.IsOffscreen());
    EXPECT_EQ(dc.GetDC(), screenDc);
    EXPECT_EQ(dc.GetOriginX(), 0);
    ASSERT_TRUE(dc.PushClip(RECT{5, 5, 8, 8}));
    Fill(dc.GetDC(), RECT{0, 0, 20, 20}, kRed);
    EXPECT_EQ(screen.Pixel(5, 5), kRed565);
    EXPECT_EQ(screen.Pixel(7, 7), kRed565);
    // Right and bottom clip edges are exclusive, so (8, 8) stays unpainted.
    EXPECT_EQ(screen.Pixel(8, 8), 0);
    // A non-null starting value shows that EndOffscreenKeep writes nullptr when no bitmap exists.
    HBITMAP kept = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(dc.EndOffscreenKeep(&kept), screenDc);
    EXPECT_EQ(kept, nullptr);
    ReleaseDC(nullptr, screenDc);
}

// The offscreen bitmap covers only the area. Its origin is (-left, -top), so paint code keeps
// using window coordinates, and nothing reaches the window until EndOffscreen copies the bitmap
// across.
TEST(DrawContext, OffscreenPaintWithClipAndOriginLandsAtTheRightPixels)
{
    platform::Screen& screen = platform::Screen::Get();
    screen.Fill(0);
    HWND window = MakeWindow(100, 50, 300, 200);
    ASSERT_NE(window, nullptr);
    HDC windowDc = GetDC(window);
    ASSERT_NE(windowDc, nullptr);

    IxDC dc(nullptr, 0);
    const RECT area{40, 30, 240, 130}; // window coordinates
    dc.BeginOffscreen(windowDc, area, TRUE);
    ASSERT_TRUE(dc.IsOffscreen());
    EXPECT_EQ(dc.GetOriginX(), -40);
    EXPECT_EQ(dc.GetOriginY(), -30);
    Fill(dc.GetDC(), area, kBlue);
    dc.PushClip(RECT{60, 40, 100, 80});
    Fill(dc.GetDC(), RECT{0, 0, 300, 200}, kRed);
    dc.PopClip();
    {
        // An element at (150, 60) draws in its own coordinates.
        RECT clip{150, 60, 160, 70};
        // IxOriginShift moves the origin so (0, 0) lands at (150, 60) and turns the clip into
        // element coordinates; its destructor restores the origin, as the check below shows.
        IxOriginShift shift(dc, &clip, 150, 60);
        EXPECT_FALSE(RectsDiffer(clip, RECT{0, 0, 10, 10}));
        // In element coordinates this clip covers window pixels 150..154 on each axis, so (155,
        // 60) and (150, 65) stay blue.
        dc.PushClip(RECT{0, 0, 5, 5});
        Fill(dc.GetDC(), RECT{0, 0, 10, 10}, kGreen);
        dc.PopClip();
    }
    EXPECT_EQ(dc.GetOriginX(), -40);
    EXPECT_EQ(screen.Pixel(140, 80), 0); // nothing reaches the screen before the end
    EXPECT_EQ(dc.EndOffscreen(), windowDc);

    struct Probe {
        int x, y; // window coordinates
        std::uint16_t expected;
    };
    const Probe probes[] = {
        {40, 30, kBlue565},   {239, 129, kBlue565}, {39, 30, 0},         {240, 30, 0},       {40, 130, 0},
        {60, 40, kRed565},    {99, 79, kRed565},    {100, 79, kBlue565}, {59, 40, kBlue565}, {150, 60, kGreen565},
        {154, 64, kGreen565}, {155, 60, kBlue565},  {150, 65, kBlue565},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Screen position is the window's (100, 50) plus the window coordinates.
        EXPECT_EQ(screen.Pixel(100 + p.x, 50 + p.y), p.expected);
    }
    ReleaseDC(window, windowDc);
    DestroyWindow(window);
}

// EndOffscreenKeep returns the painted bitmap, sized to the area (20 by 10), and does not copy it
// to the target; the caller owns it, here through a holder. Bitmap pixel (0, 0) holds what was
// drawn at (10, 10).
TEST(DrawContext, KeptBitmapHoldsThePaint)
{
    Canvas target(50, 50);
    IxDC dc(nullptr, 0);
    dc.BeginOffscreen(target.dc, RECT{10, 10, 30, 20}, TRUE);
    Fill(dc.GetDC(), RECT{10, 10, 30, 20}, kRed);
    Fill(dc.GetDC(), RECT{29, 19, 30, 20}, kGreen);
    HBITMAP kept = nullptr;
    EXPECT_EQ(dc.EndOffscreenKeep(&kept), target.dc);
    ASSERT_NE(kept, nullptr);
    IxGdiHolder holder(kept);
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(kept, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmHeight, 10);
    EXPECT_EQ(GetPixel(target.dc, 10, 10), RGB(0, 0, 0)); // not copied

    EXPECT_TRUE(IxBitBlt(target.dc, kept, 0, 0, 20, 10, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(target.dc, 19, 9), kGreen);
    // Stretching 20 by 10 to 40 by 20 doubles every pixel, so the green source corner covers
    // (38..39, 38..39) and (37, 37) is still red.
    EXPECT_TRUE(IxStretchBlt(target.dc, kept, 0, 20, 40, 20, 0, 0, 20, 10, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 0, 20), kRed);
    EXPECT_EQ(GetPixel(target.dc, 39, 39), kGreen);
    EXPECT_EQ(GetPixel(target.dc, 38, 38), kGreen);
    EXPECT_EQ(GetPixel(target.dc, 37, 37), kRed);
    Fill(target.dc, RECT{0, 0, 50, 50}, RGB(0, 0, 0));
    // A constant alpha of 128 over black gives about half red; the tolerance allows for rounding
    // and 565 quantisation.
    EXPECT_TRUE(IxAlphaBlend(target.dc, kept, 0, 0, 20, 10, 0, 0, 20, 10, 128));
    const COLORREF blended = GetPixel(target.dc, 0, 0);
    EXPECT_NEAR(GetRValue(blended), 128, 8);
    EXPECT_EQ(GetGValue(blended), 0);
}

// Attach fails on a null window. On a real window it gets a DC and selects font 0 with its colour,
// and Release drops the DC and the font.
TEST(DrawContext, AttachSelectsFontZeroAndReleaseGivesItBack)
{
    platform::Screen::Get().Fill(0);
    HWND window = MakeWindow(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    IxFontTable table;
    table.Add(Entry(0, -14, &kFaceA, kBlue));
    IxDC dc(&table, 0);
    EXPECT_FALSE(dc.Attach(static_cast<HWND>(nullptr)));
    ASSERT_TRUE(dc.Attach(window));
    ASSERT_NE(dc.GetDC(), nullptr);
    ASSERT_NE(table.At(0)->pFont, nullptr);
    EXPECT_EQ(GetCurrentObject(dc.GetDC(), OBJ_FONT), table.At(0)->pFont->hFont);
    EXPECT_EQ(GetTextColor(dc.GetDC()), kBlue);
    dc.Release();
    EXPECT_EQ(dc.GetDC(), nullptr);
    EXPECT_EQ(table.At(0)->pFont, nullptr);
    DestroyWindow(window);
}

// Holders unwind in reverse order: the stock holder puts the red brush back, then the select
// holder restores the original brush, and only then does IxGdiHolder delete the brush, which is no
// longer selected.
TEST(GdiHolders, DeleteAndRestore)
{
    Canvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(kRed);
    {
        IxGdiHolder holder(brush);
        HGDIOBJ before = GetCurrentObject(canvas.dc, OBJ_BRUSH);
        {
            IxSelectHolder select(canvas.dc, brush);
            EXPECT_EQ(select.Previous(), before);
            EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), brush);
            IxStockSelectHolder stock(canvas.dc, BLACK_BRUSH);
            EXPECT_EQ(stock.Previous(), brush);
            EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), GetStockObject(BLACK_BRUSH));
        }
        EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), before);
        EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    }
    EXPECT_EQ(GetObjectType(brush), 0u);
    // A default holder has nothing to delete.
    IxGdiHolder empty; // nothing to delete
    EXPECT_EQ(empty.Get(), nullptr);
}

// RectsIntersect treats the right and bottom edges as exclusive, so rectangles that only touch do
// not intersect, and the result is the same in both argument orders. RectsDiffer compares all four
// edges. PtInRectInclusive, unlike that, counts the right and bottom edges as inside.
TEST(RectTests, EdgesAndOverlap)
{
    const RECT r{10, 20, 30, 40};
    struct Case {
        RECT other;
        BOOL intersects;
    };
    const Case cases[] = {
        {{0, 0, 10, 20}, FALSE},                             // touches the top-left corner only
        {{30, 20, 40, 40}, FALSE},                           // starts at the right edge
        {{10, 40, 30, 50}, FALSE},                           // starts at the bottom edge
        {{29, 39, 31, 41}, TRUE},                            // covers the last pixel
        {{0, 0, 11, 21}, TRUE},    {{15, 25, 16, 26}, TRUE}, // inside
        {{0, 0, 100, 100}, TRUE},                            // around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.left << "," << c.other.top);
        EXPECT_EQ(RectsIntersect(r, c.other), c.intersects);
        EXPECT_EQ(RectsIntersect(c.other, r), c.intersects);
        EXPECT_TRUE(RectsDiffer(r, c.other));
    }
    EXPECT_FALSE(RectsDiffer(r, RECT{10, 20, 30, 40}));
    EXPECT_TRUE(RectsDiffer(r, RECT{10, 20, 30, 41}));

    EXPECT_TRUE(PtInRectInclusive(r, POINT{30, 40}));
    EXPECT_TRUE(PtInRectInclusive(r, POINT{10, 20}));
    EXPECT_FALSE(PtInRectInclusive(r, POINT{31, 40}));
    EXPECT_FALSE(PtInRectInclusive(r, POINT{30, 41}));
    EXPECT_FALSE(PtInRectInclusive(r, POINT{9, 20}));
}
