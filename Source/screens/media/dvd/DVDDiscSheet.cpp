/*
 * Runs the shared life of a DVD disc page. The constructor registers the codes the page hears,
 * OnCreate takes the DVD model once, and OnEvent turns attach, pause, detach and timer events into
 * the virtual steps Attached, Paused, KillPageTimers and OnPageTimer that each disc page
 * overrides. Child pages are added at the sheet's full size. A screen capture takes two steps in
 * order: StartCapture shows the popup and starts the capture timer, and that timer's event reaches
 * CaptureNow, which has the deck write the picture.
 */
#include "Source/screens/media/dvd/DVDDiscSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/screens/media/dvd/DVDVideoPage.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/CapturePopup.h"
#include "Source/ui/MessagePopup.h"
#include "platform/base/Debug.h"
#include "platform/io/File.h"

#include <new>

namespace {

constexpr WCHAR kDvdDiscCapturePicture[] = u"\\NAND\\Wren\\Images\\DVD\\dvd_capture_popup.bmp";
// How long the capture popup stays up, in milliseconds.
constexpr int kCapturePopupMs = 1000;
// The deck's picture may take this long beyond its own time to be written.
constexpr int kCaptureWaitMs = 1000;
constexpr WCHAR kInvalidText[] = u"입력이 바르지 않습니다.";

} // namespace

CDVDDiscSheet::CDVDDiscSheet(int id, const int (*heard)[2], int videoOffMs)
    : CSourceSheet(kMessageTime, kRefreshMs, nullptr), m_nVideoOffMs(videoOffMs)
{
    SetId(id);
    SetFlags(IXF_CREATEONACTIVATE, 0); // built at its first attach
    // Pairs are read until a 0 code, so a list without its 0 end would be read past its end; a
    // null list registers nothing.
    for (int i = 0; heard && heard[i][0] != 0; ++i)
        m_heard.Hear(heard[i][0], heard[i][1]);
}

CDVDDiscSheet::~CDVDDiscSheet() = default;

int CDVDDiscSheet::OnCreate(const IxElementParams* params)
{
    // The model is taken only when none is set yet, so building the page again keeps the model it
    // already holds.
    if (!m_pModel) {
        m_pDvd = IxRef<CDVDModel>::Adopt(GetDVDModel());
        // The sheet keeps its own typed reference and also hands the same model to the source
        // sheet's m_pModel.
        m_pModel = m_pDvd;
    }
    return CSourceSheet::OnCreate(params);
}

CDVDModel* CDVDDiscSheet::Dvd() const
{
    return m_pDvd;
}

LRESULT CDVDDiscSheet::OnEvent(int code, LPARAM param)
{
    // Every event goes to the listen scope first, before the page's own steps below.
    m_heard.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        ModelCenterDevMute(FALSE);
        // The video-off delay is set only with a model and a positive delay, so pages built with 0
        // leave the video as it is.
        if (CDVDModel* dvd = Dvd(); dvd && m_nVideoOffMs > 0)
            dvd->Video().MarkVideoOff(m_nVideoOffMs, FALSE);
        Attached();
        break;
    case IXEV_PAUSED:
        Paused();
        break;
    case IXEV_DETACHED:
        KillPageTimers();
        break;
    case IXEV_TIMER:
        // The capture timer is handled here and ends the event (returns 1), so it never reaches
        // OnPageTimer or the base sheet.
        if (static_cast<UINT_PTR>(param) == CaptureTimerId()) {
            CaptureNow();
            return 1;
        }
        if (OnPageTimer(static_cast<UINT_PTR>(param)))
            return 1;
        break;
    default:
        break;
    }
    return CSourceSheet::OnEvent(code, param);
}

void CDVDDiscSheet::Paused()
{
    if (CDVDModel* dvd = Dvd())
        dvd->SendCommand(static_cast<int>(devices::DvdOperation::Refresh), 0);
}

void CDVDDiscSheet::KillPageTimers()
{
    KillElementTimer(this, CaptureTimerId());
}

IxView* CDVDDiscSheet::AddVideoPage(int id, IxView* panel, BOOL touchToDeck)
{
    // The panel belongs to the new video page. If that page cannot be made, the panel is deleted
    // here, so callers must not use it after a null return.
    auto* page = new (std::nothrow) CDVDVideoPage(Dvd(), panel, touchToDeck);
    if (!page) {
        delete panel;
        return nullptr;
    }
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, Width(), Height(), id, 0);
    page->Create(&place);
    AddPage(page);
    return page;
}

IxView* CDVDDiscSheet::AddPlainPage(int id)
{
    // A failed allocation passes null on, which AddViewPage returns unchanged.
    return AddViewPage(id, new (std::nothrow) IxView);
}

IxView* CDVDDiscSheet::AddViewPage(int id, IxView* page)
{
    if (!page)
        return nullptr;
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, Width(), Height(), id, 0);
    page->Create(&place);
    AddPage(page);
    return page;
}

BOOL CDVDDiscSheet::ScanCurrentNode()
{
    return ScanDeckFolder(Dvd());
}

BOOL CDVDDiscSheet::StartCapture()
{
    // Without enough free space no popup or timer starts and the caller gets FALSE.
    if (!HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes))
        return FALSE;
    if (IsLayerShown(FID_VOLUME))
        PopLayerLater(FID_VOLUME);
    // The capture writes into the folder; the first capture makes it.
    CreateDirectoryW(kCaptureFolder, nullptr);
    if (auto* popup = new (std::nothrow) CCapturePopup(kDvdDiscCapturePicture, kCapturePopupMs))
        popup->Show(this, DVDV_CAPTUREPOPUP, kCaptureBox, -1);
    // The timer's id is the address of m_nCaptureDelay, so only one capture timer per page can
    // run; a second StartCapture restarts it.
    SetElementTimer(this, CaptureTimerId(), m_nCaptureDelay);
    return TRUE;
}

BOOL CDVDDiscSheet::CaptureNow()
{
    // Stopping the timer first makes each StartCapture lead to at most one capture.
    KillElementTimer(this, CaptureTimerId());
    // Made here too: the folder may have gone since the popup (a disk
    // changed), and a capture into a missing folder is lost.
    CreateDirectoryW(kCaptureFolder, nullptr);
    IxString name;
    CDVDModel* dvd = Dvd();
    BOOL done = FALSE;
    if (dvd && MakeCaptureFileName(kCapturePrefix, kCaptureExtension, &name))
        done = dvd->BridgeCapture(name.Text(), kCaptureWaitMs) != 0;
    if (done) {
        NKDbgPrintfW(u"DVD ScreenCapture Success..!!\r\n");
        // Only a written picture replaces the last capture's name; a failure keeps the earlier
        // one.
        m_strCapture = name;
        ResetCapturedPhotoList();
    } else {
        NKDbgPrintfW(u"DVD ScreenCapture Fail..!!\r\n");
    }
    return done;
}

void CDVDDiscSheet::ShowInvalidInput()
{
    // While the message is already up, more invalid input adds no second popup.
    if (IsLayerShown(DVDV_INVALIDPOPUP))
        return;
    if (auto* popup = new (std::nothrow) CMessagePopup(kInvalidText, MPS_INFORMATION, 1, MPB_NONE, kInvalidPopupMs))
        popup->Show(this, DVDV_INVALIDPOPUP, kInvalidBox, -1);
}
