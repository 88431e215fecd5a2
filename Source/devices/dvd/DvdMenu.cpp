/*
 * Drives the disc menu's highlight buttons. OnHighlight reads each highlight reply and moves the
 * highlight lane from the button count query to a walk of rectangle queries, one button at a time:
 * m_highlightIndex is the button being asked and m_highlightCount is how many the deck reported.
 * OnHighlightMode starts or drops that walk by the menu mode. Touch maps a screen point to the
 * first stored rectangle that holds it. Every status word is read through Word, which gives -1
 * while no status record exists.
 */
#include "Source/devices/dvd/DvdMenu.h"

#include "Source/devices/dvd/DvdLanes.h"
#include "Source/devices/dvd/ExDeviceDVD.h"

#include "platform/base/Debug.h"

namespace devices {

namespace {

constexpr DWORD kHighlightRepeatMs = 100;

} // namespace

int DvdMenu::Word(DvdWord word) const
{
    const DVDDeckStatus* status = m_link.Replies().Status();
    // -1 stands for an unknown word when no status record exists yet.
    return status ? (*status)[word] : -1;
}

void DvdMenu::Forget()
{
    m_highlightIndex = 0;
    m_highlightCount = 0;
}

void DvdMenu::AskButtons()
{
    NKDbgPrintfW(u"HighlightCountSend  2 \n\r");
    m_link.QueryHighlightCount();
    // The lane waits on HighlightSent and keeps QueryButtons as the action to repeat every 100 ms
    // if the reply does not come.
    m_lanes.highlight.Retry(DvdAction::HighlightSent, DvdAction::QueryButtons, kHighlightRepeatMs, 0);
}

void DvdMenu::AskButtonRect()
{
    // Once every counted button has been asked for, the lane is emptied and the walk ends. A count
    // of 0 ends it at once.
    if (m_highlightIndex >= m_highlightCount) {
        m_lanes.highlight = DvdLane{};
        return;
    }
    NKDbgPrintfW(u"HighlightPositionSend  5 \n\r");
    // The deck numbers buttons from 1, so index 0 asks for button 1.
    m_link.QueryHighlightRect(m_highlightIndex + 1);
    m_lanes.highlight.Retry(DvdAction::HighlightSent, DvdAction::QueryButtonRect, kHighlightRepeatMs, 0);
}

void DvdMenu::OnHighlight()
{
    // True while a highlight query is sent and not yet answered. OnHighlight uses it to tell
    // whether the lane's repeat action belongs to button work.
    const bool waiting = m_lanes.highlight.action == static_cast<int>(DvdAction::HighlightSent);
    switch (m_link.Replies().Parameter(0)) {
    case 0:
        // Selector 0: the deck reports buttons, so the count is asked again. When it reports none,
        // any button work still in the lane, waiting or sent, is dropped.
        if (Word(DvdWord::HighlightButtons) != 0) {
            NKDbgPrintfW(u"HighlightCountSend  1 \n\r");
            m_lanes.highlight.action = static_cast<int>(DvdAction::QueryButtons);
        } else if (m_lanes.highlight.action == static_cast<int>(DvdAction::QueryButtons)
                   || m_lanes.highlight.action == static_cast<int>(DvdAction::QueryButtonRect)
                   || (waiting
                       && (m_lanes.highlight.repeat == static_cast<int>(DvdAction::QueryButtons)
                           || m_lanes.highlight.repeat == static_cast<int>(DvdAction::QueryButtonRect)))) {
            NKDbgPrintfW(u"CleanRetryHighlight  1 \n\r");
            m_lanes.highlight = DvdLane{};
        }
        // The mode is asked after every selector-0 reply, whatever the button count.
        m_link.QueryHighlightMode();
        break;
    case 1:
        // Selector 1 gives the number of positions: a positive count restarts the rectangle walk
        // at button 1.
        if (Word(DvdWord::HighlightPositions) > 0) {
            m_lanes.highlight = DvdLane{};
            m_lanes.highlight.action = static_cast<int>(DvdAction::QueryButtonRect);
            m_highlightIndex = 0;
            m_highlightCount = Word(DvdWord::HighlightPositions);
        } else {
            m_lanes.highlight = DvdLane{};
        }
        break;
    case 2: {
        const int stored = static_cast<int>(m_link.Replies().Status()->highlights.size());
        // Selector 2 has stored one rectangle. The walk moves to the next button while fewer
        // rectangles are kept than counted. Otherwise it stops and takes the latest count.
        if (m_highlightCount > stored) {
            ++m_highlightIndex;
            m_lanes.highlight = DvdLane{};
            m_lanes.highlight.action = static_cast<int>(DvdAction::QueryButtonRect);
        } else {
            m_lanes.highlight = DvdLane{};
            m_highlightIndex = 0;
            m_highlightCount = Word(DvdWord::HighlightPositions);
        }
        break;
    }
    default:
        break;
    }
}

void DvdMenu::OnHighlightMode()
{
    // A mode reply answers the setup lane's query, so that lane is freed whatever the mode.
    m_lanes.setup = DvdLane{};
    const int mode = Word(DvdWord::HighlightMode);
    // Modes 1 and 2 ask for buttons only on a DVD-Video disc that reports buttons. Mode 0 ends any
    // highlight work.
    if ((mode == 1 || mode == 2) && Word(DvdWord::DiscType) == static_cast<int>(DvdDisc::Video)) {
        if (Word(DvdWord::HighlightButtons) != 0) {
            NKDbgPrintfW(u"HighlightCountSend  3 \n\r");
            m_lanes.highlight.action = static_cast<int>(DvdAction::QueryButtons);
        }
    } else if (mode == 0) {
        NKDbgPrintfW(u"CleanRetryHighlight  2 \n\r");
        m_lanes.highlight = DvdLane{};
    }
}

void DvdMenu::Touch(LPARAM value)
{
    const DVDDeckStatus* status = m_link.Replies().Status();
    // Touches are ignored unless the menu mode is positive.
    if (!status || Word(DvdWord::HighlightMode) <= 0)
        return;
    // The point packs x in the high 16 bits and y in the low ones: 0x00640032 gives x 100, y 50.
    const int x = static_cast<int>((value >> 16) & 0xFFFF);
    const int y = static_cast<int>(value & 0xFFFF);
    for (std::size_t i = 0; i < status->highlights.size(); ++i) {
        const RECT& r = status->highlights[i];
        // Edges count as inside, and the first rectangle that holds the point wins.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
            m_link.SelectMenuButton(static_cast<int>(i) + 1);
            return;
        }
    }
}

} // namespace devices
