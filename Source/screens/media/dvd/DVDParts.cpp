/*
 * Provides stateless helpers for the DVD screen's pages. They map a reported disc kind to a page
 * offset, leave the source, point the model's scan at the deck's folder, and lay out the
 * background, top bar and message box. They also turn track and remote keys into queued button
 * clicks. Every effect goes through the arguments or the global action queue.
 */
#include "Source/screens/media/dvd/DVDParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDStatusBar.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"

#include <new>

namespace {

constexpr COLORREF kPageColour = 0x080000;
constexpr WCHAR kPopupPicture[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_popup_BG01.bmp";
constexpr int kUpgradeKind = 10;
constexpr int kMixedKind = 8;
constexpr int kDvdPartsFirstKnownKind = 2;

} // namespace

// Kinds 10 and 8 are tested before the general rule, which would otherwise give them 9 and 7. For
// example, kind 5 gives 4, kind 9 gives 8, kind 8 gives the music page's offset, and kind 1 gives
// -1.
int DvdPageOffset(int discKind)
{
    if (discKind < kDvdPartsFirstKnownKind)
        return -1;
    if (discKind == kUpgradeKind)
        return DVDP_UPGRADE - DVDP_MANAGER;
    if (discKind == kMixedKind)
        return DVDP_MUSIC - DVDP_MANAGER;
    return discKind - 1;
}

void LeaveDvdSource()
{
    // The view-left event is broadcast before the back action is queued.
    BroadcastViewLeft(FID_DVD);
    PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
}

BOOL ScanDeckFolder(CDVDModel* dvd)
{
    // With no model or no current folder, the function returns FALSE and does not touch the
    // model's browser.
    CDataNode* node = dvd ? dvd->GetCurrentNode() : nullptr;
    if (!node)
        return FALSE;
    dvd->Browse().ScanTarget(node);
    return TRUE;
}

void SetDvdPageBackground(IxView* view)
{
    // The colour image takes the view's size at the moment of the call, so the view must already
    // have its final size.
    view->SetBackground(new (std::nothrow) IxColorImage(kPageColour, view->Width(), view->Height()));
}

void AddDvdTopBar(IxView* page, IxView* bar)
{
    PlaceMediaElement(page, bar, 0, MediaBox(0, 0, CDVDStatusBar::kWidth, CDVDStatusBar::kHeight));
}

IxElement* AddDvdMessageBox(IxView* view, int textId, const RECT& box, int fontSlot)
{
    // The picture is added first, and the text after it covers the same box.
    AddMediaPicture(view, 0, box, MediaPicture(kPopupPicture, 1));
    return AddMediaText(view, textId, box, fontSlot, IXF_HCENTER | IXF_VCENTER);
}

BOOL IsDvdRemotePress(int kind)
{
    return kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE;
}

void ClickDvdButton(int id)
{
    PushGlobalAction(id, AEV_DEFAULT, 0);
}

BOOL OnDvdTrackButton(CDVDModel* dvd, int code)
{
    // The two search buttons ask the deck for a fast search, forward for BTN_LEFTUP and backward
    // for BTN_LEFTDOWN, only when there is a model. They still tap the page and return TRUE
    // without one.
    if (code == BTN_LEFTUP || code == BTN_LEFTDOWN) {
        if (dvd)
            dvd->SendCommand(
                static_cast<int>(devices::DvdOperation::FastSearch),
                static_cast<int>(code == BTN_LEFTUP ? devices::DvdSearch::Forward : devices::DvdSearch::Backward));
    } else if (code != BTN_PREV && code != BTN_NEXT) {
        return FALSE;
    }
    ClickDvdButton(DVDV_TAP);
    return TRUE;
}

int DvdTrackKey(int code, int kind)
{
    // For example, KEY_REMOTE_RIGHTUPHELD on a short press clicks BTN_NEXT and returns 0. The same
    // key during a hold clicks nothing but still returns 0, so the key counts as handled.
    int button = 0;
    switch (code) {
    case FID_EXT_SEEKUPHELD:
    case KEY_REMOTE_RIGHTUPHELD:
        button = BTN_NEXT;
        break;
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        button = BTN_PREV;
        break;
    case KEY_REMOTE_LEFTUPHELD:
    case FID_EXT_RIGHT:
        button = BTN_LEFTUP;
        break;
    case KEY_REMOTE_LEFTDOWNHELD:
    case FID_EXT_LEFT:
        button = BTN_LEFTDOWN;
        break;
    default:
        return -1;
    }
    if (IsDvdRemotePress(kind))
        ClickDvdButton(button);
    return 0;
}

void HearDvdDigits(IxListenScope& heard)
{
    // This relies on DVDV_DIGIT0 to DVDV_DIGIT9 being consecutive ids.
    for (int digit = DVDV_DIGIT0; digit <= DVDV_DIGIT9; ++digit)
        heard.Hear(digit, AEV_DEFAULT);
    heard.Hear(DVDV_ENTER, AEV_DEFAULT);
}
