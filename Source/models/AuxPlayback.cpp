// The playback of a device-source model: the play requests, the position and
// the bridge's reports on playback.
#include "Source/models/AuxPlayback.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/AuxModel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

using devices::BridgeReport;

namespace {

// Millisecond tick count, narrowed to long, used only for the debug traces' timestamps.
long AuxPlaybackNow()
{
    return static_cast<long>(GetTickCount());
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers

BOOL AuxPlayback::TimerRuns(const int* interval) const
{
    // A timer is identified by the address of its interval field, so each interval member is its
    // own timer.
    return IxIsTimerSet(&m_model, IxTimerId(interval));
}

BOOL AuxPlayback::Interpolates() const
{
    // Interpolation is a model option; without it the position changes only on the bridge's
    // reports.
    return (m_model.m_dwOptions & AUXO_INTERPOLATE) != 0;
}

BOOL AuxPlayback::PlayStepPending() const
{
    // AUXS_PLAYNEW, AUXS_CONTINUE and AUXS_PAUSING mean a play or pause is still waiting for the
    // bridge's answer.
    return m_nState == AUXS_PLAYNEW || m_nState == AUXS_CONTINUE || m_nState == AUXS_PAUSING
        || m_model.m_requests.GetPendingPlayMode() != 0;
}

void AuxPlayback::SetPosition(int seconds)
{
    m_nPosition = seconds;
    if (!Interpolates())
        return;
    // The position grows from here while playing (a tick of 0 means none).
    const DWORD now = GetTickCount();
    // The tick records when the position was last set while playing. Since 0 means no
    // interpolation, a real tick of 0 is stored as 1. A negative position, or any state other than
    // playing, stores 0.
    m_dwPositionTick = m_nState == AUXS_PLAYING && seconds >= 0 ? (now ? now : 1) : 0;
}

BOOL AuxPlayback::OnTimer(UINT_PTR id)
{
    // Timers other than the position's are left for the caller.
    if (id != IxTimerId(&m_nPositionInterval))
        return FALSE;
    // Outside of playing, the tick is consumed but nothing is notified.
    if (m_nState == AUXS_PLAYING)
        m_model.Notify(AUXN_POSITION, GetPlayPosition());
    return TRUE;
}

void AuxPlayback::Forget()
{
    m_bFirstPlay = TRUE;
    m_nTrackTotal = -1;
    m_nTrackNumber = -1;
    m_nResumeState = 0;
}

void AuxPlayback::ForgetLength()
{
    // Listeners are notified only when a known length actually goes.
    if (m_nLength == 0)
        return;
    m_nLength = 0;
    m_model.Notify(AUXN_LENGTH, 0);
}

// ---------------------------------------------------------------------------
// Playing

int AuxPlayback::PlayTarget(CDataNode* node, int index)
{
    // With no bridge nothing is attempted. When not connected, listeners hear of a failed play
    // outcome (0).
    if (!m_model.m_pBridge)
        return 0;
    if (!m_model.m_connection.IsConnected()) {
        m_model.Notify(AUXN_PLAYOUTCOME, 0);
        return 0;
    }
    // While another step is in flight, the play is deferred and reported as accepted (1).
    // RunDeferred picks it up once the step is answered.
    if (m_nState == AUXS_PLAYNEW || m_nState == AUXS_CONTINUE || m_nState == AUXS_PAUSING) {
        m_model.m_requests.Defer(AUXR_PLAY, 0);
        return 1;
    }
    // A continue request while already playing does nothing and counts as success.
    if (!node && m_nState == AUXS_PLAYING)
        return 1;
    return BridgePlay(node, index, -1);
}

int AuxPlayback::Pause()
{
    // Uses the same deferral as play. Pausing in any other state (idle, paused) does nothing but
    // still answers 1.
    if (m_nState == AUXS_PLAYNEW || m_nState == AUXS_CONTINUE || m_nState == AUXS_PAUSING) {
        m_model.m_requests.Defer(AUXR_PAUSE, 0);
    } else if (m_nState == AUXS_PLAYING) {
        BridgePause();
    }
    return 1;
}

int AuxPlayback::PauseBeforeStop(int, int)
{
    // Only states from playing through paused-last get a bridge pause, and an already paused state
    // is skipped.
    if (m_model.m_pBridge && m_nState >= AUXS_PLAYING && m_nState <= AUXS_PAUSEDLAST && m_nState != AUXS_PAUSED)
        m_model.m_pBridge->Pause();
    return 1;
}

int AuxPlayback::Stop(int a, int b)
{
    if (!m_model.m_pBridge)
        return 0;
    PauseBeforeStop(a, b);
    // Listeners are told of the stop before the state changes, even when BridgeStop then finds the
    // playback already idle.
    m_model.Notify(AUXN_STOPPED, 0);
    return BridgeStop();
}

int AuxPlayback::BridgeStop()
{
    if (m_nState == AUXS_IDLE)
        return 1;
    // The position timer and the video flags go with the play; the bridge is stopped last.
    m_model.KillTimer(&m_nPositionInterval);
    m_nState = AUXS_IDLE;
    m_model.m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOON | MSB_VIDEOREADY);
    return m_model.m_pBridge ? m_model.m_pBridge->Stop() : 0;
}

int AuxPlayback::BridgePlay(CDataNode* node, int index, int start)
{
    // A new target resets the position, seekability and length. It also needs a resource flag in
    // the status; without one it fails with 0 before the bridge is called.
    if (node) {
        m_nPosition = -1;
        m_bSeekable = FALSE;
        m_nLength = 0;
        m_model.m_dwStatus &= ~static_cast<DWORD>(MSB_VIDEOREADY);
        if (!(m_model.m_dwStatus & AUXB_ANYRESOURCE))
            return 0;
        TakeTitle(node, index);
        IxString name;
        m_model.m_browse.NodeName(node, name);
        const auto address = static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(node));
        NKDbgPrintfW(
            u"[AuxModel] BridgePlay() : play new Target, node=[%s:0x%lx], index=[%d], title=[%s], at [%ld]\r\n",
            name.Text(), address, index, m_strTitle.Text(), AuxPlaybackNow());
        m_model.Broadcast(AUXK_PLAYNEW, 1);
        // The bridge answers 0 for failure. Answer 1 puts the state into AUXS_PLAYNEW to wait for
        // the device's report. Any other nonzero answer leaves the state as it was but still
        // counts as success.
        const int answer = m_model.m_pBridge->Play(node, index, start < 0 ? 0 : start);
        if (answer == 0) {
            NKDbgPrintfW(u"!!! [AuxModel] BridgePlay() : failed play new Target, node=[%s:0x%lx], index=[%d], "
                         u"title=[%s], at [%ld]\r\n",
                         name.Text(), address, index, m_strTitle.Text(), AuxPlaybackNow());
            return 0;
        }
        if (answer == 1)
            m_nState = AUXS_PLAYNEW;
    } else {
        NKDbgPrintfW(u"[AuxModel] BridgePlay() : play continue, at [%ld]\r\n", AuxPlaybackNow());
        // Continuing passes a null node and -1 for index and start; answer 1 waits in
        // AUXS_CONTINUE.
        const int answer = m_model.m_pBridge->Play(nullptr, -1, -1);
        if (answer == 0)
            return 0;
        if (answer == 1)
            m_nState = AUXS_CONTINUE;
    }
    // An explicit start of 1 or more becomes the position. Otherwise an unknown (negative)
    // position becomes 0: after a new target, start -1 gives 0, while continuing keeps the last
    // position.
    if (start >= 1)
        SetPosition(start);
    else if (m_nPosition < 0)
        SetPosition(0);
    // The position timer is armed only when an interval is set.
    if (m_nPositionInterval > 0)
        m_model.ArmTimer(&m_nPositionInterval, m_nPositionInterval);
    return 1;
}

int AuxPlayback::BridgePause()
{
    NKDbgPrintfW(u"[AuxModel] BridgePause() : pause, at [%ld]\r\n", AuxPlaybackNow());
    // The interpolated position is frozen into m_nPosition and the tick cleared before the bridge
    // call, so a paused position stays put.
    const int position = GetPlayPosition();
    m_nPosition = position;
    m_dwPositionTick = 0;
    m_model.Notify(AUXN_POSITION, position);
    const int answer = m_model.m_pBridge ? m_model.m_pBridge->Pause() : 0;
    if (answer == 0)
        return 0;
    // Answer 1 waits in AUXS_PAUSING for the device's report.
    if (answer == 1)
        m_nState = AUXS_PAUSING;
    if (m_nPositionInterval > 0)
        m_model.KillTimer(&m_nPositionInterval);
    return 1;
}

void AuxPlayback::SetPlayPosition(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    // A seek is sent only in playing, paused or ended states. In any other state the seconds are
    // kept in m_nStartPosition, which GetPlayPosition answers until a target is shown.
    if (m_nState == AUXS_PLAYING || m_nState == AUXS_PAUSED || m_nState == AUXS_ENDED) {
        if (m_model.m_pBridge)
            m_model.m_pBridge->Seek(seconds);
        SetPosition(seconds);
    } else {
        m_nStartPosition = seconds;
    }
}

void AuxPlayback::SetPositionInterval(int ms)
{
    // An unchanged interval does nothing. A new one reaches the timer at once only while playing;
    // otherwise it takes effect on the next play.
    if (ms == m_nPositionInterval)
        return;
    m_nPositionInterval = ms;
    if (m_nState != AUXS_PLAYING)
        return;
    if (ms > 0)
        m_model.ArmTimer(&m_nPositionInterval, ms);
    else
        m_model.KillTimer(&m_nPositionInterval);
    m_model.Notify(AUXN_POSITION, GetPlayPosition());
}

int AuxPlayback::GetPlayState() const
{
    // Answers the state the user asked for rather than the one reached. Idle or failed report the
    // resume state, and an in-flight continue or pause reports the deferred request that undoes
    // it. For example, AUXS_PAUSING with AUXR_PLAY deferred answers AUXS_PLAYING.
    switch (m_nState) {
    case AUXS_IDLE:
    case AUXS_FAILED:
        return m_nResumeState == AUXS_PAUSED ? AUXS_PAUSED : AUXS_PLAYING;
    case AUXS_CONTINUE:
        return m_model.m_requests.GetDeferredRequest() == AUXR_PAUSE ? AUXS_PAUSED : AUXS_PLAYING;
    case AUXS_PLAYING:
        return AUXS_PLAYING;
    case AUXS_PAUSING:
        return m_model.m_requests.GetDeferredRequest() == AUXR_PLAY ? AUXS_PLAYING : AUXS_PAUSED;
    case AUXS_PAUSED:
        return AUXS_PAUSED;
    default:
        return 0;
    }
}

int AuxPlayback::GetPlayPosition() const
{
    // A failed playback has no position (-1).
    if (m_nState == AUXS_FAILED)
        return -1;
    const BOOL shown = m_nState == AUXS_CONTINUE || m_nState == AUXS_PLAYING || m_nState == AUXS_PAUSING
        || m_nState == AUXS_PAUSED || m_nState == AUXS_ENDED;
    // Before a target is shown, the requested start position is answered instead.
    if (!shown)
        return m_nStartPosition;
    int position = m_nPosition;
    // Interpolation adds the whole seconds since the last tick, capped at a known length. A
    // position of 30 set 4500 ms ago gives 34, but with a length of 32 it gives 32. The unsigned
    // subtraction stays correct across a tick wraparound.
    if (Interpolates() && m_nState == AUXS_PLAYING && position >= 0 && m_dwPositionTick != 0) {
        position += static_cast<int>((GetTickCount() - m_dwPositionTick) / 1000);
        if (m_nLength > 0 && position > m_nLength)
            position = m_nLength;
    }
    return position;
}

int AuxPlayback::AutoStart(BOOL wait)
{
    AuxBrowse& browse = m_model.m_browse;
    // Any state from AUXS_PLAYNEW up counts as already started.
    if (m_nState >= AUXS_PLAYNEW)
        return 1;
    if (wait) {
        // When waiting: a negative delay disables auto start, and a delay of 0 refuses while
        // scanning. A delay above 1 waits that many ms from the scan's start, while a delay of 1
        // starts even during a scan.
        if (m_nAutoStartDelay < 0)
            return 0;
        if (browse.IsScanning()) {
            if (m_nAutoStartDelay == 0)
                return 0;
            if (m_nAutoStartDelay > 1 && GetTickCount() - browse.ScanStart() < static_cast<DWORD>(m_nAutoStartDelay))
                return 0;
        }
    }
    // Without the resume option every auto start plays the target afresh; with it, only the first
    // one does and later ones resume.
    const BOOL first = (m_model.m_dwOptions & AUXO_RESUMEAUTOSTART) ? m_bFirstPlay : TRUE;
    browse.TargetFirstList();
    if (!first) {
        // The views shown meanwhile learn the state the device goes on in:
        // its report of the play comes when the model already plays and
        // changes nothing more.
        if (m_nResumeState == AUXS_PAUSED) {
            m_nState = AUXS_PAUSED;
            m_model.Notify(AUXN_PAUSED, 0);
            return 1;
        }
        // Resuming continues through PlayTarget, then sets AUXS_PLAYING at once, whatever state
        // the bridge's answer left.
        if (!PlayTarget(nullptr, -1))
            return 0;
        m_nState = AUXS_PLAYING;
        m_model.Notify(AUXN_PLAYING, 0);
        return 1;
    }
    // A fresh start needs a target node and a non-negative index from the browse; otherwise
    // nothing plays (0).
    if (browse.GetTargetNode() && browse.GetTargetIndex() >= 0)
        return PlayTarget(browse.GetTargetNode(), browse.GetTargetIndex());
    return 0;
}

// ---------------------------------------------------------------------------
// Reports

BOOL AuxPlayback::HandleStateEvent(int event)
{
    switch (event) {
    case Code(BridgeReport::TargetStarted):
        TargetIsStarted();
        return TRUE;
    case Code(BridgeReport::PlayBegun):
        // The begin report counts only from idle or a new play, so a repeated report changes
        // nothing.
        if (m_nState == AUXS_IDLE || m_nState == AUXS_PLAYNEW) {
            if (m_model.m_dwStatus & MSB_VIDEO0)
                m_model.m_video.ApplyVideoWindow(3);
            PlayIsStarted();
        }
        return TRUE;
    case Code(BridgeReport::PlayingAfter):
        // PlayingAfter and Paused apply only from idle or from their matching continue or pause
        // step. Playing and PausedNow apply in any state.
        if (m_nState == AUXS_IDLE || m_nState == AUXS_CONTINUE)
            PlayStateIsChanged(TRUE);
        return TRUE;
    case Code(BridgeReport::Playing):
        PlayStateIsChanged(TRUE);
        return TRUE;
    case Code(BridgeReport::Stopped):
        PlayIsStopped();
        return TRUE;
    case Code(BridgeReport::Paused):
        if (m_nState == AUXS_IDLE || m_nState == AUXS_PAUSING)
            PlayStateIsChanged(FALSE);
        return TRUE;
    case Code(BridgeReport::PausedNow):
        PlayStateIsChanged(FALSE);
        return TRUE;
    case Code(BridgeReport::AckPlaying):
    case Code(BridgeReport::AckPaused):
        Acknowledge(event);
        return TRUE;
    case Code(BridgeReport::RequestsFailed):
        // A failed request batch fails any pending options, and a state past AUXS_PLAYNEW2 is
        // taken as started.
        m_model.m_requests.OptionsReplied(FALSE);
        if (m_nState > AUXS_PLAYNEW2)
            PlayIsStarted();
        return TRUE;
    default:
        return FALSE;
    }
}

void AuxPlayback::Seekable()
{
    m_bSeekable = TRUE;
    m_model.Notify(AUXN_SEEKABLE, 0);
}

void AuxPlayback::OnFailure()
{
    // A failure during a loading scan is a refresh failure, whatever the play state.
    if (m_model.m_browse.IsLoadingScan()) {
        RefreshFailed();
        return;
    }
    switch (m_nState) {
    // Opening ignores failures; connecting turns them into a connection failure.
    case AUXS_OPENING:
        return;
    case AUXS_CONNECTING:
        m_model.m_connection.Failed();
        return;
    case AUXS_PLAYNEW:
    case AUXS_PLAYNEW2:
    case AUXS_PLAYING:
        PlayFailed();
        return;
    default:
        // Any other state stops, fails and passes the bridge's last error code to listeners.
        BridgeStop();
        m_nState = AUXS_FAILED;
        m_model.Notify(AUXN_FAILED, static_cast<LPARAM>(m_model.m_pBridge->LastError()));
        return;
    }
}

void AuxPlayback::RefreshFailed()
{
    m_model.m_browse.LoadFailed();
    m_nState = AUXS_FAILED;
    m_model.Notify(AUXN_FAILED, AUXF_REFRESH);
}

void AuxPlayback::PlayFailed()
{
    BridgeStop();
    m_nState = AUXS_FAILED;
    m_model.Notify(AUXN_FAILED, AUXF_PLAY);
}

void AuxPlayback::PlayIsStarted()
{
    // When already playing, the start report is a duplicate and is ignored, including the deferred
    // request.
    if (m_nState == AUXS_PLAYING)
        return;
    m_bSeekable = FALSE;
    m_bFirstPlay = FALSE;
    m_nState = AUXS_PLAYING;
    // Setting the position again starts the interpolation tick, now that the state is playing.
    SetPosition(m_nPosition);
    // A length already known from the target information is kept; otherwise the bridge is asked.
    if (m_nLength < 1)
        m_nLength = m_model.m_pBridge->QueryLength(AUXS_PLAYING, 0);
    m_model.Notify(AUXN_STARTLENGTH, m_nLength);
    LevelStep();
    // Whatever was deferred during the play step runs now that the step is answered.
    m_model.m_requests.RunDeferred();
}

void AuxPlayback::PlayStateIsChanged(BOOL playing)
{
    if (playing && m_nState != AUXS_PLAYING) {
        m_bFirstPlay = FALSE;
        m_nState = AUXS_PLAYING;
        // The position grows again from now.
        SetPosition(m_nPosition);
        m_model.Notify(AUXN_PLAYING, 0);
        // A play clears and saves the resume state. A pause records AUXS_PAUSED, so a later auto
        // start resumes paused.
        m_nResumeState = 0;
        m_model.SaveLastStatus(AUXSAVE_PLAYSTATE, 0);
        if (m_nPositionInterval > 0 && !TimerRuns(&m_nPositionInterval))
            m_model.ArmTimer(&m_nPositionInterval, m_nPositionInterval);
    } else if (!playing && m_nState != AUXS_PAUSED) {
        m_bFirstPlay = FALSE;
        m_nState = AUXS_PAUSED;
        m_model.Notify(AUXN_PAUSED, 0);
        m_model.KillTimer(&m_nPositionInterval);
        m_nResumeState = AUXS_PAUSED;
        m_model.SaveLastStatus(AUXSAVE_PLAYSTATE, AUXS_PAUSED);
    }
    // Runs on every report, even when the state already matched the report.
    m_model.m_requests.RunDeferred();
}

void AuxPlayback::TargetIsStarted()
{
    // A target starts from its beginning; the bridge reports where it is
    // through its target information.
    m_bSeekable = FALSE;
    CDataNode* node = nullptr;
    int index = -1;
    // The bridge names the node and index it plays. When it cannot, the browse target and the
    // title stay as they were.
    if (m_model.m_pBridge->GetPlayingTarget(m_model.m_browse.GetRoot(), &node, &index)) {
        m_model.m_browse.SetTarget(node, index);
        TakeTitle(node, index);
    }
    m_model.Notify(AUXN_PLAYOUTCOME, 1);
    // A target started while paused stays paused.
    if (m_nState != AUXS_PAUSED)
        m_nState = AUXS_PLAYING;
    SetPosition(0);
    m_bFirstPlay = FALSE;
    m_nLength = m_model.m_pBridge->QueryLength(AUXS_PLAYING, 0);
    m_model.Notify(AUXN_STARTLENGTH, m_nLength);
    LevelStep();
    // A pause deferred during the start is sent now; every other deferred request is dropped, play
    // included.
    if (m_model.m_requests.GetDeferredRequest() == AUXR_PAUSE)
        BridgePause();
    m_model.m_requests.ClearDeferred();
    // A load that waited for the play step goes on now.
    if (!PlayStepPending())
        m_model.m_browse.RunWaitingLoad();
}

void AuxPlayback::PlayIsStopped()
{
    if (m_nState == AUXS_IDLE)
        return;
    // The position, length, target and title go. The outcome (0) is notified before the idle state
    // and the stop.
    m_nPosition = -1;
    m_dwPositionTick = 0;
    m_nLength = 0;
    m_model.m_browse.SetTarget(nullptr, -1);
    m_strTitle.Release();
    m_model.Notify(AUXN_PLAYOUTCOME, 0);
    m_nState = AUXS_IDLE;
    m_model.Notify(AUXN_STOPPED, 0);
    // Any deferred request is dropped with the stop.
    m_model.m_requests.ClearDeferred();
}

void AuxPlayback::LevelStep()
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    // Without a model center, the volume is set to 0.
    m_model.SetVolume(center ? center->GetPlayerLevel() : 0);
    if (m_model.m_video.HasLayout() && (m_model.m_dwOptions & AUXO_VIDEOREADYONPLAY))
        m_model.m_video.VideoReady();
}

void AuxPlayback::Acknowledge(int event)
{
    // An acknowledgement also confirms pending option 8 (refreshing the name) and option 52
    // requests.
    if (m_model.m_requests.Option8Replied())
        RefreshTargetInfo(Code(BridgeReport::NameChanged));
    m_model.m_requests.Option52Replied();
    const BOOL playing = event == Code(BridgeReport::AckPlaying);
    // Before the start is confirmed, the acknowledgement completes it first. A paused
    // acknowledgement then also moves to paused.
    if (m_nState < AUXS_STARTED) {
        PlayIsStarted();
        if (!playing)
            PlayStateIsChanged(FALSE);
    } else {
        PlayStateIsChanged(playing);
    }
}

void AuxPlayback::RefreshTargetInfo(int code)
{
    XxTargetInfo info;
    // Nothing changes when the model has no information for this code.
    if (!m_model.QueryTargetInfo(code, &info))
        return;
    // The title is replaced only by a non-empty name whose Data() differs from the title's. A new
    // title also re-arms the position timer if it had stopped.
    if (!info.name.IsEmpty() && info.name.Data() != m_strTitle.Data()) {
        m_strTitle = info.name;
        m_model.Notify(AUXN_TITLE, 0);
        if (m_nPositionInterval > 0 && !TimerRuns(&m_nPositionInterval))
            m_model.ArmTimer(&m_nPositionInterval, m_nPositionInterval);
    }
    // A total of 1 or more sets the length and clamps the elapsed time to it: elapsed 250 with
    // total 200 gives 200. Without a total, the elapsed time is clamped to the known length and
    // saved.
    if (info.total >= 1) {
        m_nLength = info.total;
        if (info.elapsed >= 0)
            SetPosition(info.elapsed < m_nLength ? info.elapsed : m_nLength);
        m_model.Notify(AUXN_LENGTH, m_nLength);
    } else if (m_nLength > 0 && info.elapsed >= 0) {
        SetPosition(info.elapsed > m_nLength ? m_nLength : info.elapsed);
        m_model.SaveLastStatus(AUXSAVE_POSITION, m_nResumeState);
    }
    // Track counts are notified only on change; negative values are ignored.
    if (info.trackCount >= 0 && info.trackCount != m_nTrackTotal) {
        m_nTrackTotal = info.trackCount;
        m_model.Notify(AUXN_TRACKTOTAL, m_nTrackTotal);
    }
    if (info.trackNumber >= 0 && info.trackNumber != m_nTrackNumber) {
        m_nTrackNumber = info.trackNumber;
        m_model.SaveLastStatus(AUXSAVE_TRACKNUMBER, m_nResumeState);
        m_model.Notify(AUXN_TRACKNUMBER, m_nTrackNumber);
    }
}

void AuxPlayback::TakeTitle(CDataNode* node, int index)
{
    // A negative index leaves the title empty.
    m_strTitle.Release();
    if (index >= 0)
        m_model.m_browse.EntryName(node, index, m_strTitle);
}
