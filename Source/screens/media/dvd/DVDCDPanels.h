// The audio CD page's panels, bound to the DVD model:
//
// - CCDInfoBar: the CD's top bar.
// - CCDControlPanel: the play page (3300): the album area with the level
//   meter and the album picture, mode, PIP, the track entry page, repeat,
//   scan, random, the transport, the scan, speed and repeat indicators, the
//   equaliser presets, the position and length texts and the progress bar.
// - CCDTrackEntryPanel: the track entry (3301): one field of two digits
//   (shown as "%02d", started anew after each enter); enter asks the deck
//   for that track.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ListeningElement.h"
#include "Source/screens/media/dvd/DVDVCDPanels.h"

class CCDInfoBar : public CDiscInfoBar {
public:
    CCDInfoBar();
};

class CCDControlPanel : public CDVDControlBar {
public:
    static constexpr int kMeterColumns = 14;
    static constexpr int kMeterIntervalMs = 150;
    using CDVDControlBar::CDVDControlBar;
    int OnCreate(const IxElementParams* params) override;
    void ShowScan(BOOL on);
    // The disc pages' level meter (10020 at 53, 127, 388 x 118) and the
    // transport row's end pieces, placed in a page.
    static void AddMeter(IxView* page);
    static void AddEndPieces(IxView* page);
};

class CCDTrackEntryPanel : public IxListening<IxView> {
public:
    explicit CCDTrackEntryPanel(CDVDModel* model);
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    int GetTrack() const { return m_nValue; }

private:
    void ShowField();

    IxRef<CDVDModel> m_pModel;
    int m_nValue = 1;
    BOOL m_bFresh = TRUE;
};
