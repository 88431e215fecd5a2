// ViewCenter: the device events, the intro's end, the camera view's end, the
// navigation program's overdue close and the power-off event: the steps the
// application object or a test refines, or that touch the navigation
// program's life cycle (the power steps themselves are CPowerSteps).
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

// DeviceStateIsChanged treats device numbers from this value up to nine above it as cameras; lower
// numbers go to the models.
constexpr int kViewCenterPowerCameraFamily = DEVNO_REARCAMERA; // 70 ... 79

long ViewCenterPowerNow()
{
    return static_cast<long>(GetTickCount());
}

} // namespace

// ---------------------------------------------------------------------------
// Device events

void ViewCenter::DeviceStateIsChanged(int device, int kind)
{
    // Read before the branches: camera events are dropped unless ACC is mounted, and without a
    // model center ACC counts as not mounted.
    const BOOL accOn = m_pCenter && m_pCenter->Devices().GetState(DEVNO_ACC) == IXDEV_MOUNTED;
    // Below the camera family a device reaches every model, but only when the view set gives it a
    // nonzero command group.
    if (device < kViewCenterPowerCameraFamily) {
        if (m_views->GetCommandGroup(device) == 0)
            return;
        if (m_pCenter)
            m_pCenter->Models().TellAllModels(device, kind);
        return;
    }
    // A camera: with the family at 70, device 73 falls here, and its view id is 73 plus
    // FID_CAMERA_FROMDEVICE.
    if (device < kViewCenterPowerCameraFamily + 10) {
        if (!accOn)
            return;
        if (kind == AEV_DEFAULT) {
            NKDbgPrintfW(
                u"[ViewCenter] DeviceStateIsChanged() : CAM-AEV_DEFAULT, dev=[%d], view=[%d], prev-view=[%d], at "
                u"[%ld]\r\n",
                device, device + FID_CAMERA_FROMDEVICE, m_power.fidCamera, ViewCenterPowerNow());
            // Only the camera that GetFirstMounted reports for the family is shown, and a camera
            // view already up is deactivated before the new one is activated.
            if (!m_pCenter || m_pCenter->Devices().GetFirstMounted(kViewCenterPowerCameraFamily) != device)
                return;
            if (m_power.fidCamera)
                DeactivateCamera(m_power.fidCamera);
            Power().ActivateCamera(AsViewId(device + FID_CAMERA_FROMDEVICE));
        } else if (kind == AEV_DETACH) {
            NKDbgPrintfW(u"[ViewCenter] DeviceStateIsChanged() : CAM-AEV_DETACH, dev=[%d], at [%ld]\r\n", device,
                         ViewCenterPowerNow());
            // A detach matters only for the camera whose view is the one recorded as up;
            // CheckCamera then decides what follows.
            if (m_power.fidCamera == device + FID_CAMERA_FROMDEVICE)
                Power().CheckCamera();
        }
        return;
    }
    if (device == DEVNO_ACC) {
        switch (kind) {
        case AEV_DEFAULT:
            NKDbgPrintfW(u"[DeviceStateIsChanged] devACC  AEV_DEFAULT  \n\r");
            // While the intro shows, ACC on skips ToAccOn but still turns the audio on.
            if (!Power().IsIntroShowing())
                Power().ToAccOn();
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
            Power().ToAccOff();
            break;
        default:
            break;
        }
        return;
    }
    // The parking brake becomes a global action with value 1 on AEV_DEFAULT and 0 on detach; other
    // kinds, and devices not matched above, are ignored.
    if (device == DEVNO_PARK && (kind == AEV_DEFAULT || kind == AEV_DETACH))
        PushGlobalAction(ACMD_PARKBRAKE, AEV_DEFAULT, kind == AEV_DEFAULT ? 1 : 0);
}

// ---------------------------------------------------------------------------
// ACC, intro and power key

void ViewCenter::EndIntro()
{
    // When the map is to be the first screen and can start, the intro's end prepares it instead of
    // calling StartToRun, and fidWaitKey is left as it is.
    if (!m_navi.bNotLoad && m_navi.bAtFirst && m_navi.nMode == NAVI_STARTABLE) {
        NKDbgPrintfW(u" [IxKernelAppPlayer] EndIntro() PrepareNaviAtFirst \r\n");
        // The map is the first screen: the keys are taken from now on, and
        // a later ACC on starts the unit again (the main screen follows
        // when the navigation program reports it is ready, or fails).
        CUnitStateWriter::Set(UnitState::InitComplete, 1);
        m_power.bIntroEnded = TRUE;
        m_navi.PrepareNaviAtFirst();
        return;
    }
    NKDbgPrintfW(u"[ViewCenter] EndIntro() : call StartToRun(), wait-key=[%d], at [%ld]\r\n", m_screen.fidWaitKey,
                 ViewCenterPowerNow());
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->SetActivePage(nullptr, 0, 0);
    // A view key pressed during the intro (stored by ViewKeyIsInvoked) becomes the first screen,
    // then is cleared so a later start does not reuse it.
    StartToRun(m_screen.fidWaitKey);
    m_screen.fidWaitKey = FID_NONE;
    // The first screen runs: the main window takes the micom's and the
    // remote's keys from now on.
    CUnitStateWriter::Set(UnitState::InitComplete, 1);
    if (!m_navi.bAtFirst)
        m_navi.LaunchNaviSafe();
    m_power.bIntroEnded = TRUE;
}

BOOL ViewCenter::SetPowerOffEvent()
{
    // A named auto-reset event, created unsignalled or opened if another process made it; it is
    // set and this handle closed, so FALSE means only that creation failed.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"SYSTEM_SHELL_POWER_OFF");
    if (!event)
        return FALSE;
    EventModify(event, EVENT_SET);
    CloseHandle(event);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Cameras

void ViewCenter::DeactivateCamera(ViewId fid)
{
    NKDbgPrintfW(u"[ViewCenter] DeactivateCamera() : fid=[%d]\r\n", fid);
    // keep leaves the output gate up, only while the colour-key cover is down and ACC is mounted,
    // and then when idle in init mode 1 with the second gate (which also sets request A), idle in
    // init mode 1 with the intro active, or running or in init mode 1 outside power-off.
    BOOL keep = FALSE;
    if (!m_power.bColorKeyCover && m_pCenter && m_pCenter->Devices().GetState(DEVNO_ACC) == IXDEV_MOUNTED) {
        if (m_screen.IsIdle() && m_power.nInitMode == 1 && m_power.bSecondGate) {
            m_pCenter->Requests().SetRequestA(TRUE);
            keep = TRUE;
        } else if (m_screen.IsIdle() && m_power.nInitMode == 1 && GetActiveView() == FID_INTRO) {
            keep = TRUE;
        } else if (m_screen.nMode != ViewMode::PowerOff && (m_screen.IsRunning() || m_power.nInitMode == 1)) {
            keep = TRUE;
        }
    }
    if (!keep)
        m_placement.LowerOutputGate();
    if (IxKernelFrame* frame = GetKernelFrame())
        frame->PopLayer(m_power.fidCamera ? m_power.fidCamera : fid);
    m_power.fidCamera = FID_NONE;
}
