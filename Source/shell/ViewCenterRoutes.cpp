// ViewCenter's dispatcher and its action table. ViewCenter and the kernel
// application object derived from it are one listener with two filters: the
// application object's own (its action table) and the fixed filter made
// from the table here (CListenedCodes), so a code may stand in only one of them or it is heard twice. The
// table therefore holds every code that ViewCenter's dispatcher or the
// application object's central handler acts on, except:
// - the codes of the application object's own table;
// - the codes that arrive by subscription: 21 and 22 (the application
//   object subscribes to them), 30 (device events) and the navigation
//   model's notifications (its model id);
// - the codes of the key translators and route codes, which the application
//   object registers as listened codes at start.
// Every row listens to any kind.
#include "Source/shell/ViewCenter.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/ViewGroups.h"
#include "Source/ui/OverlaySheet.h"

#include <algorithm>

namespace {

using Route = ActionRoute<ViewCenter>;

constexpr int kViewCenterRoutesAnyKind = 0;

bool ViewCenterRoutesIsKeyStep(int kind)
{
    return kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS || kind == AEV_HOLDREPEAT;
}

bool IsSetOrToggle(int kind)
{
    return kind == AEV_ATTACH || kind == AEV_DETACH;
}

} // namespace

std::vector<ActionRoute<ViewCenter>> ViewCenter::MakeRoutes()
{
    using VC = ViewCenter;
    std::vector<Route> routes;
    auto add = [&routes](std::initializer_list<int> codes, int (VC::*handler)(int, int, LPARAM)) {
        for (int code : codes)
            routes.push_back(Route{code, kViewCenterRoutesAnyKind, nullptr, handler});
    };
    // Close request, daemon count, back, history.
    add({IXA_ASKCLOSE, ACMD_DAEMONLAUNCHED}, &VC::LifeActionIsInvoked);
    add({IXA_BACK, IXA_VIEWENTERED, IXA_PIPVIEWENTERED, IXA_VIEWLEFT}, &VC::ScreenActionIsInvoked);
    // View requests and the MODE key.
    add({ACMD_VIEWKEY, ACMD_RUNPERMANENT, ACMD_EXECVIEW, ACMD_MODE}, &VC::ScreenActionIsInvoked);
    // The OSD layer and the navigation program.
    add({ACMD_OSDSHOW, ACMD_OSDSHOWN, ACMD_OSDHIDDEN}, &VC::OsdActionIsInvoked);
    add({ACMD_NAVICLOSED, ACMD_NAVITERMINATED}, &VC::LifeActionIsInvoked);
    // Mutes, hold and volume.
    add({ACMD_MASTERMUTE, ACMD_BRIDGEMUTE, ACMD_HOLD, ACMD_HOLDVIDEO, ACMD_ATTENUATE}, &VC::MuteActionIsInvoked);
    add({ACMD_SETVOLUME, ACMD_STEPVOLUME, ACMD_SETSECONDVOLUME, ACMD_STEPSECONDVOLUME, ACMD_VOLUMEUP, ACMD_VOLUMEDOWN},
        &VC::VolumeActionIsInvoked);
    // The colour-key cover, the power and AV / navigation keys.
    add({ACMD_COVERSHOW, ACMD_COVERREMOVE}, &VC::OsdActionIsInvoked);
    add({ACMD_KEY_POWER, ACMD_KEY_MODE}, &VC::ExtKeyActionIsInvoked);
    add({ACMD_POWER, ACMD_POWEROFF, ACMD_POWEROFF_OUTSIDERUN, ACMD_AVTOGGLE, ACMD_AVOFF, ACMD_AVON},
        &VC::PowerActionIsInvoked);
    // Navigation layout and the toggles between map and main screen.
    for (int code = ACMD_ACTIVITY0; code <= ACMD_ACTIVITYLAST; ++code)
        add({code}, &VC::ActivityActionIsInvoked);
    add({ACMD_NAVITOGGLE, ACMD_TOMAIN, ACMD_TONAVI}, &VC::PowerActionIsInvoked);
    // Source views; the DVD's sub-screens run as its main screen (the
    // application object maps them), here they are keys.
    for (int view : SourceViewActions())
        add({view}, &VC::SourceViewActionIsInvoked);
    for (int code = FID_DVD + 1; code <= FID_DVD_LAST; ++code)
        add({code}, &VC::ExtKeyActionIsInvoked);
    // The model center's notifications (the volume pop-up), the intro's end.
    add({MODELID_CENTER, FID_INTRO}, &VC::LifeActionIsInvoked);
    // The application object's codes missing from its own table: the tilt's
    // full close (queued by the factory reset), the tilt open/close key and
    // the tilt key held, the
    // steering keys it forwards, the mute key, the screen-off key (the
    // steering wheel's and the remote's power) and the mode key.
    add({TILT_FULLCLOSE, ACMD_RT_OPENCLOSE, KEY_TILTHELD, KEY_SEEKUPHELD, KEY_SEEKDOWNHELD, KEY_PHONEOFFHELD,
         KEY_STEERINGMUTEHELD, ACMD_KEY_SCREENOFF, FID_EXT_MODEKEY},
        &VC::ExtKeyActionIsInvoked);
    return routes;
}

std::span<const ActionRoute<ViewCenter>> ViewCenter::Routes()
{
    static const std::vector<Route> routes = MakeRoutes();
    return routes;
}

int ViewCenter::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_navi.pModel && code == m_navi.pModel->GetModelId())
        return NaviNoticeIsInvoked(kind);
    if (code == IXA_DEVICEEVENT) {
        const int value = static_cast<int>(param);
        if ((value >= 70 && value <= 79) || value >= 80 || (m_screen.nMode != ViewMode::Null && m_power.nDaemons == 0))
            DeviceStateIsChanged(value, kind);
        else
            OtherDeviceEvent(value, kind);
        return 0;
    }
    const int routed = RouteAction(*this, Routes(), code, kind, param);
    return routed != kActionNotTaken ? routed : ExtKeyActionIsInvoked(code, kind, param);
}

int ViewCenter::NaviNoticeIsInvoked(int kind)
{
    switch (kind) {
    case NAVIN_INITIAL:
        m_navi.NaviIsInitial();
        break;
    case NAVIN_PREPARED:
        m_navi.NaviIsPrepared();
        break;
    case NAVIN_LAUNCHED:
        m_navi.NaviIsLaunched();
        break;
    case NAVIN_SHOWN:
        NaviIsShown();
        break;
    default:
        break;
    }
    return 0;
}

int ViewCenter::LifeActionIsInvoked(int code, int kind, LPARAM param)
{
    const int value = static_cast<int>(param);
    switch (code) {
    case ACMD_NAVITERMINATED:
        m_navi.NaviIsTerminated();
        break;
    case ACMD_NAVICLOSED:
        m_navi.NaviIsClosed();
        break;
    case IXA_ASKCLOSE:
        Osd().CloseOsdLayer();
        Power().ToAccOff();
        break;
    case ACMD_DAEMONLAUNCHED:
        m_power.nDaemons = value < 0 ? 0 : std::max(m_power.nDaemons - 1, 0);
        if (m_screen.nMode == ViewMode::Null && m_power.nDaemons == 0)
            m_navi.DaemonIsLaunched();
        break;
    case MODELID_CENTER:
        VolumeNoticeIsInvoked(kind);
        break;
    case FID_INTRO:
        EndIntro();
        break;
    default:
        return kActionNotTaken;
    }
    return 1;
}

void ViewCenter::VolumeNoticeIsInvoked(int kind)
{
    if (m_power.fidCamera != 0 || m_screen.nMode != ViewMode::Run
        || (kind != MCN_VOLUME && kind != MCN_VOLUMESAME && kind != MCN_MUTE && kind != MCN_HOLDERADDED))
        return;
    IxKernelFrame* frame = GetKernelFrame();
    if (frame && !frame->IsLayerShown(FID_VOLUME)) {
        if (IxElement* popup = MakeVolumePopup(kind)) {
            // Owned by this object: a box its maker keeps between opens
            // is not deleted when it closes.
            SetFlags(IXF_OWNSLAYER, 0);
            frame->GetKernel()->PushTopLayer(popup, this, 1);
        }
    }
}

int ViewCenter::ScreenActionIsInvoked(int code, int, LPARAM param)
{
    const int value = static_cast<int>(param);
    switch (code) {
    case ACMD_MODE:
        ModeCycle();
        break;
    case ACMD_EXECVIEW:
        ViewIsExeced(AsViewId(value));
        break;
    case ACMD_RUNPERMANENT:
        RunPermanentAware(AsViewId(value));
        break;
    case IXA_VIEWENTERED:
    case IXA_PIPVIEWENTERED:
        m_views->RecordView(AsViewId(value));
        break;
    case IXA_VIEWLEFT:
        m_views->DropView(AsViewId(value));
        break;
    case ACMD_VIEWKEY:
        ViewKeyIsInvoked(AsViewId(value));
        break;
    case IXA_BACK:
        ViewIsBack(VCAT_BACK, AsViewId(value));
        break;
    default:
        return kActionNotTaken;
    }
    return 1;
}

int ViewCenter::OsdActionIsInvoked(int code, int, LPARAM param)
{
    switch (code) {
    case ACMD_OSDSHOW:
        if (m_screen.pOsd)
            m_screen.pOsd->ShowLayer(static_cast<int>(param) != 0);
        break;
    // The main window follows the layer only while the map is on screen:
    // a source's work that brings its bar up or lets it go (a scan's end, a
    // tune, a list, a notice) under a main screen leaves that screen whole
    // and in front.
    case ACMD_OSDSHOWN:
        if (m_screen.nSuppress == 0 && m_screen.pOsd && m_screen.fidNavi > 0)
            m_placement.FitMainWindowToOsd();
        break;
    case ACMD_OSDHIDDEN:
        if (m_screen.nSuppress == 0 && m_screen.pOsd && m_screen.fidNavi > 0)
            m_placement.HideMainWindow();
        break;
    case ACMD_COVERSHOW:
        Osd().ShowColorKeyCover();
        break;
    case ACMD_COVERREMOVE:
        Osd().RemoveColorKeyCover();
        break;
    default:
        return kActionNotTaken;
    }
    return 1;
}

int ViewCenter::MuteActionIsInvoked(int code, int kind, LPARAM param)
{
    const int value = static_cast<int>(param);
    if (!m_pCenter)
        return 1;
    if (code == ACMD_HOLD || code == ACMD_HOLDVIDEO) {
        m_pCenter->SetMuteHolder(value, kind == AEV_ATTACH);
        if (code == ACMD_HOLDVIDEO)
            m_pCenter->Sources().HideVideo(kind == AEV_ATTACH);
        return 1;
    }
    // The toggles (kind 4096) and the settings (attach on, detach off) run
    // only in the run modes.
    if (!InRunModes() || (kind != AEV_DEFAULT && !IsSetOrToggle(kind)))
        return 1;
    const bool toggle = kind == AEV_DEFAULT;
    switch (code) {
    case ACMD_MASTERMUTE:
        m_pCenter->SetMute(toggle ? !m_pCenter->GetMute() : kind == AEV_ATTACH, TRUE);
        break;
    case ACMD_BRIDGEMUTE:
        m_pCenter->SetBridgeMute(toggle ? !m_pCenter->GetBridgeMute() : kind == AEV_ATTACH);
        break;
    case ACMD_ATTENUATE:
        // The toggle goes against the attenuation itself.
        m_pCenter->SetSecondMute(value, toggle ? !m_pCenter->GetSecondMute() : kind == AEV_ATTACH);
        break;
    default:
        return kActionNotTaken;
    }
    return 1;
}

int ViewCenter::VolumeActionIsInvoked(int code, int kind, LPARAM param)
{
    const int value = static_cast<int>(param);
    if (!InRunModes() || !m_pCenter)
        return 1;
    switch (code) {
    case ACMD_SETVOLUME:
        m_pCenter->SetVolume(value, TRUE);
        break;
    case ACMD_STEPVOLUME:
        m_pCenter->StepVolume(value);
        break;
    case ACMD_SETSECONDVOLUME:
        m_pCenter->SetSecondVolume(ZONE_SECOND, value, TRUE);
        break;
    case ACMD_STEPSECONDVOLUME:
        m_pCenter->StepSecondVolume(ZONE_SECOND, value);
        break;
    case ACMD_VOLUMEUP:
    case ACMD_VOLUMEDOWN:
        if (ViewCenterRoutesIsKeyStep(kind))
            m_pCenter->StepVolume(code == ACMD_VOLUMEUP ? 1 : -1);
        break;
    default:
        return kActionNotTaken;
    }
    return 1;
}

int ViewCenter::PowerActionIsInvoked(int code, int, LPARAM)
{
    const BOOL running = m_screen.nMode >= ViewMode::Run;
    switch (code) {
    case ACMD_POWER:
        if (!m_screen.IsRunning())
            Power().PowerKeyWhileOff();
        else
            Power().ToPowerOff();
        break;
    case ACMD_POWEROFF:
        if (running)
            Power().ToPowerOff();
        break;
    case ACMD_POWEROFF_OUTSIDERUN:
        if (m_screen.nMode <= ViewMode::PowerOff)
            Power().ToPowerOff();
        break;
    case ACMD_AVTOGGLE:
        if (running && m_views->IsAvOff())
            AvOn();
        else if (running)
            AvOffOrPowerOff();
        break;
    case ACMD_AVOFF:
        if (running && m_views->IsAvOff())
            AvOffOrPowerOff();
        break;
    case ACMD_AVON:
        if (running && m_views->IsAvOff())
            AvOn();
        break;
    case ACMD_NAVITOGGLE:
    case ACMD_TOMAIN:
    case ACMD_TONAVI:
        if (m_screen.fidNavi != 0 && code != ACMD_TONAVI)
            ToMainView(FID_NONE);
        else if (m_screen.fidNavi == 0 && code != ACMD_TOMAIN)
            ToNaviView(FID_NONE);
        break;
    default:
        return kActionNotTaken;
    }
    return 1;
}

void ViewCenter::AvOffOrPowerOff()
{
    // AV goes off beside a running navigation program; without one the
    // unit powers off.
    if (m_navi.nMode >= NAVI_LAUNCHED)
        AvOff();
    else
        Power().ToPowerOff();
}

int ViewCenter::ActivityActionIsInvoked(int code, int, LPARAM param)
{
    // 3060 ... 3068: layout 0, 1, 2 with where = the value, 1, -1.
    const int wheres[3] = {static_cast<int>(param), 1, -1};
    SetActivity((code - ACMD_ACTIVITY0) / 3, wheres[(code - ACMD_ACTIVITY0) % 3], FID_NONE);
    return 1;
}

int ViewCenter::SourceViewActionIsInvoked(int code, int, LPARAM)
{
    if (m_screen.dwOptions & VCOPT_PERMANENTRUN)
        RunPermanentAware(AsViewId(code));
    else
        ViewIsExeced(AsViewId(code));
    return 1;
}

int ViewCenter::ExtKeyActionIsInvoked(int code, int kind, LPARAM)
{
    if (m_power.nDaemons == 0 && (kind == AEV_DEFAULT || ViewCenterRoutesIsKeyStep(kind) || kind == AEV_LONGRELEASE)) {
        ExtKeyIsInvoked(code, kind);
        return 1;
    }
    return 0;
}
