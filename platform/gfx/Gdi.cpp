// Device contexts, the GDI object table, regions, attributes and clipping.
// Fills, lines and pixels are in GdiDraw.cpp, blits in GdiBlit.cpp.

#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiFlush.h"

#include "platform/base/Error.h"
#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/PictureBudgetInternal.h"
#include "platform/gfx/Screen.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Handle values: generation in bits 20 and up, slot in the low 20 bits.
constexpr std::uintptr_t kSlotBits = 20;
// With twenty slot bits the mask is 0xFFFFF, so a handle for slot 5 at generation 3 is (3 << 20) |
// 5 = 0x300005.
constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kSlotBits) - 1;

// One entry of the handle table. Its generation goes up each time the slot is freed, so a handle
// kept past DeleteObject stops resolving even after the slot holds a new object.
struct ObjectSlot {
    std::uint32_t generation = 1;
    // Lookups hand out copies of this pointer, so an object stays alive while a caller holds it,
    // even after its slot is freed.
    std::shared_ptr<GdiObject> object;
    int selectCount = 0;        // DCs that have it selected
    bool deletePending = false; // DeleteObject while selected: freed at the last deselection
    // Stock objects survive DeleteObject, which reports success without freeing them.
    bool stock = false;
};

// All handle state is read and changed under this one mutex; every helper named Locked, and
// SlotOf, expects it held.
struct ObjectTable {
    std::mutex lock;
    std::vector<ObjectSlot> slots = std::vector<ObjectSlot>(1); // slot 0 is never used
    // Freed slot indices, reused last-freed first by RegisterGdiObject before the table grows.
    std::vector<std::uint32_t> freeSlots;
};

ObjectTable& GdiTable()
{
    static ObjectTable* table = new ObjectTable; // outlives static destructors of other files
    return *table;
}

// Caller must hold t.lock. Returns null for slot 0, an index past the table, an empty slot or a
// generation mismatch. Example: slot 5 freed at generation 1 moves to 2, so the old handle
// 0x100005 gives v >> 20 = 1 and fails.
ObjectSlot* SlotOf(ObjectTable& t, HGDIOBJ handle)
{
    const auto v = reinterpret_cast<std::uintptr_t>(handle);
    const std::uintptr_t slot = v & kSlotMask;
    if (slot == 0 || slot >= t.slots.size())
        return nullptr;
    ObjectSlot& s = t.slots[slot];
    if (!s.object || s.generation != static_cast<std::uint32_t>(v >> kSlotBits))
        return nullptr;
    return &s;
}

// Caller holds t.lock. The slot's index is recovered from its address within the vector; bumping
// the generation here is what invalidates every outstanding handle to it.
void FreeSlotLocked(ObjectTable& t, ObjectSlot& s)
{
    s.object.reset();
    s.selectCount = 0;
    s.deletePending = false;
    ++s.generation;
    t.freeSlots.push_back(static_cast<std::uint32_t>(&s - t.slots.data()));
}

// Selection counts keep a selected object's handle alive past DeleteObject.
void AddSelection(HGDIOBJ handle)
{
    // A stale or unknown handle is ignored, so selecting it changes no count.
    ObjectTable& t = GdiTable();
    std::lock_guard<std::mutex> lock(t.lock);
    if (ObjectSlot* s = SlotOf(t, handle))
        ++s->selectCount;
}

void DropSelection(HGDIOBJ handle)
{
    ObjectTable& t = GdiTable();
    std::lock_guard<std::mutex> lock(t.lock);
    ObjectSlot* s = SlotOf(t, handle);
    // The count never drops below zero; only the last deselection of an object already passed to
    // DeleteObject frees its slot.
    if (s && s->selectCount > 0 && --s->selectCount == 0 && s->deletePending)
        FreeSlotLocked(t, *s);
}

// Registers the object as usual, then marks the slot stock under a second hold of the lock.
HGDIOBJ RegisterStock(std::shared_ptr<GdiObject> object)
{
    HGDIOBJ h = RegisterGdiObject(std::move(object));
    ObjectTable& t = GdiTable();
    std::lock_guard<std::mutex> lock(t.lock);
    if (ObjectSlot* s = SlotOf(t, h))
        s->stock = true;
    return h;
}

// Brushes are indexed directly by the WHITE_BRUSH..NULL_BRUSH constants and pens by their offset
// from WHITE_PEN; GetStockObject and NewDc rely on this layout.
struct StockObjects {
    HGDIOBJ brushes[6];
    HGDIOBJ pens[3];
    HGDIOBJ defaultBitmap;
};

const StockObjects& Stock()
{
    // Built once, on first use, by the thread-safe initialisation of a function-local static; five
    // grey brushes, then the null brush, three pens and the default bitmap.
    static const StockObjects stock = [] {
        StockObjects s{};
        const COLORREF greys[5]
            = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i)
            s.brushes[i] = RegisterStock(std::make_shared<BrushObject>(greys[i], false));
        s.brushes[5] = RegisterStock(std::make_shared<BrushObject>(0, true));
        s.pens[0] = RegisterStock(std::make_shared<PenObject>(PS_SOLID, 1, RGB(255, 255, 255)));
        s.pens[1] = RegisterStock(std::make_shared<PenObject>(PS_SOLID, 1, RGB(0, 0, 0)));
        s.pens[2] = RegisterStock(std::make_shared<PenObject>(PS_NULL, 1, 0));
        // What a new memory DC holds: one pixel, as the unit's default bitmap.
        s.defaultBitmap = RegisterStock(std::make_shared<BitmapObject>(Surface::Create(1, 1, 16, true)));
        return s;
    }();
    return stock;
}

DisplayEscapeHandler& EscapeHandler()
{
    static DisplayEscapeHandler handler;
    return handler;
}
// Guards the handler returned by EscapeHandler; ExtEscape copies it under this lock.
std::mutex g_escapeLock;

// The effective clip is the DC's area itself when no clip region is set, otherwise every non-empty
// pairwise intersection. Example: area {0,0,100,100} and clip region {50,50,150,150} give clip
// {50,50,100,100}.
void RecomputeClip(DcState& dc)
{
    dc.clip.clear();
    if (!dc.hasClipRegion) {
        dc.clip = dc.area;
        return;
    }
    for (const RECT& a : dc.area)
        for (const RECT& c : dc.clipRegion) {
            RECT r = Intersect(a, c);
            if (!IsEmpty(r))
                dc.clip.push_back(r);
        }
}

// The window DCs made on this thread and not yet released: what GdiFlush
// presents. A DC released on another thread is dropped at the next flush.
// The lists live in one table that is never destroyed, not in thread_local
// objects: a program that paints from a static object's destructor does so
// after its main thread's thread_local objects are gone, and must still find
// its list whole. A thread's list goes back to the table's spares when the
// thread ends; one taken after that (the main thread at the program's exit)
// stays until the process ends.
struct WindowDcLists {
    std::mutex lock;
    // Lists left by threads that have ended, handed to the next thread that needs one so they are
    // not reallocated.
    std::vector<std::vector<HDC>*> spares;
};

WindowDcLists& DcLists()
{
    static auto* lists = new WindowDcLists;
    return *lists;
}

// A raw pointer, which has no destructor, so it stays readable on this thread after the thread's
// other thread_local objects are gone.
thread_local std::vector<HDC>* t_windowDcs = nullptr;
// Set once the give-back guard has been made; it stays set after the guard has run, so a list
// taken later does not arm it again and is kept until the process ends.
thread_local bool t_giveBackArmed = false;

// Runs at thread exit. Handles still listed are only forgotten, not released; their DCs stay
// registered.
struct GiveBackWindowDcs {
    ~GiveBackWindowDcs()
    {
        if (!t_windowDcs)
            return;
        t_windowDcs->clear();
        WindowDcLists& lists = DcLists();
        std::lock_guard<std::mutex> hold(lists.lock);
        lists.spares.push_back(std::exchange(t_windowDcs, nullptr));
    }
};

// Uses this thread's own list, else a spare from an ended thread, else a new one.
std::vector<HDC>& WindowDcs()
{
    if (t_windowDcs)
        return *t_windowDcs;
    {
        WindowDcLists& lists = DcLists();
        std::lock_guard<std::mutex> hold(lists.lock);
        if (!lists.spares.empty()) {
            t_windowDcs = lists.spares.back();
            lists.spares.pop_back();
        }
    }
    if (!t_windowDcs)
        t_windowDcs = new std::vector<HDC>;
    if (!t_giveBackArmed) {
        t_giveBackArmed = true;
        // A function-local thread_local is constructed the first time control passes here on each
        // thread, which is what arranges for its destructor at that thread's exit.
        thread_local GiveBackWindowDcs giveBack;
        (void)giveBack;
    }
    return *t_windowDcs;
}

// A new DC starts with the white brush and black pen selected. They are counted as selections so
// that DestroyDc's DropSelection calls balance them.
std::shared_ptr<DcState> NewDc()
{
    auto dc = std::make_shared<DcState>();
    dc->brush = Stock().brushes[WHITE_BRUSH];
    // BLACK_PEN - WHITE_PEN is 1, the black pen's index in pens.
    dc->pen = Stock().pens[BLACK_PEN - WHITE_PEN];
    AddSelection(dc->brush);
    AddSelection(dc->pen);
    return dc;
}

// The visible rectangles come in screen coordinates and are moved to window coordinates by the
// window's top-left. Example: window at (100,50) with visible {100,50,300,250} gives area
// {0,0,200,200}; a limit of {10,10,50,50} narrows it to {10,10,50,50}. A null hwnd covers the
// whole screen at origin zero.
HDC MakeWindowDc(HWND hwnd, const RECT* limit)
{
    auto dc = NewDc();
    dc->surface = ScreenSurface();
    dc->hwnd = hwnd;
    std::vector<RECT> visible{RECT{0, 0, kScreenWidth, kScreenHeight}};
    if (hwnd) {
        RECT wr;
        // Where the window shows: inside its parents, not under the
        // top-level windows in front of it.
        if (!GetWindowRect(hwnd, &wr) || !WindowScreenArea(hwnd, &visible))
            return nullptr;
        dc->deviceOrigin = POINT{wr.left, wr.top};
    }
    for (const RECT& v : visible) {
        RECT area = Offset(v, -dc->deviceOrigin.x, -dc->deviceOrigin.y);
        if (limit)
            area = Intersect(area, *limit);
        if (!IsEmpty(area))
            dc->area.push_back(area);
    }
    RecomputeClip(*dc);
    // Registration fails only when the handle table is full.
    HDC h = static_cast<HDC>(RegisterGdiObject(dc));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    else
        WindowDcs().push_back(h);
    return h;
}

// Removes a DC: its selected objects are let go.
BOOL DestroyDc(HDC handle, bool presentDrawn)
{
    // This reference keeps the state readable after its slot is freed.
    std::shared_ptr<DcState> dc = LookupDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        ObjectTable& t = GdiTable();
        std::lock_guard<std::mutex> lock(t.lock);
        if (ObjectSlot* s = SlotOf(t, handle))
            FreeSlotLocked(t, *s);
    }
    for (HGDIOBJ h : {dc->bitmap, dc->brush, dc->pen, dc->font})
        if (h)
            DropSelection(h);
    if (!dc->isMemory)
        std::erase(WindowDcs(), handle);
    if (presentDrawn && !dc->isMemory && !IsEmpty(dc->drawn))
        Screen::Get().Present(dc->drawn);
    return TRUE;
}

} // namespace

std::shared_ptr<DcState> DcOrFail(HDC handle)
{
    std::shared_ptr<DcState> dc = LookupDc(handle);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// Orders each pair of coordinates, e.g. (10,20,5,3) becomes {5,3,10,20}.
RECT Normalized(int l, int t, int r, int b)
{
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Regions are kept as lists of rectangles, so the type follows from the count: none, one, or more.
int RegionType(const std::vector<RECT>& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT BoundingBox(const std::vector<RECT>& rects)
{
    if (rects.empty())
        return RECT{0, 0, 0, 0};
    // Starting from the first rectangle avoids growing the box from {0,0,0,0}, which would wrongly
    // include the origin.
    RECT b = rects[0];
    for (const RECT& r : rects)
        b = Union(b, r);
    return b;
}

// Each rectangle of what is cut from every remaining piece in turn; Subtract appends the leftovers
// to next. With what empty, from comes back unchanged.
std::vector<RECT> SubtractAll(std::vector<RECT> from, const std::vector<RECT>& what)
{
    for (const RECT& w : what) {
        std::vector<RECT> next;
        for (const RECT& f : from)
            Subtract(f, w, next);
        from.swap(next);
    }
    return from;
}

// Accepts 1 to 16384 pixels per side at 16, 24 or 32 bits only. Rows are padded to four bytes:
// width 3 at 16 bpp needs 6 bytes, stored in 8; width 5 at 24 bpp needs 15, stored in 16.
std::shared_ptr<Surface> Surface::Create(int width, int height, int bitsPerPixel, bool topDown, PageBuffer::Pages pages)
{
    if (width < 1 || height < 1 || width > 16384 || height > 16384
        || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return nullptr;
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->bitsPerPixel = bitsPerPixel;
    s->stride = (width * (bitsPerPixel / 8) + 3) & ~3;
    s->topDown = topDown;
    s->storage = PageBuffer(static_cast<std::size_t>(s->stride) * height, pages);
    // An empty buffer means the allocation failed, reported as a null surface.
    if (s->storage.empty())
        return nullptr;
    s->bits = s->storage.data();
    return s;
}

std::shared_ptr<Surface> ScreenSurface()
{
    // Built once around the screen's own pixel memory, with no storage of its own: 16 bpp,
    // top-down, two bytes per pixel and no row padding.
    static const std::shared_ptr<Surface> screen = [] {
        auto s = std::make_shared<Surface>();
        s->width = kScreenWidth;
        s->height = kScreenHeight;
        s->bitsPerPixel = 16;
        s->stride = kScreenWidth * 2;
        s->topDown = true;
        s->bits = reinterpret_cast<BYTE*>(Screen::Get().Pixels());
        return s;
    }();
    return screen;
}

// No bounds check; callers pass coordinates inside the surface.
COLORREF ReadPixel(const Surface& s, int x, int y)
{
    const BYTE* row = s.Row(y);
    switch (s.bitsPerPixel) {
    case 16: {
        const WORD p = reinterpret_cast<const WORD*>(row)[x];
        if (s.rgb555) {
            // Each 5-bit channel is widened by repeating its top bits: 31 becomes 248|7 = 255 and
            // 16 becomes 128|4 = 132, so full intensity maps to 255.
            const unsigned r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
            return RGB(static_cast<BYTE>((r << 3) | (r >> 2)), static_cast<BYTE>((g << 3) | (g >> 2)),
                       static_cast<BYTE>((b << 3) | (b >> 2)));
        }
        return FromRgb565(p);
    }
    // Covers both 24 and 32 bpp; pixels are stored blue, green, red.
    default: {
        const BYTE* p = row + x * s.BytesPerPixel();
        return RGB(p[2], p[1], p[0]);
    }
    }
}

// No bounds check. The 5-5-5 form drops each channel's low three bits; at 32 bpp the fourth byte
// is written as zero.
void WritePixel(Surface& s, int x, int y, COLORREF c)
{
    BYTE* row = s.Row(y);
    switch (s.bitsPerPixel) {
    case 16:
        reinterpret_cast<WORD*>(row)[x] = s.rgb555
            ? static_cast<WORD>(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3))
            : ToRgb565(c);
        break;
    case 24: {
        BYTE* p = row + x * 3;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        break;
    }
    default: {
        BYTE* p = row + x * 4;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        p[3] = 0;
        break;
    }
    }
}

// Out-of-range coordinates and alpha at or below zero draw nothing; alpha at or above 255
// overwrites.
void PutPixelBlend(Surface& s, int x, int y, COLORREF c, int alpha)
{
    if (x < 0 || y < 0 || x >= s.width || y >= s.height || alpha <= 0)
        return;
    if (alpha >= 255) {
        WritePixel(s, x, y, c);
        return;
    }
    const COLORREF d = ReadPixel(s, x, y);
    // Rounded blend: alpha 128 of 255 over 0 gives (32640 + 127) / 255 = 128.
    auto mix = [alpha](int a, int b) { return static_cast<BYTE>((a * alpha + b * (255 - alpha) + 127) / 255); };
    WritePixel(s, x, y,
               RGB(mix(GetRValue(c), GetRValue(d)), mix(GetGValue(c), GetGValue(d)), mix(GetBValue(c), GetBValue(d))));
}

// The rectangle is first clipped to the surface, so callers may pass any rectangle.
void FillSurfaceRect(Surface& s, RECT r, COLORREF c)
{
    r = Intersect(r, RECT{0, 0, s.width, s.height});
    if (IsEmpty(r))
        return;
    // The first row pixel by pixel (wide stores for 16 bpp), the others
    // copied from it.
    const int bpp = s.BytesPerPixel();
    const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * bpp;
    BYTE* first = s.Row(r.top) + r.left * bpp;
    int x = r.left;
    if (s.bitsPerPixel == 16) {
        // Writing one pixel yields its encoded word, which differs between 5-6-5 and 5-5-5
        // surfaces, without repeating the encoding here.
        WritePixel(s, x, r.top, c);
        const WORD v = reinterpret_cast<WORD*>(s.Row(r.top))[x];
        // Multiplying spreads the word into four lanes: 0xF800 becomes 0xF800F800F800F800, four
        // pixels per store.
        const std::uint64_t wide = v * 0x0001000100010001ull;
        BYTE* p = first;
        for (; x + 4 <= r.right; x += 4, p += 8)
            std::memcpy(p, &wide, 8);
    }
    for (; x < r.right; ++x)
        WritePixel(s, x, r.top, c);
    // Every later row is a byte copy of the finished first row.
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(s.Row(y) + r.left * bpp, first, bytes);
}

// A null object yields a null handle. Freed slots are reused before the table grows; the stock
// flag is cleared because a reused slot may have held a stock object.
HGDIOBJ RegisterGdiObject(std::shared_ptr<GdiObject> object)
{
    if (!object)
        return nullptr;
    ObjectTable& t = GdiTable();
    std::lock_guard<std::mutex> lock(t.lock);
    std::uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        // Indices run up to kSlotMask (1048575); once the table holds that many entries beyond
        // slot 0, no new handle can be encoded.
        if (t.slots.size() > kSlotMask)
            return nullptr;
        slot = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    ObjectSlot& s = t.slots[slot];
    s.object = std::move(object);
    s.stock = false;
    return reinterpret_cast<HGDIOBJ>((static_cast<std::uintptr_t>(s.generation) << kSlotBits) | slot);
}

// Returns the table's object as a shared reference, or null for any handle SlotOf rejects.
std::shared_ptr<GdiObject> LookupGdiObject(HGDIOBJ handle)
{
    ObjectTable& t = GdiTable();
    std::lock_guard<std::mutex> lock(t.lock);
    ObjectSlot* s = SlotOf(t, handle);
    return s ? s->object : nullptr;
}

// Takes the screen's lock only when the DC draws straight into the screen's pixels; otherwise the
// returned lock owns nothing. It is held until the caller's scope ends.
std::unique_lock<std::recursive_mutex> LockScreenTarget(const DcState& dc)
{
    if (dc.surface && reinterpret_cast<void*>(dc.surface->bits) == Screen::Get().Pixels())
        return Screen::Get().Lock();
    return {};
}

std::shared_ptr<DcState> LookupDc(HDC dc)
{
    return LookupGdiObject<DcState>(dc);
}

// The rectangle is in window coordinates and narrows every visible part of the window.
HDC GetDCClipped(HWND hwnd, const RECT& rect)
{
    return MakeWindowDc(hwnd, &rect);
}

// Memory DCs only flag their surface, which TryGiveBack reads to stop budgeting it. Window DCs
// grow one dirty rectangle: {0,0,10,10} plus {5,5,20,8} gives {0,0,20,10}.
void MarkDrawn(DcState& dc, const RECT& r)
{
    if (dc.isMemory) {
        dc.surface->drawnOn.store(true);
        return;
    }
    if (IsEmpty(dc.drawn))
        dc.drawn = r;
    else
        dc.drawn = RECT{std::min(dc.drawn.left, r.left), std::min(dc.drawn.top, r.top),
                        std::max(dc.drawn.right, r.right), std::max(dc.drawn.bottom, r.bottom)};
}

BitmapObject::~BitmapObject()
{
    // Also when no longer budgeted: a pin can come between a decode and its
    // entry in the budget.
    if (m_fill)
        PictureBudget::Get().Forget(*this);
}

// A non-null fill marks the pixels pending; they are budgeted only if their pages can be given
// back. An empty function clears both flags.
void BitmapObject::FillLater(std::function<void(Surface&)> fill)
{
    std::lock_guard hold(m_fillLock);
    m_fill = std::move(fill);
    m_pending.store(m_fill != nullptr, std::memory_order_release);
    m_budgeted.store(m_fill != nullptr && surface->storage.CanGiveBackPages());
}

std::shared_ptr<Surface> BitmapObject::Pixels() const
{
    // Unbudgeted pixels with no pending fill are returned without taking the lock.
    if (!m_budgeted.load(std::memory_order_acquire) && !m_pending.load(std::memory_order_acquire))
        return surface;
    // The copy is made under the lock, so a give-back (which takes the lock
    // and needs the bitmap to be the surface's only holder) never takes the
    // pixels from under a caller.
    std::shared_ptr<Surface> held;
    bool decoded = false;
    {
        std::lock_guard hold(m_fillLock);
        if (m_pending.load(std::memory_order_relaxed) && m_fill) {
            DropRgb565Copy(*surface); // the file may hold another picture now
            m_fill(*surface);
            decoded = true;
        }
        m_pending.store(false, std::memory_order_release);
        held = surface;
    }
    // The budget learns of a decode with its byte size, or of a use otherwise; unbudgeted bitmaps
    // are not reported.
    if (m_budgeted.load()) {
        if (decoded)
            PictureBudget::Get().Decoded(*this, surface->storage.size());
        else
            PictureBudget::Get().Used(*this);
    }
    // While a caller holds this reference the surface's use count exceeds one, so TryGiveBack
    // leaves it alone.
    return held;
}

// Checks run in order: the lock (never waited for), budget and pending state, drawing, other
// holders, then the page release. On success the pixels are marked pending, so the next Pixels
// call refills them.
BitmapObject::GiveBack BitmapObject::TryGiveBack() const
{
    std::unique_lock hold(m_fillLock, std::try_to_lock);
    if (!hold.owns_lock())
        return GiveBack::InUse;
    if (!m_budgeted.load() || m_pending.load())
        return GiveBack::NotBudgeted;
    // Drawn pixels cannot be rebuilt by the fill, so the bitmap leaves the budget for good.
    if (surface->drawnOn.load()) {
        m_budgeted.store(false);
        return GiveBack::NotBudgeted;
    }
    if (surface.use_count() > 1)
        return GiveBack::InUse;
    if (!surface->storage.GiveBackPages())
        return GiveBack::NotBudgeted;
    DropRgb565Copy(*surface);
    m_pending.store(true, std::memory_order_release);
    return GiveBack::Done;
}

void BitmapObject::Pin() const
{
    {
        std::lock_guard hold(m_fillLock);
        // The exchange makes only the first Pin call tell the budget; Forget runs after the lock
        // is released.
        if (!m_budgeted.exchange(false))
            return;
    }
    PictureBudget::Get().Forget(*this);
}

// With no buffer, returns the size a full answer needs. A DIB with a buffer smaller than a
// DIBSECTION gets the BITMAP form, and a buffer smaller than a BITMAP gets 0.
int BitmapObject::Describe(int size, void* out) const
{
    const bool section = out && isDib && size >= static_cast<int>(sizeof(DIBSECTION));
    std::shared_ptr<Surface> held; // kept until pinned
    // Only a DIBSECTION request refills and pins the pixels, so its bits pointer stays valid.
    if (section) {
        held = Pixels();
        Pin();
    }
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = surface->width;
    bm.bmHeight = surface->height;
    bm.bmWidthBytes = surface->stride;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(surface->bitsPerPixel);
    // Pixels still in the budget may have their pages given back, so no pointer is given out for
    // them.
    bm.bmBits = m_budgeted.load() ? nullptr : surface->bits;
    // A caller that works on the pixels asks for the DIBSECTION (the BITMAP
    // form is for the size): from then on they are its as much as GDI's.
    if (section)
        surface->bitsOut.store(true);
    if (!out)
        return isDib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    if (isDib && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = surface->width;
        // A negative height marks a top-down bitmap.
        ds.dsBmih.biHeight = surface->topDown ? -surface->height : surface->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(surface->bitsPerPixel);
        // Only 5-6-5 pixels are described with masks; 5-5-5 and the wider forms are BI_RGB.
        ds.dsBmih.biCompression = surface->bitsPerPixel == 16 && !surface->rgb555 ? BI_BITFIELDS : BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(surface->stride * surface->height);
        if (ds.dsBmih.biCompression == BI_BITFIELDS) {
            ds.dsBitfields[0] = kRgb565RedMask;
            ds.dsBitfields[1] = kRgb565GreenMask;
            ds.dsBitfields[2] = kRgb565BlueMask;
        }
        std::memcpy(out, &ds, sizeof ds);
        return sizeof ds;
    }
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof bm;
}

void SetDisplayEscapeHandler(DisplayEscapeHandler handler)
{
    std::lock_guard<std::mutex> lock(g_escapeLock);
    EscapeHandler() = std::move(handler);
}

} // namespace platform

using namespace platform;

HDC GetDC(HWND hwnd)
{
    return MakeWindowDc(hwnd, nullptr);
}

// Memory DCs are refused and left alive; window DCs are removed and their dirty area presented at
// once.
int ReleaseDC(HWND, HDC dc)
{
    auto state = LookupDc(dc);
    if (!state || state->isMemory)
        return 0;
    return DestroyDc(dc, true) ? 1 : 0;
}

BOOL GdiFlush()
{
    // Presented once the list is walked: a backend may make or release DCs.
    std::vector<RECT> shown;
    // Walks the calling thread's list only. Handles that no longer resolve were released on
    // another thread and are dropped here.
    std::erase_if(WindowDcs(), [&shown](HDC handle) {
        std::shared_ptr<DcState> dc = LookupDc(handle);
        if (!dc)
            return true;
        // The dirty rectangle is read and reset under the screen lock when the DC targets the
        // screen.
        auto screenLock = LockScreenTarget(*dc);
        if (!IsEmpty(dc->drawn))
            shown.push_back(std::exchange(dc->drawn, RECT{0, 0, 0, 0}));
        return false;
    });
    // Presenting after the walk means a Present that makes or releases DCs does not change the
    // list while it is iterated.
    for (const RECT& drawn : shown)
        Screen::Get().Present(drawn);
    return TRUE;
}

HWND WindowFromDC(HDC dc)
{
    auto state = LookupDc(dc);
    return state && !state->isMemory ? state->hwnd : nullptr;
}

// The argument is not used. The DC starts on the stock one-pixel bitmap, whose surface is taken
// directly because stock bitmaps have no deferred fill.
HDC CreateCompatibleDC(HDC)
{
    auto dc = NewDc();
    dc->isMemory = true;
    dc->bitmap = Stock().defaultBitmap;
    AddSelection(dc->bitmap);
    dc->surface = LookupGdiObject<BitmapObject>(dc->bitmap)->surface;
    dc->area = {RECT{0, 0, dc->surface->width, dc->surface->height}};
    RecomputeClip(*dc);
    HDC h = static_cast<HDC>(RegisterGdiObject(dc));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// Window DCs must go through ReleaseDC; a memory DC has nothing to present.
BOOL DeleteDC(HDC dc)
{
    auto state = LookupDc(dc);
    if (!state || !state->isMemory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return DestroyDc(dc, false);
}

// BITSPIXEL reports 16 for every DC, whatever bitmap a memory DC holds; unlisted indices give 0.
int GetDeviceCaps(HDC dc, int index)
{
    auto state = DcOrFail(dc);
    if (!state)
        return 0;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return state->isMemory ? state->surface->width : kScreenWidth;
    case VERTRES:
        return state->isMemory ? state->surface->height : kScreenHeight;
    case BITSPIXEL:
        return 16;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1; // more than 256 colours
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

// Returns -1 for an invalid DC and 0 with no handler. The handler is copied under the lock and
// called without it. Negative sizes become 0, and a null buffer is passed with size 0.
int ExtEscape(HDC dc, int code, int inSize, LPCSTR in, int outSize, LPSTR out)
{
    if (!DcOrFail(dc))
        return -1;
    DisplayEscapeHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_escapeLock);
        handler = EscapeHandler();
    }
    if (!handler)
        return 0;
    return handler(code, in, in ? std::max(inSize, 0) : 0, out, out ? std::max(outSize, 0) : 0);
}

// Selecting a region copies its rectangles into the clip and returns the region type, not a
// handle. A bitmap goes only into a memory DC; Pixels runs any deferred fill, and the area is
// reset to the bitmap's size while any clip region stays.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    auto state = DcOrFail(dc);
    auto obj = LookupGdiObject(object);
    if (!state || !obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (obj->Kind()) {
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    case OBJ_BITMAP: {
        if (!state->isMemory)
            return nullptr;
        slot = &state->bitmap;
        state->surface = std::static_pointer_cast<BitmapObject>(obj)->Pixels();
        state->area = {RECT{0, 0, state->surface->width, state->surface->height}};
        RecomputeClip(*state);
        break;
    }
    case OBJ_BRUSH:
        slot = &state->brush;
        break;
    case OBJ_PEN:
        slot = &state->pen;
        break;
    case OBJ_FONT:
        slot = &state->font;
        break;
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Reselecting the current object changes no counts.
    if (previous == object)
        return previous;
    // The new object is counted before the old is dropped, so a deferred delete of the old one
    // completes only after the swap.
    AddSelection(object);
    *slot = object;
    // The previous object's handle stays valid at least until the caller is
    // done with it unless it was deleted while selected.
    if (previous)
        DropSelection(previous);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    ObjectTable& t = GdiTable();
    // Declared before the lock guard, so it is destroyed after the lock is released; a bitmap's
    // destructor calls into the picture budget.
    std::shared_ptr<GdiObject> doomed; // destroyed outside the lock
    std::lock_guard<std::mutex> lock(t.lock);
    ObjectSlot* s = SlotOf(t, object);
    // DCs are removed only through DeleteDC or ReleaseDC; a null or stale handle fails here too.
    if (!s || s->object->Kind() == OBJ_DC || s->object->Kind() == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (s->stock)
        return TRUE;
    // A selected object keeps its handle until the last DC lets it go.
    if (s->selectCount > 0) {
        s->deletePending = true;
        return TRUE;
    }
    doomed = s->object;
    FreeSlotLocked(t, *s);
    return TRUE;
}

// Only brushes and pens are exposed; the default bitmap is not, and other indices return null
// without setting an error.
HGDIOBJ GetStockObject(int index)
{
    const StockObjects& s = Stock();
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return s.brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return s.pens[index - WHITE_PEN];
    return nullptr;
}

// A window DC has no bitmap, so it reports null for OBJ_BITMAP.
HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    auto state = DcOrFail(dc);
    if (!state)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return state->pen;
    case OBJ_BRUSH:
        return state->brush;
    case OBJ_FONT:
        return state->font;
    case OBJ_BITMAP:
        return state->bitmap;
    default:
        return nullptr;
    }
}

DWORD GetObjectType(HGDIOBJ object)
{
    auto obj = LookupGdiObject(object);
    return obj ? static_cast<DWORD>(obj->Kind()) : 0;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out)
{
    auto obj = LookupGdiObject(object);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return obj->Describe(size, out);
}

// Always 16 bpp top-down, whatever the DC. Sizes past Surface::Create's limit also report
// ERROR_NOT_ENOUGH_MEMORY.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    auto s = Surface::Create(width, height, 16, true);
    if (!s) {
        SetLastError(width < 1 || height < 1 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HBITMAP>(RegisterGdiObject(std::make_shared<BitmapObject>(std::move(s))));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    bool rgb555 = false;
    if (h.biCompression == BI_BITFIELDS) {
        // With BI_BITFIELDS the three masks sit where the colour table starts.
        DWORD masks[3];
        std::memcpy(masks, info->bmiColors, sizeof masks);
        const bool is565 = masks[0] == kRgb565RedMask && masks[1] == kRgb565GreenMask && masks[2] == kRgb565BlueMask;
        const bool is555 = masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
        const bool isBgr32 = masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
        if (!((bpp == 16 && (is565 || is555)) || (bpp == 32 && isBgr32))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        rgb555 = bpp == 16 && is555;
    } else if (h.biCompression == BI_RGB) {
        // Uncompressed 16-bit DIBs are stored as 5-5-5.
        rgb555 = bpp == 16;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // INT32_MIN has no positive counterpart, so std::abs could not give its height.
    if (h.biHeight == INT32_MIN || h.biWidth < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = Surface::Create(h.biWidth, std::abs(h.biHeight), bpp, h.biHeight < 0);
    if (!s) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    s->rgb555 = rgb555;
    // Read before the surface is moved into the bitmap; handed to the caller only on success.
    void* pixels = s->bits;
    HBITMAP handle = static_cast<HBITMAP>(RegisterGdiObject(std::make_shared<BitmapObject>(std::move(s), true)));
    if (handle && bits)
        *bits = pixels;
    return handle;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    auto s = planes == 1 ? Surface::Create(width, height, static_cast<int>(bitsPerPixel), true) : nullptr;
    if (!s) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (bits) {
        // The caller's rows are 2-byte aligned.
        const int rowBytes = (width * s->BytesPerPixel() + 1) & ~1;
        const auto* src = static_cast<const BYTE*>(bits);
        for (int y = 0; y < height; ++y)
            std::memcpy(s->Row(y), src + static_cast<std::ptrdiff_t>(y) * rowBytes, width * s->BytesPerPixel());
    }
    return static_cast<HBITMAP>(RegisterGdiObject(std::make_shared<BitmapObject>(std::move(s))));
}

// Coordinates are normalized; an empty rectangle gives a region with no rectangles, a NULLREGION.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto rgn = std::make_shared<RegionObject>();
    RECT r = Normalized(left, top, right, bottom);
    if (!IsEmpty(r))
        rgn->rects.push_back(r);
    return static_cast<HRGN>(RegisterGdiObject(std::move(rgn)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    auto d = LookupGdiObject<RegionObject>(dest);
    auto ra = LookupGdiObject<RegionObject>(a);
    // RGN_COPY ignores b, which may then be null or stale.
    auto rb = mode == RGN_COPY ? nullptr : LookupGdiObject<RegionObject>(b);
    if (!d || !ra || (mode != RGN_COPY && !rb)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // Built apart and assigned last, so dest may be a or b.
    std::vector<RECT> result;
    switch (mode) {
    case RGN_COPY:
        result = ra->rects;
        break;
    case RGN_AND:
        for (const RECT& x : ra->rects)
            for (const RECT& y : rb->rects) {
                RECT i = Intersect(x, y);
                if (!IsEmpty(i))
                    result.push_back(i);
            }
        break;
    case RGN_OR:
        // a plus the parts of b outside a, so no two rectangles overlap.
        result = ra->rects;
        for (const RECT& r : SubtractAll(rb->rects, ra->rects))
            result.push_back(r);
        break;
    case RGN_DIFF:
        result = SubtractAll(ra->rects, rb->rects);
        break;
    case RGN_XOR:
        result = SubtractAll(ra->rects, rb->rects);
        for (const RECT& r : SubtractAll(rb->rects, ra->rects))
            result.push_back(r);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    d->rects = std::move(result);
    return RegionType(d->rects);
}

int GetRgnBox(HRGN rgn, RECT* rect)
{
    auto r = LookupGdiObject<RegionObject>(rgn);
    if (!r || !rect)
        return ERROR;
    *rect = BoundingBox(r->rects);
    return RegionType(r->rects);
}

// The region's rectangles are copied, in device coordinates with no viewport offset; later changes
// to the region do not reach the DC. A null region removes clipping.
int SelectClipRgn(HDC dc, HRGN rgn)
{
    auto state = DcOrFail(dc);
    if (!state)
        return ERROR;
    if (!rgn) {
        state->hasClipRegion = false;
        state->clipRegion.clear();
    } else {
        auto r = LookupGdiObject<RegionObject>(rgn);
        if (!r) {
            SetLastError(ERROR_INVALID_HANDLE);
            return ERROR;
        }
        state->hasClipRegion = true;
        state->clipRegion = r->rects;
    }
    RecomputeClip(*state);
    return RegionType(state->clip);
}

// The box is returned in logical coordinates: with origin (10,5), a clip box {10,5,50,50} reads as
// {0,0,40,45}.
int GetClipBox(HDC dc, RECT* rect)
{
    auto state = DcOrFail(dc);
    if (!state || !rect)
        return ERROR;
    *rect = Offset(BoundingBox(state->clip), -state->viewportOrigin.x, -state->viewportOrigin.y);
    return RegionType(state->clip);
}

// The rectangle moves from logical to device coordinates by adding the viewport origin, then
// narrows the current clip region, or the DC's area if none is set.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto state = DcOrFail(dc);
    if (!state)
        return ERROR;
    const POINT o = state->viewportOrigin;
    const RECT r = Offset(Normalized(left, top, right, bottom), o.x, o.y);
    std::vector<RECT> region;
    for (const RECT& c : state->hasClipRegion ? state->clipRegion : state->area) {
        RECT i = Intersect(c, r);
        if (!IsEmpty(i))
            region.push_back(i);
    }
    // Set even when nothing remains, so later drawing is clipped away entirely.
    state->hasClipRegion = true;
    state->clipRegion = std::move(region);
    RecomputeClip(*state);
    return RegionType(state->clip);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old)
{
    auto state = DcOrFail(dc);
    if (!state)
        return FALSE;
    if (old)
        *old = state->viewportOrigin;
    state->viewportOrigin = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    auto state = DcOrFail(dc);
    if (!state || !origin)
        return FALSE;
    *origin = state->viewportOrigin;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old)
{
    auto state = DcOrFail(dc);
    if (!state)
        return FALSE;
    if (old)
        *old = state->viewportOrigin;
    state->viewportOrigin.x += dx;
    state->viewportOrigin.y += dy;
    return TRUE;
}

// Each setter stores any value unchecked and returns the previous one; an invalid DC yields the
// given failure value and sets ERROR_INVALID_HANDLE.
#define DC_ATTRIBUTE(Setter, Getter, Type, field, failure)                                                             \
    Type Setter(HDC dc, Type value)                                                                                    \
    {                                                                                                                  \
        auto state = DcOrFail(dc);                                                                                     \
        if (!state)                                                                                                    \
            return failure;                                                                                            \
        Type old = state->field;                                                                                       \
        state->field = value;                                                                                          \
        return old;                                                                                                    \
    }                                                                                                                  \
    Type Getter(HDC dc)                                                                                                \
    {                                                                                                                  \
        auto state = DcOrFail(dc);                                                                                     \
        return state ? state->field : failure;                                                                         \
    }

// Text alignment reports failure with all bits set.
DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, 0xFFFFFFFFu)
#undef DC_ATTRIBUTE

int SetBkMode(HDC dc, int mode)
{
    auto state = DcOrFail(dc);
    // Modes other than TRANSPARENT and OPAQUE return 0 and leave the DC unchanged.
    if (!state || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int old = state->bkMode;
    state->bkMode = mode;
    return old;
}

int GetBkMode(HDC dc)
{
    auto state = DcOrFail(dc);
    return state ? state->bkMode : 0;
}
