// The VCD page's panels, bound to the DVD model:
//
// - CDiscInfoBar: the top bar of the VCD and CD pages (the disc's title,
//   the voice and mute symbols, the track number, the bit rate and the
//   position).
// - CVCDInfoBar: the VCD's bar.
// - CVCDControlPanel: the play page (3305): capture, mode, PIP, playback
//   control (PBC), repeat, previous, search, play and pause, next, and the
//   speed and repeat indicators with the equaliser presets.
// - CVCDControlPanel2: the PBC page (3306): back, PIP, PBC, the disc
//   menu's return, the transport and the number page.
// - CVCDNumberPanel: the number page (3307): back, the key that moves the
//   number pad to the other side of the picture, and the pad, whose digits
//   and enter go to the deck as they are pressed.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ListeningElement.h"
#include "Lib_cpp/core/Ref.h"
#include "Source/screens/media/dvd/DVDControlPanels.h"

class CDiscInfoBar : public CDVDStatusBar {
public:
    // title: the title picture's path; timeId: the id of the position text.
    CDiscInfoBar(const WCHAR* title, int timeId) : CDVDStatusBar(title), m_nTimeId(timeId) {}
    int OnCreate(const IxElementParams* params) override;

private:
    int m_nTimeId;
};

class CVCDInfoBar : public CDiscInfoBar {
public:
    CVCDInfoBar();
    int OnCreate(const IxElementParams* params) override;
};

class CVCDControlPanel : public CDVDControlBar {
public:
    using CDVDControlBar::CDVDControlBar;
    int OnCreate(const IxElementParams* params) override;
};

class CVCDControlPanel2 : public CDVDControlBar {
public:
    using CDVDControlBar::CDVDControlBar;
    int OnCreate(const IxElementParams* params) override;
};

class CVCDNumberPanel : public IxListening<IxView> {
public:
    explicit CVCDNumberPanel(CDVDModel* model);
    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    BOOL IsMoved() const { return m_bMoved; }
    // Places back, the move key and the pad for the layout flag.
    void PlaceParts();

private:
    IxRef<CDVDModel> m_pModel;
    BOOL m_bMoved = FALSE;
};
