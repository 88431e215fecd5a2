#include "Source/shell/KernelObj.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/CodeRanges.h"
#include "Source/shell/ViewGroups.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/PendingVideo.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/BluetoothModel.h"
#include "Source/models/Model.h"
#include "Source/screens/overlays/OSDMain.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/screens/overlays/VolumeOSD.h"
#include "Source/screens/settings/RearViewSheet.h"
#include "Source/shell/KernelViewCatalog.h"
#include "Source/shell/ScreenCatalog.h"
#include "Source/ui/ColorKeyLayer.h"
#include "Source/ui/GateUiLayer.h"
#include "Source/ui/PIPCodes.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Gdi.h"
#include "platform/io/MicomDriver.h"
#include "platform/io/RemoteDriver.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

CKernelObj* g_pKernelObj = nullptr;

// The volume box kept between its opens by the object that made it.
struct KeptVolumeBox {
    const CKernelObj* keeper = nullptr;
    CVolumeOSD* box = nullptr;
};
KeptVolumeBox g_keptVolumeBox;

// The default last main view and the history's length.
constexpr ViewId kDefaultMainView = FID_FM;
constexpr int kHistoryCapacity = 5;
constexpr int kAliveMs = 3000;

} // namespace

// ---------------------------------------------------------------------------
// Construction

CKernelObj::CKernelObj() : ViewCenter(kDefaultMainView, kHistoryCapacity), m_listen(Routes())
{
    m_listen.Subscribe(ACMD_APPCLEANUP);
    m_listen.Subscribe(ACMD_APPPREPARE);
    m_views = std::make_unique<CKernelViewCatalog>(*this, kDefaultMainView, kHistoryCapacity);
    g_pKernelObj = this;
    m_center.SetEnableWords(1, 1);
    m_center.Create();
    // Navigation first, waiting for the program's report rather than a
    // timer; a failed launch is tried again 3 times, 1000 ms apart.
    m_power.bSecondGate = FALSE;
    m_navi.bAtFirst = TRUE;
    m_navi.nFirstWait = -1;
    m_navi.nRetry = 1000;
    m_navi.nRetryLimit = 3;
    m_screen.dwOptions |= VCOPT_PERMANENTRUN;
}

CKernelObj::~CKernelObj()
{
    ReleaseNaviLink();
    if (g_keptVolumeBox.keeper == this) {
        delete g_keptVolumeBox.box;
        g_keptVolumeBox = KeptVolumeBox{};
    }
    m_center.Destroy();
    if (g_pKernelObj == this)
        g_pKernelObj = nullptr;
}

CKernelObj* CKernelObj::GetInstance()
{
    return g_pKernelObj;
}

// ---------------------------------------------------------------------------
// Events and timers

LRESULT CKernelObj::OnEvent(int code, LPARAM param)
{
    return MessageIsInvoked(code, param);
}

LRESULT CKernelObj::MessageIsInvoked(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        if (!m_listen.IsListening()) {
            m_listen.Listen(this, TRUE);
            if (m_listen.IsListening())
                m_timers.BeginTimer(TM_ALIVECHECK, kAliveMs);
        }
        break;
    case IXEV_DETACHED:
        if (m_listen.IsListening()) {
            m_listen.Listen(this, FALSE);
            m_timers.EndTimer(TM_ALIVECHECK);
            IxKillTimer(this, 0);
        }
        break;
    case IXEV_TIMER:
        if (const std::optional<KernelTimer> timer = AsKernelTimer(static_cast<UINT_PTR>(param)))
            OnTimer(*timer);
        break;
    case IXEV_RECALL:
        // The recall ViewIsActivated asked for, after the message that
        // switched the view.
        if (param == reinterpret_cast<LPARAM>(this) && m_nViewActivated > 0)
            RunViewActivatedStep();
        break;
    case IXEV_LAYERCLOSED:
        // The volume box closed: kept for its next open.
        if (g_keptVolumeBox.keeper == this
            && param == reinterpret_cast<LPARAM>(static_cast<IxElement*>(g_keptVolumeBox.box))) {
            SetFlags(0, IXF_OWNSLAYER);
            return 0;
        }
        break;
    default:
        break;
    }
    return ViewCenter::OnEvent(code, param);
}

void CKernelObj::OnTimer(KernelTimer id)
{
    switch (id) {
    case TM_SCREENSAVER:
        m_timers.EndTimer(id);
        PushGlobalAction(FID_EXT_SCREENSAVER, AEV_DEFAULT, 0);
        break;
    case TM_FACTORYRESET:
        m_timers.EndTimer(id);
        m_settings.FactoryResetEnd();
        break;
    case TM_TILTSETTLE:
    case TM_DVDEXTRELOAD:
        m_tilt.TiltTimer(id);
        break;
    case TM_NAVICLOSE:
        m_timers.EndTimer(id);
        m_navi.bCloseSent = TRUE;
        if (m_navi.nCloseCode == FID_TILTSCREEN)
            PushGlobalAction(TILTDVDANGLE, AEV_DEFAULT, 0);
        else
            PushGlobalAction(m_navi.nCloseCode & 0xFFFF, AEV_DEFAULT, 0);
        break;
    case TM_WAITNAVICLOSE:
        m_timers.EndTimer(id);
        NKDbgPrintfW(u"\n\r[TM_WAITNAVICLOSE] TerminateNavi() at [%d] \n\r", static_cast<int>(GetTickCount()));
        // ViewCenter's TerminateNavi follows here with the navigation life
        // cycle.
        break;
    case TM_ALIVECHECK:
        if (!GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::Alive), nullptr, 0, nullptr, 0, nullptr))
            NKDbgPrintfW(u"[TM_ALIVECHECK] IOCTL_DEVICE_NECMICOM_SEND_ALIVE fail \n");
        break;
    case TM_WAIT_VCCLOSE:
        m_timers.EndTimer(id);
        m_voice.CloseVoiceController();
        break;
    case TM_ACCCHECK:
        m_powerKeys.AccCheck();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Keys

BOOL CKernelObj::InRun() const
{
    return m_screen.nMode != ViewMode::PowerOff && (m_screen.IsRunning() || InRunModes());
}

int CKernelObj::ExtKeyIsInvoked(int code, int kind)
{
    const BOOL pressKind = kind == AEV_DEFAULT || kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS;
    if (pressKind && (code == ACMD_KEY_POWER || code == ACMD_KEY_SCREENOFF))
        return m_powerKeys.PowerKey(code, kind);
    if (pressKind && code == FID_EXT_MODEKEY)
        return m_modeKey.ModeKey(kind);
    if (code == TILT_FULLCLOSE || code == ACMD_RT_OPENCLOSE || code == KEY_TILTHELD)
        return m_tilt.TiltKey(code, kind);
    // The audio processor's request of key 14 is taken here once the audio
    // word of the settings exists.
    return ViewCenter::ExtKeyIsInvoked(code, kind);
}

void CKernelObj::RunDeferredWork()
{
    devices::ApplyPendingVideos();
}

void CKernelObj::ViewIsActivated(int how)
{
    m_nViewActivated = how;
    IxKernelFrame* frame = GetKernelFrame();
    if (HWND hwnd = frame ? frame->GetWindowHandle() : nullptr)
        PostMessageW(hwnd, frame->RecallId(), static_cast<WPARAM>(frame->GetId()), reinterpret_cast<LPARAM>(this));
}

void CKernelObj::RunViewActivatedStep()
{
    const int word = m_nViewActivated;
    const int top = GetActiveView();
    NKDbgPrintfW(u"[CKernelObj] ViewActivated() : view=[%d], word=[%d], at [%ld]\r\n", top, word,
                 static_cast<long>(GetTickCount()));
    // The menu is up again while its layer was switched off (another
    // program's window took the screen): the layer comes back on.
    if (IsOnGate() && !gate::GetGateUILayerFlag())
        gate::SetGateUILayer(0);
    if (CRearViewSheet::IsActive()) {
        NKDbgPrintfW(u"[CKernelObj] ViewActivated() : rear view left\r\n");
        CRearViewSheet::Leave();
    }
    RunDeferredWork();
    IxKernelFrame* frame = GetKernelFrame();
    HWND hwnd = frame ? frame->GetWindowHandle() : nullptr;
    if (word != kViewActivatedMap && hwnd && top > 0)
        PostMessageW(hwnd, frame->RecallId(), static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(this));
    m_nViewActivated = -1;
}

int CKernelObj::KeyToButton(int buttonKey, BOOL)
{
    return m_keyMap.MapKeyToButton(buttonKey);
}

// ---------------------------------------------------------------------------
// ViewCenter's slots

int CKernelObj::MakeFirstScreen()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (frame && GetActiveView() != FID_NAVISTART)
        frame->SetActivePageById(FID_NAVISTART, 0, 0);
    return 1;
}

void CKernelObj::DeactivateCamera(ViewId fid)
{
    if (m_screen.bBackToMenu)
        ViewIsBack(VCAT_BACK, FID_GATE);
    m_screen.bBackToMenu = FALSE;
    ViewCenter::DeactivateCamera(fid);
    // The view under the camera is active again: a restoration the camera's
    // screen left pending (the source's video hidden, the audio processor in
    // camera mode) ends now. Without the navigation program no window of its
    // own would come back to end it, and the hidden video would hold every
    // media model still.
    if (CRearViewSheet::IsActive())
        CRearViewSheet::Leave();
}

// The other slots of this object come with their subsystems (the bridges'
// waiting video placements join the one list RunDeferredWork runs): the
// registry values and the last status, the volume pop-up's mode report, the navigation check of
// SetActivity, the navigation launch, the device events and the card pull,
// the video and photo switch and the list swap.

IxElement* CKernelObj::MakeCameraView(ViewId)
{
    return CreateRearView();
}

COverlaySheet* CKernelObj::MakeOsdLayer(int activity)
{
    COverlaySheet* layer = nullptr;
    IxElementParams params{};
    params.Clear();
    if (activity == 0) {
        layer = new (std::nothrow) COSDMain;
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_OSD, IXF_HIDDEN);
    } else if (activity == 1) {
        layer = new (std::nothrow) CPIPMain(AllPipPageTables());
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
    }
    if (layer)
        layer->Create(&params);
    return layer;
}

IxElement* CKernelObj::MakeVolumePopup(int kind)
{
    if (kind != MCN_VOLUME && kind != MCN_VOLUMESAME)
        return nullptr;
    const int active = GetActiveView();
    if (active >= FID_MENU_FIRST && active <= FID_MENU_LAST)
        return nullptr;
    // Made at the first open, then kept (this object owns it) and opened
    // again.
    if (g_keptVolumeBox.keeper == this)
        return g_keptVolumeBox.box;
    auto* box = new (std::nothrow) CVolumeOSD;
    if (!box)
        return nullptr;
    IxElementParams params{};
    params.Clear();
    params.Set(VOLOSD_X, VOLOSD_Y, VOLOSD_WIDTH, VOLOSD_HEIGHT, FID_VOLUME, 0);
    box->Create(&params);
    if (!g_keptVolumeBox.keeper)
        g_keptVolumeBox = KeptVolumeBox{this, box};
    return box;
}

IxElement* CKernelObj::MakeColorKeyCover()
{
    return new (std::nothrow) CColorKeyView(kVideoColorKey, RGB(0, 0, 0));
}

IxElement* CKernelObj::CreateRearView()
{
    return new (std::nothrow) CRearViewSheet;
}

void CKernelObj::EndIntro()
{
    NKDbgPrintfW(u"[CKernelObj] EndIntro  \r\n");
    if (GetUnitLink().Get(UnitState::NecPowerOff)) {
        NKDbgPrintfW(u"[CKernelObj] EndIntro s_fNecPowerOff[TRUE] \r\n");
        Power().ToAccOff();
        return;
    }
    // With ACC on and the unit running the tilt goes back to its last angle.
    if (m_pCenter && m_pCenter->Devices().GetState(DEVNO_ACC) == IXDEV_MOUNTED && InRun())
        CExDeviceTilt().LastAngle();
    ViewCenter::EndIntro();
    // The Bluetooth model is made now (its bridge starts the module and
    // follows the phone from here on); the model center keeps it. The media
    // model's start step runs here too once that step is built.
    IxAdopt(GetBluetoothModel());
    m_power.bPrepared = TRUE;
    NKDbgPrintfW(u"[CKernelObj] EndIntro Complete \r\n");
}
