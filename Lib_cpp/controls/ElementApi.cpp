/*
 * Free functions around elements, in five groups: kernel services (layers, popups, drags,
 * gestures), operations on a child found by id, element geometry and flag helpers, image frame
 * helpers, and rectangle, text and scroll helpers. Most calls go through Service, which answers 0
 * when there is no kernel, so a missing kernel reads as failure or "no". The child operations find
 * their target with FindElement by id, either searching outward from the view or only inside its
 * subtree, and do nothing when no child matches. Layer, popup and drag calls mark their owner with
 * IXF_OWNSLAYER after handing the kernel an IxLayerRecord.
 */
#include "Lib_cpp/controls/ElementApi.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Timers.h"
#include "platform/base/Rect.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Window.h"

#include <cstring>
#include <new>

namespace {

// Returned by IxGetDragRecord when there is no kernel, so callers always get a record they can
// read and write; StartDragImage may fill it.
IxDragRecord g_spareDragRecord{0, 0, 0, 0};

// The single route to the kernel's services; the answer is 0 without a kernel.
LRESULT Service(int code, void* record, LPARAM value)
{
    IxKernel* kernel = IxGetKernel();
    return kernel ? kernel->Service(code, record, value) : 0;
}

// Only a non-null owner is marked; the layer calls pass null here when withoutOwner is set, so the
// owner then keeps its flags.
void MarkOwner(IxElement* owner)
{
    if (owner)
        owner->SetFlags(IXF_OWNSLAYER, 0);
}

// The view's position, given in the owner's coordinates, in root coordinates.
void MoveToRoot(IxElement* owner, IxElement* view)
{
    // The view's rectangle is read as owner-local and moved by the owner's path to the root,
    // without redraw. Example: owner at (10,20) inside a parent at (100,0) that is a child of the
    // root, view at (5,7): the view moves to (115,27).
    if (!owner || !view)
        return;
    RECT rc;
    view->GetRect(&rc);
    POINT pt{rc.left, rc.top};
    owner->LocalToScreen(&pt);
    view->MoveTo(pt.x, pt.y, FALSE);
}

// With insideOnly the view is also the stop, so only its subtree is searched; otherwise the null
// stop lets the search go outward. A null view finds nothing.
IxElement* FindChild(IxElement* view, int id, bool insideOnly)
{
    if (!view)
        return nullptr;
    return view->FindElement(IXFIND_ID, id, nullptr, view, insideOnly ? view : nullptr);
}

// The size is filled by the image's query through its address; it stays 0 by 0 if the query writes
// nothing. The image must not be null.
SIZE ImageSize(IxImage* image)
{
    SIZE size{0, 0};
    image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    return size;
}

// Allocation failure is recorded and null returned, never thrown.
template <class T, class... A> IxImage* NewImage(A&&... args)
{
    T* image = new (std::nothrow) T(std::forward<A>(args)...);
    if (!image)
        IxRecordNoMemory();
    return image;
}

// The rectangle in the coordinates of the window that shows the element's
// root (the root's own origin counts).
void ToWindow(const IxElement* element, RECT* rect)
{
    // LocalToScreenRect leaves out the root's origin, so it is added here to reach the window's
    // coordinates.
    IxElement* root = element->LocalToScreenRect(rect);
    RECT rootRect;
    root->GetRect(&rootRect);
    rect->left += rootRect.left;
    rect->right += rootRect.left;
    rect->top += rootRect.top;
    rect->bottom += rootRect.top;
}

} // namespace

// ---------------------------------------------------------------------------
// Layers, popups, drags and gestures

void RepaintNow(BOOL drain)
{
    // The flag is passed to the service as exactly 1 or 0.
    Service(IXSVC_REPAINTNOW, nullptr, drain ? 1 : 0);
}

// Returns 0 when the kernel refuses the popup or there is no kernel; the owner is marked only on
// success.
int ShowPopup(IxElement* owner, IxElement* view, BOOL withoutOwner)
{
    IxLayerRecord record{view, withoutOwner ? nullptr : owner};
    if (!Service(IXSVC_POPUP, &record, 0))
        return 0;
    MarkOwner(record.pOwner);
    return 1;
}

void ClosePopup()
{
    Service(IXSVC_CLOSEPOPUP, nullptr, 0);
}

// The owner is marked whatever the service answers.
void PushLayer(IxElement* owner, IxElement* view, int priority, BOOL withoutOwner)
{
    IxLayerRecord record{view, withoutOwner ? nullptr : owner};
    Service(IXSVC_PUSH, &record, priority);
    MarkOwner(record.pOwner);
}

void PushTopLayer(IxElement* owner, IxElement* view, int level, BOOL withoutOwner)
{
    IxLayerRecord record{view, withoutOwner ? nullptr : owner};
    Service(IXSVC_PUSHTOP, &record, level);
    MarkOwner(record.pOwner);
}

// The view must be placed in the owner's coordinates before the call; it is moved into root
// coordinates, then pushed.
void PushLayerAtOwner(IxElement* owner, IxElement* view, int priority, BOOL withoutOwner)
{
    MoveToRoot(owner, view);
    PushLayer(owner, view, priority, withoutOwner);
}

void PushTopLayerAtOwner(IxElement* owner, IxElement* view, int level, BOOL withoutOwner)
{
    MoveToRoot(owner, view);
    PushTopLayer(owner, view, level, withoutOwner);
}

void PopLayer(int viewId)
{
    Service(IXSVC_POP, nullptr, viewId);
}

void EndModal(int result)
{
    Service(IXSVC_ENDMODAL, nullptr, result);
}

BOOL IsLayerShown(int viewId)
{
    return Service(IXSVC_ISSHOWN, nullptr, viewId) ? TRUE : FALSE;
}

IxDragRecord* IxGetDragRecord()
{
    IxKernel* kernel = IxGetKernel();
    return kernel ? kernel->GetDragRecord() : &g_spareDragRecord;
}

// The size and grab offset are taken from the view's rectangle before it is moved to the root.
// Example: view (40,10,140,60), point (50,30): size 100 by 50, grab (10,20). The point is in the
// same coordinates as the view's rectangle.
void StartDragImage(IxElement* owner, IxElement* view, POINT point)
{
    if (!view)
        return;
    RECT rc;
    view->GetRect(&rc);
    IxDragRecord* drag = IxGetDragRecord();
    drag->nWidth = rc.right - rc.left;
    drag->nHeight = rc.bottom - rc.top;
    drag->nGrabX = point.x - rc.left;
    drag->nGrabY = point.y - rc.top;
    MoveToRoot(owner, view);
    IxLayerRecord record{view, owner};
    Service(IXSVC_DRAGLAYER, &record, 0);
    MarkOwner(owner);
}

IxElement* GetDragImage()
{
    return reinterpret_cast<IxElement*>(Service(IXSVC_DRAGVIEW, nullptr, 0));
}

// out is zeroed first, so it stays empty when no drag image exists; the image's rectangle is
// brought into the element's coordinates when an element is given. Returns the drag view's id, or
// -1 with no drag.
int GetDragImageRect(IxElement* element, RECT* out)
{
    IxElement* view = GetDragImage();
    if (out) {
        *out = RECT{0, 0, 0, 0};
        if (view) {
            view->GetRect(out);
            if (element)
                element->ScreenToLocalRect(out);
        }
    }
    return view ? view->GetId() : -1;
}

BOOL IsDragSource(IxElement* element)
{
    return Service(IXSVC_ISDRAGSOURCE, element, 0) ? TRUE : FALSE;
}

BOOL IsDropOnSource()
{
    return Service(IXSVC_DRAGONSOURCE, nullptr, 0) ? TRUE : FALSE;
}

LRESULT ReleasePointer(IxElement* element)
{
    return Service(IXSVC_SCROLLRUNNING, element, 0);
}

BOOL PointerHasMoved()
{
    return Service(IXSVC_MOVED, nullptr, 0) ? TRUE : FALSE;
}

// FALSE while a drag image is shown. The walk goes up from the element to the element the kernel
// answers for IXSS shown with 0; at each level every visible sibling after e, drawn over it, is
// tested against rc, which is then moved into the next level by the parent's origin. If the walk
// reaches the root without meeting that element (also when the kernel answers null) the answer is
// FALSE.
BOOL IsUncovered(const IxElement* element)
{
    if (!element || Service(IXSVC_DRAGVIEW, nullptr, 0))
        return FALSE;
    const auto* top = reinterpret_cast<const IxElement*>(Service(IXSVC_ISSHOWN, nullptr, 0));
    RECT rc;
    element->GetRect(&rc);
    for (const IxElement* e = element; e != top; e = e->GetParent()) {
        const IxElement* parent = e->GetParent();
        if (!parent)
            return FALSE;
        // Siblings after e are drawn over it; rc is in parent's coordinates.
        for (const IxListNode* node = e->m_pNext; node; node = node->m_pNext) {
            const auto* sibling = static_cast<const IxElement*>(node);
            RECT other;
            sibling->GetRect(&other);
            if (!sibling->HasFlag(IXF_HIDDEN) && platform::RectsOverlap(rc, other))
                return FALSE;
        }
        RECT prc;
        parent->GetRect(&prc);
        rc = platform::Offset(rc, prc.left, prc.top);
    }
    return TRUE;
}

// The window belongs to the root, so the walk climbs to the element without a parent and asks it.
HWND WindowOf(const IxElement* element)
{
    while (element && element->GetParent())
        element = element->GetParent();
    return element ? element->GetChildWindow() : nullptr;
}

// first is the view and second the content, both in the same coordinates; the offset is the
// content's origin against the view's. Example: first (0,0,200,100), second (0,-50,200,400): view
// 200 by 100, offset (0,-50), content 200 by 450. values[8] goes both in the record and as the
// service value. The gesture flag is set before the service call, so EndGesture can end it.
LRESULT BeginGesture(IxElement* element, const RECT& first, const RECT& second, const int (&values)[9])
{
    if (!element)
        return 0;
    IxGestureRecord record{};
    record.pElement = element;
    record.nViewWidth = first.right - first.left;
    record.nViewHeight = first.bottom - first.top;
    record.nOffsetX = second.left - first.left;
    record.nOffsetY = second.top - first.top;
    record.nContentWidth = second.right - second.left;
    record.nContentHeight = second.bottom - second.top;
    std::memcpy(record.values, values, sizeof record.values);
    element->SetFlags(IXF_GESTURE, 0);
    return Service(IXSVC_BEGINGESTURE, &record, values[8]);
}

// Returns 0 when the element has no gesture flag. The service may delete the element, so the flag
// is cleared only while the watch says it lives.
LRESULT EndGesture(IxElement* element)
{
    if (!element || !element->HasFlag(IXF_GESTURE))
        return 0;
    IxElementWatch watch(element);
    LRESULT answer = Service(IXSVC_ENDGESTURE, element, 0);
    if (watch.Alive())
        element->SetFlags(0, IXF_GESTURE);
    return answer;
}

// The record is fetched or created (TRUE), both arrays emptied and the element's id stored (0 for
// null). Null without a kernel or when the record can't be had, the latter recorded as no memory.
IxKeyedRecord* RecordDragOwner(IxElement* element)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel)
        return nullptr;
    IxKeyedRecord* record = kernel->GetRecord(kIxDragOwnerRecord, TRUE);
    if (!record) {
        IxRecordError(IXERR_NOMEMORY);
        return nullptr;
    }
    record->first.RemoveAll();
    record->second.RemoveAll();
    record->nElementId = element ? element->GetId() : 0;
    return record;
}

void ForgetDragOwner()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->RemoveRecord(kIxDragOwnerRecord);
}

// ---------------------------------------------------------------------------
// Timers

BOOL SetElementTimer(IxElement* element, UINT_PTR timerId, int intervalMs)
{
    return IxSetTimer(element, timerId, intervalMs);
}

void KillElementTimer(IxElement* element, UINT_PTR timerId)
{
    IxKillTimer(element, timerId);
}

// ---------------------------------------------------------------------------
// Child operations by id

int SetChildProperty(IxElement* view, int id, int property, LPARAM value)
{
    // 0 when no child has the id, else the child's own answer.
    IxElement* child = FindChild(view, id, false);
    return child ? child->SetProperty(property, value) : 0;
}

// The text is copied into a local string whose address is the property value, so the child may
// read it only during the call.
int SetChildText(IxElement* view, int id, const IxString& text, BOOL repaint)
{
    IxString held(text);
    return SetChildProperty(view, id, repaint ? IXP_TEXTNOW : IXP_TEXTLATER, reinterpret_cast<LPARAM>(&held));
}

void SetChildProperties(IxElement* view, int id, LPARAM p2, LPARAM p5, LPARAM p3, LPARAM p6, LPARAM p7, LPARAM p4)
{
    if (IxElement* child = FindChild(view, id, false))
        child->SetProperties(p2, p5, p3, p6, p7, p4);
}

int QueryChild(IxElement* view, int id, int code, LPARAM* out)
{
    IxElement* child = FindChild(view, id, false);
    return child ? child->Query(code, out) : 0;
}

void SetChildVisible(IxElement* view, int id, BOOL show, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, false))
        child->Show(show, repaint);
}

// Unlike SetChildVisible, only the view's subtree is searched.
void SetChildVisibleInside(IxElement* view, int id, BOOL show, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, true))
        child->Show(show, repaint);
}

// repaint is handed on as the event parameter of Enable; the setters below do the same.
void SetChildEnabled(IxElement* view, int id, BOOL enable, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, false))
        child->Enable(enable, repaint);
}

void SetChildInputAllowed(IxElement* view, int id, BOOL allow, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, false))
        child->SetInputAllowed(allow, repaint);
}

void SetChildPressed(IxElement* view, int id, BOOL on, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, false))
        child->SetPressed(on, repaint);
}

void SetChildSelected(IxElement* view, int id, BOOL on, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, false))
        child->SetSelected(on, repaint);
}

void SetChildCurrent(IxElement* view, int id, BOOL on, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, false))
        child->SetCurrent(on, repaint);
}

// Like SetChildVisibleInside, this searches only the view's subtree.
void SetChildMarked(IxElement* view, int id, BOOL unmarked, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, true))
        child->SetUnmarked(unmarked, repaint);
}

BOOL FocusChild(IxElement* view, int id)
{
    IxElement* child = FindChild(view, id, false);
    return child ? child->SetFocus() : FALSE;
}

// TRUE when any bit of mask is set. A missing child gives FALSE here and in ChildLacksFlags, so
// one is not the negation of the other.
BOOL ChildHasFlags(IxElement* view, int id, DWORD mask)
{
    IxElement* child = FindChild(view, id, false);
    return child && child->HasFlag(mask) ? TRUE : FALSE;
}

BOOL ChildLacksFlags(IxElement* view, int id, DWORD mask)
{
    IxElement* child = FindChild(view, id, false);
    return child && !child->HasFlag(mask) ? TRUE : FALSE;
}

void MoveChildTo(IxElement* view, int id, int x, int y, BOOL repaint)
{
    if (IxElement* child = FindChild(view, id, false))
        child->MoveTo(x, y, repaint);
}

// The child keeps its size; its depth span collapses to nearZ.
void MoveChildToDepth(IxElement* view, int id, int x, int y, int nearZ, BOOL repaint)
{
    MoveToDepth(FindChild(view, id, false), x, y, nearZ, repaint);
}

void SetChildBounds(IxElement* view, int id, int x, int y, int width, int height, BOOL repaint)
{
    SetBounds(FindChild(view, id, false), x, y, width, height, repaint);
}

void SetChildBoundsDepth(IxElement* view, int id, int x, int y, int nearZ, int width, int height, int depth,
                         BOOL repaint)
{
    // Depth works like width: the far plane is nearZ + depth.
    if (IxElement* child = FindChild(view, id, false))
        child->SetRect(x, y, nearZ, x + width, y + height, nearZ + depth, repaint);
}

// ---------------------------------------------------------------------------
// Element functions

void MoveToDepth(IxElement* element, int x, int y, int nearZ, BOOL repaint)
{
    // Width and height are read before SetRect, so the size is kept; near and far depth both
    // become nearZ.
    if (element)
        element->SetRect(x, y, nearZ, x + element->Width(), y + element->Height(), nearZ, repaint);
}

void SetBounds(IxElement* element, int x, int y, int width, int height, BOOL repaint)
{
    if (element)
        element->SetRect(x, y, 0, x + width, y + height, 0, repaint);
}

// The update-mode invalidation is sent before IXF_LAYOUTPENDING is set.
void MarkLayoutPending(IxElement* element, BOOL repaint)
{
    if (!element)
        return;
    if (repaint)
        element->InvalidateArea(nullptr, IXINV_UPDATE);
    element->SetFlags(IXF_LAYOUTPENDING, 0);
}

// With repaint the element is invalidated in update mode; without it only IXF_UPDATEPENDING is
// set, and only when none of the IXF_PENDING bits is already set.
void RefreshLayout(IxElement* element, BOOL repaint)
{
    if (!element)
        return;
    if (repaint)
        element->InvalidateArea(nullptr, IXINV_UPDATE);
    else if (!element->HasFlag(IXF_PENDING))
        element->SetFlags(IXF_UPDATEPENDING, 0);
}

// FALSE for a null element or one without IXF_FOCUSONCLICK; otherwise the element's own SetFocus
// answer.
BOOL SetFocusIfFocusable(IxElement* element)
{
    return element && element->HasFlag(IXF_FOCUSONCLICK) ? element->SetFocus() : FALSE;
}

int SetElementText(IxElement* element, const IxString& text, LPARAM value, BOOL repaint)
{
    if (!element)
        return 0;
    // The record lives on the stack, so its address is good only for the SetProperty call.
    IxTextPropertyRecord record{text, value, kIxTextRecordMarker};
    return element->SetProperty(repaint ? IXP_TEXTRECORDNOW : IXP_TEXTRECORDLATER, reinterpret_cast<LPARAM>(&record));
}

void AssignImageRef(IxElement*, IxImage** slot, IxImage* image)
{
    if (!slot)
        return;
    // The old image's current frame is carried to the new one (a negative frame becomes 0) before
    // the old reference is released; the slot then holds the new image.
    if (IxImage* old = *slot) {
        if (image) {
            INT_PTR frame = old->Query(IXIQ_CURFRAME, 0);
            image->Control(IXIC_SETFRAME, frame < 0 ? 0 : frame);
        }
        old->Release();
    }
    *slot = image;
}

// Priority: disabled or no input, then current (only with withCurrent), then selected-pressed,
// selected, pressed, normal; each state is chosen only when the image has that frame. Example:
// selected and pressed, image without the two selected frames: falls through to pressed, or normal
// if that frame is missing too.
int PickStateFrame(const IxElement* element, IxImage* image, BOOL withCurrent)
{
    auto has = [image](int code) { return image && image->Query(IXIQ_HASFRAME, code) != 0; };
    if (!element)
        return IXSTATE_NORMAL;
    if (element->HasFlag(IXF_DISABLED | IXF_NOINPUT) && has(IXSTATE_DISABLED))
        return IXSTATE_DISABLED;
    if (withCurrent && element->HasFlag(IXF_CURRENT) && has(IXSTATE_CURRENT))
        return IXSTATE_CURRENT;
    const bool pressed = element->HasFlag(IXF_PRESSED);
    if (element->HasFlag(IXF_SELECTED)) {
        if (pressed && has(IXSTATE_SELECTEDPRESSED))
            return IXSTATE_SELECTEDPRESSED;
        if (has(IXSTATE_SELECTED))
            return IXSTATE_SELECTED;
    }
    if (!pressed)
        return IXSTATE_NORMAL;
    return has(IXSTATE_PRESSED) ? IXSTATE_PRESSED : IXSTATE_NORMAL;
}

BOOL SetImageFrame(IxElement* element, IxImage* image, int frame, BOOL repaint)
{
    if (!image)
        return FALSE;
    // Frame -1 advances to the next frame. Redraw only when the frame changed and repaint is
    // asked.
    BOOL changed = frame == -1 ? image->Control(IXIC_NEXTFRAME, 0) : image->Control(IXIC_SETFRAME, frame);
    if (changed && repaint && element)
        element->Redraw();
    return changed ? TRUE : FALSE;
}

BOOL SetImageFrameAndLayout(IxElement* element, IxImage* image, int frame, BOOL repaint)
{
    if (!image)
        return FALSE;
    const SIZE before = ImageSize(image);
    // Here -2, not -1, advances to the next frame. The size before and after decides: a change of
    // size refreshes layout, an equal size only redraws with repaint. With no element the answer
    // is TRUE once the frame changed.
    BOOL changed = frame == -2 ? image->Control(IXIC_NEXTFRAME, 0) : image->Control(IXIC_SETFRAME, frame);
    if (!changed)
        return FALSE;
    if (!element)
        return TRUE;
    const SIZE after = ImageSize(image);
    if (after.cx != before.cx || after.cy != before.cy)
        RefreshLayout(element, repaint);
    else if (repaint)
        element->Redraw();
    return TRUE;
}

IxImage* CreateImageFromParams(const IxElement* element, const IxElementParams* params)
{
    // lContentValue is read as a path or as a string array according to the kind. Null for a zero
    // value, an unknown kind or a failed allocation.
    if (!params || !params->lContentValue)
        return nullptr;
    // Elements with IXF_MARKED load on demand, others at once.
    const int loadMode = element && element->HasFlag(IXF_MARKED) ? IXLM_DEMAND : IXLM_NOW;
    // At least one frame: lengths 0 and 1 give 1, 3 gives 3.
    const int frames = params->nContentLength >= 2 ? params->nContentLength : 1;
    auto path = reinterpret_cast<LPCWSTR>(params->lContentValue);
    auto paths = reinterpret_cast<const IxStringArray*>(params->lContentValue);
    switch (params->nContentKind) {
    case IXCONTENT_BITMAPFILE:
        return NewImage<IxBitmapImage>(path, frames, loadMode);
    case IXCONTENT_BITMAPLIST:
        return NewImage<IxBitmapImage>(*paths, loadMode);
    case IXCONTENT_DECODEDFILE:
        return NewImage<IxDecodedImage>(path, frames, loadMode);
    case IXCONTENT_DECODEDLIST:
        return NewImage<IxDecodedImage>(*paths, loadMode, 0);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Rectangle and text helpers

void UnionRect(RECT* rect, const RECT& other)
{
    // Grows rect to cover other; an empty rect is not treated apart. Example: {0,0,0,0} with
    // {10,10,20,20} gives {0,0,20,20}.
    if (!rect)
        return;
    if (other.left < rect->left)
        rect->left = other.left;
    if (other.top < rect->top)
        rect->top = other.top;
    if (other.right > rect->right)
        rect->right = other.right;
    if (other.bottom > rect->bottom)
        rect->bottom = other.bottom;
}

void AlignRectIn(const IxElement* element, const RECT& box, int contentWidth, int contentHeight, RECT* out)
{
    if (!element || !out)
        return;
    // The offsets follow the element's alignment flags and are counted from the box's top-left
    // corner.
    int x = box.left + element->HorizontalOffset(contentWidth, box.right - box.left);
    int y = box.top + element->VerticalOffset(contentHeight, box.bottom - box.top);
    *out = RECT{x, y, x + contentWidth, y + contentHeight};
}

void SplitScrollRects(const IxElement* element, int dx, int dy, RECT* first, RECT* second)
{
    if (!element || !first || !second)
        return;
    // One axis: the part that stays visible before (first) and after
    // (second) the shift.
    auto split = [](int d, int extent, LONG* firstLo, LONG* firstHi, LONG* secondLo, LONG* secondHi) {
        *firstLo = d < 0 ? -d : 0;
        *firstHi = d > 0 ? extent - d : extent;
        *secondLo = d > 0 ? d : 0;
        *secondHi = d < 0 ? extent + d : extent;
    };
    // Local coordinates starting at 0. Example: width 100, dx 30: first 0..70, second 30..100; dx
    // -30: first 30..100, second 0..70.
    split(dx, element->Width(), &first->left, &first->right, &second->left, &second->right);
    split(dy, element->Height(), &first->top, &first->bottom, &second->top, &second->bottom);
}

void FollowDragImage(RECT* rect, POINT point)
{
    const IxDragRecord* drag = IxGetDragRecord();
    // Nothing happens without a drag image of positive size.
    if (!rect || drag->nWidth < 1 || drag->nHeight < 1)
        return;
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // The rectangle keeps its size and is placed so the grab point falls under point; the grab
    // offset is scaled when the size differs. Example: drag width 100, grab 10, rect width 50:
    // grab 5, left = x - 5.
    rect->left = point.x - (width == drag->nWidth ? drag->nGrabX : IxMulDiv(drag->nGrabX, width, drag->nWidth));
    rect->right = rect->left + width;
    rect->top = point.y - (height == drag->nHeight ? drag->nGrabY : IxMulDiv(drag->nGrabY, height, drag->nHeight));
    rect->bottom = rect->top + height;
}

void ZoomRectAt(const RECT& rect, POINT point, SIZE size, RECT* out)
{
    if (!out)
        return;
    const int oldWidth = rect.right - rect.left;
    const int oldHeight = rect.bottom - rect.top;
    // Same size returns the rectangle unchanged.
    if (oldWidth == size.cx && oldHeight == size.cy) {
        *out = rect;
        return;
    }
    const bool inside = PtInRectInclusive(rect, point);
    const bool resizeX = size.cx != oldWidth && size.cx != 0;
    const bool resizeY = size.cy != oldHeight && size.cy != 0;
    RECT r = rect;
    // With point inside, the point stays fixed while the axis scales. Example: (0,0,100,100),
    // point (50,50), size 200 by 200: (-50,-50,150,150). With point outside, left and top stay. A
    // size of 0 keeps that axis.
    if (inside && resizeX)
        r.left = point.x - IxMulDiv(point.x - rect.left, size.cx, oldWidth);
    if (inside && resizeY)
        r.top = point.y - IxMulDiv(point.y - rect.top, size.cy, oldHeight);
    r.right = resizeX ? r.left + size.cx : rect.right;
    r.bottom = resizeY ? r.top + size.cy : rect.bottom;
    *out = r;
}

int DrawVisibleText(HDC dc, int x, int y, int clipLeft, int clipRight, LPCWSTR text, int count, const int* advances)
{
    if (!text || !advances || count <= 0)
        return 0;
    int pen = x;
    int first = 0;
    // Glyphs that end before clipLeft are skipped, then glyphs are taken until the pen reaches
    // clipRight. Example: x 0, advances 10, clip 25..45: first is 2 at pen 20, end is 5, three
    // glyphs drawn at 20. Returns the count drawn.
    while (first < count && pen + advances[first] < clipLeft)
        pen += advances[first++];
    const int start = pen;
    int end = first;
    while (end < count && pen < clipRight)
        pen += advances[end++];
    if (end == first)
        return 0;
    ExtTextOutW(dc, start, y, 0, nullptr, text + first, static_cast<UINT>(end - first), advances + first);
    return end - first;
}

BOOL CopyTextWithAdvances(IxArray<WCHAR>* characters, IxArray<int>* advances, LPCWSTR text, int count)
{
    if (!characters || !advances)
        return FALSE;
    // Both arrays are emptied first, so any FALSE leaves them empty.
    characters->RemoveAll();
    advances->RemoveAll();
    if (!text || count <= 0)
        return FALSE;
    // The characters are copied; the advances get room for count entries for the caller to fill.
    if (!characters->Insert(0, text, count) || !advances->InsertGap(0, count)) {
        characters->RemoveAll();
        advances->RemoveAll();
        return FALSE;
    }
    return TRUE;
}

void ScrollWindowRectH(IxElement* element, HWND window, RECT* rect, int dx)
{
    if (!element || !rect)
        return;
    // rect is changed in place into window coordinates and ends as the strip that the scroll
    // exposes.
    ToWindow(element, rect);
    // part is the area whose content remains after the scroll. Example: rect 0..100, dx 20: part
    // 0..80 scrolls right, rect becomes 0..20; dx -20: part 20..100 scrolls, rect becomes 80..100.
    // dx 0 scrolls nothing and leaves rect empty.
    RECT part = *rect;
    if (dx > 0)
        part.right -= dx;
    else if (dx < 0)
        part.left -= dx;
    if (dx != 0 && part.left < part.right)
        ScrollWindowEx(window, dx, 0, &part, nullptr, nullptr, nullptr, 0);
    if (dx > 0)
        rect->right = rect->left + dx;
    else
        rect->left = rect->right + dx;
}

void ScrollWindowRectV(IxElement* element, HWND window, RECT* rect, int dy)
{
    if (!element || !rect)
        return;
    // The vertical mirror of ScrollWindowRectH: part is shrunk by dy, scrolled, and rect becomes
    // the exposed strip.
    ToWindow(element, rect);
    RECT part = *rect;
    if (dy > 0)
        part.bottom -= dy;
    else if (dy < 0)
        part.top -= dy;
    if (dy != 0 && part.top < part.bottom)
        ScrollWindowEx(window, 0, dy, &part, nullptr, nullptr, nullptr, 0);
    if (dy > 0)
        rect->bottom = rect->top + dy;
    else
        rect->top = rect->bottom + dy;
}

// ---------------------------------------------------------------------------
// Screen events

void BroadcastViewEntered(int screenId)
{
    // Nothing is sent without a kernel.
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(IXA_VIEWENTERED, AEV_DEFAULT, screenId);
}

void BroadcastPipViewEntered(int screenId)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(IXA_PIPVIEWENTERED, AEV_DEFAULT, screenId);
}

void BroadcastViewLeft(int screenId)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(IXA_VIEWLEFT, AEV_DEFAULT, screenId);
}

void PostBackCommand(int screenId)
{
    // Goes through PushGlobalAction, not a kernel broadcast like the screen events above.
    PushGlobalAction(IXA_BACK, AEV_DEFAULT, screenId);
}

void PostCloseView(int screenId)
{
    PushGlobalAction(IXA_CLOSEVIEW, AEV_DEFAULT, screenId);
}

void PopLayerLater(int viewId)
{
    // Unlike PopLayer, this asks the kernel to pop later instead of calling the pop service;
    // nothing happens without a kernel.
    if (IxKernel* kernel = IxGetKernel()) {
        kernel->RequestPopLater(viewId);
    }
}
