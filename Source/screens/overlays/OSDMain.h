// The on-screen display: a bar 800 x 90 at the top of the screen that shows
// the title bar of the source playing (its picture, the mute indicator and
// its text) over the navigation map for five seconds after a change, then
// hides itself. Its pages are the sources' title bars, each with the view id
// of its source's screen, so that the shell selects a page by the screen it
// runs. The AV-off bar is here; the sources' bars are in their own files;
// a camera's page has no area, so the bar never shows for it.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/OverlaySheet.h"

class COSDMain : public COverlaySheet {
public:
    COSDMain();

    // Creates the pages in their order.
    int OnCreate(const IxElementParams* params) override;
    // Listens to the master mute while attached.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The master mute with the map on screen shows the bar (its mute
    // indicator); then the overlay's own actions.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // Never at the start or a back, never without a page, never for a change
    // from the movie screen.
    BOOL AcceptsPage(int at, int page, int extra) const override;

protected:
    // The navigation state (a test answers for the shell).
    virtual int NaviState() const;

private:
    IxListenScope m_mute; // the master mute, from attach to detach
};

// The AV-off bar: the background, "AV OFF" and the mute indicator.
class COSDAVOffView : public IxView {
public:
    int OnCreate(const IxElementParams* params) override;
};
