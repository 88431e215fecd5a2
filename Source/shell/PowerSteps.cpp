// CPowerSteps: ACC, the power key, the intro, the power-off request to the
// platform shell, the start of running and the cameras.
#include "Source/shell/PowerSteps.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/HardwareWaits.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/ViewCenter.h"
#include "Source/shell/ViewGroups.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/os/Sync.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Mounted devices of this family are mapped to camera views in CheckCamera.
constexpr int kCameraFamily = DEVNO_REARCAMERA; // 70 ... 79

long PowerStepsNow()
{
    return static_cast<long>(GetTickCount());
}

} // namespace

// ---------------------------------------------------------------------------
// ACC, intro and power key

void CPowerSteps::ToAccOn()
{
    NKDbgPrintfW(u"[ViewCenter] ToAccOn() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n",
                 ModeNumber(m_center.m_screen.nMode), nInitMode, m_center.m_navi.nMode, PowerStepsNow());
    // bStopping is still set only when no ACC on has ended the stop since StopToStopped ran, so
    // this block runs once per stop.
    if (bStopping) {
        // ACC came back after an ACC-off stop. The platform shell may not
        // have powered the unit off (the key turned back in time, or the
        // power-off event could not be set): the unit starts again instead
        // of staying black.
        NKDbgPrintfW(u"[ViewCenter] ToAccOn() : start again after ACC off, closed=[%d], power-off=[%d], at [%ld]\r\n",
                     bNaviClosed, bPowerOffSet, PowerStepsNow());
        // Both stop timers are stopped first, so a late close wait or power-off retry cannot act
        // on a unit that is starting again.
        m_center.StopTimer(&nCloseWait);
        m_center.StopTimer(&nPowerOffRetry);
        EndStop();
        if (m_center.m_navi.pModel)
            m_center.Navi().DropNaviModel(); // asked to close; a new one is launched below
        if (m_center.m_navi.nMode != NAVI_NONE)
            m_center.m_navi.nMode = NAVI_STARTABLE;
        // The stop left fidNavi at -1, which would read as a map being asked for; 0 means no map
        // at all.
        if (m_center.m_screen.fidNavi < 0)
            m_center.m_screen.fidNavi = 0;
        // What a start reads from the kept status comes back: the stop
        // silenced the second zone.
        if (m_center.m_pCenter)
            m_center.m_pCenter->RestoreKeptLevels();
    }
    // The camera is checked before the daemon wait below, so a camera view can come up while
    // start-up programs are still reporting.
    CheckCamera();
    // While start-up programs are still to report, only the gates are set, and only for a unit
    // that comes up on with no camera and the second gate allowed. Before the count is known,
    // nDaemons is -1, so this does not block.
    if (nDaemons > 0) {
        NKDbgPrintfW(u"[ViewCenter] ToAccOn() : ignore since all the Daemon is not launched, remained deamon=[%d], at "
                     u"[%ld]\r\n",
                     nDaemons, PowerStepsNow());
        if (nInitMode == 1 && fidCamera == 0 && bSecondGate) {
            if (m_center.m_pCenter)
                m_center.m_pCenter->Requests().SetRequestA(TRUE);
            if (m_center.m_screen.nMode != ViewMode::PowerOff)
                m_center.Placement().RaiseOutputGate();
        }
        return;
    }
    // The first ACC on after the daemons starts the intro; without one, EndIntro is called at once
    // and does the start.
    if (!bIntroStarted) {
        if (RunIntro())
            return;
        // Without an intro screen the unit starts at once.
        bIntroStarted = TRUE;
        m_center.EndIntro();
        return;
    }
    if (!bIntroEnded)
        return; // EndIntro does the start
    // With navigation first and the map still startable, the map is prepared before any screen
    // runs.
    if (m_center.m_navi.bAtFirst && m_center.m_navi.nMode == NAVI_STARTABLE) {
        m_center.Navi().PrepareNaviAtFirst();
        return;
    }
    NKDbgPrintfW(u"[ViewCenter] ToAccOn() : call StartToRun(), wait-key=[%d], at [%ld]\r\n",
                 m_center.m_screen.fidWaitKey, PowerStepsNow());
    m_center.StartToRun(m_center.m_screen.fidWaitKey);
    // The key's view is used for this one start only.
    m_center.m_screen.fidWaitKey = FID_NONE;
    // With navigation first, the map was handled above; otherwise it is launched after the screens
    // start.
    if (!m_center.m_navi.bAtFirst)
        m_center.Navi().LaunchNaviSafe();
}

int CPowerSteps::RunIntro()
{
    IxKernelFrame* frame = m_center.GetKernelFrame();
    // Returns 0 when there is no frame or no intro screen, and ToAccOn then starts the unit
    // directly.
    if (!frame || !m_center.Views().IsScreen(FID_INTRO))
        return 0;
    NKDbgPrintfW(u"[ViewCenter] RunIntro : run, at [%ld]\r\n", PowerStepsNow());
    bIntroStarted = TRUE;
    frame->SetActivePageById(FID_INTRO, 0, 0);
    // The intro waits hidden; showing it starts its sound and letters.
    if (IxElement* intro = frame->GetActivePage(); intro && intro->GetId() == FID_INTRO)
        intro->Show(TRUE, TRUE);
    m_center.Placement().LowerSecondGate();
    // The output gate is raised only when the screen is on, so a blank screen stays dark under the
    // intro.
    if (!m_center.IsScreenOff())
        m_center.Placement().RaiseOutputGate();
    return 1;
}

BOOL CPowerSteps::IsIntroShowing() const
{
    // HasStarted requires mode PowerOff or Run, so the intro page counts only after the unit has
    // started.
    return m_center.m_screen.HasStarted() && m_center.GetActiveView() == FID_INTRO;
}

void CPowerSteps::ToAccOff()
{
    NKDbgPrintfW(u"[ViewCenter] ToAccOff() : mode=[%d], init=[%d], navi=[%d], at [%ld]\r\n",
                 ModeNumber(m_center.m_screen.nMode), nInitMode, m_center.m_navi.nMode, PowerStepsNow());
    NKDbgPrintfW(u"[ViewCenter] ToAccOff() : call StopFromRun(), at [%ld]\r\n", PowerStepsNow());
    // ACC off always takes the stop path, never the blank-screen one.
    StopFromRun(ViewMode::Stopped);
}

void CPowerSteps::ToPowerOff()
{
    // While the colour-key cover is up, the power key only removes it.
    if (bColorKeyCover) {
        m_center.Osd().RemoveColorKeyCover();
        return;
    }
    if (IsIntroShowing()) {
        NKDbgPrintfW(u"[ViewCenter] ToPowerOff() : InitWait \r\n");
        // Pressing power during the intro records that the unit should wait powered off.
        // RequestSave(2) stores the change so the next start reads it.
        nInitMode = 0;
        m_center.Placement().LowerOutputGate();
        m_center.RequestSave(2);
        return;
    }
    // Navigation-first start with no screen yet: sound, OSD and sources are shut down directly,
    // because StopFromRun would treat the unit as running.
    if (m_center.m_navi.bAtFirst && m_center.m_screen.nMode == ViewMode::NullNavi) {
        NKDbgPrintfW(u"[ViewCenter] ToPowerOff() : NaviLaunchingAtFirst \r\n");
        nInitMode = 0;
        m_center.Placement().LowerOutputGate();
        m_center.RequestSave(2);
        if (m_center.m_pCenter)
            m_center.m_pCenter->SetExternalMute(TRUE);
        if (m_center.m_screen.pOsd)
            m_center.m_screen.pOsd->Disable();
        if (m_center.m_pCenter)
            m_center.m_pCenter->StopSources();
        m_center.Broadcast(ACMD_APPCLEANUP, 1);
        return;
    }
    StopFromRun(ViewMode::PowerOff);
}

void CPowerSteps::StopFromRun(ViewMode mode)
{
    NKDbgPrintfW(u"=> StopFromRun(Mode=[%d]) : mode=[%d], navi-mode=[%d], init-mode=[%d], permanent=[%d], active=[%d], "
                 u"osd=[%d], at [%ld]\r\n",
                 ModeNumber(mode), ModeNumber(m_center.m_screen.nMode), m_center.m_navi.nMode, nInitMode,
                 m_center.m_screen.fidPermanent, m_center.GetActiveView(),
                 m_center.m_screen.pOsd ? m_center.m_screen.pOsd->GetPage() : -1, PowerStepsNow());
    {
        // The update lives only in this block, so it has ended before the completion check below
        // runs.
        CViewUpdate update(&m_center);
        if (mode == ViewMode::PowerOff)
            StopToPowerOff();
        else
            StopToStopped();
        if (m_center.m_pCenter)
            m_center.m_pCenter->StopSources();
    }
    // Only an ACC-off stop whose navigation program needed no close is complete here. Otherwise
    // the close wait or the program's end finishes it later.
    if (m_center.m_screen.nMode == ViewMode::Stopped && StopComplete()) {
        NKDbgPrintfW(u"[IxKernelAppPlayer] StopFromRun() EventAppTerminate \n\r ");
        RequestPowerOff();
    } else {
        NKDbgPrintfW(u"[IxKernelAppPlayer] StopFromRun() EventAppTerminate Fail %d %d  \n\r ", bNaviClosed, bStopDone,
                     ModeNumber(m_center.m_screen.nMode));
    }
    NKDbgPrintfW(u"[ViewCenter] <= StopFromRun() : mode=[%d], navi-mode=[%d], init-mode=[%d], permanent=[%d], "
                 u"active=[%d], osd=[%d], at [%ld]\r\n",
                 ModeNumber(m_center.m_screen.nMode), m_center.m_navi.nMode, nInitMode, m_center.m_screen.fidPermanent,
                 m_center.GetActiveView(), m_center.m_screen.pOsd ? m_center.m_screen.pOsd->GetPage() : -1,
                 PowerStepsNow());
}

void CPowerSteps::StopToPowerOff()
{
    // With a camera view up, the output gate stays raised so the camera remains visible.
    if (fidCamera == 0)
        m_center.Placement().LowerOutputGate();
    if (m_center.m_pCenter)
        m_center.m_pCenter->SetExternalMute(TRUE);
    if (m_center.m_screen.pOsd)
        m_center.m_screen.pOsd->Disable();
    // HideNavi runs with the map's id set aside and put back afterwards; it is skipped when no map
    // was launched.
    if (m_center.m_screen.fidNavi != 0 && m_center.m_navi.nMode >= NAVI_LAUNCHED) {
        const int kept = m_center.m_screen.fidNavi; // shown again at the next start
        m_center.Navi().HideNavi();
        m_center.m_screen.fidNavi = kept;
    }
    if (IxKernelFrame* frame = m_center.GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    // The mode is set after the page is cleared; the broadcast with 1 reports a power-off, not a
    // stop.
    m_center.m_screen.nMode = ViewMode::PowerOff;
    m_center.Broadcast(ACMD_APPCLEANUP, 1);
}

void CPowerSteps::StopToStopped()
{
    BeginStop();
    if (m_center.m_pCenter) {
        m_center.m_pCenter->SetExternalMute(TRUE);
        // Silent without losing what the zone keeps: the unit lives on and
        // brings the level and the mute back at the next ACC on.
        m_center.m_pCenter->SilenceSecondZone();
    }
    // Records whether the unit was on when ACC went off: PowerOff gives 0, Run gives 1, and other
    // modes leave the value as it was.
    if (m_center.m_screen.nMode == ViewMode::PowerOff)
        nInitMode = 0;
    else if (m_center.m_screen.nMode == ViewMode::Run)
        nInitMode = 1;
    if (m_center.m_screen.pOsd) {
        m_center.m_screen.pOsd->Disable();
        m_center.Osd().CloseOsdLayer();
    }
    if (IxKernelFrame* frame = m_center.GetKernelFrame()) {
        frame->SetActivePage(nullptr, 0, 0);
        if (fidCamera)
            frame->PopLayer(fidCamera);
    }
    fidCamera = FID_NONE;
    // With no program launching or no model, there is nothing to close, so the stop can complete
    // in StopFromRun at once.
    if (m_center.m_navi.nMode < NAVI_LAUNCHING || !m_center.m_navi.pModel) {
        bNaviClosed = TRUE;
        // At the program's end the outputs this wait lets settle are going.
        HardwareWait(1000);
    } else {
        // The program is asked to end; its end completes the stop. A
        // program that never ends does not keep the unit up: the wait below
        // ends the stop without it.
        bNaviClosed = FALSE;
        m_center.m_navi.pModel->Stop(TRUE);
        m_center.StartTimer(&nCloseWait);
    }
    m_center.Placement().LowerOutputGate();
    m_center.Placement().LowerSecondGate();
    // Activity -1 and fidNavi -1 mark the layout and map as unknown; ToAccOn and StartFromStopped
    // restore them from there.
    m_center.m_screen.nActivity = -1;
    m_center.m_screen.fidNavi = -1;
    m_center.m_screen.nMode = ViewMode::Stopped;
    m_center.Broadcast(ACMD_APPCLEANUP, 0);
    // Set last so StopComplete cannot be true before every step above has run.
    bStopDone = TRUE;
}

void CPowerSteps::RequestPowerOff()
{
    // Any pending retry is cancelled first, so at most one retry timer runs.
    m_center.StopTimer(&nPowerOffRetry);
    // An ACC on in the meantime cleared bStopping through EndStop; the power-off request is then
    // dropped.
    if (!bStopping)
        return;
    if (m_center.SetPowerOffEvent()) {
        bPowerOffSet = TRUE;
        return;
    }
    NKDbgPrintfW(u"[IxKernelAppPlayer] StopFromRun() EventAppTerminate create Fail  \n\r ");
    // On failure the retry timer re-arms, and each expiry calls back here.
    m_center.StartTimer(&nPowerOffRetry);
}

void CPowerSteps::PowerKeyWhileOff()
{
    if (bColorKeyCover) {
        m_center.Osd().RemoveColorKeyCover();
        return;
    }
    // During the intro, the power key turns the unit back on: init mode 1 is saved and the output
    // raised.
    if (IsIntroShowing()) {
        nInitMode = 1;
        m_center.Placement().RaiseOutputGate();
        m_center.RequestSave(2);
        return;
    }
    // Navigation-first wait with no screen yet: sources, OSD and sound are brought back without a
    // full start.
    if (m_center.m_navi.bAtFirst && m_center.m_screen.nMode == ViewMode::NullNavi) {
        if (IxKernelFrame* frame = m_center.GetKernelFrame())
            frame->Control(IXSVC_REPAINTNOTICE, 0, 0);
        if (m_center.m_pCenter)
            m_center.m_pCenter->StartSources();
        m_center.Osd().MakeLayerWhenMissing();
        if (m_center.m_screen.pOsd) {
            m_center.m_screen.pOsd->SetEnabled(TRUE);
            // The layer is hidden only the first time; the flag keeps later presses from hiding it
            // again.
            if (!m_center.m_screen.pOsd->IsHiddenForNaviFirst()) {
                m_center.m_screen.pOsd->ShowLayer(FALSE);
                m_center.m_screen.pOsd->SetHiddenForNaviFirst(TRUE);
            }
        }
        m_center.Osd().SetOsdPage(VCAT_AV, m_center.Osd().ChooseOsdView(VCAT_AV));
        if (m_center.m_pCenter)
            m_center.m_pCenter->SetExternalMute(FALSE);
        nInitMode = 1;
        // While the navigation-first wait is on, the output gate stays lowered.
        if (!m_center.m_navi.bFirstWaitOn)
            m_center.Placement().RaiseOutputGate();
        m_center.RequestSave(2);
        m_center.Broadcast(ACMD_APPPREPARE, 1);
        return;
    }
    // Any other state gets a full start with no requested view.
    m_center.StartToRun(FID_NONE);
}

// ---------------------------------------------------------------------------
// Start of running

void CPowerSteps::LogStartToRun(const WCHAR* arrow, ViewId fid) const
{
    NKDbgPrintfW(u"[ViewCenter] %s StartToRun(fid=[%d]) : mode=[%d], navi-mode=[%d], init-mode=[%d], permanent=[%d], "
                 u"active=[%d], osd=[%d], at [%ld]\r\n",
                 arrow, fid, ModeNumber(m_center.m_screen.nMode), m_center.m_navi.nMode, nInitMode,
                 m_center.m_screen.fidPermanent, m_center.GetActiveView(),
                 m_center.m_screen.pOsd ? m_center.m_screen.pOsd->GetPage() : -1, static_cast<long>(GetTickCount()));
}

void CPowerSteps::StartFromStopped(ViewId fid)
{
    m_center.LoadLastStatus();
    // The activity is marked unknown before SetActivity applies the old layout, with an unknown
    // old value becoming 0. For example, an old -1 applies layout 0, the map full screen.
    const int old = m_center.m_screen.nActivity;
    m_center.m_screen.nActivity = -1;
    m_center.SetActivity(std::max(old, 0), 0, FID_NONE);
    if (m_center.m_navi.nMode <= NAVI_DESTROY)
        m_center.Navi().ClearNaviViews();
    m_center.Broadcast(ACMD_APPPREPARE, 0);
    // A key's view forces init mode 1, so the "wait powered off" branch below only applies when no
    // key asked for a view.
    if (fid != 0)
        nInitMode = 1;
    BOOL run = TRUE;
    // Views above FID_MENU_FIRST start on the main screen with that view. Otherwise the main
    // screen comes up only when the permanent view is not a map. A map start needs a launched
    // program; without one, the unit stays powered off.
    if (fid > FID_MENU_FIRST) {
        NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNull : to Main) : modeRun\r\n");
        m_center.InitialMain(VCAT_START, fid);
    } else if (fid == 0 && nInitMode != 1) {
        run = FALSE;
    } else if (fid == 0 && !IsNaviView(AsViewId(m_center.m_screen.fidPermanent))) {
        NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNull : to Main) : modeRun\r\n");
        m_center.InitialMain(VCAT_START, FID_NONE);
    } else if (m_center.m_navi.nMode < NAVI_LAUNCHED) {
        NKDbgPrintfW(u"[ViewCenter] StartToRun(modeNull) : modePowerOff\r\n");
        run = FALSE;
    } else {
        RunNaviAtStart(fid, FALSE);
    }
    // Both ends set the mode and mute; each handles the output gate only when no camera view is
    // up.
    if (run)
        EnterRunAtStart();
    else
        EnterPowerOffAtStart();
}

void CPowerSteps::EnterRunAtStart()
{
    m_center.m_screen.nMode = ViewMode::Run;
    if (m_center.m_pCenter)
        m_center.m_pCenter->SetExternalMute(FALSE);
    if (m_center.m_screen.pOsd)
        m_center.m_screen.pOsd->SetEnabled(TRUE);
    m_center.RepaintNow();
    if (fidCamera == 0) {
        m_center.Placement().LowerSecondGate();
        m_center.Placement().RaiseOutputGate();
    }
}

void CPowerSteps::EnterPowerOffAtStart()
{
    m_center.m_screen.nMode = ViewMode::PowerOff;
    if (m_center.m_pCenter)
        m_center.m_pCenter->SetExternalMute(TRUE);
    if (fidCamera == 0)
        m_center.Placement().LowerOutputGate();
    else
        m_center.Placement().RaiseOutputGate();
}

void CPowerSteps::StartFromPowerOff(ViewId fid)
{
    m_center.Broadcast(ACMD_APPPREPARE, 1);
    BOOL toMain;
    // With a key's view, views above FID_MENU_FIRST go to the main screen. Without one, the
    // permanent view decides: the main screen unless it is a map.
    if (fid != 0) {
        nInitMode = 1;
        toMain = fid > FID_MENU_FIRST;
    } else {
        toMain = !IsNaviView(AsViewId(m_center.m_screen.fidPermanent));
    }
    if (m_center.m_screen.pOsd && !m_center.m_screen.pOsd->IsEnabled())
        m_center.m_screen.pOsd->SetEnabled(TRUE);
    if (toMain) {
        NKDbgPrintfW(u"[ViewCenter] StartToRun(modePowerOff : to Main) : modeRun\r\n");
        m_center.InitialMain(VCAT_START, fid);
        m_center.m_screen.nMode = ViewMode::Run;
        nInitMode = 1;
        m_center.RepaintNow();
    } else if (m_center.m_navi.nMode < NAVI_LAUNCHED) {
        // The program is launched only if it is not already launching. The mode NullNavi then
        // waits for the map.
        if (m_center.m_navi.nMode < NAVI_LAUNCHING)
            m_center.Navi().LaunchNaviSafe();
        m_center.m_screen.nMode = ViewMode::NullNavi;
    } else {
        RunNaviAtStart(fid, TRUE);
        m_center.m_screen.nMode = ViewMode::Run;
    }
    // Unlike StartFromStopped, every branch here ends unmuted with the output gate raised.
    if (m_center.m_pCenter)
        m_center.m_pCenter->SetExternalMute(FALSE);
    m_center.Placement().RaiseOutputGate();
}

void CPowerSteps::RunNaviAtStart(ViewId fid, BOOL repaintUnder)
{
    // The map id is taken by magnitude because a negative one means "asked for". For example,
    // fidNavi -3 with fid 0 runs view 3, and fidNavi is then cleared to 0.
    const int magnitude = std::abs(m_center.m_screen.fidNavi);
    m_center.m_screen.fidNavi = 0;
    if (repaintUnder) {
        // The main window repaints under the colour-key page.
        if (IxKernelFrame* frame = m_center.GetKernelFrame()) {
            if (HWND hwnd = frame->GetWindowHandle())
                InvalidateRect(hwnd, nullptr, FALSE);
        }
        m_center.Osd().ShowColorKeyPage(TRUE);
    }
    // When AV is off, FID_AVOFF is passed as the view to show beside the map.
    m_center.RunNavi(VCAT_START, fid ? fid : AsViewId(magnitude), m_center.Views().IsAvOff() ? FID_AVOFF : FID_NONE);
    m_center.Placement().LowerSecondGate();
    // The gate is raised only without a camera and without request B from the model center.
    if (fidCamera == 0 && m_center.m_pCenter && !m_center.m_pCenter->Requests().GetRequestB()) {
        m_center.RepaintNow();
        m_center.Placement().RaiseOutputGate();
    }
}

// ---------------------------------------------------------------------------
// Cameras

void CPowerSteps::ActivateCamera(ViewId fid)
{
    NKDbgPrintfW(u"[ViewCenter] ActivateCamera() : fid=[%d]\r\n", fid);
    IxKernelFrame* frame = m_center.GetKernelFrame();
    if (!frame)
        return;
    // The volume layer is closed before the camera layer is pushed over the screen.
    if (frame->IsLayerShown(FID_VOLUME))
        frame->PopLayer(FID_VOLUME);
    IxElement* view = m_center.MakeCameraView(fid);
    // When no camera view can be made, fidCamera keeps its old value.
    if (!view)
        return;
    m_center.PushFullScreenLayer(frame, view, fid);
    m_center.Placement().LowerSecondGate();
    // Recorded only after the layer is pushed, so CheckCamera compares against a view that is
    // really up.
    fidCamera = fid;
}

void CPowerSteps::CheckCamera()
{
    // Without a model center, the device is 0 and any camera view is taken down.
    const int device = m_center.m_pCenter ? m_center.m_pCenter->Devices().GetFirstMounted(kCameraFamily) : 0;
    if (!device) {
        if (fidCamera)
            m_center.DeactivateCamera(fidCamera);
        return;
    }
    // Each camera device has its own view: the device number plus FID_CAMERA_FROMDEVICE.
    const ViewId view = AsViewId(device + FID_CAMERA_FROMDEVICE);
    // The same camera still mounted leaves the view as it is; a different one replaces the old
    // view.
    if (view == fidCamera)
        return;
    if (fidCamera)
        m_center.DeactivateCamera(fidCamera);
    ActivateCamera(view);
}
