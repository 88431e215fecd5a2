// The multi-line view's line table (breaking and wrapping the text into
// display lines) and its edits: insertion, deletion and typed input.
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

namespace {

bool IsBreak(WCHAR c)
{
    return c == u'\r' || c == u'\n';
}

bool IsBlank(WCHAR c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

// ---------------------------------------------------------------------------
// The line table

IxMultiLineText::Wrap IxMultiLineText::WrapMode() const
{
    if (HasFlag(IXF_CHARWRAP))
        return WRAP_CHAR;
    return (m_dwStyle & IXMLS_WORDWRAP) ? WRAP_WORD : WRAP_NONE;
}

// m_nLineHeight of -1 marks the metrics as not yet measured, so only the first call measures the
// font. The line height is the font height plus m_nLineGap.
void IxMultiLineText::EnsureMetrics()
{
    if (m_nLineHeight != -1)
        return;
    IxTextMeasure measure(m_nFont);
    m_nAscent = measure.Ascent();
    m_nLineHeight = m_nLineGap + measure.Height();
    m_nAverageWidth = measure.AverageWidth();
}

void IxMultiLineText::Clear()
{
    // m_lines owns its Line objects, so each one is deleted before the table is emptied.
    for (int i = 0; i < m_lines.Count(); ++i)
        delete m_lines[i];
    m_lines.RemoveAll();
}

IxMultiLineText::Line* IxMultiLineText::NewLine(BOOL paragraph)
{
    // Allocation does not throw. On failure IXERR_NOMEMORY is recorded and null is returned, and
    // each caller stops building lines at that point.
    auto* line = new (std::nothrow) Line;
    if (!line) {
        IxRecordError(IXERR_NOMEMORY);
        return nullptr;
    }
    line->bParagraph = paragraph;
    return line;
}

int IxMultiLineText::WrapWidth() const
{
    // Without a vertical slider bar the full control width is used. With one, text stops at the
    // bar's left edge. Both margins are then taken off: a width of 200 with the bar at 184 and
    // margins of 4 and 4 gives 176.
    RECT bar{0, 0, Width(), 0};
    if (m_pBarV)
        m_pBarV->GetRect(&bar);
    return (m_pBarV ? bar.left : Width()) - m_nMarginRight - m_nMarginLeft;
}

// Builds Line objects into a local array, then splices them into m_lines at index. It returns how
// many were added, or 0 when the splice fails. Each CR, LF or CRLF starts a new paragraph line,
// while lines made by wrapping are continuation lines with bParagraph FALSE.
int IxMultiLineText::Break(int index, LPCWSTR text, int count)
{
    EnsureMetrics();
    IxTextMeasure measure(m_nFont);
    const Wrap wrap = WrapMode();
    const int width = WrapWidth();
    IxArray<Line*> made(16);
    Line* current = NewLine(TRUE);
    if (!current)
        return 0;
    for (int i = 0; i < count; ++i) {
        const WCHAR c = text[i];
        if (IsBreak(c)) {
            if (c == u'\r' && i + 1 < count && text[i + 1] == u'\n')
                ++i;
            made.Add(current);
            current = NewLine(TRUE);
            if (!current)
                break;
            continue;
        }
        // Word wrap: blanks at the start of a wrapped line are the break
        // itself and are not kept.
        if (wrap == WRAP_WORD && IsBlank(c) && !current->bParagraph && current->chars.Count() == 0)
            continue;
        // Each character's advance is its glyph width plus m_nSpacing, and a line's nWidth is the
        // sum of its advances.
        const int advance = measure.Width(c) + m_nSpacing;
        // In word mode, a blank that would overflow ends the line and is dropped. It becomes the
        // break between the two lines.
        if (wrap == WRAP_WORD && IsBlank(c) && current->chars.Count() > 0 && current->nWidth + advance > width) {
            made.Add(current);
            current = NewLine(FALSE);
            if (!current)
                break;
            continue;
        }
        // In word mode the last blank in the line is searched for, and keep backs up over the run
        // of blanks before it. For "ab cd" overflowing on 'e': breakAt=2 and keep=2, so "cd" moves
        // on, the blank is removed, and the new line becomes "cde". With no blank, or only leading
        // blanks, the whole line ends as is.
        if (wrap != WRAP_NONE && current->chars.Count() > 0 && current->nWidth + advance > width) {
            Line* next = NewLine(FALSE);
            if (!next)
                break;
            int breakAt = -1;
            if (wrap == WRAP_WORD) {
                for (int k = current->chars.Count() - 1; k >= 0 && breakAt < 0; --k) {
                    if (IsBlank(current->chars[k]))
                        breakAt = k;
                }
            }
            int keep = breakAt;
            while (keep > 0 && IsBlank(current->chars[keep - 1]))
                --keep;
            if (breakAt >= 0 && keep > 0) {
                // The words after the last blank go on; the blanks before
                // them end the line unseen.
                MoveTail(current, breakAt + 1, next, 0);
                RemoveChars(current, keep, current->chars.Count() - keep);
            }
            made.Add(current);
            current = next;
            // What moved may itself be wider than the line with the new
            // character: it is then cut before that character.
            if (current->chars.Count() > 0 && current->nWidth + advance > width) {
                made.Add(current);
                current = NewLine(FALSE);
                if (!current)
                    break;
            }
        }
        // Reached by every character that is not a break or a dropped blank, possibly after a new
        // line was started above.
        current->chars.Add(c);
        current->advances.Add(advance);
        current->nWidth += advance;
    }
    // The last line is kept only if it has characters. Empty text therefore adds no lines, and a
    // final break adds no empty line after it.
    if (current && current->chars.Count() > 0)
        made.Add(current);
    else
        delete current;
    // If the splice fails, none of the new lines are owned by the table, so they are all freed
    // here.
    index = std::clamp(index, 0, m_lines.Count());
    if (!m_lines.Insert(index, made.Data(), made.Count())) {
        for (int i = 0; i < made.Count(); ++i)
            delete made[i];
        return 0;
    }
    return made.Count();
}

void IxMultiLineText::RemoveChars(Line* line, int from, int count)
{
    // The count is cut to what remains after from, so a negative or oversized count is safe.
    // nWidth is reduced before the advances it reads are removed.
    count = std::clamp(count, 0, line->chars.Count() - from);
    for (int i = from; i < from + count; ++i)
        line->nWidth -= line->advances[i];
    line->chars.RemoveRange(from, count);
    line->advances.RemoveRange(from, count);
}

// Moves everything from the from index to the end of source into target at the at index, keeping
// both nWidth sums right. If the advances insert fails, the chars insert is undone, so neither
// line changes. A tail that is empty or negative is a no-op that returns TRUE.
BOOL IxMultiLineText::MoveTail(Line* source, int from, Line* target, int at)
{
    const int count = source->chars.Count() - from;
    if (count <= 0)
        return TRUE;
    if (!target->chars.Insert(at, source->chars.Data() + from, count)) {
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    if (!target->advances.Insert(at, source->advances.Data() + from, count)) {
        target->chars.RemoveRange(at, count);
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    int moved = 0;
    for (int i = from; i < from + count; ++i)
        moved += source->advances[i];
    target->nWidth += moved;
    source->nWidth -= moved;
    source->chars.RemoveRange(from, count);
    source->advances.RemoveRange(from, count);
    return TRUE;
}

// The advances array is given a gap that the measurer fills with glyph width plus spacing for each
// character. If the gap cannot be made, the chars insert is undone so both arrays stay the same
// length.
BOOL IxMultiLineText::InsertChars(Line* line, int at, LPCWSTR text, int count)
{
    if (count <= 0)
        return TRUE;
    at = std::clamp(at, 0, line->chars.Count());
    if (!line->chars.Insert(at, text, count))
        return FALSE;
    int* advances = line->advances.InsertGap(at, count);
    if (!advances) {
        line->chars.RemoveRange(at, count);
        return FALSE;
    }
    IxTextMeasure measure(m_nFont);
    measure.Advances(text, count, m_nSpacing, advances);
    for (int i = 0; i < count; ++i)
        line->nWidth += advances[i];
    return TRUE;
}

// Walks back to the paragraph's first line and returns its index. The lines are rebalanced only in
// character-wrap mode; other modes just return that index.
int IxMultiLineText::Reflow(int line)
{
    if (line < 0 || line >= m_lines.Count())
        return 0;
    int first = line;
    while (first > 0 && !m_lines[first]->bParagraph)
        --first;
    if (WrapMode() != WRAP_CHAR)
        return first;
    const int width = WrapWidth();
    for (int i = first; i < m_lines.Count() && (i == first || !m_lines[i]->bParagraph); ++i) {
        Line* current = m_lines[i];
        // Too wide: the characters that do not fit go to the next line of
        // the paragraph (a new one when there is none); a line keeps one.
        if (current->nWidth > width && current->chars.Count() > 1) {
            // keep counts the characters that fit. With width 100 and advances of 30, a
            // five-character line keeps 3 (90) and moves 2 on. At least one character stays, so a
            // single glyph wider than the line is never pushed on forever.
            int keep = 0, sum = 0;
            while (keep < current->chars.Count() && sum + current->advances[keep] <= width)
                sum += current->advances[keep++];
            keep = std::max(keep, 1);
            // Only a continuation line of the same paragraph may receive the overflow. Otherwise a
            // new one is inserted right after this line.
            Line* next = i + 1 < m_lines.Count() && !m_lines[i + 1]->bParagraph ? m_lines[i + 1] : nullptr;
            if (!next) {
                next = NewLine(FALSE);
                if (!next || !m_lines.Insert(i + 1, &next, 1)) {
                    delete next;
                    return first;
                }
            }
            MoveTail(current, keep, next, 0);
        }
        // Room left: it takes from the start of the next continuation line.
        while (i + 1 < m_lines.Count() && !m_lines[i + 1]->bParagraph) {
            Line* next = m_lines[i + 1];
            // Pulls as many leading characters from the next continuation line as still fit. Any
            // overflow pushed to that line is handled when the loop reaches it.
            int take = 0, sum = current->nWidth;
            while (take < next->chars.Count() && sum + next->advances[take] <= width)
                sum += next->advances[take++];
            // An empty line takes at least one character, even one wider than the line, so it
            // never stays empty while the following line has text.
            if (current->chars.Count() == 0 && take == 0 && next->chars.Count() > 0)
                take = 1;
            if (take > 0) {
                if (!MoveHead(next, take, current))
                    return first;
            }
            // An emptied continuation line is deleted and the loop pulls from the line after it. A
            // line that still has text means this line is full.
            if (next->chars.Count() == 0) {
                delete next;
                m_lines.RemoveAt(i + 1);
                continue;
            }
            break;
        }
    }
    return first;
}

// Moves the first count characters of source (clamped) to the end of target. Allocation failure is
// handled the same way as in MoveTail.
BOOL IxMultiLineText::MoveHead(Line* source, int count, Line* target)
{
    count = std::clamp(count, 0, source->chars.Count());
    if (count == 0)
        return TRUE;
    const int at = target->chars.Count();
    if (!target->chars.Insert(at, source->chars.Data(), count)) {
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    if (!target->advances.Insert(at, source->advances.Data(), count)) {
        target->chars.RemoveRange(at, count);
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    int moved = 0;
    for (int i = 0; i < count; ++i)
        moved += source->advances[i];
    target->nWidth += moved;
    source->nWidth -= moved;
    source->chars.RemoveRange(0, count);
    source->advances.RemoveRange(0, count);
    return TRUE;
}

// Flattens the text, re-breaks it under the current width and mode, and maps caret and anchor
// back. They must be turned into flat indices before Clear, because IndexOf reads m_lines.
void IxMultiLineText::Rewrap()
{
    IxArray<WCHAR> text(64);
    GetText(&text);
    const int caret = m_nCaretLine >= 0 ? IndexOf(m_nCaretLine, m_nCaretColumn) : -1;
    const int anchor = m_nAnchorLine >= 0 ? IndexOf(m_nAnchorLine, m_nAnchorColumn) : -1;
    Clear();
    Break(0, text.Data(), text.Count());
    if (caret >= 0)
        PositionOf(caret, &m_nCaretLine, &m_nCaretColumn);
    if (anchor >= 0)
        PositionOf(anchor, &m_nAnchorLine, &m_nAnchorColumn);
}

// A '\n' goes before every paragraph line but the first, and continuation lines join with nothing.
// CRLF in the input therefore comes back as a single LF.
void IxMultiLineText::GetText(IxArray<WCHAR>* out) const
{
    for (int i = 0; i < m_lines.Count(); ++i) {
        const Line& line = *m_lines[i];
        if (i > 0 && line.bParagraph)
            out->Add(u'\n');
        out->Insert(out->Count(), line.chars.Data(), line.chars.Count());
    }
}

// Flat index that counts one for each paragraph break. For lines "ab" (paragraph), "cd"
// (continuation) and "ef" (paragraph), IndexOf(2,1) is 2+2+1+1=6, the 'f' in "abcd\nef". A line at
// or past the end gives the total length.
int IxMultiLineText::IndexOf(int line, int column) const
{
    int index = 0;
    line = std::clamp(line, 0, m_lines.Count());
    for (int i = 0; i < line; ++i) {
        index += m_lines[i]->chars.Count();
        if (i + 1 < m_lines.Count() && m_lines[i + 1]->bParagraph)
            ++index;
    }
    if (line < m_lines.Count())
        index += std::clamp(column, 0, m_lines[line]->chars.Count());
    return index;
}

void IxMultiLineText::PositionOf(int index, int* line, int* column) const
{
    for (int i = 0; i < m_lines.Count(); ++i) {
        const int count = m_lines[i]->chars.Count();
        if (index <= count) {
            *line = i;
            *column = std::max(index, 0);
            return;
        }
        index -= count;
        if (i + 1 < m_lines.Count() && m_lines[i + 1]->bParagraph)
            --index;
    }
    *line = std::max(m_lines.Count() - 1, 0);
    *column = m_lines.Count() > 0 ? m_lines[*line]->chars.Count() : 0;
}

// Flat index of the end of the last line in the paragraph that holds line. It gives 0 when there
// are no lines.
int IxMultiLineText::ParagraphEnd(int line) const
{
    if (m_lines.Count() == 0)
        return 0;
    line = std::clamp(line, 0, m_lines.Count() - 1);
    while (line + 1 < m_lines.Count() && !m_lines[line + 1]->bParagraph)
        ++line;
    return IndexOf(line, m_lines[line]->chars.Count());
}

void IxMultiLineText::CharPosition(int index, int* line, int* column) const
{
    PositionOf(index, line, column);
    // A boundary at the end of a wrapped line: the character starts the next.
    if (*line + 1 < m_lines.Count() && *column >= m_lines[*line]->chars.Count()) {
        ++*line;
        *column = 0;
    }
}

// Zero when the table is empty.
int IxMultiLineText::WidestLine() const
{
    int widest = 0;
    for (int i = 0; i < m_lines.Count(); ++i)
        widest = std::max(widest, m_lines[i]->nWidth);
    return widest;
}

// ---------------------------------------------------------------------------
// Text, insertion and deletion

void IxMultiLineText::SetText(LPCWSTR text, int count)
{
    // -1 in the caret and anchor fields means "none". Composition and scroll offsets are also
    // reset for the new text.
    Clear();
    m_nCaretLine = m_nCaretColumn = m_nAnchorLine = m_nAnchorColumn = -1;
    m_nComposition = 0;
    m_nOffsetX = m_nOffsetY = 0;
    // Null text is taken as empty and a negative count as zero.
    Break(0, text, text ? std::max(count, 0) : 0);
    IxKernel* kernel = IxGetKernel();
    // The caret is placed at the start only when this control has focus and its caret is shown.
    if (kernel && kernel->GetFocus() == this && HasFlag(IXF_CARETSHOWN)) {
        m_nCaretLine = m_nCaretColumn = 0;
        PlaceCaret();
    }
    Redraw();
    UpdateScrollBars(TRUE, TRUE);
}

void IxMultiLineText::InsertAtCaret(LPCWSTR text, int count)
{
    // An empty table gets one paragraph line so there is somewhere to insert.
    if (m_lines.Count() == 0) {
        Line* line = NewLine(TRUE);
        if (!line || !m_lines.Add(line)) {
            delete line;
            return;
        }
    }
    int lineIndex = std::clamp(m_nCaretLine, 0, m_lines.Count() - 1);
    int column = std::clamp(m_nCaretColumn, 0, m_lines[lineIndex]->chars.Count());
    Line* line = m_lines[lineIndex];
    // The rest of the line is held aside and follows the last piece.
    Line* rest = NewLine(FALSE);
    if (!rest)
        return;
    // Column was clamped above, so the split point always lies within the line.
    MoveTail(line, column, rest, 0);
    const int firstEdited = lineIndex;
    int start = 0;
    // i runs up to count so the last piece, after the final break, is written too. Each break adds
    // a new paragraph line after the current one. Typing "x\ny" in "ab|cd" gives "abx" and "ycd".
    for (int i = 0; i <= count; ++i) {
        if (i < count && !IsBreak(text[i]))
            continue;
        InsertChars(line, line->chars.Count(), text + start, i - start);
        if (i == count)
            break;
        if (text[i] == u'\r' && i + 1 < count && text[i + 1] == u'\n')
            ++i;
        Line* next = NewLine(TRUE);
        if (!next || !m_lines.Insert(lineIndex + 1, &next, 1)) {
            delete next;
            break;
        }
        ++lineIndex;
        line = next;
        start = i + 1;
    }
    // The caret is measured before the held-aside rest is appended, so it ends right after the
    // inserted text.
    const int caret = IndexOf(lineIndex, line->chars.Count());
    MoveHead(rest, rest->chars.Count(), line);
    delete rest;
    // Reflow returns the paragraph's first line, so the loop then continues with the paragraph
    // before it. Every edited paragraph is rebalanced, from last to first.
    if (WrapMode() == WRAP_CHAR) {
        for (int i = lineIndex; i >= firstEdited; --i) {
            const int first = Reflow(i);
            i = first;
        }
    }
    PositionOf(caret, &m_nCaretLine, &m_nCaretColumn);
}

void IxMultiLineText::DeleteRange(int line1, int col1, int line2, int col2)
{
    if (m_lines.Count() == 0)
        return;
    // line2 is kept no earlier than line1. A reversed column pair on one line becomes a zero count
    // in RemoveChars.
    line1 = std::clamp(line1, 0, m_lines.Count() - 1);
    line2 = std::clamp(line2, line1, m_lines.Count() - 1);
    col1 = std::clamp(col1, 0, m_lines[line1]->chars.Count());
    col2 = std::clamp(col2, 0, m_lines[line2]->chars.Count());
    // After the delete the caret goes to the start of the range.
    const int caret = IndexOf(line1, col1);
    Line* first = m_lines[line1];
    if (line1 == line2) {
        RemoveChars(first, col1, col2 - col1);
    } else {
        // Across lines, the text after col2 on the last line joins the first line, and the lines
        // from line1+1 to line2 are freed.
        RemoveChars(first, col1, first->chars.Count() - col1);
        Line* last = m_lines[line2];
        RemoveChars(last, 0, col2);
        MoveTail(last, 0, first, first->chars.Count());
        for (int i = line2; i > line1; --i) {
            delete m_lines[i];
            m_lines.RemoveAt(i);
        }
    }
    // An emptied continuation line goes (the paragraph's text moved on).
    if (first->chars.Count() == 0 && !first->bParagraph && m_lines.Count() > 1) {
        delete first;
        m_lines.RemoveAt(line1);
        line1 = std::max(line1 - 1, 0);
    }
    // In modes other than character wrap this only finds the paragraph start.
    Reflow(std::min(line1, m_lines.Count() - 1));
    PositionOf(caret, &m_nCaretLine, &m_nCaretColumn);
}

BOOL IxMultiLineText::GetSelection(int* l1, int* c1, int* l2, int* c2) const
{
    if (!HasSelection()) {
        *l1 = *l2 = m_nCaretLine;
        *c1 = *c2 = m_nCaretColumn;
        return FALSE;
    }
    // Orders caret and anchor so that (l1,c1) comes first. Without a selection both ends are the
    // caret and the result is FALSE.
    const bool caretFirst
        = m_nCaretLine < m_nAnchorLine || (m_nCaretLine == m_nAnchorLine && m_nCaretColumn < m_nAnchorColumn);
    *l1 = caretFirst ? m_nCaretLine : m_nAnchorLine;
    *c1 = caretFirst ? m_nCaretColumn : m_nAnchorColumn;
    *l2 = caretFirst ? m_nAnchorLine : m_nCaretLine;
    *c2 = caretFirst ? m_nAnchorColumn : m_nCaretColumn;
    return TRUE;
}

BOOL IxMultiLineText::HasSelection() const
{
    // A selection needs both ends set and at different places.
    return m_nAnchorLine >= 0 && m_nCaretLine >= 0
        && (m_nAnchorLine != m_nCaretLine || m_nAnchorColumn != m_nCaretColumn);
}

void IxMultiLineText::DeleteSelection()
{
    int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
    if (!GetSelection(&l1, &c1, &l2, &c2))
        return;
    // DeleteRange leaves the caret at the selection's start, and the anchor is cleared after.
    DeleteRange(l1, c1, l2, c2);
    m_nAnchorLine = m_nAnchorColumn = -1;
}

void IxMultiLineText::InsertText(int line, int column, LPCWSTR text, int count)
{
    if (!text || count <= 0)
        return;
    // An existing caret is kept in place relative to the text. One at or after the insertion point
    // moves by the inserted length: a caret at 10 with 3 characters inserted at 4 goes to 13.
    const int caret = m_nCaretLine >= 0 ? IndexOf(m_nCaretLine, m_nCaretColumn) : -1;
    int at = 0;
    // A line out of range means appending at the end of the text.
    if (line < 0 || line >= m_lines.Count()) {
        line = std::max(m_lines.Count() - 1, 0);
        column = m_lines.Count() > 0 ? m_lines[line]->chars.Count() : 0;
    }
    at = IndexOf(line, column);
    m_nCaretLine = line;
    m_nCaretColumn = column;
    InsertAtCaret(text, count);
    const int after = IndexOf(m_nCaretLine, m_nCaretColumn);
    if (caret >= 0)
        PositionOf(caret >= at ? caret + (after - at) : caret, &m_nCaretLine, &m_nCaretColumn);
    else
        m_nCaretLine = m_nCaretColumn = -1;
    m_nAnchorLine = m_nAnchorColumn = -1;
    // With IXF_VEND the view scrolls so the last line sits at the bottom: 30 lines, 10 visible and
    // a height of 16 give 320. EnsureMetrics runs first because the line height may still be -1.
    if (HasFlag(IXF_VEND)) {
        EnsureMetrics();
        m_nOffsetY = std::max(m_lines.Count() - VisibleLines(), 0) * m_nLineHeight;
    }
    Redraw();
    UpdateScrollBars(TRUE, TRUE);
}

void IxMultiLineText::Changed()
{
    Redraw();
    PlaceCaret();
    UpdateScrollBars(TRUE, TRUE);
    // Each change posts AEV_CLICK with the control's id.
    PostElementNotify(this, m_nId, AEV_CLICK, 0);
}

int IxMultiLineText::TakeTextInput(const IxTextInput* input)
{
    // Returns 0 for input that is ignored and 1 for input that is applied.
    if (!input || HasFlag(IXF_READONLY) || input->kind == IxTextInput::None || input->kind == IxTextInput::Command)
        return 0;
    const int count = input->text ? std::max(input->length, 0) : 0;
    // A missing or stale caret is brought into the table, or to (0,0) when there are no lines.
    if (m_nCaretLine < 0)
        m_nCaretLine = m_nCaretColumn = 0;
    if (m_lines.Count() > 0) {
        m_nCaretLine = std::clamp(m_nCaretLine, 0, m_lines.Count() - 1);
        m_nCaretColumn = std::clamp(m_nCaretColumn, 0, m_lines[m_nCaretLine]->chars.Count());
    } else {
        m_nCaretLine = m_nCaretColumn = 0;
    }
    switch (input->kind) {
    case IxTextInput::ReplaceComposing: {
        // Writes over the characters from the caret on; those beyond the end
        // of the paragraph go in as new characters.
        const int caret = IndexOf(m_nCaretLine, m_nCaretColumn);
        // over is how many existing characters are overwritten, limited to the rest of the
        // paragraph. With the caret at 5, the paragraph end at 7 and 4 characters, two are
        // overwritten and two are inserted.
        const int over = m_lines.Count() > 0 ? std::min(count, ParagraphEnd(m_nCaretLine) - caret) : 0;
        if (std::any_of(input->text, input->text + count, IsBreak)) {
            // Line breaks are never stored in a line: the run is replaced
            // as an insertion, which breaks the lines.
            int line = 0, column = 0;
            // The overwritten run is deleted and the whole input is inserted in its place. The
            // caret then returns to the run's start.
            PositionOf(caret + over, &line, &column);
            DeleteRange(m_nCaretLine, m_nCaretColumn, line, column);
            InsertAtCaret(input->text, count);
            PositionOf(caret, &m_nCaretLine, &m_nCaretColumn);
            break;
        }
        IxTextMeasure measure(m_nFont);
        for (int i = 0; i < over; ++i) {
            int lineIndex = 0, column = 0;
            // CharPosition gives the line that really holds the character, even at a wrapped
            // boundary.
            CharPosition(caret + i, &lineIndex, &column);
            Line* line = m_lines[lineIndex];
            line->nWidth -= line->advances[column];
            line->chars[column] = input->text[i];
            line->advances[column] = measure.Width(input->text[i]) + m_nSpacing;
            line->nWidth += line->advances[column];
        }
        // The characters past the paragraph end go in right after the overwritten ones.
        if (count > over) {
            PositionOf(caret + over, &m_nCaretLine, &m_nCaretColumn);
            InsertAtCaret(input->text + over, count - over);
        } else if (m_lines.Count() > 0) {
            // The new glyph widths may overflow or free room, so character-wrap lines are
            // rebalanced.
            Reflow(m_nCaretLine);
        }
        PositionOf(caret, &m_nCaretLine, &m_nCaretColumn);
        break;
    }
    // Deletes the m_nComposition characters that start at the caret.
    case IxTextInput::RemoveComposing: {
        if (m_lines.Count() > 0) {
            const int caret = IndexOf(m_nCaretLine, m_nCaretColumn);
            int line = 0, column = 0;
            PositionOf(caret + m_nComposition, &line, &column);
            DeleteRange(m_nCaretLine, m_nCaretColumn, line, column);
        }
        m_nComposition = 0;
        break;
    }
    default: {
        // A selection is deleted first. Then, up to the rest of the paragraph, input->replace
        // characters after the caret are removed before the text goes in.
        DeleteSelection();
        const int caret = IndexOf(m_nCaretLine, m_nCaretColumn);
        if (input->replace > 0 && m_lines.Count() > 0) {
            // At most the rest of the paragraph is replaced.
            int line = 0, column = 0;
            PositionOf(caret + std::min(input->replace, ParagraphEnd(m_nCaretLine) - caret), &line, &column);
            DeleteRange(m_nCaretLine, m_nCaretColumn, line, column);
        }
        InsertAtCaret(input->text, count);
        // Plain and committed text leave the caret after the insert. Other kinds keep it at the
        // start and record the length as the composition for the next replace or removal.
        if (input->kind == IxTextInput::Plain || input->kind == IxTextInput::CommitComposing)
            m_nComposition = 0;
        else {
            PositionOf(caret, &m_nCaretLine, &m_nCaretColumn);
            m_nComposition = count;
        }
        break;
    }
    }
    // Any applied input ends the selection.
    m_nAnchorLine = m_nAnchorColumn = -1;
    Changed();
    return 1;
}
