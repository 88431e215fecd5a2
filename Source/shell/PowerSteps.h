// CPowerSteps: the view center's steps over the unit's power, on the state
// it keeps of it (CPowerState): ACC on and off, the power key while the unit
// is off, the intro, the two ends of a stop and the power-off request to the
// platform shell, the start of running by the mode it starts from, and the
// camera views.
//
// The view center owns it and hands it out as Power(); the steps switch
// screens, the navigation program and the model center's gates through the
// view center. The steps the kernel application object refines stay the
// view center's own virtual steps (the intro's end, the camera view's end,
// the device events, the power-off event). User-interface thread only.
#pragma once

#include "Source/shell/PowerState.h"
#include "Source/shell/ScreenState.h"
#include "platform/base/Types.h"

class ViewCenter;

class CPowerSteps : public CPowerState {
public:
    explicit CPowerSteps(ViewCenter& center) : m_center(center) {}
    CPowerSteps(const CPowerSteps&) = delete;
    CPowerSteps& operator=(const CPowerSteps&) = delete;

    int GetInitMode() const { return nInitMode; }
    ViewId GetCameraView() const { return fidCamera; }
    BOOL IsStopping() const { return bStopping; }
    BOOL IsPowerOffRequested() const { return bPowerOffSet; }

    // ---- ACC, the intro and the power key ----
    void ToAccOn();
    void ToAccOff();
    void ToPowerOff();
    // Mode 4: the unit blanks (the navigation keeps running); mode 1: ACC
    // off, everything stops and the unit powers off.
    void StopFromRun(ViewMode mode);
    // The two ends of a stop: the screen and sources off (power off), or the
    // unit stopped (ACC off), the navigation program asked to end.
    void StopToPowerOff();
    void StopToStopped();
    // The power key while not running.
    void PowerKeyWhileOff();
    // 1 when the intro started.
    int RunIntro();
    BOOL IsIntroShowing() const;
    // Tells the platform shell to power the unit off; until the named event
    // can be set, it is tried again every second.
    void RequestPowerOff();

    // ---- The start of running's steps by the mode it starts from ----
    void LogStartToRun(const WCHAR* arrow, ViewId fid) const;
    void StartFromStopped(ViewId fid);
    void StartFromPowerOff(ViewId fid);
    void EnterRunAtStart();
    void EnterPowerOffAtStart();
    // The navigation map at the start (the view asked for, else the one it
    // showed); repaintUnder: the main window repaints under the colour-key
    // page first.
    void RunNaviAtStart(ViewId fid, BOOL repaintUnder);

    // ---- Cameras ----
    void ActivateCamera(ViewId fid);
    // The first mounted camera decides which camera view is up.
    void CheckCamera();

private:
    ViewCenter& m_center;
};
