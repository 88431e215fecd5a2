// The picture-in-picture layer: the panel 400 x 480 at the right half of
// the screen that shows the playing source beside the navigation map. Its
// pages are the sources' PIP screens, each with the view id of its
// source's full screen, so that the shell selects a page by the screen
// that plays; the "Main Off" page stands for audio and video off. It never
// hides by itself: the shell shows and hides it.
//
// The PIP screens belong to their screen libraries, which list them in
// tables of their own (a row per page: the view id and the factory); the
// layer makes, in its fixed order, the page of every id a table has.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/base/ScreenTable.h"
#include "Source/ui/OverlaySheet.h"

#include <span>

class CPIPMain : public COverlaySheet {
public:
    explicit CPIPMain(std::span<const CScreenTable> pages);

    // Creates the pages in their order.
    int OnCreate(const IxElementParams* params) override;
    // Every page may show.
    BOOL AcceptsPage(int at, int page, int extra) const override;
    // A page holds its source's picture in its box while it is active:
    // under a main screen (the map left by any way) the page is let go, so
    // that the source's picture goes back to its whole screen. It stays
    // parked until the layer, free to show again, is set to its next page
    // (the shell sets it once the map stands in the main screen's place),
    // so that it takes the picture after that screen gave it back. A page
    // asked for meanwhile is parked in its stead.
    void SetSuppressed(BOOL on) override;
    void SetPage(int at, int page, int extra) override;

    // The page ids in the order the layer creates them.
    static std::span<const int> PageOrder();

private:
    IxElement* MakePage(int id) const;

    std::span<const CScreenTable> m_pages;
    // The page let go under a main screen, until the layer's next page; 0
    // when none.
    int m_nParkedPage = 0;
};

// The page shown while audio and video are off beside the map: a green
// panel with "Main Off" scrolling through it.
class CPIPAVOffView : public IxView {
public:
    int OnCreate(const IxElementParams* params) override;

    static constexpr COLORREF kBackground = 0x00FF00;
};
