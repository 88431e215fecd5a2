/*
 * Image elements that show one IxImage, held in m_pImage and released by the destructor. State
 * events pick a frame. Layout sizes the element from the image when a side is negative, and Draw
 * paints the image plus an optional overlay for the current state. IxStaticImage decodes its
 * picture from creation parameters. IxStateImage wraps its picture in an IxImageRef with a frame
 * table. IxToggleImage maps the frame property onto the selected flag, and IxMultiImage keeps a
 * list of images and hands one of them to m_pImage.
 */
#include "Lib_cpp/controls/ImageElement.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"

#include <new>

namespace {

// A null image measures {0, 0}; otherwise the image writes its size into the SIZE through
// IXIQ_SIZE.
SIZE SizeOf(IxImage* image)
{
    SIZE size{0, 0};
    if (image)
        image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    return size;
}

// Relies on the state events being numbered as one contiguous block from IXEV_ENABLED to
// IXEV_RELEASED, both ends included.
bool ImageElementIsStateEvent(int code)
{
    return code >= IXEV_ENABLED && code <= IXEV_RELEASED;
}

} // namespace

// ---------------------------------------------------------------------------
// IxImageElement

IxImageElement::~IxImageElement()
{
    if (m_pImage)
        m_pImage->Release();
}

void IxImageElement::SetImage(IxImage* image, BOOL repaint)
{
    AssignImageRef(this, &m_pImage, image);
    RefreshLayout(this, repaint);
}

LRESULT IxImageElement::OnEvent(int code, LPARAM param)
{
    // The event is consumed even when there is no image, so the base class never sees IXEV_MARKED.
    if (code == IXEV_MARKED) {
        // A marked element loads its pictures on demand: drop what is loaded.
        if (m_pImage)
            m_pImage->Control(IXIC_UNLOAD, 0);
        return 1;
    }
    if (m_pImage && ImageElementIsStateEvent(code)) {
        // Picks the frame for the new state and sets it with a layout, passing the event's param
        // through as the last argument.
        SetImageFrameAndLayout(this, m_pImage, PickStateFrame(this, m_pImage, TRUE), param);
        return 1;
    }
    return IxElement::OnEvent(code, param);
}

int IxImageElement::Layout(LPARAM)
{
    // The state frame is refreshed only while a layout is pending, so a frame set explicitly
    // through IXP_FRAME is not overwritten on every layout.
    if (HasFlag(IXF_LAYOUTPENDING) && m_pImage)
        m_pImage->Control(IXIC_SETFRAME, PickStateFrame(this, m_pImage, FALSE));
    const SIZE image = SizeOf(m_pImage);
    // A negative side takes the image's size: with m_rc.left at 10 and a 32-pixel-wide image,
    // m_rc.right becomes 42.
    if (Width() < 0)
        m_rc.right = m_rc.left + image.cx;
    if (Height() < 0)
        m_rc.bottom = m_rc.top + image.cy;
    // Stretched, the hit rectangle is aligned over the whole element; otherwise a rectangle of the
    // image's own size is aligned inside it.
    if (HasFlag(IXF_STRETCH))
        AlignRect(Width(), Height(), &m_rcHit);
    else
        AlignRect(image.cx, image.cy, &m_rcHit);
    return 1;
}

void IxImageElement::Draw(IxPaintRecord* record)
{
    if (!m_pImage || !record)
        return;
    m_pImage->Draw(record->dc, m_rcHit, &record->clip);
    // The current item's look is an overlay drawn over the state's frame.
    if (HasFlag(IXF_CURRENT) && m_pImage->Query(IXIQ_HASFRAME, IXSTATE_CURRENT)) {
        // Remembers the shown frame so that it can be restored after the overlay; without the
        // restore, the state's frame would be lost for the next paint.
        const INT_PTR shown = m_pImage->Query(IXIQ_CURFRAME, 0);
        m_pImage->Control(IXIC_SETFRAME, IXSTATE_CURRENT);
        m_pImage->Draw(record->dc, m_rcHit, &record->clip);
        m_pImage->Control(IXIC_SETFRAME, shown);
    }
}

int IxImageElement::Query(int code, LPARAM* out)
{
    switch (code) {
    case IXQ_FRAMECOUNT:
        // Without an image there are 0 frames and the current frame is -1.
        return m_pImage ? static_cast<int>(m_pImage->Query(IXIQ_FRAMECOUNT, 0)) : 0;
    case IXQ_CURFRAME:
        return m_pImage ? static_cast<int>(m_pImage->Query(IXIQ_CURFRAME, 0)) : -1;
    default:
        return IxElement::Query(code, out);
    }
}

int IxImageElement::SetProperty(int id, LPARAM value)
{
    switch (id) {
    case IXP_FRAME:
        SetImageFrameAndLayout(this, m_pImage, static_cast<int>(value), TRUE);
        return 1;
    case IXP_IMAGENOW:
    case IXP_IMAGELATER:
        // IXP_IMAGENOW repaints at once; IXP_IMAGELATER stores the image without a repaint.
        SetImage(reinterpret_cast<IxImage*>(value), id == IXP_IMAGENOW);
        return 1;
    default:
        return IxControl::SetProperty(id, value);
    }
}

int IxImageElement::OnCreate(const IxElementParams* params)
{
    // Only ready-made images are taken here; other content kinds leave the element empty, and
    // creation still succeeds.
    if (params && params->nContentKind == IXCONTENT_IMAGE)
        AssignImageRef(this, &m_pImage, reinterpret_cast<IxImage*>(params->lContentValue));
    return 1;
}

// ---------------------------------------------------------------------------
// IxStaticImage

int IxStaticImage::OnCreate(const IxElementParams* params)
{
    // Content kinds from IXCONTENT_BITMAPFILE to IXCONTENT_DECODEDLIST are decoded here; any other
    // kind, IXCONTENT_IMAGE included, falls through to the base class.
    if (params && params->nContentKind >= IXCONTENT_BITMAPFILE && params->nContentKind <= IXCONTENT_DECODEDLIST) {
        AssignImageRef(this, &m_pImage, CreateImageFromParams(this, params));
        return 1;
    }
    return IxImageElement::OnCreate(params);
}

// ---------------------------------------------------------------------------
// IxStateImage

IxStateImage::IxStateImage(IxDefaultStates) : m_table(Table::Default) {}

// Copies the six frame numbers that Wrap hands to each IxImageRef.
IxStateImage::IxStateImage(const int (&table)[6]) : m_table(Table::Frames)
{
    for (int i = 0; i < 6; ++i)
        m_frames[i] = table[i];
}

IxImage* IxStateImage::Wrap(IxImage* image) const
{
    // Table::None returns the image unwrapped. Table::Default wraps it with no table (nullptr),
    // and Table::Frames wraps it with m_frames.
    if (!image || m_table == Table::None)
        return image;
    auto* ref = new (std::nothrow) IxImageRef(image, m_table == Table::Frames ? m_frames : nullptr);
    // On allocation failure the caller's reference is released and null is returned, so the image
    // is consumed either way.
    if (!ref) {
        image->Release();
        IxRecordNoMemory();
    }
    return ref;
}

int IxStateImage::SetProperty(int id, LPARAM value)
{
    if (id != IXP_FRAME)
        return IxImageElement::SetProperty(id, value);
    // Accepts 0 to IXI_STATE_COUNT - 1 and shows that state as an offset from IXSTATE_NORMAL; any
    // other value answers 0.
    if (value < 0 || value >= IXI_STATE_COUNT)
        return 0;
    SetImageFrameAndLayout(this, m_pImage, IXSTATE_NORMAL + static_cast<int>(value), TRUE);
    return 1;
}

int IxStateImage::OnCreate(const IxElementParams* params)
{
    if (!params)
        return 1;
    IxImage* image = nullptr;
    // Unlike the base class, both ready-made and decoded images pass through Wrap.
    if (params->nContentKind == IXCONTENT_IMAGE)
        image = reinterpret_cast<IxImage*>(params->lContentValue);
    else if (params->nContentKind >= IXCONTENT_BITMAPFILE && params->nContentKind <= IXCONTENT_DECODEDLIST)
        image = CreateImageFromParams(this, params);
    if (image)
        AssignImageRef(this, &m_pImage, Wrap(image));
    return 1;
}

// ---------------------------------------------------------------------------
// IxToggleImage

int IxToggleImage::Query(int code, LPARAM* out)
{
    // The current frame is the selection itself: 1 when selected, 0 when not.
    if (code == IXQ_CURFRAME)
        return HasFlag(IXF_SELECTED) ? 1 : 0;
    return IxStateImage::Query(code, out);
}

int IxToggleImage::SetProperty(int id, LPARAM value)
{
    if (id != IXP_FRAME)
        return IxStateImage::SetProperty(id, value);
    // -1 toggles the selection and 0 or 1 sets it; pressed and current are cleared before the
    // selection changes.
    if (value < -1 || value > 1)
        return 0;
    const BOOL selected = value == -1 ? !HasFlag(IXF_SELECTED) : static_cast<BOOL>(value);
    SetPressed(FALSE, TRUE);
    SetCurrent(FALSE, TRUE);
    SetSelected(selected, TRUE);
    return 1;
}

void IxToggleImage::Click(LPARAM, BOOL redraw)
{
    // A marked element keeps its selection; either way the base Click receives the resulting
    // selection as 1 or 0.
    if (!HasFlag(IXF_MARKED)) {
        SetPressed(FALSE, TRUE);
        SetSelected(!HasFlag(IXF_SELECTED), TRUE);
        SetCurrent(FALSE, TRUE);
    }
    IxStateImage::Click(HasFlag(IXF_SELECTED) ? 1 : 0, redraw);
}

// ---------------------------------------------------------------------------
// IxMultiImage

IxMultiImage::~IxMultiImage()
{
    // Releases the list's own references; the extra reference given to m_pImage is released by the
    // base destructor.
    for (int i = 0; i < m_images.Count(); ++i)
        m_images[i]->Release();
}

BOOL IxMultiImage::AddImage(IxImage* image)
{
    // The caller's reference is always consumed: it is stored on success and released when the
    // list cannot grow.
    if (!image)
        return FALSE;
    if (!m_images.Add(image)) {
        image->Release();
        return FALSE;
    }
    return TRUE;
}

BOOL IxMultiImage::ShowIndex(int index, BOOL repaint)
{
    // An out-of-range index means "show nothing" (-1); asking for what is already shown changes
    // nothing and answers FALSE.
    if (index < 0 || index >= m_images.Count())
        index = -1;
    if (index == m_nShown)
        return FALSE;
    m_nShown = index;
    // For -1, the area is only invalidated with IXINV_UPDATE.
    if (index == -1) {
        InvalidateArea(nullptr, IXINV_UPDATE);
        return TRUE;
    }
    IxImage* image = m_images[index];
    // The list keeps its reference, and the added one is handed to m_pImage.
    image->AddRef();
    AssignImageRef(this, &m_pImage, image);
    if (repaint)
        RefreshLayout(this, TRUE);
    return TRUE;
}

int IxMultiImage::Query(int code, LPARAM* out)
{
    if (code == IXQ_CURFRAME)
        return m_nShown;
    return IxImageElement::Query(code, out);
}

int IxMultiImage::SetProperty(int id, LPARAM value)
{
    if (id != IXP_FRAME)
        return IxImageElement::SetProperty(id, value);
    const int count = m_images.Count();
    int index = static_cast<int>(value);
    // NEXT and PREVIOUS wrap around. With 3 images, NEXT from 2 gives 0, and PREVIOUS from 0 (or
    // from -1) gives 2. With fewer than two images they answer 0.
    if (index == IXFRAME_NEXT || index == IXFRAME_PREVIOUS) {
        if (count < 2)
            return 0;
        if (index == IXFRAME_NEXT)
            index = m_nShown + 1 < count ? m_nShown + 1 : 0;
        else
            index = m_nShown > 0 ? m_nShown - 1 : count - 1;
    }
    return ShowIndex(index, TRUE);
}

int IxMultiImage::OnCreate(const IxElementParams* params)
{
    if (!params)
        return 1;
    if (params->nContentKind == IXCONTENT_IMAGE) {
        AddImage(reinterpret_cast<IxImage*>(params->lContentValue));
    } else if (params->nContentKind == IXCONTENT_IMAGEARRAY) {
        if (const auto* images = reinterpret_cast<const IxArray<IxImage*>*>(params->lContentValue)) {
            for (int i = 0; i < images->Count(); ++i) {
                // Null entries are skipped; each other entry gets a reference of its own because
                // AddImage consumes one while the array keeps its own.
                if (IxImage* image = (*images)[i]) {
                    image->AddRef();
                    AddImage(image);
                }
            }
        }
    }
    return 1;
}
