// The control pages of the DVD video page, bound to the DVD model:
//
// - CDVDInfoBar: the top bar (the DVD title, the voice and mute symbols,
//   the title/chapter counter, the track number and the position).
// - CDVDControlBar: what the two control panels share: the top bar and the
//   counter, the right column, the search-speed indicator (x4 and x32 each
//   way, hidden in normal play), the repeat indicator (chapter or title)
//   and the equaliser preset panel.
// - CDVDControlPanel: the first page's bar (12710): capture, mode, PIP,
//   title and root menu, information, the cursor page, previous, search,
//   play and pause, next and the second page.
// - CDVDControlPanel2: the second page (3306): back, the number entry,
//   chapter and title repeat (a second press goes back to normal play),
//   audio stream, subtitle, return and angle.
// - CDVDPlayPanel: the play page's panel (3305): the "show all" key over
//   the video; the bar (12710) comes with it and goes each time the panel
//   shows.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ListeningElement.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDStatusBar.h"

#include <cstddef>

class CDVDModel;

// A button of a page: its place and its picture (two frames: normal,
// pressed) under "\\NAND\\Wren\\Images\\DVD\\".
struct DvdButton {
    int x, y, width, height;
    const WCHAR* file;
    int id;
};

// The file's path in "\\NAND\\Wren\\Images\\DVD\\".
IxString DvdImagePath(const WCHAR* file);
void AddDvdButtons(IxView* view, const DvdButton* rows, int count);
template <std::size_t N> void AddDvdButtons(IxView* view, const DvdButton (&rows)[N])
{
    AddDvdButtons(view, rows, static_cast<int>(N));
}
// The disc pages' play keys along the bottom strip: previous, search
// backward, pause, play, search forward, next.
void AddDvdTransport(IxView* view);

// "%d/%d" of the current number and the count: a current number above the
// count, and any negative value, show as 0.
IxString DvdCounterText(int current, int count);

class CDVDInfoBar : public CDVDStatusBar {
public:
    int OnCreate(const IxElementParams* params) override;
};

class CDVDControlBar : public IxListening<IxView> {
public:
    explicit CDVDControlBar(CDVDModel* model);
    ~CDVDControlBar() override;

    // The counter from the deck's title/chapter status.
    void ShowCounter();
    void SetCounter(const IxString& text);
    // step: the deck's search step (0: normal play, hidden).
    void ShowSpeed(int step);
    // frame: 0 chapter, 1 title, -1 hidden.
    void ShowRepeat(int frame);

protected:
    // The top bar, the counter and the right column.
    void AddTop();
    // Another disc's top bar (the panel takes it) and the right column.
    void AddTop(IxView* bar);
    // The capture key (hidden without room on the disk for a picture).
    void AddCaptureKey();
    // The speed and repeat indicators and the equaliser presets.
    void AddIndicators();
    // The same with the repeat indicator's pictures of another disc.
    void AddIndicators(const WCHAR* const* repeatFrames, int repeatCount);
    CDVDModel* Model() const { return m_pModel; }

private:
    IxRef<CDVDModel> m_pModel;
};

class CDVDControlPanel : public CDVDControlBar {
public:
    using CDVDControlBar::CDVDControlBar;
    int OnCreate(const IxElementParams* params) override;
};

class CDVDControlPanel2 : public CDVDControlBar {
public:
    explicit CDVDControlPanel2(CDVDModel* model);
    int OnCreate(const IxElementParams* params) override;
    // 12624 and 12625: title and chapter repeat, each a toggle.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
};

class CDVDPlayPanel : public IxView {
public:
    // bar: the control bar (the panel takes it).
    explicit CDVDPlayPanel(CDVDControlPanel* bar) : m_pBar(bar) {}
    ~CDVDPlayPanel() override;
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;

private:
    CDVDControlPanel* m_pBar;
};
