// ViewCenter: ACC, the power key, the intro, the cameras and the power-off
// request to the platform shell (the navigation program's life cycle is in
// ViewCenterNavi.cpp).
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

constexpr int kCameraFamily = DEVNO_REARCAMERA; // 70 ... 79

long Now()
{
    return static_cast<long>(GetTickCount());
}

} // namespace

// ---------------------------------------------------------------------------
// Device events

void ViewCenter::DeviceStateIsChanged(int device, int kind)
{
    const BOOL accOn = m_pCenter && m_pCenter->GetState(DEVNO_ACC) == IXDEV_MOUNTED;
    if (device < kCameraFamily) {
        if (m_views->GetCommandGroup(device) == 0)
            return;
        if (m_pCenter)
            m_pCenter->TellAllModels(device, kind);
        return;
    }
    if (device < kCameraFamily + 10) {
        if (!accOn)
            return;
        if (kind == AEV_DEFAULT) {
            NKDbgPrintfW(
                u"[ViewCenter] DeviceStateIsChanged() : CAM-AEV_DEFAULT, dev=[%d], view=[%d], prev-view=[%d], at "
                u"[%ld]\r\n",
                device, device + FID_CAMERA_FROMDEVICE, m_power.fidCamera, Now());
            if (!m_pCenter || m_pCenter->GetFirstMounted(kCameraFamily) != device)
                return;
            if (m_power.fidCamera)
                DeactivateCamera(m_power.fidCamera);
            ActivateCamera(AsViewId(device + FID_CAMERA_FROMDEVICE));
        } else if (kind == AEV_DETACH) {
            NKDbgPrintfW(u"[ViewCenter] DeviceStateIsChanged() : CAM-AEV_DETACH, dev=[%d], at [%ld]\r\n", device,
                         Now());
            if (m_power.fidCamera == device + FID_CAMERA_FROMDEVICE)
                CheckCamera();
        }
        return;
    }
    if (device == DEVNO_ACC) {
        switch (kind) {
        case AEV_DEFAULT:
            NKDbgPrintfW(u"[DeviceStateIsChanged] devACC  AEV_DEFAULT  \n\r");
            if (!IsIntroShowing())
                ToAccOn();
            if (m_pCenter)
                m_pCenter->AudioOn();
            break;
        case AEV_BEGIN:
            NKDbgPrintfW(u"[DeviceStateIsChanged] devACC  AEV_BEGIN  \n\r");
            if (m_pCenter)
                m_pCenter->AudioOn();
            break;
        case AEV_COMPLETE:
            NKDbgPrintfW(u"[DeviceStateIsChanged] devACC  AEV_COMPLETE  \n\r");
            if (m_pCenter)
                m_pCenter->AudioOff();
            break;
        case AEV_DETACH:
            NKDbgPrintfW(u"[DeviceStateIsChanged] devACC  AEV_DETACH  \n\r");
            if (m_pCenter)
                m_pCenter->AudioOff();
            ToAccOff();
            break;
        default:
            break;
        }
        return;
    }
    if (device == DEVNO_PARK && (kind == AEV_DEFAULT || kind == AEV_DETACH))
        PushGlobalAction(ACMD_PARKBRAKE, AEV_DEFAULT, kind == AEV_DEFAULT ? 1 : 0);
}

// ---------------------------------------------------------------------------
// ACC, intro and power key

void ViewCenter::ToAccOn()
{
    NKDbgPrintfW(u"[ViewCenter] ToAccOn() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n", ModeNumber(m_screen.nMode),
                 m_power.nInitMode, m_navi.nMode, Now());
    if (m_power.bStopping) {
        // ACC came back after an ACC-off stop. The platform shell may not
        // have powered the unit off (the key turned back in time, or the
        // power-off event could not be set): the unit starts again instead
        // of staying black.
        NKDbgPrintfW(u"[ViewCenter] ToAccOn() : start again after ACC off, closed=[%d], power-off=[%d], at [%ld]\r\n",
                     m_power.bNaviClosed, m_power.bPowerOffSet, Now());
        StopTimer(&m_power.nCloseWait);
        StopTimer(&m_power.nPowerOffRetry);
        m_power.EndStop();
        if (m_navi.pModel)
            DropNaviModel(); // asked to close; a new one is launched below
        if (m_navi.nMode != NAVI_NONE)
            m_navi.nMode = NAVI_STARTABLE;
        if (m_screen.fidNavi < 0)
            m_screen.fidNavi = 0;
    }
    CheckCamera();
    if (m_power.nDaemons > 0) {
        NKDbgPrintfW(u"[ViewCenter] ToAccOn() : ignore since all the Daemon is not launched, remained deamon=[%d], at "
                     u"[%ld]\r\n",
                     m_power.nDaemons, Now());
        if (m_power.nInitMode == 1 && m_power.fidCamera == 0 && m_power.bSecondGate) {
            if (m_pCenter)
                m_pCenter->SetRequestA(TRUE);
            if (m_screen.nMode != ViewMode::PowerOff)
                RaiseOutputGate();
        }
        return;
    }
    if (!m_power.bIntroStarted) {
        if (RunIntro())
            return;
        // Without an intro screen the unit starts at once.
        m_power.bIntroStarted = TRUE;
        EndIntro();
        return;
    }
    if (!m_power.bIntroEnded)
        return; // EndIntro does the start
    if (m_navi.bAtFirst && m_navi.nMode == NAVI_STARTABLE) {
        PrepareNaviAtFirst();
        return;
    }
    NKDbgPrintfW(u"[ViewCenter] ToAccOn() : call StartToRun(), wait-key=[%d], at [%ld]\r\n", m_screen.fidWaitKey,
                 Now());
    StartToRun(m_screen.fidWaitKey);
    m_screen.fidWaitKey = FID_NONE;
    if (!m_navi.bAtFirst)
        LaunchNaviSafe();
}

int ViewCenter::RunIntro()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame || !m_views->IsScreen(FID_INTRO))
        return 0;
    NKDbgPrintfW(u"[ViewCenter] RunIntro : run, at [%ld]\r\n", Now());
    m_power.bIntroStarted = TRUE;
    frame->SetActivePageById(FID_INTRO, 0, 0);
    // The intro waits hidden; showing it starts its sound and letters.
    if (IxElement* intro = frame->GetActivePage(); intro && intro->GetId() == FID_INTRO)
        intro->Show(TRUE, TRUE);
    LowerSecondGate();
    if (!IsScreenOff())
        RaiseOutputGate();
    return 1;
}

BOOL ViewCenter::IsIntroShowing() const
{
    return m_screen.HasStarted() && GetActiveView() == FID_INTRO;
}

void ViewCenter::EndIntro()
{
    if (!m_navi.bNotLoad && m_navi.bAtFirst && m_navi.nMode == NAVI_STARTABLE) {
        NKDbgPrintfW(u" [IxKernelAppPlayer] EndIntro() PrepareNaviAtFirst \r\n");
        // The map is the first screen: the keys are taken from now on, and
        // a later ACC on starts the unit again (the main screen follows
        // when the navigation program reports it is ready, or fails).
        CUnitStateWriter::Set(UnitState::InitComplete, 1);
        m_power.bIntroEnded = TRUE;
        PrepareNaviAtFirst();
        return;
    }
    NKDbgPrintfW(u"[ViewCenter] EndIntro() : call StartToRun(), wait-key=[%d], at [%ld]\r\n", m_screen.fidWaitKey,
                 Now());
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    StartToRun(m_screen.fidWaitKey);
    m_screen.fidWaitKey = FID_NONE;
    // The first screen runs: the main window takes the micom's and the
    // remote's keys from now on.
    CUnitStateWriter::Set(UnitState::InitComplete, 1);
    if (!m_navi.bAtFirst)
        LaunchNaviSafe();
    m_power.bIntroEnded = TRUE;
}

void ViewCenter::ToAccOff()
{
    NKDbgPrintfW(u"[ViewCenter] ToAccOff() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n", ModeNumber(m_screen.nMode),
                 m_power.nInitMode, m_navi.nMode, Now());
    NKDbgPrintfW(u"[ViewCenter] ToAccOff() : call StopFromRun(), at [%ld]\r\n", Now());
    StopFromRun(ViewMode::Stopped);
}

void ViewCenter::ToPowerOff()
{
    if (m_power.bColorKeyCover) {
        RemoveColorKeyCover();
        return;
    }
    if (IsIntroShowing()) {
        NKDbgPrintfW(u"[ViewCenter] ToPowerOff() : InitWait \r\n");
        m_power.nInitMode = 0;
        LowerOutputGate();
        RequestSave(2);
        return;
    }
    if (m_navi.bAtFirst && m_screen.nMode == ViewMode::NullNavi) {
        NKDbgPrintfW(u"[ViewCenter] ToPowerOff() : NaviLaunchingAtFirst \r\n");
        m_power.nInitMode = 0;
        LowerOutputGate();
        RequestSave(2);
        if (m_pCenter)
            m_pCenter->SetExternalMute(TRUE);
        if (m_screen.pOsd)
            m_screen.pOsd->Disable();
        if (m_pCenter)
            m_pCenter->StopSources();
        Broadcast(ACMD_APPCLEANUP, 1);
        return;
    }
    StopFromRun(ViewMode::PowerOff);
}

void ViewCenter::StopFromRun(ViewMode mode)
{
    NKDbgPrintfW(u"=> StopFromRun(Mode=[%d]) : mode=[%d], navi-mode=[%d], init-mode=[%d], permanent=[%d], active=[%d], "
                 u"osd=[%d], at [%ld]\r\n",
                 ModeNumber(mode), ModeNumber(m_screen.nMode), m_navi.nMode, m_power.nInitMode, m_screen.fidPermanent,
                 GetActiveView(), m_screen.pOsd ? m_screen.pOsd->GetPage() : -1, Now());
    {
        CViewUpdate update(this);
        if (mode == ViewMode::PowerOff)
            StopToPowerOff();
        else
            StopToStopped();
        if (m_pCenter)
            m_pCenter->StopSources();
    }
    if (m_screen.nMode == ViewMode::Stopped && m_power.StopComplete()) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] StopFromRun() EventAppTerminate \n\r ");
        RequestPowerOff();
    } else {
        NKDbgPrintfW(u"[IxKernelAppPlayer] StopFromRun() EventAppTerminate Fail %d %d  \n\r ", m_power.bNaviClosed,
                     m_power.bStopDone, ModeNumber(m_screen.nMode));
    }
    NKDbgPrintfW(u"[ViewCenter] <= StopFromRun() : mode=[%d], navi-mode=[%d], init-mode=[%d], permanent=[%d], "
                 u"active=[%d], osd=[%d], at [%ld]\r\n",
                 ModeNumber(m_screen.nMode), m_navi.nMode, m_power.nInitMode, m_screen.fidPermanent, GetActiveView(),
                 m_screen.pOsd ? m_screen.pOsd->GetPage() : -1, Now());
}

void ViewCenter::StopToPowerOff()
{
    if (m_power.fidCamera == 0)
        LowerOutputGate();
    if (m_pCenter)
        m_pCenter->SetExternalMute(TRUE);
    if (m_screen.pOsd)
        m_screen.pOsd->Disable();
    if (m_screen.fidNavi != 0 && m_navi.nMode >= NAVI_LAUNCHED) {
        const int kept = m_screen.fidNavi; // shown again at the next start
        HideNavi();
        m_screen.fidNavi = kept;
    }
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    m_screen.nMode = ViewMode::PowerOff;
    Broadcast(ACMD_APPCLEANUP, 1);
}

void ViewCenter::StopToStopped()
{
    m_power.BeginStop();
    if (m_pCenter) {
        m_pCenter->SetExternalMute(TRUE);
        m_pCenter->SetSecondVolume(ZONE_SECOND, 0, FALSE);
    }
    if (m_screen.nMode == ViewMode::PowerOff)
        m_power.nInitMode = 0;
    else if (m_screen.nMode == ViewMode::Run)
        m_power.nInitMode = 1;
    if (m_screen.pOsd) {
        m_screen.pOsd->Disable();
        CloseOsdLayer();
    }
    if (IxKernelFrame* frame = GetKernelFrame()) {
        frame->SetActivePage(nullptr, 0, 0);
        if (m_power.fidCamera)
            frame->PopLayer(m_power.fidCamera);
    }
    m_power.fidCamera = FID_NONE;
    if (m_navi.nMode < NAVI_LAUNCHING || !m_navi.pModel) {
        m_power.bNaviClosed = TRUE;
        Sleep(1000);
    } else {
        // The program is asked to end; its end completes the stop. A
        // program that never ends does not keep the unit up: the wait below
        // ends the stop without it.
        m_power.bNaviClosed = FALSE;
        m_navi.pModel->Stop(TRUE);
        StartTimer(&m_power.nCloseWait);
    }
    LowerOutputGate();
    LowerSecondGate();
    m_screen.nActivity = -1;
    m_screen.fidNavi = -1;
    m_screen.nMode = ViewMode::Stopped;
    Broadcast(ACMD_APPCLEANUP, 0);
    m_power.bStopDone = TRUE;
}

void ViewCenter::NaviCloseIsOverdue()
{
    StopTimer(&m_power.nCloseWait);
    if (!m_power.bStopping || m_power.bNaviClosed)
        return;
    NKDbgPrintfW(u"[ViewCenter] NaviCloseIsOverdue() : the navigation program did not end within [%d] ms, at [%ld]\r\n",
                 m_power.nCloseWait, Now());
    m_power.bNaviClosed = TRUE;
    if (m_power.bStopDone && m_screen.nMode == ViewMode::Stopped)
        RequestPowerOff();
}

void ViewCenter::RequestPowerOff()
{
    StopTimer(&m_power.nPowerOffRetry);
    if (!m_power.bStopping)
        return;
    if (SetPowerOffEvent()) {
        m_power.bPowerOffSet = TRUE;
        return;
    }
    NKDbgPrintfW(u"[IxKernelAppPlayer] StopFromRun() EventAppTerminate create Fail  \n\r ");
    StartTimer(&m_power.nPowerOffRetry);
}

BOOL ViewCenter::SetPowerOffEvent()
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"SYSTEM_SHELL_POWER_OFF");
    if (!event)
        return FALSE;
    EventModify(event, EVENT_SET);
    CloseHandle(event);
    return TRUE;
}

void ViewCenter::PowerKeyWhileOff()
{
    if (m_power.bColorKeyCover) {
        RemoveColorKeyCover();
        return;
    }
    if (IsIntroShowing()) {
        m_power.nInitMode = 1;
        RaiseOutputGate();
        RequestSave(2);
        return;
    }
    if (m_navi.bAtFirst && m_screen.nMode == ViewMode::NullNavi) {
        if (IxKernelFrame* frame = GetKernelFrame())
            frame->Control(IXSVC_REPAINTNOTICE, 0, 0);
        if (m_pCenter)
            m_pCenter->StartSources();
        if (!m_screen.pOsd) {
            const int old = m_screen.nActivity;
            m_screen.nActivity = 0;
            RebuildOsdLayer();
            m_screen.nActivity = old;
        }
        if (m_screen.pOsd) {
            m_screen.pOsd->SetEnabled(TRUE);
            if (!m_screen.pOsd->IsHiddenForNaviFirst()) {
                m_screen.pOsd->ShowLayer(FALSE);
                m_screen.pOsd->SetHiddenForNaviFirst(TRUE);
            }
        }
        SetOsdPage(VCAT_AV, ChooseOsdView(VCAT_AV));
        if (m_pCenter)
            m_pCenter->SetExternalMute(FALSE);
        m_power.nInitMode = 1;
        if (!m_navi.bFirstWaitOn)
            RaiseOutputGate();
        RequestSave(2);
        Broadcast(ACMD_APPPREPARE, 1);
        return;
    }
    StartToRun(FID_NONE);
}

// ---------------------------------------------------------------------------
// Cameras

void ViewCenter::ActivateCamera(ViewId fid)
{
    NKDbgPrintfW(u"[ViewCenter] ActivateCamera() : fid=[%d]\r\n", fid);
    IxKernelFrame* frame = GetKernelFrame();
    if (!frame)
        return;
    if (frame->IsLayerShown(FID_VOLUME))
        frame->PopLayer(FID_VOLUME);
    IxElement* view = MakeCameraView(fid);
    if (!view)
        return;
    PushFullScreenLayer(frame, view, fid);
    LowerSecondGate();
    m_power.fidCamera = fid;
}

void ViewCenter::DeactivateCamera(ViewId fid)
{
    NKDbgPrintfW(u"[ViewCenter] DeactivateCamera() : fid=[%d]\r\n", fid);
    BOOL keep = FALSE;
    if (!m_power.bColorKeyCover && m_pCenter && m_pCenter->GetState(DEVNO_ACC) == IXDEV_MOUNTED) {
        if (m_screen.IsIdle() && m_power.nInitMode == 1 && m_power.bSecondGate) {
            m_pCenter->SetRequestA(TRUE);
            keep = TRUE;
        } else if (m_screen.IsIdle() && m_power.nInitMode == 1 && GetActiveView() == FID_INTRO) {
            keep = TRUE;
        } else if (m_screen.nMode != ViewMode::PowerOff && (m_screen.IsRunning() || m_power.nInitMode == 1)) {
            keep = TRUE;
        }
    }
    if (!keep)
        LowerOutputGate();
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->PopLayer(m_power.fidCamera ? m_power.fidCamera : fid);
    m_power.fidCamera = FID_NONE;
}

void ViewCenter::CheckCamera()
{
    const int device = m_pCenter ? m_pCenter->GetFirstMounted(kCameraFamily) : 0;
    if (!device) {
        if (m_power.fidCamera)
            DeactivateCamera(m_power.fidCamera);
        return;
    }
    const ViewId view = AsViewId(device + FID_CAMERA_FROMDEVICE);
    if (view == m_power.fidCamera)
        return;
    if (m_power.fidCamera)
        DeactivateCamera(m_power.fidCamera);
    ActivateCamera(view);
}
