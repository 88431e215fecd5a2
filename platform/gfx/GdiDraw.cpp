// Brushes and pens, and what they draw: filled rectangles, pattern fills,
// lines and pixels; and the scrolling of a window's pixels on the screen.
#include "platform/gfx/Gdi.h"

#include "platform/base/Error.h"
#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Callers pass device coordinates, with the viewport origin already added. ForEachClipRect turns
// each clipped piece into surface coordinates and marks it drawn before it is filled.
void FillDevice(DcState& dc, const RECT& deviceRect, COLORREF c)
{
    ForEachClipRect(dc, deviceRect, [&](const RECT& r) { FillSurfaceRect(*dc.surface, r, c); });
}

// Xors the rectangle's pixels with c (in the surface's own format).
void XorSurfaceRect(Surface& s, const RECT& r, COLORREF c)
{
    for (int y = r.top; y < r.bottom; ++y) {
        BYTE* row = s.Row(y);
        // A 16-bit surface is xored with the colour packed in its own layout. For 5-5-5 each
        // channel keeps its top five bits: white gives 0x7FFF, so the unused top bit of each pixel
        // is never touched.
        if (s.bitsPerPixel == 16) {
            WORD v = ToRgb565(c);
            if (s.rgb555)
                v = static_cast<WORD>(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3));
            auto* p = reinterpret_cast<WORD*>(row);
            for (int x = r.left; x < r.right; ++x)
                p[x] ^= v;
        } else {
            // For 24 and 32 bpp only the B, G and R bytes are xored. The fourth byte of a 32-bit
            // pixel keeps its value.
            const int bpp = s.BytesPerPixel();
            for (int x = r.left; x < r.right; ++x) {
                BYTE* p = row + x * bpp;
                p[0] ^= GetBValue(c);
                p[1] ^= GetGValue(c);
                p[2] ^= GetRValue(c);
            }
        }
    }
}

// Plots a square pen of side width. For an odd width it is centred on (x, y); an even width puts
// the extra row and column on the right and bottom. For example, width 4 gives half 1 and covers
// x-1 up to x+3, right edge exclusive.
void PlotPen(DcState& dc, int x, int y, int width, COLORREF c)
{
    const int half = (width - 1) / 2;
    FillDevice(dc, RECT{x - half, y - half, x - half + width, y - half + width}, c);
}

// Bresenham from (x0, y0) to (x1, y1), the end point left out. Device
// coordinates.
void DrawLine(DcState& dc, int x0, int y0, int x1, int y1)
{
    auto pen = LookupGdiObject<PenObject>(dc.pen);
    if (!pen || pen->style == PS_NULL)
        return;
    const int width = std::max(1, pen->width);
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        PlotPen(dc, x0, y0, width, pen->color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

} // namespace platform

using namespace platform;

HBRUSH CreateSolidBrush(COLORREF color)
{
    // The colour is cut to its low 24 bits, and the brush is never a null brush.
    return static_cast<HBRUSH>(RegisterGdiObject(std::make_shared<BrushObject>(color & 0xFFFFFF, false)));
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only PS_SOLID, PS_NULL and PS_DASH are accepted. Any other style fails, and the width is
    // raised to at least 1.
    if (style != PS_SOLID && style != PS_NULL && style != PS_DASH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Dashed pens draw solid here.
    return static_cast<HPEN>(RegisterGdiObject(
        std::make_shared<PenObject>(style == PS_NULL ? PS_NULL : PS_SOLID, std::max(1, width), color & 0xFFFFFF)));
}

// Returns 0 for an unknown DC, a null rect or an unknown brush. A null brush returns 1 with
// nothing filled.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    auto state = DcOrFail(dc);
    auto b = LookupGdiObject<BrushObject>(brush);
    if (!state || !rect || !b)
        return 0;
    if (!b->isNull) {
        const POINT o = state->viewportOrigin;
        FillDevice(*state, Offset(*rect, o.x, o.y), b->color);
    }
    return 1;
}

// The border lies inside the rectangle. The top and bottom bands run the full width, and the side
// bands lie between them, so no corner is painted twice. For (0,0,10,10) with pw 2, the fill
// covers 2..8 in both directions. With no pen, the fill covers 0..9.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    auto state = DcOrFail(dc);
    if (!state)
        return FALSE;
    const POINT o = state->viewportOrigin;
    const RECT r = Offset(Normalized(left, top, right, bottom), o.x, o.y);
    auto pen = LookupGdiObject<PenObject>(state->pen);
    auto brush = LookupGdiObject<BrushObject>(state->brush);
    const int pw = pen && pen->style != PS_NULL ? std::max(1, pen->width) : 0;
    if (brush && !brush->isNull) {
        // Without a pen the fill stops one pixel short of the right and bottom edges.
        const RECT inner = pw ? RECT{r.left + pw, r.top + pw, r.right - pw, r.bottom - pw}
                              : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        if (!IsEmpty(inner))
            FillDevice(*state, inner, brush->color);
    }
    if (pw) {
        const COLORREF c = pen->color;
        // The min and max keep each band inside r when pw is more than half the rectangle's size.
        FillDevice(*state, RECT{r.left, r.top, r.right, std::min(r.bottom, r.top + pw)}, c);
        FillDevice(*state, RECT{r.left, std::max(r.top, r.bottom - pw), r.right, r.bottom}, c);
        FillDevice(*state, RECT{r.left, r.top + pw, std::min(r.right, r.left + pw), r.bottom - pw}, c);
        FillDevice(*state, RECT{std::max(r.left, r.right - pw), r.top + pw, r.right, r.bottom - pw}, c);
    }
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    auto state = DcOrFail(dc);
    if (!state)
        return FALSE;
    const POINT o = state->viewportOrigin;
    // Normalized lets a negative width or height extend left or up from (x, y).
    const RECT r = Offset(Normalized(x, y, x + width, y + height), o.x, o.y);
    auto brush = LookupGdiObject<BrushObject>(state->brush);
    const bool hasPattern = brush && !brush->isNull;
    switch (rop) {
    // PATCOPY with a null brush succeeds but draws nothing.
    case PATCOPY:
        if (hasPattern)
            FillDevice(*state, r, brush->color);
        return TRUE;
    case BLACKNESS:
    case WHITENESS:
        FillDevice(*state, r, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        return TRUE;
    case PATINVERT:
    case DSTINVERT: {
        if (rop == PATINVERT && !hasPattern)
            return TRUE;
        // DSTINVERT xors with white, inverting every channel. PATINVERT xors with the brush
        // colour.
        const COLORREF mask = rop == DSTINVERT ? RGB(255, 255, 255) : brush->color;
        ForEachClipRect(*state, r, [&](const RECT& s) { XorSurfaceRect(*state->surface, s, mask); });
        return TRUE;
    }
    // Only the five raster operations above are handled; any other sets ERROR_INVALID_PARAMETER.
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old)
{
    auto state = DcOrFail(dc);
    if (!state)
        return FALSE;
    if (old)
        *old = state->penPosition;
    // The pen position is kept in logical coordinates and converted only when a line is drawn.
    state->penPosition = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    auto state = DcOrFail(dc);
    if (!state)
        return FALSE;
    // The end point is left out of the line, and the position moves to it even when the pen draws
    // nothing.
    const POINT a = ToDevice(*state, state->penPosition.x, state->penPosition.y);
    const POINT b = ToDevice(*state, x, y);
    DrawLine(*state, a.x, a.y, b.x, b.y);
    state->penPosition = POINT{x, y};
    return TRUE;
}

// Needs at least two points. Each segment leaves out its own end, so shared vertices are drawn
// once and the last point not at all. The pen position is not changed.
BOOL Polyline(HDC dc, const POINT* points, int count)
{
    auto state = DcOrFail(dc);
    if (!state || !points || count < 2)
        return FALSE;
    for (int i = 1; i < count; ++i) {
        const POINT a = ToDevice(*state, points[i - 1].x, points[i - 1].y);
        const POINT b = ToDevice(*state, points[i].x, points[i].y);
        DrawLine(*state, a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    auto state = DcOrFail(dc);
    if (!state)
        return CLR_INVALID;
    const POINT p = ToDevice(*state, x, y);
    // Returns the colour read back after writing, which may differ from color on a 16-bit surface.
    // Returns CLR_INVALID when the clip lets the point through nowhere.
    COLORREF written = CLR_INVALID;
    ForEachClipRect(*state, RECT{p.x, p.y, p.x + 1, p.y + 1}, [&](const RECT& r) {
        WritePixel(*state->surface, r.left, r.top, color);
        written = ReadPixel(*state->surface, r.left, r.top);
    });
    return written;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    auto state = DcOrFail(dc);
    if (!state)
        return CLR_INVALID;
    const POINT p = ToDevice(*state, x, y);
    // Walks the clip directly rather than through ForEachClipRect, so a read marks nothing drawn.
    // It also checks the surface bounds before reading.
    for (const RECT& c : state->clip)
        if (RectContains(c, p)) {
            const int sx = p.x + state->deviceOrigin.x, sy = p.y + state->deviceOrigin.y;
            if (sx >= 0 && sy >= 0 && sx < state->surface->width && sy < state->surface->height)
                return ReadPixel(*state->surface, sx, sy);
        }
    return CLR_INVALID;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion, RECT* update,
                   UINT flags)
{
    // SW_INVALIDATE is the only flag accepted.
    if (flags & ~SW_INVALIDATE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    std::shared_ptr<RegionObject> region;
    if (updateRegion) {
        region = LookupGdiObject<RegionObject>(updateRegion);
        if (!region) {
            SetLastError(ERROR_INVALID_HANDLE);
            return ERROR;
        }
    }
    RECT client;
    POINT origin{0, 0};
    std::vector<RECT> shown;
    if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin) || !WindowScreenArea(hwnd, &shown))
        return ERROR;
    // The window's visible screen rectangles are turned into client coordinates.
    for (RECT& r : shown)
        r = Offset(r, -origin.x, -origin.y);
    // Anything moved further than the client area is wide leaves it.
    dx = std::clamp(dx, -static_cast<int>(client.right), static_cast<int>(client.right));
    dy = std::clamp(dy, -static_cast<int>(client.bottom), static_cast<int>(client.bottom));

    // All in client coordinates: what moves, where it may land, and where it
    // lands. Only pixels of the window that show are its own, so only they
    // move, and only onto parts that show.
    const RECT source
        = scroll ? Intersect(Normalized(scroll->left, scroll->top, scroll->right, scroll->bottom), client) : client;
    const RECT limit = clip ? Intersect(Normalized(clip->left, clip->top, clip->right, clip->bottom), client) : client;
    std::vector<RECT> moved;
    // Each visible piece of the source is shifted by (dx, dy) and limited to the clip. It is then
    // cut against every visible rectangle, giving the destination pieces.
    for (const RECT& from : shown) {
        const RECT to = Intersect(Offset(Intersect(from, source), dx, dy), limit);
        for (const RECT& onto : shown)
            if (RECT r = Intersect(to, onto); !IsEmpty(r))
                moved.push_back(r);
    }
    std::vector<RECT> invalid;
    // What the move does not cover within source and limit, restricted to visible parts, must be
    // repainted.
    for (const RECT& r : SubtractAll({Intersect(source, limit)}, moved))
        for (const RECT& onto : shown)
            if (RECT i = Intersect(r, onto); !IsEmpty(i))
                invalid.push_back(i);

    if (!moved.empty()) {
        // The pieces may overlap each other's sources: copy the sources out
        // first.
        const RECT box = Offset(BoundingBox(moved), origin.x - dx, origin.y - dy);
        const int boxWidth = box.right - box.left;
        std::vector<WORD> copy(static_cast<std::size_t>(boxWidth) * (box.bottom - box.top));
        Screen& screen = Screen::Get();
        auto lock = screen.Lock();
        WORD* pixels = screen.Pixels();
        for (LONG y = box.top; y < box.bottom; ++y)
            std::memcpy(&copy[static_cast<std::size_t>(y - box.top) * boxWidth],
                        pixels + static_cast<std::size_t>(y) * kScreenWidth + box.left,
                        static_cast<std::size_t>(boxWidth) * sizeof(WORD));
        for (const RECT& m : moved) {
            const RECT to = Offset(m, origin.x, origin.y);
            // Destination row y reads row y - dy - box.top of the copy, and column to.left - dx -
            // box.left.
            for (LONG y = to.top; y < to.bottom; ++y)
                std::memcpy(pixels + static_cast<std::size_t>(y) * kScreenWidth + to.left,
                            &copy[static_cast<std::size_t>(y - dy - box.top) * boxWidth + (to.left - dx - box.left)],
                            static_cast<std::size_t>(to.right - to.left) * sizeof(WORD));
        }
        // A single Present covers all the moved pieces.
        screen.Present(Offset(BoundingBox(moved), origin.x, origin.y));
    }

    // The bounding box may cover more than the invalid pieces together. It is written to update,
    // and a given region receives the exact pieces.
    const RECT bounds = BoundingBox(invalid);
    if (update)
        *update = bounds;
    if (region)
        region->rects = invalid;
    if ((flags & SW_INVALIDATE) && !invalid.empty())
        InvalidateRect(hwnd, &bounds, FALSE);
    return RegionType(invalid);
}
