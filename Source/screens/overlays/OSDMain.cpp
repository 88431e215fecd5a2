/*
 * Builds the on-screen display sheet and its pages. Each source's title bar is allocated without
 * throwing, created at the bar's size with its screen's id, and added in the order listed. A page
 * that could not be allocated is left out. While attached, the sheet listens to the master mute,
 * and with the map showing it turns a mute change into a request to show the bar. Page acceptance
 * and the navigation state come from shared helpers.
 */
#include "Source/screens/overlays/OSDMain.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellQuery.h"
#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/screens/overlays/OSDBroadcastView.h"
#include "Source/screens/overlays/OSDDeviceViews.h"
#include "Source/screens/overlays/OSDDiscView.h"
#include "Source/screens/overlays/OSDMediaView.h"
#include "Source/screens/overlays/OSDRadioView.h"
#include "Source/screens/overlays/OSDiPodView.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

// Clear resets the params before Set fills in the place at the top left corner, the size, the id
// and the IXF_CREATEONACTIVATE flag.
IxElementParams PageParams(int id, int width, int height)
{
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, width, height, id, IXF_CREATEONACTIVATE);
    return params;
}

// The page made (null when it could not be), created with its id and size.
IxElement* OsdMainMakePage(IxElement* page, int id, int width = OSD_WIDTH, int height = OSD_HEIGHT)
{
    // A failed nothrow allocation arrives here as null; returning null lets OnCreate skip that
    // page instead of calling Create on it.
    if (!page)
        return nullptr;
    IxElementParams params = PageParams(id, width, height);
    page->Create(&params);
    return page;
}

} // namespace

int COSDAVOffView::OnCreate(const IxElementParams* params)
{
    // The base view is created before the children are added, and its result is returned
    // unchanged.
    const int r = IxView::OnCreate(params);
    AddOsdBackground(this);
    AddOsdMute(this);
    AddPopupRow(this, 0, RECT{300, 32, 300 + 200, 32 + 40}, IXF_HCENTER | IXF_VCENTER, PopupFont(OSDBAR_FONTNORMAL),
                u"AV OFF");
    return r;
}

// The sheet is given OSD_TIMEOUT. m_mute names the master mute action with kind 0 and is
// subscribed only through Follow in OnEvent.
COSDMain::COSDMain() : COverlaySheet(OSD_TIMEOUT), m_mute{{ACMD_MASTERMUTE, 0}} {}

int COSDMain::OnCreate(const IxElementParams* params)
{
    const int r = COverlaySheet::OnCreate(params);
    // AddPage receives the pages in this order. The camera pages get width and height 0.
    IxElement* const pages[] = {
        OsdMainMakePage(new (std::nothrow) COSDAVOffView, FID_AVOFF),
        OsdMainMakePage(new (std::nothrow) COSDMediaView(TRUE), FID_MOVIE),
        OsdMainMakePage(new (std::nothrow) COSDMediaView(FALSE), FID_MUSIC),
        OsdMainMakePage(new (std::nothrow) COSDRadioView(TRUE), FID_FM),
        OsdMainMakePage(new (std::nothrow) COSDRadioView(FALSE), FID_AM),
        // The DVD screen's pages, each with the disc's bar.
        OsdMainMakePage(new (std::nothrow) COSDDiscView, FID_DVD),
        OsdMainMakePage(new (std::nothrow) COSDDiscView, FID_DVD + 1),
        OsdMainMakePage(new (std::nothrow) COSDDiscView, PIPP_DVDVIDEO),
        OsdMainMakePage(new (std::nothrow) COSDDiscView, PIPP_VCD),
        OsdMainMakePage(new (std::nothrow) COSDDiscView, PIPP_CD),
        OsdMainMakePage(new (std::nothrow) COSDDiscView, PIPP_DATAMUSIC),
        OsdMainMakePage(new (std::nothrow) COSDDiscView, PIPP_DATAMOVIE),
        OsdMainMakePage(new (std::nothrow) COSDDiscView, PIPP_DATAPHOTO),
        OsdMainMakePage(new (std::nothrow) COSDAuxView, FID_AUX),
        OsdMainMakePage(new (std::nothrow) COSDBluetoothView, FID_BLUETOOTH),
        OsdMainMakePage(new (std::nothrow) COSDDMBView, FID_DMB),
        OsdMainMakePage(new (std::nothrow) COSDDABView, FID_DAB),
        OsdMainMakePage(new (std::nothrow) COSDiPodFrame, FID_IPOD),
        OsdMainMakePage(new (std::nothrow) COSDCameraView(MODELID_CAMERA1), FID_FRONTCAMERA, 0, 0),
        OsdMainMakePage(new (std::nothrow) COSDCameraView(MODELID_CAMERA2), FID_REARCAMERA, 0, 0),
    };
    // Only pages that were allocated are added.
    for (IxElement* page : pages)
        if (page)
            AddPage(page);
    return r;
}

LRESULT COSDMain::OnEvent(int code, LPARAM param)
{
    // Follow runs before the base, so the master mute subscription tracks attach and detach ahead
    // of anything the sheet does with the event.
    m_mute.Follow(this, code);
    return COverlaySheet::OnEvent(code, param);
}

int COSDMain::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Every master mute action stops here and returns 0, so the base sheet never sees it. Only the
    // attach, detach and default kinds are acted on.
    if (code == ACMD_MASTERMUTE) {
        if (kind == AEV_ATTACH || kind == AEV_DETACH || kind == AEV_DEFAULT) {
            NKDbgPrintfW(u">>>>>>>>> ACMD_MASTERMUTE  COSDMain \r\n");
            // With the map on screen, a global ACMD_OSDSHOW with parameter 1 asks for the bar, so
            // the mute indicator is seen. Over any other screen nothing is pushed.
            if (NaviState() == OVNAVI_MAP)
                PushGlobalAction(ACMD_OSDSHOW, AEV_DEFAULT, 1);
        }
        return 0;
    }
    return COverlaySheet::ActionIsInvoked(code, kind, param);
}

BOOL COSDMain::AcceptsPage(int at, int page, int extra) const
{
    // The decision belongs to the shared OsdBarAcceptsPage, which gets the arguments as they are.
    return OsdBarAcceptsPage(at, page, extra);
}

int COSDMain::NaviState() const
{
    // This is virtual so a derived class can answer instead of the shell; the base asks
    // GetNaviState.
    return GetNaviState();
}
