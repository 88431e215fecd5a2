// ViewCenter's start of running and its screen switching: the first
// screen after a stop or power-off, a screen of Wren full screen, the
// navigation map with a view in the OSD layer, the choice between them,
// the requests of screens and keys, back, AV off and on and the MODE
// cycle.
#include "Source/base/CodeRanges.h"
#include "Source/shell/ViewCenter.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/ViewGroups.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/RawDisk.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// ---------------------------------------------------------------------------
// Start of running

void ViewCenter::StartToRun(ViewId fid)
{
    Power().LogStartToRun(u"=>", fid);
    // The update object lives until return, so it covers every branch below.
    CViewUpdate update(this);
    if (m_pCenter)
        m_pCenter->StartSources();
    // The branch follows the mode: stopped or earlier starts from stopped, NullNavi runs the main
    // screen only for fid above FID_MENU_FIRST, any other mode up to PowerOff starts from
    // power-off, and a later mode only gets its sources started.
    if (m_screen.nMode <= ViewMode::Stopped) {
        Power().StartFromStopped(fid);
    } else if (m_screen.nMode == ViewMode::NullNavi) {
        if (fid > FID_MENU_FIRST) {
            // The external mute is lifted before the main screen comes up and the mode becomes
            // Run.
            if (m_pCenter)
                m_pCenter->SetExternalMute(FALSE);
            NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNullNavi : to Main) : modeRun\r\n");
            InitialMain(VCAT_START, fid);
            m_screen.nMode = ViewMode::Run;
        }
    } else if (m_screen.nMode <= ViewMode::PowerOff) {
        Power().StartFromPowerOff(fid);
    }
    Power().LogStartToRun(u"<=", fid);
}

void ViewCenter::InitialMain(int at, ViewId fid)
{
    NKDbgPrintfW(u"[ViewCenter] InitialMain(fid=[%d]) : mode=[%d], navi-mode=[%d], permanent=[%d], active=[%d], "
                 u"osd=[%d], at [%ld]\r\n",
                 fid, ModeNumber(m_screen.nMode), m_navi.nMode, m_screen.fidPermanent, GetActiveView(),
                 m_screen.pOsd ? m_screen.pOsd->GetPage() : -1, static_cast<long>(GetTickCount()));
    if (fid > FID_MENU_FIRST)
        ClearPermanent();
    ViewId view = FID_NONE;
    int sel = 0;
    // The screen is chosen in order: the requested fid if it resolves to a screen; then the first
    // history entry that is a history view for at, is not the AV-off mark and resolves to a
    // screen; then the default view for at with selection 0.
    if (fid != 0) {
        const ViewId v = m_views->ResolveView(fid, &sel, FALSE);
        if (v && m_views->IsScreen(v))
            view = v;
    }
    for (int i = 0; i < m_views->History().Count() && !view; ++i) {
        const ViewId entry = m_views->History().Entry(i);
        if (entry == FID_AVOFF || !m_views->IsHistoryView(entry, at))
            continue;
        const ViewId v = m_views->ResolveView(entry, &sel, FALSE);
        if (v && m_views->IsScreen(v))
            view = v;
    }
    if (!view) {
        view = m_views->GetDefaultView(at, FID_NONE);
        sel = 0;
    }
    RunMain(at, view, sel);
    // The repaint comes before the output gate rises, so the gate opens on a drawn screen; both
    // are skipped while a camera is up or request B is set.
    m_placement.LowerSecondGate();
    if (m_power.fidCamera == 0 && m_pCenter && !m_pCenter->Requests().GetRequestB()) {
        RepaintNow();
        m_placement.RaiseOutputGate();
    }
}

// ---------------------------------------------------------------------------
// Screen switching

void ViewCenter::RunMain(int at, ViewId fidMain, int fidSel)
{
    // A screen that the frame lacks (its page could not be made) would leave
    // the unit dark: the 3D menu is always there.
    if (!m_views->IsScreen(fidMain) && m_views->IsScreen(FID_GATE)) {
        NKDbgPrintfW(u"[ViewCenter] RunMain() : no screen for fid=[%d], the 3D menu instead\r\n", fidMain);
        fidMain = FID_GATE;
        fidSel = 0;
    }
    NKDbgPrintfW(u"[ViewCenter] RunMain(at=[%d], fidMain=[%d], fidSel=[%d]) : mode=[%d], navi-mode=[%d], "
                 u"permanent=[%d], active=[%d], osd=[%d], at [%ld]\r\n",
                 at, fidMain, fidSel, ModeNumber(m_screen.nMode), m_navi.nMode, m_screen.fidPermanent, GetActiveView(),
                 m_screen.pOsd ? m_screen.pOsd->GetPage() : -1, static_cast<long>(GetTickCount()));
    // Read before the OSD and navi change: true when the map is shown (positive fidNavi) or the
    // navigation is initial, and in that case the map is hidden below.
    const BOOL displayed = m_screen.fidNavi > 0 || m_navi.bInitial;
    if (m_screen.pOsd) {
        m_screen.pOsd->SetSuppressed(TRUE);
        m_screen.pOsd->ShowLayer(FALSE);
    }
    // A full screen that is neither a menu nor a media-play view gets the last media view, or the
    // AV default, as its OSD page, but only if that view is a media-play view.
    if (!m_views->IsMenuView(fidMain) && !m_views->IsMediaPlayView(fidMain)) {
        ViewId osd = m_views->FindLastMediaView(at, nullptr);
        if (!osd)
            osd = m_views->GetDefaultView(VCAT_AV, FID_NONE);
        if (osd && m_views->IsMediaPlayView(osd)) {
            m_screen.nOsdHow = VCOSD_MAIN;
            m_screen.atOsd = at;
            m_screen.fidOsd = osd;
            Osd().SetOsdPage(at, osd);
        }
    }
    IxKernelFrame* frame = GetKernelFrame();
    // The page is set only when it differs from the active view, with fidSel passed as its
    // parameter.
    if (frame && GetActiveView() != fidMain)
        frame->SetActivePageById(fidMain, static_cast<LPARAM>(fidSel), 0);
    CloseVolumePopup(1);
    if (displayed)
        m_navi.HideNavi();
    m_placement.RestoreMainWindow();
    ViewIsActivated(kViewActivatedScreen);
    RequestSave(0);
}

void ViewCenter::RunNavi(int at, ViewId fidNavi, ViewId fidOSD)
{
    NKDbgPrintfW(u"[ViewCenter] RunNavi(at=[%d], fidNavi=[%d], fidOSD=[%d]) : mode=[%d], navi-mode=[%d], "
                 u"permanent=[%d], active=[%d], osd=[%d], at [%ld]\r\n",
                 at, fidNavi, fidOSD, ModeNumber(m_screen.nMode), m_navi.nMode, m_screen.fidPermanent, GetActiveView(),
                 m_screen.pOsd ? m_screen.pOsd->GetPage() : -1, static_cast<long>(GetTickCount()));
    if (m_screen.pOsd)
        m_screen.pOsd->SetSuppressed(FALSE);
    // While the map is neither shown nor initial, the program is only asked to show it: the OSD
    // wish is recorded (NAVIASKED when the OSD has no active page) and no OSD page is set here.
    if (m_screen.fidNavi == 0 && !m_navi.bInitial) {
        if (!fidNavi)
            fidNavi = FID_NAVI;
        if (!fidOSD)
            fidOSD = Osd().ChooseOsdView(at);
        m_screen.nOsdHow = (m_screen.pOsd && !m_screen.pOsd->GetActivePage()) ? VCOSD_NAVIASKED : VCOSD_NAVIASKEDPAGE;
        m_screen.atOsd = at;
        m_screen.fidOsd = fidOSD;
        m_navi.ShowNavi(fidNavi);
        CloseVolumePopup(-1);
        RequestSave(0);
        return;
    }
    if (m_navi.bInitial)
        m_screen.fidNavi = FID_NAVI;
    if (m_navi.pModel) {
        // A negative activity gives layout 0; with no fidNavi given, the stored one is shown with
        // its sign removed.
        m_navi.pModel->SetLayout(std::max(m_screen.nActivity, 0));
        m_navi.pModel->Show(static_cast<ViewId>(fidNavi ? fidNavi : std::abs(m_screen.fidNavi)));
        m_navi.pModel->SyncView();
    }
    if (!fidOSD)
        fidOSD = Osd().ChooseOsdView(at);
    BOOL suppressed = FALSE;
    // From Run on, unless the OSD view is the AV-off mark, the suppression depth is raised so
    // OSDSHOWN and OSDHIDDEN leave the main window alone, and the window is placed over the map
    // once after the repaint.
    if (m_screen.fidOsd != FID_AVOFF && m_screen.nMode >= ViewMode::Run) {
        ++m_screen.nSuppress;
        m_screen.bShowPending = TRUE;
        suppressed = TRUE;
    }
    Osd().ShowColorKeyPage(TRUE);
    m_screen.nOsdHow = VCOSD_NAVISHOWN;
    m_screen.atOsd = at;
    m_screen.fidOsd = fidOSD;
    Osd().SetOsdPage(at, fidOSD);
    // The stored sign is kept: a stored 0 or negative value gives -fidNavi, e.g. stored 0 and
    // fidNavi 5 give -5, while a stored 5 stays 5.
    if (fidNavi)
        m_screen.fidNavi = m_screen.fidNavi <= 0 ? -fidNavi : fidNavi;
    RepaintNow();
    if (m_screen.bShowPending) {
        m_placement.PlaceMainWindowOverMap();
        m_screen.bShowPending = FALSE;
    }
    // The shown and hidden notices of this change are queued: they find the
    // depth back at rest.
    if (suppressed)
        --m_screen.nSuppress;
    ViewIsActivated(kViewActivatedMap);
    RequestSave(0);
}

void ViewCenter::InvokeView(ViewId fid, int fidSel, int at)
{
    // where picks the target: 0 runs fid full screen, a negative value goes to the map side, and a
    // positive value puts fid in the OSD beside the permanent view. A media-play view with the
    // navi as permanent gets -1 when the map is shown, else minus the permanent view; with another
    // permanent view it gets that view.
    int where = 0;
    if (IsNaviView(fid)) {
        where = -fid;
    } else if (m_views->IsMediaPlayView(fid) && !m_views->IsMenuView(fid)) {
        if (IsNaviView(AsViewId(m_screen.fidPermanent)))
            where = m_screen.fidNavi > 0 ? -1 : -m_screen.fidPermanent;
        else if (m_screen.fidPermanent != 0)
            where = m_screen.fidPermanent;
    }
    NKDbgPrintfW(u"[ViewCenter] InvokeView(fid=[%d], fidSel=[%d]) : WhereToGo=[%d], mode=[%d], navi-mode=[%d], "
                 u"permanent=[%d], active=[%d], osd=[%d], at [%ld]\r\n",
                 fid, fidSel, where, ModeNumber(m_screen.nMode), m_navi.nMode, m_screen.fidPermanent, GetActiveView(),
                 m_screen.pOsd ? m_screen.pOsd->GetPage() : -1, static_cast<long>(GetTickCount()));
    CViewUpdate update(this);
    const BOOL avOff = m_views->IsAvOff();
    if (where < 0) {
        // The map side needs a launched navigation program, or the request is dropped; for -1, fid
        // only becomes the OSD page over the shown map.
        if (m_navi.nMode < NAVI_LAUNCHED)
            return;
        if (where == -1) {
            if (avOff)
                PrepareAv();
            m_screen.nOsdHow = VCOSD_NAVISHOWN;
            m_screen.atOsd = at;
            m_screen.fidOsd = fid;
            Osd().SetOsdPage(at, fid);
        } else if (IsNaviView(fid)) {
            RunNavi(at, fid, FID_NONE);
        } else {
            if (avOff && fid)
                PrepareAv();
            RunNavi(at, FID_NONE, fid);
        }
        return;
    }
    // AV is prepared for any target but FID_GATE.
    if (avOff && fid != FID_GATE)
        PrepareAv();
    if (where == 0) {
        RunMain(at, fid, fidSel);
    } else {
        m_screen.nOsdHow = VCOSD_BESIDEPERMANENT;
        m_screen.atOsd = at;
        m_screen.fidOsd = fid;
        Osd().SetOsdPage(at, fid);
    }
}

int ViewCenter::ViewIsExeced(ViewId fid)
{
    // Acts only in NullNavi or from Run on; a navi view before launch only prepares the map when
    // it may be first, and returns 0.
    if (!(m_screen.nMode == ViewMode::NullNavi || m_screen.nMode >= ViewMode::Run))
        return 0;
    if (IsNaviView(fid) && m_navi.nMode < NAVI_LAUNCHED) {
        if (m_navi.bAtFirst && m_navi.IsAvailable())
            m_navi.PrepareNaviAtFirst();
        return 0;
    }
    if (m_screen.nMode >= ViewMode::Run) {
        int sel = 0;
        const ViewId view = m_views->ResolveView(fid, &sel, FALSE);
        if (!view || !(m_views->IsScreen(view) || IsNaviView(view))) {
            NKDbgPrintfW(u"[ViewCenter] ViewIsExeced() : no screen for fid=[%d], at [%ld]\r\n", fid,
                         static_cast<long>(GetTickCount()));
            return 0;
        }
        InvokeView(view, sel, 0);
        return 1;
    }
    // In NullNavi the view goes to StartToRun, and 1 is returned whatever StartToRun does with it.
    StartToRun(fid);
    return 1;
}

int ViewCenter::ViewKeyIsInvoked(ViewId fid)
{
    const BOOL navi = IsNaviView(fid);
    // When the unit cannot take the key yet, it is stored in fidWaitKey for EndIntro; a later key
    // overwrites an earlier one.
    if (!(m_screen.nMode == ViewMode::NullNavi || m_screen.nMode >= ViewMode::Run)
        || (navi && m_navi.nMode < NAVI_LAUNCHED)) {
        if (navi && m_navi.bAtFirst && m_navi.IsAvailable() && !m_navi.IsLaunched())
            m_navi.PrepareNaviAtFirst();
        m_screen.fidWaitKey = fid;
        return 0;
    }
    if (m_screen.nMode == ViewMode::NullNavi) {
        StartToRun(fid);
        return 1;
    }
    int sel = 0;
    const ViewId v = m_views->ResolveView(fid, &sel, FALSE);
    if (!v || !(m_views->IsScreen(v) || IsNaviView(v)))
        return 0;
    // Only a non-menu target clears the permanent view.
    if (!m_views->IsMenuView(v))
        ClearPermanent();
    InvokeView(v, sel, 0);
    return 1;
}

void ViewCenter::ViewIsBack(int when, ViewId fidFrom)
{
    NKDbgPrintfW(u"[ViewCenter] ViewIsBack() : mode=[%d], when=[%d], fid-from=[%d], permanent=[%d], at [%ld]\r\n",
                 ModeNumber(m_screen.nMode), when, fidFrom, m_screen.fidPermanent, static_cast<long>(GetTickCount()));
    // With AV off, back returns to the map with the AV-off mark as the OSD view.
    if (m_views->IsAvOff()) {
        RunNavi(VCAT_BACK, FID_NONE, FID_AVOFF);
        return;
    }
    ViewId view = FID_NONE;
    int sel = 0;
    // The screen being left is no target even when it did not announce that
    // it left.
    for (int i = 0; i < m_views->History().Count() && !view; ++i) {
        const ViewId entry = m_views->History().Entry(i);
        if ((fidFrom != 0 && entry == fidFrom) || !m_views->IsHistoryView(entry, when))
            continue;
        const ViewId v = m_views->ResolveView(entry, &sel, FALSE);
        if (v && (m_views->IsScreen(v) || IsNaviView(v)))
            view = v;
    }
    if (!view) {
        view = m_views->GetDefaultView(when, FID_NONE);
        sel = 0;
    }
    InvokeView(view, sel, when);
}

void ViewCenter::ToMainView(ViewId fid)
{
    if (m_power.bColorKeyCover) {
        Osd().RemoveColorKeyCover();
        return;
    }
    if (m_screen.nMode < ViewMode::Run)
        return;
    // Holding the depth across the switch keeps OSDSHOWN and OSDHIDDEN from moving the main
    // window; fid falls back to the last view, then to the start default.
    ++m_screen.nSuppress;
    if (!fid)
        fid = m_views->FindLastView(0, FALSE);
    if (!fid)
        fid = m_views->GetDefaultView(VCAT_START, FID_NONE);
    if (!m_views->IsMenuView(fid))
        ClearPermanent();
    InvokeView(fid, 0, 0);
    --m_screen.nSuppress;
}

void ViewCenter::ToNaviView(ViewId fid)
{
    if (m_power.bColorKeyCover) {
        Osd().RemoveColorKeyCover();
        return;
    }
    if (m_screen.nMode < ViewMode::Run || m_navi.nMode < NAVI_LAUNCHED)
        return;
    if (!fid)
        fid = FID_NAVI;
    // The navi view is made permanent before it is invoked.
    m_screen.fidPermanent = fid;
    InvokeView(fid, 0, 0);
}

void ViewCenter::AvOff()
{
    if (m_power.bColorKeyCover) {
        Osd().RemoveColorKeyCover();
        return;
    }
    CViewUpdate update(this);
    if (m_pCenter)
        m_pCenter->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
    // The mark first, so that every way below shows it.
    m_views->RecordView(FID_AVOFF);
    // There are three ways: without a launched navi, only the mode drops to NullNavi; at activity
    // 0, the map runs with the AV-off mark and the gates follow as in InitialMain; otherwise
    // layout 0 is set with where -1.
    if (m_navi.nMode < NAVI_LAUNCHED) {
        m_screen.nMode = ViewMode::NullNavi;
    } else if (m_screen.nActivity == 0) {
        RunNavi(VCAT_AV, FID_NONE, FID_AVOFF);
        m_placement.LowerSecondGate();
        if (m_power.fidCamera == 0 && m_pCenter && !m_pCenter->Requests().GetRequestB()) {
            RepaintNow();
            m_placement.RaiseOutputGate();
        }
    } else {
        SetActivity(0, -1, FID_NONE);
    }
    // Sources stop only after the screen has changed.
    if (m_pCenter)
        m_pCenter->StopSources();
    Broadcast(ACMD_APPCLEANUP, 2);
}

void ViewCenter::AvOn()
{
    if (m_power.bColorKeyCover) {
        Osd().RemoveColorKeyCover();
        return;
    }
    CViewUpdate update(this);
    PrepareAv();
    // The mark goes, so that the view before it comes back.
    while (m_views->IsAvOff())
        m_views->DropView(FID_AVOFF);
    // AvOff records a mark on each call, so every one was dropped above; the map then runs with an
    // OSD view chosen by ChooseOsdView.
    RunNavi(VCAT_AV, FID_NONE, FID_NONE);
    // Run is set after RunNavi, so when coming from NullNavi, RunNavi still sees the old mode and
    // skips the OSD suppression.
    m_screen.nMode = ViewMode::Run;
}

void ViewCenter::ModeCycle()
{
    if (m_screen.nMode != ViewMode::Run)
        return;
    // The cycle starts at the newest history entry and ends when it reaches that entry or its
    // group.
    const ViewId start = m_views->History().Entry(0);
    // The cycle holds the files, AUX and iPod views as their groups.
    ViewId startEntry = start;
    const ViewId startGroup = ViewGroupOf(start);
    if (startGroup == FID_GROUP_FILES || startGroup == FID_GROUP_AUX || startGroup == FID_GROUP_IPOD)
        startEntry = startGroup;
    const BOOL noMenu = (m_screen.dwOptions & VCOPT_MODESKIPSMENU) != 0;
    ViewId current = start;
    // There are at most 32 steps: each next source view is resolved (without menus when
    // VCOPT_MODESKIPSMENU is set) and the first that resolves to a screen is invoked; a null next
    // ends the cycle.
    for (int step = 0; step < 32; ++step) {
        const ViewId next = m_views->GetNextSourceView(current);
        if (!next || next == start || next == startEntry)
            return;
        int sel = 0;
        const ViewId view = m_views->ResolveView(next, &sel, noMenu);
        if (view && m_views->IsScreen(view)) {
            InvokeView(view, sel, 0);
            return;
        }
        current = next;
    }
}

int ViewCenter::RunPermanentAware(ViewId fid)
{
    // The mode test comes before ClearPermanent, so a refused request leaves the permanent view in
    // place.
    if (!(m_screen.nMode == ViewMode::NullNavi || m_screen.nMode >= ViewMode::Run))
        return 0;
    ClearPermanent();
    return ViewIsExeced(fid);
}
