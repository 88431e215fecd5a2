// CKernelObj's central action handler: the codes the object hears as a
// listener (its own filter and ViewCenter's) and as a subscriber of the
// system events 21 and 22. Each code turns into a screen change, a device
// request, a further queued action or a popup; whatever is not taken here
// goes on to ViewCenter's dispatcher with the same arguments.
//
// Pieces of the unit that do not exist yet are reached only where they
// exist: the tilt device and the DVD and Bluetooth models come with their
// subsystems.
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/CodeRanges.h"
#include "Source/shell/KernelObj.h"

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/DVDModel.h"
#include "Source/models/Model.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/PlayMark.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/LumoBridge.h"
#include "Source/shell/MainWndCodes.h"
#include "Source/shell/ModePopup.h"
#include "Source/shell/ViewGroups.h"
#include "Source/ui/OkPopup.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/DisplayDriver.h"
#include "platform/gfx/Gdi.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/RawDisk.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kWaitNaviCloseMs = 2000;

bool IsKeyStep(int kind)
{
    return kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT;
}

} // namespace

int CKernelObj::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The DVD's sub-screens are the DVD screen for the base.
    if (code != FID_DVD && IsDvdView(AsViewId(code)))
        return ViewCenter::ActionIsInvoked(FID_DVD, kind, param);
    if (code == ACMD_APPPREPARE || code == ACMD_APPCLEANUP)
        return SystemEventIsInvoked(code, param);
    // Another source chosen from a DVD screen that never got the source,
    // on it or from a menu over it: the deck that did not get ready is let
    // go.
    if (IsSourceViewAction(code) && code != FID_DVD && m_views->FindLastView(0, TRUE) == FID_DVD
        && m_center.Sources().GetSourceOwnerId(ZONE_MAIN) != MODELID_DVD)
        if (IxDVDModel* dvd = CTiltDisc::DvdModel())
            dvd->DisconnectUnlessReady();
    // A code of the table goes to its row's branch; one the row does not
    // take goes on to ViewCenter's dispatcher (no other branch has it).
    if (FindActionRoute(Routes(), code)) {
        const int routed = RouteAction(*this, Routes(), code, kind, param);
        return routed != kActionNotTaken ? routed : ViewCenter::ActionIsInvoked(code, kind, param);
    }
    // The codes heard by subscription, through ViewCenter's fixed filter or
    // as listened codes.
    int result = NaviActionIsInvoked(code, kind, param);
    if (result == kActionNotTaken)
        result = ScreenKeyIsInvoked(code, kind, param);
    if (result == kActionNotTaken)
        result = MenuKeyIsInvoked(code, kind, param);
    if (result == kActionNotTaken)
        result = AudioKeyIsInvoked(code, kind, param);
    if (result == kActionNotTaken)
        result = NoticeIsInvoked(code, kind, param);
    if (result == kActionNotTaken)
        result = ViewCenter::ActionIsInvoked(code, kind, param);
    return result;
}

// ---------------------------------------------------------------------------
// Source and screen keys

int CKernelObj::ScreenKeyIsInvoked(int code, int, LPARAM)
{
    switch (code) {
    case FID_CAMERA_FIRST:
    case FID_FRONTCAMERA:
    case FID_REARCAMERA:
    case FID_DUALZONE:
        // The switch the base runs for the source views.
        if (m_screen.dwOptions & VCOPT_PERMANENTRUN)
            RunPermanentAware(AsViewId(code));
        else
            ViewIsExeced(AsViewId(code));
        return 0;
    case FID_SET_DISPLAY:
    case FID_SPECTRUMSAVER:
    case FID_PICTURESAVER:
    case FID_SET_AUDIO:
    case FID_SET_SYSTEM:
    case FID_SET_BUTTONLIGHT:
    case FID_ENGINEERING:
        ViewIsExeced(AsViewId(code));
        return 0;
    case FID_SET_DVD: {
        // The DVD settings cannot open while a disc is in the tilt's slot.
        if (GetUnitLink().IsDiscInSlot())
            PushGlobalAction(ACMD_TILTWITHDISC, AEV_DEFAULT, 0);
        else
            ViewIsExeced(AsViewId(code));
        return 0;
    }
    case FID_EXT_MODEBUTTON:
        if (m_keyMap.IsElementShown(ACMD_BTCALLPOPUP) || m_keyMap.IsElementShown(FID_BTCALLSMALL))
            return 0;
        if (!IsNaviShown())
            ViewIsExeced(FID_GATE);
        else
            SetActivity(m_screen.nActivity, 1, FID_GATE);
        return 0;
    case FID_EXT_GATEKEY:
        if (IsOnGate())
            ViewIsBack(VCAT_BACK, FID_GATE);
        else if (!IsNaviShown())
            ViewIsExeced(FID_GATE);
        else
            SetActivity(m_screen.nActivity, 1, FID_GATE);
        return 0;
    case FID_EXT_3DMENU:
        SetActivity(m_screen.nActivity, 1, FID_GATE);
        return 0;
    default:
        return kActionNotTaken;
    }
}

int CKernelObj::MenuKeyIsInvoked(int code, int kind, LPARAM param)
{
    IxKernelFrame* frame = GetKernelFrame();
    switch (code) {
    case FID_EXT_BACKKEY:
        PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
        return 0;
    case ACMD_COVERSHOW:
        if (IsOnGate())
            PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
        return ViewCenter::ActionIsInvoked(code, kind, param);
    case IXA_BACK:
        return BackIsInvoked(code, kind, param);
    case FID_EXT_MODEPOPUP:
    case FID_EXT_NAVIMODEPOPUP:
        return m_modeKey.ModePopupIsAsked(code);
    case FID_EXT_REMOTESTOP: {
        IxKernel::MarkUpdateAll(this);
        const BOOL pageShown = m_keyMap.IsElementShown(IXPAGE_C_FIRST);
        if (GetActiveView() != FID_PHOTO)
            PushGlobalAction(pageShown ? MSC_VIDEOCONTROLS : MSC_SHOWPAGEC, AEV_DEFAULT, 0);
        else if (!pageShown && !m_keyMap.IsElementShown(IXPAGE_C_FIRST + 1))
            PushGlobalAction(MSC_SHOWPAGEC, AEV_DEFAULT, 0);
        return 0;
    }
    case KEY_SEEKUPHELD:
        PushGlobalAction(FID_EXT_SEEKUPHELD, kind, 0);
        return 0;
    case KEY_SEEKDOWNHELD:
        PushGlobalAction(FID_EXT_SEEKDOWNHELD, kind, 0);
        return 0;
    case KEY_PHONEOFFHELD:
        // The Bluetooth screen and the module's command come with the
        // Bluetooth model; the key itself always goes on.
        if (kind == AEV_SHORTEND || kind == AEV_LONGPRESS)
            PushGlobalAction(FID_EXT_PHONEOFFHELD, kind, 0);
        return 0;
    case FID_EXT_VOICERANDOM:
        if (GetActiveView() == FID_IPOD)
            PushGlobalAction(KEY_REMOTE_RANDOMHELD, AEV_HOLDSTART, 0);
        else
            PushGlobalAction(BTN_RANDOM, AEV_DEFAULT, 0);
        [[fallthrough]];
    case FID_EXT_KEYPRESS:
        if (frame && frame->IsLayerShown(FID_VOLUME))
            frame->PopLayer(FID_VOLUME);
        return 0;
    default:
        return kActionNotTaken;
    }
}

int CKernelObj::BackIsInvoked(int code, int kind, LPARAM param)
{
    NKDbgPrintfW(u"[ActionIsInvoked] ACMD_BACK \r\n");
    const int top = GetActiveView();
    if (GetUnitLink().Get(UnitState::VoiceActive) && top != FID_GATE)
        IxBroadcast(FID_EXT_VC_RECOG, AEV_DEFAULT, 0);
    if (top != FID_GATE)
        return ViewCenter::ActionIsInvoked(code, kind, param);
    // Over the 3D menu while the rear camera is up: the menu's page goes and
    // the camera's end brings the menu back.
    if (m_power.fidCamera != 0 && m_pCenter && m_pCenter->Devices().GetState(DEVNO_REARCAMERA) == IXDEV_MOUNTED) {
        if (IxKernelFrame* frame = GetKernelFrame())
            frame->SetActivePage(nullptr, 0, 0);
        m_screen.bBackToMenu = TRUE;
        return 0;
    }
    return ViewCenter::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// Volume and audio, display and lighting

int CKernelObj::AudioKeyIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case BTN_VOLUP:
    case BTN_VOLDOWN:
        if (IsKeyStep(kind)) {
            m_center.StepVolume(code == BTN_VOLUP ? 1 : -1);
            SaveLastStatus(3);
        }
        return 0;
    case ACMD_VOLUMEUP:
    case ACMD_VOLUMEDOWN: {
        const int result = ViewCenter::ActionIsInvoked(code, kind, param);
        if (IxKernelFrame* frame = GetKernelFrame(); frame && frame->IsLayerShown(FID_MODEPOPUP))
            frame->PopLayer(FID_MODEPOPUP);
        if (IsKeyStep(kind))
            SaveLastStatus(3);
        return result;
    }
    case ACMD_BRIDGEMUTE:
        if (kind != AEV_DEFAULT)
            return kActionNotTaken;
        return ViewCenter::ActionIsInvoked(ACMD_MASTERMUTE, kind, param);
    case KEY_STEERINGMUTEHELD:
        if (kind == AEV_SHORTPRESS)
            PushGlobalAction(ACMD_MASTERMUTE, AEV_DEFAULT, 0);
        return 0;
    case FID_EXT_POWEROFF:
        if (IxModel* bare = m_center.Models().FindModel(MODELID_BARE))
            m_center.Sources().RequestSource(bare, 5, 1);
        return 0;
    case FID_EXT_VC_READY: {
        // The guidance level the navigation program left in the status
        // block; unset (negative) reads as 3, and the processor takes a byte.
        int level = 3;
        if (const BYTE* block = GetBlock0()) {
            const int word = static_cast<int>(platform::GetRawWord(block + B0_GUIDANCE));
            level = word < 0 ? 3 : std::min(word, 255);
        }
        GetUnitLink().m_hAudio.IoctlByte(static_cast<DWORD>(AudioIoctl::GuidanceLevel), static_cast<DWORD>(level));
        m_voice.SendCommandToVC(m_screen.fidNavi > 0 ? FID_NAVI : GetActiveView());
        return 0;
    }
    case MODELID_CENTER:
        if (kind != MCN_OWNERCHANGED)
            return kActionNotTaken;
        m_signals.SourceStateIsChanged(static_cast<int>(param));
        return 0;
    case FID_EXT_TAIL:
        m_signals.TailLampIsChanged(param != 0);
        return 0;
    case MCA_REQUESTB:
        if (IxKernelFrame* frame = GetKernelFrame(); frame && frame->GetWindowHandle()) {
            static const UINT s_uFromMain = RegisterWindowMessageW(kFromMainName);
            SendMessageW(frame->GetWindowHandle(), s_uFromMain, FROMMAIN_BACKLIGHT, param);
        }
        return 0;
    default:
        return kActionNotTaken;
    }
}

// ---------------------------------------------------------------------------
// The system events

int CKernelObj::SystemEventIsInvoked(int code, LPARAM param)
{
    CExDeviceTilt tilt;
    if (code == ACMD_APPPREPARE) {
        if (param == 0) {
            NKDbgPrintfW(u"[CKernelObj] ACMD_APPPREPARE \n\r");
            if (InRun())
                tilt.LastAngle();
        } else if (param == 1) {
            tilt.LastAngle();
            m_signals.SendMicomState(255, 0);
        }
        if (param == 0 || param == 1)
            m_power.bPrepared = TRUE;
        return 0;
    }
    if (param == 0) {
        if (!tilt.IsDVDOperation())
            tilt.FullClose();
        if (BYTE* block = GetBlock0())
            platform::PutRawWord(block + B0_CLEANUP, 1);
    } else if (param == 1) {
        NKDbgPrintfW(u"+++++++++++++++++++ ACMD_APPCLEANUP POWEROFF \b\r");
        tilt.FullClose();
        m_signals.SendMicomState(0, 0);
    }
    // Going down from the DVD screen (a menu over it or not), a deck that
    // did not get ready is let go.
    if ((param == 1 || param == 2) && m_views->FindLastView(0, TRUE) == FID_DVD)
        if (IxDVDModel* dvd = CTiltDisc::DvdModel())
            dvd->DisconnectUnlessReady();
    return 0;
}

// ---------------------------------------------------------------------------
// Power, ACC, park, screen saver and the navigation program's end

int CKernelObj::NoticeIsInvoked(int code, int kind, LPARAM param)
{
    IxKernelFrame* frame = GetKernelFrame();
    switch (code) {
    case FID_EXT_ACC_CHECK:
        m_powerKeys.BeginAccCheck();
        return 1;
    case FID_EXT_PARKSIGNAL:
        m_signals.ParkSignal();
        return 0;
    case MCA_SECONDZONEMOVED:
        if (kind != AEV_DEFAULT)
            return kActionNotTaken;
        // The dual-zone screen goes off with the multimedia mode: said once.
        if (!IsLayerUp(FID_DUALZONEPOPUP)) {
            auto* popup = new (std::nothrow)
                COkPopup({u"AVN의 멀티미디어 모드가 다른 모드로", u"변경되면 듀얼죤 화면이 오프로 됩니다."}, 5000);
            if (popup && !popup->Show(nullptr, FID_DUALZONEPOPUP, RECT{0, 0, 800, 480}, -1))
                delete popup;
        }
        return 0;
    case FID_OCCUR_USER_EVENT:
        m_signals.UserActivity(param);
        return 0;
    case FID_EXT_WAIT_NAVICLOSE:
        NKDbgPrintfW(u"[FID_EXT_WAIT_NAVICLOSE] BeginTimer [TM_WAITNAVICLOSE] \n");
        m_timers.BeginTimer(TM_WAITNAVICLOSE, kWaitNaviCloseMs);
        return 0;
    case ACMD_NAVITERMINATED: {
        m_timers.EndTimer(TM_WAITNAVICLOSE);
        const int result = ViewCenter::ActionIsInvoked(code, kind, param);
        // A factory reset asked for while the navigation program ran waited
        // for this end.
        if (m_settings.IsFactoryResetAsked())
            m_settings.FactoryReset();
        return result;
    }
    case FID_EXT_FACTORYRESET:
        m_settings.AskFactoryReset();
        if (m_navi.nMode < NAVI_LAUNCHED) {
            m_settings.FactoryReset();
        } else if (LumoBridge* bridge = NaviBridge()) {
            // The program is asked to close; its end (396) runs the reset.
            bridge->SendValue(NaviCommand::WarningValue, 3, 4);
            bridge->SendValue(NaviCommand::Close, 0, 4);
        }
        return 0;
    case FID_NAVI_DETACH_POPUP:
        if (kind != AEV_COMPLETE)
            return 0;
        NKDbgPrintfW(u"[CkernelObj] FID_NAVI_DETACH_POPUP Reset \n\r");
        if (frame)
            frame->PopLayer(FID_NAVI_DETACH_POPUP);
        // The unit resets itself: the file in play did not end it.
        CPlayMark::Played();
        GetUnitLink().m_hMicom.Ioctl(IoctlCode(MicomIoctl::Reset), nullptr, 0, nullptr, 0, nullptr);
        return 0;
    case FID_ALIVEINVOKE:
        if (!GetUnitLink().m_hMicom.Ioctl(IoctlCode(MicomIoctl::Alive), nullptr, 0, nullptr, 0, nullptr))
            NKDbgPrintfW(u"[FID_ALIVEINVOKE] IOCTL_DEVICE_NECMICOM_SEND_ALIVE fail \n");
        return 0;
    case FID_EXT_LOOPBACK:
        NKDbgPrintfW(u"[CKernelObj] FID_EXT_LOOPBACK [%d] \n\r", static_cast<int>(GetTickCount()));
        return 0;
    default:
        return kActionNotTaken;
    }
}

int CKernelObj::ScreenSaverIsDue(int, int, LPARAM)
{
    constexpr int kPictures = 1;
    constexpr int kBars = 2;
    constexpr int kMounted = 3;
    BYTE* setting = GetSettingStatus();
    const int mode = setting ? SettingWord(setting, SETTING_SAVERTYPE) : 0;
    if (mode == kPictures) {
        if (ModelCenterGetAliasState(DEVNO_SD0) != kMounted || CSettingModel::IsScreenSaverFolderMissing()) {
            PutSettingWord(setting, SETTING_SAVERTYPE, 0);
            return 0;
        }
        ViewIsExeced(FID_PICTURESAVER);
    } else if (mode == kBars) {
        ViewIsExeced(FID_SPECTRUMSAVER);
    }
    return 0;
}

BOOL CKernelObj::IsLayerUp(int id) const
{
    IxKernelFrame* frame = GetKernelFrame();
    return frame && frame->IsLayerShown(id);
}
