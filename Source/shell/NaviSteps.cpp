// CNaviSteps: the navigation program's life cycle: the launch with its
// retries and watchdog, the navigation-first start, the program's reports,
// the map shown and hidden, and the program's end.
#include "Source/shell/NaviSteps.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/ViewCenter.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/os/Sync.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Millisecond tick count, used only as the time stamp in the log lines.
long NaviStepsNow()
{
    return static_cast<long>(GetTickCount());
}

} // namespace

// ---------------------------------------------------------------------------
// The navigation program's launch

void CNaviSteps::LaunchNaviSafe()
{
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() retry, elapse=[%u], count=[%d/%d], at [%ld]\r\n",
                 static_cast<unsigned>(nRetry), nRetryCount, nRetryLimit, NaviStepsNow());
    // When MayLaunch refuses, nothing follows: no launch, no timer and no failure report.
    if (!MayLaunch())
        return;
    if (CNaviModelLink* model = m_center.LaunchNavi()) {
        BeginNaviLaunch(model);
        return;
    }
    // A first failed launch either fails for good with code 0 or hands over to the retry timer,
    // which LaunchNaviRetry serves on each tick.
    if (!RetriesAllowed()) {
        NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() : failed to lauch Navi, end, at [%ld]\r\n", NaviStepsNow());
        NaviIsFailed(0);
        return;
    }
    // The count is reset before the timer starts, so each new launch series gets the full
    // nRetryLimit of timed tries.
    nRetryCount = 0;
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() : failed to lauch Navi, retry, elapse=[%u], count=[%d/%d], at "
                 u"[%ld]\r\n",
                 static_cast<unsigned>(nRetry), nRetryCount, nRetryLimit, NaviStepsNow());
    m_center.StartTimer(&nRetry);
}

void CNaviSteps::LaunchNaviRetry()
{
    // On a tick, a refused launch stops the timer quietly and reports no failure.
    if (!MayLaunch()) {
        m_center.StopTimer(&nRetry);
        return;
    }
    if (CNaviModelLink* model = m_center.LaunchNavi()) {
        // The retry timer stops before BeginNaviLaunch, which may start the watchdog.
        m_center.StopTimer(&nRetry);
        BeginNaviLaunch(model);
        return;
    }
    // The retry limit counts the tries after the first one.
    if (CountRetry()) {
        NKDbgPrintfW(u"[ViewCenter] LaunchNaviRetry() : failed to lauch Navi, retry, elapse=[%u], count=[%d/%d], at "
                     u"[%ld]\r\n",
                     static_cast<unsigned>(nRetry), nRetryCount, nRetryLimit, NaviStepsNow());
        // The timer is left running here, so the next tick tries again; every other exit stops it.
        return;
    }
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviRetry() : failed to lauch Navi, end, elapse=[%u], count=[%d/%d], at "
                 u"[%ld]\r\n",
                 static_cast<unsigned>(nRetry), nRetryCount, nRetryLimit, NaviStepsNow());
    // Out of tries: the timer stops and the failure path runs with code 0. With ACC mounted, that
    // leaves the program startable again.
    m_center.StopTimer(&nRetry);
    NaviIsFailed(0);
}

void CNaviSteps::BeginNaviLaunch(CNaviModelLink* model)
{
    Hold(model, &m_center);
    // nMode reaches NAVI_LAUNCHING before Launch, so from now on NaviIsTerminated treats an end of
    // a held model as an unasked stop and restarts it.
    nMode = NAVI_LAUNCHING;
    model->Launch();
    // A watchdog of 0 or less is not started. Otherwise it runs until NaviIsLaunched, NaviIsFailed
    // or RestartNavi stops it.
    if (nWatchdog > 0)
        m_center.StartTimer(&nWatchdog);
}

void CNaviSteps::DropNaviModel()
{
    Drop(&m_center);
}

void CNaviSteps::NaviIsFailed(int code)
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsFailed(%d) : mode=[%d], init-mode=[%d], navi-mode=[%d], at [%ld]\r\n", code,
                 ModeNumber(m_center.m_screen.nMode), m_center.m_power.nInitMode, nMode, NaviStepsNow());
    // All three launch timers stop and the first-wait flag clears, so no later tick acts on a
    // launch that has already failed.
    m_center.StopTimer(&nRetry);
    m_center.StopTimer(&nWatchdog);
    m_center.StopTimer(&nFirstWait);
    bFirstWaitOn = FALSE;
    nMode = NAVI_NONE;
    ClearNaviViews();
    // With ACC mounted, the screen starts without navigation: the activity resets, and a screen
    // that never started runs from the null mode. With ACC off only the cleanup above happens and
    // nMode stays NAVI_NONE.
    if (m_center.m_pCenter && m_center.m_pCenter->Devices().GetState(DEVNO_ACC) == IXDEV_MOUNTED) {
        m_center.SetActivity(0, 0, FID_NONE);
        if (!m_center.m_screen.HasStarted()) {
            m_center.m_screen.nMode = ViewMode::Null;
            m_center.StartToRun(FID_NONE);
        }
        // Only code 0 leaves the program startable. Any other code, such as the 1 from an unasked
        // end, leaves nMode at NAVI_NONE.
        if (code == 0)
            nMode = NAVI_STARTABLE;
    } else {
        NKDbgPrintfW(u"[ViewCenter] NaviIsFailed() : do nothing by ACC Off, at [%ld]\r\n", NaviStepsNow());
    }
}

void CNaviSteps::RestartNavi(int code)
{
    // The watchdog stops first so it cannot fire during the restart.
    m_center.StopTimer(&nWatchdog);
    NKDbgPrintfW(u"[ViewCenter] RestartNavi(%d) : the navigation program stopped unasked, navi-mode=[%d], "
                 u"restarts=[%d/%d], at [%ld]\r\n",
                 code, nMode, nRestartCount, nRetryLimit, NaviStepsNow());
    // The old model is asked to close and dropped before the new launch, so LaunchNaviSafe holds a
    // fresh one.
    if (pModel) {
        pModel->Stop(TRUE);
        DropNaviModel();
    }
    // fidNavi above 0 means the map was confirmed shown. It is read before ClearNaviViews, and
    // only then does a running screen go back to the main view.
    const BOOL shown = m_center.m_screen.fidNavi > 0;
    ClearNaviViews();
    if (shown && m_center.m_screen.nMode >= ViewMode::Run)
        m_center.InitialMain(VCAT_NAVIENDED, FID_NONE);
    // The navigation device is reported detached on every restart, even one that then fails below.
    PushGlobalAction(IXA_FORCENOTICE, AEV_DETACH, DEVNO_NAVIGATION);
    // A restart needs ACC mounted and CountRestart to allow another; otherwise the failure path
    // runs with the same code. NaviIsLaunched clears nRestartCount, so the limit counts only
    // restarts with no successful launch in between.
    if (!m_center.m_pCenter || m_center.m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED || !CountRestart()) {
        NaviIsFailed(code);
        return;
    }
    nMode = NAVI_STARTABLE;
    LaunchNaviSafe();
}

// ---------------------------------------------------------------------------
// Navigation first

void CNaviSteps::PrepareNaviAtFirst()
{
    NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() : at [%ld]\r\n", NaviStepsNow());
    // Acts only with bAtFirst, and then only when the screen is in Run or the program is
    // startable; any other state returns before touching the screen.
    if (!bAtFirst || !(m_center.m_screen.nMode == ViewMode::Run || nMode == NAVI_STARTABLE))
        return;
    IxKernelFrame* frame = m_center.GetKernelFrame();
    m_center.m_screen.nFirstScreen = 0;
    // From Run, a first screen is made and painted. When none is made (0), the output gate lowers
    // unless a camera is shown, and the frame's active page clears. From any other mode only the
    // sources start.
    if (m_center.m_screen.nMode == ViewMode::Run) {
        NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() 1 : at [%ld]\r\n", NaviStepsNow());
        m_center.m_screen.nFirstScreen = m_center.MakeFirstScreen();
        m_center.RepaintNow();
        if (!m_center.m_screen.nFirstScreen) {
            if (m_center.m_power.fidCamera == 0)
                m_center.Placement().LowerOutputGate();
            if (frame)
                frame->SetActivePage(nullptr, 0, 0);
        }
    } else {
        NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() 2 : at [%ld]\r\n", NaviStepsNow());
        if (m_center.m_pCenter)
            m_center.m_pCenter->StartSources();
    }
    if (frame)
        frame->Control(IXSVC_REPAINTNOTICE, 0, 0);
    m_center.Osd().MakeLayerWhenMissing();
    if (m_center.m_screen.pOsd) {
        if (m_center.m_screen.nMode != ViewMode::Run)
            m_center.m_screen.pOsd->SetEnabled(TRUE);
        // The layer is hidden once for navigation first. The flag keeps a second call from hiding
        // it again, and NaviIsInitial and NaviIsTerminated clear it.
        if (!m_center.m_screen.pOsd->IsHiddenForNaviFirst()) {
            m_center.m_screen.pOsd->ShowLayer(FALSE);
            m_center.m_screen.pOsd->SetHiddenForNaviFirst(TRUE);
        }
    }
    m_center.Osd().SetOsdPage(VCAT_AV, m_center.Osd().ChooseOsdView(VCAT_AV));
    // Leaving Run, two saves are requested, and the main window hides unless a first screen was
    // made.
    if (m_center.m_screen.nMode == ViewMode::Run) {
        m_center.RequestSave(0);
        m_center.RequestSave(1);
        if (!m_center.m_screen.nFirstScreen)
            m_center.Placement().HideMainWindow();
    }
    LaunchNaviSafe();
    // The mode becomes NullNavi only after the launch call, and bNotLoad clears before the state
    // is saved.
    m_center.m_screen.nMode = ViewMode::NullNavi;
    bNotLoad = FALSE;
    m_center.RequestSave(0);
    // nFirstWait picks when the screen opens. At 0 the output gate rises now, but only with init
    // mode 1. A positive value starts the first-wait timer, which FirstWaitIsOver stops. A
    // negative value leaves the gate to NaviIsPrepared or NaviIsLaunched.
    if (nFirstWait == 0) {
        if (m_center.m_power.nInitMode == 1)
            m_center.Placement().RaiseOutputGate();
    } else if (nFirstWait > 0) {
        bFirstWaitOn = TRUE;
        m_center.StartTimer(&nFirstWait);
    }
}

void CNaviSteps::FirstWaitIsOver()
{
    m_center.StopTimer(&nFirstWait);
    bFirstWaitOn = FALSE;
    // With ACC off, the timer is only stopped and the screen is left as it is.
    if (!m_center.m_pCenter || m_center.m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED)
        return;
    if (IxKernelFrame* frame = m_center.GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    m_center.Placement().LowerSecondGate();
    // The gate or main window changes only when the screen is running, init mode is 1 or a camera
    // is shown. Without a first screen the output gate rises; with one, the main window hides.
    if (m_center.m_screen.IsRunning() || m_center.m_power.nInitMode == 1 || m_center.m_power.fidCamera != 0) {
        if (!m_center.m_screen.nFirstScreen)
            m_center.Placement().RaiseOutputGate();
        else
            m_center.Placement().HideMainWindow();
    }
}

// ---------------------------------------------------------------------------
// The program's reports

void CNaviSteps::NaviIsPrepared()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsPrepared()  at [%ld]\r\n", NaviStepsNow());
    // Outside navigation first this report is only logged.
    if (!bAtFirst)
        return;
    NKDbgPrintfW(u"[ViewCenter] NaviIsPrepared() bAtFirst  at [%ld]\r\n", NaviStepsNow());
    if (IxKernelFrame* frame = m_center.GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    // Only in NullNavi, with a negative first wait and init mode 1, does this report end the first
    // screen: a made first screen hides the main window, and none raises the gate.
    if (m_center.m_screen.nMode == ViewMode::NullNavi && nFirstWait < 0 && m_center.m_power.nInitMode == 1) {
        if (m_center.m_screen.nFirstScreen)
            m_center.Placement().HideMainWindow();
        else
            m_center.Placement().RaiseOutputGate();
    }
}

void CNaviSteps::NaviIsLaunched()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n",
                 ModeNumber(m_center.m_screen.nMode), m_center.m_power.nInitMode, nMode, NaviStepsNow());
    // A launch clears the retry and watchdog timers and the restart count, so a later unasked end
    // gets the full restart budget.
    nMode = NAVI_LAUNCHED;
    m_center.StopTimer(&nRetry);
    m_center.StopTimer(&nWatchdog);
    nRestartCount = 0;
    // In navigation first the screen is not switched here. A running or negative first wait ends
    // now, raising the gate unless init mode is 0, and nMode stays NAVI_LAUNCHED.
    if (bAtFirst && m_center.m_screen.nMode == ViewMode::NullNavi) {
        if (bFirstWaitOn || nFirstWait < 0) {
            m_center.StopTimer(&nFirstWait);
            bFirstWaitOn = FALSE;
            if (!(m_center.m_screen.nMode == ViewMode::PowerOff || m_center.m_power.nInitMode == 0))
                m_center.Placement().RaiseOutputGate();
        }
        NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : do nothing by Navi At First, at [%ld]\r\n", NaviStepsNow());
        return;
    }
    if (!m_center.m_pCenter || m_center.m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED) {
        NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : do nothing by ACC Off, at [%ld]\r\n", NaviStepsNow());
        return;
    }
    // Outside navigation first and with ACC on, the program becomes ready and is announced. A
    // screen that has not started then runs navigation with the view kept in fidNavi.
    nMode = NAVI_READY;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_NAVIGATION);
    if (!m_center.m_screen.HasStarted()) {
        // fidNavi may hold a pending request as a negative id (see ShowNavi), so its magnitude is
        // the view to run: -5 runs view 5. fidNavi is cleared before RunNavi.
        const int magnitude = std::abs(m_center.m_screen.fidNavi);
        m_center.m_screen.fidNavi = 0;
        m_center.RunNavi(VCAT_START, AsViewId(magnitude), m_center.Views().IsAvOff() ? FID_AVOFF : FID_NONE);
    }
}

void CNaviSteps::NaviIsInitial()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsInitial() : call m_center.StartToRun(), wait-key=[%d], at [%ld]\r\n",
                 m_center.m_screen.fidWaitKey, NaviStepsNow());
    nMode = NAVI_READY;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_NAVIGATION);
    // Ready and announced in any screen mode; the rest runs only in navigation first from
    // NullNavi.
    if (!(bAtFirst && m_center.m_screen.nMode == ViewMode::NullNavi))
        return;
    // NullNavi is left for Null even with ACC off, so later NaviIsShown and NaviIsLaunched calls
    // no longer take their navigation-first branches.
    m_center.m_screen.nMode = ViewMode::Null;
    if (!m_center.m_pCenter || m_center.m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED) {
        NKDbgPrintfW(u"[ViewCenter] NaviIsInitial() : do nothing by ACC Off, at [%ld]\r\n", NaviStepsNow());
        return;
    }
    // bInitial is TRUE only for the length of StartToRun, and the waited key is used up
    // afterwards.
    bInitial = TRUE;
    if (m_center.m_screen.pOsd)
        m_center.m_screen.pOsd->SetHiddenForNaviFirst(FALSE);
    m_center.StartToRun(m_center.m_screen.fidWaitKey);
    bInitial = FALSE;
    m_center.m_screen.fidWaitKey = FID_NONE;
}

void CNaviSteps::NaviIsTerminated()
{
    NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() Mode:%d  NaviMode:%d  NaviModel:0x%x  fidNavi:%d  \n\r ",
                 ModeNumber(m_center.m_screen.nMode), nMode,
                 static_cast<unsigned>(reinterpret_cast<UINT_PTR>(pModel.Get())), m_center.m_screen.fidNavi);
    // Once an ACC-off stop has finished, the program's end is what allows power-off. The
    // close-wait timer stops, and bNaviClosed, which NaviCloseIsOverdue also sets, makes sure
    // power-off is requested only once.
    if (m_center.m_power.bStopping && m_center.m_power.bStopDone) {
        m_center.StopTimer(&m_center.m_power.nCloseWait);
        if (m_center.m_power.bNaviClosed)
            return; // the wait ran out before: the power-off was asked for already
        Sleep(500);
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() EventAppTerminate APPClose : %d \n\r ",
                     m_center.m_power.bNaviClosed);
        m_center.m_power.bNaviClosed = TRUE;
        m_center.Power().RequestPowerOff();
        return;
    }
    // Only NaviIsClosed sets NAVI_DESTROY. Without it, a held model that had reached launching
    // restarts with code 1, and an end before launching is ignored.
    if (nMode != NAVI_DESTROY) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() NaviMode is Not naviDestroy \n\r ");
        // Not asked to close: the program died. It is started again.
        if (pModel && nMode >= NAVI_LAUNCHING)
            RestartNavi(1);
        return;
    }
    // For an end that was asked for, nothing is torn down during power-off or when no model is
    // held.
    if (m_center.m_screen.nMode == ViewMode::PowerOff)
        return;
    if (!pModel) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() NaviModel is NULL \n\r ");
        return;
    }
    // A confirmed map hands the screen back to the main view in Run mode and drops the permanent
    // view.
    if (m_center.m_screen.fidNavi > 0) {
        m_center.m_screen.fidPermanent = FID_NONE;
        m_center.InitialMain(VCAT_NAVIENDED, FID_NONE);
        m_center.m_screen.nMode = ViewMode::Run;
    }
    if (m_center.m_screen.pOsd) {
        m_center.m_screen.pOsd->ShowLayer(FALSE);
        m_center.m_screen.pOsd->SetHiddenForNaviFirst(FALSE);
    }
    m_center.StopTimer(&nRetry);
    m_center.StopTimer(&nWatchdog);
    m_center.StopTimer(&nFirstWait);
    bFirstWaitOn = FALSE;
    ClearNaviViews();
    // bNotLoad is set before RequestSave(0), the opposite of PrepareNaviAtFirst, which clears it
    // before its own save.
    bNotLoad = TRUE;
    m_center.RequestSave(0);
    // The model is stopped without the close flag and dropped. The program is then startable again
    // and the device is reported detached.
    pModel->Stop(FALSE);
    DropNaviModel();
    nMode = NAVI_STARTABLE;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DETACH, DEVNO_NAVIGATION);
}

// ---------------------------------------------------------------------------
// The map shown and hidden, the close and the daemons

void CNaviSteps::ShowNavi(ViewId fid)
{
    // The request is ignored without a model or with the map already confirmed (fidNavi above 0).
    // A pending negative fidNavi is replaced.
    if (!pModel || m_center.m_screen.fidNavi > 0)
        return;
    // The view is stored negated until NaviIsShown confirms it: view 7 is stored as -7 and turned
    // back to 7 there.
    m_center.m_screen.fidNavi = -fid;
    // The layout passed is never negative: an activity of -1 sends 0.
    pModel->SetLayout(std::max(m_center.m_screen.nActivity, 0));
    pModel->Show(fid);
}

void CNaviSteps::NaviIsShown()
{
    // Ignored in navigation first while the screen is still NullNavi.
    if (m_center.m_screen.nMode == ViewMode::NullNavi && bAtFirst)
        return;
    // A negative fidNavi is ShowNavi's pending request. This confirmation makes it positive and
    // the permanent view.
    if (m_center.m_screen.fidNavi < 0) {
        BOOL wasOff = FALSE;
        // A screen that has not started yet starts here in Run with the OSD enabled; wasOff opens
        // the gates at the end.
        if (!m_center.m_screen.HasStarted()) {
            if (m_center.m_screen.pOsd)
                m_center.m_screen.pOsd->SetEnabled(TRUE);
            m_center.m_screen.nMode = ViewMode::Run;
            wasOff = TRUE;
        }
        m_center.m_screen.fidNavi = -m_center.m_screen.fidNavi;
        m_center.m_screen.fidPermanent = AsViewId(m_center.m_screen.fidNavi);
        // The placement is bracketed by SetPlacing(TRUE) and SetPlacing(FALSE), which the adapter
        // passes on as HoldView on and off.
        if (pModel)
            pModel->SetPlacing(TRUE);
        BOOL suppressed = FALSE;
        // With AV off or a screen below Run, the main window hides. Otherwise the colour-key page
        // shows, and nSuppress is raised by one until the OSD page is set, then lowered before the
        // repaint.
        if (m_center.m_screen.fidOsd == FID_AVOFF || m_center.m_screen.nMode < ViewMode::Run) {
            m_center.Placement().HideMainWindow();
        } else {
            m_center.Osd().ShowColorKeyPage(TRUE);
            m_center.m_screen.bShowPending = TRUE;
            ++m_center.m_screen.nSuppress;
            suppressed = TRUE;
        }
        if (m_center.m_screen.pOsd) {
            const RECT& home = m_center.m_screen.pOsd->GetHomeRect();
            // A home rectangle with zero or negative width is left unapplied.
            if (home.right > home.left)
                m_center.m_screen.pOsd->SetRectNow(home);
        }
        m_center.Osd().SetOsdPage(m_center.m_screen.atOsd, m_center.m_screen.fidOsd);
        if (suppressed) {
            --m_center.m_screen.nSuppress;
            m_center.RepaintNow();
        }
        if (pModel)
            pModel->SetPlacing(FALSE);
        // bShowPending, set in the colour-key branch above, places the main window over the map
        // only after the hold is released.
        if (m_center.m_screen.bShowPending) {
            m_center.Placement().PlaceMainWindowOverMap();
            m_center.m_screen.bShowPending = FALSE;
        }
        if (wasOff) {
            m_center.Placement().LowerSecondGate();
            if (!(m_center.m_screen.nMode == ViewMode::PowerOff || m_center.m_power.nInitMode == 0))
                m_center.Placement().RaiseOutputGate();
        }
    } else if (m_center.m_screen.fidNavi > 0 && pModel) {
        // A repeated report for a shown map checks the model's layout, read as 0 when negative. A
        // change rebuilds the OSD layer for the new activity and resets its page to the AV view.
        const int layout = std::max(pModel->GetLayout(), 0);
        if (layout != m_center.m_screen.nActivity) {
            m_center.m_screen.nActivity = layout;
            m_center.Osd().RebuildOsdLayer();
            m_center.Placement().HideMainWindow();
            m_center.m_screen.nOsdHow = VCOSD_NAVISHOWN;
            m_center.m_screen.atOsd = VCAT_START;
            m_center.m_screen.fidOsd = m_center.Osd().ChooseOsdView(VCAT_AV);
            m_center.Osd().SetOsdPage(m_center.m_screen.atOsd, m_center.m_screen.fidOsd);
        }
    }
}

void CNaviSteps::HideNavi()
{
    // Only a confirmed map restores the main window, but a pending request is still hidden in the
    // model. fidNavi clears either way, even without a model.
    if (pModel) {
        if (m_center.m_screen.fidNavi > 0)
            m_center.Placement().RestoreMainWindow();
        pModel->Hide();
    }
    m_center.m_screen.fidNavi = 0;
}

void CNaviSteps::NaviIsClosed()
{
    NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsClosed() Mode:%d  NaviMode:%d  NaviModel:0x%x  fidNavi:%d  \n\r ",
                 ModeNumber(m_center.m_screen.nMode), nMode,
                 static_cast<unsigned>(reinterpret_cast<UINT_PTR>(pModel.Get())), m_center.m_screen.fidNavi);
    // Outside Stopped, the close report marks the next end as asked for; once the screen is
    // stopped, nMode is left unchanged.
    if (m_center.m_screen.nMode != ViewMode::Stopped)
        nMode = NAVI_DESTROY;
}

void CNaviSteps::DaemonIsLaunched()
{
    NKDbgPrintfW(u"[ViewCenter] DaemonIsLaunched() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n",
                 ModeNumber(m_center.m_screen.nMode), m_center.m_power.nInitMode, nMode, NaviStepsNow());
    m_center.Power().ToAccOn();
}

void CNaviSteps::ClearNaviViews()
{
    // The screen state is told whether the permanent view, which NaviIsShown sets to the map's
    // view, is a navigation view.
    m_center.m_screen.ClearNaviViews(IsNaviView(AsViewId(m_center.m_screen.fidPermanent)));
}

void CNaviSteps::NaviCloseIsOverdue()
{
    m_center.StopTimer(&m_center.m_power.nCloseWait);
    // Nothing happens outside a stop or when the end was already handled. bNaviClosed set here
    // makes a late NaviIsTerminated return early.
    if (!m_center.m_power.bStopping || m_center.m_power.bNaviClosed)
        return;
    NKDbgPrintfW(u"[ViewCenter] NaviCloseIsOverdue() : the navigation program did not end within [%d] ms, at [%ld]\r\n",
                 m_center.m_power.nCloseWait, NaviStepsNow());
    m_center.m_power.bNaviClosed = TRUE;
    // Power-off is requested only when the stop is done and the screen is Stopped; otherwise only
    // the flag is set.
    if (m_center.m_power.bStopDone && m_center.m_screen.nMode == ViewMode::Stopped)
        m_center.Power().RequestPowerOff();
}
