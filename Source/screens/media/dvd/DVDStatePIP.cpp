/*
 * Shows the DVD deck's disc state in one line and moves the picture-in-picture container on to the
 * disc's page once the deck reports a playable type. Attach makes that choice when the page is
 * attached, and the model's connection, disc and unreadable notices make it again later through
 * ActionIsInvoked. Two element timers, whose ids are the addresses of m_nGiveUpMs and m_nEjectMs,
 * leave the DVD source or eject the disc. m_bGiveUp and m_bEject record whether each timer was
 * set, and KillTimers stops both.
 */
#include "Source/screens/media/dvd/DVDStatePIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/screens/media/dvd/DVDManagerSheet.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SourceRequest.h"

#include <new>

namespace {

using devices::DvdReport;

// Loader states as DiscStatus(0) gives them: no disc and ejected start the give-up timer in
// FollowState, and reading is the line's first text and the state in which OnDiscState looks for a
// disc type.
constexpr int kDvdStatePipLoaderNoDisc = 0;
constexpr int kDvdStatePipLoaderEjected = 1;
constexpr int kDvdStatePipLoaderReading = 4;
// The disc type the deck does not know yet, and the first type of a disc.
constexpr int kTypeUnknown = -1;
// DiscStatus(1) types from 2 up have a page of their own; lower types other than unknown keep this
// page on the loader state.
constexpr int kDvdStatePipFirstType = 2;
// The upgrade type maps to page 7, not to type - 1, which would be 9.
constexpr int kUpgradeType = 10;
constexpr int kUpgradePage = 7;
constexpr RECT kStateLine = PipBox(0, 200, PIP_WIDTH, 28);

} // namespace

CDVDStatePIP::CDVDStatePIP() : CPIPSourceView(kMessageTime, kRefreshMs, nullptr)
{
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

CDVDStatePIP::~CDVDStatePIP()
{
    KillTimers();
}

int CDVDStatePIP::PageNumber(int discType)
{
    // Type 2 gives page 1 and type 7 gives page 6; type 10 gives page 7.
    return discType == kUpgradeType ? kUpgradePage : discType - 1;
}

CDVDModel* CDVDStatePIP::Dvd() const
{
    return m_pDvd;
}

int CDVDStatePIP::OnCreate(const IxElementParams* params)
{
    // The model is taken on the first build only; later activations keep the adopted reference,
    // and the base's m_pModel points at the same model.
    if (!m_pModel) {
        m_pDvd = IxRef<CDVDModel>::Adopt(GetDVDModel());
        m_pModel = m_pDvd;
    }
    return CPIPSourceView::OnCreate(params);
}

void CDVDStatePIP::BuildChildren()
{
    SetBackground(new (std::nothrow) IxColorImage(kBackground, PIP_WIDTH, PIP_HEIGHT));
    AddPipTitleBar(this, u"pip_title_dvd.bmp", 62);
    AddPopupRow(this, DVDPIP_STATELINE, kStateLine, IXF_HCENTER | IXF_VCENTER, PopupFont(PIPF_WHITE),
                CDVDManagerSheet::LoaderText(kDvdStatePipLoaderReading));
    AddPipPicture(this, 0, PipBox(0, 390, PIP_WIDTH, PIP_BARHEIGHT), u"pip_bottom_bar.bmp");
    AddPipButton(this, PIP_FULLSCREEN, PipBox(269, 407, 125, 54), u"pip_dmb_zoom_all.bmp", FALSE);
    AddPipMute(this, POINT{0, PIP_MIDDLETOP});
}

LRESULT CDVDStatePIP::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED: {
        const LRESULT r = CPIPSourceView::OnEvent(code, param);
        Attach();
        return r;
    }
    case IXEV_PAUSED:
        if (CDVDModel* dvd = Dvd()) {
            int restored = 0;
            // The deck's video is restored to the main zone with the source request flags; the
            // restored value is not used.
            dvd->RestoreVideo(&restored, static_cast<int>(SourceRequestFlags(dvd)), ZONE_MAIN);
        }
        break;
    case IXEV_DETACHED:
        KillTimers();
        break;
    case IXEV_TIMER:
        // The give-up timer stops both timers and leaves the source; the eject timer fires once,
        // with its flag cleared before the disc is ejected. Other timers go to the base.
        if (static_cast<UINT_PTR>(param) == GiveUpTimerId()) {
            KillTimers();
            LeaveDvdSource();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == EjectTimerId()) {
            KillElementTimer(this, EjectTimerId());
            m_bEject = FALSE;
            if (CDVDModel* dvd = Dvd())
                dvd->EjectDisc();
            return 1;
        }
        break;
    default:
        break;
    }
    return CPIPSourceView::OnEvent(code, param);
}

void CDVDStatePIP::Attach()
{
    CDVDModel* dvd = Dvd();
    if (!dvd)
        return;
    // No disc in the slot gives the no-disc text and give-up; a running give-up timer keeps its
    // time.
    if (!GetUnitLink().IsDiscInSlot()) {
        ShowState(kDvdStatePipLoaderNoDisc);
        StartGiveUp(FALSE);
        return;
    }
    if (dvd->IsDeviceReady()) {
        const int type = dvd->DiscStatus(1);
        if (type == kTypeUnknown) {
            // The type is unknown, so the deck is connected and its connection notice continues in
            // OnDeckReady.
            dvd->ConnectDevice();
            return;
        }
        if (type >= kDvdStatePipFirstType) {
            PushGlobalAction(DVDPIP_SHOWPAGE, AEV_DEFAULT, PageNumber(type));
            return;
        }
        const int state = dvd->DiscStatus(0);
        ShowState(state);
        // FALSE: only give-up is stopped, and a running eject timer survives.
        FollowState(state, FALSE);
        return;
    }
    // Not ready: the deck's answer (its connection) brings the page on.
    if (!dvd->Connection().IsConnected())
        return;
    const int state = dvd->DiscStatus(0);
    ShowState(state);
    FollowState(state, TRUE);
}

int CDVDStatePIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Only DVD model notices are handled here, and only while the model is held; each handled one
    // returns 0.
    if (code == MODELID_DVD && Dvd()) {
        if (kind == DVDN_CONNECTION && param == AUXC_CONNECTED) {
            OnDeckReady();
            return 0;
        }
        if (kind == Code(DvdReport::Disc)) {
            OnDiscState();
            return 0;
        }
        if (kind == Code(DvdReport::Unreadable)) {
            ShowText(CDVDManagerSheet::UnreadableText());
            // The flag is what SetElementTimer returned, so it stays FALSE when no timer was set.
            m_bEject = SetElementTimer(this, EjectTimerId(), kEjectMs);
            return 0;
        }
    }
    return CPIPSourceView::ActionIsInvoked(code, kind, param);
}

void CDVDStatePIP::OnDeckReady()
{
    CDVDModel* dvd = Dvd();
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->Sources().RequestSource(dvd, SourceRequestFlags(dvd), ZONE_MAIN);
    const int type = dvd->DiscStatus(1);
    if (type >= kDvdStatePipFirstType) {
        PushGlobalAction(DVDPIP_SHOWPAGE, AEV_DEFAULT, PageNumber(type));
        return;
    }
    const int state = dvd->DiscStatus(0);
    if (state >= 0)
        ShowState(state);
    // Reached whenever no page switch happens: give-up restarts whatever the state, so a deck that
    // reports no type within kGiveUpMs is left.
    StartGiveUp(TRUE);
}

void CDVDStatePIP::OnDiscState()
{
    CDVDModel* dvd = Dvd();
    const int state = dvd->DiscStatus(0);
    ShowState(state);
    // No disc or ejected: give-up runs and nothing more is done; any other state has stopped all
    // timers, the eject timer of an unreadable disc too.
    if (FollowState(state, TRUE))
        return;
    if (state == kDvdStatePipLoaderReading && dvd->IsDeviceReady()) {
        const int type = dvd->DiscStatus(1);
        if (type >= kDvdStatePipFirstType)
            PushGlobalAction(DVDPIP_SHOWPAGE, AEV_DEFAULT, PageNumber(type));
    }
    // The tilt goes back to the viewing angle for every other state, also after a page switch.
    PushGlobalAction(TILTLASTANGLE, AEV_DEFAULT, 0);
}

void CDVDStatePIP::ShowState(int state)
{
    // An unknown state, or one beyond reading, reads as reading.
    ShowText(CDVDManagerSheet::LoaderText(state));
}

void CDVDStatePIP::ShowText(const WCHAR* text)
{
    SetChildText(this, DVDPIP_STATELINE, IxString(text), TRUE);
}

BOOL CDVDStatePIP::FollowState(int state, BOOL allTimers)
{
    if (state == kDvdStatePipLoaderNoDisc || state == kDvdStatePipLoaderEjected) {
        StartGiveUp(FALSE);
        return TRUE;
    }
    if (allTimers) {
        KillTimers();
    } else {
        KillElementTimer(this, GiveUpTimerId());
        m_bGiveUp = FALSE;
    }
    return FALSE;
}

void CDVDStatePIP::StartGiveUp(BOOL restart)
{
    // Without restart a running give-up timer keeps its remaining time; with restart it is set
    // again for kGiveUpMs.
    if (m_bGiveUp && !restart)
        return;
    m_bGiveUp = SetElementTimer(this, GiveUpTimerId(), kGiveUpMs);
}

void CDVDStatePIP::KillTimers()
{
    KillElementTimer(this, GiveUpTimerId());
    KillElementTimer(this, EjectTimerId());
    m_bGiveUp = FALSE;
    m_bEject = FALSE;
}
