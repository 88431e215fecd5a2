/*
 * Implements the image family declared in Image.h: reference counting, proxies that map element
 * states to frames, and three frame images that load their pictures lazily and draw them. Frame
 * images share one cycle. Draw calls EnsureCurrent, which calls LoadFrame only when the current
 * frame has no picture. LoadFrame then calls UpdateSize, so the stored frame size follows
 * whichever picture is current. Each Draw turns the frame into a destination and a source
 * rectangle through FramePart, and keeps a ScaledClip alive while it paints. IxRotatedImage builds
 * its turned pixels in software through IxRotatePixels and holds only the result for the last step
 * asked for.
 */
#include "Lib_cpp/image/Image.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/image/Bitmap.h"
#include "platform/base/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <utility>

namespace {

// Writes the overlap into out even when it is empty, and answers true only for a positive area.
// For example {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; rectangles that only touch give zero
// width and false.
bool Intersect(const RECT& a, const RECT& b, RECT& out)
{
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

// Where a frame of fw x fh (at x = offset in its picture) lands: `to` in
// the DC and `from` in the picture. With a clip only the visible part of
// dst is drawn: at the frame's own size that is the same part of the frame;
// scaled, the whole frame is drawn onto the whole of dst under the clip
// (ScaledClip), so that a part repainted gets the very pixels the whole draw
// gives it (a cut of the frame scaled on its own would start the scaling
// afresh at the cut, and seams would show where the part meets the rest).
// False when nothing is visible.
bool FramePart(const RECT& dst, const RECT* clip, int fw, int fh, int offset, RECT& to, RECT& from)
{
    // Example: dst {10,20,110,70} (100x50), a 100x50 frame at offset 200 (frame 2 of a strip) and
    // clip {0,0,60,40}. Visible is {10,20,60,40}, so to becomes that and from becomes
    // {200,0,250,20}, the same 50x20 corner of the frame.
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    if (dw <= 0 || dh <= 0 || fw <= 0 || fh <= 0)
        return false;
    to = dst;
    from = RECT{offset, 0, offset + fw, fh};
    if (!clip)
        return true;
    RECT visible;
    if (!Intersect(dst, *clip, visible))
        return false;
    // When the frame size differs from dst, to stays dst and from stays the whole frame; the clip
    // is then applied by ScaledClip instead of by cutting the source.
    if (fw == dw && fh == dh) {
        to = visible;
        from = RECT{offset + to.left - dst.left, to.top - dst.top, offset + to.right - dst.left, to.bottom - dst.top};
    }
    return true;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The clip of a draw that lays the whole frame onto the whole of dst
// (FramePart's `to`), held on the DC while the frame is drawn when it cuts
// dst; a draw at the frame's own size lays down only the visible part and
// needs none.
class ScaledClip {
public:
    // Pushes a clip only when the draw covers all of dst and the clip cuts it. A same-size clipped
    // draw has already shrunk `to`, and an uncut dst needs no clip. m_dc is set only after
    // PushClip succeeds, so the destructor pops only what this object pushed.
    ScaledClip(IxDC* dc, const RECT& dst, const RECT* clip, const RECT& to)
    {
        RECT visible;
        if (clip && SameRect(to, dst) && Intersect(dst, *clip, visible) && !SameRect(visible, dst)
            && dc->PushClip(visible))
            m_dc = dc;
    }
    ~ScaledClip()
    {
        if (m_dc)
            m_dc->PopClip();
    }
    ScaledClip(const ScaledClip&) = delete;
    ScaledClip& operator=(const ScaledClip&) = delete;

private:
    IxDC* m_dc = nullptr;
};

// Turns a multiple of 90 degrees into a quarter 0 ... 3; -1 for anything else.
int QuarterOf(int degrees)
{
    // Only these exact values are recognised; for example 450 or 45 answer -1, and callers refuse
    // them.
    switch (degrees) {
    case 0:
    case 360:
    case -360:
        return 0;
    case 90:
    case -270:
        return 1;
    case 180:
    case -180:
        return 2;
    case 270:
    case -90:
        return 3;
    default:
        return -1;
    }
}

SIZE BitmapSizeOf(HBITMAP bitmap)
{
    BITMAP bm{};
    // A null bitmap or a failed GetObject gives 0x0, which UpdateSize stores as the frame size.
    // The height is taken by magnitude, so a negative height counts as positive.
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}

SIZE ImageSizeOf(IImage* image)
{
    SIZE size{0, 0};
    // A null image or a failed size query gives 0x0, just as BitmapSizeOf does.
    if (!image || !IxGetImageSize(image, &size))
        return SIZE{0, 0};
    return size;
}

bool IsScaledMode(int mode)
{
    return mode == IXLM_SCALED || mode == IXLM_SCALED_LATER;
}

bool IsDemandMode(int mode)
{
    return mode == IXLM_DEMAND || mode == IXLM_DEMAND_KEEPONE;
}

bool KeepsOneFrame(int mode)
{
    return mode == IXLM_FIRST_KEEPONE || mode == IXLM_DEMAND_KEEPONE;
}

template <class T, class... A> T* NewImage(A&&... args)
{
    // Allocation failure is recorded and answered as null rather than thrown, so every factory
    // below can pass the result straight into WrapInRef.
    T* image = new (std::nothrow) T(std::forward<A>(args)...);
    if (!image)
        IxRecordNoMemory();
    return image;
}

// Takes over the one reference that inner was created with: the ref owns it on success, and it is
// released when the ref cannot be allocated. A null inner (its own allocation failed) gives null.
IxImageRef* WrapInRef(IxImage* inner, const int* table)
{
    if (!inner)
        return nullptr;
    IxImageRef* ref = NewImage<IxImageRef>(inner, table);
    if (!ref)
        inner->Release();
    return ref;
}

} // namespace

// ---------------------------------------------------------------------------
// IxImage

LONG IxImage::Release()
{
    // A count already at 0 is left alone, so an extra Release cannot drive it negative or destroy
    // twice.
    if (m_nRefs <= 0)
        return 0;
    // The remaining count is copied to a local before Destroy, because Destroy may delete this
    // object and no member may be read after it.
    const LONG left = --m_nRefs;
    if (left == 0)
        Destroy();
    return left;
}

// ---------------------------------------------------------------------------
// IxColorImage

IxColorImage::IxColorImage(COLORREF color, int width, int height) : m_crColor(color), m_nWidth(width), m_nHeight(height)
{
}

// Fills the dst area, cut to the clip, with the colour; the stored width and height play no part
// in drawing. A draw clipped away entirely, or one whose brush could not be created, still answers
// TRUE.
BOOL IxColorImage::Draw(IxDC* dc, const RECT& dst, const RECT* clip)
{
    RECT area = dst;
    if (clip && !Intersect(dst, *clip, area))
        return TRUE;
    HBRUSH brush = CreateSolidBrush(m_crColor);
    if (brush) {
        FillRect(dc->GetDC(), &area, brush);
        DeleteObject(brush);
    }
    return TRUE;
}

INT_PTR IxColorImage::Query(int what, INT_PTR argument)
{
    if (what == IXIQ_SIZE) {
        // A null argument skips the write but still answers 0.
        if (auto* size = reinterpret_cast<SIZE*>(argument))
            *size = SIZE{m_nWidth, m_nHeight};
        return 0;
    }
    return what == IXIQ_CURFRAME ? -1 : 0;
}

// ---------------------------------------------------------------------------
// IxImageProxy and IxImageRef

IxImageProxy::IxImageProxy(IxImage* inner) : m_pInner(inner) {}

IxImageProxy::~IxImageProxy()
{
    // The inner reference taken at construction is dropped here, once.
    if (m_pInner)
        m_pInner->Release();
}

BOOL IxImageProxy::Draw(IxDC* dc, const RECT& dst, const RECT* clip)
{
    // With no inner image every operation answers as for nothing to show: FALSE, or -1 for the
    // current-frame query.
    return m_pInner ? m_pInner->Draw(dc, dst, clip) : FALSE;
}

INT_PTR IxImageProxy::Query(int what, INT_PTR argument)
{
    if (!m_pInner)
        return what == IXIQ_CURFRAME ? -1 : 0;
    return m_pInner->Query(what, argument);
}

BOOL IxImageProxy::Control(int command, INT_PTR argument)
{
    return m_pInner ? m_pInner->Control(command, argument) : FALSE;
}

IxImageRef::IxImageRef(IxImage* inner, const int* table) : IxImageProxy(inner)
{
    // A given table is copied whole: IXI_STATE_COUNT ints, so the caller must supply all six.
    if (table) {
        std::memcpy(m_table, table, sizeof m_table);
        return;
    }
    // Without a table, states map to frames in order up to the inner frame count. For example 3
    // frames give {0,1,2,-1,-1,-1}. An inner image that answers 0 to the frame-count query, such
    // as a colour image, maps every state to -1.
    const INT_PTR count = inner ? inner->Query(IXIQ_FRAMECOUNT, 0) : 0;
    for (int i = 0; i < IXI_STATE_COUNT; ++i)
        m_table[i] = i < count ? i : -1;
}

int IxImageRef::GetStateFrame(int state) const
{
    // Any state outside IXSTATE_NORMAL ... IXSTATE_CURRENT answers -1.
    return state >= IXI_STATE_FIRST && state <= IXI_STATE_LAST ? m_table[state - IXI_STATE_FIRST] : -1;
}

INT_PTR IxImageRef::MapState(INT_PTR argument) const
{
    // State arguments index the table from IXSTATE_NORMAL; for example IXSTATE_SELECTED (-17)
    // reads m_table[3]. Plain frame numbers and IXI_CURRENT (-10) lie outside that range and pass
    // through unchanged.
    if (argument >= IXI_STATE_FIRST && argument <= IXI_STATE_LAST)
        return m_table[argument - IXI_STATE_FIRST];
    return argument;
}

INT_PTR IxImageRef::Query(int what, INT_PTR argument)
{
    // Only the frame-availability query takes a frame argument, so only it is mapped; the others
    // forward as they are.
    return IxImageProxy::Query(what, what == IXIQ_HASFRAME ? MapState(argument) : argument);
}

BOOL IxImageRef::Control(int command, INT_PTR argument)
{
    // A state mapped to -1 selects frame -1, which SelectFrame accepts as no current frame.
    return IxImageProxy::Control(command, command == IXIC_SETFRAME ? MapState(argument) : argument);
}

IxImageRef* IxImageRef::CreateLoaded(const int* table, BOOL imaging, LPCWSTR path, int count, int loadMode)
{
    // The static_cast gives both branches of the conditional one type; either new image is then
    // wrapped, or released on failure, by WrapInRef.
    IxImage* inner = imaging ? static_cast<IxImage*>(NewImage<IxDecodedImage>(path, count, loadMode))
                             : NewImage<IxBitmapImage>(path, count, loadMode);
    return WrapInRef(inner, table);
}

IxImageRef* IxImageRef::CreateFrames(const int* table, LPCWSTR path, int count, int loadMode)
{
    return WrapInRef(NewImage<IxBitmapImage>(path, count, loadMode), table);
}

IxImageRef* IxImageRef::CreateFromList(const int* table, const IxStringArray& paths, int loadMode)
{
    return WrapInRef(NewImage<IxBitmapImage>(paths, loadMode), table);
}

IxImageRef* IxImageRef::CreateScaledList(const int* table, const IxStringArray& paths, int width, int height)
{
    return WrapInRef(NewImage<IxBitmapImage>(paths, width, height), table);
}

IxImageRef* IxImageRef::CreateListed(const int* table, BOOL imaging, const IxStringArray& paths, int loadMode)
{
    // Extra mode 0 means a decoded list here never uses quarter frames.
    IxImage* inner = imaging ? static_cast<IxImage*>(NewImage<IxDecodedImage>(paths, loadMode, 0))
                             : NewImage<IxBitmapImage>(paths, loadMode);
    return WrapInRef(inner, table);
}

// ---------------------------------------------------------------------------
// IxFrameImage

INT_PTR IxFrameImage::Query(int what, INT_PTR argument)
{
    switch (what) {
    case IXIQ_HASFRAME: {
        // IXI_CURRENT is resolved to the current frame, so with no current frame (-1) the answer
        // is 0.
        const INT_PTR frame = argument == IXI_CURRENT ? m_nCurrent : argument;
        return frame >= 0 && frame < m_nFrameCount ? 1 : 0;
    }
    case IXIQ_FRAMECOUNT:
        return m_nFrameCount;
    case IXIQ_CURFRAME:
        return m_nCurrent;
    case IXIQ_SIZE:
        if (auto* size = reinterpret_cast<SIZE*>(argument))
            *size = SIZE{m_nFrameWidth, m_nFrameHeight};
        return 0;
    default:
        return 0;
    }
}

BOOL IxFrameImage::SelectFrame(int frame)
{
    // Frame -1 is allowed and means no frame. Selecting the frame already current answers FALSE,
    // so callers can tell whether anything changed.
    if (frame < -1 || frame >= m_nFrameCount || frame == m_nCurrent)
        return FALSE;
    m_nCurrent = frame;
    // The frame size is re-read because list frames can differ in size.
    UpdateSize();
    return TRUE;
}

BOOL IxFrameImage::Control(int command, INT_PTR argument)
{
    switch (command) {
    case IXIC_UNLOAD:
        Unload();
        return TRUE;
    case IXIC_SETFRAME:
        if (argument < -1 || argument >= m_nFrameCount)
            return FALSE;
        return SelectFrame(static_cast<int>(argument));
    case IXIC_NEXTFRAME:
        if (m_nFrameCount < 2)
            return FALSE;
        // Wraps around: with 4 frames, current 3 goes to 0. From no frame (-1) the next frame is
        // 0.
        return SelectFrame((m_nCurrent + 1) % m_nFrameCount);
    case IXIC_ROTATE:
        return Rotate(static_cast<int>(argument));
    case IXIC_FIRSTFRAME:
        // Answers FALSE when frame 0 is already current, as SelectFrame reports no change.
        return SelectFrame(0);
    case IXIC_ALPHA:
        m_nDrawMode = IXDM_ALPHA;
        // Only the low byte is kept as the constant alpha; for example 0x1FF becomes 0xFF.
        m_nDrawParam = static_cast<int>(argument & 0xFF);
        return TRUE;
    case IXIC_NODRAW:
        m_nDrawMode = IXDM_NONE;
        m_nDrawParam = static_cast<int>(argument);
        return TRUE;
    case IXIC_COLORKEY:
        m_nDrawMode = IXDM_COLORKEY;
        m_nDrawParam = static_cast<int>(argument);
        return TRUE;
    case IXIC_COPY:
        // The previous draw parameter is left in place; plain copying does not read it.
        m_nDrawMode = IXDM_COPY;
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// IxPictureFrames

template <> void IxPictureFrames<HBITMAP>::ReleasePicture(HBITMAP picture)
{
    // Null is skipped, so empty table slots and an unloaded whole picture can be released without
    // checks.
    if (picture)
        IxBitmapCache::Release(picture);
}

template <> void IxPictureFrames<IImage*>::ReleasePicture(IImage* picture)
{
    if (picture)
        IxImagingCache::Release(picture);
}

template <class P>
IxPictureFrames<P>::IxPictureFrames(LPCWSTR path, int count, int loadMode) : m_nLoadMode(loadMode), m_path(path)
{
    // A count below 2 means a single frame. Above 1, with no path list, the image is a strip
    // (IsStrip), and every frame shares the one picture.
    m_nFrameCount = count > 1 ? count : 1;
    m_nCurrent = 0;
}

template <class P>
IxPictureFrames<P>::IxPictureFrames(const IxStringArray& paths, int tableSize, int loadMode) : m_nLoadMode(loadMode)
{
    // Frame count stays 0 until the table exists, so a failed or empty list has no frame in range.
    // The current frame stays at its default of -1.
    m_nFrameCount = 0;
    for (int i = 0; i < paths.Count(); ++i)
        m_paths.Add(paths.At(i));
    if (tableSize < 1)
        return;
    // calloc zeroes the table, and every null slot reads as a frame not yet loaded.
    m_pFrames = static_cast<P*>(std::calloc(static_cast<size_t>(tableSize), sizeof(P)));
    if (!m_pFrames) {
        IxRecordError(IXERR_NOMEMORY);
        return;
    }
    m_nTableSize = tableSize;
    m_nFrameCount = tableSize;
    m_nCurrent = 0;
}

template <class P> IxPictureFrames<P>::~IxPictureFrames()
{
    // Every picture goes back to its cache before the table itself is freed. With no table,
    // m_nTableSize is 0 and the loop does nothing.
    UnloadAll();
    std::free(m_pFrames);
}

template <class P> P IxPictureFrames<P>::PictureOf(int index) const
{
    if (index < 0 || index >= m_nFrameCount)
        return nullptr;
    // A list answers its own slot. A single file or a strip answers the whole picture for every
    // frame in range.
    if (IsList())
        return m_pFrames && index < m_nTableSize ? m_pFrames[index] : nullptr;
    return m_whole;
}

template <class P> void IxPictureFrames<P>::StoreFrame(int index, P picture)
{
    // A picture that cannot be stored is released, so the reference the caller passed in is never
    // leaked. StoreFrame(i, nullptr) therefore just empties slot i.
    if (!m_pFrames || index < 0 || index >= m_nTableSize) {
        ReleasePicture(picture);
        return;
    }
    ReleasePicture(m_pFrames[index]);
    m_pFrames[index] = picture;
}

template <class P> void IxPictureFrames<P>::UnloadAll()
{
    ReleasePicture(m_whole);
    m_whole = nullptr;
    // The whole picture and every slot are released and nulled, so a later load starts from
    // nothing. The keep-one modes call this before each load to hold at most one picture.
    for (int i = 0; i < m_nTableSize; ++i) {
        ReleasePicture(m_pFrames[i]);
        m_pFrames[i] = nullptr;
    }
}

template <class P> P IxPictureFrames<P>::EnsureCurrent(const RECT& dst)
{
    if (m_nCurrent < 0)
        return nullptr;
    P picture = PictureOf(m_nCurrent);
    // LoadFrame may still leave the slot empty (IXLM_NEVER, empty path, or a failed load); the
    // re-read then gives null and the caller's draw answers FALSE.
    if (!picture) {
        LoadFrame(m_nCurrent, &dst);
        picture = PictureOf(m_nCurrent);
    }
    return picture;
}

// The member templates are defined only in this file, so both picture kinds are instantiated here
// for the derived classes.
template class IxPictureFrames<HBITMAP>;
template class IxPictureFrames<IImage*>;

// ---------------------------------------------------------------------------
// IxBitmapImage

IxBitmapImage::IxBitmapImage(LPCWSTR path, int loadMode) : IxBitmapImage(path, 1, loadMode) {}

IxBitmapImage::IxBitmapImage(LPCWSTR path, int count, int loadMode) : IxPictureFrames(path, count, loadMode)
{
    // Demand modes defer the load to the first draw; UpdateSize then finds no bitmap and stores
    // 0x0 until that load.
    if (!IsDemandMode(loadMode))
        m_whole = LoadPath(m_path.Text());
    UpdateSize();
}

IxBitmapImage::IxBitmapImage(const IxStringArray& paths, int loadMode) : IxPictureFrames(paths, paths.Count(), loadMode)
{
    if (m_pFrames && !IsDemandMode(loadMode)) {
        // IXLM_NOW loads every frame. Every other non-demand mode, including IXLM_NEVER and the
        // scaled modes, loads frame 0 only.
        const int loadNow = loadMode == IXLM_NOW ? m_nTableSize : 1;
        for (int i = 0; i < loadNow; ++i)
            StoreFrame(i, LoadPath(m_paths.TextAt(i)));
    }
    UpdateSize();
}

IxBitmapImage::IxBitmapImage(const IxStringArray& paths, int width, int height)
    : IxPictureFrames(paths, paths.Count(), IXLM_SCALED)
{
    // The size is set before loading because LoadPath scales each bitmap to it.
    m_nFrameWidth = width;
    m_nFrameHeight = height;
    if (m_pFrames)
        for (int i = 0; i < m_nTableSize; ++i)
            StoreFrame(i, LoadPath(m_paths.TextAt(i)));
    UpdateSize();
}

HBITMAP IxBitmapImage::LoadPath(LPCWSTR path) const
{
    if (!path || !*path)
        return nullptr;
    if (IsScaledMode(m_nLoadMode)) {
        // A strip is scaled as a whole, so the target width is frame width times count; for
        // example 40 x 5 frames gives 200. A size not above 0 is passed as 0.
        const int width = m_nFrameWidth > 0 ? m_nFrameWidth * (IsStrip() ? m_nFrameCount : 1) : 0;
        return IxBitmapCache::LoadScaled(path, width, m_nFrameHeight > 0 ? m_nFrameHeight : 0);
    }
    return IxBitmapCache::Acquire(path);
}

void IxBitmapImage::UpdateSize()
{
    // In scaled modes, and for strips, a size once known is kept rather than read back from the
    // bitmap.
    if ((IsScaledMode(m_nLoadMode) || IsStrip()) && m_nFrameWidth > 0 && m_nFrameHeight > 0)
        return;
    const SIZE size = BitmapSizeOf(IsList() ? PictureOf(m_nCurrent) : m_whole);
    // A strip's width is split evenly; for example 300 pixels over 3 frames gives 100 each.
    m_nFrameWidth = IsStrip() ? size.cx / m_nFrameCount : size.cx;
    m_nFrameHeight = size.cy;
}

void IxBitmapImage::LoadFrame(int index, const RECT*)
{
    // IXLM_NEVER skips loading but still refreshes the size.
    if (m_nLoadMode != IXLM_NEVER) {
        if (IsList()) {
            if (m_pFrames && index >= 0 && index < m_paths.Count() && index < m_nTableSize && !m_pFrames[index]) {
                // In keep-one modes every held picture is dropped before the new frame is loaded.
                if (KeepsOneFrame(m_nLoadMode))
                    UnloadAll();
                StoreFrame(index, LoadPath(m_paths.TextAt(index)));
            }
        } else if (!m_whole) {
            m_whole = LoadPath(m_path.Text());
        }
    }
    UpdateSize();
}

BOOL IxBitmapImage::Draw(IxDC* dc, const RECT& dst, const RECT* clip)
{
    HBITMAP picture = EnsureCurrent(dst);
    if (!picture)
        return FALSE;
    // Frames of a strip sit side by side, so frame 2 of 100-pixel frames starts at x = 200.
    const int offset = IsStrip() ? m_nCurrent * m_nFrameWidth : 0;
    RECT to, from;
    if (!FramePart(dst, clip, m_nFrameWidth, m_nFrameHeight, offset, to, from))
        return m_nFrameWidth > 0 && m_nFrameHeight > 0;
    // Must live until the blit is done; its destructor pops the clip when the function returns.
    const ScaledClip held(dc, dst, clip, to);
    HDC hdc = dc->GetDC();
    const int w = to.right - to.left, h = to.bottom - to.top;
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    switch (m_nDrawMode) {
    case IXDM_COPY:
        // An unscaled frame is copied directly; otherwise the frame is stretched over the
        // destination.
        if (w == sw && h == sh)
            IxBitBlt(hdc, picture, to.left, to.top, w, h, from.left, from.top, SRCCOPY);
        else
            IxStretchBlt(hdc, picture, to.left, to.top, w, h, from.left, from.top, sw, sh, SRCCOPY);
        break;
    case IXDM_ALPHA:
        IxAlphaBlend(hdc, picture, to.left, to.top, w, h, from.left, from.top, sw, sh,
                     static_cast<BYTE>(m_nDrawParam & 0xFF));
        break;
    case IXDM_COLORKEY:
        TransparentImage(hdc, to.left, to.top, w, h, static_cast<HANDLE>(static_cast<void*>(picture)), from.left,
                         from.top, sw, sh, static_cast<COLORREF>(m_nDrawParam));
        break;
    // IXDM_NONE paints nothing yet still answers TRUE.
    default: // IXDM_NONE
        break;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// IxDecodedImage

IxDecodedImage::IxDecodedImage(LPCWSTR path, int loadMode) : IxDecodedImage(path, 1, loadMode) {}

IxDecodedImage::IxDecodedImage(LPCWSTR path, int count, int loadMode) : IxPictureFrames(path, count, loadMode)
{
    // IXLM_SCALED_LATER also defers decoding, to LoadWhole at the first draw.
    if (!IsDemandMode(loadMode) && loadMode != IXLM_SCALED_LATER)
        m_whole = LoadWhole();
    UpdateSize();
}

IxDecodedImage::IxDecodedImage(const IxStringArray& paths, int loadMode, int extraMode)
    : IxPictureFrames(paths, extraMode == kQuarterFrames ? 4 * paths.Count() - 4 : paths.Count(), loadMode),
      m_nExtraMode(extraMode)
{
    if (m_pFrames && !IsDemandMode(loadMode)) {
        // With quarter frames the table is larger than the path list, so only file frames are
        // loaded here; the mirrored ones are built on demand.
        const int loadNow = loadMode == IXLM_NOW ? std::min(m_paths.Count(), m_nTableSize) : 1;
        for (int i = 0; i < loadNow; ++i)
            StoreFrame(i, IxImagingCache::Acquire(m_paths.TextAt(i)));
    }
    UpdateSize();
}

IxDecodedImage::IxDecodedImage(LPCWSTR path, int width, int height, int loadMode, SIZE* natural)
    : IxPictureFrames(path, 1, loadMode), m_nBoxWidth(width), m_nBoxHeight(height)
{
    // The box is kept by magnitude as the frame size, while m_nBoxWidth and m_nBoxHeight keep the
    // sign for IXLM_FITTED.
    m_nFrameWidth = std::abs(width);
    m_nFrameHeight = std::abs(height);
    if (loadMode == IXLM_SCALED) {
        m_whole = IxDecodeScaled(m_path.Text(), m_nFrameWidth, m_nFrameHeight);
    } else if (loadMode == IXLM_FITTED) {
        m_whole = IxDecodeFitted(m_path.Text(), width, height, natural);
        // A fitted decode sets its own size, so the frame size is read back from the result.
        const SIZE size = ImageSizeOf(m_whole);
        m_nFrameWidth = size.cx;
        m_nFrameHeight = size.cy;
    } else {
        // Any other mode becomes scaled-later: LoadWhole decodes at the stored size on first use.
        m_nLoadMode = IXLM_SCALED_LATER;
    }
}

IImage* IxDecodedImage::LoadWhole()
{
    LPCWSTR path = m_path.Text();
    if (!*path)
        return nullptr;
    // A strip is decoded at its full width, frame width times count, as in the bitmap case.
    if (IsScaledMode(m_nLoadMode) && m_nFrameWidth > 0 && m_nFrameHeight > 0)
        return IxDecodeScaled(path, m_nFrameWidth * (IsStrip() ? m_nFrameCount : 1), m_nFrameHeight);
    if (m_nLoadMode == IXLM_FITTED)
        return IxDecodeFitted(path, m_nBoxWidth, m_nBoxHeight, nullptr);
    return IxImagingCache::Acquire(path);
}

void IxDecodedImage::UpdateSize()
{
    if ((IsScaledMode(m_nLoadMode) || IsStrip()) && m_nFrameWidth > 0 && m_nFrameHeight > 0)
        return;
    // A list frame chosen before it is read keeps the size the list had, so
    // that its element still draws it (the draw reads it).
    if (IsList() && !PictureOf(m_nCurrent) && m_nFrameWidth > 0 && m_nFrameHeight > 0)
        return;
    // Otherwise the size comes from the current picture. A strip splits the width among its
    // frames, and a missing picture gives 0x0.
    const SIZE size = ImageSizeOf(IsList() ? PictureOf(m_nCurrent) : m_whole);
    m_nFrameWidth = IsStrip() ? size.cx / m_nFrameCount : size.cx;
    m_nFrameHeight = size.cy;
}

void IxDecodedImage::LoadFrame(int index, const RECT*)
{
    if (m_nLoadMode != IXLM_NEVER) {
        if (m_nExtraMode == kQuarterFrames) {
            // Quarter frames do their own checks and mirroring in LoadQuarterFrame.
            LoadQuarterFrame(index);
        } else if (IsList()) {
            if (m_pFrames && index >= 0 && index < m_paths.Count() && index < m_nTableSize && !m_pFrames[index]) {
                if (KeepsOneFrame(m_nLoadMode))
                    UnloadAll();
                StoreFrame(index, IxImagingCache::Acquire(m_paths.TextAt(index)));
            }
        } else if (!m_whole) {
            m_whole = LoadWhole();
        }
    }
    UpdateSize();
}

// Frames 0 ... q come from the files; the other three quarters of the turn
// are those frames mirrored.
void IxDecodedImage::LoadQuarterFrame(int index)
{
    // q is the index of the last file frame. Example: 5 files give q = 4 and a table of 16.
    const int q = m_paths.Count() - 1;
    if (!m_pFrames || q < 1 || index < 0 || index >= m_nTableSize || m_pFrames[index])
        return;
    // In IXLM_DEMAND_KEEPONE every held picture goes. In IXLM_FIRST_KEEPONE the file frames 0 ...
    // q stay, and only mirrored frames are dropped.
    auto dropOthers = [&] {
        if (m_nLoadMode == IXLM_DEMAND_KEEPONE) {
            UnloadAll();
        } else if (m_nLoadMode == IXLM_FIRST_KEEPONE) {
            for (int i = q + 1; i < m_nTableSize; ++i)
                StoreFrame(i, nullptr);
        }
    };
    if (index <= q) {
        // The picture is acquired before dropping others, so a drop never releases something this
        // load still needs.
        IImage* picture = IxImagingCache::Acquire(m_paths.TextAt(index));
        dropOthers();
        StoreFrame(index, picture);
        return;
    }
    // With q = 4: index 6 gives r = 2, base 2, flipped vertically. Index 10 gives base 2, flipped
    // both ways. Index 14 gives base 2, flipped horizontally. Index 8 gives r = 4 and base 0.
    int r = index % q;
    if (r == 0)
        r = q;
    int base;
    BOOL flipX, flipY;
    if (index <= 2 * q) {
        base = q - r, flipX = FALSE, flipY = TRUE;
    } else if (index <= 3 * q) {
        base = r, flipX = TRUE, flipY = TRUE;
    } else {
        base = q - r, flipX = TRUE, flipY = FALSE;
    }
    // base is always at most q, so this recursion takes the file branch and goes only one level
    // deep.
    if (!m_pFrames[base])
        LoadQuarterFrame(base);
    if (!m_pFrames[base])
        return;
    // The mirror is made before dropOthers, which in IXLM_DEMAND_KEEPONE releases the base picture
    // too.
    IImage* mirrored = IxFlipImage(m_pFrames[base], flipX, flipY);
    if (!mirrored)
        return;
    dropOthers();
    StoreFrame(index, mirrored);
}

BOOL IxDecodedImage::Rotate(int degrees)
{
    // Only a single-file, single-frame image can turn.
    if (IsList() || IsStrip())
        return FALSE;
    const int quarter = QuarterOf(degrees);
    // Unknown angles answer FALSE. Zero answers TRUE without touching the picture.
    if (quarter <= 0)
        return quarter == 0;
    if (!m_whole)
        m_whole = LoadWhole();
    if (!m_whole)
        return FALSE;
    IImage* turned = IxRotateImage(m_whole, quarter * 90);
    if (!turned)
        return FALSE;
    // The old picture goes back to its cache, and the turned one takes its place as the whole
    // picture.
    ReleasePicture(m_whole);
    m_whole = turned;
    // The frame size is read back from the turned picture, since a quarter turn can change its
    // shape.
    const SIZE size = ImageSizeOf(m_whole);
    m_nFrameWidth = size.cx;
    m_nFrameHeight = size.cy;
    return TRUE;
}

BOOL IxDecodedImage::Draw(IxDC* dc, const RECT& dst, const RECT* clip)
{
    IImage* picture = EnsureCurrent(dst);
    if (!picture)
        return FALSE;
    const int offset = IsStrip() ? m_nCurrent * m_nFrameWidth : 0;
    RECT to, from;
    if (!FramePart(dst, clip, m_nFrameWidth, m_nFrameHeight, offset, to, from))
        return m_nFrameWidth > 0 && m_nFrameHeight > 0;
    // Scaled pictures may come out at a size other than the stored one: the
    // source rectangle is taken in the picture's own pixels.
    const SIZE size = ImageSizeOf(picture);
    const int fullWidth = m_nFrameWidth * (IsStrip() ? m_nFrameCount : 1);
    // Example: a 3-frame strip of 100x50 frames (full width 300) decoded at 600x100. Source
    // {100,0,200,50} becomes {200,0,400,100}.
    if (size.cx > 0 && size.cy > 0 && (size.cx != fullWidth || size.cy != m_nFrameHeight)) {
        from = RECT{IxMulDiv(from.left, size.cx, fullWidth), IxMulDiv(from.top, size.cy, m_nFrameHeight),
                    IxMulDiv(from.right, size.cx, fullWidth), IxMulDiv(from.bottom, size.cy, m_nFrameHeight)};
    }
    const ScaledClip held(dc, dst, clip, to);
    IxDrawImage(picture, dc->GetDC(), &to, &from);
    return TRUE;
}

// ---------------------------------------------------------------------------
// IxDibHolder

BOOL IxDibHolder::Create(int width, int height, int bits)
{
    // Any section held before is freed first, so Create can be called again on the same holder.
    Release();
    void* pixels = nullptr;
    int w = width, h = height, b = bits;
    // Width, height and bit count go by pointer, and the holder stores the values IxCreateDib
    // hands back.
    if (!IxCreateDib(nullptr, &b, &w, &h, &hBitmap, &pixels, &hDC, &hOldBitmap)) {
        Release();
        return FALSE;
    }
    pBits = static_cast<BYTE*>(pixels);
    nWidth = w;
    nHeight = h;
    // Rows are padded to 4 bytes; for example width 101 at 16 bits is 202 bytes, so the stride is
    // 204.
    nStride = ((w * b + 31) / 32) * 4;
    return TRUE;
}

void IxDibHolder::Release()
{
    if (hDC) {
        // The old bitmap is selected back before the DC is deleted, so the section is no longer
        // selected into it when it is deleted.
        if (hOldBitmap)
            SelectObject(hDC, hOldBitmap);
        DeleteDC(hDC);
    }
    if (hBitmap)
        DeleteObject(hBitmap);
    // Every field is reset, so a second Release finds nulls and does nothing.
    hDC = nullptr;
    hBitmap = nullptr;
    hOldBitmap = nullptr;
    pBits = nullptr;
    nWidth = nHeight = nStride = 0;
}

// ---------------------------------------------------------------------------
// IxRotatedImage

void IxRotatePixels(const IxDibHolder& src, IxDibHolder& dst, float theta)
{
    if (!src.pBits || !dst.pBits || src.nWidth < 1 || src.nHeight < 1)
        return;
    // Each destination pixel is mapped back by -theta to the source about both centres. At theta
    // 0, c = 1 and s = 0, and same-size images copy pixel for pixel.
    const float c = std::cos(-theta), s = std::sin(-theta);
    const float cdx = static_cast<float>(dst.nWidth / 2), cdy = static_cast<float>(dst.nHeight / 2);
    const float csx = static_cast<float>(src.nWidth / 2), csy = static_cast<float>(src.nHeight / 2);
    // Source position of destination pixel (0, 0); a row steps by (c, -s),
    // the row start by (s, c).
    float rowX = csx + c * (0 - cdx) + s * (0 - cdy);
    float rowY = csy - s * (0 - cdx) + c * (0 - cdy);
    for (int j = 0; j < dst.nHeight; ++j) {
        auto* out = reinterpret_cast<WORD*>(dst.pBits + static_cast<std::ptrdiff_t>(j) * dst.nStride);
        float x = rowX, y = rowY;
        for (int i = 0; i < dst.nWidth; ++i) {
            // Coordinates are truncated, taken by magnitude and reduced modulo the source size,
            // which gives the wrap-around of positions that fall outside.
            const int sx = std::abs(static_cast<int>(x)) % src.nWidth;
            const int sy = std::abs(static_cast<int>(y)) % src.nHeight;
            // Pixels are read and written as 16-bit words, so both holders must be 16-bit
            // sections.
            out[i] = reinterpret_cast<const WORD*>(src.pBits + static_cast<std::ptrdiff_t>(sy) * src.nStride)[sx];
            x += c;
            y -= s;
        }
        rowX += s;
        rowY += c;
    }
}

IxRotatedImage::IxRotatedImage(int width, int height, int steps, LPCWSTR path)
{
    // The step count is clamped to at least 1, and step 0 is the unturned source.
    m_nFrameCount = steps > 1 ? steps : 1;
    m_nCurrent = 0;
    const DWORD start = GetTickCount();
    // The decoded bitmap is copied into a section made with m_nBits (16), then deleted; if
    // decoding or Create fails, the source stays empty and the size is 0x0.
    if (HBITMAP decoded = IxDecodeToDib(path, width, height)) {
        const SIZE size = BitmapSizeOf(decoded);
        if (m_source.Create(size.cx, size.cy, m_nBits))
            IxBitBlt(m_source.hDC, decoded, 0, 0, size.cx, size.cy, 0, 0, SRCCOPY);
        DeleteObject(decoded);
    }
    // Reports the construction time in milliseconds to the debug output.
    NKDbgPrintfW(u"TIME(%s) = %ld[ms]\n", u"\"Rotate Image creating\"", static_cast<long>(GetTickCount() - start));
    UpdateSize();
}

void IxRotatedImage::UpdateSize()
{
    // Step 0, or a missing result, shows the source's size.
    const IxDibHolder& shown = m_nCurrent > 0 && !m_result.IsEmpty() ? m_result : m_source;
    m_nFrameWidth = shown.nWidth;
    m_nFrameHeight = shown.nHeight;
}

void IxRotatedImage::LoadFrame(int step, const RECT*)
{
    // The result is rebuilt only for a step other than the one already held, or after it was lost.
    // Step 0, and a missing source, need no work.
    if (step > 0 && step < m_nFrameCount && (step != m_nHeldStep || m_result.IsEmpty()) && !m_source.IsEmpty()) {
        // Example: 8 steps with step 2 gives theta = pi / 2.
        const float theta
            = static_cast<float>(step) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(m_nFrameCount);
        int w = m_source.nWidth, h = m_source.nHeight;
        // With 4 steps an odd step is a quarter turn, so width and height swap to fit; other
        // counts keep the source size, and corners wrap.
        if (m_nFrameCount == 4 && step % 2 == 1)
            std::swap(w, h);
        // Cleared before Create, since Create frees the old result first; a failed Create then
        // leaves no step claimed.
        m_nHeldStep = -1;
        if (m_result.Create(w, h, m_nBits)) {
            IxRotatePixels(m_source, m_result, theta);
            m_nHeldStep = step;
        }
    }
    UpdateSize();
}

BOOL IxRotatedImage::Rotate(int degrees)
{
    const int quarter = QuarterOf(degrees);
    if (quarter < 0)
        return FALSE;
    // Rotation works in quarters, so the count becomes 4. A result built under another count
    // turned by a different angle, so it is dropped.
    if (m_nFrameCount != 4) {
        // A held result was turned by a step of the old count.
        m_nFrameCount = 4;
        m_nHeldStep = -1;
        if (m_nCurrent >= m_nFrameCount)
            m_nCurrent = 0;
    }
    // A zero turn leaves the current step as it is.
    if (quarter == 0)
        return TRUE;
    m_nCurrent = quarter;
    LoadFrame(quarter, nullptr);
    return TRUE;
}

BOOL IxRotatedImage::Draw(IxDC* dc, const RECT& dst, const RECT* clip)
{
    if (m_nCurrent < 0)
        return FALSE;
    // Called on every draw; when the step's result is already held it only refreshes the size.
    LoadFrame(m_nCurrent, &dst);
    const IxDibHolder& shown = m_nCurrent == 0 ? m_source : m_result;
    // A result that could not be built for this step answers FALSE rather than showing the wrong
    // one.
    if (shown.IsEmpty() || (m_nCurrent > 0 && m_nHeldStep != m_nCurrent))
        return FALSE;
    RECT to, from;
    if (!FramePart(dst, clip, shown.nWidth, shown.nHeight, 0, to, from))
        return TRUE;
    const ScaledClip held(dc, dst, clip, to);
    const int w = to.right - to.left, h = to.bottom - to.top;
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    // Copies from the holder's own memory DC, stretching only when the destination size differs.
    if (w == sw && h == sh)
        BitBlt(dc->GetDC(), to.left, to.top, w, h, shown.hDC, from.left, from.top, SRCCOPY);
    else
        StretchBlt(dc->GetDC(), to.left, to.top, w, h, shown.hDC, from.left, from.top, sw, sh, SRCCOPY);
    return TRUE;
}
