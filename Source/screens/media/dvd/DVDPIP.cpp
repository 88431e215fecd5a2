/*
 * Shows the DVD deck's picture-in-picture pages and keeps the one that matches the disc in the
 * deck on top. OnCreate takes the model if none is held, builds seven pages and opens the page for
 * the model's disc status. Every event passes through m_keys before the base. ActionIsInvoked
 * turns steering-wheel and panel keys into queued player actions, handles page requests and the
 * deck's error, and calls FollowDisc when the model reports a connection or finished disc
 * information. m_pDvd is also stored as the base's m_pModel, so both refer to one model.
 */
#include "Source/screens/media/dvd/DVDPIP.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/dvd/DVDDiscPIP.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDStatePIP.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PictureParts.h"

#include <new>

namespace {

constexpr int kFirstType = 2;
constexpr int kLastType = 7;

BOOL IsNextKey(int code)
{
    return code == PIPK_SWNEXT || code == PIPK_NEXT;
}

BOOL IsPreviousKey(int code)
{
    return code == PIPK_SWPREVIOUS || code == PIPK_PREVIOUS;
}

BOOL IsPlayerButton(int code)
{
    return code == PIP_PLAY || code == PIP_PAUSE || code == PIP_PREVIOUS || code == PIP_NEXT;
}

} // namespace

CDVDPIP::CDVDPIP() : CPIPSourceView(kMessageTime, kRefreshMs, nullptr)
{
    SetFlags(IXF_CREATEONACTIVATE, 0);
    for (int key : {PIPK_PLAYPAUSE, PIPK_SWNEXT, PIPK_SWPREVIOUS, PIPK_NEXT, PIPK_PREVIOUS})
        m_keys.Hear(key, 0);
    m_keys.Hear({{DVDPIP_SHOWPAGE, AEV_DEFAULT}, {ACMD_DVD_CANNOTSTART, AEV_DEFAULT}});
}

CDVDPIP::~CDVDPIP() = default;

CDVDModel* CDVDPIP::Dvd() const
{
    return m_pDvd;
}

int CDVDPIP::PageOfDiscType(int discType)
{
    // Types 2 to 7 map to the manager page plus type minus one; for example, type 4 gives
    // DVDP_MANAGER + 3. Every other type, including 0 for "no model", gives the manager page
    // itself.
    return discType >= kFirstType && discType <= kLastType ? DVDP_MANAGER + discType - 1 : DVDP_MANAGER;
}

int CDVDPIP::OnCreate(const IxElementParams* params)
{
    // The view is rebuilt on each activation, so OnCreate can run more than once. The model is
    // fetched only when none is held, and later creations reuse it.
    if (!m_pModel) {
        m_pDvd = IxRef<CDVDModel>::Adopt(GetDVDModel());
        m_pModel = m_pDvd;
    }
    // The base is created first, so the container exists before the pages are added to it.
    const int r = CPIPSourceView::OnCreate(params);
    AddPipPage(this, new (std::nothrow) CDVDStatePIP, DVDP_MANAGER);
    AddPipPage(this, new (std::nothrow) CDVDVideoPIP, DVDP_VIDEO);
    AddPipPage(this, new (std::nothrow) CVCDPIP, DVDP_VCD);
    AddPipPage(this, new (std::nothrow) CCDPIP, DVDP_CD);
    AddPipPage(this, new (std::nothrow) CMultiMusicPIP, DVDP_MUSIC);
    AddPipPage(this, new (std::nothrow) CMultiMoviePIP, DVDP_MOVIE);
    AddPipPage(this, new (std::nothrow) CMultiPhotoPIP, DVDP_PHOTO);
    CDVDModel* dvd = Dvd();
    // Without a model the status counts as 0, which opens the disc-state page.
    SetActivePageById(PageOfDiscType(dvd ? dvd->DiscStatus(1) : 0), 0, 0);
    return r;
}

LRESULT CDVDPIP::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    return CPIPSourceView::OnEvent(code, param);
}

void CDVDPIP::FollowDisc()
{
    CDVDModel* dvd = Dvd();
    if (!dvd)
        return;
    const int type = dvd->DiscStatus(1);
    // Types below 2 still lead to the manager page. Only types above 7 leave the current page in
    // place.
    if (type > kLastType)
        return;
    const int page = PageOfDiscType(type);
    // A page that is already showing is not activated again.
    if (GetActivePageId() != page)
        SetActivePageById(page, 0, 0);
}

int CDVDPIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (PipKeyRepaints(code, kind))
        MarkUpdate();
    // Only a short press or the end of a long press steps the track. A key still held queues
    // nothing.
    if (IsNextKey(code) || IsPreviousKey(code)) {
        // Let go: one step; a hold does nothing.
        if (kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE)
            PushGlobalAction(IsNextKey(code) ? PIP_NEXT : PIP_PREVIOUS, AEV_DEFAULT, 0);
    } else if (code == PIPK_PLAYPAUSE) {
        if (kind == AEV_SHORTPRESS) {
            CDVDModel* dvd = Dvd();
            // The key toggles play and pause. A model that is playing gets pause; a model that is
            // not playing, or no model at all, gets play.
            PushGlobalAction(dvd && IsPipPlaying(dvd->GetPlayState()) ? PIP_PAUSE : PIP_PLAY, AEV_DEFAULT, 0);
        }
    } else if (code == ACMD_DVD_CANNOTSTART) {
        PushGlobalAction(FID_EXT_TILT_DVDERROR, AEV_DEFAULT, 0);
    } else if (code == DVDPIP_SHOWPAGE) {
        // The parameter is an offset from the manager page; for example, param 6 activates
        // DVDP_MANAGER + 6.
        SetActivePageById(DVDP_MANAGER + static_cast<int>(param), 0, 0);
    } else if (IsPlayerButton(code)) {
        PushGlobalAction(PIP_RESTARTIDLE, AEV_DEFAULT, 0);
    } else if (code == MODELID_DVD && (kind == DVDN_CONNECTION || kind == Code(devices::DvdReport::DiscInfoDone))) {
        FollowDisc();
    }
    return 0;
}
