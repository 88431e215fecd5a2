// The multi-line view's geometry, caret and selection, its scroll bars, and
// its keys, touch and automatic scrolling.
#include "Lib_cpp/controls/MultiLineText.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementText.h"
#include "Lib_cpp/controls/SliderBar.h"
#include "Lib_cpp/controls/TextEdit.h"
#include "Lib_cpp/controls/TextMeasure.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "platform/base/Rect.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

BOOL ShiftDown()
{
    // GetKeyState sets the high bit, making the value negative, while the key is down.
    return GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
}

int CaretWidth()
{
    IxKernel* kernel = IxGetKernel();
    // Without a kernel, the caret is 2 pixels wide.
    return kernel ? kernel->GetCaretWidth() : 2;
}

} // namespace

// ---------------------------------------------------------------------------
// Geometry, caret and selection

int IxMultiLineText::VisibleRight() const
{
    RECT bar{0, 0, Width(), 0};
    if (m_pBarV)
        m_pBarV->GetRect(&bar);
    // Example: width 200, vertical bar starting at 184 and right margin 4 give 180; without the
    // bar, 196.
    return (m_pBarV ? bar.left : Width()) - m_nMarginRight;
}

int IxMultiLineText::VisibleBottom() const
{
    RECT bar{0, 0, 0, Height()};
    if (m_pBarH)
        m_pBarH->GetRect(&bar);
    // The horizontal bar's top plays the role the vertical bar's left edge plays in VisibleRight.
    return (m_pBarH ? bar.top : Height()) - m_nMarginBottom;
}

int IxMultiLineText::VisibleLines() const
{
    if (m_nLineHeight <= 0)
        return 1;
    const int height = VisibleBottom() - m_nMarginTop;
    int lines = height / m_nLineHeight;
    if (height % m_nLineHeight >= m_nLineHeight - m_nLineGap)
        ++lines;
    // With no known line height, or a view shorter than one line, the result is 1.
    return std::max(lines, 1);
}

int IxMultiLineText::LineX(const Line& line) const
{
    const int area = VisibleRight();
    int x = m_nMarginLeft;
    // HEND aligns right against the visible right and HCENTER centres between the left margin and
    // it. Example: area 180, margin 4, width 100 gives 4 + 38 = 42. The horizontal offset applies
    // to every alignment.
    if (HasFlag(IXF_HEND))
        x = area - line.nWidth;
    else if (HasFlag(IXF_HCENTER))
        x = m_nMarginLeft + (area - m_nMarginLeft - line.nWidth) / 2;
    return x - m_nOffsetX;
}

int IxMultiLineText::FirstLineTop() const
{
    int top = m_nMarginTop - m_nOffsetY;
    const int textHeight = m_lines.Count() * m_nLineHeight - m_nLineGap;
    const int area = VisibleBottom() - m_nMarginTop;
    // Vertical alignment applies only to text shorter than the area, whose height leaves out the
    // last gap. The VEND and VCENTER tops ignore the vertical offset.
    if (textHeight < area) {
        if (HasFlag(IXF_VEND))
            top = VisibleBottom() - textHeight;
        else if (HasFlag(IXF_VCENTER))
            top = m_nMarginTop + (area - textHeight) / 2;
    }
    return top;
}

RECT IxMultiLineText::CaretRect(int line, int column, int count) const
{
    // The x sums the advances before the column from the left margin, without LineX alignment;
    // Draw adds that shift itself. The y ignores vertical alignment.
    int x = m_nMarginLeft - m_nOffsetX;
    int width = CaretWidth();
    if (line >= 0 && line < m_lines.Count()) {
        const Line& l = *m_lines[line];
        for (int i = 0; i < column && i < l.advances.Count(); ++i)
            x += l.advances[i];
        // A positive count, the composition length, makes the rectangle cover those characters;
        // otherwise it is the caret width.
        if (count > 0) {
            width = 0;
            for (int i = column; i < column + count && i < l.advances.Count(); ++i)
                width += l.advances[i];
        }
    }
    const int y = line * m_nLineHeight - m_nOffsetY + m_nMarginTop;
    return RECT{x, y, x + width, y + m_nLineHeight - m_nLineGap};
}

int IxMultiLineText::LineAtY(int y) const
{
    if (m_lines.Count() == 0 || m_nLineHeight <= 0)
        return 0;
    // The line is clamped, so points above or below the text map to the first or last line; an
    // empty text gives 0.
    return std::clamp((y + m_nOffsetY - m_nMarginTop) / m_nLineHeight, 0, m_lines.Count() - 1);
}

int IxMultiLineText::ColumnAt(int line, int textX) const
{
    if (line < 0 || line >= m_lines.Count())
        return 0;
    const Line& l = *m_lines[line];
    int column = 0;
    // A column is passed once the point reaches half its advance, rounded up. Example: advances
    // 10, 10 and x 14: 14 ≥ 5 leaves 4, and 4 < 5 stops at column 1.
    while (column < l.advances.Count() && textX >= (l.advances[column] + 1) / 2) {
        textX -= l.advances[column];
        ++column;
    }
    return column;
}

void IxMultiLineText::PositionAt(POINT point, int* line, int* column) const
{
    *line = LineAtY(point.y);
    *column = ColumnAt(*line, point.x - m_nMarginLeft + m_nOffsetX);
}

void IxMultiLineText::SetSelection(int startLine, int startColumn, int endLine, int endColumn)
{
    IxKernel* kernel = IxGetKernel();
    // Taking focus comes first, so the caret and selection belong to the focused view.
    if (kernel && kernel->GetFocus() != this)
        IxElement::SetFocus();
    if (m_lines.Count() == 0) {
        m_nCaretLine = m_nCaretColumn = 0;
        m_nAnchorLine = m_nAnchorColumn = -1;
        PlaceCaret();
        return;
    }
    auto clampPosition = [&](int* line, int* column) {
        // A line out of range snaps to the end of the last line, and the column is clamped into
        // its line.
        if (*line < 0 || *line >= m_lines.Count()) {
            *line = m_lines.Count() - 1;
            *column = m_lines[*line]->chars.Count();
        }
        *column = std::clamp(*column, 0, m_lines[*line]->chars.Count());
    };
    clampPosition(&startLine, &startColumn);
    clampPosition(&endLine, &endColumn);
    m_nComposition = 0;
    m_nCaretLine = startLine;
    m_nCaretColumn = startColumn;
    // Equal ends leave only a caret. Otherwise the caret stays at the start and the anchor at the
    // end.
    if (startLine == endLine && startColumn == endColumn)
        m_nAnchorLine = m_nAnchorColumn = -1;
    else {
        m_nAnchorLine = endLine;
        m_nAnchorColumn = endColumn;
    }
    Redraw();
    PlaceCaret();
}

void IxMultiLineText::MoveCaret(int line, int column, BOOL extend)
{
    // Extending keeps an existing anchor, or starts one at the old caret. Otherwise the selection
    // is dropped. Either way the composition ends.
    if (extend) {
        if (m_nAnchorLine < 0) {
            m_nAnchorLine = m_nCaretLine;
            m_nAnchorColumn = m_nCaretColumn;
        }
    } else {
        m_nAnchorLine = m_nAnchorColumn = -1;
    }
    m_nCaretLine = line;
    m_nCaretColumn = column;
    m_nComposition = 0;
    Redraw();
    PlaceCaret();
}

void IxMultiLineText::PlaceCaret()
{
    if (m_nCaretLine < 0)
        return;
    EnsureMetrics();
    const RECT rc = CaretRect(m_nCaretLine, m_nCaretColumn, m_nComposition);
    const int oldX = m_nOffsetX, oldY = m_nOffsetY;
    // Horizontally the view scrolls by exactly the overflow, never below 0.
    if (rc.left < m_nMarginLeft)
        m_nOffsetX = std::max(m_nOffsetX - (m_nMarginLeft - rc.left), 0);
    else if (rc.right > VisibleRight())
        m_nOffsetX += rc.right - VisibleRight();
    // Vertically by whole lines, as the scroll bar counts them.
    if (m_nLineHeight > 0 && rc.top < m_nMarginTop) {
        m_nOffsetY = m_nCaretLine * m_nLineHeight;
    } else if (m_nLineHeight > 0 && rc.bottom > VisibleBottom()) {
        const int needed = (m_nCaretLine + 1) * m_nLineHeight - m_nLineGap - (VisibleBottom() - m_nMarginTop);
        m_nOffsetY = (needed + m_nLineHeight - 1) / m_nLineHeight * m_nLineHeight;
    }
    // Only a changed axis updates its bar.
    if (oldX != m_nOffsetX || oldY != m_nOffsetY) {
        Redraw();
        UpdateScrollBars(oldX != m_nOffsetX, oldY != m_nOffsetY);
    }
    RequestCaret();
}

void IxMultiLineText::RequestCaret()
{
    IxKernel* kernel = IxGetKernel();
    // The caret is handed over only when the view is focused with the caret shown, the style
    // allows a caret, one exists and no text is selected.
    if (!kernel || kernel->GetFocus() != this || !HasFlag(IXF_CARETSHOWN) || (m_dwStyle & IXMLS_NOCARET)
        || m_nCaretLine < 0 || HasSelection())
        return;
    RECT rc = platform::Intersect(CaretRect(m_nCaretLine, m_nCaretColumn, m_nComposition),
                                  RECT{0, 0, VisibleRight(), VisibleBottom()});
    // A caret scrolled out of the visible area is hidden with an empty rectangle; otherwise it
    // goes in screen coordinates.
    if (platform::IsEmpty(rc)) {
        kernel->RequestCaret(IxCaretRect{0, 0, 0, 0});
        return;
    }
    LocalToScreenRect(&rc);
    kernel->RequestCaret(IxCaretRect{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top});
}

BOOL IxMultiLineText::SetFocus()
{
    IxKernel* kernel = IxGetKernel();
    // Without a kernel, nothing takes focus and the result is FALSE.
    if (!kernel)
        return FALSE;
    if (kernel->GetFocus() != this)
        IxElement::SetFocus();
    // A caret is placed at (0, 0) only when none exists, so refocusing keeps the old position.
    if (m_nCaretLine < 0) {
        m_nCaretLine = m_nCaretColumn = 0;
        m_nAnchorLine = m_nAnchorColumn = -1;
        PlaceCaret();
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Scroll bars

void IxMultiLineText::AttachBar(IxSliderBar** slot, IxSliderBar* bar)
{
    // Setting the same bar again must return early, or it would be deleted while still in use.
    if (*slot == bar)
        return;
    delete *slot;
    *slot = bar;
    if (bar) {
        bar->SetParent(this);
        // Its notices come straight to this view.
        bar->SetFlags(IXF_DIRECTNOTIFY, 0);
        // A bar attached to an active view becomes active too.
        if (HasFlag(IXF_ACTIVE))
            bar->SetActive(TRUE, 0);
    }
}

void IxMultiLineText::ScrollToLine(int line)
{
    EnsureMetrics();
    // The line index is scaled to pixels, with a negative line height treated as 0.
    m_nOffsetY = std::max(line, 0) * std::max(m_nLineHeight, 0);
    UpdateScrollBars(FALSE, TRUE);
    Redraw();
}

void IxMultiLineText::UpdateScrollBars(BOOL horizontal, BOOL vertical)
{
    if (m_dwStyle & IXMLS_NOSCROLLBARS)
        return;
    EnsureMetrics();
    if (vertical && m_pBarV) {
        const int range = std::max(m_lines.Count() - VisibleLines(), 0);
        const int first = m_nLineHeight > 0 ? m_nOffsetY / m_nLineHeight : 0;
        // Range goes in the low 16 bits and the value in the high 16. Vertically, the range is the
        // count of lines not shown and the value the first shown line. Example: 30 lines, 8
        // visible, 22.
        m_pBarV->SetProperty(IXP_SLIDERRANGEVALUE, static_cast<LPARAM>((range & 0xFFFF) | (first << 16)));
    }
    if (horizontal && m_pBarH) {
        const int range = std::max(WidestLine() + m_nMarginLeft - VisibleRight(), 0);
        // Horizontally, both range and value are pixels: the overflow of the widest line and the
        // offset.
        m_pBarH->SetProperty(IXP_SLIDERRANGEVALUE, static_cast<LPARAM>((range & 0xFFFF) | (m_nOffsetX << 16)));
    }
}

int IxMultiLineText::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    const auto* notice = reinterpret_cast<const IxNoticeRecord*>(data);
    if (kind == IXCN_NOTICE && notice && IxActionKind(notice->dwWord) == AEV_CLICK && sender
        && (sender == m_pBarV || sender == m_pBarH) && !(m_dwStyle & IXMLS_NOSCROLLBARS)) {
        const int position = sender->Query(IXQ_SLIDERVALUE, nullptr);
        if (sender == m_pBarV) {
            EnsureMetrics();
            // The vertical bar counts lines, so its value is scaled by the line height; the
            // horizontal value is used as pixels.
            m_nOffsetY = std::max(position, 0) * m_nLineHeight;
        } else {
            m_nOffsetX = std::max(position, 0);
        }
        Redraw();
        return 1;
    }
    return IxElement::OnChildNotify(kind, data, sender, origin);
}

// ---------------------------------------------------------------------------
// Keys

LRESULT IxMultiLineText::NotifyParent(int code, IxElement* source)
{
    IxKernel* kernel = IxGetKernel();
    // While focused, the navigation and editing codes raised by the view itself name this view as
    // their handler instead of going to the parent.
    if (!source && kernel && kernel->GetFocus() == this) {
        switch (code) {
        case IXNAV_RIGHT:
        case IXNAV_LEFT:
        case IXNAV_UP:
        case IXNAV_DOWN:
        case IXNAV_HOME:
        case IXNAV_END:
        case IXNAV_ENTER:
        case IXNAV_DELETE:
        case IXNAV_BACKSPACE:
            return reinterpret_cast<LRESULT>(this);
        default:
            break;
        }
    }
    return IxElement::NotifyParent(code, source);
}

int IxMultiLineText::LineLength(int line) const
{
    return line >= 0 && line < m_lines.Count() ? m_lines[line]->chars.Count() : 0;
}

// The editing keys: Enter breaks the line, Delete and Backspace take the
// selection or the character after or before the caret.
int IxMultiLineText::EditKey(int code, BOOL selected)
{
    const int lastLine = m_lines.Count() - 1;
    const int line = m_nCaretLine, column = m_nCaretColumn;
    if (code != IXNAV_ENTER && code != IXNAV_DELETE && code != IXNAV_BACKSPACE)
        return 0;
    // A read-only view swallows the editing keys without changing anything.
    if (HasFlag(IXF_READONLY))
        return 1;
    m_nComposition = 0;
    if (code == IXNAV_ENTER) {
        DeleteSelection();
        static constexpr WCHAR kLineFeed[] = {u'\n'};
        InsertAtCaret(kLineFeed, 1);
    } else if (selected) {
        DeleteSelection();
    } else if (code == IXNAV_DELETE) {
        // At the end of a wrapped line, whose next line continues the paragraph, Delete takes that
        // line's first character. At a paragraph end it deletes the break and joins the lines.
        if (column < LineLength(line))
            DeleteRange(line, column, line, column + 1);
        else if (line < lastLine && !m_lines[line + 1]->bParagraph)
            DeleteRange(line + 1, 0, line + 1, 1); // the next character of the paragraph
        else if (line < lastLine)
            DeleteRange(line, column, line + 1, 0);
        else
            return 1;
    } else {
        if (column > 0)
            DeleteRange(line, column - 1, line, column);
        else if (line > 0 && !m_lines[line]->bParagraph)
            DeleteRange(line - 1, LineLength(line - 1) - 1, line - 1, LineLength(line - 1));
        else if (line > 0)
            DeleteRange(line - 1, LineLength(line - 1), line, 0);
        else
            return 1;
    }
    // Every edit drops the selection anchor and reports the change.
    m_nAnchorLine = m_nAnchorColumn = -1;
    Changed();
    return 1;
}

int IxMultiLineText::OnKey(int code)
{
    const BOOL shift = ShiftDown();
    if (m_lines.Count() == 0) {
        // With no lines, every key but Enter stops here. The navigation keys RIGHT through END,
        // Delete and Backspace are consumed with 1, others give 0. Enter goes on to insert a
        // break.
        if (code != IXNAV_ENTER)
            return code >= IXNAV_RIGHT && code <= IXNAV_END ? 1 : (code == IXNAV_DELETE || code == IXNAV_BACKSPACE);
    }
    if (m_nCaretLine < 0)
        m_nCaretLine = m_nCaretColumn = 0;
    const int lastLine = m_lines.Count() - 1;
    int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
    const BOOL selected = GetSelection(&l1, &c1, &l2, &c2);
    const int line = m_nCaretLine, column = m_nCaretColumn;
    switch (code) {
    case IXNAV_RIGHT:
        // Without Shift, a selection collapses to its end or start instead of moving.
        if (!shift && selected)
            MoveCaret(l2, c2, FALSE);
        else if (column < LineLength(line))
            MoveCaret(line, column + 1, shift);
        else if (line < lastLine)
            MoveCaret(line + 1, 0, shift);
        return 1;
    case IXNAV_LEFT:
        if (!shift && selected)
            MoveCaret(l1, c1, FALSE);
        else if (column > 0)
            MoveCaret(line, column - 1, shift);
        else if (line > 0)
            MoveCaret(line - 1, LineLength(line - 1), shift);
        return 1;
    case IXNAV_UP:
        // The column carries over but is clamped to the shorter line, and nothing remembers it for
        // later moves. Up on the first line goes to its start, and Down on the last line goes to
        // its end.
        if (line > 0)
            MoveCaret(line - 1, std::min(column, LineLength(line - 1)), shift);
        else if (column > 0)
            MoveCaret(0, 0, shift);
        return 1;
    case IXNAV_DOWN:
        if (line < lastLine)
            MoveCaret(line + 1, std::min(column, LineLength(line + 1)), shift);
        else if (column < LineLength(line))
            MoveCaret(line, LineLength(line), shift);
        return 1;
    case IXNAV_HOME:
        MoveCaret(line, 0, shift);
        return 1;
    case IXNAV_END:
        MoveCaret(line, LineLength(line), shift);
        return 1;
    default:
        break;
    }
    return EditKey(code, selected);
}

// ---------------------------------------------------------------------------
// Touch and automatic scrolling

IxElement* IxMultiLineText::FindTarget(int inputCode, POINT point)
{
    if (inputCode == IXIN_NOHIT)
        return nullptr;
    for (IxSliderBar* bar : {m_pBarV, m_pBarH}) {
        if (!bar || bar->HasFlag(IXF_HIDDEN))
            continue;
        RECT rc;
        bar->GetRect(&rc);
        if (!platform::RectContains(rc, point))
            continue;
        // The bars are tried first, with the point moved into the bar's own coordinates.
        if (IxElement* target = bar->FindTarget(inputCode, POINT{point.x - rc.left, point.y - rc.top}))
            return target;
    }
    RECT rc;
    if (m_pBarV) {
        m_pBarV->GetRect(&rc);
        // Points beside or under a bar never reach the text, even where the bar found no target.
        if (point.x >= rc.left)
            return nullptr;
    }
    if (m_pBarH) {
        m_pBarH->GetRect(&rc);
        if (point.y >= rc.top)
            return nullptr;
    }
    return platform::RectContains(RECT{0, 0, Width(), Height()}, point) ? this : nullptr;
}

void IxMultiLineText::StopAutoScroll()
{
    KillElementTimer(this, IxTimerId(this));
}

void IxMultiLineText::StartAutoScroll(int direction)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel)
        return;
    // Repeated moves in the same zone keep the running timer instead of restarting it.
    if (direction == m_nDragDirection && IxIsTimerSet(this, IxTimerId(this)))
        return;
    m_nDragDirection = direction;
    // The first step runs at once, then repeats at the kernel's repeat period.
    AutoScrollStep();
    SetElementTimer(this, IxTimerId(this), kernel->GetRepeatPeriod());
}

void IxMultiLineText::AutoScrollStep()
{
    EnsureMetrics();
    const int direction = m_nDragDirection;
    const bool horizontal = direction == DIR_RIGHT || direction == DIR_LEFT;
    int amount = 0;
    switch (direction) {
    case DIR_RIGHT:
        // Each tick scrolls twice the average character width sideways, or one line vertically,
        // limited by the distance left. Example: widest 500, margin 4, visible right 180, offset
        // 300 and average 8: min(16, 24) = 16.
        amount = std::min(2 * m_nAverageWidth, WidestLine() + m_nMarginLeft - VisibleRight() - m_nOffsetX);
        if (amount > 0)
            m_nOffsetX += amount;
        break;
    case DIR_LEFT:
        amount = std::min(2 * m_nAverageWidth, m_nOffsetX);
        if (amount > 0)
            m_nOffsetX -= amount;
        break;
    case DIR_DOWN:
        amount = std::min(m_nLineHeight,
                          m_nLineHeight * m_lines.Count() - m_nLineGap + m_nMarginTop - VisibleBottom() - m_nOffsetY);
        if (amount > 0)
            m_nOffsetY += amount;
        break;
    default:
        amount = std::min(m_nLineHeight, m_nOffsetY);
        if (amount > 0)
            m_nOffsetY -= amount;
        break;
    }
    if (amount > 0)
        Redraw();
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    int line = 0, column = 0;
    // The caret goes to the edge being scrolled toward, on the pointer's line or column.
    switch (direction) {
    case DIR_RIGHT:
        line = LineAtY(pointer.y);
        column = ColumnAt(line, VisibleRight() - m_nMarginLeft + m_nOffsetX);
        break;
    case DIR_LEFT:
        line = LineAtY(pointer.y);
        column = ColumnAt(line, m_nOffsetX);
        break;
    case DIR_DOWN:
        line = LineAtY(VisibleBottom());
        column = ColumnAt(line, pointer.x - m_nMarginLeft + m_nOffsetX);
        break;
    default:
        line = LineAtY(0);
        column = ColumnAt(line, pointer.x - m_nMarginLeft + m_nOffsetX);
        break;
    }
    if (m_lines.Count() > 0) {
        // The anchor is set at the caret on the first step, so the selection grows from where the
        // drag began.
        if (m_nAnchorLine < 0) {
            m_nAnchorLine = m_nCaretLine;
            m_nAnchorColumn = m_nCaretColumn;
        }
        m_nCaretLine = line;
        m_nCaretColumn = column;
        Redraw();
        if (amount <= 0) {
            // Brought into view, but never scrolled past the end of the
            // widest line: the selection's end lies on the edge.
            PlaceCaret();
            m_nOffsetX = std::min(m_nOffsetX, std::max(WidestLine() + m_nMarginLeft - VisibleRight(), 0));
        }
    }
    // Only the bar of the scrolled axis is updated.
    UpdateScrollBars(horizontal, !horizontal);
}

// A held press selects the word under the point.
void IxMultiLineText::SelectWordAt(POINT point)
{
    const int line = LineAtY(point.y);
    const Line& l = *m_lines[line];
    if (l.chars.Count() == 0)
        return;
    int x = point.x - m_nMarginLeft + m_nOffsetX, index = 0;
    // A point past the line's end selects around its last character.
    while (index < l.chars.Count() - 1 && x >= l.advances[index])
        x -= l.advances[index++];
    // A blank under the point selects nothing. Otherwise the word runs to the nearest blanks.
    // Example: "ab cd" with the point on 'd' gives index 4, start 3 and end 5.
    if (l.chars[index] == u' ')
        return;
    int start = index, end = index;
    while (start > 0 && l.chars[start - 1] != u' ')
        --start;
    while (end < l.chars.Count() && l.chars[end] != u' ')
        ++end;
    SetSelection(line, start, line, end);
}

// A press moving over the focused view extends the selection to the point;
// near an edge (when the kernel repeats) it scrolls the view instead.
void IxMultiLineText::DragSelectionTo(IxKernel* kernel, POINT point)
{
    if (kernel->GetRepeatPeriod() != 0) {
        int direction = DIR_NONE;
        // Zones are checked only while the kernel repeats. Horizontal zones win over vertical
        // ones, and a negative zone disables its axis.
        if (m_nZoneX >= 0 && point.x > VisibleRight() - m_nZoneX)
            direction = DIR_RIGHT;
        else if (m_nZoneX >= 0 && point.x < m_nZoneX)
            direction = DIR_LEFT;
        else if (m_nZoneY >= 0 && point.y > VisibleBottom() - m_nZoneY)
            direction = DIR_DOWN;
        else if (m_nZoneY >= 0 && point.y < m_nZoneY)
            direction = DIR_UP;
        if (direction != DIR_NONE) {
            StartAutoScroll(direction);
            return;
        }
    }
    StopAutoScroll();
    EnsureMetrics();
    const int line = m_nLineHeight > 0 ? std::max((point.y - m_nMarginTop + m_nOffsetY) / m_nLineHeight, 0) : 0;
    // A point below the last line leaves the selection as it is.
    if (line >= m_lines.Count())
        return;
    MoveCaret(line, ColumnAt(line, point.x - m_nMarginLeft + m_nOffsetX), TRUE);
}

int IxMultiLineText::OnInput(int code, LPARAM data)
{
    const auto* given = reinterpret_cast<const POINT*>(data);
    const POINT point = given ? *given : POINT{0, 0};
    IxKernel* kernel = IxGetKernel();
    const BOOL focused = kernel && kernel->GetFocus() == this;
    switch (code) {
    case IXIN_DOWN: {
        if (HasFlag(IXF_DISABLED | IXF_NOINPUT))
            return 0;
        // Without IXF_FOCUSONCLICK, the view takes no focus and tracks the press only when its
        // content overflows the visible area.
        if (!HasFlag(IXF_FOCUSONCLICK)) {
            EnsureMetrics();
            const bool larger = WidestLine() + m_nMarginLeft > VisibleRight()
                || m_lines.Count() * m_nLineHeight + m_nMarginTop > VisibleBottom();
            return larger ? IXGM_TRACK : IXGM_NONE;
        }
        IxElementWatch self(this);
        m_nComposition = 0;
        SetFocus();
        // SetFocus can destroy the view, so it is checked before the caret is touched.
        if (!self.Alive())
            return 0;
        int line = 0, column = 0;
        PositionAt(point, &line, &column);
        MoveCaret(line, column, FALSE);
        return IXGM_TRACK;
    }
    case IXIN_REPEAT: {
        // A held press selects a word only in a focused view that has text.
        if (!focused || m_lines.Count() == 0)
            return 0;
        SelectWordAt(point);
        return 0;
    }
    case IXIN_MOVE: {
        if (!focused) {
            // Content larger than the view follows the pointer.
            return 1;
        }
        DragSelectionTo(kernel, point);
        return 1;
    }
    case IXIN_UP:
    case IXIN_TAP:
        // Releasing or tapping ends any automatic scrolling.
        StopAutoScroll();
        return 0;
    case IXIN_SCROLLBY:
    case IXIN_FLINGSTEP: {
        if (!given)
            return 0;
        EnsureMetrics();
        const int maxX = std::max(WidestLine() + m_nMarginLeft - VisibleRight(), 0);
        const int maxY = std::max(m_lines.Count() * m_nLineHeight - m_nLineGap + m_nMarginTop - VisibleBottom(), 0);
        // The point is a movement, subtracted from the offsets and clamped to the content's
        // overflow. Example: offset Y 40 with y -30 gives 70, limited by maxY.
        m_nOffsetX = std::clamp(m_nOffsetX - point.x, 0, maxX);
        m_nOffsetY = std::clamp(m_nOffsetY - point.y, 0, maxY);
        Redraw();
        UpdateScrollBars(TRUE, TRUE);
        return IXGM_SCROLL;
    }
    default:
        return IxElement::OnInput(code, data);
    }
}
