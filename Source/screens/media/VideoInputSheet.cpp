/*
 * Implements the sheet shared by the video-input screens: pages and the drive picture are added
 * through the protected helpers, and ShowPictureOrTitle chooses among them from the model's video
 * state and the park brake on each pause, video notice, park-brake call and video-state call.
 * OnEvent drives the connection's video-control ioctl, 1 when paused and 0 on detach, and
 * ActionIsInvoked routes the watched storage's device events and presses of the one button, whose
 * visibility RefreshButton ties to the subclass's IsButtonUsable.
 */
#include "Source/screens/media/VideoInputSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/models/AuxModel.h"
#include "Source/screens/media/MediaParts.h"
#include "platform/io/ConnectionDriver.h"

#include <new>

namespace {

constexpr WCHAR kVideoInputDrivePicture[] = u"\\NAND\\Wren\\Images\\etc\\drive01.bmp";

} // namespace

CVideoInputSheet::CVideoInputSheet(int view, int button, int storage, IxSourceModel* model)
    : CSourceSheet(kMessageTime, kRefreshMs, nullptr), m_nButton(button), m_nStorage(storage), m_heard{{button, 0}}
{
    // Adopts the reference it is given rather than taking a new one.
    m_pModel = IxRef<IxSourceModel>::Adopt(model);
    SetId(view);
    SetFlags(IXF_CREATEONACTIVATE, 0); // built when it is first shown
    // Device events join the button in m_heard, which Follow in OnEvent switches on and off with
    // the sheet's events.
    m_heard.Subscribe(IXA_DEVICEEVENT);
}

CVideoInputSheet::~CVideoInputSheet() = default;

IxView* CVideoInputSheet::AddTitlePage()
{
    auto* title = new (std::nothrow) IxView;
    if (!title)
        return nullptr;
    IxElementParams place{};
    place.Clear();
    place.Set(0, 0, Width(), Height(), AUX_TITLEPAGE, 0);
    title->Create(&place);
    AddPage(title);
    // Made active at once, so the title page stands before any picture is known.
    SetActivePage(title, 0, 0);
    return title;
}

void CVideoInputSheet::AddVideoView(const CVideoViewLook& look)
{
    if (auto* video = new (std::nothrow) CAuxVideoView(m_pModel, look)) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), AUX_VIDEOVIEW, 0);
        video->Create(&place);
        AddPage(video);
    }
}

void CVideoInputSheet::AddDrivePicture()
{
    if (IxImageElement* drive
        = AddMediaPicture(this, AUX_DRIVEPICTURE, kNoticeBox, MediaPicture(kVideoInputDrivePicture, 1)))
        drive->SetFlags(IXF_HIDDEN, 0);
}

LRESULT CVideoInputSheet::OnEvent(int code, LPARAM param)
{
    m_heard.Follow(this, code);
    switch (code) {
    case IXEV_PAUSED:
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 1);
        ShowPictureOrTitle();
        break;
    case IXEV_DETACHED:
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 0);
        break;
    default:
        break;
    }
    return CSourceSheet::OnEvent(code, param);
}

int CVideoInputSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == SMN_VIDEOSHOWN || kind == SMN_VIDEOHIDDEN || kind == SMN_VIDEOVISIBLE)) {
        // The base handles the notice first, so the page choice and button refresh see the state
        // it leaves.
        const int result = CSourceSheet::ActionIsInvoked(code, kind, param);
        ShowPictureOrTitle();
        RefreshButton();
        return result;
    }
    if (code == IXA_DEVICEEVENT) {
        // Events for other devices, and every device event when m_nStorage is 0, are consumed
        // without effect; a detach hides the button outright instead of asking IsButtonUsable.
        if (m_nStorage != 0 && param == m_nStorage && kind == AEV_DEFAULT)
            RefreshButton();
        else if (m_nStorage != 0 && param == m_nStorage && kind == AEV_DETACH)
            SetChildVisibleInside(this, m_nButton, FALSE, TRUE);
        return 0;
    }
    if (code == m_nButton) {
        // Only the default kind presses; every kind of the button is consumed.
        if (kind == AEV_DEFAULT)
            ButtonPressed();
        return 0;
    }
    return CSourceSheet::ActionIsInvoked(code, kind, param);
}

void CVideoInputSheet::OnShow()
{
    // A picture the PIP page placed beside the map comes back to the whole
    // screen before the screen hands the model its window.
    if (auto* input = DeviceControlOf(m_pModel))
        input->Video().SetVideoRect(nullptr, TRUE);
    CSourceSheet::OnShow();
}

void CVideoInputSheet::ShowParkBrake(BOOL)
{
    ShowPictureOrTitle();
}

void CVideoInputSheet::ShowVideoState(BOOL)
{
    ShowPictureOrTitle();
}

void CVideoInputSheet::ShowPictureOrTitle()
{
    // The model's state decides, not the notice that asks: a notice is
    // heard after the state it tells of, and the video view asks again with
    // a video notice of its own when it stands.
    const BOOL video = HasPicture();
    const BOOL blocked = IsParkBrakeApplied();
    // Video on and brake applied gives the title page under the drive picture; video on and brake
    // off gives the video view; video off gives the title page alone.
    SetChildVisibleInside(this, AUX_DRIVEPICTURE, video && blocked, TRUE);
    ShowPage(video && !blocked ? AUX_VIDEOVIEW : AUX_TITLEPAGE);
}

void CVideoInputSheet::RefreshButton()
{
    SetChildVisibleInside(this, m_nButton, IsButtonUsable(), TRUE);
}
