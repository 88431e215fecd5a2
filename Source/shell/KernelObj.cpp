#include "Source/shell/KernelObj.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/CodeRanges.h"
#include "Source/shell/ViewGroups.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Ref.h"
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

// The black full-screen layer while the unit is switched off.
class CScreenOffLayer : public IxElement {
public:
    CScreenOffLayer()
    {
        IxElementParams params;
        params.Clear();
        params.Set(0, 0, 800, 480, FID_SCREENOFF, 0);
        Create(&params);
    }
    void Draw(IxPaintRecord* record) override
    {
        RECT all{0, 0, Width(), Height()};
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(record->dc->GetDC(), &all, black);
        DeleteObject(black);
    }
};

// The default last main view and the history's length.
constexpr ViewId kDefaultMainView = FID_FM;
constexpr int kHistoryCapacity = 5;
constexpr int kAliveMs = 3000;
constexpr int kAccCheckMs = 1000;
constexpr DWORD kAccOffWaitMs = 6001;
constexpr int kVoiceCloseMs = 3000;

} // namespace

// ---------------------------------------------------------------------------
// Construction

CKernelObj::CKernelObj() : ViewCenter(kDefaultMainView, kHistoryCapacity)
{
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
    IxKernel* kernel = IxGetKernel();
    switch (code) {
    case IXEV_ATTACHED:
        if (kernel && !m_bListenerAdded) {
            m_bListenerAdded = kernel->AddListener(ListenerFilter(), this);
            kernel->Subscribe(ACMD_APPCLEANUP, this);
            kernel->Subscribe(ACMD_APPPREPARE, this);
            BeginTimer(TM_ALIVECHECK, kAliveMs);
        }
        break;
    case IXEV_DETACHED:
        if (kernel && m_bListenerAdded) {
            kernel->RemoveListener(ListenerFilter(), this);
            kernel->Unsubscribe(ACMD_APPCLEANUP, this);
            kernel->Unsubscribe(ACMD_APPPREPARE, this);
            EndTimer(TM_ALIVECHECK);
            kernel->KillTimer(this, 0);
            m_bListenerAdded = FALSE;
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

void CKernelObj::BeginTimer(KernelTimer id, int ms)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->SetTimer(this, ToTimerId(id), ms);
}

void CKernelObj::EndTimer(KernelTimer id)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(this, ToTimerId(id));
}

BOOL CKernelObj::IsTimerRunning(KernelTimer id) const
{
    IxKernel* kernel = IxGetKernel();
    return kernel && kernel->IsTimerSet(const_cast<CKernelObj*>(this), ToTimerId(id));
}

void CKernelObj::OnTimer(KernelTimer id)
{
    switch (id) {
    case TM_SCREENSAVER:
        EndTimer(id);
        PushGlobalAction(FID_EXT_SCREENSAVER, AEV_DEFAULT, 0);
        break;
    case TM_FACTORYRESET:
        EndTimer(id);
        FactoryResetEnd();
        break;
    case TM_TILTSETTLE:
    case TM_DVDEXTRELOAD:
        TiltTimer(id);
        break;
    case TM_NAVICLOSE:
        EndTimer(id);
        m_navi.bCloseSent = TRUE;
        if (m_navi.nCloseCode == FID_TILTSCREEN)
            PushGlobalAction(TILTDVDANGLE, AEV_DEFAULT, 0);
        else
            PushGlobalAction(m_navi.nCloseCode & 0xFFFF, AEV_DEFAULT, 0);
        break;
    case TM_WAITNAVICLOSE:
        EndTimer(id);
        NKDbgPrintfW(u"\n\r[TM_WAITNAVICLOSE] TerminateNavi() at [%d] \n\r", static_cast<int>(GetTickCount()));
        // ViewCenter's TerminateNavi follows here with the navigation life
        // cycle.
        break;
    case TM_ALIVECHECK:
        if (!GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::Alive), nullptr, 0, nullptr, 0, nullptr))
            NKDbgPrintfW(u"[TM_ALIVECHECK] IOCTL_DEVICE_NECMICOM_SEND_ALIVE fail \n");
        break;
    case TM_WAIT_VCCLOSE:
        EndTimer(id);
        CloseVoiceController();
        break;
    case TM_ACCCHECK:
        AccCheck();
        break;
    default:
        break;
    }
}

void CKernelObj::AccCheck()
{
    NKDbgPrintfW(u"[TM_ACCCHECK]  -------  \r\n");
    const CUnitLink& link = GetUnitLink();
    if (link.Get(UnitState::NecPowerOff)) {
        NKDbgPrintfW(u"[TM_ACCCHECK]  s_fNecPowerOff[TRUE] \r\n");
        Power().ToAccOff();
        EndTimer(TM_ACCCHECK);
        return;
    }
    if (!link.Get(UnitState::AccOn) && GetTickCount() - m_power.dwAccOffTick < kAccOffWaitMs)
        return; // keep polling
    EndTimer(TM_ACCCHECK);
}

void CKernelObj::BeginAccCheck()
{
    NKDbgPrintfW(u"[CKernelObj] ActionIsInvoked() FID_EXT_ACC_CHECK \r\n");
    NKDbgPrintfW(u"[CKernelObj] ActionIsInvoked() FID_EXT_ACC_CHECK s_fAccOn[FALSE] \r\n");
    m_power.dwAccOffTick = GetTickCount();
    BeginTimer(TM_ACCCHECK, kAccCheckMs);
}

void CKernelObj::CloseVoiceController()
{
    NKDbgPrintfW(u"\n\r[TM_WAIT_VCCLOSE] CloseVC at [%d] \n\r", static_cast<int>(GetTickCount()));
    HWND voice = FindWindowW(nullptr, u"VoiceController");
    if (!voice)
        return; // gone: the wait ends
    NKDbgPrintfW(u"[CKernelObj] Send VC Close \n\r");
    // A hung voice controller must not hold the user-interface thread: the
    // close request waits at most the programs' send time-out, and the wait
    // below asks again while the window stays.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(voice, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kProgramSendTimeoutMs, &result))
        NKDbgPrintfW(u"[CKernelObj] VC Close not answered in %d ms\r\n", static_cast<int>(kProgramSendTimeoutMs));
    NKDbgPrintfW(u"[CKernelObj] return  VC Close \n\r");
    BeginTimer(TM_WAIT_VCCLOSE, kVoiceCloseMs);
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
        return PowerKey(code, kind);
    if (pressKind && code == FID_EXT_MODEKEY)
        return ModeKey(kind);
    // The steering wheel's mode key goes down once: a press of the mode key.
    if (code == FID_EXT_STEERINGMODE && kind == AEV_DEFAULT)
        return ModeKey(AEV_SHORTPRESS);
    if (code == TILT_FULLCLOSE || code == ACMD_RT_OPENCLOSE || code == KEY_TILTHELD)
        return TiltKey(code, kind);
    // The audio processor's request of key 14 is taken here once the audio
    // word of the settings exists.
    return ViewCenter::ExtKeyIsInvoked(code, kind);
}

int CKernelObj::PowerKey(int code, int kind)
{
    const BOOL power = code == ACMD_KEY_POWER;
    if (power && m_navi.nMode == NAVI_DESTROY)
        return 1;
    if (!InRun())
        return SwitchOn();
    // Kind 4111 mutes (power key) or, with AV off, switches AV on again.
    if (kind == AEV_SHORTPRESS) {
        if (IsAvOff())
            AvOn();
        if (power)
            PushGlobalAction(ACMD_MASTERMUTE, AEV_DEFAULT, 0);
        return 1;
    }
    return SwitchOff();
}

int CKernelObj::SwitchOff()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (frame && m_power.dwPowerKeyTick && frame->IsBusy(m_power.dwPowerKeyTick))
        return 1;
    // With the colour-key cover up the power-off only takes the cover away
    // and the unit stays on: no black layer goes up then, and never a second
    // one, so that switching on (which pops one) always shows the screen.
    const BOOL switchesOff = !Osd().IsColorKeyCoverUp();
    if (IxKernel* kernel = IxGetKernel(); kernel && switchesOff && !(frame && frame->IsLayerShown(FID_SCREENOFF))) {
        if (auto* layer = new (std::nothrow) CScreenOffLayer)
            kernel->PushLayer(layer, nullptr, 1);
    }
    Power().ToPowerOff();
    if (GetActiveView() == FID_GATE)
        PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
    m_power.dwPowerKeyTick = GetTickCount();
    return 1;
}

int CKernelObj::SwitchOn()
{
    IxKernelFrame* frame = GetKernelFrame();
    if (frame && m_power.dwPowerKeyTick && frame->IsBusy(m_power.dwPowerKeyTick))
        return 1;
    if (GetUnitLink().m_hRemote.IsOpen()
        && !GetUnitLink().m_hRemote.Ioctl(static_cast<DWORD>(RemoteIoctl::Clean), nullptr, 0, nullptr, 0, nullptr)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\Main", __LINE__);
        NKDbgPrintfW(u"TAMRO ASP: DeviceIoControl IOCTL_RMT_DEVICE_CLEAN [Error:%d] \r\n",
                     static_cast<int>(GetLastError()));
    }
    if (frame)
        frame->PopLayer(FID_SCREENOFF);
    Power().PowerKeyWhileOff();
    m_power.dwPowerKeyTick = GetTickCount();
    return 1;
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
    return MapKeyToButton(buttonKey);
}

IxElement* CKernelObj::FindById(int id) const
{
    IxKernelFrame* frame = GetKernelFrame();
    return frame ? frame->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr) : nullptr;
}

BOOL CKernelObj::IsElementShown(int id) const
{
    IxElement* element = FindById(id);
    return element && !element->HasFlag(IXF_HIDDEN);
}

BOOL CKernelObj::IsElementEnabled(int id) const
{
    IxElement* element = FindById(id);
    return element && !element->HasFlag(IXF_DISABLED);
}

int CKernelObj::KeyView() const
{
    IxKernelFrame* frame = GetKernelFrame();
    IxElement* page = frame ? frame->GetActivePage() : nullptr;
    if (!page)
        return 0;
    if (page->GetId() != FID_COLORKEY)
        return page->GetId();
    auto* video = dynamic_cast<IxFrameView*>(page);
    IxElement* inner = video ? video->GetActivePage() : nullptr;
    return inner ? inner->GetId() : -1;
}

int CKernelObj::TunerState(ModelId modelId) const
{
    IxModel* model = m_pCenter ? m_pCenter->Models().FindModel(modelId) : nullptr;
    if (!model)
        return -1;
    return model->IsTunerTuning() ? 1 : 0;
}

int CKernelObj::MapKeyToButton(int key)
{
    const ViewId view = AsViewId(KeyView());
    const BOOL radio = IsRadioView(view);
    const BOOL broadcast = view == FID_DMB || view == FID_DAB;
    const BOOL dvd = IsDvdView(view);
    const BOOL bluetooth = IsBluetoothView(view);
    const BOOL photo = view == FID_PHOTO;
    switch (key) {
    case BTN_LEFTUP:
        return radio ? 0 : photo ? BTN_NEXT : broadcast ? BTN_PREV : BTN_LEFTUP;
    case BTN_89:
        return radio ? 0 : photo ? BTN_PREV : broadcast ? BTN_NEXT : BTN_89;
    case BTN_NEXT:
        if (IsElementEnabled(BTN_JOGLEFT))
            return BTN_JOGLEFT;
        return radio ? 0 : broadcast ? BTN_PREV : BTN_NEXT;
    case BTN_PREV:
        if (IsElementEnabled(BTN_JOGRIGHT))
            return BTN_JOGRIGHT;
        return radio ? 0 : broadcast ? BTN_NEXT : BTN_PREV;
    case BTN_PLAYPAUSE:
        return IsElementShown(BTN_PLAYPAUSE) ? BTN_PLAYPAUSE : IsElementEnabled(BTN_PLAYPAUSE2) ? BTN_PLAYPAUSE2 : 0;
    case BTN_NAVI: {
        int state = -2;
        int tuning = 0;
        int idle = 0;
        if (IsFmView(view)) {
            state = TunerState(MODELID_FM);
            tuning = BTN_RADIO_SCANSTOP;
            idle = BTN_RADIO_SCAN;
        } else if (view >= FID_AM && view <= FID_AM_KEYLAST) {
            state = TunerState(MODELID_AM);
            tuning = BTN_RADIO_SCANSTOP;
            idle = BTN_RADIO_SCAN;
        } else if (view == FID_DMB) {
            state = TunerState(MODELID_DMB);
            tuning = BTN_BROADCAST_SCANCANCEL;
            idle = BTN_BROADCAST_SCAN;
        } else if (view == FID_DAB) {
            state = TunerState(MODELID_DAB);
            tuning = BTN_BROADCAST_SCANCANCEL;
            idle = BTN_BROADCAST_SCAN;
        } else if (dvd) {
            return FID_EXT_DVDVOICE08;
        } else {
            return BTN_NAVI;
        }
        return state < 0 ? 0 : state ? tuning : idle;
    }
    case BTN_RANDOM:
        return dvd && IsElementShown(FID_DVD_PAD) ? BTN_DVD_PADRANDOM : BTN_RANDOM;
    case BTN_JOGLEFT:
        return bluetooth ? 0 : dvd && IsElementShown(FID_DVD_PAD) ? BTN_DVD_PADLEFT : BTN_JOGLEFT;
    case BTN_JOGRIGHT:
        return bluetooth ? 0 : dvd && IsElementShown(FID_DVD_PAD) ? BTN_DVD_PADRIGHT : BTN_JOGRIGHT;
    default:
        if ((key >= BTN_JOGUP && key <= BTN_JOGCENTER) || (key >= BTN_ZOOM && key <= BTN_ANGLE))
            return IsElementShown(FID_DVD_PAD) ? key : 0;
        return key;
    }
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
