// The base of every model whose source is a device reached through a device
// bridge (Bluetooth, the DVD deck, the iPod, the video inputs). On top of
// IxModel it owns the bridge and adds: the device's connection (open,
// connect, attach, detach, each with its time-out), the play state machine
// whose requests wait while another is in flight (one deferred request, the
// last one wins), the option requests and the play modes the bridge carries,
// the current target (a list node of the browse tree and an index in it),
// the position (interpolated between the bridge's reports when asked), the
// length and the track counts the device reports, the video window of the
// source, and the notifications (AUXN_*) its screens subscribe to.
//
// A model with a browse tree (given at construction) also loads the
// device's lists, scans for a playable list and starts playback on its own
// once one is loaded (the auto-start delay decides when).
//
// The bridge reports as the action MLA_DEVICEREPORT (kind: the event, value:
// the bridge's weak handle); reports of any other bridge are refused. The
// model's timers are kernel timers whose ids are the addresses of its
// interval fields. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/devices/BrowseTree.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/models/Model.h"
#include "platform/base/Types.h"

// Behaviour bits a derived model sets (SetOptions).
enum : DWORD {
    AUXO_OPENONTAKE = 0x1,            // taking the source opens the device; giving it up cancels an open
    AUXO_CONNECTONATTACH = 0x2,       // an attach of the device connects at once
    AUXO_VIDEOREADYONPLAY = 0x100,    // once playback starts with a layout, the video counts as ready
    AUXO_INTERPOLATE = 0x10000,       // the position grows between the bridge's reports
    AUXO_RESUMEAUTOSTART = 0x1000000, // automatic start resumes after the first playback
    AUXO_BROADCASTHIDE = 0x10000000,  // hiding the video broadcasts 38, showing it again 37
};

// Status bits the model keeps beside IxModel's.
enum : DWORD {
    AUXB_ANYRESOURCE = 0x555, // audio or video held in any zone
    AUXB_ANYVIDEO = 0x444,
    AUXB_MAINZONE = 0x5,            // audio or video of the main zone
    AUXB_REAPPLYVIDEO = 0x20000000, // the video window is handed again when video is granted
};

// Reasons the base hands SaveLastStatus.
enum : int {
    AUXSAVE_RELEASED = 0,
    AUXSAVE_DETACHED = 1,
    AUXSAVE_PLAYSTATE = 2,
    AUXSAVE_TRACKNUMBER = 3,
    AUXSAVE_POSITION = -1,
};

// A target information record as the model reads it from the bridge.
using devices::XxTargetInfo;

class AuxModel : public IxModel {
public:
    // Takes the bridge and the tree (either may be null): both are deleted
    // with the model. device: the number in attach and detach actions (0
    // none). With a tree the model is a browse model: the root comes from
    // the bridge's GetRoot and is the current node.
    AuxModel(int modelId, devices::IxDeviceBridge* bridge, int device, devices::IxBrowseTree* tree = nullptr);
    ~AuxModel() override;

    // ---- The kernel's entries ----
    LRESULT MessageIsInvoked(int message, LPARAM parameter) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    DWORD TakeSource(DWORD* granted, DWORD flags, int zone) override;
    DWORD ReleaseSource(DWORD* granted, DWORD flags, int zone) override;
    void HideVideo(BOOL hide) override;
    int SetVolume(int level) override;
    void DeviceStateIsChanged(int device, int kind) override;

    // ---- The connection ----
    // Opens the device (AUXS_OPENING); interval non-zero replaces the open
    // time-out. 1 when the bridge took it.
    int ActivateDevice(int interval);
    int ConnectDevice();
    BOOL IsDeviceReady() const { return m_nConnection > 0; }
    BOOL IsDeviceFailed() const { return m_nConnection < 0; }
    int GetDeviceInfo() const { return m_nDeviceInfo; }

    // ---- Playing ----
    int PlayTarget(CDataNode* node, int index);
    int SelectTarget(CDataNode* list, int index, BOOL play);
    int PlayCurrent();
    int StartPlayback();
    int RequestPause();
    int Pause();
    int Stop(int a, int b);
    int BridgeStop();
    void SetPlayPosition(int seconds);
    void SetPositionInterval(int ms);
    // Answers 1 in every state; pauses the bridge while playing.
    virtual int PauseBeforeStop(int a, int b);
    int GetPlayState() const;
    int GetPlayPosition() const;
    int GetState() const { return m_nState; }
    BOOL IsActiveState() const { return m_nState >= AUXS_PLAYNEW; }
    BOOL IsStarted() const { return m_nState > AUXS_PLAYNEW2; }
    // Playing, or about to (a play step under way whose last request is a
    // play); an idle model is not playing whatever it would resume to.
    BOOL IsPlaying() const { return m_nState >= AUXS_PLAYNEW && GetPlayState() == AUXS_PLAYING; }
    int AutoStart(BOOL wait);

    // ---- Modes, commands and options ----
    int RequestPlayMode(int mode);
    int SendCommand(int code, LPARAM argument);
    int RequestOption8(LPARAM argument);
    int RequestOption6(LPARAM argument);
    int RequestOption52(LPARAM argument);
    int GetPlayModeA() const { return m_nModeA; }
    int GetPlayModeB() const { return m_nModeB; }
    BOOL IsPlayMode(int mode) const { return mode == m_nModeA || mode == m_nModeB; }
    int GetPendingPlayMode() const { return m_nModeRequest; }
    BOOL GetOption8Repeat() const { return (m_dwOptionRequests & kOpt8Repeat) != 0; }
    LPARAM GetOption52Argument() const { return m_lOption52; }
    int GetDeferredRequest() const { return m_nDeferred; }

    // ---- What the device reports ----
    const IxString& GetTitle() const { return m_strTitle; }
    int GetLength() const { return m_nLength; }
    int GetTrackTotal() const { return m_nTrackTotal; }
    int GetTrackNumber() const { return m_nTrackNumber; }
    BOOL IsSeekable() const { return m_bSeekable; }
    BOOL IsFirstPlay() const { return m_bFirstPlay; }
    int GetResumeState() const { return m_nResumeState; }
    int GetBridgeStatus(int code, LPARAM argument);
    int BridgeCapture(LPCWSTR file, int extraWaitMs);
    devices::IxDeviceBridge* GetBridge() const { return m_pBridge; }

    // ---- Video ----
    void SetVideoScreen(int screen, const RECT* rect = nullptr);
    void WithdrawVideoScreen(BOOL keep);
    void SetVideoLayout(int layout, BOOL full);
    void SetVideoRect(const RECT* rect, BOOL full);
    int ApplyVideoWindow(int mode);
    void MarkVideoOff(int delay, BOOL post);
    void ClearVideoOff(BOOL keep, BOOL post);
    const devices::XxVideoPlacement& GetAppliedWindow() const { return m_applied; }

    // ---- The browse tree ----
    int LoadNode(CDataNode* node);
    int RequestLoad(CDataNode* node, BOOL notify);
    int ScanTarget(CDataNode* node);
    void ResumeScan();
    virtual void SetCurrentNode(CDataNode* node);
    virtual CDataNode* GetCurrentNode() const { return m_pCurrentNode; }
    CDataNode* GetRoot() const { return m_pRoot; }
    CDataNode* GetTargetNode() const { return m_pTargetNode; }
    int GetTargetIndex() const { return m_nTargetIndex; }
    int GetTargetListCount() const { return m_targetLists.Count(); }
    CDataNode* GetTargetList(int i) const { return m_targetLists.At(i); }
    BOOL NodeName(CDataNode* node, IxString& name) const;
    int NodeChildren(CDataNode* node, IxArray<CDataNode*>* out) const;
    BOOL EntryName(CDataNode* node, int index, IxString& name) const;

    // Back to a new device: stops, forgets the target and the tree, and
    // takes a new root from the bridge.
    virtual void Reset();

protected:
    static constexpr DWORD kOpt8 = 0x100;
    static constexpr DWORD kOpt8Repeat = 0x200;
    static constexpr DWORD kOpt52 = 0x1;
    static constexpr DWORD kOpt52Repeat = 0x2;
    static constexpr DWORD kLoadRunning = 0x1;
    static constexpr DWORD kLoadWaiting = 0x2;
    static constexpr int kNoLayout = -100;
    static constexpr int kNoScreen = -2;

    // ---- Settings of the derived models ----
    void SetOptions(DWORD options) { m_dwOptions = options; }
    void SetIntervals(int open, int connect, int scan)
    {
        m_nOpenInterval = open;
        m_nConnectInterval = connect;
        m_nScanInterval = scan;
    }
    void SetAutoStartDelay(int ms) { m_nAutoStartDelay = ms; }
    void SetVideoOffDelay(int ms) { m_nVideoOffDelay = ms; }
    void SetLayoutRect(int layout, const RECT& rect)
    {
        m_nLayout = layout;
        m_rcLayout = rect;
    }

    // ---- Hooks of the derived models ----
    // The clean-up of ACMD_APPCLEANUP (sender, value).
    virtual void Cleanup(LPARAM sender, LPARAM value);
    // The target information query (plain models: none).
    virtual int QueryTargetInfo(int code, XxTargetInfo* info);
    virtual void LoadLastStatus();
    virtual void SaveLastStatus(int reason, int resumeState);
    // The level the model applies itself (-1: the device keeps its own).
    virtual void ApplyAudioLevel(int level);

    // ---- Steps the derived models reuse ----
    void OnBridgeReport(int event);
    void RefreshTargetInfo(int code);
    void RunDeferredRequest();
    BOOL IsOwnBridge(LPARAM sender) const;
    void PostDeviceAction(int kind) const;
    void ArmTimer(int* interval, int ms);
    void KillTimer(const int* interval);
    BOOL PlayStepPending() const;

    devices::IxDeviceBridge* m_pBridge;
    devices::IxBrowseTree* m_pTree;
    int m_nDevice;

    // Plays the node's entry from the second start (below 0: the start of
    // the target), or with a null node continues.
    int BridgePlay(CDataNode* node, int index, int start);
    int BridgePause();

private:
    void Broadcast(int kind, LPARAM value);
    int SendOperation(int code, LPARAM argument);
    void OnFailure();
    void ConnectionFailed();
    void RefreshFailed();
    void PlayFailed();
    void PlayIsStarted();
    void PlayStateIsChanged(BOOL playing);
    void TargetIsStarted();
    void PlayIsStopped();
    void LevelStep();
    void Acknowledge(int event);
    void OptionIsReplied(DWORD bit, BOOL success);
    void NodeIsLoaded();
    void NodeFinished(CDataNode* node);
    void CancelLoad();
    void CancelOpen();
    void AddTargetList(CDataNode* node);
    void SetPosition(int seconds);
    void VideoOn();
    void VideoOff();
    void VideoReady();
    void VideoOffTimer();
    BOOL VideoShowing() const;
    BOOL HandleOwnEvent(int event);
    BOOL HandleStateEvent(int event);
    void ComputeWindow(const RECT* rect);
    void TakeRoot();
    void DropRoot();
    int DeviceState() const;
    BOOL TimerRuns(const int* interval) const;

    // Intervals: their addresses are the timers' ids.
    int m_nOpenInterval = 0;
    int m_nConnectInterval = 0;
    int m_nScanInterval = 0;
    int m_nPositionInterval = 0;
    int m_nVideoOffDelay = 0;
    int m_nAutoStartDelay = 0;
    DWORD m_dwScanStart = 0;
    BOOL m_bWindowApplied = FALSE;
    DWORD m_dwOptions = 0;
    int m_nDeviceInfo = -1;
    int m_nConnection = 0;
    BOOL m_bSeekable = FALSE;
    BOOL m_bFirstPlay = TRUE;
    int m_nState = AUXS_IDLE;
    int m_nDeferred = 0;
    LPARAM m_lDeferred = 0;
    int m_nStartPosition = 0;
    int m_nResumeState = 0;
    int m_nScreen = kNoScreen;
    int m_nLayout = kNoLayout;
    RECT m_rcLayout{};
    devices::XxVideoPlacement m_applied;
    CDataNode* m_pRoot = nullptr;
    CDataNode* m_pCurrentNode = nullptr;
    IxArray<CDataNode*> m_targetLists{8};
    CDataNode* m_pTargetNode = nullptr;
    int m_nTargetIndex = -1;
    DWORD m_dwLoad = 0;
    CDataNode* m_pLoading = nullptr;
    CDataNode* m_pScanTarget = nullptr;
    CDataNode* m_pPendingScan = nullptr;
    IxString m_strTitle;
    int m_nLength = 0;
    int m_nPosition = -1;
    DWORD m_dwPositionTick = 0;
    int m_nTrackTotal = -1;
    int m_nTrackNumber = -1;
    int m_nModeRequest = 0;
    int m_nModeA = AUXM_A_OFF;
    int m_nModeB = AUXM_B_OFF;
    DWORD m_dwOptionRequests = 0;
    LPARAM m_lOption8 = 0;
    LPARAM m_lOption52 = 0;
};
