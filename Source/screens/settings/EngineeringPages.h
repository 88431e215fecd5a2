// The engineering screen's pages (EngineeringMode.h) and their title bar.
// Every page is a full screen over the dark page fill with the title bar
// at the top (the multimedia top bar with the page's own title picture)
// and the engineering background below it; each page adds its buttons.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

// The bar at the top of a page (0, 0, 800 x 75): the top bar's picture and
// the page's title picture at its left.
class CEngineeringTitleBar : public IxView {
public:
    // title: a full unit path (the text outlives the bar).
    explicit CEngineeringTitleBar(const WCHAR* title) : m_title(title) {}
    int OnCreate(const IxElementParams* params) override;

private:
    const WCHAR* m_title;
};

// What every page has: the fill, the title bar and the background.
class CEngineeringPage : public IxView {
public:
    // Builds the frame, then the page's own elements.
    int OnCreate(const IxElementParams* params) override;

protected:
    explicit CEngineeringPage(const WCHAR* title) : m_title(title) {}
    virtual void AddElements() = 0;

private:
    const WCHAR* m_title;
};

// The menu (13330): close, the four commands and the two switches with
// their states written beside them (from the screen's flags).
class CEngineeringMenuPage : public CEngineeringPage {
public:
    CEngineeringMenuPage();

    // The switches' state texts, repainted.
    void ShowParkCheck(BOOL off);
    void ShowNaviDr(BOOL off);

private:
    void AddElements() override;
};

// The audio levels (13331): back to the menu and six buttons that only
// show their press.
class CEngineeringAudioLevelPage : public CEngineeringPage {
public:
    CEngineeringAudioLevelPage();

private:
    void AddElements() override;
};
