// ViewCenter: the navigation program's life cycle: the launch with its
// retries and watchdog, the navigation-first start, the program's reports
// and its end.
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

#include <cstdlib>

namespace {

long Now()
{
    return static_cast<long>(GetTickCount());
}

} // namespace

// ---------------------------------------------------------------------------
// The navigation program's launch

void ViewCenter::LaunchNaviSafe()
{
    // Logs the retry period and the retry count against the limit.
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() retry, elapse=[%u], count=[%d/%d], at [%ld]\r\n",
                 static_cast<unsigned>(m_navi.nRetry), m_navi.nRetryCount, m_navi.nRetryLimit, Now());
    // A closed launch gate ends the attempt without logging a failure.
    if (!m_navi.MayLaunch())
        return;
    // The base LaunchNavi returns null. A model from the application object's override starts the
    // launch.
    if (CNaviModelLink* model = LaunchNavi()) {
        BeginNaviLaunch(model);
        return;
    }
    // Without retries, the failure is final. With code 0 and ACC mounted, NaviIsFailed leaves the
    // mode at NAVI_STARTABLE.
    if (!m_navi.RetriesAllowed()) {
        NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() : failed to lauch Navi, end, at [%ld]\r\n", Now());
        NaviIsFailed(0);
        return;
    }
    // The count is reset before the retry timer starts, so CountRetry counts only the tries after
    // the first.
    m_navi.nRetryCount = 0;
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() : failed to lauch Navi, retry, elapse=[%u], count=[%d/%d], at "
                 u"[%ld]\r\n",
                 static_cast<unsigned>(m_navi.nRetry), m_navi.nRetryCount, m_navi.nRetryLimit, Now());
    // Runs LaunchNaviRetry through OnEvent after nRetry has elapsed, and again on each period
    // until the timer is stopped.
    StartTimer(&m_navi.nRetry);
}

void ViewCenter::LaunchNaviRetry()
{
    // Once launching is no longer allowed, the retry timer stops without a failure.
    if (!m_navi.MayLaunch()) {
        StopTimer(&m_navi.nRetry);
        return;
    }
    if (CNaviModelLink* model = LaunchNavi()) {
        // The retry timer is stopped before the launch begins, so it cannot fire again during the
        // launch.
        StopTimer(&m_navi.nRetry);
        BeginNaviLaunch(model);
        return;
    }
    // The retry limit counts the tries after the first one.
    if (m_navi.CountRetry()) {
        NKDbgPrintfW(u"[ViewCenter] LaunchNaviRetry() : failed to lauch Navi, retry, elapse=[%u], count=[%d/%d], at "
                     u"[%ld]\r\n",
                     static_cast<unsigned>(m_navi.nRetry), m_navi.nRetryCount, m_navi.nRetryLimit, Now());
        return;
    }
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviRetry() : failed to lauch Navi, end, elapse=[%u], count=[%d/%d], at "
                 u"[%ld]\r\n",
                 static_cast<unsigned>(m_navi.nRetry), m_navi.nRetryCount, m_navi.nRetryLimit, Now());
    // The retry limit is used up: the timer is stopped and the failure is reported with code 0.
    StopTimer(&m_navi.nRetry);
    NaviIsFailed(0);
}

void ViewCenter::BeginNaviLaunch(CNaviModelLink* model)
{
    m_navi.Hold(model, this);
    // The mode is set to NAVI_LAUNCHING before Launch is called.
    m_navi.nMode = NAVI_LAUNCHING;
    model->Launch();
    // The watchdog runs only with a positive period. Unless NaviIsLaunched stops it first, it ends
    // in RestartNavi(1).
    if (m_navi.nWatchdog > 0)
        StartTimer(&m_navi.nWatchdog);
}

void ViewCenter::DropNaviModel()
{
    m_navi.Drop(this);
}

void ViewCenter::NaviIsFailed(int code)
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsFailed(%d) : mode=[%d], init-mode=[%d], navi-mode=[%d], at [%ld]\r\n", code,
                 ModeNumber(m_screen.nMode), m_power.nInitMode, m_navi.nMode, Now());
    // All three navigation timers stop and the first-wait flag clears whatever the ACC state, so
    // no pending step fires after a failure.
    StopTimer(&m_navi.nRetry);
    StopTimer(&m_navi.nWatchdog);
    StopTimer(&m_navi.nFirstWait);
    m_navi.bFirstWaitOn = FALSE;
    m_navi.nMode = NAVI_NONE;
    ClearNaviViews();
    // With ACC mounted, the layout goes back to 0 and the first start runs if the screens have not
    // started. Only code 0 makes the program startable again. Any other code leaves NAVI_NONE.
    if (m_pCenter && m_pCenter->Devices().GetState(DEVNO_ACC) == IXDEV_MOUNTED) {
        SetActivity(0, 0, FID_NONE);
        if (!m_screen.HasStarted()) {
            m_screen.nMode = ViewMode::Null;
            StartToRun(FID_NONE);
        }
        if (code == 0)
            m_navi.nMode = NAVI_STARTABLE;
    } else {
        NKDbgPrintfW(u"[ViewCenter] NaviIsFailed() : do nothing by ACC Off, at [%ld]\r\n", Now());
    }
}

void ViewCenter::RestartNavi(int code)
{
    StopTimer(&m_navi.nWatchdog);
    NKDbgPrintfW(u"[ViewCenter] RestartNavi(%d) : the navigation program stopped unasked, navi-mode=[%d], "
                 u"restarts=[%d/%d], at [%ld]\r\n",
                 code, m_navi.nMode, m_navi.nRestartCount, m_navi.nRetryLimit, Now());
    if (m_navi.pModel) {
        m_navi.pModel->Stop(TRUE);
        DropNaviModel();
    }
    // Whether the map showed is read before ClearNaviViews runs.
    const BOOL shown = m_screen.fidNavi > 0;
    ClearNaviViews();
    // A map that showed while the screens ran is replaced by the main screen.
    if (shown && m_screen.nMode >= ViewMode::Run)
        InitialMain(VCAT_NAVIENDED, FID_NONE);
    PushGlobalAction(IXA_FORCENOTICE, AEV_DETACH, DEVNO_103);
    // A restart needs ACC mounted and CountRestart's consent. Otherwise the failure carries this
    // code, so a restart from the watchdog or after a crash (1) leaves the mode at NAVI_NONE.
    if (!m_pCenter || m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED || !m_navi.CountRestart()) {
        NaviIsFailed(code);
        return;
    }
    // The mode is set to startable before the launch path runs.
    m_navi.nMode = NAVI_STARTABLE;
    LaunchNaviSafe();
}

// ---------------------------------------------------------------------------
// Navigation first

void ViewCenter::PrepareNaviAtFirst()
{
    NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() : at [%ld]\r\n", Now());
    // Runs only in navigation-first, and only while the screens run or the program is startable.
    if (!m_navi.bAtFirst || !(m_screen.nMode == ViewMode::Run || m_navi.nMode == NAVI_STARTABLE))
        return;
    IxKernelFrame* frame = GetKernelFrame();
    m_screen.nFirstScreen = 0;
    if (m_screen.nMode == ViewMode::Run) {
        NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() 1 : at [%ld]\r\n", Now());
        m_screen.nFirstScreen = MakeFirstScreen();
        RepaintNow();
        // With no first screen, the output gate is lowered unless a camera view is up, and the
        // active page is cleared.
        if (!m_screen.nFirstScreen) {
            if (m_power.fidCamera == 0)
                LowerOutputGate();
            if (frame)
                frame->SetActivePage(nullptr, 0, 0);
        }
    } else {
        NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() 2 : at [%ld]\r\n", Now());
        if (m_pCenter)
            m_pCenter->StartSources();
    }
    if (frame)
        frame->Control(IXSVC_REPAINTNOTICE, 0, 0);
    if (!m_screen.pOsd) {
        // The activity is briefly 0, so the OSD layer is built for layout 0. The caller's activity
        // is then restored.
        const int old = m_screen.nActivity;
        m_screen.nActivity = 0;
        RebuildOsdLayer();
        m_screen.nActivity = old;
    }
    if (m_screen.pOsd) {
        if (m_screen.nMode != ViewMode::Run)
            m_screen.pOsd->SetEnabled(TRUE);
        // The layer is hidden only once per navigation-first period. NaviIsInitial and
        // NaviIsTerminated clear the mark.
        if (!m_screen.pOsd->IsHiddenForNaviFirst()) {
            m_screen.pOsd->ShowLayer(FALSE);
            m_screen.pOsd->SetHiddenForNaviFirst(TRUE);
        }
    }
    SetOsdPage(VCAT_AV, ChooseOsdView(VCAT_AV));
    if (m_screen.nMode == ViewMode::Run) {
        RequestSave(0);
        RequestSave(1);
        if (!m_screen.nFirstScreen)
            HideMainWindow();
    }
    LaunchNaviSafe();
    m_screen.nMode = ViewMode::NullNavi;
    m_navi.bNotLoad = FALSE;
    RequestSave(0);
    // The first wait's value picks the case. 0 raises the output gate at once when init-mode is 1.
    // A positive value starts the first-wait timer. A negative value waits for NaviIsPrepared or
    // NaviIsLaunched, which both test for a negative wait.
    if (m_navi.nFirstWait == 0) {
        if (m_power.nInitMode == 1)
            RaiseOutputGate();
    } else if (m_navi.nFirstWait > 0) {
        m_navi.bFirstWaitOn = TRUE;
        StartTimer(&m_navi.nFirstWait);
    }
}

void ViewCenter::FirstWaitIsOver()
{
    // The first wait runs only once; its flag clears even when ACC is off.
    StopTimer(&m_navi.nFirstWait);
    m_navi.bFirstWaitOn = FALSE;
    if (!m_pCenter || m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED)
        return;
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    LowerSecondGate();
    // When the screens run, init-mode is 1 or a camera view is up, the output gate is raised if
    // there is no first screen; otherwise the main window is hidden.
    if (m_screen.IsRunning() || m_power.nInitMode == 1 || m_power.fidCamera != 0) {
        if (!m_screen.nFirstScreen)
            RaiseOutputGate();
        else
            HideMainWindow();
    }
}

// ---------------------------------------------------------------------------
// The program's reports

void ViewCenter::NaviIsPrepared()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsPrepared()  at [%ld]\r\n", Now());
    if (!m_navi.bAtFirst)
        return;
    NKDbgPrintfW(u"[ViewCenter] NaviIsPrepared() m_navi.bAtFirst  at [%ld]\r\n", Now());
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    // Acts only for a negative first wait, while in NullNavi with init-mode 1.
    if (m_screen.nMode == ViewMode::NullNavi && m_navi.nFirstWait < 0 && m_power.nInitMode == 1) {
        if (m_screen.nFirstScreen)
            HideMainWindow();
        else
            RaiseOutputGate();
    }
}

void ViewCenter::NaviIsLaunched()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n",
                 ModeNumber(m_screen.nMode), m_power.nInitMode, m_navi.nMode, Now());
    m_navi.nMode = NAVI_LAUNCHED;
    StopTimer(&m_navi.nRetry);
    StopTimer(&m_navi.nWatchdog);
    // Resetting the restart count gives a later crash the full restart budget again.
    m_navi.nRestartCount = 0;
    if (m_navi.bAtFirst && m_screen.nMode == ViewMode::NullNavi) {
        // A running or negative first wait ends here. The gate is raised unless the unit is
        // powered off or at init-mode 0.
        if (m_navi.bFirstWaitOn || m_navi.nFirstWait < 0) {
            StopTimer(&m_navi.nFirstWait);
            m_navi.bFirstWaitOn = FALSE;
            if (!(m_screen.nMode == ViewMode::PowerOff || m_power.nInitMode == 0))
                RaiseOutputGate();
        }
        NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : do nothing by Navi At First, at [%ld]\r\n", Now());
        return;
    }
    if (!m_pCenter || m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED) {
        NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : do nothing by ACC Off, at [%ld]\r\n", Now());
        return;
    }
    m_navi.nMode = NAVI_READY;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_103);
    if (!m_screen.HasStarted()) {
        // While the screens have not started, the map view may be stored as a negative value, and
        // its magnitude is the view to run. For example, -5 runs view 5. The field is cleared
        // first, so RunNavi starts with no map view.
        const int magnitude = std::abs(m_screen.fidNavi);
        m_screen.fidNavi = 0;
        RunNavi(VCAT_START, AsViewId(magnitude), IsAvOff() ? FID_AVOFF : FID_NONE);
    }
}

void ViewCenter::NaviIsInitial()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsInitial() : call StartToRun(), wait-key=[%d], at [%ld]\r\n", m_screen.fidWaitKey,
                 Now());
    m_navi.nMode = NAVI_READY;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_103);
    // Only navigation-first in NullNavi continues. The mode then drops to Null even when ACC is
    // off.
    if (!(m_navi.bAtFirst && m_screen.nMode == ViewMode::NullNavi))
        return;
    m_screen.nMode = ViewMode::Null;
    if (!m_pCenter || m_pCenter->Devices().GetState(DEVNO_ACC) != IXDEV_MOUNTED) {
        NKDbgPrintfW(u"[ViewCenter] NaviIsInitial() : do nothing by ACC Off, at [%ld]\r\n", Now());
        return;
    }
    // bInitial is set only for the duration of StartToRun with the view the key wait held. The
    // wait is then cleared.
    m_navi.bInitial = TRUE;
    if (m_screen.pOsd)
        m_screen.pOsd->SetHiddenForNaviFirst(FALSE);
    StartToRun(m_screen.fidWaitKey);
    m_navi.bInitial = FALSE;
    m_screen.fidWaitKey = FID_NONE;
}

void ViewCenter::NaviIsTerminated()
{
    NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() Mode:%d  NaviMode:%d  NaviModel:0x%x  fidNavi:%d  \n\r ",
                 ModeNumber(m_screen.nMode), m_navi.nMode,
                 static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_navi.pModel.Get())), m_screen.fidNavi);
    // Power-off path: the close wait stops, the unit waits half a second, marks the program closed
    // and asks for the power-off.
    if (m_power.bStopping && m_power.bStopDone) {
        StopTimer(&m_power.nCloseWait);
        if (m_power.bNaviClosed)
            return; // the wait ran out before: the power-off was asked for already
        Sleep(500);
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() EventAppTerminate APPClose : %d \n\r ",
                     m_power.bNaviClosed);
        m_power.bNaviClosed = TRUE;
        RequestPowerOff();
        return;
    }
    if (m_navi.nMode != NAVI_DESTROY) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() NaviMode is Not naviDestroy \n\r ");
        // Not asked to close: the program died. It is started again.
        if (m_navi.pModel && m_navi.nMode >= NAVI_LAUNCHING)
            RestartNavi(1);
        return;
    }
    // After a power-off, and without a model, the termination is not handled further.
    if (m_screen.nMode == ViewMode::PowerOff)
        return;
    if (!m_navi.pModel) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() NaviModel is NULL \n\r ");
        return;
    }
    // A map that showed is replaced by the main screen, and the permanent view is cleared first.
    if (m_screen.fidNavi > 0) {
        m_screen.fidPermanent = FID_NONE;
        InitialMain(VCAT_NAVIENDED, FID_NONE);
        m_screen.nMode = ViewMode::Run;
    }
    if (m_screen.pOsd) {
        m_screen.pOsd->ShowLayer(FALSE);
        m_screen.pOsd->SetHiddenForNaviFirst(FALSE);
    }
    StopTimer(&m_navi.nRetry);
    StopTimer(&m_navi.nWatchdog);
    StopTimer(&m_navi.nFirstWait);
    m_navi.bFirstWaitOn = FALSE;
    ClearNaviViews();
    // The flag is set before the full save, so the save includes it.
    m_navi.bNotLoad = TRUE;
    RequestSave(0);
    m_navi.pModel->Stop(FALSE);
    DropNaviModel();
    // Startable again, so a later request can launch the program.
    m_navi.nMode = NAVI_STARTABLE;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DETACH, DEVNO_103);
}
