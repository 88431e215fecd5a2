/*
 * Shows a DVD video picture through the colour key, or a stopped face in its place.
 * m_bVideoStopped is cleared at each attach and set by StopVideo. StopVideo runs on the back,
 * Bluetooth and movie actions, and on a detach during an activity change. Draw shows the stopped
 * face while that flag is set or the park brake is applied. The panel given to the constructor
 * becomes a child at creation, and the tap action restarts the idle timer.
 */
#include "Source/screens/media/dvd/DVDVideoPage.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/ModelSheet.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/StatusIndicators.h"

#include <new>

namespace {

constexpr WCHAR kDvdVideoDrivePicture[] = u"\\NAND\\Wren\\Images\\etc\\drive01.bmp";
constexpr RECT kMuteBox = MediaBox(260, 10, CMuteIndicator::kWidth, CMuteIndicator::kHeight);
// Another source screen or back is coming: the video goes off at once.
constexpr int kVideoOffNow = 1;

// Makes a full 800 by 480 picture of one colour; it is null when memory runs out.
IxImage* Colour(COLORREF colour)
{
    return new (std::nothrow) IxColorImage(colour, 800, 480);
}

// The screens whose coming the page hears while attached.
constexpr int kDvdVideoSubscribed[] = {FID_BLUETOOTH, FID_MOVIE, FID_MUSIC, IXA_BACK};

} // namespace

CDVDVideoPage::CDVDVideoPage(CDVDModel* model, IxView* panel, BOOL touchToDeck)
    : CVideoPanel(kIdleMs, model, Colour(kBackground), Colour(kColourKey)), m_pDvd(IxRef<CDVDModel>::Share(model)),
      m_pStoppedFace(IxRef<IxImage>::Adopt(Colour(kBackground))), m_pPanel(panel),
      m_bTouchToDeck(touchToDeck), m_listen{{DVDV_TAP, AEV_DEFAULT}}
{
    m_listen.Subscribe(kDvdVideoSubscribed);
}

CDVDVideoPage::~CDVDVideoPage()
{
    // A panel never placed is the page's to delete.
    if (m_pPanel && !m_pPanel->GetParent())
        delete m_pPanel;
}

int CDVDVideoPage::OnCreate(const IxElementParams* params)
{
    const int r = CVideoPanel::OnCreate(params);
    if (IxImageElement* drive = AddMediaPicture(this, MSC_PARKBRAKE, kDriveBox, MediaPicture(kDvdVideoDrivePicture, 1)))
        drive->SetFlags(IXF_HIDDEN, 0);
    PlaceMediaElement(this, new (std::nothrow) CMuteIndicator, 0, kMuteBox);
    if (m_pPanel) {
        // Once placed, the panel belongs to the tree; clearing the pointer keeps the destructor
        // from deleting it.
        PlaceMediaElement(this, m_pPanel, kIxIdlePanelId, MediaBox(0, 0, Width(), Height()));
        m_pPanel = nullptr;
    }
    return r;
}

LRESULT CDVDVideoPage::OnEvent(int code, LPARAM param)
{
    // The flag is cleared before the base class sees the attach, so a page that comes back shows
    // video again.
    if (code == IXEV_ATTACHED)
        m_bVideoStopped = FALSE;
    m_listen.Follow(this, code);
    if (code == IXEV_DETACHED) {
        // The navigation giving way: the picture must not stay on the plane.
        if (GetUnitLink().Is(UnitState::ActivityEnter))
            StopVideo();
    }
    return CVideoPanel::OnEvent(code, param);
}

void CDVDVideoPage::StopVideo()
{
    m_bVideoStopped = TRUE;
    Redraw();
    RepaintNow(FALSE);
}

int CDVDVideoPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The base class sees every action first; the screen actions still return 0 after it.
    const int r = CVideoPanel::ActionIsInvoked(code, kind, param);
    if (code == FID_BLUETOOTH || code == FID_MOVIE || code == IXA_BACK) {
        if (m_pDvd)
            m_pDvd->Video().MarkVideoOff(kVideoOffNow, TRUE);
        StopVideo();
        return 0;
    }
    if (code == DVDV_TAP) {
        RestartTimer();
        return 0;
    }
    return r;
}

IxElement* CDVDVideoPage::FindTarget(int inputCode, POINT point)
{
    // x goes in the high 16 bits and y in the low 16 bits, so a press at (300, 200) sends
    // 19661000. The press still reaches the children through the base class.
    if (m_bTouchToDeck && inputCode == IXIN_DOWN && m_pDvd)
        m_pDvd->SendCommand(static_cast<int>(devices::DvdOperation::Touch),
                            static_cast<LPARAM>((point.x << 16) | (point.y & 0xFFFF)));
    return CVideoPanel::FindTarget(inputCode, point);
}

void CDVDVideoPage::Draw(IxPaintRecord* record)
{
    // The drive lock withholds the film: the page's background with the
    // drive picture, and no colour key for the picture to show through.
    if (!m_bVideoStopped && !CModelSheet::IsParkBrakeApplied()) {
        CVideoPanel::Draw(record);
        return;
    }
    // The stopped face is the background colour alone; the children, such as the drive picture and
    // the panel, are still painted.
    DrawImage(record, m_pStoppedFace);
    PaintChildren(record);
}
