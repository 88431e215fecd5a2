// The list view's geometry, its items' layout and binding, and its pixel
// scrolling.
#include "Lib_cpp/controls/ListView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/image/Image.h"
#include "platform/base/Rect.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

// Rounds the quotient up for a non-negative a and a positive b, and gives 0 instead of dividing
// when b is zero or negative. For example, CeilDiv(7, 3) is 3.
int CeilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

// Rounds towards negative infinity, where C++ division truncates towards zero: a non-zero
// remainder with mixed signs takes one off the quotient. For example, FloorDiv(-7, 3) gives q = -2
// with remainder -1, so the result is -3. b must not be zero.
int FloorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// ---------------------------------------------------------------------------
// Geometry

RECT IxListView::GetContentRect() const
{
    // m_nMargin holds the left, top, right and bottom insets, in that order. The item area is the
    // element's own box shrunk by them, in the element's own coordinates.
    return RECT{m_nMargin[0], m_nMargin[1], Width() - m_nMargin[2], Height() - m_nMargin[3]};
}

// The number of entries the top index moves per step. A paged list moves a whole visible page,
// kept at least 1 so that dividing by it stays defined. Otherwise it moves one line across the
// flow: the row count for horizontal flow, the column count for vertical flow.
int IxListView::LineSize() const
{
    if (Paged())
        return std::max(m_nVisible, 1);
    return Horizontal() ? m_nRows : m_nColumns;
}

int IxListView::RoundedCount() const
{
    // The count is padded up to whole lines. For example, 10 entries with 3 per line give 12.
    return CeilDiv(GetCount(), LineSize()) * LineSize();
}

int IxListView::ViewportWidth() const
{
    // Across the flow the viewport is the whole item area. Along the flow it is sized from the
    // visible count, with gaps only between the columns.
    if (!Horizontal())
        return Width() - m_nMargin[0] - m_nMargin[2];
    // For example, m_nVisible 6 over 2 rows gives 3 columns; with items 50 wide and gaps of 10
    // that is 3*50 + 2*10 = 170.
    const int c = m_nVisible / m_nRows;
    return c * m_nItemWidth + std::max(c - 1, 0) * m_nColumnGap;
}

int IxListView::ViewportHeight() const
{
    if (Horizontal())
        return Height() - m_nMargin[1] - m_nMargin[3];
    const int r = m_nVisible / m_nColumns;
    return r * m_nItemHeight + std::max(r - 1, 0) * m_nRowGap;
}

int IxListView::ContentWidth() const
{
    // A recycled list holds only a few children, so its extent along the flow is worked out from
    // the entry count rather than from the laid-out rectangle.
    if (m_bRecycled && Horizontal()) {
        const int c = RoundedCount() / m_nRows;
        return c * m_nItemWidth + std::max(c - 1, 0) * m_nColumnGap;
    }
    // Otherwise the extent is the union of the cover rectangles that Relayout collected.
    return m_rcContent.right - m_rcContent.left;
}

int IxListView::ContentHeight() const
{
    if (m_bRecycled && !Horizontal()) {
        const int r = RoundedCount() / m_nColumns;
        return r * m_nItemHeight + std::max(r - 1, 0) * m_nRowGap;
    }
    return m_rcContent.bottom - m_rcContent.top;
}

int IxListView::ScrollPosition(int axis) const
{
    // For a recycled list, the top index adds whole lines of pitch to the leftover pixel offset.
    // For example, m_nTop 6 with 2 rows, items 50 wide and gaps of 10 gives 3*60 = 180 plus
    // m_nScrollX.
    if (axis == 0)
        return m_nScrollX + (m_bRecycled && Horizontal() ? (m_nTop / m_nRows) * (m_nItemWidth + m_nColumnGap) : 0);
    return m_nScrollY + (m_bRecycled && !Horizontal() ? (m_nTop / m_nColumns) * (m_nItemHeight + m_nRowGap) : 0);
}

int IxListView::MaxOffset(int axis) const
{
    // Never negative; it is 0 whenever the content fits in the viewport.
    return axis == 0 ? std::max(ContentWidth() - ViewportWidth(), 0) : std::max(ContentHeight() - ViewportHeight(), 0);
}

int IxListView::Pitch(int axis) const
{
    const int pitch = axis == 0 ? m_nItemWidth + m_nColumnGap : m_nItemHeight + m_nRowGap;
    if (!Paged())
        return pitch;
    // A page is as many lines as the view shows along that axis.
    const int lines = axis == 0 ? std::max(m_nVisible / m_nRows, 1) : std::max(m_nVisible / m_nColumns, 1);
    return pitch * lines;
}

int IxListView::LineCount() const
{
    const int count = GetCount();
    // Paged lists count pages of rows*columns entries; other lists count lines.
    if (Paged())
        return CeilDiv(count, m_nRows * m_nColumns);
    return CeilDiv(count, Horizontal() ? m_nRows : m_nColumns);
}

int IxListView::FirstVisibleLine() const
{
    const int divisor = Paged() ? m_nRows * m_nColumns : (Horizontal() ? m_nRows : m_nColumns);
    // A recycled list reads the line straight from its top index.
    if (m_bRecycled)
        return CeilDiv(m_nTop, divisor);
    // The first element that lies (partly) in the visible range.
    int position = 0;
    const int axis = Horizontal() ? 0 : 1;
    const int offset = axis == 0 ? m_nScrollX : m_nScrollY;
    for (IxListNode* node = m_children.Head(); node; node = node->m_pNext, ++position) {
        RECT rc;
        FromNode(node)->GetRect(&rc);
        // Subtracting the margin puts the child's far edge into content coordinates, where it can
        // be compared with the scroll offset.
        if ((axis == 0 ? rc.right - m_nMargin[0] : rc.bottom - m_nMargin[1]) > offset)
            break;
    }
    // Converts the zero-based child position to a zero-based line. For example, position 5 with
    // divisor 2 gives CeilDiv(6, 2) - 1 = 2. If no child reaches past the offset, position ends at
    // the child count.
    return CeilDiv(position + 1, divisor) - 1;
}

IxElement* IxListView::ElementAt(int position) const
{
    // A linear walk of the child list; it gives null when position runs past the last child.
    IxListNode* node = m_children.Head();
    for (int i = 0; node && i < position; ++i)
        node = node->m_pNext;
    return node ? FromNode(node) : nullptr;
}

int IxListView::IndexOf(IxElement* element) const
{
    const int position = m_children.IndexOf(element);
    // A recycled list's children show the entries from m_nTop onwards, so the child position is
    // shifted by m_nTop. An element that is not a child gives -1.
    return position < 0 ? -1 : (m_bRecycled ? m_nTop + position : position);
}

IxElement* IxListView::ElementOf(int index) const
{
    if (index < 0)
        return nullptr;
    // Entries before m_nTop have no child and give null; ElementAt gives null for those past the
    // last child.
    const int position = m_bRecycled ? index - m_nTop : index;
    return position >= 0 ? ElementAt(position) : nullptr;
}

IxElement* IxListView::PickElement(int which) const
{
    if (which == IXLI_CURRENTITEM)
        return ElementOf(m_nCurrent);
    // A recycled list finds the selected child through its index; any other list asks for the
    // first selected child directly.
    if (which == IXLI_SELECTEDITEM)
        return m_bRecycled ? ElementOf(m_nSelected) : FirstSelectedChild();
    // Any other negative value picks the last child.
    if (which < 0)
        return m_children.Tail() ? FromNode(m_children.Tail()) : nullptr;
    return ElementAt(which);
}

IxElement* IxListView::ItemAt(POINT point) const
{
    // Items are hit with the gaps around them counted in.
    IxElement* found = nullptr;
    int position = 0;
    for (IxListNode* node = m_children.Head(); node; node = node->m_pNext, ++position) {
        IxElement* element = FromNode(node);
        RECT rc;
        element->GetRect(&rc);
        // The gap to the right and below counts as part of the item, so a point in a gap hits the
        // item before it. The first child that contains the point wins.
        rc.right += m_nColumnGap;
        rc.bottom += m_nRowGap;
        if (platform::RectContains(rc, point)) {
            found = element;
            break;
        }
    }
    // A recycled child bound past the end of the entries shows nothing and is never hit.
    if (!found || found->HasFlag(IXF_HIDDEN) || (m_bRecycled && m_nTop + position >= m_nCount))
        return nullptr;
    return found->HasFlag(IXF_DISABLED | IXF_NOINPUT) ? nullptr : found;
}

// ---------------------------------------------------------------------------
// Items, layout and binding

void IxListView::AddItemElements(IxElement* const* elements, int count)
{
    // Null entries in the array are skipped.
    for (int i = 0; i < count; ++i)
        if (elements[i])
            AddChild(elements[i]);
    if (m_bRecycled)
        m_nVisible = std::max(m_children.Count() - (Horizontal() ? m_nRows : m_nColumns), 0);
}

void IxListView::Relayout(BOOL repaint)
{
    // Cleared first, so that a list without children reports zero content size.
    m_rcContent = RECT{0, 0, 0, 0};
    IxElement* first = ElementAt(0);
    if (!first)
        return;
    // Every child is placed with the first child's size.
    m_nItemWidth = first->Width();
    m_nItemHeight = first->Height();
    // Children fill blocks of rows*columns in row order, and the blocks follow each other along
    // the flow.
    const int perBlock = m_nRows * m_nColumns;
    const int blockWidth = m_nColumns * (m_nItemWidth + m_nColumnGap);
    const int blockHeight = m_nRows * (m_nItemHeight + m_nRowGap);
    int position = 0;
    bool any = false;
    for (IxListNode* node = m_children.Head(); node; node = node->m_pNext, ++position) {
        const int block = position / perBlock;
        const int inBlock = position % perBlock;
        // For example, with 2 rows, 3 columns and horizontal flow, position 7 is in block 1 at
        // in-block place 1: one block width across from the margin, then one item pitch to the
        // right, on the top row.
        const int bx = m_nMargin[0] + (Horizontal() ? block * blockWidth : 0);
        const int by = m_nMargin[1] + (Horizontal() ? 0 : block * blockHeight);
        const int x = bx + (inBlock % m_nColumns) * (m_nItemWidth + m_nColumnGap);
        const int y = by + (inBlock / m_nColumns) * (m_nItemHeight + m_nRowGap);
        FromNode(node)->MoveTo(x, y, repaint);
        // A paged list's blocks count whole: a short block is padded.
        RECT cover = Paged() ? RECT{bx, by, bx + blockWidth - m_nColumnGap, by + blockHeight - m_nRowGap}
                             : RECT{x, y, x + m_nItemWidth, y + m_nItemHeight};
        // The first cover starts the union. Joining it with the cleared rectangle would pull the
        // origin in.
        m_rcContent = any ? platform::Union(m_rcContent, cover) : cover;
        any = true;
    }
    if (!m_bRecycled) {
        // The items that fit along the flow axis of the item area.
        const RECT area = GetContentRect();
        const int along = Horizontal() ? area.right - area.left : area.bottom - area.top;
        const int pitch = Horizontal() ? m_nItemWidth + m_nColumnGap : m_nItemHeight + m_nRowGap;
        // A partly fitting line counts as visible. For example, 250 pixels with a pitch of 60
        // gives 5 lines.
        m_nVisible = CeilDiv(along, pitch) * (Horizontal() ? m_nRows : m_nColumns);
    }
    // Runs last because the visibility marks depend on the positions and the viewport just worked
    // out.
    MarkOutside();
}

bool IxListView::IsSelected(int index) const
{
    // In multi-select style only m_selection counts, and it is searched linearly.
    if (m_dwStyle & IXLS_MULTISELECT) {
        for (int i = 0; i < m_selection.Count(); ++i)
            if (m_selection[i] == index)
                return true;
        return false;
    }
    // A negative index is never selected.
    return index >= 0 && index == m_nSelected;
}

void IxListView::UpdateItemStates(IxElement* element, int index)
{
    if (!element)
        return;
    // Index -1, a child bound to no entry, clears both states.
    element->SetSelected(index >= 0 && IsSelected(index), 0);
    element->SetCurrent(index >= 0 && index == m_nCurrent, 0);
}

void IxListView::MarkOutside()
{
    // Does nothing without IXLS_HIDEOUTSIDE.
    if (!(m_dwStyle & IXLS_HIDEOUTSIDE))
        return;
    const RECT area = GetContentRect();
    // The viewport, shifted by the scroll offsets, is expressed in the same coordinates as the
    // children's rectangles.
    const RECT visible{area.left + m_nScrollX, area.top + m_nScrollY, area.left + m_nScrollX + ViewportWidth(),
                       area.top + m_nScrollY + ViewportHeight()};
    for (IxListNode* node = m_children.Head(); node; node = node->m_pNext) {
        IxElement* element = FromNode(node);
        RECT rc;
        element->GetRect(&rc);
        // Each child's overlap with the viewport is passed to SetUnmarked.
        element->SetUnmarked(platform::RectsOverlap(rc, visible), FALSE);
    }
}

void IxListView::Scrolled(BOOL repaint)
{
    // The marks are refreshed before the redraw so that the paint sees them.
    MarkOutside();
    if (repaint)
        Redraw();
    SendScrollNotice();
}

void IxListView::Rebind()
{
    if (!m_bRecycled)
        return;
    int k = 0;
    for (IxListNode* node = m_children.Head(); node; node = node->m_pNext, ++k) {
        // Child k shows entry m_nTop + k. A child past the last entry is bound to -1.
        const int index = m_nTop + k < m_nCount ? m_nTop + k : -1;
        IxElement* element = FromNode(node);
        BindItem(element, index);
        UpdateItemStates(element, index);
    }
}

BOOL IxListView::KeepInView(int index)
{
    // Only m_nTop moves here; the caller rebinds. The return value tells whether m_nTop changed.
    if (!m_bRecycled || index < 0 || m_nVisible < 1)
        return FALSE;
    const int old = m_nTop;
    if (Paged()) {
        if (index < m_nTop || index >= m_nTop + m_nVisible)
            m_nTop = (index / m_nVisible) * m_nVisible;
    } else if (index < m_nTop) {
        m_nTop = index;
    } else if (index >= m_nTop + m_nVisible) {
        // An unpaged list moves as little as it can. For example, index 10 with top 2 and 6
        // visible gives top 5.
        m_nTop = index - m_nVisible + 1;
    }
    return m_nTop != old;
}

BOOL IxListView::BringIntoView(int index, BOOL repaint)
{
    // FALSE means nothing moved and the caller sets the item states itself. After a move, Rebind
    // has already applied them.
    if (!KeepInView(index))
        return FALSE;
    Rebind();
    SendScrollNotice();
    if (repaint)
        Redraw();
    return TRUE;
}

int IxListView::StepIndex(int from, int step) const
{
    const int count = GetCount();
    // No starting entry, or an empty list, gives -1.
    if (from < 0 || count < 1)
        return -1;
    int to = from + step;
    if (to < 0 || to >= count)
        to = Wraps() ? (to + count) % count : from;
    return to;
}

void IxListView::SetCurrentIndex(int index, BOOL keepInView, BOOL repaint)
{
    // Any index outside -1 .. count-1 becomes -1, meaning no current entry.
    if (index < -1 || index >= GetCount())
        index = -1;
    // The old element is cleared before m_nCurrent changes, while ElementOf can still find it.
    if (IxElement* old = ElementOf(m_nCurrent))
        old->SetCurrent(FALSE, repaint);
    m_nCurrent = index;
    // An unlaid-out-by-index list keeps its current child and scrolls in pixels towards that
    // child's rectangle.
    if (!m_bRecycled) {
        IxElement* element = ElementOf(index);
        SetCurrentChild(element);
        if (element && keepInView) {
            RECT rc;
            element->GetRect(&rc);
            ScrollIntoView(rc);
        }
        return;
    }
    // After a recycled move, Rebind has already marked the new current element.
    if (keepInView && BringIntoView(index, repaint))
        return;
    if (IxElement* element = ElementOf(index))
        element->SetCurrent(TRUE, repaint);
}

void IxListView::SetSelectedIndex(int index, BOOL keepInView, BOOL repaint)
{
    const int count = GetCount();
    // In multi-select style each call toggles the index in m_selection. keepInView is ignored
    // there, and an out-of-range index changes nothing.
    if (m_dwStyle & IXLS_MULTISELECT) {
        if (index < 0 || index >= count)
            return;
        bool removed = false;
        for (int i = 0; i < m_selection.Count(); ++i) {
            if (m_selection[i] == index) {
                m_selection.RemoveAt(i);
                removed = true;
                break;
            }
        }
        if (!removed)
            m_selection.Add(index);
        if (IxElement* element = ElementOf(index))
            element->SetSelected(!removed, repaint);
        return;
    }
    if (index < -1 || index >= count)
        index = -1;
    // Single selection follows the same steps as SetCurrentIndex.
    if (IxElement* old = ElementOf(m_nSelected))
        old->SetSelected(FALSE, repaint);
    m_nSelected = index;
    if (keepInView && BringIntoView(index, repaint))
        return;
    if (IxElement* element = ElementOf(index))
        element->SetSelected(TRUE, repaint);
}

void IxListView::SetCount(int count, BOOL repaint)
{
    ::EndGesture(this);
    m_nCount = std::max(count, 0);
    // The indices are trimmed and the children rebound only while the element is active; the count
    // itself is always stored.
    if (HasFlag(IXF_ACTIVE)) {
        const int total = GetCount();
        if (m_nCurrent >= total)
            m_nCurrent = -1;
        if (m_nSelected >= total)
            m_nSelected = -1;
        for (int i = m_selection.Count() - 1; i >= 0; --i)
            if (m_selection[i] >= total)
                m_selection.RemoveAt(i);
        if ((m_dwStyle & IXLS_KEEPINVIEW) && total > m_nVisible) {
            // The entry kept in view is the current one, else the last index added to the
            // selection, else the selected one. It is only kept when the entries outnumber the
            // visible count.
            const int keep = m_nCurrent >= 0                                ? m_nCurrent
                : (m_dwStyle & IXLS_MULTISELECT) && m_selection.Count() > 0 ? m_selection[m_selection.Count() - 1]
                                                                            : m_nSelected;
            KeepInView(keep);
        }
        Rebind();
    }
    if (repaint)
        Redraw();
}

BOOL IxListView::MoveTop(int lines)
{
    const int count = GetCount();
    // Only a recycled list longer than its view moves its top.
    if (!m_bRecycled || count < m_nVisible || lines == 0)
        return FALSE;
    const int step = LineSize();
    const int rounded = RoundedCount();
    // last is the top that shows the final line at the end of the view.
    const int last = rounded - m_nVisible;
    int top = m_nTop + lines * step;
    if (top < 0) {
        if (Wraps()) {
            // Going back, the top wraps by the padded count and then aligns to a line. For
            // example, count 10, step 2, top 0 and lines -1 give -2, then 8.
            while (top < 0)
                top += rounded;
            top = (top / step) * step;
        } else {
            top = 0;
        }
    } else if (top > last) {
        if (Wraps()) {
            // Going forward, the top wraps by the entry count and then aligns down to a line.
            // Without wrapping, both ends clamp to 0 or last.
            while (top >= count)
                top -= count;
            top = (top / step) * step;
        } else {
            top = last;
        }
    }
    if (top == m_nTop)
        return FALSE;
    m_nTop = top;
    Rebind();
    SendScrollNotice();
    // Every move is redrawn, whatever the caller wants.
    Redraw();
    return TRUE;
}

int IxListView::Layout(LPARAM arg)
{
    // The base layout runs first, so that the size Relayout reads is up to date.
    IxView::Layout(arg);
    if (!m_bRecycled) {
        Relayout(FALSE);
        if ((m_dwStyle & IXLS_KEEPINVIEW) && m_nCurrent >= 0)
            if (IxElement* element = ElementOf(m_nCurrent)) {
                RECT rc;
                element->GetRect(&rc);
                ScrollIntoView(rc);
            }
    }
    SendScrollNotice();
    if (m_dwStyle & IXLS_POLL)
        SetElementTimer(this, PollTimer(), PollInterval());
    return 1;
}

void IxListView::GetScrollRange(int* position, int* range) const
{
    // A recycled list reports its top index and count minus visible. Any other list reports lines.
    // A null pointer skips that output.
    if (position)
        *position = m_bRecycled ? m_nTop : FirstVisibleLine();
    if (range)
        *range = m_bRecycled ? std::max(m_nCount - m_nVisible, 0) : LineCount();
}

void IxListView::SendScrollNotice()
{
    // Position in the low half, range in the high half. A range too large
    // for 16 bits is scaled down to 0xFFFF and the position with it, so that
    // a scroll bar reading the halves still gets the right proportion (cut
    // to 16 bits they would wrap around); GetScrollRange has the exact values.
    int position = 0;
    int range = 0;
    GetScrollRange(&position, &range);
    if (range > 0xFFFF) {
        // For example, range 131070 and position 65535 give 65535*65535/131070, which is 32767.
        // The product is taken in 64 bits so that it cannot overflow.
        position = static_cast<int>(static_cast<long long>(position) * 0xFFFF / range);
        range = 0xFFFF;
    }
    position = std::clamp(position, 0, 0xFFFF);
    PostElementNotify(this, m_nId, AEV_LISTSCROLL, static_cast<LPARAM>(position) | static_cast<LPARAM>(range) << 16);
}

// ---------------------------------------------------------------------------
// Pixel scrolling

int IxListView::Step(int direction)
{
    // A zero item size means nothing has been laid out, so there is nothing to step by.
    if (m_nItemWidth == 0 || m_nItemHeight == 0)
        return 0;
    // Directions up to 2 act on x and the rest on y; directions 1 and 3 go back.
    const int axis = direction <= 2 ? 0 : 1;
    const bool back = direction == 1 || direction == 3;
    // A recycled list moves its top by a line along its flow instead of scrolling pixels.
    if (m_bRecycled && axis == (Horizontal() ? 0 : 1))
        return MoveTop(back ? -1 : 1);
    // In an unpaged list the ends stop the step even when Wraps() is set; only paged steps reach
    // the wrap-around in ScrollByLines.
    if (!Paged()) {
        if (back && ScrollPosition(axis) <= 0)
            return 0;
        if (!back && MaxOffset(axis) - ScrollPosition(axis) < 1)
            return 0;
    }
    return ScrollByLines(axis, back ? -1 : 1, Wraps(), (m_dwStyle & IXLS_ANIMATED) != 0, TRUE);
}

int IxListView::ScrollByLines(int axis, int count, BOOL wrap, BOOL animate, BOOL repaint)
{
    const int pitch = Pitch(axis);
    if (pitch <= 0)
        return 0;
    const int gap = axis == 0 ? m_nColumnGap : m_nRowGap;
    const int offset = axis == 0 ? m_nScrollX : m_nScrollY;
    const int max = MaxOffset(axis);
    int target;
    if (count <= 0) {
        if (offset < 1) {
            if (!wrap)
                return 0;
            target = max;
        } else {
            // Going back first rounds up to the line the offset is in. For example, offset 130
            // with pitch 60 gives CeilDiv 3, minus 1 is 2, so the target is 120.
            target = std::max((CeilDiv(offset, pitch) + count) * pitch, 0);
        }
    } else {
        if (offset >= max) {
            if (!wrap)
                return 0;
            target = 0;
        } else {
            int lines = FloorDiv(offset, pitch) + count;
            // An offset inside the gap after a line counts as already past it. For example, offset
            // 55, pitch 60 and gap 10: 55 >= 50, so one line forward lands on 120.
            if (offset % pitch >= pitch - gap)
                ++lines;
            target = std::min(lines * pitch, max);
        }
    }
    return axis == 0 ? ScrollTo(target, -1, animate, repaint) : ScrollTo(-1, target, animate, repaint);
}

int IxListView::ScrollTo(int x, int y, BOOL animate, BOOL repaint)
{
    BOOL topMoved = FALSE;
    // kIxListReset in x resets both axes; a negative x or y leaves that axis as it is.
    if (x == kIxListReset) {
        x = 0;
        y = 0;
        // A recycled list's rows go back to its first entry too: a list
        // given other entries after a page down would show past their end.
        if (m_bRecycled && m_nTop != 0) {
            m_nTop = 0;
            topMoved = TRUE;
        }
    }
    const int nx = x < 0 ? m_nScrollX : std::clamp(x, 0, MaxOffset(0));
    const int ny = y < 0 ? m_nScrollY : std::clamp(y, 0, MaxOffset(1));
    if (nx == m_nScrollX && ny == m_nScrollY && !topMoved)
        return 0;
    // When an animation starts, the offsets are left as they are and 1 is returned. A moved top
    // never animates.
    if (!topMoved && animate && repaint && Animate(nx - m_nScrollX, ny - m_nScrollY))
        return 1;
    m_nScrollX = nx;
    m_nScrollY = ny;
    if (topMoved)
        Rebind();
    Scrolled(repaint);
    return 1;
}

void IxListView::ScrollIntoView(const RECT& item)
{
    int offset[2] = {m_nScrollX, m_nScrollY};
    const int lo[2] = {item.left - m_nMargin[0], item.top - m_nMargin[1]};
    const int hi[2] = {item.right - m_nMargin[0], item.bottom - m_nMargin[1]};
    const int view[2] = {ViewportWidth(), ViewportHeight()};
    for (int axis = 0; axis < 2; ++axis) {
        // An item that overlaps the viewport at all leaves that axis alone.
        if (hi[axis] > offset[axis] && lo[axis] < offset[axis] + view[axis])
            continue;
        const int pitch = Pitch(axis);
        if (pitch <= 0)
            continue;
        int to = Paged() ? FloorDiv(lo[axis], pitch) * pitch
                         : (lo[axis] < offset[axis] ? lo[axis] : hi[axis] - view[axis]);
        offset[axis] = std::clamp(to, 0, MaxOffset(axis));
    }
    ScrollTo(offset[0], offset[1], FALSE, TRUE);
}

BOOL IxListView::Animate(int dx, int dy)
{
    if (!HasFlag(IXF_ACTIVE) || (dx == 0 && dy == 0))
        return FALSE;
    // The kernel's animation travels the distance limit of each axis towards
    // the direction of its velocity and reports every step as a fling step.
    const int viewW = ViewportWidth(), viewH = ViewportHeight();
    // The content rectangle is placed at minus the full scroll position and is at least the
    // viewport's size, as the kernel sees it.
    const int x = ScrollPosition(0), y = ScrollPosition(1);
    const RECT visible{0, 0, viewW, viewH};
    const RECT content{-x, -y, std::max(ContentWidth(), viewW) - x, std::max(ContentHeight(), viewH) - y};
    int values[9] = {};
    values[IXGV_LIMITX] = std::abs(dx);
    values[IXGV_LIMITY] = std::abs(dy);
    values[IXGV_VELOCITYX] = dx > 0 ? -1 : (dx < 0 ? 1 : 0);
    values[IXGV_VELOCITYY] = dy > 0 ? -1 : (dy < 0 ? 1 : 0);
    ::EndGesture(this);
    return BeginGesture(this, visible, content, values) ? TRUE : FALSE;
}

BOOL IxListView::CanMovePixels() const
{
    // Moving pixels needs the style, an active element that is neither hidden nor pending, a
    // window, and an uncovered element.
    return (m_dwStyle & IXLS_MOVEPIXELS) && HasFlag(IXF_ACTIVE) && !HasFlag(IXF_HIDDEN | IXF_PENDING) && WindowOf(this)
        && IsUncovered(this);
}

BOOL IxListView::MovePixels(int dx, int dy)
{
    HWND window = WindowOf(this);
    const RECT area = GetContentRect();
    // A shift as large as the item area leaves nothing to reuse, so FALSE makes the caller repaint
    // everything.
    if (!window || std::abs(dx) >= area.right - area.left || std::abs(dy) >= area.bottom - area.top)
        return FALSE;
    RECT strip = area;
    if (dx != 0) {
        ScrollWindowRectH(this, window, &strip, dx);
        InvalidateRect(window, &strip, FALSE);
        // Whatever rectangle the horizontal scroll left in strip is invalidated, and strip is
        // reset to the full area before the vertical pass.
        strip = area;
    }
    if (dy != 0) {
        ScrollWindowRectV(this, window, &strip, dy);
        InvalidateRect(window, &strip, FALSE);
    }
    RepaintNow(FALSE);
    return TRUE;
}

int IxListView::ScrollByDelta(int dx, int dy)
{
    // Pixels about to move must show what is drawn now.
    const BOOL movePixels = CanMovePixels();
    if (movePixels)
        RepaintNow(FALSE);
    const int oldX = m_nScrollX, oldY = m_nScrollY, oldTop = m_nTop;
    const int oldPosition[2] = {ScrollPosition(0), ScrollPosition(1)};
    // A positive delta moves the content right or down, so the offset falls.
    m_nScrollX -= dx;
    m_nScrollY -= dy;
    if (m_bRecycled) {
        // Whole pitches of the flow axis move the top by a line each.
        int& offset = Horizontal() ? m_nScrollX : m_nScrollY;
        const int pitch = Horizontal() ? m_nItemWidth + m_nColumnGap : m_nItemHeight + m_nRowGap;
        const int line = Horizontal() ? m_nRows : m_nColumns;
        const int last = std::max(RoundedCount() - m_nVisible, 0);
        if (pitch > 0) {
            const int lines = FloorDiv(offset, pitch);
            int top = std::max(m_nTop + lines * line, 0);
            offset -= (top - m_nTop) / line * pitch;
            if (top > last) {
                // Lines cut off at last go back into the offset as pixels.
                offset += (top - last) / line * pitch;
                top = last;
            }
            m_nTop = top;
        }
        if (m_nTop != oldTop) {
            // When the pixels move, each element takes over what the
            // element one line on showed at the same place on the screen:
            // nothing a rebind draws is new there.
            m_bQuietRebind = movePixels;
            Rebind();
            m_bQuietRebind = FALSE;
        }
    }
    if (m_nScrollX == oldX && m_nScrollY == oldY && m_nTop == oldTop)
        return 0;
    // The shift is the change in full scroll position, top lines included. If MovePixels refuses,
    // everything is repainted through Scrolled.
    if (movePixels && MovePixels(oldPosition[0] - ScrollPosition(0), oldPosition[1] - ScrollPosition(1))) {
        MarkOutside();
        SendScrollNotice();
        return 1;
    }
    Scrolled(TRUE);
    return 1;
}

int IxListView::Settle(int dx, int dy)
{
    int target[2] = {m_nScrollX, m_nScrollY};
    const int direction[2] = {dx, dy};
    for (int axis = 0; axis < 2; ++axis) {
        const int offset = target[axis];
        // For a recycled list along its flow, the remaining distance is turned into a limit on the
        // local offset.
        const int max = m_bRecycled && axis == (Horizontal() ? 0 : 1)
            ? std::max(MaxOffset(axis) - ScrollPosition(axis) + offset, 0)
            : MaxOffset(axis);
        const int pitch = axis == 0 ? m_nItemWidth + m_nColumnGap : m_nItemHeight + m_nRowGap;
        if (offset > max) {
            target[axis] = max;
        } else if (offset < 0) {
            target[axis] = 0;
        } else if (pitch > 0) {
            const int rest = offset % pitch;
            if (rest != 0) {
                // A positive delta rounds down; with no delta the nearer line wins. For example,
                // pitch 60, offset 130, rest 10 < 30 gives 120.
                const bool back = direction[axis] > 0 || (direction[axis] == 0 && rest < pitch / 2.0);
                target[axis] = back ? offset - rest : std::min(offset - rest + pitch, max);
            }
        }
    }
    if (target[0] == m_nScrollX && target[1] == m_nScrollY)
        return 0;
    // An animation that cannot run ends at once and comes back here: then
    // the offsets are set directly.
    if (!m_bSettling) {
        m_bSettling = TRUE;
        const BOOL started = Animate(target[0] - m_nScrollX, target[1] - m_nScrollY);
        m_bSettling = FALSE;
        if (started)
            return 1;
    }
    m_nScrollX = target[0];
    m_nScrollY = target[1];
    Scrolled(TRUE);
    return 1;
}

int IxListView::BeginScroll()
{
    const int viewW = ViewportWidth(), viewH = ViewportHeight();
    const bool flowFits = Horizontal() ? ContentWidth() <= viewW : ContentHeight() <= viewH;
    const bool crossFits = Horizontal() ? ContentHeight() <= viewH : ContentWidth() <= viewW;
    // Content that fits on both axes starts no gesture.
    if (flowFits && crossFits)
        return 0;
    const RECT visible{0, 0, viewW, viewH};
    const int x = ScrollPosition(0), y = ScrollPosition(1);
    const RECT content{-x, -y, ContentWidth() - x, ContentHeight() - y};
    // The ninth value is half an item along the flow; the others are zero.
    int values[9] = {0, 0, 0, 0, 0, 0, 0, 0, Horizontal() ? m_nItemWidth / 2 : m_nItemHeight / 2};
    return BeginGesture(this, visible, content, values) ? 1 : 0;
}
