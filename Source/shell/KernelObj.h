// CKernelObj: Wren's application core, the one instance of ViewCenter's
// only subclass. The kernel frame holds it as its hook. It owns the model
// center (created with it, destroyed with it), listens to the shell's
// screen, popup, tilt, navigation and voice commands with its own filter,
// subscribes to the system events 21 and 22 and takes the power,
// screen-off, mode-popup and tilt-open keys. Its own parts each keep their
// state: the element timers (screen saver, tilt, navigation and voice close,
// alive and ACC checks), the settings and the factory reset, the tilt, the
// first card, the key-to-button mapping, the park and tail-lamp signals, the
// power and mode keys and the voice controller.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/DeviceHandle.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ActionRouter.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/KernelCards.h"
#include "Source/shell/KernelKeyMap.h"
#include "Source/shell/KernelModeKey.h"
#include "Source/shell/KernelPowerKeys.h"
#include "Source/shell/KernelSettings.h"
#include "Source/shell/KernelSignals.h"
#include "Source/shell/KernelTilt.h"
#include "Source/shell/KernelTimers.h"
#include "Source/shell/KernelVoice.h"
#include "Source/shell/ViewCenter.h"
#include "platform/base/Types.h"

class CNaviModelAdapter;
class LumoBridge;

class CKernelObj : public ViewCenter {
public:
    // Rows of the listener filter ({code, kind}; kind 0 any kind).
    static constexpr int kFilterRows = 67;

    // Default last main view FM radio, a history of 5; the model center is
    // created here.
    CKernelObj();
    ~CKernelObj() override;
    CKernelObj(const CKernelObj&) = delete;
    CKernelObj& operator=(const CKernelObj&) = delete;

    // The one instance (null before it exists).
    static CKernelObj* GetInstance();
    // The action table (KernelObjRoutes.cpp): each code the object hears
    // through its own filter, with the branch that takes it.
    static std::span<const ActionRoute<CKernelObj>> Routes();
    // The listener filter made from the table's rows, zero-ended
    // (kFilterRows rows).
    static const DWORD* ListenerFilter();

private:
    // The rows of the action table, in the filter's order.
    static const ActionRoute<CKernelObj> s_routes[];

public:
    // ---- The kernel's entries ----
    LRESULT OnEvent(int code, LPARAM param) override;
    // Creation, destruction, view activation and the timers; ViewCenter's
    // event handler is called last with the same arguments.
    LRESULT MessageIsInvoked(int code, LPARAM param);
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The kernel's external-key path: which button to show pressed.
    int KeyToButton(int buttonKey, BOOL press) override;
    // The power, screen-off, mode-popup and tilt-open keys; the others go
    // to ViewCenter's step.
    int ExtKeyIsInvoked(int code, int kind) override;
    // After the current message: the movie player's waiting video
    // placement.
    void RunDeferredWork() override;
    // A view became the screen's: the word is set and the step asked for
    // after the current message (the kernel frame's recall with this
    // object as its code).
    void ViewIsActivated(int how) override;
    // The view-activated step: the 3D menu's layer back on when the menu is
    // up and the layer was switched off, a rear view's pending restoration
    // ended, the waiting video placements run, and (unless the map was
    // activated) the kernel's view-activated recall to the top view, whose
    // code is this object; the word becomes -1.
    void RunViewActivatedStep();
    // The view-activated word (0 none waits, -1 the step ran).
    int GetViewActivated() const { return m_nViewActivated; }

    // ---- ViewCenter's slots ----
    int MakeFirstScreen() override;
    // A camera view goes: back to the 3D menu first when the back command
    // came over it.
    void DeactivateCamera(ViewId fid) override;
    // The camera view: the rear-view screen (CreateRearView).
    IxElement* MakeCameraView(ViewId fid) override;
    // The colour-key cover: black until it goes, then the key colour.
    IxElement* MakeColorKeyCover() override;
    // The overlay over the map for a layout: the on-screen display bar with
    // the full map, the picture-in-picture panel with the map at the left
    // (its pages from every screen library's table), created hidden.
    COverlaySheet* MakeOsdLayer(int activity) override;
    // The volume box for a volume report, never over the 3D menu's pages.
    IxElement* MakeVolumePopup(int kind) override;
    // A new rear-view screen; null when memory runs out.
    static IxElement* CreateRearView();

    // ---- The kernel's parts ----
    // The element timers of this object, by id.
    CKernelTimers& Timers() { return m_timers; }
    // The settings push, the registry values and the factory reset.
    CKernelSettings& Settings() { return m_settings; }
    // The tilt and disc events, the tilt key and the tilt's timers.
    CKernelTilt& Tilt() { return m_tilt; }
    // Storage 10 came or went.
    CKernelCards& Cards() { return m_cards; }
    // The on-screen button a hardware key shows pressed.
    CKernelKeyMap& KeyMap() { return m_keyMap; }
    // The park and tail-lamp inputs, the screen saver, the micom's state.
    CKernelSignals& Signals() { return m_signals; }
    // The voice controller.
    CKernelVoice& Voice() { return m_voice; }

    BOOL IsBackToMenu() const { return m_screen.bBackToMenu; }

    CModelCenter& GetCenter() { return m_center; }
    DWORD GetPowerKeyTick() const { return m_power.dwPowerKeyTick; }
    DWORD GetAccOffTick() const { return m_power.dwAccOffTick; }
    BOOL IsNaviCloseSent() const { return m_navi.bCloseSent; }

protected:
    void OnTimer(KernelTimer id);
    BOOL InRun() const;

    // ---- The central handler's branches (KernelObjActions.cpp) ----
    // The source and screen keys, volume and audio, display and lighting,
    // power and park; each answers the handler's result, kActionNotTaken
    // for a code it does not take.
    int ScreenKeyIsInvoked(int code, int kind, LPARAM param);
    // The idle delay is over: the screen saver of the setting record runs
    // (pictures only while the first card holds their folder; otherwise the
    // setting falls back to none).
    int ScreenSaverIsDue(int code, int kind, LPARAM param);
    // Back, the colour-key cover over the menu, the mode popups, the
    // remote's stop, the held keys it forwards and the key-press notice.
    int MenuKeyIsInvoked(int code, int kind, LPARAM param);
    int AudioKeyIsInvoked(int code, int kind, LPARAM param);
    int NoticeIsInvoked(int code, int kind, LPARAM param);
    // ViewCenter's dispatcher, for the table's rows that go straight to it.
    int BaseActionIsInvoked(int code, int kind, LPARAM param);
    // The Bluetooth call popup, large (ACMD_BTCALLPOPUP) or small
    // (FID_BTCALLSMALL), over whatever runs; one at a time.
    int CallPopupIsInvoked(int code, int kind, LPARAM param);
    // The system events 21 and 22 (heard as a subscriber).
    int SystemEventIsInvoked(int code, LPARAM param);
    // The back command's own steps before ViewCenter's.
    int BackIsInvoked(int code, int kind, LPARAM param);
    // The navigation program's map is on screen.
    BOOL IsNaviShown() const { return m_screen.fidNavi > 0; }
    BOOL IsOnGate() const { return GetActiveView() == FID_GATE; }
    BOOL IsLayerUp(int id) const;

    CModelCenter m_center;
    // Own words (cleared at construction).
    int m_nViewActivated = 0;
    // The action table's filter and the clean-up and prepare requests, from
    // attach to detach.
    IxListenScope m_listen;

    // ---- Device events, the last status and the registry values
    // (KernelObjDevices.cpp, KernelObjSettings.cpp) ----
public:
    // The device-event router: storage 10 to the cards' part, the iPod, DVD
    // and Bluetooth families to their models, then ViewCenter's step.
    void DeviceStateIsChanged(int device, int kind) override;
    // Device events that come before the unit runs.
    void OtherDeviceEvent(int device, int kind) override;
    void LoadLastStatus() override;
    // 0 the Main record and the micom's block, 2 the init-mode, 3 only the
    // micom's block; 1 nothing.
    void SaveLastStatus(int when) override;
    // Runs the key translators' and registry values' set-up once.
    void LoadRegistryValues() override;
    // The table's tilt and disc rows, to the tilt's part.
    int TiltEventIsInvoked(int code, int kind, LPARAM param);

protected:
    // The kernel's parts; each may call this object's protected steps.
    friend class CKernelSettings;
    friend class CKernelTilt;
    friend class CKernelCards;
    friend class CKernelKeyMap;
    friend class CKernelSignals;
    friend class CKernelPowerKeys;
    friend class CKernelModeKey;
    CKernelTimers m_timers{*this};
    CKernelSettings m_settings{*this};
    CKernelTilt m_tilt{*this};
    CKernelCards m_cards{*this};
    CKernelKeyMap m_keyMap{*this};
    CKernelSignals m_signals{*this};
    CKernelPowerKeys m_powerKeys{*this};
    CKernelModeKey m_modeKey{*this};
    CKernelVoice m_voice{*this};

public:
    // The end of the intro: the power-off path when the micom reported power
    // off, else ViewCenter's start of running.
    void EndIntro() override;
    BOOL IsPrepared() const { return m_power.bPrepared; }

    // ---- The navigation program and the voice controller (KernelObjNavi.cpp) ----
    // Starts the navigation program from the card of storage 10; on success
    // its model (this object keeps one reference; the caller adds its own).
    CNaviModelLink* LaunchNavi() override;
    // A switch to the navigation map needs the program on the card: without
    // it the slot-1 message shows and nothing changes (0).
    int SetActivity(int activity, int where, ViewId fid) override;
    // The mode report: AV shown (1) or navigation shown (-1) goes to the
    // voice controller, with the screen saver's timer; then ViewCenter's
    // step.
    void CloseVolumePopup(int value) override;
    // ViewCenter's step; the switch's time is kept as the last mode key's.
    void NaviIsShown() override;
    // Storage 10 came (or the unit starts): with the navigation program on
    // it, the program may be started (and is, unless the start waits).
    void NaviIsAvailable();
    // A screen asks for its page; the photo screen asked for while the video
    // plays (source FID_MOVIE) stays out with a message.
    void SwitchVideoPhoto(ViewId view, ViewId source);
    // The navigation and voice rows of the action handler; kActionNotTaken
    // for a code that is not one of them.
    int NaviActionIsInvoked(int code, int kind, LPARAM param);
    // Lets go of the navigation model's holder (before the model center
    // goes).
    void ReleaseNaviLink();
    // The path of a program below storage 10's root; 0 without a path.
    static BOOL ProgramPath(LPCWSTR relative, IxString& path);
    // Storage 10 is mounted and holds the navigation program.
    static BOOL IsNaviOnCard();
    BOOL IsAvRequested() const { return m_screen.bAvRequested; }
    BOOL IsNaviRequested() const { return m_screen.bNaviRequested; }
    DWORD GetModeKeyTick() const { return m_screen.dwModeKeyTick; }
    // The screen-saver delay in ms (0: the timer is not restarted).

protected:
    int ModeKey();
    int VoiceKey(LPARAM param);
    // The model center's zone-0 source is not the DVD while the DVD screen
    // is on top: the mode and voice keys are ignored then.
    BOOL IsDvdWithoutSource() const;
    // Shows one of the message popups (the standard box).
    void ShowMessage(int id, LPCWSTR text, int style, int buttons, int ms, BOOL windowed, const RECT& rect);
    LumoBridge* NaviBridge() const;
};
