// ViewCenter: the one object of Wren that decides which screen runs. The
// kernel frame holds it as its hook; it listens to the view, mode, mute and
// volume actions with a fixed filter made from its action table, subscribes
// to the device events, and keeps the top-level mode, the navigation
// program's state and layout, the permanent view, a short history of
// screens (kept in the micom's status block, so it survives a restart) and
// the on-screen-display layer over the navigation map.
//
// It switches screens: a screen of Wren full screen (RunMain), the
// navigation map with a view in the OSD layer (RunNavi), the choice between
// them (InvokeView), the requests of screens and keys, the navigation
// layout, AV off and on, and the MODE key's cycle through the sources.
//
// It follows the ignition (ACC), the power key, the intro and the cameras
// and tells the platform shell when to power the unit off (CPowerSteps,
// handed out as Power()), keeps the OSD layer and the colour-key cover
// (COsdSteps, handed out as Osd()). The navigation program's life cycle
// (launch with retries, a watchdog, the program's reports and its end) is
// CNaviSteps, reached as Navi(); the main window's place over the map and
// the model center's output gates are CMainWindowPlacement, reached as
// Placement().
//
// Its steps by file: the dispatcher and its action table
// (ViewCenterRoutes.cpp), the start of running and the screen switching
// (ViewCenterScreens.cpp), the device events and the steps the application
// object refines: the intro's end and the camera view's end
// (ViewCenterPower.cpp), the rest here. The state each of them works on is
// an object of its own: CScreenState, CPowerState (with its steps,
// CPowerSteps) and CNaviSteps' CNaviLife. What it knows about views and the
// history of the screens shown is its CViewCatalog (Views()), what it hears
// from the kernel its CListenedCodes (Listened()).
//
// The kernel application object derives from it and fills the factories and
// the settings slots. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/ActionRouter.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellQuery.h"
#include "Source/shell/ListenedCodes.h"
#include "Source/shell/MainWindowPlacement.h"
#include "Source/shell/NaviSteps.h"
#include "Source/shell/OsdSteps.h"
#include "Source/shell/PowerSteps.h"
#include "Source/shell/ScreenState.h"
#include "Source/shell/ViewCatalog.h"
#include "platform/base/Types.h"
#include "platform/unit/UnitQuery.h"

#include <memory>

class IxModelCenter;
class CNaviModelLink;
class COverlaySheet;

// How a view became the screen's (the view-activated word; 0: none waits,
// -1: the last step ran).
inline constexpr int kViewActivatedMap = 1;
inline constexpr int kViewActivatedScreen = 2;

class ViewCenter : public IxKernelAppPlayer {
public:
    ViewCenter(ViewId defaultMainView, int historyCapacity);
    ~ViewCenter() override;
    ViewCenter(const ViewCenter&) = delete;
    ViewCenter& operator=(const ViewCenter&) = delete;

    // The one instance (null before it exists).
    static ViewCenter* GetInstance();

    // ---- The kernel's entries ----
    // Attach, detach and the own timers.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The dispatcher; 1 = taken.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The start-up hook: shell mute on, the daemons counted; none → action 23.
    void OnFrameStarted() override;

    // The dispatcher's action table (ViewCenterRoutes.cpp): every code the
    // dispatcher or the kernel application object handles that reaches
    // neither by the object's own table nor by a subscription, with the
    // step that takes it.
    static std::span<const ActionRoute<ViewCenter>> Routes();
    // The fixed filter made from the table, the listened codes beside it.
    CListenedCodes& Listened() { return m_listened; }
    // The views, the view groups and the history of the screens shown.
    CViewCatalog& Views() const { return *m_views; }

    // ---- Screen switching ----
    void StartToRun(ViewId fid);
    void InitialMain(int at, ViewId fid);
    void RunMain(int at, ViewId fidMain, int fidSel);
    void RunNavi(int at, ViewId fidNavi, ViewId fidOSD);
    void InvokeView(ViewId fid, int fidSel, int at);
    int ViewIsExeced(ViewId fid);
    int ViewKeyIsInvoked(ViewId fid);
    void ViewIsBack(int when, ViewId fidFrom);
    void ToMainView(ViewId fid);
    void ToNaviView(ViewId fid);
    void AvOff();
    void AvOn();
    void ModeCycle();
    int RunPermanentAware(ViewId fid);

    // ---- The collaborators ----
    // The power, intro, start and camera steps over the power state.
    CPowerSteps& Power() { return m_power; }
    // The OSD layer and the colour-key page and cover.
    COsdSteps& Osd() { return m_osd; }

    // ---- The update bracket ----
    void BeginUpdate();
    void EndUpdate();
    // A save of the last status: 0 everything (deferred inside a bracket),
    // 1 the history, 2 the init-mode.
    void RequestSave(int when);

    // ---- State ----
    // The screen switching's state: the mode, the map's view and layout, the
    // permanent view, the key wait and the options.
    const CScreenState& Screen() const { return m_screen; }
    void SetOptions(DWORD options) { m_screen.dwOptions = options; }
    IxModelCenter* GetModelCenter() const { return m_pCenter; }
    int GetNaviState() const;
    // The screen is off: the unit is powered off, or waits powered off
    // (init-mode 0) before its screens run.
    BOOL IsScreenOff() const
    {
        return m_screen.nMode == ViewMode::PowerOff || (!m_screen.IsRunning() && m_power.nInitMode == 0);
    }
    // The frame's active page id, 0 when none.
    ViewId GetActiveView() const;
    // What the screen shows: the camera view while it is up, the black
    // layer while the unit is switched off, the colour-key cover, the
    // navigation map's view while the map shows (the layer over it while
    // the tilt screen or the mode popup stands there), else the active page;
    // 0 for none.
    ViewId GetShownView() const;
    // The board console's questions (UnitQuery), answered from the shell's
    // state; after every pass they are published for the console's thread.
    LRESULT AnswerUnitQuery(UnitQuery question) const;
    void AfterPass() override;

    // ---- Slots the application object fills ----
    // The program confirmed that the map shows: the navigation's step (the
    // kernel application object adds its own after it).
    virtual void NaviIsShown() { m_navi.NaviIsShown(); }
    virtual void LoadRegistryValues() {}
    // The history from the micom's status block.
    virtual void LoadLastStatus();
    // When 0 or 1: writes the history into the status block and sends it.
    virtual void SaveLastStatus(int when);
    virtual void CloseVolumePopup(int value);
    virtual int SetActivity(int activity, int where, ViewId fid);
    virtual CNaviModelLink* LaunchNavi() { return nullptr; }
    virtual void OtherDeviceEvent(int, int) {}
    // The overlay over the map for a layout (Activity), and the volume box
    // for a volume report of a kind.
    virtual COverlaySheet* MakeOsdLayer(int) { return nullptr; }
    virtual IxElement* MakeVolumePopup(int) { return nullptr; }
    virtual IxElement* MakeCameraView(ViewId) { return nullptr; }
    // The full-screen cover of the display-off (a window of its own over
    // everything, a touch on it takes it away).
    virtual IxElement* MakeColorKeyCover() { return nullptr; }
    virtual int MakeFirstScreen() { return 0; }
    // A view became the screen's (kViewActivatedMap: the navigation map;
    // kViewActivatedScreen: a screen of the unit's own); the application
    // object's view-activated step follows it (nothing here).
    virtual void ViewIsActivated(int) {}
    // The power key and the AV / navigation key.
    virtual int ExtKeyIsInvoked(int code, int kind);

    // ---- The power, ACC, camera and navigation life cycle ----
    // A device event (ACC, cameras, park brake, storage families).
    virtual void DeviceStateIsChanged(int device, int kind);
    // The intro ended; the first start.
    virtual void EndIntro();
    // The camera view goes; the screen under it shows again.
    virtual void DeactivateCamera(ViewId fid);

    // ---- The collaborators ----
    // The navigation program's state and life-cycle steps.
    CNaviSteps& Navi() { return m_navi; }
    // The main window's place over the map and the output gates.
    CMainWindowPlacement& Placement() { return m_placement; }

protected:
    // The collaborators work on the state and steps below.
    friend class CNaviSteps;
    friend class CMainWindowPlacement;
    friend class CPowerSteps;
    friend class COsdSteps;

    // ---- The dispatcher's steps (ViewCenterRoutes.cpp): each answers the
    // dispatcher's result, kActionNotTaken for a code it does not take ----
    static std::vector<ActionRoute<ViewCenter>> MakeRoutes();
    int NaviNoticeIsInvoked(int kind);
    // The navigation program's end and close, the close request, the
    // daemons' count, the volume pop-up and the intro's end.
    int LifeActionIsInvoked(int code, int kind, LPARAM param);
    void VolumeNoticeIsInvoked(int kind);
    // View requests, the history, back and the MODE cycle.
    int ScreenActionIsInvoked(int code, int kind, LPARAM param);
    // The OSD layer and the colour-key cover.
    int OsdActionIsInvoked(int code, int kind, LPARAM param);
    int MuteActionIsInvoked(int code, int kind, LPARAM param);
    int VolumeActionIsInvoked(int code, int kind, LPARAM param);
    // Power, AV off and on, and the toggles between map and main screen.
    int PowerActionIsInvoked(int code, int kind, LPARAM param);
    void AvOffOrPowerOff();
    int ActivityActionIsInvoked(int code, int kind, LPARAM param);
    int SourceViewActionIsInvoked(int code, int kind, LPARAM param);
    // A key once the unit has started: ExtKeyIsInvoked (1), else 0.
    int ExtKeyActionIsInvoked(int code, int kind, LPARAM param);

    // The AV-on step of InvokeView: an application switch begins.
    void PrepareAv();
    void RepaintNow();
    // The view made with the id over the frame's whole rectangle and pushed
    // as the top layer.
    void PushFullScreenLayer(IxKernelFrame* frame, IxElement* view, ViewId fid);
    BOOL InRunModes() const { return m_screen.InRunModes(m_navi.bAtFirst); }
    void Broadcast(int code, LPARAM value);
    void StartTimer(int* member);
    void StopTimer(int* member);
    void ClearPermanent();
    // Sets "SYSTEM_SHELL_POWER_OFF" (created when missing); 0 when the
    // event cannot be created. Virtual: a test fails it.
    virtual BOOL SetPowerOffEvent();

    // The state of the screen switching, of power and cameras, and of the
    // navigation program's life cycle.
    CScreenState m_screen;
    CPowerSteps m_power;
    COsdSteps m_osd;
    CNaviSteps m_navi{*this};
    CMainWindowPlacement m_placement{*this};
    // The kernel application object puts its own catalog in place.
    std::unique_ptr<CViewCatalog> m_views;
    CListenedCodes m_listened;
    IxModelCenter* m_pCenter = nullptr;
    // The volume box as the passes saw it: up at the last pass's end, and
    // how often it came up.
    struct {
        bool shown = false;
        LRESULT opens = 0;
    } m_volumeBox;
};

// Holds one level of ViewCenter's update bracket for a scope.
class CViewUpdate {
public:
    explicit CViewUpdate(ViewCenter* center) : m_center(center) { m_center->BeginUpdate(); }
    ~CViewUpdate() { m_center->EndUpdate(); }
    CViewUpdate(const CViewUpdate&) = delete;
    CViewUpdate& operator=(const CViewUpdate&) = delete;

private:
    ViewCenter* m_center;
};
