// The camera menu (view 10057): the choice between the front camera's view
// (button 13433, opens 10058) and the rear camera's (button 13434, opens
// 10060). A camera's button is enabled unless the camera's last signal
// notice said "no signal" (the unit keeps it: UnitState::FrontCameraNoSignal,
// RearCameraNoSignal); a notice that comes while the menu shows changes the
// button at once.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/UnitLink.h"

enum : int {
    CAM_FRONTBUTTON = 13433,
    CAM_REARBUTTON = 13434,
};

class CCameraMenuSheet : public IxView {
public:
    CCameraMenuSheet();
    ~CCameraMenuSheet() override;

    int OnCreate(const IxElementParams* params) override;
    // Attach: the buttons are heard and enabled by the cameras' signals;
    // detach: no longer heard.
    LRESULT OnEvent(int code, LPARAM param) override;
    // A camera's button opens that camera's view.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    BOOL IsFrontAvailable() const { return m_bFrontAvailable; }
    BOOL IsRearAvailable() const { return m_bRearAvailable; }

private:
    // The cameras' signal changes followed (on) or no more.
    void FollowSignals(BOOL on);
    // The availability values from the unit's state, and the buttons.
    void RefreshButtons(BOOL repaint);

    BOOL m_bFrontAvailable = FALSE;
    BOOL m_bRearAvailable = FALSE;
    IxListenScope m_heard; // the camera buttons, from attach to detach
    CUnitLink::Subscription m_signals;
};
