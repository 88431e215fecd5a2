// The model base of every source that plays files from a storage (the
// movie, music and photo models derive from it): the play state machine
// over one player (prepare, opened, start, pause, resume, stop, the end of a
// file and the move to the next target), the target list with its play
// order (repeat one, folder or list, loop, random with a played history),
// the resources taken and released with the remembered target and position,
// the position by the player or by the tick count, the video window and the
// picture's rectangle, the volume and the control-overlay timer.
//
// The player reports as the action kPlayerReportId with the player's weak
// handle; its engine's events arrive as kPlayerGraphEvent. Notifications
// (MMN_*) are queued with the model id; MME_* events are delivered at once.
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "Source/devices/media/Player.h"
#include "Source/models/MediaCodes.h"
#include "Source/models/MediaFaces.h"
#include "Source/models/MediaOverlayTimer.h"
#include "Source/models/MediaStorages.h"
#include "Source/models/MediaSubtitles.h"
#include "Source/models/MediaTargets.h"
#include "Source/models/MediaTreeModel.h"
#include "Source/models/MediaTrickPlay.h"
#include "Source/models/MediaVideoWindow.h"

class MMediaModel : public MediaTreeModel {
    friend class MediaOverlayTimer;
    friend class MediaStorages;
    friend class MediaTargets;
    friend class MediaTrickPlay;

public:
    // Takes the player (owned; may be null for a model that plays nothing).
    MMediaModel(int modelId, devices::IxPlayer* player, const LPCWSTR* extensions, int count);
    ~MMediaModel() override;

    // ---- The kernel's entries ----
    LRESULT MessageIsInvoked(int message, LPARAM parameter) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // ---- Resources ----
    DWORD TakeSource(DWORD* granted, DWORD flags, int zone) override;
    DWORD ReleaseSource(DWORD* granted, DWORD flags, int zone) override;
    // Puts the playback on hold (a screen over the video) or releases it.
    virtual BOOL HoldPlayback(BOOL hold);
    // The center's hide-video requests (the rear camera over the picture)
    // hold the playback while they last.
    void HideVideo(BOOL on) override { HoldPlayback(on); }
    // Pauses and asks the player to stop; outside states 16 to 21 success.
    virtual BOOL StopStream();
    // MRF_VIDEO while preparing or playing with a display mode, MRF_AUDIO
    // without one, else 0 (what the center polls).
    int PolledValue() override;
    // In states 16 and later the player gets the volume.
    virtual BOOL ApplyVolume(int level);
    int SetVolume(int level) override;

    // ---- Playing ----
    BOOL BridgePrepare();
    BOOL Play();
    // The play command of the screens: ends the trick modes and plays.
    BOOL TargetScanTimerStep();
    BOOL EndTrickMode();
    BOOL Pause(BOOL notify);
    BOOL Stop();
    BOOL SeekTo(int second);
    void SetPositionRefresh(int intervalMs);
    // Ends every trick mode (each with its notice).
    virtual void EndAllTrickModes();
    // Mutes or unmutes the model while it holds the audio source.
    void MuteAround(BOOL on);

    // ---- Trick play (the trick modes' face) ----
    MediaTrickPlay& TrickPlay() { return m_trick; }
    const MediaTrickPlay& TrickPlay() const { return m_trick; }

    // ---- Storages and the media scan (the storages' face) ----
    MediaStorages& Storages() { return m_storages; }
    const MediaStorages& Storages() const { return m_storages; }
    void DeviceStateIsChanged(int device, int kind) override;

    // ---- The target list and play order (the targets' face) ----
    MediaTargets& Targets() { return m_targets; }
    const MediaTargets& Targets() const { return m_targets; }

    // The current file's captions (read when it is prepared).
    const MediaSubtitles& Subtitles() const { return m_subtitles; }

    // What the model is beyond a media model (MediaFaces.h).
    const MediaFaces& Faces() const { return m_faces; }

    // ---- Video (the video window's face) ----
    // The display mode, the window mode a screen asked for
    // (kMediaWindowUnset: none), the stored rectangle and the insets.
    MediaVideoWindow& Video() { return m_video; }
    const MediaVideoWindow& Video() const { return m_video; }
    void ShowVideoWindow();
    BOOL GetVideoRect(RECT* out);
    // A screen on the main zone is painted anew: the window applied is
    // stale, applied again at the next take of the video
    // (MMSB_VIDEOWANTED) and at once while the model holds the main zone's
    // video.
    void RefreshVideo();
    // The screen of the zone goes: on the main zone the window it asked for
    // is forgotten (applied again at the next take); the zone's video, when
    // held, goes back to the model center, so the player hides its plane
    // while the sound plays on.
    void ReleaseVideo(int zone);
    // The control overlay's hide timer.
    MediaOverlayTimer& Overlay() { return m_overlay; }

    // ---- The one-time start ----
    // At the first show of a screen on the model: the start-up reset of its
    // record (SystemInit) runs once in the model's life.
    void SystemStart();
    BOOL IsSystemStarted() const { return m_bSystemStarted; }
    // The concrete model's start-up reset (nothing here).
    virtual void SystemInit() {}

    // ---- State ----
    int GetState() const { return m_nState; }
    int GetPlayState() const;
    BOOL IsReady() const { return m_nState == MMS_STOPPED; }
    BOOL IsActiveState() const { return m_nState >= MMS_PREPARING; }
    BOOL IsStarted() const { return m_nState > MMS_HELD; }
    int GetRawPosition() const;
    int GetPosition() const;
    int GetLength() const { return m_nLength; }
    int GetStartPosition() const { return m_nStartPos; }
    int GetResumePosition() const { return m_nResumePos; }
    int GetPreState() const { return m_nPreState; }
    const IxString& GetRememberedTarget() const { return m_strRemembered; }
    devices::IxPlayer* GetPlayer() const { return m_pPlayer; }
    BOOL IsHeldPaused() const { return m_bHeldPaused; }

protected:
    // ---- Hooks of the concrete models ----
    // The cleanup of action MMA_CLEANUP.
    virtual void CleanupHook(LPARAM parameter);
    // A storage was selected (storage, first activation).
    virtual void LoadLastStatus(int storage, BOOL first);
    // The status changed: 2 a play mode, 0 released, 1 a file prepared (with
    // its size), -1 the position.
    virtual void SaveLastStatus(int reason, DWORD value);
    // The prepared video's size and stream name; 0 refuses to start it.
    virtual BOOL VideoSizeHook(int width, int height);
    virtual BOOL StreamNameHook(const IxString& name);

    // ---- The tree's hooks ----
    void CurrentFolderGone(LPCWSTR path, int kind) override;
    void TreeRefreshed() override;
    void FilesAdded(IxFolderNode* node) override;
    void FolderScanned(IxFolderNode* node) override;
    // Unless the list follows the whole tree: stop and forget the folder.
    virtual void ResetPlayback();

    void SetOptions(DWORD options) { m_dwOptions = options; }

    // ---- Steps of the state machine ----
    void StopPlayback(BOOL notify);
    void StopOnError();
    void Opened();
    void StartPrepared(BOOL checkVideo);
    BOOL StartPlayer(int start);
    BOOL PlayFrom(int start);
    void EndOfFile(int kind);
    void AdvanceAtEnd();
    void PostPosition(int second, BOOL force);
    BOOL SeekPlayer(int second);
    void ApplyVideoWindow(int reason);
    void PlayerReport(int kind);
    BOOL IsVideoHidden() const;
    BOOL HoldsAudio() const;
    void Deliver(int event, LPARAM value) const;

    // Filled by the concrete models when they are made.
    MediaFaces m_faces;
    BOOL m_bSystemStarted = FALSE;
    BOOL m_bFirstActivation = FALSE;
    DWORD m_dwOptions = 0;
    BOOL m_bHeldPaused = FALSE;
    int m_nState = MMS_IDLE;
    int m_nStartPos = -1;
    int m_nPosInterval = 0;
    devices::IxPlayer* m_pPlayer;
    double m_dRate = 1.0;
    IxString m_strRemembered;
    DWORD m_dwRememberedSize = 0;
    DWORD m_dwRememberedTime = 0;
    int m_nResumePos = 0;
    int m_nPreState = 0;
    int m_nTickBase = -1;
    DWORD m_dwTick = 0;
    int m_nLastPosted = -1;
    int m_nLength = 0;

    MediaSubtitles m_subtitles;
    MediaStorages m_storages{*this};
    MediaTrickPlay m_trick{*this};
    MediaVideoWindow m_video;
    MediaOverlayTimer m_overlay{*this};
    MediaTargets m_targets{*this};
};

// The faces of a model the screen may not hold yet (none without one).
inline const MediaFaces& FacesOf(const MMediaModel* model)
{
    static const MediaFaces kNone;
    return model ? model->Faces() : kNone;
}
