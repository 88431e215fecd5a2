// Dragging items of the list view and dropping them on it.
#include "Lib_cpp/controls/ListView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/image/Image.h"
#include "platform/base/Rect.h"
#include "platform/ui/Window.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Item drag and drop

IxElement* IxListView::MakeDragImage(int, const RECT&, POINT)
{
    // The default makes no drag image, so BeginItemDrag answers 0 and nothing is dragged unless a
    // derived list overrides this.
    return nullptr;
}

IxElement* IxListView::MakeDroppedItem(int, const RECT& rect, POINT point)
{
    // A dropped item is built like a drag image with index -1, so a list that overrides only
    // MakeDragImage also gets dropped items and reorder placeholders.
    return MakeDragImage(-1, rect, point);
}

IxElement* IxListView::DropItemAt(POINT point) const
{
    IxElement* item = ItemAt(point);
    // Selected items are never drop targets, so a drag over items it carries shows no new
    // highlight.
    return item && !item->HasFlag(IXF_SELECTED) ? item : nullptr;
}

void IxListView::DraggedElements(IxArray<IxElement*>* out) const
{
    out->RemoveAll();
    // With multiple selection in a list that is not recycled, a drag carries every selected child
    // plus the dragged one, in child-list order. Otherwise it carries only the dragged element, or
    // nothing.
    if ((m_dwStyle & IXLS_MULTISELECT) && !m_bRecycled) {
        for (IxListNode* node = m_children.Head(); node; node = node->m_pNext)
            if (FromNode(node)->HasFlag(IXF_SELECTED) || FromNode(node) == m_pDragged)
                out->Add(FromNode(node));
    } else if (m_pDragged) {
        out->Add(m_pDragged);
    }
}

int IxListView::BeginItemDrag(POINT point)
{
    IxElement* item = m_pPressed;
    if (!item)
        return 0;
    // The press is taken over first. Unpressing the item may leave the list destroyed, which the
    // watch detects, and then nothing is dragged.
    m_pPressed = nullptr;
    IxElementWatch self(this);
    item->SetPressed(FALSE, TRUE);
    if (!self.Alive())
        return 0;
    RECT rc;
    item->GetRect(&rc);
    // MakeDragImage gets view coordinates, content coordinates less the offsets. For example, an
    // item at y 300 with m_nScrollY 200 is passed at y 100.
    rc = platform::Offset(rc, -m_nScrollX, -m_nScrollY);
    const POINT at{point.x - m_nScrollX, point.y - m_nScrollY};
    IxElement* image = MakeDragImage(IndexOf(item), rc, at);
    if (!image)
        return 0;
    // The previous sibling is kept so Drop and DragCancelled can tell whether the element changed
    // place, and DragCancelled can put it back.
    m_pAnchor = item->m_pPrev ? FromNode(item->m_pPrev) : nullptr;
    m_pDragged = item;
    // With reorder the source element is hidden and moves within the child list. Otherwise an
    // unselected item is first made the selected index.
    if (m_dwStyle & IXLS_REORDER) {
        item->Show(FALSE, TRUE);
    } else if (!item->HasFlag(IXF_SELECTED)) {
        SetSelectedIndex(IndexOf(item), FALSE, TRUE);
    }
    StartDragImage(this, image, at);
    if (m_dwStyle & IXLS_DRAGOWNER)
        RecordDragOwner(this);
    return IXGM_DRAG;
}

void IxListView::DragOver(POINT local)
{
    if (m_dwStyle & IXLS_AUTOSCROLL) {
        const int zone = EdgeZoneAt(local);
        if (zone != IXLD_NONE)
            StartAutoScroll(zone);
        else
            StopAutoScroll();
    }
    // Edge zones above use view coordinates, while item hits use content coordinates, hence the
    // offsets added here.
    const POINT point{local.x + m_nScrollX, local.y + m_nScrollY};
    IxElement* item = DropItemAt(point);
    // The last target keeps its highlight while the pointer is over gaps, selected items or the
    // same item.
    if (!item || item == m_hover.Get())
        return;
    m_hover.Set(item);
    // Reordering moves the (hidden) dragged element to the target's place,
    // opening a gap where it will land.
    if ((m_dwStyle & IXLS_REORDER) && m_pDragged && m_pDragged->GetParent() == this) {
        const int from = m_children.IndexOf(m_pDragged);
        const int to = m_children.IndexOf(item);
        // Downwards the element goes after the target, upwards after the target's previous
        // sibling. For example, moving from 2 to 5 lands after item 5, and from 5 to 2 lands after
        // item 1.
        IxElement* after = to > from ? item : (item->m_pPrev ? FromNode(item->m_pPrev) : nullptr);
        if (MoveChildAfter(m_pDragged, after)) {
            Relayout(FALSE);
            Redraw();
        }
    }
}

int IxListView::DragEnter(POINT point)
{
    RECT image;
    const int draggedId = GetDragImageRect(this, &image);
    if (!MayDrop(draggedId))
        return 0;
    const BOOL source = IsDragSource(this);
    const POINT at{point.x - m_nScrollX, point.y - m_nScrollY};
    // Only a foreign drag on a reorder list without a placeholder yet gets one, added hidden.
    // DragOver then moves it like an own item.
    if (!source && (m_dwStyle & IXLS_REORDER) && !m_pDragged) {
        // A placeholder for the foreign item takes part in the reordering.
        if (IxElement* placeholder = MakeDroppedItem(draggedId, image, at)) {
            placeholder->SetFlags(IXF_HIDDEN, 0);
            AddChild(placeholder);
            m_pDragged = placeholder;
            Relayout(FALSE);
        }
    }
    // The list makes the follow image when it is the source, or for a foreign drag with
    // IXLS_FOREIGNIMAGE.
    if (source || (m_dwStyle & IXLS_FOREIGNIMAGE))
        if (IxElement* view = MakeDragImage(-1, image, at))
            StartDragImage(this, view, at);
    return 1;
}

int IxListView::DragLeave(POINT local)
{
    // With auto-scroll on, a leave at a point InInnerArea accepts answers 0 and keeps the hover,
    // placeholder and scrolling.
    if ((m_dwStyle & IXLS_AUTOSCROLL) && IxDragAutoScroll::InInnerArea(this, m_nEdgeWidth, m_nEdgeHeight, local))
        return 0;
    StopAutoScroll();
    // A foreign drag's placeholder is removed through the usual removal hooks when the pointer
    // leaves.
    if (!IsDragSource(this) && m_pDragged) {
        IxElement* placeholder = m_pDragged;
        m_pDragged = nullptr;
        RemoveItemElements(&placeholder, 1);
    }
    m_hover.Set(nullptr);
    return 1;
}

int IxListView::Drop(POINT point)
{
    StopAutoScroll();
    RECT image;
    const int draggedId = GetDragImageRect(this, &image);
    if (!MayDrop(draggedId))
        return 0;
    m_hover.Set(nullptr);
    // Unlike DropItemAt, the target here may be a selected item.
    IxElement* target = ItemAt(point);
    IxElementWatch self(this);
    if (IsDragSource(this)) {
        if (m_dwStyle & IXLS_REORDER) {
            if (m_pDragged) {
                m_pDragged->Show(TRUE, TRUE);
                // ItemsMoved is reported only when the element's previous sibling differs from the
                // anchor.
                if ((m_pDragged->m_pPrev ? FromNode(m_pDragged->m_pPrev) : nullptr) != m_pAnchor)
                    ItemsMoved();
            }
        } else if (target) {
            IxArray<IxElement*> moving;
            DraggedElements(&moving);
            BOOL moved = FALSE;
            // Carried elements keep their order. Carrying 1 and 2 onto 5 gives 5,1,2, because
            // target becomes the last moved element. Carrying 4 and 5 onto 1 gives 4,5,1, because
            // each goes before the unchanged target.
            for (int i = 0; i < moving.Count(); ++i) {
                IxElement* element = moving[i];
                if (element == target || !MayMoveItem(element))
                    continue;
                const bool down = m_children.IndexOf(target) > m_children.IndexOf(element);
                IxElement* after = down ? target : (target->m_pPrev ? FromNode(target->m_pPrev) : nullptr);
                moved |= MoveChildAfter(element, after);
                if (down)
                    target = element; // the next one follows this one
            }
            if (moved) {
                ItemsMoved();
                // The ItemsMoved hook may destroy the list, so work stops when the watch reports
                // it.
                if (!self.Alive())
                    return 0;
                Relayout(FALSE);
                Redraw();
                SendScrollNotice();
            }
        }
    } else {
        if (m_pDragged) {
            IxElement* placeholder = m_pDragged;
            m_pDragged = nullptr;
            // A target that was the placeholder is cleared so nothing refers to the removed
            // element.
            if (placeholder == target)
                target = nullptr;
            RemoveItemElements(&placeholder, 1);
        }
        if (m_dwStyle & IXLS_DROPREPORT) {
            // With IXLS_DROPREPORT the drop only reports the target's data index, and nothing is
            // inserted.
            ItemDropped(target ? IndexOf(target) : -1, draggedId, FALSE);
        } else if (IxElement* element
                   = MakeDroppedItem(draggedId, image, POINT{point.x - m_nScrollX, point.y - m_nScrollY})) {
            InsertChildAfter(target, element, FALSE);
            ItemDropped(IndexOf(element), draggedId, TRUE);
            if (!self.Alive())
                return 0;
            Relayout(FALSE);
            Redraw();
            SendScrollNotice();
        }
    }
    if (self.Alive())
        Settle(0, 0);
    return IXGM_DRAG;
}

void IxListView::ClearDrag()
{
    m_hover.Set(nullptr);
    m_pAnchor = nullptr;
    m_pDragged = nullptr;
    if (m_dwStyle & IXLS_DRAGOWNER)
        ForgetDragOwner();
}

void IxListView::DragEnded(BOOL dropped)
{
    StopAutoScroll();
    // On the source side, a drop on another list removes the carried elements from this one,
    // unless it is a drop on the source or IXLS_COPYOUT is set.
    if (dropped && !IsDropOnSource() && !(m_dwStyle & IXLS_COPYOUT)) {
        IxArray<IxElement*> leaving;
        DraggedElements(&leaving);
        m_pDragged = nullptr;
        m_hover.Forget();
        if (leaving.Count() > 0)
            RemoveItemElements(&leaving[0], leaving.Count());
    }
    ClearDrag();
}

void IxListView::DragCancelled()
{
    StopAutoScroll();
    if ((m_dwStyle & IXLS_REORDER) && m_pDragged && m_pDragged->GetParent() == this) {
        // A cancelled reorder puts the element back after its anchor and shows it again.
        if ((m_pDragged->m_pPrev ? FromNode(m_pDragged->m_pPrev) : nullptr) != m_pAnchor) {
            MoveChildAfter(m_pDragged, m_pAnchor);
            Relayout(FALSE);
            Redraw();
            SendScrollNotice();
        }
        m_pDragged->Show(TRUE, TRUE);
    }
    ClearDrag();
}

void IxListView::RemoveItemElements(IxElement* const* elements, int count)
{
    if (!MayRemoveItems())
        return;
    for (int i = 0; i < count; ++i) {
        IxElement* element = elements[i];
        if (!element || element->GetParent() != this || !MayRemoveItem(element))
            continue;
        if (m_hover.Get() == element)
            m_hover.Forget();
        // A pressed or dragged pointer naming a removed element is cleared. The anchor instead
        // passes to the element's previous sibling, so a later restore still lands in the right
        // place.
        for (IxElement** state : {&m_pPressed, &m_pDragged, &m_pAnchor})
            if (*state == element)
                *state = state == &m_pAnchor && element->m_pPrev ? FromNode(element->m_pPrev) : nullptr;
        RemoveChild(element, FALSE);
    }
    ItemsRemoved();
    Relayout(FALSE);
    Redraw();
    // The content may have shrunk. For example, MaxOffset(1) falling to 250 with m_nScrollY at 300
    // gives 250.
    m_nScrollX = std::clamp(m_nScrollX, 0, MaxOffset(0));
    m_nScrollY = std::clamp(m_nScrollY, 0, MaxOffset(1));
}
