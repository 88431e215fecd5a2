/*
 * Holds and draws the multi-line text view: its construction, teardown, events, properties,
 * queries and painting. Attaching or showing the view registers it with the kernel as a key
 * receiver, and hiding or detaching removes it again. Losing focus or mark drops the selection
 * anchor. State changes and element searches also reach the two owned scroll bars. Properties can
 * swap the font or the bars, both of which rewrap and refresh the bars, or insert text or set a
 * selection from packed text indices. Drawing paints the visible lines, with an optional outline
 * pass first, then inverts the selection and paints the bars last.
 */
#include "Lib_cpp/controls/MultiLineText.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementText.h"
#include "Lib_cpp/controls/SliderBar.h"
#include "Lib_cpp/controls/TextEdit.h"
#include "Lib_cpp/controls/TextMeasure.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/base/Rect.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Window.h"

#include <algorithm>

// The margins, outline and zones are stored as given. The zones are the edge widths where dragging
// a selection starts automatic scrolling, and a negative zone turns that axis off (see
// DragSelectionTo).
IxMultiLineText::IxMultiLineText(int lineGap, int spacing, int horizontalZone, int verticalZone, int left, int top,
                                 int right, int bottom, int outlineWidth, COLORREF outlineColour)
    : m_nLineGap(lineGap), m_nSpacing(spacing), m_nMarginLeft(left), m_nMarginTop(top), m_nMarginRight(right),
      m_nMarginBottom(bottom), m_nOutlineWidth(outlineWidth), m_crOutline(outlineColour), m_nZoneX(horizontalZone),
      m_nZoneY(verticalZone)
{
}

IxMultiLineText::~IxMultiLineText()
{
    Clear();
    // The view owns its bars: AttachBar deletes a replaced bar, and both are deleted here.
    delete m_pBarV;
    delete m_pBarH;
}

// ---------------------------------------------------------------------------
// Events, state and properties

LRESULT IxMultiLineText::OnEvent(int code, LPARAM param)
{
    IxKernel* kernel = IxGetKernel();
    switch (code) {
    case IXEV_ATTACHED:
    case IXEV_SHOWN:
        // Only an attached, shown view receives keys; hiding or detaching undoes the registration.
        if (kernel)
            kernel->AddKeyReceiver(this);
        break;
    case IXEV_HIDDEN:
    case IXEV_DETACHED:
        if (kernel) {
            kernel->RemoveKeyReceiver(this);
            // Hiding also hands the kernel an empty caret rectangle, so no caret is left over a
            // hidden view.
            if (code == IXEV_HIDDEN)
                kernel->RequestCaret(IxCaretRect{0, 0, 0, 0});
        }
        // The timer is keyed to this element, so a detached view stops it here and no later tick
        // reaches AutoScrollStep.
        if (code == IXEV_DETACHED)
            StopAutoScroll();
        break;
    // The redraw happens before the anchor is dropped, so the inverted selection is painted away.
    // If composition is pending, the caret moves past the composed characters through text
    // indices: caret index plus composition length, converted back. That result can land on a
    // later line.
    case IXEV_FOCUSOUT:
        if (HasSelection())
            Redraw();
        m_nAnchorLine = m_nAnchorColumn = -1;
        if (m_nComposition > 0 && m_nCaretLine >= 0) {
            PositionOf(IndexOf(m_nCaretLine, m_nCaretColumn) + m_nComposition, &m_nCaretLine, &m_nCaretColumn);
            m_nComposition = 0;
        }
        break;
    case IXEV_UNMARKED:
        if (HasSelection())
            Redraw();
        m_nAnchorLine = m_nAnchorColumn = -1;
        break;
    case IXEV_TIMER:
        // Other elements' timers also arrive here; only this element's id drives the scroll step.
        if (static_cast<UINT_PTR>(param) == IxTimerId(this))
            AutoScrollStep();
        break;
    default:
        break;
    }
    return IxElement::OnEvent(code, param);
}

void IxMultiLineText::SetState(int state, LPARAM param)
{
    // The base SetState may destroy the view, so the watch is checked before each bar is touched.
    IxElementWatch self(this);
    IxElement::SetState(state, param);
    for (IxSliderBar* bar : {m_pBarV, m_pBarH}) {
        if (self.Alive() && bar)
            bar->SetState(state, param);
    }
}

IxElement* IxMultiLineText::FindElement(int kind, int id, IxArray<IxElement*>* out, IxElement* from, IxElement* stop)
{
    // In a single search (out is null), a hit in the view itself ends the search. When collecting,
    // each bar's subtree is searched too, bounded by the bar itself, and the first hit is kept as
    // the result.
    IxElement* found = IxElement::FindElement(kind, id, out, from, stop);
    if (found && !out)
        return found;
    for (IxSliderBar* bar : {m_pBarV, m_pBarH}) {
        if (!bar)
            continue;
        if (IxElement* match = bar->FindElement(kind, id, out, bar, bar)) {
            if (!out)
                return match;
            found = found ? found : match;
        }
    }
    return found;
}

void IxMultiLineText::SetHighlight(int first, int last, COLORREF colour)
{
    // The range is inclusive, and DrawLines applies it only while first is at least 0.
    m_nHighlightFirst = first;
    m_nHighlightLast = last;
    m_crHighlight = colour;
    Redraw();
}

int IxMultiLineText::Layout(LPARAM arg)
{
    EnsureMetrics();
    // The bars are this view's own: no view above lays them out.
    for (IxSliderBar* bar : {m_pBarV, m_pBarH}) {
        // Only a bar whose layout is pending is laid out.
        if (bar && bar->HasFlag(IXF_PENDING))
            bar->ValidateNow(arg);
    }
    return 1;
}

int IxMultiLineText::OnCreate(const IxElementParams* params)
{
    IxElementText text;
    text.SetFromParams(params);
    Clear();
    // The creation text replaces everything and is broken into lines from index 0.
    Break(0, text.Text(), text.Length());
    return 1;
}

int IxMultiLineText::SetProperty(int id, LPARAM value)
{
    switch (id) {
    case IXP_FONT:
        m_nFont = static_cast<int>(value);
        m_nLineHeight = -1;
        // The line height is reset and the text is rewrapped before the redraw and the bar update,
        // so both use the new line table.
        Rewrap(); // every advance is measured again
        Redraw();
        UpdateScrollBars(TRUE, TRUE);
        return 1;
    case IXP_SCROLLBARH:
    case IXP_SCROLLBARV: {
        auto* bar = reinterpret_cast<IxSliderBar*>(value);
        AttachBar(id == IXP_SCROLLBARV ? &m_pBarV : &m_pBarH, bar);
        if (id == IXP_SCROLLBARV && WrapMode() != WRAP_NONE)
            Rewrap();
        Redraw();
        UpdateScrollBars(TRUE, TRUE);
        return 1;
    }
    case IXP_TEXTINSERT: {
        const auto* record = reinterpret_cast<const IxTextInsertRecord*>(value);
        if (!record)
            return 0;
        InsertText(record->nLine, record->nPosition, record->text.Text(), record->text.Length());
        return 1;
    }
    case IXP_SELECTION: {
        // The value holds two signed 16-bit text indices, start in the low word and end in the
        // high word. Both negative clears caret, anchor and composition. A negative start becomes
        // 0 and a negative end becomes 0x7FFFFFFF, the largest index. Example: high word 0xFFFF,
        // low word 5 gives start 5 and end -1. SetSelection then puts the caret at start and the
        // anchor at end.
        const int start = static_cast<SHORT>(value & 0xFFFF);
        const int end = static_cast<SHORT>((value >> 16) & 0xFFFF);
        if (start < 0 && end < 0) {
            m_nCaretLine = m_nCaretColumn = m_nAnchorLine = m_nAnchorColumn = -1;
            m_nComposition = 0;
            Redraw();
            return 1;
        }
        int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
        PositionOf(std::max(start, 0), &l1, &c1);
        PositionOf(end < 0 ? 0x7FFFFFFF : end, &l2, &c2);
        SetSelection(l1, c1, l2, c2);
        return 1;
    }
    case IXP_SELECTIONRECORD: {
        const auto* range = reinterpret_cast<const IxTextRange*>(value);
        if (!range)
            return 0;
        SetSelection(range->nStartLine, range->nStart, range->nEndLine, range->nEnd);
        return 1;
    }
    default:
        break;
    }
    LPCWSTR text = nullptr;
    int count = 0;
    // Any other id is accepted only if it is one of the text properties; otherwise 0.
    if (!IxElementText::PropertyChars(id, value, &text, &count))
        return 0;
    SetText(text, count);
    return 1;
}

int IxMultiLineText::Query(int code, LPARAM* out)
{
    switch (code) {
    case IXQ_SHARETEXT:
    case IXQ_APPENDTEXT: {
        IxArray<WCHAR> text(64);
        GetText(&text);
        // Append adds the whole text to a WCHAR array. Share assigns it to a string and releases
        // the string when the text is empty. Either way the result is 1, even with a null out.
        if (code == IXQ_APPENDTEXT) {
            if (auto* chars = reinterpret_cast<IxArray<WCHAR>*>(out))
                chars->Insert(chars->Count(), text.Data(), text.Count());
        } else if (auto* string = reinterpret_cast<IxString*>(out)) {
            if (text.Count() == 0)
                string->Release();
            else
                string->AssignChars(text.Data(), text.Count());
        }
        return 1;
    }
    case IXQ_SELECTEDTEXT: {
        auto* string = reinterpret_cast<IxString*>(out);
        int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
        if (!string)
            return 0;
        if (!GetSelection(&l1, &c1, &l2, &c2)) {
            string->Release();
            return 0;
        }
        IxArray<WCHAR> text(64);
        GetText(&text);
        // Both ends become text indices, and the characters between them are copied from the
        // joined text.
        const int from = IndexOf(l1, c1), to = IndexOf(l2, c2);
        string->AssignChars(text.Data() + from, to - from);
        return 1;
    }
    case IXQ_SELECTION:
    case IXQ_SELECTION2: {
        auto* range = reinterpret_cast<IxTextRange*>(out);
        int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
        const BOOL selected = GetSelection(&l1, &c1, &l2, &c2);
        if (range)
            *range = IxTextRange{l1, c1, l2, c2};
        // The range is filled even without a selection, but only a selection returns 1.
        return selected ? 1 : 0;
    }
    default:
        return IxElement::Query(code, out);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void IxMultiLineText::DrawLines(HDC dc, int first, int last, int top, BOOL outline)
{
    // The text colour is kept so it can be restored after each highlighted line.
    const COLORREF normal = GetTextColor(dc);
    for (int i = first; i <= last; ++i) {
        const Line& line = *m_lines[i];
        const int x = LineX(line);
        const int baseline = top + i * m_nLineHeight + m_nAscent;
        if (outline) {
            IxDrawOutlined(dc, m_nOutlineWidth, m_crOutline, [&](int dx, int dy) {
                // The zero offset is skipped, because the plain pass that follows draws the text
                // there in its own colour.
                if (dx != 0 || dy != 0)
                    IxDrawRun(dc, x + dx, baseline + dy, line.chars.Data(), line.advances.Data(), line.chars.Count());
            });
            continue;
        }
        const bool highlighted = i >= m_nHighlightFirst && i <= m_nHighlightLast && m_nHighlightFirst >= 0;
        if (highlighted)
            SetTextColor(dc, m_crHighlight);
        IxDrawRun(dc, x, baseline, line.chars.Data(), line.advances.Data(), line.chars.Count());
        if (highlighted)
            SetTextColor(dc, normal);
    }
}

void IxMultiLineText::Draw(IxPaintRecord* record)
{
    if (!record || !record->dc)
        return;
    EnsureMetrics();
    IxDC* dc = record->dc;
    HDC hdc = dc->GetDC();
    const RECT area{m_nMarginLeft, m_nMarginTop, VisibleRight(), VisibleBottom()};
    const int top = FirstLineTop();
    int first = 0, last = m_lines.Count() - 1;
    if (m_nLineHeight > 0) {
        // The visible lines come from the clip band inside the text area, relative to the first
        // line's top. Example: top -30, area top 4, clip top 0 and line height 20 give first = (4
        // + 30) / 20 = 1. Without a line height, every line is drawn.
        first = std::max((std::max(record->clip.top, area.top) - top) / m_nLineHeight, 0);
        last = std::min((std::min(record->clip.bottom, area.bottom) - top) / m_nLineHeight, m_lines.Count() - 1);
    }
    int widest = 0;
    for (int i = first; i <= last; ++i)
        widest = std::max(widest, m_lines[i]->nWidth);
    // A clip is pushed only when something can spill out: the view is scrolled, a drawn line is
    // wider than the area, or the text is taller.
    const bool clip = m_nOffsetX != 0 || m_nOffsetY != 0 || widest > area.right - area.left
        || m_lines.Count() * m_nLineHeight - m_nLineGap > area.bottom - area.top;
    if (clip)
        dc->PushClip(platform::Intersect(area, record->clip));
    IxSavedFont saved{nullptr, CLR_INVALID};
    // The font is selected only when one is set; the saved font and colour are restored after the
    // text.
    if (m_nFont >= 0)
        saved = dc->SelectFont(m_nFont);
    if (first <= last) {
        // The outline is drawn first so that the plain text lies on top of it.
        if (m_nOutlineWidth > 0)
            DrawLines(hdc, first, last, top, TRUE);
        DrawLines(hdc, first, last, top, FALSE);
    }
    dc->SelectFontAndColor(saved);
    // The selection: inverted line by line.
    int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
    if (GetSelection(&l1, &c1, &l2, &c2)) {
        for (int i = std::max(l1, first); i <= std::min(l2, last); ++i) {
            const Line& line = *m_lines[i];
            const int from = i == l1 ? c1 : 0;
            const int to = i == l2 ? c2 : line.chars.Count();
            // CaretRect measures from the left margin without alignment, so the LineX difference
            // is added. Its top is replaced with one based on FirstLineTop. An empty span is cut
            // to zero width rather than caret width. The height leaves out the line gap.
            RECT rc = CaretRect(i, from, std::max(to - from, 0));
            if (to == from)
                rc.right = rc.left;
            const int shift = LineX(line) - (m_nMarginLeft - m_nOffsetX);
            rc.left += shift;
            rc.right += shift;
            rc.top = top + i * m_nLineHeight;
            rc.bottom = rc.top + m_nLineHeight - m_nLineGap;
            rc = platform::Intersect(rc, platform::Intersect(area, record->clip));
            if (!platform::IsEmpty(rc))
                PatBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, DSTINVERT);
        }
    } else if (HasFlag(IXF_CARETSHOWN)) {
        // The caret is requested only without a selection, since RequestCaret refuses while text
        // is selected.
        RequestCaret();
    }
    if (clip)
        dc->PopClip();
    for (IxSliderBar* bar : {m_pBarV, m_pBarH}) {
        // The bars are painted after the clip is popped, so the text-area clip does not cut them
        // off.
        if (!bar || bar->HasFlag(IXF_HIDDEN))
            continue;
        RECT rc;
        bar->GetRect(&rc);
        if (RectsIntersect(rc, record->clip))
            bar->Paint(record);
    }
}
