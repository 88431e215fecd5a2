// The movie player's subtitle view: the captions of one track of a caption
// store shown in step with the play position, in whole seconds, over the
// multi-line text view (word-wrapped, no caret).
//
// Mode 0 shows the current caption alone. A caption of several lines
// spreads its time over its lines by their lengths, and the window follows
// the line of the moment when the caption is taller than the view. Mode 1
// lists the captions from the current one on until the view is full; the
// current caption is drawn in the highlight colour when one is set.
//
// A vertical scroll bar given to the view (IXP_SCROLLBARV; the view owns it)
// shows where the current line lies among the lines laid out: its range is
// the last line, its value the current line. Moving it shows the caption
// whose line it is moved to.
#pragma once

#include "Lib_cpp/controls/MultiLineText.h"
#include "Source/devices/media/IxCaptionStore.h"
#include "platform/gfx/Gdi.h"

#include <climits>
#include <vector>

class IxSubtitleView : public IxMultiLineText {
public:
    enum Mode : int { MODE_CAPTION = 0, MODE_LIST = 1 };

    IxSubtitleView(int lineGap, int left, int top, int right, int bottom, int outlineWidth, COLORREF outlineColour);

    // The track shown (not owned; null shows nothing). Clears the layout.
    void SetTrack(const IxCaptionTrack* track);
    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    // The last second of the last caption (the movie's length).
    void SetEndSecond(int second) { m_nEndSecond = second; }
    // Colour of the current caption in mode 1; CLR_INVALID: none.
    void SetCurrentColour(COLORREF colour) { m_crCurrent = colour; }
    // Shows the captions at the play position.
    void Show(int second);

    // A click notice of the scroll bar: shows the caption at its position.
    int OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin) override;

    // The layout, for the owner and the tests.
    int CurrentCaption() const { return m_nCaption; }
    int CurrentLine() const { return m_nCurrentLine; }
    int FirstVisibleLine() const { return m_nFirstVisible; }
    // The second at which a line becomes current, and whether it begins a
    // caption; the caption a line belongs to (mode 1).
    int LineStart(int line) const { return m_lineTable[static_cast<std::size_t>(line)].start; }
    bool LineBeginsCaption(int line) const { return m_lineTable[static_cast<std::size_t>(line)].begins; }
    int LineCaption(int line) const { return m_lineTable[static_cast<std::size_t>(line)].caption; }

private:
    struct LineInfo {
        int start = 0; // the second at which the line becomes current
        int end = 0;   // the second at which the next line does
        bool begins = false;
        int caption = -1;
    };

    void ClearLayout();
    // Lays out the caption at the second (in list mode, with the captions
    // after it while they fit); false when no caption holds the second.
    bool LayOutCaption(int second, bool list);
    // In list mode: scrolls the caption laid out into sight.
    void ScrollListToCaption();
    // Start and end seconds of a caption of the track.
    int CaptionStart(int index) const;
    int CaptionEnd(int index) const;
    // Appends a caption's lines to the text; answers their count.
    int AppendCaption(int index, bool first);
    // Spreads a caption's seconds over its lines [first, first + count).
    void TimeLines(int first, int count, int start, int end);
    // The line of the caption [first, last] current at the second.
    int LineAt(int first, int last, int second) const;
    // Moves the window so that the line is in it.
    void Follow(int line);
    // The scroll bar's range (the last line laid out, with the current line)
    // and its value (the current line, at most the last).
    void UpdateScrollRange();
    void UpdateScrollPosition();
    // Shows the caption that the line belongs to, from that line on.
    void ShowCaptionOfLine(int line);

    const IxCaptionTrack* m_pTrack = nullptr;
    int m_nMode = MODE_CAPTION;
    int m_nEndSecond = INT_MAX;
    COLORREF m_crCurrent = CLR_INVALID;
    std::vector<LineInfo> m_lineTable;
    int m_nCaption = -1;
    int m_nCaptionFirst = -1, m_nCaptionLast = -1;
    int m_nRangeStart = 0, m_nRangeEnd = -1; // empty: nothing laid out
    int m_nCurrentLine = -1;
    int m_nFirstVisible = 0;
};
