/*
 * Makes the iPod's video page a variant of the music page. The constructor hands CiPodMusicSheet a
 * setup with the video ids, the no-playable-file flags, the capture delay as its first interval
 * and no shuffle button, and keeps the movie model beside it. BuildChildren makes a video view the
 * active page and fills it with the play panel, the layout buttons, a hidden capture button, a
 * hidden park-brake picture and the mute indicator, then adds the list page. Events and actions it
 * does not take go on to the music page. A capture runs in two steps: the button shows a popup and
 * starts a timer, and the timer's firing grabs the frame and takes the popup away.
 */
#include "Source/screens/media/IpodVideoSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/IdleViews.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/IpodModel.h"
#include "Source/screens/media/IpodMusicParts.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/CapturePopup.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/StatusIndicators.h"
#include "platform/base/Debug.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/File.h"

#include <new>

namespace {

constexpr IpodPanelLook kIpodVideoLook{u"ipod_video_title_bg.bmp", IPV_MUSIC,           u"ipod_mbtmusic_all.bmp", FALSE,
                                       MediaBox(0, 284, 661, 129), u"video_list_bg.bmp"};

constexpr RECT kIpodVideoNoticeBox = MediaBox(138, 175, 524, 129);
constexpr WCHAR kDrivePicture[] = u"\\NAND\\Wren\\Images\\etc\\drive01.bmp";
constexpr WCHAR kIpodVideoCaptureButton[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_capture_all.BMP";
constexpr WCHAR kIpodVideoCapturePicture[] = u"\\NAND\\Wren\\Images\\DVD\\dvd_capture_popup.bmp";
constexpr WCHAR kToFull[] = u"\\NAND\\Wren\\Images\\DMB_DAB\\title_full_all.bmp";
constexpr WCHAR kToBasic[] = u"\\NAND\\Wren\\Images\\DMB_DAB\\title_basic_all.bmp";

void SetVideoControl(BYTE on)
{
    GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), on);
}

} // namespace

// With a null model, m_pMovie starts empty and OnCreate fetches the movie model instead.
CiPodVideoSheet::CiPodVideoSheet(CiPodMovieModel* model)
    : CiPodMusicSheet(model,
                      IpodPageSetup{FID_IPOD_VIDEO, FID_IPOD_MUSIC, &s_fiPodNoPlayableFile, &s_fiPodNoMusicFile,
                                    kCaptureDelayMs, kHoldMs, FALSE, FALSE}),
      m_pMovie(IxRef<CiPodMovieModel>::Share(model))
{
}

CiPodVideoSheet::~CiPodVideoSheet() = default;

int CiPodVideoSheet::OnCreate(const IxElementParams* params)
{
    // With no model given, the movie model is adopted and handed to HoldIpod before the music
    // page's creation runs.
    if (!m_pModel) {
        m_pMovie = IxRef<CiPodMovieModel>::Adopt(GetiPodMovieModel());
        HoldIpod(m_pMovie);
    }
    return CiPodMusicSheet::OnCreate(params);
}

void CiPodVideoSheet::BuildChildren()
{
    auto* view = new (std::nothrow) CiPodVideoView(m_pMovie);
    if (view) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), IPV_VIDEOVIEW, 0);
        view->Create(&place);
        if (IxView* panel = NewIpodPanel(kIxIdlePanelId, MediaBox(0, 0, Width(), Height()))) {
            AddIpodPlayItems(panel, kIpodVideoLook, m_pModel);
            // Both layout buttons share one box; ToggleLayout goes by whether IPV_TOBASIC is
            // visible.
            AddMediaButton(panel, IPV_TOFULL, MediaBox(535, 11, 125, 54), MediaPicture(kToFull, 2));
            AddMediaButton(panel, IPV_TOBASIC, MediaBox(535, 11, 125, 54), MediaPicture(kToBasic, 2));
            // Starts hidden; UpdateCaptureButton, run on attach and on the screen's hard-disk
            // events, shows it only while a ready volume is there.
            if (IxElement* capture = AddMediaButton(panel, IPV_CAPTURE, MediaBox(5, 80, 67, 67),
                                                    MediaPicture(kIpodVideoCaptureButton, 2, TRUE)))
                capture->SetFlags(IXF_HIDDEN, 0);
            view->AddChild(panel);
        }
        if (IxImageElement* drive
            = AddMediaPicture(view, MSC_PARKBRAKE, kIpodVideoNoticeBox, MediaPicture(kDrivePicture, 1)))
            drive->SetFlags(IXF_HIDDEN, 0);
        PlaceMediaElement(view, new (std::nothrow) CMuteIndicator, 0,
                          MediaBox(260, 10, CMuteIndicator::kWidth, CMuteIndicator::kHeight));
        AddPage(view);
        SetActivePage(view, 0, 0);
        m_pView = view;
    }
    AddListPage();
}

LRESULT CiPodVideoSheet::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED: {
        // The music page handles the attach first, then the capture button is set to the hard
        // disk's current state.
        const LRESULT r = CiPodMusicSheet::OnEvent(code, param);
        UpdateCaptureButton();
        return r;
    }
    // Video control is switched on when the page pauses, and off only after the music page has
    // handled the detach.
    case IXEV_PAUSED:
        SetVideoControl(1);
        break;
    case IXEV_DETACHED: {
        const LRESULT r = CiPodMusicSheet::OnEvent(code, param);
        SetVideoControl(0);
        return r;
    }
    case IXEV_TIMER:
        // The capture timer ends here and does not reach the music page.
        if (static_cast<UINT_PTR>(param) == CaptureTimerId()) {
            CaptureNow();
            return 1;
        }
        break;
    default:
        break;
    }
    return CiPodMusicSheet::OnEvent(code, param);
}

int CiPodVideoSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case IPV_CAPTURE:
        // Only a plain press starts a capture; other kinds go on to the music page.
        if (kind != AEV_DEFAULT)
            break;
        StartCapture();
        return 1;
    case MUS_KEY_RANDOM:
    case IPM_SHUFFLE:
        // No shuffle of films: the model sheet's own handling.
        return CSourceSheet::ActionIsInvoked(code, kind, param);
    case MUS_KEY_REPEAT:
        // A repeat hold pushes IPV_RESTARTIDLE and still goes on to the music page's repeat
        // handling.
        if (kind == AEV_HOLDSTART)
            PushGlobalAction(IPV_RESTARTIDLE, AEV_DEFAULT, 0);
        break;
    case KEY_REMOTE_DISPLAYHELD:
        // Only the end of a short or long press toggles, and only when there is a model.
        if (!IsKindOf(kind, {AEV_SHORTEND, AEV_LONGEND}) || !m_pModel)
            break;
        ToggleLayout();
        return 1;
    default:
        break;
    }
    return CiPodMusicSheet::ActionIsInvoked(code, kind, param);
}

void CiPodVideoSheet::ToggleLayout()
{
    IxElement* basic = m_pView ? m_pView->FindElement(IXFIND_ID, IPV_TOBASIC, nullptr, m_pView, m_pView) : nullptr;
    // toBasic is true while IPV_TOBASIC is visible; with no view or no such button it is false and
    // the full layout is asked for.
    const BOOL toBasic = basic && !basic->HasFlag(IXF_HIDDEN);
    if (IsWaitShown()) {
        // Refused while the iPod is busy: the shown button stays released.
        if (IsHoldRunning())
            SetChildPressed(this, toBasic ? IPV_TOBASIC : IPV_TOFULL, FALSE, TRUE);
        return;
    }
    PushGlobalAction(toBasic ? IPV_TOBASIC : IPV_TOFULL, AEV_DEFAULT, 0);
}

BOOL CiPodVideoSheet::CanCapture()
{
    return GetReadyVolumePath(DEVNO_USB, nullptr);
}

void CiPodVideoSheet::UpdateCaptureButton()
{
    SetChildVisibleInside(this, IPV_CAPTURE, CanCapture(), TRUE);
}

BOOL CiPodVideoSheet::StartCapture()
{
    if (!CanCapture())
        return FALSE;
    if (IsLayerShown(FID_VOLUME))
        PopLayerLater(FID_VOLUME);
    if (auto* popup = new (std::nothrow) CCapturePopup(kIpodVideoCapturePicture, 0))
        popup->Show(this, IPV_CAPTUREPOPUP, kIpodVideoNoticeBox, -1);
    // The frame is taken when this timer fires, after the page's first interval, m_nPollInterval.
    SetElementTimer(this, CaptureTimerId(), m_nPollInterval);
    return TRUE;
}

BOOL CiPodVideoSheet::CaptureNow()
{
    KillElementTimer(this, CaptureTimerId());
    if (GetFileAttributesW(kCaptureFolder) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(kCaptureFolder, nullptr);
    IxString name;
    BOOL done = FALSE;
    // Without a file name no capture is made, but the popup is still taken away below.
    if (MakeCaptureFileName(kCapturePrefix, kCaptureExtension, &name)) {
        PushGlobalAction(IPV_RESTARTIDLE, AEV_DEFAULT, 0);
        // The capture port's frame, 720 × 480.
        if (auto* model = DeviceControlOf(m_pModel)) {
            NKDbgPrintfW(u"Capture Path %s \r\n", name.Text());
            done = model->BridgeCapture(name.Text(), 0) != 0;
        }
    }
    // The name is kept and the photo list reset only when the bridge reported success.
    if (done) {
        m_strCapture = name;
        ResetCapturedPhotoList();
    }
    // The popup goes and IPV_RESTARTIDLE is pushed whether or not the capture succeeded.
    PopLayerLater(IPV_CAPTUREPOPUP);
    PushGlobalAction(IPV_RESTARTIDLE, AEV_DEFAULT, 0);
    return done;
}
