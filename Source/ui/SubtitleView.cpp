/*
 * Lays out and times the captions of a caption track in the multi-line text view and picks the
 * line current at a play second. Show keeps the layout while the second stays inside the laid-out
 * caption; otherwise LayOutCaption clears everything and appends the found caption, plus the
 * following ones in list mode, while AppendCaption fills the line table and TimeLines gives each
 * line its seconds. LineAt, Follow and ScrollListToCaption then choose the current line and
 * window, and the scroll bar mirrors both; a click on the bar returns through ShowCaptionOfLine to
 * Show.
 */
#include "Source/ui/SubtitleView.h"

#include "Lib_cpp/controls/SliderBar.h"
#include "Lib_cpp/kernel/Kernel.h"

#include <algorithm>
#include <cstdint>
#include <string>

IxSubtitleView::IxSubtitleView(int lineGap, int left, int top, int right, int bottom, int outlineWidth,
                               COLORREF outlineColour)
    : IxMultiLineText(lineGap, 0, -1, -1, left, top, right, bottom, outlineWidth, outlineColour)
{
    SetStyle(IXMLS_WORDWRAP | IXMLS_NOCARET | IXMLS_NOSCROLLBARS);
}

void IxSubtitleView::SetTrack(const IxCaptionTrack* track)
{
    m_pTrack = track;
    ClearLayout();
}

void IxSubtitleView::SetMode(int mode)
{
    // Any value but MODE_LIST becomes MODE_CAPTION; an unchanged mode keeps the layout, a new one
    // clears it so the next Show lays out again.
    const int wanted = mode == MODE_LIST ? MODE_LIST : MODE_CAPTION;
    if (wanted == m_nMode)
        return;
    m_nMode = wanted;
    ClearLayout();
}

void IxSubtitleView::ClearLayout()
{
    m_lineTable.clear();
    // An end below the start makes the range empty, so nothing counts as laid out.
    m_nCaption = m_nCaptionFirst = m_nCaptionLast = -1;
    m_nRangeStart = 0;
    m_nRangeEnd = -1;
    m_nCurrentLine = -1;
    m_nFirstVisible = 0;
    SetHighlight(-1, -1, 0);
    SetText(u"", 0);
    UpdateScrollRange();
    Redraw();
}

int IxSubtitleView::CaptionStart(int index) const
{
    // Caption 0 is timed from second 0, so its first line is current from the movie's start.
    return index == 0 ? 0 : m_pTrack->cues[static_cast<std::size_t>(index)].start;
}

int IxSubtitleView::CaptionEnd(int index) const
{
    const auto next = static_cast<std::size_t>(index) + 1;
    // Example: with cues starting at 5 and 12, caption 0 ends at 11; the last caption ends at
    // m_nEndSecond.
    return next < m_pTrack->cues.size() ? m_pTrack->cues[next].start - 1 : m_nEndSecond;
}

int IxSubtitleView::AppendCaption(int index, bool first)
{
    const std::u16string& text = m_pTrack->cues[static_cast<std::size_t>(index)].text;
    const int before = first ? 0 : LineCount();
    if (first) {
        SetText(text.c_str(), static_cast<int>(text.size()));
    } else {
        // The newline makes the appended caption start a line of its own, so no line mixes two
        // captions.
        const std::u16string joined = u"\n" + text;
        InsertText(-1, 0, joined.c_str(), static_cast<int>(joined.size()));
    }
    const int count = LineCount() - before;
    // The table grows to the whole text's line count; only the new lines are filled, the first of
    // them marked as beginning its caption.
    m_lineTable.resize(static_cast<std::size_t>(LineCount()));
    for (int i = before; i < LineCount(); ++i) {
        LineInfo& info = m_lineTable[static_cast<std::size_t>(i)];
        info.begins = i == before;
        info.caption = index;
    }
    TimeLines(before, count, CaptionStart(index), CaptionEnd(index));
    return count;
}

// Each line gets the caption's duration in proportion to its characters
// plus one, rounded half up; the last line ends with the caption.
void IxSubtitleView::TimeLines(int first, int count, int start, int end)
{
    if (count <= 0)
        return;
    const std::int64_t duration = std::max<std::int64_t>(static_cast<std::int64_t>(end) - start, 0);
    std::int64_t total = count;
    for (int i = first; i < first + count; ++i)
        total += GetLine(i).chars.Count();
    std::int64_t previous = start;
    for (int i = first; i < first + count; ++i) {
        LineInfo& info = m_lineTable[static_cast<std::size_t>(i)];
        // Example: seconds 0 to 10 over lines of 3 and 5 characters: total is 2 + 8 = 10, the
        // first share is (10 * 4 + 5) / 10 = 4, so the lines hold 0-4 and 4-10.
        const std::int64_t share = (duration * (GetLine(i).chars.Count() + 1) + total / 2) / total;
        // The last line takes the caption's end outright, so rounding leaves no gap or overshoot
        // there.
        const std::int64_t lineEnd = i == first + count - 1 ? end : std::min<std::int64_t>(previous + share, end);
        info.start = static_cast<int>(previous);
        info.end = static_cast<int>(lineEnd);
        previous = lineEnd;
    }
}

int IxSubtitleView::LineAt(int first, int last, int second) const
{
    // The first line whose end lies after the second; when none does, the caption's last line
    // stays current.
    for (int i = first; i < last; ++i)
        if (second < m_lineTable[static_cast<std::size_t>(i)].end)
            return i;
    return last;
}

void IxSubtitleView::Follow(int line)
{
    const int visible = VisibleLines();
    int firstVisible = m_nFirstVisible;
    if (line < firstVisible)
        firstVisible = line;
    else if (line >= firstVisible + visible)
        firstVisible = line - visible + 1;
    firstVisible = std::clamp(firstVisible, 0, std::max(LineCount() - 1, 0));
    if (firstVisible != m_nFirstVisible) {
        m_nFirstVisible = firstVisible;
        ScrollToLine(firstVisible);
    }
}

// The laid-out caption holds from its own start (a seek back before the
// first caption clears it) to its end.
void IxSubtitleView::Show(int second)
{
    const bool list = m_nMode == MODE_LIST;
    const bool inside = m_nCaption >= 0 && second >= m_pTrack->cues[static_cast<std::size_t>(m_nCaption)].start
        && second <= m_nRangeEnd;
    // Outside the laid-out caption the layout is rebuilt; when no caption holds the second the
    // view stays cleared.
    if (!inside && !LayOutCaption(second, list))
        return;
    // A found caption without lines leaves nothing to mark current.
    if (m_nCaptionFirst < 0)
        return;
    m_nCurrentLine = LineAt(m_nCaptionFirst, m_nCaptionLast, second);
    if (list)
        ScrollListToCaption();
    else
        Follow(m_nCurrentLine);
    UpdateScrollPosition();
}

bool IxSubtitleView::LayOutCaption(int second, bool list)
{
    ClearLayout();
    const int index = m_pTrack ? FindCaption(*m_pTrack, second) : -1;
    if (index < 0)
        return false;
    m_nCaption = index;
    const int count = AppendCaption(index, true);
    if (list) {
        const int visible = VisibleLines();
        const int cues = static_cast<int>(m_pTrack->cues.size());
        // Following captions are appended while the text has fewer lines than the view shows, so
        // the last one may run past the bottom.
        for (int next = index + 1; next < cues && LineCount() < visible; ++next)
            AppendCaption(next, false);
    }
    m_nRangeStart = CaptionStart(index);
    m_nRangeEnd = CaptionEnd(index);
    // The current caption was appended first into cleared text, so its lines are 0 to count - 1.
    m_nCaptionFirst = count > 0 ? 0 : -1;
    m_nCaptionLast = count - 1;
    if (list && count > 0 && m_crCurrent != CLR_INVALID)
        SetHighlight(m_nCaptionFirst, m_nCaptionLast, m_crCurrent);
    UpdateScrollRange();
    Redraw();
    return true;
}

void IxSubtitleView::ScrollListToCaption()
{
    const int visible = VisibleLines();
    const bool shown = m_nCaptionFirst >= m_nFirstVisible && m_nCaptionLast < m_nFirstVisible + visible;
    if (shown)
        return;
    // A caption that fits is scrolled to its top; a taller one lets the window follow the current
    // line.
    if (m_nCaptionLast - m_nCaptionFirst + 1 <= visible) {
        m_nFirstVisible = m_nCaptionFirst;
        ScrollToLine(m_nFirstVisible);
        return;
    }
    Follow(m_nCurrentLine);
}

void IxSubtitleView::UpdateScrollRange()
{
    if (IxSliderBar* bar = GetVerticalBar()) {
        const int last = std::max(LineCount() - 1, 0);
        const int current = std::clamp(m_nCurrentLine, 0, last);
        // Range and value share one word: the last line in the low 16 bits, the current line
        // above; e.g. last 9 and current 3 give 9 + 3 * 65536.
        bar->SetProperty(IXP_SLIDERRANGEVALUE, static_cast<LPARAM>((last & 0xFFFF) | (current << 16)));
    }
}

void IxSubtitleView::UpdateScrollPosition()
{
    if (IxSliderBar* bar = GetVerticalBar())
        bar->SetProperty(IXP_SLIDERVALUE, std::clamp(m_nCurrentLine, 0, std::max(LineCount() - 1, 0)));
}

int IxSubtitleView::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    const auto* notice = reinterpret_cast<const IxNoticeRecord*>(data);
    IxSliderBar* bar = GetVerticalBar();
    // Only a click notice of the view's own vertical bar is taken here and answered with 1; all
    // others go to the base.
    if (kind == IXCN_NOTICE && notice && IxActionKind(notice->dwWord) == AEV_CLICK && bar && sender == bar) {
        ShowCaptionOfLine(bar->Query(IXQ_SLIDERVALUE, nullptr));
        return 1;
    }
    return IxMultiLineText::OnChildNotify(kind, data, sender, origin);
}

// A line's own start, but never before its caption's cue (the first
// caption's lines are timed from 0, where no caption is current yet).
void IxSubtitleView::ShowCaptionOfLine(int line)
{
    // Slider values outside the laid-out lines, or lines with no caption, are ignored.
    if (!m_pTrack || line < 0 || line >= static_cast<int>(m_lineTable.size()))
        return;
    const LineInfo& info = m_lineTable[static_cast<std::size_t>(line)];
    if (info.caption < 0)
        return;
    Show(std::max(info.start, m_pTrack->cues[static_cast<std::size_t>(info.caption)].start));
}
