// ViewCenter: the navigation program's life cycle: the launch with its
// retries and watchdog, the navigation-first start, the program's reports
// and its end.
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/OverlayLayer.h"
#include "Source/shell/ViewCenter.h"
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
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() retry, elapse=[%u], count=[%d/%d], at [%ld]\r\n",
                 static_cast<unsigned>(m_nRetry), m_nRetryCount, m_nRetryLimit, Now());
    if (m_nNaviMode != NAVI_STARTABLE || m_pNaviModel)
        return;
    if (CNaviModelLink* model = LaunchNavi()) {
        BeginNaviLaunch(model);
        return;
    }
    if (m_nRetry <= 0 || m_nRetryLimit < 1) {
        NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() : failed to lauch Navi, end, at [%ld]\r\n", Now());
        NaviIsFailed(0);
        return;
    }
    m_nRetryCount = 0;
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviSafe() : failed to lauch Navi, retry, elapse=[%u], count=[%d/%d], at "
                 u"[%ld]\r\n",
                 static_cast<unsigned>(m_nRetry), m_nRetryCount, m_nRetryLimit, Now());
    StartTimer(&m_nRetry);
}

void ViewCenter::LaunchNaviRetry()
{
    if (m_nNaviMode != NAVI_STARTABLE || m_pNaviModel) {
        StopTimer(&m_nRetry);
        return;
    }
    if (CNaviModelLink* model = LaunchNavi()) {
        StopTimer(&m_nRetry);
        BeginNaviLaunch(model);
        return;
    }
    // The retry limit counts the tries after the first one.
    ++m_nRetryCount;
    if (m_nRetryCount < m_nRetryLimit) {
        NKDbgPrintfW(u"[ViewCenter] LaunchNaviRetry() : failed to lauch Navi, retry, elapse=[%u], count=[%d/%d], at "
                     u"[%ld]\r\n",
                     static_cast<unsigned>(m_nRetry), m_nRetryCount, m_nRetryLimit, Now());
        return;
    }
    NKDbgPrintfW(u"[ViewCenter] LaunchNaviRetry() : failed to lauch Navi, end, elapse=[%u], count=[%d/%d], at "
                 u"[%ld]\r\n",
                 static_cast<unsigned>(m_nRetry), m_nRetryCount, m_nRetryLimit, Now());
    StopTimer(&m_nRetry);
    NaviIsFailed(0);
}

void ViewCenter::BeginNaviLaunch(CNaviModelLink* model)
{
    model->AddRef();
    m_pNaviModel = model;
    if (IxKernel* kernel = IxGetKernel())
        kernel->Subscribe(model->GetModelId(), this);
    m_nNaviMode = NAVI_LAUNCHING;
    model->Launch();
    if (m_nWatchdog > 0)
        StartTimer(&m_nWatchdog);
}

void ViewCenter::DropNaviModel()
{
    CNaviModelLink* model = m_pNaviModel;
    if (!model)
        return;
    m_pNaviModel = nullptr;
    if (IxKernel* kernel = IxGetKernel())
        kernel->Unsubscribe(model->GetModelId(), this);
    model->Release();
}

void ViewCenter::NaviIsFailed(int code)
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsFailed(%d) : mode=[%d], init-mode=[%d], navi-mode=[%d], at [%ld]\r\n", code,
                 m_nMode, m_nInitMode, m_nNaviMode, Now());
    StopTimer(&m_nRetry);
    StopTimer(&m_nWatchdog);
    StopTimer(&m_nFirstWait);
    m_bFirstWaitOn = FALSE;
    m_nNaviMode = NAVI_NONE;
    ClearNaviViews();
    if (m_pCenter && m_pCenter->GetState(DEVNO_ACC) == IXDEV_MOUNTED) {
        SetActivity(0, 0, 0);
        if (m_nMode < 3) {
            m_nMode = VCMODE_NULL;
            StartToRun(0);
        }
        if (code == 0)
            m_nNaviMode = NAVI_STARTABLE;
    } else {
        NKDbgPrintfW(u"[ViewCenter] NaviIsFailed() : do nothing by ACC Off, at [%ld]\r\n", Now());
    }
}

void ViewCenter::RestartNavi(int code)
{
    StopTimer(&m_nWatchdog);
    NKDbgPrintfW(u"[ViewCenter] RestartNavi(%d) : the navigation program stopped unasked, navi-mode=[%d], "
                 u"restarts=[%d/%d], at [%ld]\r\n",
                 code, m_nNaviMode, m_nRestartCount, m_nRetryLimit, Now());
    if (m_pNaviModel) {
        m_pNaviModel->Stop(TRUE);
        DropNaviModel();
    }
    const BOOL shown = m_fidNavi > 0;
    ClearNaviViews();
    if (shown && m_nMode >= VCMODE_RUN)
        InitialMain(VCAT_NAVIENDED, 0);
    PushGlobalAction(IXA_FORCENOTICE, AEV_DETACH, DEVNO_103);
    if (!m_pCenter || m_pCenter->GetState(DEVNO_ACC) != IXDEV_MOUNTED || m_nRestartCount >= m_nRetryLimit) {
        NaviIsFailed(code);
        return;
    }
    ++m_nRestartCount;
    m_nNaviMode = NAVI_STARTABLE;
    LaunchNaviSafe();
}

// ---------------------------------------------------------------------------
// Navigation first

void ViewCenter::PrepareNaviAtFirst()
{
    NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() : at [%ld]\r\n", Now());
    if (!m_fNaviAtFirst || !(m_nMode == VCMODE_RUN || m_nNaviMode == NAVI_STARTABLE))
        return;
    IxKernelFrame* frame = GetKernelFrame();
    m_nFirstScreen = 0;
    if (m_nMode == VCMODE_RUN) {
        NKDbgPrintfW(u"[ViewCenter] PrepareNaviAtFirst() 1 : at [%ld]\r\n", Now());
        m_nFirstScreen = MakeFirstScreen();
        RepaintNow();
        if (!m_nFirstScreen) {
            if (m_fidCamera == 0)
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
    if (!m_pOSD) {
        const int old = m_nActivity;
        m_nActivity = 0;
        RebuildOsdLayer();
        m_nActivity = old;
    }
    if (m_pOSD) {
        if (m_nMode != VCMODE_RUN)
            m_pOSD->SetEnabled(TRUE);
        if (!m_pOSD->IsNaviFirstHidden()) {
            m_pOSD->ShowOverlay(FALSE);
            m_pOSD->SetNaviFirstHidden(TRUE);
        }
    }
    SetOsdPage(VCAT_AV, ChooseOsdView(VCAT_AV));
    if (m_nMode == VCMODE_RUN) {
        RequestSave(0);
        RequestSave(1);
        if (!m_nFirstScreen)
            HideMainWindow();
    }
    LaunchNaviSafe();
    m_nMode = VCMODE_NULLNAVI;
    m_bNotLoadNavi = FALSE;
    RequestSave(0);
    if (m_nFirstWait == 0) {
        if (m_nInitMode == 1)
            RaiseOutputGate();
    } else if (m_nFirstWait > 0) {
        m_bFirstWaitOn = TRUE;
        StartTimer(&m_nFirstWait);
    }
}

void ViewCenter::FirstWaitIsOver()
{
    StopTimer(&m_nFirstWait);
    m_bFirstWaitOn = FALSE;
    if (!m_pCenter || m_pCenter->GetState(DEVNO_ACC) != IXDEV_MOUNTED)
        return;
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    LowerSecondGate();
    if (m_nMode > 5 || m_nInitMode == 1 || m_fidCamera != 0) {
        if (!m_nFirstScreen)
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
    if (!m_fNaviAtFirst)
        return;
    NKDbgPrintfW(u"[ViewCenter] NaviIsPrepared() m_fNaviAtFirst  at [%ld]\r\n", Now());
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    if (m_nMode == VCMODE_NULLNAVI && m_nFirstWait < 0 && m_nInitMode == 1) {
        if (m_nFirstScreen)
            HideMainWindow();
        else
            RaiseOutputGate();
    }
}

void ViewCenter::NaviIsLaunched()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n", m_nMode, m_nInitMode,
                 m_nNaviMode, Now());
    m_nNaviMode = NAVI_LAUNCHED;
    StopTimer(&m_nRetry);
    StopTimer(&m_nWatchdog);
    m_nRestartCount = 0;
    if (m_fNaviAtFirst && m_nMode == VCMODE_NULLNAVI) {
        if (m_bFirstWaitOn || m_nFirstWait < 0) {
            StopTimer(&m_nFirstWait);
            m_bFirstWaitOn = FALSE;
            if (!(m_nMode == VCMODE_POWEROFF || m_nInitMode == 0))
                RaiseOutputGate();
        }
        NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : do nothing by Navi At First, at [%ld]\r\n", Now());
        return;
    }
    if (!m_pCenter || m_pCenter->GetState(DEVNO_ACC) != IXDEV_MOUNTED) {
        NKDbgPrintfW(u"[ViewCenter] NaviIsLaunched() : do nothing by ACC Off, at [%ld]\r\n", Now());
        return;
    }
    m_nNaviMode = NAVI_READY;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_103);
    if (m_nMode < 3) {
        const int magnitude = std::abs(m_fidNavi);
        m_fidNavi = 0;
        RunNavi(VCAT_START, magnitude, IsAvOff() ? FID_AVOFF : 0);
    }
}

void ViewCenter::NaviIsInitial()
{
    NKDbgPrintfW(u"[ViewCenter] NaviIsInitial() : call StartToRun(), wait-key=[%d], at [%ld]\r\n", m_fidWaitKey, Now());
    m_nNaviMode = NAVI_READY;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DEFAULT, DEVNO_103);
    if (!(m_fNaviAtFirst && m_nMode == VCMODE_NULLNAVI))
        return;
    m_nMode = VCMODE_NULL;
    if (!m_pCenter || m_pCenter->GetState(DEVNO_ACC) != IXDEV_MOUNTED) {
        NKDbgPrintfW(u"[ViewCenter] NaviIsInitial() : do nothing by ACC Off, at [%ld]\r\n", Now());
        return;
    }
    m_bNaviInitial = TRUE;
    if (m_pOSD)
        m_pOSD->SetNaviFirstHidden(FALSE);
    StartToRun(m_fidWaitKey);
    m_bNaviInitial = FALSE;
    m_fidWaitKey = 0;
}

void ViewCenter::NaviIsTerminated()
{
    NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() Mode:%d  NaviMode:%d  NaviModel:0x%x  fidNavi:%d  \n\r ",
                 m_nMode, m_nNaviMode, static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_pNaviModel)), m_fidNavi);
    if (m_bStopping && m_bStopDone) {
        StopTimer(&m_nCloseWait);
        if (m_bNaviClosed)
            return; // the wait ran out before: the power-off was asked for already
        Sleep(500);
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() EventAppTerminate APPClose : %d \n\r ", m_bNaviClosed);
        m_bNaviClosed = TRUE;
        RequestPowerOff();
        return;
    }
    if (m_nNaviMode != NAVI_DESTROY) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() NaviMode is Not naviDestroy \n\r ");
        // Not asked to close: the program died. It is started again.
        if (m_pNaviModel && m_nNaviMode >= NAVI_LAUNCHING)
            RestartNavi(1);
        return;
    }
    if (m_nMode == VCMODE_POWEROFF)
        return;
    if (!m_pNaviModel) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] NaviIsTerminated() NaviModel is NULL \n\r ");
        return;
    }
    if (m_fidNavi > 0) {
        m_fidPermanent = 0;
        InitialMain(VCAT_NAVIENDED, 0);
        m_nMode = VCMODE_RUN;
    }
    if (m_pOSD) {
        m_pOSD->ShowOverlay(FALSE);
        m_pOSD->SetNaviFirstHidden(FALSE);
    }
    StopTimer(&m_nRetry);
    StopTimer(&m_nWatchdog);
    StopTimer(&m_nFirstWait);
    m_bFirstWaitOn = FALSE;
    ClearNaviViews();
    m_bNotLoadNavi = TRUE;
    RequestSave(0);
    m_pNaviModel->Stop(FALSE);
    DropNaviModel();
    m_nNaviMode = NAVI_STARTABLE;
    PushGlobalAction(IXA_FORCENOTICE, AEV_DETACH, DEVNO_103);
}
