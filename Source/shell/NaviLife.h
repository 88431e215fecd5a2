// CNaviLife: where the navigation program stands in its life cycle, as the
// view center keeps it: the program's state, the model that speaks for the
// running program, the launch's retries and watchdog, the restarts of a
// program that stopped unasked and the navigation-first start (the map
// comes before any screen, with an optional first wait).
//
// CNaviSteps (NaviSteps.h) drives the life cycle (launch, reports, end) on
// this state; this object holds the state and the steps that touch nothing
// else. The int members
// that are delays double as the ids of the view center's timers (their
// addresses). User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/shell/NaviModelAdapter.h"
#include "Source/shell/NaviModelLink.h"
#include "platform/base/Types.h"

class IxReceiver;

// States of the navigation program (navi-mode).
enum : int {
    NAVI_NONE = 0,
    NAVI_DESTROY = 1,   // closing
    NAVI_STARTABLE = 3, // not running, may be launched
    NAVI_LAUNCHING = 4,
    NAVI_LAUNCHED = 5,
    NAVI_READY = 6, // initialised and usable
};

struct CNaviLife {
    // The program may be launched now: startable and no model held.
    bool MayLaunch() const { return nMode == NAVI_STARTABLE && !pModel; }
    // The program is known: it may be launched, or it is starting or runs.
    bool IsAvailable() const { return nMode >= NAVI_STARTABLE; }
    // The program runs and can show its map.
    bool IsLaunched() const { return nMode >= NAVI_LAUNCHED; }
    // Launching and retrying are allowed by the settings.
    bool RetriesAllowed() const { return nRetry > 0 && nRetryLimit >= 1; }
    // Counts a failed retry (the limit counts the tries after the first
    // one); whether another try remains.
    bool CountRetry() { return ++nRetryCount < nRetryLimit; }
    // Counts a restart of a program that stopped unasked; false when the
    // restarts are used up (then nothing is counted).
    bool CountRestart();

    // Holds a launched program's model: one reference of its own, and the
    // receiver subscribed to the model's reports.
    void Hold(CNaviModelLink* model, IxReceiver* receiver);
    // Lets go of the model (unsubscribed and released); nothing when none.
    void Drop(IxReceiver* receiver);

    // The state screens ask for (IxShellQuery::NaviState): 0 not running,
    // 1 starting, 2 the map full screen, 3 the map beside a view, 4 usable
    // with the map hidden. fidNavi and activity are the screen switch's.
    int ShellState(int fidNavi, int activity) const;

    int nMode = NAVI_NONE;
    IxRef<CNaviModelLink> pModel;
    BOOL bAtFirst = FALSE; // navigation first: the map comes before any screen
    BOOL bNotLoad = FALSE; // the user closed the program: not launched at the next start
    BOOL bInitial = FALSE; // the program's initial report is being handled
    BOOL bFirstWaitOn = FALSE;
    int nFirstWait = 0; // the first wait (ms; 0 none, < 0 until the program reports)
    int nRetry = 1000;  // the launch's retry period (ms)
    int nRetryLimit = 3;
    int nRetryCount = 0;
    int nWatchdog = 0;                 // the launch's watchdog (ms; 0 none)
    int nRestartCount = 0;             // restarts of a program that stopped unasked
    IxRef<CNaviModelAdapter> pAdapter; // the launched program's model, as the unit made it
    int nCloseCode = 0;                // the action sent once the program's close wait ends
    BOOL bCloseSent = FALSE;
};
