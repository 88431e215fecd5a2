// The playback of a device-source model: the play state machine (a play or
// pause request in flight waits for the bridge's answer, a later request is
// deferred through the model's requests), the position (interpolated between
// the bridge's reports when the model asks), the length, the title and the
// track counts of the target, the position notifications' timer (one of the
// model's kernel timers) and the bridge's reports on playback and its
// failures. It plays through the model's bridge and notifies through the
// model. User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/devices/BrowseTree.h"
#include "platform/base/Types.h"

class AuxModel;

class AuxPlayback {
public:
    explicit AuxPlayback(AuxModel& model) : m_model(model) {}
    AuxPlayback(const AuxPlayback&) = delete;
    AuxPlayback& operator=(const AuxPlayback&) = delete;

    // ---- Playing ----
    int PlayTarget(CDataNode* node, int index);
    int Pause();
    int Stop(int a, int b);
    int BridgeStop();
    // Plays the node's entry from the second start (below 0: the start of
    // the target), or with a null node continues.
    int BridgePlay(CDataNode* node, int index, int start);
    int BridgePause();
    void SetPlayPosition(int seconds);
    void SetPositionInterval(int ms);
    int GetPlayState() const;
    int GetPlayPosition() const;
    int AutoStart(BOOL wait);
    // A play or pause step is under way, or a play mode is asked for.
    BOOL PlayStepPending() const;

    // ---- State and what the device reports ----
    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    const IxString& GetTitle() const { return m_strTitle; }
    int GetLength() const { return m_nLength; }
    int GetTrackTotal() const { return m_nTrackTotal; }
    int GetTrackNumber() const { return m_nTrackNumber; }
    BOOL IsSeekable() const { return m_bSeekable; }
    // The target's title is forgotten.
    void ReleaseTitle() { m_strTitle.Release(); }

    // ---- Settings of the derived models ----
    void SetAutoStartDelay(int ms) { m_nAutoStartDelay = ms; }
    int GetAutoStartDelay() const { return m_nAutoStartDelay; }
    // The play state a new start resumes to (AUXS_PAUSED or 0), as a
    // derived model's record keeps it.
    int GetResumeState() const { return m_nResumeState; }
    void SetResumeState(int state) { m_nResumeState = state; }
    // The resume state from the play state now (the source is given up or
    // the device goes).
    int KeepResumeState()
    {
        m_nResumeState = GetPlayState() == AUXS_PAUSED ? AUXS_PAUSED : 0;
        return m_nResumeState;
    }

    // ---- The bridge's reports ----
    // TRUE when the event is one of the play state's (and was handled).
    BOOL HandleStateEvent(int event);
    void Seekable();
    void RefreshTargetInfo(int code);
    void OnFailure();
    void RefreshFailed();
    void PlayFailed();
    // TRUE when the timer is the position's (and was handled).
    BOOL OnTimer(UINT_PTR id);
    // Back to a new device: the first play, the track counts and the resume
    // state are forgotten.
    void Forget();
    // The medium went (a disc out): its length is not the next one's, which
    // stays unknown until the device tells it; the screens hear of it.
    void ForgetLength();

private:
    void PlayIsStarted();
    void PlayStateIsChanged(BOOL playing);
    void TargetIsStarted();
    void PlayIsStopped();
    void LevelStep();
    void Acknowledge(int event);
    void SetPosition(int seconds);
    // Answers 1 in every state; pauses the bridge while playing.
    int PauseBeforeStop(int a, int b);
    // The title of the target's entry, from the tree.
    void TakeTitle(CDataNode* node, int index);
    BOOL TimerRuns(const int* interval) const;
    BOOL Interpolates() const;

    AuxModel& m_model;
    // The position interval's address is its timer's id.
    int m_nPositionInterval = 0;
    int m_nAutoStartDelay = 0;
    BOOL m_bSeekable = FALSE;
    BOOL m_bFirstPlay = TRUE;
    int m_nState = AUXS_IDLE;
    int m_nStartPosition = 0;
    int m_nResumeState = 0;
    IxString m_strTitle;
    int m_nLength = 0;
    int m_nPosition = -1;
    DWORD m_dwPositionTick = 0;
    int m_nTrackTotal = -1;
    int m_nTrackNumber = -1;
};
