/*
 * Builds the AUX screen over the AUX IN model and makes its capture in two steps. StartCapture
 * shows the capture popup and starts a timer of m_nCaptureDelay ms. The timer's event calls
 * CaptureNow, which writes the frame through the model's device control and closes the popup.
 * Leaving the screen kills the timer, so no capture follows a detach.
 */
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

} // namespace

CAuxSheet::CAuxSheet(IxSourceModel* model) : CVideoInputSheet(FID_AUX, AUX_CAPTURE, DEVNO_USB, model) {}

int CAuxSheet::OnCreate(const IxElementParams* params)
{
    // Set before the base's OnCreate, so that it runs with m_pModel already there.
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(GetAuxInModel());
    return CVideoInputSheet::OnCreate(params);
}

void CAuxSheet::BuildChildren()
{
    if (IxView* title = AddTitlePage()) {
        AddMediaPicture(title, 0, MediaBox(0, 75, 800, 405), MediaPicture(MultiMediaPath(u"aux_sub_bg.bmp").Text(), 1));
        AddAuxTitleItems(title);
    }
    AddVideoView(CAuxVideoView::kAuxLook);
    AddDrivePicture();
}

LRESULT CAuxSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_DETACHED)
        KillElementTimer(this, IxTimerId(&m_nCaptureDelay));
    if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == IxTimerId(&m_nCaptureDelay)) {
        // Killed before capturing, so one start gives one capture.
        KillElementTimer(this, IxTimerId(&m_nCaptureDelay));
        CaptureNow();
        return 1;
    }
    return CVideoInputSheet::OnEvent(code, param);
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
    auto* aux = DeviceControlOf(m_pModel);
    if (aux && MakeCaptureFileName(kCapturePrefix, kCaptureExtension, &name)) {
        NKDbgPrintfW(u"Capture Path %s \r\n", name.Text());
        // A capture counts only when the bridge answers non-zero; the last capture and the photo
        // list change only then.
        done = aux->BridgeCapture(name.Text(), 0) != 0;
    }
    if (done) {
        m_strCapture = name;
        ResetCapturedPhotoList();
    }
    // The popup closes whether or not the frame was written.
    PopLayerLater(AUX_CAPTUREPOPUP);
    return done;
}
