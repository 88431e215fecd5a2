/*
 * A scrolling list of item elements that routes pointer input itself. Presses are tracked on
 * items, and releases become selections or child clicks. It also handles scroll and fling
 * gestures, and item drag and drop with auto-scroll at the edges. Children are drawn shifted by
 * the scroll offsets, with tiles of an overscroll image filling any space pulled past either end.
 * The selection lives in the children's IXF_SELECTED flags, or in a recycled list (IxDataListView)
 * as data indices, where m_nTop is the index of the first child. A single poll timer, shared by
 * every list, asks the items for IXEV_POLL until none is busy.
 */
#include "Lib_cpp/controls/ListView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/image/Image.h"
#include "platform/base/Rect.h"
#include "platform/ui/Window.h"

#include <algorithm>

IxListView::IxListView(int rowsPerBlock, int columnsPerBlock, int columnGap, int rowGap, DWORD style, int marginLeft,
                       int marginTop, int marginRight, int marginBottom, int autoScrollMs, int edgeWidth,
                       int edgeHeight)
    : m_dwStyle(style), m_nMargin{marginLeft, marginTop, marginRight, marginBottom}, m_nColumnGap(columnGap),
      m_nRowGap(rowGap), m_nRows(std::max(rowsPerBlock, 1)), m_nColumns(std::max(columnsPerBlock, 1)),
      m_nAutoScrollMs(autoScrollMs), m_nEdgeWidth(edgeWidth), m_nEdgeHeight(edgeHeight)
{
}

IxListView::~IxListView()
{
    // The overscroll image is held by reference through AssignImageRef, so the list gives its
    // reference up here.
    if (m_pOverscroll)
        m_pOverscroll->Release();
}

IxDataListView::IxDataListView(int rowsPerBlock, int columnsPerBlock, int columnGap, int rowGap, DWORD style,
                               int marginLeft, int marginTop, int marginRight, int marginBottom, int autoScrollMs,
                               int edgeWidth, int edgeHeight)
    : IxListView(rowsPerBlock, columnsPerBlock, columnGap, rowGap, style | IXLS_INDEXED, marginLeft, marginTop,
                 marginRight, marginBottom, autoScrollMs, edgeWidth, edgeHeight)
{
    // In a recycled list m_nTop is the data index of the first child, so the selection and queries
    // are stated in data indices. IXLS_INDEXED makes clicks carry that base.
    m_bRecycled = TRUE;
}

LRESULT IxDataListView::Control(int code, LPARAM a, LPARAM b)
{
    // Answers the image stored at index b, as a pointer in the result.
    if (code == IXSVC_LISTIMAGE)
        return reinterpret_cast<LRESULT>(m_images.Get(static_cast<int>(b)));
    return IxListView::Control(code, a, b);
}

int IxDataListView::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    // Only a click coming up from inside a direct child (origin deeper than sender) is taken. It
    // is reported globally as a selection change under the origin's id, with the child's position.
    // The click is consumed even when the origin's id is below 1 and nothing is posted.
    if (kind == IXCN_NOTICE && data && sender && origin && sender != origin && sender->GetParent() == this
        && IxActionKind(reinterpret_cast<const IxNoticeRecord*>(data)->dwWord) == AEV_CLICK) {
        if (origin->GetId() >= 1)
            PushGlobalAction(origin->GetId(), AEV_SELECTIONCHANGED, m_children.IndexOf(sender));
        return 1;
    }
    return IxListView::OnChildNotify(kind, data, sender, origin);
}

void IxListView::SetOverscrollImage(IxImage* image)
{
    AssignImageRef(this, &m_pOverscroll, image);
}

// ---------------------------------------------------------------------------
// Element operations

int& IxListView::PollInterval()
{
    // One interval, in milliseconds, for all lists.
    static int s_nPollIntervalMs = 10;
    return s_nPollIntervalMs;
}

UINT_PTR IxListView::PollTimer()
{
    // One poll timer for every list: its id is the address of its interval.
    return reinterpret_cast<UINT_PTR>(&PollInterval());
}

LRESULT IxListView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_LONGPRESS:
        // A long press on the tracked item repaints it pressed; without a tracked item nothing
        // happens.
        if (m_pPressed)
            m_pPressed->SetPressed(TRUE, TRUE);
        break;
    case IXEV_ATTACHED:
        // A recycled list sets IXLS_INDEXED again on attach and rebinds every item to its data.
        if (m_bRecycled) {
            m_dwStyle |= IXLS_INDEXED;
            Relayout(FALSE);
            Rebind();
        }
        break;
    case IXEV_DETACHED:
        // Both timers stop here, so neither ticks for a detached list.
        StopAutoScroll();
        KillElementTimer(this, PollTimer());
        break;
    case IXEV_TIMER:
        // The auto-scroll and poll timers are consumed here; other timers go on to the view.
        if (m_autoScroll.IsTimer(param)) {
            AutoScrollTick();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == PollTimer()) {
            PollTick();
            return 1;
        }
        break;
    case IXEV_SELECTIONCHANGED:
        // The children's flags are the source: the list's own selection is brought in line with
        // them, and the event still reaches the view.
        SyncSelection();
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

void IxListView::PollTick()
{
    // The items are asked in turn until one is still busy.
    bool busy = false;
    EachChild([&](IxElement* item) {
        // Once one item answers busy, the rest are not asked in this tick. The timer stops only on
        // a tick where every item answered 0.
        if (!busy && item->OnEvent(IXEV_POLL, 0) != 0)
            busy = true;
    });
    if (!busy)
        KillElementTimer(this, PollTimer());
}

void IxListView::SyncSelection()
{
    int k = 0;
    for (IxListNode* node = m_children.Head(); node; node = node->m_pNext, ++k) {
        // Example: in a recycled list with top 10, the third child (k 2) stands for data index 12.
        // A child past the count ends the walk.
        const int index = m_bRecycled ? m_nTop + k : k;
        if (index >= GetCount())
            break;
        const bool flagged = FromNode(node)->HasFlag(IXF_SELECTED);
        if (flagged == IsSelected(index))
            continue;
        if (m_dwStyle & IXLS_MULTISELECT) {
            if (flagged) {
                m_selection.Add(index);
            } else {
                // Only the first occurrence of the index is removed.
                for (int i = 0; i < m_selection.Count(); ++i)
                    if (m_selection[i] == index) {
                        m_selection.RemoveAt(i);
                        break;
                    }
            }
        } else if (flagged) {
            m_nSelected = index;
        } else if (m_nSelected == index) {
            m_nSelected = -1;
        }
    }
}

IxElement* IxListView::FindTarget(int inputCode, POINT point)
{
    // A drop target is the list itself, within its item area.
    if ((inputCode == IXIN_DRAGOVER || inputCode == IXIN_HOVERQUERY) && (m_dwStyle & IXLS_DROPTARGET))
        return platform::RectContains(GetContentRect(), point) ? this : nullptr;
    if (inputCode == IXIN_SCROLLBY && HasFlag(IXF_GESTURE))
        return this;
    // A list with IXLS_OWNINPUT takes every input within its bounds, edges included, without
    // asking the children.
    if (m_dwStyle & IXLS_OWNINPUT)
        return platform::RectContainsInclusive(RECT{0, 0, Width(), Height()}, point) ? this : nullptr;
    // Children lie in content coordinates, so the point is shifted by the scroll offsets.
    POINT content{point.x + m_nScrollX, point.y + m_nScrollY};
    // With an item drag mode the list takes the press itself.
    if (inputCode == IXIN_DOWN && (m_dwStyle & IXLS_DRAGMODES))
        return platform::RectContainsInclusive(RECT{0, 0, Width(), Height()}, point) ? this : nullptr;
    return IxView::FindTarget(inputCode, content);
}

void IxListView::ClickAt(POINT point, BOOL repeat)
{
    // An indexed list passes the top as base, so a child's position becomes a data index; -1 marks
    // a list without one.
    const int base = (m_dwStyle & IXLS_INDEXED) ? m_nTop : -1;
    // A repeat selects only with IXLS_SELECTONREPEAT and a release only with IXLS_SELECTONRELEASE;
    // otherwise the child under the point is clicked.
    if (m_dwStyle & (repeat ? IXLS_SELECTONREPEAT : IXLS_SELECTONRELEASE))
        SelectOrClickAt(point, base, (m_dwStyle & IXLS_MULTISELECT) ? TRUE : FALSE);
    else
        ClickChildAt(point, base);
}

int IxListView::PressForDrag(POINT point, IxElement* item)
{
    const BOOL scrolls = (m_dwStyle & (IXLS_DRAGLONGPRESS | IXLS_DRAGSWIPE)) != 0;
    // An item may be dragged when the list has single selection or the item is selected, and
    // MayDrag agrees.
    if (item && ((m_dwStyle & IXLS_MULTISELECT) == 0 || item->HasFlag(IXF_SELECTED)) && MayDrag(item)) {
        m_pPressed = item;
        item->SetPressed(TRUE, TRUE);
        // The answer tells the gesture handling what to wait for: a candidate, a long press or
        // swipe that decides between drag and scroll, or an immediate drag.
        if (m_dwStyle & IXLS_DRAGCANDIDATE)
            return IXGM_CANDIDATE;
        if (scrolls) {
            BeginScroll();
            return (m_dwStyle & IXLS_DRAGLONGPRESS) ? IXGM_LONGPRESS : IXGM_SWIPE;
        }
        return BeginItemDrag(point);
    }
    // In the long-press and swipe modes, a press that is not on a draggable item still scrolls and
    // shows the item under it pressed. Otherwise -1 leaves the press to ordinary tracking.
    if (scrolls) {
        m_pPressed = ItemAt(point);
        if (m_pPressed)
            m_pPressed->SetPressed(TRUE, TRUE);
        BeginScroll();
        return IXGM_SCROLL;
    }
    return -1;
}

// A press: on an item it is tracked (or, in the drag modes, may start a
// drag); anywhere, with IXLS_SCROLLANYWHERE, it may start a scroll.
int IxListView::PressAt(POINT point)
{
    IxElementWatch self(this);
    if (HasFlag(IXF_DISABLED | IXF_NOINPUT))
        return 0;
    if (m_dwStyle & IXLS_DRAGMODES) {
        const int answer = PressForDrag(point, ItemAt(point));
        // Any answer from the drag path ends the press here. The callbacks may have destroyed the
        // list, so 0 is returned then.
        if (answer >= 0)
            return self.Alive() ? answer : 0;
    }
    m_pPressed = ItemAt(point);
    int answer = 0;
    // A scroll takes precedence: with both a scroll and an item the answer is IXGM_SCROLL, and the
    // item is still shown pressed.
    if ((m_dwStyle & IXLS_SCROLLANYWHERE) && BeginScroll())
        answer = IXGM_SCROLL;
    if (m_pPressed) {
        m_pPressed->SetPressed(TRUE, TRUE);
        if (answer == 0)
            answer = IXGM_TRACK;
    }
    return self.Alive() ? answer : 0;
}

// The end of a press (IXIN_UP) or a tap: an item released where it was
// pressed is clicked, unless the pointer moved a drag or a scroll.
int IxListView::ReleaseAt(int code, POINT point)
{
    IxElementWatch self(this);
    IxElement* pressed = m_pPressed;
    // m_pPressed is cleared before the item is repainted, so any re-entrant input sees no press.
    m_pPressed = nullptr;
    if (pressed)
        pressed->SetPressed(FALSE, TRUE);
    if (!self.Alive())
        return 0;
    // In these modes, a lift after the pointer moved ends a drag or a scroll, not a tap.
    if (code == IXIN_UP && (m_dwStyle & (IXLS_DRAGMODES | IXLS_SCROLLANYWHERE)) && PointerHasMoved())
        return 0;
    if (!pressed || ItemAt(point) != pressed)
        return 0;
    if (!(m_dwStyle & IXLS_OWNINPUT)) {
        RECT rc;
        pressed->GetRect(&rc);
        // The item gets the tap in its own coordinates and must accept it (nonzero) before the
        // list clicks.
        POINT local{point.x - rc.left, point.y - rc.top};
        if (pressed->OnInput(IXIN_TAP, reinterpret_cast<LPARAM>(&local)) == 0 || !self.Alive())
            return 0;
    }
    ClickAt(point, FALSE);
    return 0;
}

int IxListView::OnInput(int code, LPARAM data)
{
    const auto* given = reinterpret_cast<const POINT*>(data);
    // Points are moved to content coordinates; a null point stays at 0,0 without the shift.
    const POINT point = given ? POINT{given->x + m_nScrollX, given->y + m_nScrollY} : POINT{0, 0};
    IxElementWatch self(this);
    switch (code) {
    case IXIN_DOWN:
        return PressAt(point);
    case IXIN_MOVE:
        if (m_pPressed)
            m_pPressed->SetPressed(ItemAt(point) == m_pPressed, TRUE);
        return 1;
    case IXIN_UP:
    case IXIN_TAP:
        return ReleaseAt(code, point);
    case IXIN_REPEAT:
        ClickAt(point, TRUE);
        return self.Alive() ? IxView::OnInput(code, data) : 0;
    case IXIN_DRAGSTART:
        return BeginItemDrag(point);
    case IXIN_DRAGOVER:
        // Drag-over and drag-leave keep the given view coordinates, which EdgeZoneAt compares
        // against the view's size.
        if (given)
            DragOver(*given);
        return 1;
    case IXIN_DROPQUERY:
        return DragEnter(point);
    case IXIN_DRAGLEAVE:
        return DragLeave(given ? *given : POINT{0, 0});
    case IXIN_HOVERQUERY:
        // Answers 1 only for a drop target whose MayDrop accepts the rectangle of the drag image.
        return (m_dwStyle & IXLS_DROPTARGET) && MayDrop(GetDragImageRect(this, nullptr)) ? 1 : 0;
    case IXIN_DROP:
        return Drop(point);
    case IXIN_DROPACCEPTED:
    case IXIN_DROPREFUSED:
        // A refused drop is passed as TRUE and an accepted one as FALSE.
        DragEnded(code == IXIN_DROPREFUSED);
        return 0;
    case IXIN_DROPCANCELLED:
        DragCancelled();
        return 0;
    case IXIN_CANDIDATEUP:
        if (m_pPressed) {
            m_pPressed->SetPressed(FALSE, TRUE);
            m_pPressed = nullptr;
        }
        m_pAnchor = nullptr;
        m_pDragged = nullptr;
        // A candidate lifted without becoming a drag clears the press, anchor and dragged item. A
        // drag-owner list also forgets it as owner.
        if (m_dwStyle & IXLS_DRAGOWNER)
            ForgetDragOwner();
        return 0;
    case IXIN_SCROLLBY:
    case IXIN_FLINGSTEP: {
        // Scrolling abandons a tracked press. The answer is IXGM_SCROLL only when the delta moved
        // the content.
        if (m_pPressed) {
            m_pPressed->SetPressed(FALSE, TRUE);
            m_pPressed = nullptr;
        }
        return given && ScrollByDelta(given->x, given->y) ? IXGM_SCROLL : 0;
    }
    case IXIN_SCROLLENDED:
    case IXIN_FLINGENDED:
        // When Settle returns false, the gesture-ended event is raised at once, provided the list
        // still exists.
        if (!Settle(given ? given->x : 0, given ? given->y : 0) && self.Alive())
            OnEvent(IXEV_GESTUREENDED, 0);
        return 0;
    case IXIN_GESTUREGOESON: {
        const int answer = IxView::OnInput(code, data);
        // If the view does not carry the gesture on (answer 0), the list settles as at a scroll
        // end.
        if (answer == 0 && self.Alive() && !Settle(0, 0) && self.Alive())
            OnEvent(IXEV_GESTUREENDED, 0);
        return answer;
    }
    default:
        return IxView::OnInput(code, data);
    }
}

// ---------------------------------------------------------------------------
// Auto-scroll while dragging

int IxListView::EdgeZoneAt(POINT point)
{
    // Auto-scroll is off with a period of 0 or less.
    if (m_nAutoScrollMs <= 0)
        return IXLD_NONE;
    // back means scrolled away from the start on that axis; on means at least one pixel is left
    // before the maximum. Horizontal zones are checked first. Example: with edge width 20 in a
    // list 200 wide, x below 20 gives IXLD_LEFT when scrolled, and x of 180 or more gives
    // IXLD_RIGHT when more content follows.
    const bool back[2] = {ScrollPosition(0) > 0, ScrollPosition(1) > 0};
    const bool on[2] = {MaxOffset(0) - ScrollPosition(0) >= 1, MaxOffset(1) - ScrollPosition(1) >= 1};
    if (m_nEdgeWidth > 0) {
        if (point.x < m_nEdgeWidth && back[0])
            return IXLD_LEFT;
        if (point.x >= Width() - m_nEdgeWidth && on[0])
            return IXLD_RIGHT;
    }
    if (m_nEdgeHeight > 0) {
        if (point.y < m_nEdgeHeight && back[1])
            return IXLD_UP;
        if (point.y >= Height() - m_nEdgeHeight && on[1])
            return IXLD_DOWN;
    }
    return IXLD_NONE;
}

void IxListView::StartAutoScroll(int direction)
{
    // m_autoScroll is given the direction and period, and calls Step with the direction.
    m_autoScroll.Start(this, direction, m_nAutoScrollMs, [this](int d) { return Step(d); });
}

void IxListView::StopAutoScroll()
{
    m_autoScroll.Stop(this);
}

void IxListView::AutoScrollTick()
{
    // Only a tick that stepped re-aims the drop hover. The cursor position, shifted by the scroll
    // offsets, finds the item now under the pointer; with no item there the hover keeps its old
    // one.
    if (!m_autoScroll.Tick(this, m_nAutoScrollMs, [this](int d) { return Step(d); }))
        return;
    // The drop target follows the content moving under the pointer.
    POINT local;
    if (GetCursorPos(&local))
        if (IxElement* item = DropItemAt(POINT{local.x + m_nScrollX, local.y + m_nScrollY}))
            m_hover.Set(item);
}

void IxListView::Invalidate(int mode, RECT* rect, IxElement* origin)
{
    // During a quiet rebind children invalidate nothing; only the list's own invalidations go
    // through.
    if (m_bQuietRebind && origin != this)
        return;
    if (rect && origin && origin != this) {
        // A child's rectangle is in content coordinates.
        *rect = platform::Offset(*rect, -m_nScrollX, -m_nScrollY);
        // After the shift the rectangle is clipped to the view. Example: scrolled down 100, a
        // child at 150..190 becomes 50..90.
        rect->left = std::max<LONG>(rect->left, 0);
        rect->top = std::max<LONG>(rect->top, 0);
        rect->right = std::min<LONG>(rect->right, Width());
        rect->bottom = std::min<LONG>(rect->bottom, Height());
    }
    IxView::Invalidate(mode, rect, origin);
}

void IxListView::Paint(IxPaintRecord* record)
{
    if (!record)
        return;
    // Drawing is shifted to the list's own rectangle. The background covers all of it, while items
    // are clipped to the content area and the clip is restored afterwards.
    IxOriginShift shift(*record->dc, &record->clip, m_rc.left, m_rc.top);
    DrawBackground(record);
    const RECT area = platform::Intersect(GetContentRect(), record->clip);
    // When none of the content area lies in the clip, only the background is drawn.
    if (platform::IsEmpty(area))
        return;
    const RECT saved = record->clip;
    record->clip = area;
    record->dc->PushClip(area);
    Draw(record);
    record->dc->PopClip();
    record->clip = saved;
}

void IxListView::Draw(IxPaintRecord* record)
{
    // Content dragged past either end uncovers tiles of the overscroll image.
    if (m_pOverscroll && m_nItemWidth > 0 && m_nItemHeight > 0) {
        const int axis = Horizontal() ? 0 : 1;
        const int offset = axis == 0 ? m_nScrollX : m_nScrollY;
        // The pitch is one item plus its gap.
        const int pitch = axis == 0 ? m_nItemWidth + m_nColumnGap : m_nItemHeight + m_nRowGap;
        const RECT area = GetContentRect();
        auto tile = [&](int from, int to) {
            for (int at = from; at < to; at += pitch) {
                const RECT rc = axis == 0 ? RECT{at, area.top, at + m_nItemWidth, area.bottom}
                                          : RECT{area.left, at, area.right, at + m_nItemHeight};
                m_pOverscroll->Draw(record->dc, rc, &record->clip);
            }
        };
        const int start = axis == 0 ? area.left : area.top;
        // Example: scrolled to -50 with items 30 high and a gap of 5, the pitch is 35. Tiles go at
        // the top and 35 below it, covering the 50 uncovered pixels.
        if (offset < 0)
            tile(start, start - offset);
        // beyond is how far the offset passes the maximum. The tiles run from end minus beyond to
        // the far end of the viewport.
        const int beyond = offset - MaxOffset(axis);
        if (beyond > 0) {
            const int end = start + (axis == 0 ? ViewportWidth() : ViewportHeight());
            tile(end - beyond, end);
        }
    }
    // Children are drawn at their content positions less the scroll offsets.
    IxOriginShift shift(*record->dc, &record->clip, -m_nScrollX, -m_nScrollY);
    PaintChildren(record);
}

int IxListView::Query(int code, LPARAM* out)
{
    switch (code) {
    case IXQ_LISTCURRENT:
        return m_nCurrent;
    case IXQ_LISTLINECOUNT:
        return LineCount();
    case IXQ_LISTFIRSTLINE:
        return FirstVisibleLine();
    case IXQ_LISTITEM:
    case IXQ_LISTITEMVALUE:
        // The element is picked by the index in *out, or the last item when out is null; the item
        // answers the query itself.
        if (IxElement* item = PickElement(out ? static_cast<int>(*out) : IXLI_LASTITEM))
            return item->Query(code == IXQ_LISTITEM ? 2 : 9, out);
        return 0;
    case IXQ_LISTSELECTEDVALUE:
        if (IxElement* item = PickElement(IXLI_SELECTEDITEM))
            return item->Query(9, out);
        return 0;
    case IXQ_LISTSELECTED:
        if (m_dwStyle & IXLS_MULTISELECT) {
            if (auto* positions = reinterpret_cast<IxArray<int>*>(out)) {
                positions->RemoveAll();
                for (int i = 0; i < m_selection.Count(); ++i)
                    positions->Add(m_bRecycled ? m_selection[i] - m_nTop : m_selection[i]);
            }
            return m_selection.Count();
        }
        // With single selection, a recycled list answers the selected index relative to the top,
        // or -1 for none; otherwise it answers the first selected child.
        return m_bRecycled ? (m_nSelected < 0 ? -1 : m_nSelected - m_nTop) : IndexOfFirstSelected();
    default:
        return IxView::Query(code, out);
    }
}

int IxListView::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    if (kind == IXCN_NOTICE && data && sender && sender->GetParent() == this) {
        const auto* record = reinterpret_cast<const IxNoticeRecord*>(data);
        const int code = IxActionKind(record->dwWord);
        if (code == AEV_CLICK || code == AEV_LONGPRESS || code == AEV_SHORTPRESS) {
            // With multiple selection every reported item goes to SetSelectedIndex; with single
            // selection only a different one does. Long and short presses select, but only a click
            // is posted to the owner, with the item's index; all three are consumed.
            const int index = IndexOf(sender);
            if (m_dwStyle & IXLS_MULTISELECT)
                SetSelectedIndex(index, FALSE, TRUE);
            else if (index != m_nSelected)
                SetSelectedIndex(index, FALSE, TRUE);
            if (code == AEV_CLICK)
                PostElementNotify(this, m_nId, AEV_CLICK, index);
            return 1;
        }
    }
    return IxView::OnChildNotify(kind, data, sender, origin);
}

int IxListView::SetProperty(int id, LPARAM value)
{
    const int v = static_cast<int>(value);
    switch (id) {
    case IXP_LISTCURRENT:
        if (v == IXLI_NEXT || v == IXLI_PREVIOUS)
            SetCurrentIndex(StepIndex(m_nCurrent, v == IXLI_NEXT ? 1 : -1), TRUE, TRUE);
        else
            SetCurrentIndex(v, TRUE, TRUE);
        return 1;
    case IXP_LISTSELECT:
        if (v == IXLI_SELECTALL || v == IXLI_CLEARALL) {
            // Select-all and clear-all start from an empty selection. Only a multiple-selection
            // list is then filled with every index from 0 to count minus 1.
            m_selection.RemoveAll();
            m_nSelected = -1;
            if (v == IXLI_SELECTALL && (m_dwStyle & IXLS_MULTISELECT))
                for (int i = 0; i < GetCount(); ++i)
                    m_selection.Add(i);
            // A recycled list shows the selection by rebinding its items; otherwise each child's
            // flag is set.
            if (m_bRecycled)
                Rebind();
            else
                SelectAllChildren(v == IXLI_SELECTALL, TRUE);
            Redraw();
        } else if (!(m_dwStyle & IXLS_MULTISELECT) && (v == IXLI_NEXT || v == IXLI_PREVIOUS)) {
            SetSelectedIndex(StepIndex(m_nSelected, v == IXLI_NEXT ? 1 : -1), TRUE, TRUE);
        } else {
            SetSelectedIndex(v, TRUE, TRUE);
        }
        return 1;
    case IXP_LISTTOLINE:
    case IXP_LISTBYLINES: {
        // While a gesture runs, a line move ends the gesture and settles instead of scrolling.
        if (HasFlag(IXF_GESTURE)) {
            OnEvent(IXEV_GESTUREENDED, 0);
            Settle(0, 0);
            return 1;
        }
        const int axis = Horizontal() ? 0 : 1;
        int lines = id == IXP_LISTBYLINES ? v : (v >= 0 ? v - FirstVisibleLine() : 1);
        if (m_bRecycled) {
            // A paged recycled list moves at most one page either way, by the sign of the count.
            if (Paged())
                lines = lines > 0 ? 1 : (lines < 0 ? -1 : 0);
            return MoveTop(lines);
        }
        // Other lists scroll by lines on their axis, wrapping when Wraps allows.
        return ScrollByLines(axis, lines, Wraps(), FALSE, TRUE);
    }
    default:
        return IxView::SetProperty(id, value);
    }
}
