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
// The model is the face the screens and the factory see (the screens see it
// as an IxSourceModel, AuxSourceModel.cpp, and its device as an
// IxDeviceControl); its state lives in
// collaborators it owns: the browse tree and its loads (AuxBrowse), the
// modes, options and the deferred request (AuxRequests), the connection to
// the device (AuxDeviceConnection), the play state, position and target
// information (AuxPlayback) and the video window (AuxVideoWindow).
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
#include "Source/models/AuxBrowse.h"
#include "Source/models/AuxDeviceConnection.h"
#include "Source/models/AuxPlayback.h"
#include "Source/models/AuxRequests.h"
#include "Source/models/AuxVideoWindow.h"
#include "Source/models/SourceModel.h"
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

class AuxModel : public IxSourceModel, public IxDeviceControl {
    friend class AuxBrowse;
    friend class AuxDeviceConnection;
    friend class AuxPlayback;
    friend class AuxRequests;
    friend class AuxVideoWindow;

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

    // ---- The collaborators ----
    AuxDeviceConnection& Connection() { return m_connection; }
    AuxBrowse& Browse() { return m_browse; }
    const AuxBrowse& Browse() const { return m_browse; }
    AuxRequests& Requests() { return m_requests; }
    AuxVideoWindow& Video() override { return m_video; }
    AuxPlayback& Playback() { return m_playback; }

    // ---- Playing (the playback's face) ----
    int SelectTarget(CDataNode* list, int index, BOOL play) override;
    int PlayCurrent() override;
    int StartPlayback() override;
    int RequestPause() override;
    void SetPlayPosition(int seconds) override { m_playback.SetPlayPosition(seconds); }
    int GetPlayState() const override { return m_playback.GetPlayState(); }
    int GetPlayPosition() const override { return m_playback.GetPlayPosition(); }
    int GetState() const { return m_playback.GetState(); }
    BOOL IsActiveState() const override { return GetState() >= AUXS_PLAYNEW; }
    BOOL IsStarted() const override { return GetState() > AUXS_PLAYNEW2; }
    // Playing, or about to (a play step under way whose last request is a
    // play); an idle model is not playing whatever it would resume to.
    BOOL IsPlaying() const override { return GetState() >= AUXS_PLAYNEW && GetPlayState() == AUXS_PLAYING; }

    // ---- Commands (the requests' face) ----
    int SendCommand(int code, LPARAM argument) override { return m_requests.SendCommand(code, argument); }

    // ---- What the device reports ----
    const IxString& GetTitle() const { return m_playback.GetTitle(); }
    int GetLength() const override { return m_playback.GetLength(); }
    int GetTrackTotal() const override { return m_playback.GetTrackTotal(); }
    int GetTrackNumber() const override { return m_playback.GetTrackNumber(); }
    int GetBridgeStatus(int code, LPARAM argument) override;
    int BridgeCapture(LPCWSTR file, int extraWaitMs) override;
    devices::IxDeviceBridge* GetBridge() const { return m_pBridge; }

    // ---- The browse tree (the browse's face) ----
    virtual void SetCurrentNode(CDataNode* node);
    virtual CDataNode* GetCurrentNode() const { return m_browse.GetCurrentNode(); }
    CDataNode* GetRoot() const { return m_browse.GetRoot(); }
    CDataNode* GetTargetNode() const override { return m_browse.GetTargetNode(); }

    // Back to a new device: stops, forgets the target and the tree, and
    // takes a new root from the bridge.
    virtual void Reset();

    // ---- What the screens ask (IxSourceModel), AuxSourceModel.cpp ----
    BOOL PlayPendingSelection() override;
    BOOL RequestSkip(int direction) override;
    BOOL RequestSearch(int direction) override;
    int GetSearchDirection() const override;
    BOOL IsPlayMode(int mode) const override;
    BOOL RequestPlayMode(int mode) override;
    BOOL IsDeviceReady() const override;
    BOOL IsDeviceFailed() const override;
    BOOL IsConnecting() const override;
    BOOL ConnectDevice() override;
    BOOL HasError() const override;
    BOOL HasRootNode() const override;
    BOOL IsListLoaded() const override;
    BOOL IsTargetPending() const override;
    BOOL HasValidTarget() const override;
    void SelectFirstTarget() override;
    void SelectCurrentIndex() override;
    void FollowCurrentNode() override;
    BOOL HasList() const override;
    void RequestList() override;
    IxString GetInfoText(int which) const override;
    BOOL HasVideoLayout() const override;
    BOOL GetVideoRect(RECT* out) const override;
    void SetUpdateInterval(int ms) override;
    void FirstShow(int arg) override;
    void ResumeScreen(int zone) override;
    void PauseScreen(int zone) override;
    void DetachScreen() override;

protected:
    // ---- Settings of the derived models ----
    void SetOptions(DWORD options) { m_dwOptions = options; }
    void SetIntervals(int open, int connect, int scan)
    {
        m_connection.SetIntervals(open, connect);
        m_browse.SetScanInterval(scan);
    }

    // ---- Hooks of the derived models ----
    // The clean-up of ACMD_APPCLEANUP (sender, value).
    virtual void Cleanup(LPARAM sender, LPARAM value);
    // The target information query (plain models: none).
    virtual int QueryTargetInfo(int code, XxTargetInfo* info);
    virtual void LoadLastStatus();
    virtual void SaveLastStatus(int reason, int resumeState);

    // ---- Steps the derived models reuse ----
    void OnBridgeReport(int event);
    BOOL IsOwnBridge(LPARAM sender) const;
    void PostDeviceAction(int kind, int code = IXA_DEVICENOTICE) const;
    void ArmTimer(int* interval, int ms);
    void KillTimer(const int* interval);

    devices::IxDeviceBridge* m_pBridge;
    int m_nDevice;

private:
    void Broadcast(int kind, LPARAM value);
    BOOL HandleOwnEvent(int event);

    DWORD m_dwOptions = 0;
    AuxDeviceConnection m_connection;
    AuxPlayback m_playback;
    AuxBrowse m_browse;
    AuxRequests m_requests;
    AuxVideoWindow m_video;
};
