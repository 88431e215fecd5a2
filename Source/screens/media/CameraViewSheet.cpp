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
constexpr WCHAR kDrivePicture[] = u"\\NAND\\Wren\\Images\\etc\\drive01.bmp";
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

constexpr CVideoViewLook kFrontLook{CCameraViewSheet::kIdleMs, AddFrontTitleItems, FALSE};
constexpr CVideoViewLook kRearLook{CCameraViewSheet::kIdleMs, AddRearTitleItems, FALSE};

// Makes every missing folder of the path (which ends with a separator).
void CreateFolders(const std::u16string& path)
{
    for (std::size_t at = path.find(u'\\', 1); at != std::u16string::npos; at = path.find(u'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

} // namespace

CCameraViewSheet::CCameraViewSheet(BOOL front, IxSourceModel* model)
    : CSourceSheet(kMessageTime, kRefreshMs, nullptr), m_bFront(front)
{
    m_pModel = IxRef<IxSourceModel>::Adopt(model);
    SetId(front ? FID_FRONTCAMERA : FID_REARCAMERA);
    SetFlags(IXF_CREATEONACTIVATE, 0); // built when it is first shown
    m_heard[0] = IxActionWord(CAM_SHOT, 0);
}

CCameraViewSheet::~CCameraViewSheet()
{
    Listen(FALSE);
}

int CCameraViewSheet::OnCreate(const IxElementParams* params)
{
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(m_bFront ? GetCamera1Model() : GetCamera2Model());
    return CSourceSheet::OnCreate(params);
}

void CCameraViewSheet::BuildChildren()
{
    if (auto* title = new (std::nothrow) IxView) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), AUX_TITLEPAGE, 0);
        title->Create(&place);
        if (IxImageElement* area
            = AddMediaPicture(title, CAM_VIDEOAREA, MediaBox(0, 75, 800, 405),
                              new (std::nothrow) IxColorImage(CAuxVideoView::kColourKey, 800, 405)))
            area->SetFlags(IXF_HIDDEN, 0);
        AddMediaPicture(title, CAM_BACKGROUND, MediaBox(0, 75, 800, 405),
                        MediaPicture(MultiMediaPath(u"aux_sub_bg.bmp").Text(), 1));
        AddCameraTitleItems(title, m_bFront);
        AddMediaText(title, CAM_MESSAGE, MediaBox(100, 436, 600, 22), FONTSLOT_POPUPTEXT, IXF_VCENTER | IXF_HCENTER);
        AddPage(title);
        SetActivePage(title, 0, 0);
    }
    if (auto* video = new (std::nothrow) CAuxVideoView(m_pModel, m_bFront ? kFrontLook : kRearLook)) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), AUX_VIDEOVIEW, 0);
        video->Create(&place);
        AddPage(video);
    }
    if (m_bFront)
        if (IxElement* shot = AddMediaButton(this, CAM_SHOT, MediaBox(669, 78, 125, 54), MediaPicture(kShotButton, 2)))
            shot->SetFlags(IXF_HIDDEN, 0);
    if (IxImageElement* drive = AddMediaPicture(this, AUX_DRIVEPICTURE, kNoticeBox, MediaPicture(kDrivePicture, 1)))
        drive->SetFlags(IXF_HIDDEN, 0);
}

void CCameraViewSheet::Listen(BOOL on)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || on == m_bListening)
        return;
    if (on) {
        kernel->Subscribe(IXA_DEVICEEVENT, this);
        kernel->AddListener(m_heard, this);
    } else {
        kernel->Unsubscribe(IXA_DEVICEEVENT, this);
        kernel->RemoveListener(m_heard, this);
    }
    m_bListening = on;
}

LRESULT CCameraViewSheet::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Listen(TRUE);
        m_bChecked = FALSE;
        SetMessage(HasPicture() ? u"" : kWaitingText);
        RefreshShotButton();
        SetElementTimer(this, IxTimerId(&m_nSignalCheck), m_nSignalCheck);
        break;
    case IXEV_PAUSED:
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 1);
        ShowPictureOrTitle();
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, IxTimerId(&m_nSignalCheck));
        KillElementTimer(this, IxTimerId(&m_nShotDelay));
        Listen(FALSE);
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 0);
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nSignalCheck)) {
            KillElementTimer(this, IxTimerId(&m_nSignalCheck));
            m_bChecked = TRUE;
            NKDbgPrintfW(u"[CCameraViewSheet] signal check : %s, at [%ld]\r\n",
                         HasPicture() ? u"picture" : u"no picture", static_cast<long>(GetTickCount()));
            SetMessage(HasPicture() ? u"" : m_bFront ? kFrontMissingText : kRearMissingText);
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nShotDelay)) {
            KillElementTimer(this, IxTimerId(&m_nShotDelay));
            TakePhoto();
            PopLayerLater(AUX_CAPTUREPOPUP);
            return 1;
        }
        break;
    default:
        break;
    }
    return CSourceSheet::OnEvent(code, param);
}

int CCameraViewSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == SMN_VIDEOSHOWN || kind == SMN_VIDEOHIDDEN || kind == SMN_VIDEOVISIBLE)) {
        const int result = CSourceSheet::ActionIsInvoked(code, kind, param);
        ShowPictureOrTitle();
        RefreshShotButton();
        return result;
    }
    switch (code) {
    case IXA_DEVICEEVENT:
        if (m_bFront && param == DEVNO_SD0 && kind == AEV_DEFAULT)
            RefreshShotButton();
        else if (m_bFront && param == DEVNO_SD0 && kind == AEV_DETACH)
            SetChildVisible(this, CAM_SHOT, FALSE, TRUE);
        return 0;
    case CAM_SHOT:
        if (kind == AEV_DEFAULT)
            StartShot();
        return 0;
    default:
        return CSourceSheet::ActionIsInvoked(code, kind, param);
    }
}

void CCameraViewSheet::OnShow()
{
    if (auto* aux = dynamic_cast<AuxModel*>(m_pModel.Get()))
        aux->Video().SetVideoRect(nullptr, TRUE);
    CSourceSheet::OnShow();
}

void CCameraViewSheet::ShowParkBrake(BOOL)
{
    ShowPictureOrTitle();
}

void CCameraViewSheet::ShowVideoState(BOOL)
{
    ShowPictureOrTitle();
}

BOOL CCameraViewSheet::HasPicture() const
{
    return m_pModel && m_pModel->ShowsVideo();
}

void CCameraViewSheet::ShowPictureOrTitle()
{
    const BOOL video = HasPicture();
    const BOOL blocked = IsParkBrakeApplied();
    SetChildVisibleInside(this, AUX_DRIVEPICTURE, video && blocked, TRUE);
    SetChildVisibleInside(this, CAM_VIDEOAREA, video && !blocked, TRUE);
    SetChildVisibleInside(this, CAM_BACKGROUND, !video || blocked, TRUE);
    ShowPage(video && !blocked ? AUX_VIDEOVIEW : AUX_TITLEPAGE);
    // A picture answers the signal check at once; a picture lost after the
    // check says the camera is gone.
    if (video)
        SetMessage(u"");
    else if (m_bChecked)
        SetMessage(m_bFront ? kFrontMissingText : kRearMissingText);
}

void CCameraViewSheet::SetMessage(const WCHAR* text)
{
    if (m_strMessage.Equals(text))
        return;
    m_strMessage.Assign(text);
    SetChildText(this, CAM_MESSAGE, m_strMessage, TRUE);
}

BOOL CCameraViewSheet::CanTakePhoto() const
{
    return m_bFront && HasPicture() && GetReadyVolumePath(DEVNO_SD0, nullptr);
}

void CCameraViewSheet::RefreshShotButton()
{
    if (m_bFront)
        SetChildVisible(this, CAM_SHOT, CanTakePhoto(), TRUE);
}

BOOL CCameraViewSheet::StartShot()
{
    if (!CanTakePhoto())
        return FALSE;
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
    const std::u16string folder = std::u16string(card.Text()) + kPhotoFolder;
    CreateFolders(folder);
    IxString name;
    auto* camera = dynamic_cast<AuxModel*>(m_pModel.Get());
    if (!camera || !MakeCaptureFileName((folder + u"CAPTURE_").c_str(), kCaptureExtension, &name))
        return FALSE;
    NKDbgPrintfW(u"Capture Path %s \r\n", name.Text());
    // The navigation program hears of a photo only once it is written.
    if (camera->BridgeCapture(name.Text(), 0) == 0) {
        NKDbgPrintfW(u"!!! warning [CCameraViewSheet] TakePhoto() : capture failed, file=[%s]\r\n", name.Text());
        return FALSE;
    }
    m_strPhoto = name;
    if (HWND navi = FindWindowW(nullptr, kNaviWindow)) {
        COPYDATASTRUCT notice{kNaviPhotoTaken, 0, nullptr};
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(navi, WM_COPYDATA, reinterpret_cast<WPARAM>(MainWindowOf(this)),
                            reinterpret_cast<LPARAM>(&notice), SMTO_ABORTIFHUNG, kNaviNoticeTimeoutMs, &answer);
    }
    return TRUE;
}

IxElement* NewFrontCameraView(IxElementParams& params)
{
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
