// CKernelTilt: the tilt and disc events, the tilt screen's toggle,
// the tilt key held and the remote's open/close, and the timers that settle
// the tilt after a disc left or did not load. Every motor command goes
// through the tilt device; the disc player hears of these events through
// the DVD model (CTiltDisc).
#include "Source/shell/KernelTilt.h"
#include "Source/base/CodeRanges.h"
#include "Source/shell/KernelObj.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/settings/TiltMainSheet.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

constexpr int kTiltSettleMs = 10000;
constexpr int kDiscReloadWaitMs = 15000;

// The disc goes out (ejecting: the tilt's move ended with the disc on its
// way out; else it was taken from the slot): when the DVD screen was the
// last one, it is left and the tilt screen goes; an eject also stops the
// voice recognition and lets the deck go unless it is ready.
void LeaveDvdScreen(CKernelObj& shell, BOOL ejecting)
{
    if (shell.Views().FindLastView(0, FALSE) != FID_DVD)
        return;
    shell.Timers().EndTimer(TM_TILTSETTLE);
    shell.Timers().EndTimer(TM_DVDEXTRELOAD);
    if (ejecting && GetUnitLink().Get(UnitState::VoiceActive))
        IxBroadcast(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
    BroadcastViewLeft(FID_DVD);
    // The back names the DVD screen: a page of it that says it is entered
    // after this (turning to the disc's page as the disc goes) does not lead
    // back to it.
    PushGlobalAction(IXA_BACK, AEV_DEFAULT, FID_DVD);
    if (IxKernelFrame* frame = shell.GetKernelFrame(); frame && frame->IsLayerShown(FID_TILTSCREEN))
        frame->PopLayer(FID_TILTSCREEN);
    if (ejecting)
        if (IxDVDModel* dvd = CTiltDisc::DvdModel())
            dvd->DisconnectUnlessReady();
}

} // namespace

int CKernelTilt::TiltEventIsInvoked(int code, int, LPARAM param)
{
    CExDeviceTilt tilt;
    switch (code) {
    case FID_TILTSCREEN:
        return ToggleTiltScreen();
    case FID_EXT_TILT_MOVE_END: {
        // A pending eject with the disc in the slot sends it out now, once
        // the tilt stands at the second disc angle (param: the position).
        const bool ejecting = m_tilt.IsEjectPending() && CTiltDisc::IsEjectAngle(param) && CTiltDisc::IsDiscInSlot();
        if (m_tilt.MoveEnded(param))
            m_shell.Timers().BeginTimer(TM_TILTSETTLE, kTiltSettleMs);
        else if (ejecting)
            LeaveDvdScreen(m_shell, TRUE);
        return 1;
    }
    // The angle commands: ignored unless the unit runs.
    case TILTLASTANGLE:
        if (m_shell.InRun())
            tilt.LastAngle();
        return 1;
    case TILT_FULLOPEN:
        if (m_shell.InRun())
            tilt.FullOpen();
        return 1;
    case TILTDVDANGLE:
        if (m_shell.InRun())
            tilt.DVDAngle();
        return 1;
    case TILTDVDANGLE2:
        // Refused while the deck works, the angle for a pending eject is
        // asked again once the deck is free.
        if (m_shell.InRun() && !tilt.DVDAngle2() && tilt.IsDVDOperation())
            m_tilt.AngleRefused();
        return 1;
    case FID_EXT_TILT_INSERT:
        m_shell.Timers().BeginTimer(TM_DVDEXTRELOAD, kDiscReloadWaitMs);
        return 1;
    case FID_EXT_TILT_INSERTDONE:
        m_shell.Timers().EndTimer(TM_DVDEXTRELOAD);
        return 1;
    default:
        return DiscEventIsInvoked(code, param);
    }
}

int CKernelTilt::DiscEventIsInvoked(int code, LPARAM param)
{
    CExDeviceTilt tilt;
    switch (code) {
    case FID_EXT_TILT_REMOVEDISC:
        m_shell.Timers().EndTimer(TM_DVDEXTRELOAD);
        PushGlobalAction(ACMD_DISC_REMOVED, AEV_DEFAULT, 0);
        LeaveDvdScreen(m_shell, FALSE);
        tilt.SetDVDOperation(0);
        tilt.SetRemoveDiscPending(1);
        m_shell.Timers().BeginTimer(TM_TILTSETTLE, kTiltSettleMs);
        return 1;
    case FID_EXT_TILT_DVDOPER:
        if (m_tilt.Operation(param))
            PushGlobalAction(TILTDVDANGLE2, AEV_DEFAULT, 0);
        return 1;
    case FID_EXT_TILT_UPGRADE:
        if (m_tilt.Upgrade(param))
            PushGlobalAction(TILTDVDANGLE2, AEV_DEFAULT, 0);
        return 1;
    case FID_EXT_TILT_EXTINSERT:
        m_shell.Timers().EndTimer(TM_TILTSETTLE);
        tilt.SetDVDOperation(0);
        if (IxKernelFrame* frame = m_shell.GetKernelFrame(); frame && frame->IsLayerShown(FID_TILTSCREEN))
            frame->PopLayer(FID_TILTSCREEN);
        if (GetUnitLink().Get(UnitState::VoiceActive))
            IxBroadcast(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
        // A disc is sent back only while the navigation program is being
        // launched, as the mode key is held then; once it runs (it stays
        // running behind every screen) the disc plays.
        if (m_shell.m_navi.nMode == NAVI_LAUNCHING) {
            NKDbgPrintfW(u"[CKernelObj] FID_EXT_TILT_EXTINSERT  Cancel NaviLaunch...  \n");
            CTiltDisc::DvdCommand(static_cast<int>(devices::DvdOperation::Loader),
                                  static_cast<int>(devices::DvdLoaderOperation::PowerOff));
        } else {
            // The disc's screen comes up; the deck is taken anew.
            IxBroadcast(IXA_FORCENOTICE, AEV_DETACH, DEVNO_DVD);
            PushGlobalAction(FID_DVD, AEV_DEFAULT, 0);
            tilt.LastAngle();
        }
        return 1;
    case FID_EXT_TILT_EXTRELOAD:
        if (GetUnitLink().Get(UnitState::VoiceActive))
            IxBroadcast(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
        CTiltDisc::DvdCommand(static_cast<int>(devices::DvdOperation::EjectEnd), 0);
        tilt.SetDVDOperation(0);
        tilt.LastAngle();
        return 1;
    case FID_EXT_TILT_DVDERROR:
        // A disc the deck cannot play, or the tilt screen's disc button: the
        // disc goes out as by the tilt key held, at the second disc angle.
        m_tilt.PlanEject();
        PushGlobalAction(TILTDVDANGLE2, AEV_DEFAULT, 0);
        return 1;
    default:
        return kActionNotTaken;
    }
}

int CKernelTilt::ToggleTiltScreen()
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    if (!frame)
        return 1;
    if (m_shell.IsNaviShown() && m_shell.m_screen.dwModeKeyTick && frame->IsBusy(m_shell.m_screen.dwModeKeyTick))
        return 1;
    if (IsMenuGroupView(m_shell.GetActiveView()))
        frame->PostAction(IXA_BACK, AEV_DEFAULT, 0);
    if (frame->IsLayerShown(FID_TILTSCREEN)) {
        frame->PopLayer(FID_TILTSCREEN);
        return 1;
    }
    auto* sheet = new (std::nothrow) CTiltMainSheet;
    if (!sheet)
        return 1;
    sheet->SetRectNow(RECT{0, 0, 800, 480});
    frame->GetKernel()->PushTopLayer(sheet, nullptr, 1);
    m_shell.Placement().RaiseLayerOverMap();
    return 1;
}

int CKernelTilt::TiltKey(int code, int kind)
{
    CExDeviceTilt tilt;
    if (code == TILT_FULLCLOSE) {
        tilt.FullClose();
        return 1;
    }
    if (kind != AEV_SHORTPRESS && kind != AEV_LONGPRESS)
        return 0;
    if (code == ACMD_RT_OPENCLOSE) {
        NKDbgPrintfW(u"[ACMD_RT_OPENCLOSE]  %d \n\r", kind);
        if (tilt.IsFullOpen())
            tilt.FullClose();
        else
            tilt.FullOpen();
        return 1;
    }
    // The tilt key held.
    const int active = m_shell.GetActiveView();
    if (active == FID_SPECTRUMSAVER || active == FID_PICTURESAVER) {
        NKDbgPrintfW(u"[CKernelObj] FID_KEY_EXT_TILT_OPEN  SlideCancel   \n");
        return 1;
    }
    if (m_shell.m_navi.nMode == NAVI_LAUNCHING) {
        NKDbgPrintfW(u"[CKernelObj] FID_KEY_EXT_TILT_OPEN  Navi Launching... \n\r");
        return 1;
    }
    if (kind == AEV_SHORTPRESS) {
        PushGlobalAction(FID_TILTSCREEN, AEV_DEFAULT, 0);
        return 1;
    }
    IxKernel::MarkUpdateAll(nullptr);
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    if (frame && frame->IsLayerShown(FID_TILTSCREEN)) {
        PushGlobalAction(FID_TILTSCREEN, AEV_DEFAULT, 0);
        return 1;
    }
    // The disc's way out: the screen goes to the second disc angle, and the
    // disc leaves once it is there.
    m_tilt.PlanEject();
    PushGlobalAction(TILTDVDANGLE2, AEV_DEFAULT, 0);
    return 1;
}

void CKernelTilt::TiltTimer(KernelTimer id)
{
    m_shell.Timers().EndTimer(id);
    CExDeviceTilt tilt;
    if (id == TM_DVDEXTRELOAD) {
        tilt.SetDVDOperation(0);
        CTiltDisc::DvdCommand(static_cast<int>(devices::DvdOperation::Power), 0);
        PushGlobalAction(TILTLASTANGLE, AEV_DEFAULT, 0);
    } else if (tilt.IsRemoveDiscPending()) {
        PushGlobalAction(TILTLASTANGLE, AEV_DEFAULT, 0);
    }
}
