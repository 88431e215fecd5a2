#include "Source/screens/media/dvd/DVDMainSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/screens/media/dvd/DVDDiscPages.h"
#include "Source/screens/media/dvd/DVDManagerSheet.h"
#include "Source/screens/media/dvd/DVDPopups.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDUpgradeSheet.h"
#include "Source/screens/media/dvd/DVDVideoSheet.h"
#include "Source/ui/CaptureFile.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

// A page over the whole screen; a page that cannot be made is left out.
template <class T> T* DvdMainMakePage(int id, int width, int height)
{
    T* page = new (std::nothrow) T;
    if (!page)
        return nullptr;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, width, height, id, 0);
    page->Create(&params);
    return page;
}

} // namespace

CDVDMainSheet::CDVDMainSheet() : m_listen{{DVDA_SHOWPAGE, AEV_DEFAULT}, {IXA_DEVICEEVENT, 0}, {MODELID_DVD, 0}} {}

CDVDMainSheet::~CDVDMainSheet() = default;

void CDVDMainSheet::SetState(int state, LPARAM param)
{
    if (state == IXSS_BUILD && !m_bBuilt)
        Build();
    IxSheet::SetState(state, param);
}

void CDVDMainSheet::Build()
{
    m_bBuilt = TRUE;
    m_pManager = DvdMainMakePage<CDVDManagerSheet>(DVDP_MANAGER, Width(), Height());
    if (m_pManager)
        AddPage(m_pManager);
    AddDiscPage(DvdMainMakePage<CDVDVideoSheet>(DVDP_VIDEO, Width(), Height()));
    AddDiscPage(DvdMainMakePage<CDVDVCDSheet>(DVDP_VCD, Width(), Height()));
    AddDiscPage(DvdMainMakePage<CDVDCDSheet>(DVDP_CD, Width(), Height()));
    AddDiscPage(DvdMainMakePage<CDVDMultiMusicSheet>(DVDP_MUSIC, Width(), Height()));
    AddDiscPage(DvdMainMakePage<CDVDMultiVideoSheet>(DVDP_MOVIE, Width(), Height()));
    AddDiscPage(DvdMainMakePage<CDVDMultiPhotoSheet>(DVDP_PHOTO, Width(), Height()));
    AddDiscPage(DvdMainMakePage<CDVDUpgradeSheet>(DVDP_UPGRADE, Width(), Height()));
    // The subtitle and audio popups of the video page.
    IxView* popups[] = {new (std::nothrow) CDVDSubtitlePopup, new (std::nothrow) CDVDAudioPopup};
    const int ids[] = {DVDL_POPUP1, DVDL_POPUP2};
    for (int i = 0; i < 2; ++i) {
        if (!popups[i])
            continue;
        IxElementParams params{};
        params.Clear();
        params.Set(kPopupX, kPopupY, kPopupWidth, kPopupHeight, ids[i], IXF_HITCLIENT | IXF_HIDDEN);
        popups[i]->Create(&params);
        AddChild(popups[i]);
    }
    if (m_pManager)
        SetActivePage(m_pManager, 0, 0);
}

void CDVDMainSheet::AddDiscPage(IxView* page)
{
    if (page)
        AddPage(page);
}

LRESULT CDVDMainSheet::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        if (IsLayerShown(FID_TILTSCREEN))
            PopLayerLater(FID_TILTSCREEN);
        // An upgrade page left once its upgrade ended: the deck was let go
        // then, so the screen coming back takes it anew through the manager,
        // which brings the upgrade page again only while the deck upgrades.
        // Shown as it was, the page would tell an upgrade nothing runs and
        // hold the tilt for a deck that never answers.
        if (GetActivePageId() == DVDP_UPGRADE)
            ShowManager();
        // A disc page kept from a disc taken from the slot while the screen
        // was away would show that disc, and its keys would reach a deck
        // with nothing to play: the manager tells the empty slot instead
        // and leaves the source.
        else if (GetActivePageId() != DVDP_MANAGER && !GetUnitLink().IsDiscInSlot())
            ShowManager();
        break;
    case IXEV_CHILDRENATTACHED:
        // The disc pages are built anew at each attach, below this sheet,
        // which stays laid out when it comes back with the same page (after
        // the 3D menu): the layout pass reaches them only through its mark.
        InvalidateArea(nullptr, IXINV_LAYOUT);
        break;
    default:
        break;
    }
    return IxSheet::OnEvent(code, param);
}

int CDVDMainSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case IXA_DEVICEEVENT:
        OnDeviceEvent(kind, static_cast<int>(param));
        break;
    case IXA_BACK:
        NKDbgPrintfW(u"[CDVDMainSheet] ACMDB_BACK Hint:%d ", static_cast<int>(param));
        ShowManager();
        break;
    case MODELID_DVD:
        if (kind == static_cast<int>(devices::DvdReport::Disc) && GetActivePageId() != DVDP_MANAGER)
            ShowManager();
        break;
    case DVDA_SHOWPAGE:
        // A page the screen does not have leaves the shown one.
        SetActivePageById(DVDP_MANAGER + static_cast<int>(param), 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

void CDVDMainSheet::ShowManager()
{
    SetActivePageById(DVDP_MANAGER, 0, 0);
}

void CDVDMainSheet::OnDeviceEvent(int kind, int device)
{
    if (device == DEVNO_DVD) {
        if (kind == AEV_ABORT) {
            NKDbgPrintfW(u"[CDVDMainSheet] evDevice AEV_ABORT \n\r");
            // The manager tells it, whatever page shows.
            ShowManager();
            IxBroadcast(ACMD_DVD_CANNOTSTART, AEV_DEFAULT, 0);
        } else if (kind == AEV_DEFAULT || kind == AEV_ATTACH) {
            if (m_pManager)
                m_pManager->CancelLeave();
            ShowManager();
        }
        return;
    }
    if (device != DEVNO_USB)
        return;
    if (kind == AEV_DEFAULT || kind == AEV_ATTACH)
        SetChildVisibleInside(this, DVDC_CAPTURE, HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes), TRUE);
    else if (kind == AEV_DETACH)
        SetChildVisibleInside(this, DVDC_CAPTURE, FALSE, TRUE);
}
