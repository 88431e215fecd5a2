// CKernelObj's part of the Bluetooth telephone: the call popup over every
// screen.
#include "Source/shell/KernelObj.h"

#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/ui/BtCallPopup.h"
#include "platform/base/Debug.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

// The level of the call popup's top layer: above the screens and their
// popups.
constexpr int kCallPopupLevel = 1;

} // namespace

int CKernelObj::CallPopupIsInvoked(int code, int, LPARAM)
{
    if (IsLayerUp(ACMD_BTCALLPOPUP) || IsLayerUp(FID_BTCALLSMALL))
        return 0;
    // Without the Bluetooth model there is no call to follow.
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center || !center->Models().FindModel(MODELID_BLUETOOTH))
        return 0;
    const BOOL panel = code == ACMD_BTCALLPOPUP;
    auto* popup = new (std::nothrow) CBTCallPopup(panel ? BTCP_PANEL : BTCP_ICON);
    if (!popup)
        return 0;
    NKDbgPrintfW(u"[CKernelObj] CallPopupIsInvoked() : %s call popup \r\n", panel ? u"large" : u"small");
    // The popup's place is on the screen. Beside the map the main window
    // holds only the picture-in-picture half, and a place taken in its
    // coordinates would put most of the popup past the screen's edge.
    RECT box = panel ? CBTCallPopup::kPanelBox : CBTCallPopup::kIconBox;
    POINT origin{0, 0};
    if (IxKernelFrame* frame = GetKernelFrame(); frame && frame->GetWindowHandle())
        ScreenToClient(frame->GetWindowHandle(), &origin);
    box = RECT{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
    if (!popup->Show(nullptr, code, box, kCallPopupLevel))
        delete popup;
    return 0;
}
