// The drawing model under the GDI calls, shared by the platform pieces that
// draw (text, pictures): surfaces, the GDI object table and DC state.
//
// Coordinates: logical (what the caller passes) + viewport origin = device
// (relative to the DC: a window's top-left, a bitmap's top-left);
// device + DcState::deviceOrigin = surface coordinates (pixels of the
// target surface). Clip rectangles are kept in device coordinates, already
// limited to the DC's drawable area.
//
// All of this is used from the thread that draws; the object table itself is
// thread-safe.
#pragma once

#include "platform/base/PageBuffer.h"
#include "platform/base/Rect.h"
#include "platform/base/Types.h"
#include "platform/gfx/Gdi.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Pixels of a bitmap or of the screen. 16 bpp = RGB565 (one WORD), 24 bpp =
// B,G,R bytes, 32 bpp = B,G,R,X bytes. Rows are 4-byte aligned.
struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 16;
    int stride = 0;
    bool topDown = true;
    bool rgb555 = false; // 16 bpp only: 5-5-5 (BI_RGB DIB sections) instead of 565
    BYTE* bits = nullptr;
    PageBuffer storage; // the pixels when the surface owns them
    // Set at the first drawing into the surface through a memory DC: a
    // picture drawn on no longer holds what its file would give again.
    std::atomic<bool> drawnOn{false};
    // Set when a caller was given the pixels' address to work on them (the
    // DIBSECTION form of GetObject): what it writes there no copy of the
    // pixels would show.
    std::atomic<bool> bitsOut{false};
    // A 24-bit picture loaded from its file keeps its pixels in RGB565 too,
    // made at its first copy into an RGB565 surface (Rgb565CopyOf): every
    // later copy, the screens' repaints among them, moves rows instead of
    // converting them. Set once, before the picture is handed out.
    bool keeps565 = false;
    std::mutex copyLock;
    std::shared_ptr<Surface> copy565; // under copyLock

    // Visual row y, 0 = top.
    BYTE* Row(int y) { return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
    const BYTE* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride; }
    int BytesPerPixel() const { return bitsPerPixel / 8; }

    // A zeroed surface that owns its pixels; null when the size or depth is
    // not supported (depth 16, 24 or 32; sides 1..16384) or memory runs out.
    // pages: when a large surface's memory is made (PageBuffer).
    static std::shared_ptr<Surface> Create(int width, int height, int bitsPerPixel, bool topDown,
                                           PageBuffer::Pages pages = PageBuffer::Pages::Populated);
};

// The screen's framebuffer as a surface (800x480, 16 bpp, top-down).
std::shared_ptr<Surface> ScreenSurface();

// One pixel; the position must be inside the surface.
COLORREF ReadPixel(const Surface& s, int x, int y);
void WritePixel(Surface& s, int x, int y, COLORREF c);
// Mixes c over the pixel at (x, y) with alpha 0 (pixel unchanged) .. 255
// (c). Positions outside the surface are ignored.
void PutPixelBlend(Surface& s, int x, int y, COLORREF c, int alpha0to255);
// Fills the rectangle (surface coordinates, clipped to the surface).
void FillSurfaceRect(Surface& s, RECT r, COLORREF c);

// The RGB565 form of a picture that keeps one (Surface::keeps565), made
// now when it is still to come; null where it may not stand for the
// pixels: another format, the picture drawn on or its bits given out.
// A copy of it gives the pixels a copy of the picture gives.
std::shared_ptr<Surface> Rgb565CopyOf(Surface& s);
// Forgets the RGB565 form: the pixels are given back or filled anew.
void DropRgb565Copy(Surface& s);

// The RGB565 row kernels of the colour-key and alpha blits and of picture
// draws (PixelRowsInternal.h) are on by default; tests turn them off to
// compare their pixels with the general per-pixel path's.
void EnableRowKernels(bool on);
bool RowKernelsEnabled();

// GDI objects. Kinds are the OBJ_* values of Gdi.h.
class GdiObject {
public:
    GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    virtual ~GdiObject() = default;
    virtual int Kind() const = 0;
    // GetObjectW: writes up to size bytes of the object's description and
    // returns the count written (with out null: the size it needs); 0 when
    // the object has no description.
    virtual int Describe(int /*size*/, void* /*out*/) const { return 0; }
};

// Enters an object in the table; null when the table is full or object null.
HGDIOBJ RegisterGdiObject(std::shared_ptr<GdiObject> object);
// The object behind a live handle, or null (also for a handle of another
// kind or a stale one).
std::shared_ptr<GdiObject> LookupGdiObject(HGDIOBJ handle);
template <class T> std::shared_ptr<T> LookupGdiObject(HGDIOBJ handle)
{
    return std::dynamic_pointer_cast<T>(LookupGdiObject(handle));
}

class BitmapObject : public GdiObject {
public:
    explicit BitmapObject(std::shared_ptr<Surface> s, bool dib = false) : surface(std::move(s)), isDib(dib) {}
    ~BitmapObject() override;
    int Kind() const override { return OBJ_BITMAP; }
    // A DIB section (size DIBSECTION) has its pixels made first, and a
    // picture filled later is pinned by it (its bits' address is out). The
    // BITMAP form tells the size; it gives the bits' address too, except for
    // a picture filled later and not pinned, whose pixels may be given back
    // (null: a caller wanting the bits asks for the DIBSECTION).
    int Describe(int size, void* out) const override;
    // The pixels are written by fill at their first use (Pixels), not now:
    // a picture loaded for a screen that never shows costs neither the
    // decode nor the memory (its surface made with pages on write). fill may
    // run again: the decoded pictures are under a budget (PictureBudget),
    // and one whose pixels were given back is filled again at its next use.
    void FillLater(std::function<void(Surface&)> fill);
    // The surface with its pixels, made first when they are still to come:
    // every use of the pixels takes the surface from here, and holds it for
    // as long as it reads or writes them. Size and format (`surface`) are
    // there from the start.
    std::shared_ptr<Surface> Pixels() const;

    // What TryGiveBack did: gave the pixels back (they will be filled again
    // at the next use), found them in use now, or found the picture out of
    // the budget for good (pinned, drawn on, or with no pixels to give).
    enum class GiveBack : std::uint8_t { Done, InUse, NotBudgeted };
    // For PictureBudget, which holds its own lock: never waits.
    GiveBack TryGiveBack() const;

    std::shared_ptr<Surface> surface;
    bool isDib;

private:
    // Pins the picture: its pixels stay for as long as it lives.
    void Pin() const;

    mutable std::mutex m_fillLock;
    std::function<void(Surface&)> m_fill;        // set for a picture filled later
    mutable std::atomic<bool> m_pending{false};  // the pixels are to come (again)
    mutable std::atomic<bool> m_budgeted{false}; // filled later and not pinned
};

class BrushObject : public GdiObject {
public:
    BrushObject(COLORREF c, bool null) : color(c), isNull(null) {}
    int Kind() const override { return OBJ_BRUSH; }
    COLORREF color;
    bool isNull;
};

class PenObject : public GdiObject {
public:
    PenObject(int s, int w, COLORREF c) : style(s), width(w), color(c) {}
    int Kind() const override { return OBJ_PEN; }
    int style;
    int width;
    COLORREF color;
};

// A region: disjoint rectangles, none empty.
class RegionObject : public GdiObject {
public:
    int Kind() const override { return OBJ_REGION; }
    std::vector<RECT> rects;
};

// Defined by the text piece (platform/gfx/FontInternal.h); Kind() is OBJ_FONT.
class FontObject;

// A device context.
class DcState : public GdiObject {
public:
    int Kind() const override { return isMemory ? OBJ_MEMDC : OBJ_DC; }

    bool isMemory = false;
    HWND hwnd = nullptr;              // window DC: its window (null for the whole screen)
    std::shared_ptr<Surface> surface; // where the pixels go
    POINT deviceOrigin{0, 0};         // device (0, 0) on the surface
    std::vector<RECT> area;           // drawable area, device coordinates (window, paint rectangle)
    bool hasClipRegion = false;
    std::vector<RECT> clipRegion; // the selected clip region, device coordinates
    std::vector<RECT> clip;       // what drawing may touch: area, and the clip region when there is one
    POINT viewportOrigin{0, 0};

    HGDIOBJ bitmap = nullptr; // selected objects (handles stay valid while selected)
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT penPosition{0, 0}; // logical

    RECT drawn{0, 0, 0, 0}; // window DC: what was drawn since GetDC, surface coordinates
};

// The DC behind a handle, or null.
std::shared_ptr<DcState> LookupDc(HDC dc);
// The same, setting ERROR_INVALID_HANDLE when there is none.
std::shared_ptr<DcState> DcOrFail(HDC handle);

// Rectangle helpers of the regions and the drawing calls: the rectangle
// between two corners given in any order; a rectangle list's region type
// (NULLREGION, SIMPLEREGION, COMPLEXREGION) and bounding box; and what is
// left of the rectangles once the others are taken away.
RECT Normalized(int l, int t, int r, int b);
int RegionType(const std::vector<RECT>& rects);
RECT BoundingBox(const std::vector<RECT>& rects);
std::vector<RECT> SubtractAll(std::vector<RECT> from, const std::vector<RECT>& what);

// A window DC whose drawable area is also limited to rect (client
// coordinates): what BeginPaint hands out.
HDC GetDCClipped(HWND hwnd, const RECT& rect);

// Records that a surface rectangle was drawn (a window DC presents it at
// ReleaseDC).
void MarkDrawn(DcState& dc, const RECT& surfaceRect);

// Holds the screen's lock while a DC draws onto the screen (windows of
// other threads draw there too); nothing for a memory surface.
std::unique_lock<std::recursive_mutex> LockScreenTarget(const DcState& dc);

// Calls f(const RECT& surfaceRect) for every part of deviceRect that the
// clip lets through, in surface coordinates, and marks those parts drawn;
// the screen is locked meanwhile when the DC draws onto it.
template <class F> void ForEachClipRect(DcState& dc, RECT deviceRect, F f)
{
    auto screenLock = LockScreenTarget(dc);
    for (const RECT& c : dc.clip) {
        RECT r = Intersect(deviceRect, c);
        if (IsEmpty(r))
            continue;
        r = Offset(r, dc.deviceOrigin.x, dc.deviceOrigin.y);
        r = Intersect(r, RECT{0, 0, dc.surface->width, dc.surface->height});
        if (IsEmpty(r))
            continue;
        MarkDrawn(dc, r);
        f(static_cast<const RECT&>(r));
    }
}

// Logical to device coordinates.
inline POINT ToDevice(const DcState& dc, int x, int y)
{
    return POINT{x + dc.viewportOrigin.x, y + dc.viewportOrigin.y};
}

} // namespace platform
