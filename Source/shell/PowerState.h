// CPowerState: the unit's power and cameras as the view center keeps them:
// whether the unit comes up on (the init-mode, kept in the last status),
// the start-up programs still to report, the intro, the ACC-off stop and
// its power-off request to the platform shell, the camera view that is up,
// the colour-key cover and the second output gate.
//
// The view center follows ACC, the power key and the cameras; this object
// holds their state and the steps that touch nothing else. The int members
// that are delays double as the ids of the view center's timers (their
// addresses). User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

struct CPowerState {
    // An ACC-off stop begins: nothing of it is done yet.
    void BeginStop()
    {
        bStopping = TRUE;
        bStopDone = FALSE;
    }
    // ACC came back during an ACC-off stop: the stop is forgotten.
    void EndStop()
    {
        bStopping = FALSE;
        bStopDone = FALSE;
        bNaviClosed = FALSE;
        bPowerOffSet = FALSE;
    }
    // The stop's work is done and the navigation program is gone: the
    // platform shell may power the unit off.
    bool StopComplete() const { return bStopDone && bNaviClosed; }
    // The init-mode changed since it was last saved; the change counts as
    // saved from now on.
    bool TakeInitModeChange()
    {
        if (nInitMode == nSavedInitMode)
            return false;
        nSavedInitMode = nInitMode;
        return true;
    }

    int nInitMode = 1; // 1: the unit comes up on; 0: it waits powered off
    int nSavedInitMode = 1;
    int nDaemons = -1; // start-up programs still to report (-1 before the count)
    BOOL bIntroStarted = FALSE;
    BOOL bIntroEnded = FALSE;
    // The ACC-off stop: stopping (from the stop until an ACC on), its work
    // done, the navigation program gone, the power-off event set.
    BOOL bStopping = FALSE;
    BOOL bStopDone = FALSE;
    BOOL bNaviClosed = FALSE;
    BOOL bPowerOffSet = FALSE;
    int nCloseWait = 2000;       // the wait for the program's end after the close request
    int nPowerOffRetry = 1000;   // the next try to set the power-off event
    ViewId fidCamera = FID_NONE; // the camera view that is up, 0 for none
    BOOL bColorKeyCover = FALSE;
    BOOL bSecondGate = TRUE;
    BOOL bPrepared = FALSE;   // the intro has ended and the unit runs
    DWORD dwPowerKeyTick = 0; // the last power key
    DWORD dwAccOffTick = 0;   // ACC went off
};
