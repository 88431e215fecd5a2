// CKernelViewCatalog: the kernel application object's view catalog. The
// history records a DVD screen as the DVD's main screen and leaves out the
// iPod's players, the settings, the dual-zone and tilt screens and the
// photo viewer; a view group runs as its last view, any other view as it
// stands, with no device check; the settings screens are menus and never
// media-play views. User-interface thread only.
#pragma once

#include "Source/shell/ViewCatalog.h"

class CKernelViewCatalog : public CViewCatalog {
public:
    using CViewCatalog::CViewCatalog;

    void RecordView(ViewId fid) override;
    ViewId ResolveView(ViewId view, int* selection, BOOL noMenu) const override;
    BOOL IsViewDevicePresent(ViewId view) const override;
    BOOL IsMediaPlayView(ViewId view) const override;
    BOOL IsMenuView(ViewId view) const override;
};
