/*
 * Builds the camera menu: the status bar, the title, the mode button and one button each for the
 * front and the rear camera. From attach to detach it follows the unit link. A front or rear
 * no-signal state reads both cameras' states again and enables each button only while its camera
 * has no no-signal state. A default action on either camera button asks for that camera's screen
 * with a global action.
 */
#include "Source/screens/media/CameraMenuSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/AuxVideoView.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/StatusIndicators.h"

#include <new>

namespace {

constexpr WCHAR kTitle[] = u"\\NAND\\Wren\\Images\\etc\\camview_title_bg.bmp";
constexpr WCHAR kCameraMenuBackground[] = u"\\NAND\\Wren\\Images\\Setting\\audioset_sub_bg.bmp";
constexpr WCHAR kFrontButton[] = u"\\NAND\\Wren\\Images\\etc\\frontcam_all.bmp";
constexpr WCHAR kRearButton[] = u"\\NAND\\Wren\\Images\\etc\\backcam_all.bmp";
// The buttons' pictures hold three frames: disabled, normal, pressed.
constexpr int kButtonFrames[] = {1, 2, 0, 1, 2, 1};

IxImage* CameraButtonPicture(const WCHAR* path)
{
    // Loads the three frames at once (IXLM_NOW) from one picture file, laid out by kButtonFrames;
    // null when the picture cannot be made.
    IxImageRef* picture = IxImageRef::CreateFrames(kButtonFrames, path, 3, IXLM_NOW);
    // A new picture stands at its first frame, the disabled one: the button
    // starts enabled.
    if (picture)
        picture->Control(IXIC_SETFRAME, IXSTATE_NORMAL);
    return picture;
}

} // namespace

// The two camera buttons are the keys this sheet listens for, from attach to detach.
CCameraMenuSheet::CCameraMenuSheet() : m_heard{{CAM_FRONTBUTTON, 0}, {CAM_REARBUTTON, 0}} {}

CCameraMenuSheet::~CCameraMenuSheet() = default;

int CCameraMenuSheet::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    PlaceMediaElement(this, new (std::nothrow) CIndicatorBar, 0,
                      MediaBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight));
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62), MediaPicture(kTitle, 1));
    AddMediaButton(this, AUX_MODEBUTTON, MediaBox(669, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"title_mode_all.bmp").Text(), 2));
    AddMediaPicture(this, 0, MediaBox(0, 75, 800, 405), MediaPicture(kCameraMenuBackground, 1));
    AddMediaButton(this, CAM_FRONTBUTTON, MediaBox(160, 156, 160, 227), CameraButtonPicture(kFrontButton));
    AddMediaButton(this, CAM_REARBUTTON, MediaBox(480, 156, 160, 227), CameraButtonPicture(kRearButton));
    return result;
}

void CCameraMenuSheet::FollowSignals(BOOL on)
{
    if (!on) {
        // An empty subscription in its place drops the callback, which holds this and so must not
        // outlive the sheet's attachment.
        m_signals = CUnitLink::Subscription();
        return;
    }
    m_signals = GetUnitLink().Subscribe([this](UnitState state, int) {
        // Other unit states are ignored; either no-signal state refreshes both buttons, with a
        // repaint.
        if (state == UnitState::FrontCameraNoSignal || state == UnitState::RearCameraNoSignal)
            RefreshButtons(TRUE);
    });
}

void CCameraMenuSheet::RefreshButtons(BOOL repaint)
{
    const CUnitLink& unit = GetUnitLink();
    // A camera counts as available whenever its no-signal state is not set.
    m_bFrontAvailable = !unit.Is(UnitState::FrontCameraNoSignal);
    m_bRearAvailable = !unit.Is(UnitState::RearCameraNoSignal);
    SetChildEnabled(this, CAM_FRONTBUTTON, m_bFrontAvailable, repaint);
    SetChildEnabled(this, CAM_REARBUTTON, m_bRearAvailable, repaint);
}

LRESULT CCameraMenuSheet::OnEvent(int code, LPARAM param)
{
    m_heard.Follow(this, code);
    if (code == IXEV_ATTACHED) {
        // Subscribed before the states are read, so a change that comes in between is still heard;
        // the first read does not repaint.
        FollowSignals(TRUE);
        RefreshButtons(FALSE);
    } else if (code == IXEV_DETACHED) {
        FollowSignals(FALSE);
    }
    return IxView::OnEvent(code, param);
}

int CCameraMenuSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (kind == AEV_DEFAULT && code == CAM_FRONTBUTTON) {
        // The request goes out under the camera screen's id, not the button's.
        PushGlobalAction(FID_FRONTCAMERA, AEV_DEFAULT, 0);
        return 0;
    }
    if (kind == AEV_DEFAULT && code == CAM_REARBUTTON) {
        PushGlobalAction(FID_REARCAMERA, AEV_DEFAULT, 0);
        return 0;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}
