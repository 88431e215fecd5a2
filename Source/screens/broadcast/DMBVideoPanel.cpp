/*
 * Builds the DMB picture page and turns keys, commands and device news into the screen's actions.
 * The constructor registers every code on m_keys. Attach (on IXEV_ATTACHED) starts listening and
 * sets the size and capture buttons. Detach (on IXEV_DETACHED or destruction) kills both timers
 * and stops listening. Each timer's id is the address of its delay field. ActionIsInvoked ignores
 * everything while the reset layer shows, then handles channel steps, size, scan, capture, idle
 * hold and release, the no-channel popup, USB and accessory events, other screens starting, and
 * voice tuning. Capture has two steps: StartCapture shows a popup and arms a timer, and its expiry
 * calls CaptureNow.
 */
#include "Source/screens/broadcast/DMBVideoPanel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastChannelBar.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/CapturePopup.h"
#include "Source/ui/StatusIndicators.h"
#include "platform/base/Debug.h"
#include "platform/io/File.h"

#include <new>

namespace {

// The first of the two 10×10 pictures OnCreate hands to SetPictures.
constexpr COLORREF kDmbVideoColourKey = 0xF800F8;
// The second picture handed to SetPictures.
constexpr COLORREF kDmbVideoStandIn = 0x080000;
constexpr WCHAR kDmbVideoCapturePicture[] = u"\\NAND\\Wren\\Images\\DVD\\dvd_capture_popup.bmp";
// How long the capture popup stays shown.
constexpr int kDmbVideoCapturePopupMs = 1000;
// Used both for the driving notice and for the capture popup's place.
constexpr RECT kDmbVideoNoticeBox = BcBox(138, 175, 524, 129);

// The keys and commands the page hears (any kind), and what it subscribes to.
constexpr int kDmbVideoHeard[] = {
    BDA_VOICETUNE, BDA_DMBFULL, BDA_DMBBASIC, BDA_CAPTURE,      BDL_DMBNOCHANNEL, BDA_IDLERELEASE,
    BDA_IDLEHOLD,  BCK_FREQUP,  BCK_FREQDOWN, BCK_NEXTPRESET,   BCK_PREVPRESET,   BCK_SCAN,
    BCK_PRESET1,   BCK_SEEKUP,  BCK_SEEKDOWN, BDA_DMBNOCHANNEL,
};
// Besides the heard codes, the page gets device events for USB and accessory, the scan command,
// and the start of each listed screen; GoHidden runs for the screens.
constexpr int kDmbVideoSubscribed[]
    = {IXA_DEVICEEVENT, BTN_BROADCAST_SCAN, FID_MUSIC, FID_DAB, FID_BLUETOOTH, FID_MOVIE, FID_IPOD};

} // namespace

// ---------------------------------------------------------------------------
// CDMBControlBar

CDMBControlBar::CDMBControlBar(RadioModel* model) : m_pModel(model) {}

CDMBControlBar::~CDMBControlBar() {}

int CDMBControlBar::OnCreate(const IxElementParams* params)
{
    // The base view is made first; every child is then placed on it.
    const int result = IxView::OnCreate(params);
    BcAddBroadcastTitle(this, u"dmb_title_bg.bmp", BDA_DMBFULL, u"title_full_all.bmp");
    BcAddButton(this, BDA_DMBBASIC, BcBox(535, 11, 125, 54), BcBroadcastPicture(u"title_basic_all.bmp", 2));
    BcAddBroadcastColumn(this, FID_DAB, u"broad_dab_btn_all.bmp");
    BcAddButton(this, BDA_CAPTURE, BcBox(5, 80, 67, 67),
                BcKeyedPicture(u"\\NAND\\Wren\\Images\\DVD\\DVD_capture_all.BMP", 2));
    // The channel bar gets the raw model; the panel keeps the reference.
    BcPlace(this, new (std::nothrow) CBroadcastChannelBar(FALSE, m_pModel), 0, BcBox(394, 81, 261, 391));
    return result;
}

// ---------------------------------------------------------------------------
// CDMBVideoPanel

CDMBVideoPanel::CDMBVideoPanel(RadioModel* model, int idleMs) : CBroadcastVideoPanel(model, idleMs), m_pDmb(model)
{
    // Each code is only registered here; nothing is heard until Attach starts listening.
    for (int id : kDmbVideoHeard)
        m_keys.Hear(id, 0);
    m_keys.Subscribe(kDmbVideoSubscribed);
}

CDMBVideoPanel::~CDMBVideoPanel()
{
    // This stops a page destroyed while attached from leaving its timers or its listening behind;
    // Detach does nothing when not listening.
    Detach();
}

int CDMBVideoPanel::OnCreate(const IxElementParams* params)
{
    // The base is created before the pictures and children are set on it.
    const int result = CBroadcastVideoPanel::OnCreate(params);
    SetPictures(new (std::nothrow) IxColorImage(kDmbVideoColourKey, 10, 10),
                new (std::nothrow) IxColorImage(kDmbVideoStandIn, 10, 10));
    // The control bar takes the page's full size, so it must be placed after the base has its
    // size.
    BcPlace(this, new (std::nothrow) CDMBControlBar(m_pDmb), BDC_CONTROLBAR, BcBox(0, 0, Width(), Height()));
    if (IxElement* notice = BcPlace(this, new (std::nothrow) IxView, BDC_DRIVENOTICE, kDmbVideoNoticeBox)) {
        BcAddPicture(static_cast<IxView*>(notice), 0, BcBox(0, 0, 524, 129),
                     BcPicture(u"\\NAND\\Wren\\Images\\etc\\drive01.bmp", 1));
        notice->SetFlags(IXF_HIDDEN, 0);
    }
    BcPlace(this, new (std::nothrow) CMuteIndicator, 0,
            BcBox(260, 10, CMuteIndicator::kWidth, CMuteIndicator::kHeight));
    return result;
}

void CDMBVideoPanel::Attach()
{
    // Guards against a second attach, which would listen twice.
    if (m_keys.IsListening())
        return;
    m_keys.Listen(this, TRUE);
    // Listen can fail; the buttons are then left as they were.
    if (!m_keys.IsListening())
        return;
    ShowSizeButton();
    RefreshCaptureButton();
}

void CDMBVideoPanel::Detach()
{
    // Without a kernel, for example at shutdown, neither the timers nor the listening are touched.
    if (!IxGetKernel() || !m_keys.IsListening())
        return;
    KillElementTimer(this, IxTimerId(&m_nCaptureDelay));
    KillElementTimer(this, IxTimerId(&m_nVideoModeDelay));
    m_keys.Listen(this, FALSE);
}

LRESULT CDMBVideoPanel::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Attach();
        break;
    case IXEV_PAUSED:
        // A pause with an empty band (a count of zero or below) raises the no-channel popup
        // through ActionIsInvoked.
        if (m_pDmb && m_pDmb->GetBandChannelCount() <= 0)
            PushGlobalAction(BDA_DMBNOCHANNEL, AEV_DEFAULT, 0);
        break;
    case IXEV_DETACHED:
        Detach();
        break;
    case IXEV_TIMER:
        // The timer is killed before capturing, so each StartCapture leads to one capture.
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nCaptureDelay)) {
            KillElementTimer(this, IxTimerId(&m_nCaptureDelay));
            CaptureNow();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nVideoModeDelay)) {
            // Nothing starts this timer; it would put the size button's own
            // mode back.
            KillElementTimer(this, IxTimerId(&m_nVideoModeDelay));
            // The full button shown means the full mode is offered, so that action is pushed
            // again.
            const BOOL full = ChildLacksFlags(this, BDA_DMBFULL, IXF_HIDDEN);
            PushGlobalAction(full ? BDA_DMBFULL : BDA_DMBBASIC, AEV_DEFAULT, 0);
            return 1;
        }
        break;
    default:
        break;
    }
    return CBroadcastVideoPanel::OnEvent(code, param);
}

int CDMBVideoPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // While the module reset notice stands, every code returns 0 before anything else is handled.
    if (IsLayerShown(BCM_RESET))
        return 0;
    // Without a model, the base handles every code.
    if (!m_pDmb)
        return CBroadcastVideoPanel::ActionIsInvoked(code, kind, param);
    const BOOL scanning = m_pDmb->IsScanning();
    const BOOL waiting = IsLayerShown(BDL_DMBWAIT);
    // Key actions repaint at their start, at a long press or in the default kind, before any
    // handling.
    if (code >= KEY_ACTION_FIRST && code <= KEY_ACTION_LAST
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        InvalidateArea(nullptr, IXINV_UPDATE);
    // A non-zero step is itself the action pushed. It acts only at a short press's end or on hold
    // repeat, and never while scanning, and each push restarts the page's timer.
    if (const int step = BcChannelStep(code)) {
        if ((kind == AEV_SHORTEND || kind == AEV_HOLDREPEAT) && !scanning) {
            PushGlobalAction(step, AEV_DEFAULT, 0);
            RestartTimer();
        }
        return 0;
    }
    switch (code) {
    case BCK_PRESET1:
        // The display key pushes whichever size button is shown, so it does the same as tapping
        // it.
        if ((kind == AEV_SHORTEND || kind == AEV_LONGEND) && !scanning)
            PushGlobalAction(ChildLacksFlags(this, BDA_DMBBASIC, IXF_HIDDEN) ? BDA_DMBBASIC : BDA_DMBFULL, AEV_DEFAULT,
                             0);
        return 0;
    case BCK_SCAN:
        // The scan key acts at hold start and not while the wait layer shows. It cancels a running
        // scan or starts one, and only a start restarts the timer.
        if (kind == AEV_HOLDSTART && !waiting) {
            PushGlobalAction(scanning ? BTN_BROADCAST_SCANCANCEL : BTN_BROADCAST_SCAN, AEV_DEFAULT, 0);
            if (!scanning)
                RestartTimer();
        }
        return 0;
    case BDA_DMBFULL:
    case BDA_DMBBASIC:
        // BDA_DMBFULL gives VideoModeChange(1), which sets mode 0; BDA_DMBBASIC gives 0, which
        // sets mode 1.
        if (!waiting && kind == AEV_DEFAULT)
            VideoModeChange(code == BDA_DMBFULL ? 1 : 0);
        return 0;
    case BDA_CAPTURE:
        if (kind == AEV_DEFAULT)
            StartCapture();
        return 0;
    case BDA_IDLERELEASE:
        ReleaseControls();
        return 0;
    case BDA_IDLEHOLD:
        HoldTimer(1);
        return 0;
    case BDA_DMBNOCHANNEL:
        // The layer check stops a second popup from stacking. The popup covers the 800×480 screen
        // under the id BDL_DMBNOCHANNEL.
        if (!scanning && !IsLayerShown(BDL_DMBNOCHANNEL))
            if (auto* popup = new (std::nothrow) CBroadcastMessagePopup(CBroadcastMessagePopup::NoChannel, 0)) {
                IxElementParams params{};
                params.Clear();
                params.Set(0, 0, 800, 480, BDL_DMBNOCHANNEL, 0);
                popup->Create(&params);
                PushLayer(this, popup, -1, FALSE);
            }
        return 0;
    case IXA_DEVICEEVENT:
        // A USB attach (default kind) rechecks the capture button and a USB detach hides it; an
        // accessory detach cancels a running scan.
        if (param == DEVNO_USB && kind == AEV_DEFAULT)
            RefreshCaptureButton();
        else if (param == DEVNO_USB && kind == AEV_DETACH)
            SetChildVisibleInside(this, BDA_CAPTURE, FALSE, TRUE);
        else if (param == DEVNO_ACC && kind == AEV_DETACH && scanning)
            PushGlobalAction(BTN_BROADCAST_SCANCANCEL, AEV_DEFAULT, 0);
        return 0;
    case BTN_BROADCAST_SCAN:
        // Returns 1 for the scan command while the wait layer shows, and 0 otherwise.
        return waiting ? 1 : 0;
    case FID_MOVIE:
    case FID_MUSIC:
    case FID_DAB:
    case FID_IPOD:
    case FID_BLUETOOTH:
        GoHidden();
        return 0;
    case BDA_VOICETUNE:
        // The param is the position chosen on the voice controller's page.
        TuneListed(static_cast<int>(param));
        return 0;
    default:
        return CBroadcastVideoPanel::ActionIsInvoked(code, kind, param);
    }
}

void CDMBVideoPanel::GoHidden()
{
    // The picture is hidden and repainted right away, not at the next paint.
    m_pDmb->Video().HideVideoFor(-1, FALSE);
    InvalidateArea(nullptr, IXINV_UPDATE);
    RepaintNow(FALSE);
}

void CDMBVideoPanel::ShowSizeButton()
{
    // A non-zero mode shows BDA_DMBFULL and hides BDA_DMBBASIC; no model counts as mode 0.
    const BOOL mode = m_pDmb && m_pDmb->Video().GetVideoMode() != 0;
    SetChildVisibleInside(this, BDA_DMBFULL, mode, TRUE);
    SetChildVisibleInside(this, BDA_DMBBASIC, !mode, TRUE);
}

void CDMBVideoPanel::VideoModeChange(int v)
{
    // An invisible picture leaves both the mode and the buttons unchanged.
    if (!BcPictureVisible(m_pDmb))
        return;
    // The picture is blanked for kSizeBlankMs (500 ms) while the mode changes. For example, v 1
    // hides the full button, shows the basic button and sets mode 0.
    m_pDmb->Video().HideVideoFor(kSizeBlankMs, TRUE);
    SetChildVisibleInside(this, BDA_DMBFULL, v == 0, TRUE);
    SetChildVisibleInside(this, BDA_DMBBASIC, v == 1, TRUE);
    m_pDmb->Video().SetVideoMode(1 - v, 1);
    InvalidateArea(nullptr, IXINV_UPDATE);
    NKDbgPrintfW(u"[CDMBFull] VideoModeChange() \r\n");
}

BOOL CDMBVideoPanel::CanCapture()
{
    return IsCaptureVolumeReady();
}

void CDMBVideoPanel::RefreshCaptureButton()
{
    SetChildVisibleInside(this, BDA_CAPTURE, CanCapture(), TRUE);
}

void CDMBVideoPanel::StartCapture()
{
    if (!CanCapture())
        return;
    // An open volume layer is closed before the capture popup shows.
    if (IsLayerShown(FID_VOLUME))
        PopLayer(FID_VOLUME);
    if (auto* popup = new (std::nothrow) CCapturePopup(kDmbVideoCapturePicture, kDmbVideoCapturePopupMs)) {
        // The page covers the whole screen: its place is the screen's.
        popup->Show(this, BDL_DMBCAPTURE, kDmbVideoNoticeBox, -1);
    }
    // Armed with the field's value, 100 ms, and the field's address as its id; IXEV_TIMER then
    // calls CaptureNow.
    SetElementTimer(this, IxTimerId(&m_nCaptureDelay), m_nCaptureDelay);
}

void CDMBVideoPanel::CaptureNow()
{
    // The folder may be there already.
    CreateDirectoryW(kCaptureFolder, nullptr);
    IxString name;
    // Without a file name there is no capture and no timer restart.
    if (!MakeCaptureFileName(kCapturePrefix, kCaptureExtension, &name))
        return;
    NKDbgPrintfW(u"Capture Path %s \r\n", name.Text());
    RestartTimer();
    // The capture runs only while tuned and with a bridge; only a Done result counts.
    const BOOL done = m_pDmb->GetState() == RADIO_TUNED && m_pDmb->GetBridge()
        && m_pDmb->GetBridge()->Capture(name.Text()) == devices::TunerResult::Done;
    if (!done) {
        NKDbgPrintfW(u"DMB ScreenCapture Fail..!!\r\n");
        return;
    }
    NKDbgPrintfW(u"DMB ScreenCapture Success..!!\r\n");
    // The photo list is reset only after a capture that succeeded.
    ResetCapturedPhotoList();
}

void CDMBVideoPanel::TuneListed(int n)
{
    const RadioBand* band = m_pDmb->GetBand();
    // Position 1 is the current channel, so a current channel below the first gives no base.
    if (!band || !band->HasPlan() || band->current < band->first)
        return;
    // Example: first 10, last 50, step 10, current 40. For n 3, the channel is 40 + 2×10 = 60;
    // that is past 50, so it becomes 10 + (60 − 50 − 10) = 10. For n 4, 70 becomes 20.
    int channel = band->current + (n - 1) * band->step;
    // Past the last channel the list goes on from its first.
    if (channel > band->last)
        channel = band->first + (channel - band->last - band->step);
    // Positions that stay outside the range after the single wrap, such as n 0 or below the first,
    // tune nothing.
    if (channel < band->first || channel > band->last)
        return;
    m_pDmb->TuneTo(channel);
}
