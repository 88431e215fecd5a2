#include "Source/screens/media/AuxSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/AuxModel.h"
#include "Source/models/VideoInModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/CapturePopup.h"
#include "platform/base/Debug.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/File.h"

#include <new>

namespace {

constexpr WCHAR kCapturePicture[] = u"\\NAND\\Wren\\Images\\DVD\\dvd_capture_popup.bmp";
constexpr WCHAR kDrivePicture[] = u"\\NAND\\Wren\\Images\\etc\\drive01.bmp";

} // namespace

CAuxSheet::CAuxSheet(IxSourceModel* model) : CSourceSheet(kMessageTime, kRefreshMs, nullptr)
{
    m_pModel = IxRef<IxSourceModel>::Adopt(model);
    SetId(FID_AUX);
    SetFlags(IXF_CREATEONACTIVATE, 0); // built when it is first shown
    m_heard[0] = IxActionWord(AUX_CAPTURE, 0);
}

CAuxSheet::~CAuxSheet()
{
    Listen(FALSE);
}

int CAuxSheet::OnCreate(const IxElementParams* params)
{
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(GetAuxInModel());
    return CSourceSheet::OnCreate(params);
}

void CAuxSheet::BuildChildren()
{
    if (auto* title = new (std::nothrow) IxView) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), AUX_TITLEPAGE, 0);
        title->Create(&place);
        AddMediaPicture(title, 0, MediaBox(0, 75, 800, 405), MediaPicture(MultiMediaPath(u"aux_sub_bg.bmp").Text(), 1));
        AddAuxTitleItems(title);
        AddPage(title);
        SetActivePage(title, 0, 0);
    }
    if (auto* video = new (std::nothrow) CAuxVideoView(m_pModel)) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), AUX_VIDEOVIEW, 0);
        video->Create(&place);
        AddPage(video);
    }
    if (IxImageElement* drive = AddMediaPicture(this, AUX_DRIVEPICTURE, kNoticeBox, MediaPicture(kDrivePicture, 1)))
        drive->SetFlags(IXF_HIDDEN, 0);
}

void CAuxSheet::Listen(BOOL on)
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

LRESULT CAuxSheet::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Listen(TRUE);
        break;
    case IXEV_PAUSED:
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 1);
        ShowPictureOrTitle();
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, IxTimerId(&m_nCaptureDelay));
        Listen(FALSE);
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 0);
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nCaptureDelay)) {
            KillElementTimer(this, IxTimerId(&m_nCaptureDelay));
            CaptureNow();
            return 1;
        }
        break;
    default:
        break;
    }
    return CSourceSheet::OnEvent(code, param);
}

int CAuxSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == SMN_VIDEOSHOWN || kind == SMN_VIDEOHIDDEN || kind == SMN_VIDEOVISIBLE)) {
        const int result = CSourceSheet::ActionIsInvoked(code, kind, param);
        ShowPictureOrTitle();
        RefreshCaptureButton();
        return result;
    }
    switch (code) {
    case IXA_DEVICEEVENT:
        if (param == DEVNO_USB && kind == AEV_DEFAULT)
            RefreshCaptureButton();
        else if (param == DEVNO_USB && kind == AEV_DETACH)
            SetChildVisibleInside(this, AUX_CAPTURE, FALSE, TRUE);
        return 0;
    case AUX_CAPTURE:
        if (kind == AEV_DEFAULT)
            StartCapture();
        return 0;
    default:
        return CSourceSheet::ActionIsInvoked(code, kind, param);
    }
}

void CAuxSheet::OnShow()
{
    // A picture the PIP page placed beside the map comes back to the whole
    // screen before the screen hands the model its window.
    if (auto* aux = dynamic_cast<AuxModel*>(m_pModel.Get()))
        aux->Video().SetVideoRect(nullptr, TRUE);
    CSourceSheet::OnShow();
}

void CAuxSheet::ShowParkBrake(BOOL)
{
    ShowPictureOrTitle();
}

void CAuxSheet::ShowVideoState(BOOL)
{
    ShowPictureOrTitle();
}

void CAuxSheet::ShowPictureOrTitle()
{
    // The model's state decides, not the notice that asks: a notice is
    // heard after the state it tells of, and the video view asks again with
    // a video notice of its own when it stands.
    const BOOL video = m_pModel && m_pModel->ShowsVideo();
    const BOOL blocked = IsParkBrakeApplied();
    SetChildVisibleInside(this, AUX_DRIVEPICTURE, video && blocked, TRUE);
    ShowPage(video && !blocked ? AUX_VIDEOVIEW : AUX_TITLEPAGE);
}

void CAuxSheet::RefreshCaptureButton()
{
    SetChildVisibleInside(this, AUX_CAPTURE, CanCapture(), TRUE);
}

BOOL CAuxSheet::StartCapture()
{
    if (!CanCapture())
        return FALSE;
    if (IsLayerShown(FID_VOLUME))
        PopLayerLater(FID_VOLUME);
    if (auto* popup = new (std::nothrow) CCapturePopup(kCapturePicture, 0))
        popup->Show(this, AUX_CAPTUREPOPUP, kNoticeBox, -1);
    SetElementTimer(this, IxTimerId(&m_nCaptureDelay), m_nCaptureDelay);
    return TRUE;
}

BOOL CAuxSheet::CaptureNow()
{
    // The folder may be there already.
    CreateDirectoryW(kCaptureFolder, nullptr);
    IxString name;
    BOOL done = FALSE;
    auto* aux = dynamic_cast<AuxModel*>(m_pModel.Get());
    if (aux && MakeCaptureFileName(kCapturePrefix, kCaptureExtension, &name)) {
        NKDbgPrintfW(u"Capture Path %s \r\n", name.Text());
        done = aux->BridgeCapture(name.Text(), 0) != 0;
    }
    if (done) {
        m_strCapture = name;
        ResetCapturedPhotoList();
    }
    PopLayerLater(AUX_CAPTUREPOPUP);
    return done;
}
