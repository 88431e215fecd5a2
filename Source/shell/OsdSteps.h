// COsdSteps: the view center's steps over the on-screen-display layer over
// the navigation map (made for the layout, its page, the view it shows,
// closed) and over the colour-key page and cover (the page the map shows
// through; the full-screen cover of the display-off).
//
// The view center owns it and hands it out as Osd(); the layer itself is
// the screen state's, the cover's flag the power state's. The volume box's
// close stays the view center's own virtual step (the kernel application
// object refines it). User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class ViewCenter;
class COverlaySheet;

class COsdSteps {
public:
    explicit COsdSteps(ViewCenter& center) : m_center(center) {}
    COsdSteps(const COsdSteps&) = delete;
    COsdSteps& operator=(const COsdSteps&) = delete;

    // ---- The colour-key page and cover ----
    void ShowColorKeyPage(BOOL on);
    void ShowColorKeyCover();
    void RemoveColorKeyCover();
    BOOL IsColorKeyCoverUp() const;

    // ---- The OSD layer ----
    COverlaySheet* GetOsdLayer() const;
    // The layer made anew for the layout (Activity).
    void RebuildOsdLayer();
    // Makes the layer of the full-screen layout when there is none yet (the
    // navigation's first start comes before any layout of its own).
    void MakeLayerWhenMissing();
    int CloseOsdLayer();
    // The OSD layer's page for the at (recorded when not 0).
    void SetOsdPage(int at, ViewId view);
    // The view for the OSD: 3054 with AV off, else the newest media view,
    // else the default view for AV.
    ViewId ChooseOsdView(int at) const;

private:
    ViewCenter& m_center;
};
