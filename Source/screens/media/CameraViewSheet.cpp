/*
 * Runs the front and rear camera screens on top of the shared video-input sheet. OnCreate takes
 * the camera's model if none was given, and BuildChildren lays out the title page, the video view
 * and, on the front view only, the shot button. OnEvent drives two timers whose ids are the
 * addresses of their delay fields. The signal-check timer settles the message line, and
 * ShowPictureOrTitle keeps it in step with the picture afterwards. A shot goes StartShot, then the
 * shot-delay timer, then TakePhoto, which writes the frame and notifies the navigation program's
 * window.
 */
#include "Source/screens/media/CameraViewSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/AuxModel.h"
#include "Source/models/VideoInModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/CapturePopup.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/File.h"
#include "platform/io/ProgramLinks.h"
#include "platform/ui/Window.h"

#include <new>
#include <string>

const WCHAR CCameraViewSheet::kWaitingText[] = u"신호를 확인 중 입니다. 잠시만 기다려 주십시요.";
const WCHAR CCameraViewSheet::kFrontMissingText[] = u"전방 카메라가 연결되지 않았습니다.";
const WCHAR CCameraViewSheet::kRearMissingText[] = u"후방 카메라가 연결되지 않았습니다.";

namespace {

constexpr WCHAR kSavePicture[] = u"\\NAND\\Wren\\Images\\etc\\camview_savepop.bmp";
constexpr WCHAR kShotButton[] = u"\\NAND\\Wren\\Images\\etc\\camview_shot_all.bmp";
constexpr WCHAR kFrontTitle[] = u"\\NAND\\Wren\\Images\\etc\\frontcam_title_bg.bmp";
constexpr WCHAR kRearTitle[] = u"\\NAND\\Wren\\Images\\etc\\backcam_title_bg.bmp";
// The navigation program's photo folder below the card's path.
constexpr WCHAR kPhotoFolder[] = u"\\Quickroute_Lumo\\UserData\\MyPhoto\\";
constexpr WCHAR kNaviWindow[] = u"Lumo";
// How long the navigation program may take over the photo notice.
constexpr UINT kNaviNoticeTimeoutMs = 1000;

void AddCameraTitleItems(IxView* view, BOOL front)
{
    PlaceMediaElement(view, new (std::nothrow) CIndicatorBar, 0,
                      MediaBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight));
    // The title picture is the front or rear one by the flag; the mode button is the same on both
    // views.
    AddMediaPicture(view, 0, MediaBox(0, 6, 203, 62), MediaPicture(front ? kFrontTitle : kRearTitle, 1));
    AddMediaButton(view, AUX_MODEBUTTON, MediaBox(669, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"title_mode_all.bmp").Text(), 2));
}

void AddFrontTitleItems(IxView* view)
{
    AddCameraTitleItems(view, TRUE);
}

void AddRearTitleItems(IxView* view)
{
    AddCameraTitleItems(view, FALSE);
}

// One look per camera; both use kIdleMs (2000 ms) and the matching title builder, and
// BuildChildren picks one by m_bFront.
constexpr CVideoViewLook kFrontLook{CCameraViewSheet::kIdleMs, AddFrontTitleItems, FALSE};
constexpr CVideoViewLook kRearLook{CCameraViewSheet::kIdleMs, AddRearTitleItems, FALSE};

// Makes every missing folder of the path (which ends with a separator).
void CreateFolders(const std::u16string& path)
{
    // The search starts at index 1, so a leading separator yields no empty prefix. For "\A\B\" it
    // creates "\A" and then "\A\B". CreateDirectoryW fails on a folder that already exists, and
    // that result is ignored.
    for (std::size_t at = path.find(u'\\', 1); at != std::u16string::npos; at = path.find(u'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

} // namespace

CCameraViewSheet::CCameraViewSheet(BOOL front, IxSourceModel* model)
    : CVideoInputSheet(front ? FID_FRONTCAMERA : FID_REARCAMERA, CAM_SHOT, front ? DEVNO_SD0 : 0, model),
      m_bFront(front)
{
}

int CCameraViewSheet::OnCreate(const IxElementParams* params)
{
    // A model handed to the constructor is kept; only a null one is replaced by the camera's own
    // model, adopted by reference.
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(m_bFront ? GetCamera1Model() : GetCamera2Model());
    return CVideoInputSheet::OnCreate(params);
}

void CCameraViewSheet::BuildChildren()
{
    if (IxView* title = AddTitlePage()) {
        // The area is filled with CAuxVideoView's colour key and starts hidden; ShowPictureOrTitle
        // shows it while the picture may show.
        if (IxImageElement* area
            = AddMediaPicture(title, CAM_VIDEOAREA, MediaBox(0, 75, 800, 405),
                              new (std::nothrow) IxColorImage(CAuxVideoView::kColourKey, 800, 405)))
            area->SetFlags(IXF_HIDDEN, 0);
        AddMediaPicture(title, CAM_BACKGROUND, MediaBox(0, 75, 800, 405),
                        MediaPicture(MultiMediaPath(u"aux_sub_bg.bmp").Text(), 1));
        AddCameraTitleItems(title, m_bFront);
        AddMediaText(title, CAM_MESSAGE, MediaBox(100, 436, 600, 22), FONTSLOT_POPUPTEXT, IXF_VCENTER | IXF_HCENTER);
    }
    AddVideoView(m_bFront ? kFrontLook : kRearLook);
    // Only the front view gets a shot button, and it starts hidden.
    if (m_bFront)
        if (IxElement* shot = AddMediaButton(this, CAM_SHOT, MediaBox(669, 78, 125, 54), MediaPicture(kShotButton, 2)))
            shot->SetFlags(IXF_HIDDEN, 0);
    AddDrivePicture();
}

LRESULT CCameraViewSheet::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // This is reset on every attach, so the "not connected" text cannot appear before this
        // showing's check has fired.
        m_bChecked = FALSE;
        SetMessage(HasPicture() ? u"" : kWaitingText);
        RefreshButton();
        // The delay field's address is the timer id and its value is the delay, 5000 ms.
        SetElementTimer(this, IxTimerId(&m_nSignalCheck), m_nSignalCheck);
        break;
    case IXEV_DETACHED:
        // Both timers go, so neither the check nor a pending photo fires after the screen leaves.
        KillElementTimer(this, IxTimerId(&m_nSignalCheck));
        KillElementTimer(this, IxTimerId(&m_nShotDelay));
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nSignalCheck)) {
            KillElementTimer(this, IxTimerId(&m_nSignalCheck));
            m_bChecked = TRUE;
            NKDbgPrintfW(u"[CCameraViewSheet] signal check : %s, at [%ld]\r\n",
                         HasPicture() ? u"picture" : u"no picture", static_cast<long>(GetTickCount()));
            // After the check, the message is empty if a picture is present, otherwise it is the
            // camera's missing text.
            SetMessage(HasPicture() ? u"" : m_bFront ? kFrontMissingText : kRearMissingText);
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nShotDelay)) {
            KillElementTimer(this, IxTimerId(&m_nShotDelay));
            TakePhoto();
            // The save popup opened by StartShot stays up until the photo attempt is over, whether
            // it succeeded or not.
            PopLayerLater(AUX_CAPTUREPOPUP);
            return 1;
        }
        break;
    default:
        break;
    }
    return CVideoInputSheet::OnEvent(code, param);
}

void CCameraViewSheet::ShowPictureOrTitle()
{
    CVideoInputSheet::ShowPictureOrTitle();
    // The video area shows only while a picture is present and IsParkBrakeApplied is false;
    // otherwise the background shows.
    const BOOL shows = HasPicture() && !IsParkBrakeApplied();
    SetChildVisibleInside(this, CAM_VIDEOAREA, shows, TRUE);
    SetChildVisibleInside(this, CAM_BACKGROUND, !shows, TRUE);
    // A picture answers the signal check at once; a picture lost after the
    // check says the camera is gone.
    if (HasPicture())
        SetMessage(u"");
    else if (m_bChecked)
        SetMessage(m_bFront ? kFrontMissingText : kRearMissingText);
}

void CCameraViewSheet::SetMessage(const WCHAR* text)
{
    // ShowPictureOrTitle calls this on every refresh, so an unchanged text costs no repaint.
    if (m_strMessage.Equals(text))
        return;
    m_strMessage.Assign(text);
    SetChildText(this, CAM_MESSAGE, m_strMessage, TRUE);
}

BOOL CCameraViewSheet::CanTakePhoto() const
{
    // With a null output, GetReadyVolumePath serves only as the check that the first SD card is
    // ready.
    return m_bFront && HasPicture() && GetReadyVolumePath(DEVNO_SD0, nullptr);
}

BOOL CCameraViewSheet::StartShot()
{
    if (!CanTakePhoto())
        return FALSE;
    // The popup goes up first; the photo is taken when the shot-delay timer fires, kShotDelayMs
    // (100 ms) later.
    if (auto* popup = new (std::nothrow) CCapturePopup(kSavePicture, 0))
        popup->Show(this, AUX_CAPTUREPOPUP, kNoticeBox, -1);
    SetElementTimer(this, IxTimerId(&m_nShotDelay), m_nShotDelay);
    return TRUE;
}

BOOL CCameraViewSheet::TakePhoto()
{
    IxString card;
    if (!GetReadyVolumePath(DEVNO_SD0, &card))
        return FALSE;
    if (IsLayerShown(FID_VOLUME))
        PopLayerLater(FID_VOLUME);
    // The folder is the card's path plus kPhotoFolder. It ends in a separator, which CreateFolders
    // needs in order to make the last folder.
    const std::u16string folder = std::u16string(card.Text()) + kPhotoFolder;
    CreateFolders(folder);
    IxString name;
    auto* camera = DeviceControlOf(m_pModel);
    // A missing device control or a failed file name ends the attempt before any capture.
    if (!camera || !MakeCaptureFileName((folder + u"CAPTURE_").c_str(), kCaptureExtension, &name))
        return FALSE;
    NKDbgPrintfW(u"Capture Path %s \r\n", name.Text());
    // The navigation program hears of a photo only once it is written.
    if (camera->BridgeCapture(name.Text(), 0) == 0) {
        NKDbgPrintfW(u"!!! warning [CCameraViewSheet] TakePhoto() : capture failed, file=[%s]\r\n", name.Text());
        return FALSE;
    }
    // The last photo's name changes only after a successful write.
    m_strPhoto = name;
    // Without that window there is no notice, but the photo still counts as taken.
    if (HWND navi = FindWindowW(nullptr, kNaviWindow)) {
        COPYDATASTRUCT notice{kNaviPhotoTaken, 0, nullptr};
        DWORD_PTR answer = 0;
        // The wait is capped at kNaviNoticeTimeoutMs and abandoned if the receiver hangs, so the
        // user-interface thread is never held long. The answer is not used.
        SendMessageTimeoutW(navi, WM_COPYDATA, reinterpret_cast<WPARAM>(MainWindowOf(this)),
                            reinterpret_cast<LPARAM>(&notice), SMTO_ABORTIFHUNG, kNaviNoticeTimeoutMs, &answer);
    }
    return TRUE;
}

IxElement* NewFrontCameraView(IxElementParams& params)
{
    // The result is null only when allocation fails; otherwise the page is created from the row's
    // parameters before it is returned.
    auto* page = new (std::nothrow) CCameraViewSheet(TRUE);
    if (page)
        page->Create(&params);
    return page;
}

IxElement* NewRearCameraView(IxElementParams& params)
{
    auto* page = new (std::nothrow) CCameraViewSheet(FALSE);
    if (page)
        page->Create(&params);
    return page;
}
