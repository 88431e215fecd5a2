// CNaviSteps: the navigation program's life cycle as the view center runs
// it: the launch with its retries and watchdog, the navigation-first start,
// the program's reports (initial, prepared, launched, the map shown), the
// map asked to show and to hide, the close request and the program's end.
//
// It is the navigation state (CNaviLife) with the steps that work on it;
// the steps reach the screen switching, power state, timers and model
// center through the view center that owns it. User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/shell/NaviLife.h"

class ViewCenter;

class CNaviSteps : public CNaviLife {
public:
    explicit CNaviSteps(ViewCenter& center) : m_center(center) {}
    CNaviSteps(const CNaviSteps&) = delete;
    CNaviSteps& operator=(const CNaviSteps&) = delete;

    int GetNaviMode() const { return nMode; }
    CNaviModelLink* GetNaviModel() const { return pModel; }
    int GetRetryCount() const { return nRetryCount; }
    void SetNaviTimers(int retryMs, int retryLimit, int watchdogMs, int firstWaitMs)
    {
        nRetry = retryMs;
        nRetryLimit = retryLimit;
        nWatchdog = watchdogMs;
        nFirstWait = firstWaitMs;
    }

    // ---- The launch ----
    void LaunchNaviSafe();
    void LaunchNaviRetry();
    // Code 0: the launch failed; 1: the watchdog or the card pulled.
    void NaviIsFailed(int code);
    // Lets go of the navigation model (unsubscribed and released).
    void DropNaviModel();
    // Starts the held model after a successful launch.
    void BeginNaviLaunch(CNaviModelLink* model);
    // The program ended or stopped reporting without being asked to close:
    // it is started again while retries remain.
    void RestartNavi(int code);

    // ---- Navigation first ----
    void PrepareNaviAtFirst();
    void FirstWaitIsOver();

    // ---- The program's reports ----
    void NaviIsInitial();
    void NaviIsPrepared();
    void NaviIsLaunched();
    // The program confirmed that the map shows.
    void NaviIsShown();
    void NaviIsTerminated();
    void NaviIsClosed();
    // The daemons counted at the start have all started: ACC on.
    void DaemonIsLaunched();

    // ---- The map ----
    // Asks the navigation program to show fid.
    void ShowNavi(ViewId fid);
    // Hides the navigation map: a shown map gives the main window back.
    void HideNavi();
    void ClearNaviViews();
    // The navigation program did not end within the wait after the close
    // request of an ACC-off stop: the unit powers off without it.
    void NaviCloseIsOverdue();

private:
    ViewCenter& m_center;
};
