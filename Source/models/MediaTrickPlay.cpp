// Trick play of a media model: its modes, their timers and their notices.
#include "Source/models/MediaTrickPlay.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/models/MediaModel.h"
#include "platform/base/Clock.h"

// ---------------------------------------------------------------------------
// Timers and the end of the modes.

BOOL MediaTrickPlay::StartTimer(int* interval, int ms)
{
    *interval = ms;
    // The interval word is stored before the timer is set, and its address is the timer's id, so
    // TimerFired can tell the modes apart by comparing ids.
    return IxSetTimer(&m_model, IxTimerId(interval), ms);
}

void MediaTrickPlay::KillTimer(int* interval)
{
    IxKillTimer(&m_model, IxTimerId(interval));
}

BOOL MediaTrickPlay::Refused() const
{
    // A hidden video refuses searching, the target scan, the start of a skip and the list scan;
    // AutoStep does not ask this.
    return m_model.IsVideoHidden();
}

void MediaTrickPlay::EndTrickBits(DWORD mask)
{
    // Only bits that are both running and named by the mask end, so a mode that is not running
    // sends no notice; for example, with only MTB_SKIP set, a mask of MTB_ALL posts MMN_SKIPEND
    // alone.
    const DWORD ending = m_dwTrick & mask;
    if (ending & MTB_TARGETSCAN) {
        m_dwTrick &= ~MTB_TARGETSCAN;
        KillTimer(&m_nTargetScanMs);
    }
    if (ending & MTB_SKIP) {
        m_dwTrick &= ~MTB_SKIP;
        KillTimer(&m_nSkipMs);
        m_model.Notify(MMN_SKIPEND, m_model.m_targets.GetCurrentIndex());
    }
    // EndListScan clears its own bit, kills its timer and posts MMN_LISTSCANEND with -1, without
    // moving to the highlighted target.
    if (ending & MTB_LISTSCAN)
        EndListScan(FALSE);
    if (ending & MTB_STEPSEARCH) {
        m_dwTrick &= ~MTB_STEPSEARCH;
        KillTimer(&m_nStepHoldMs);
    }
    if (ending & MTB_FASTSEARCH) {
        m_dwTrick &= ~MTB_FASTSEARCH;
        KillTimer(&m_nSearchStepMs);
        m_model.Notify(MMN_SEARCHEND, 1);
    }
    if (ending & MTB_AUTOSTEP) {
        m_dwTrick &= ~MTB_AUTOSTEP;
        KillTimer(&m_nAutoStepMs);
        m_model.Notify(MMN_AUTOSTEPEND, 0);
    }
}

// Ids not matching any mode's interval word answer FALSE, so the model handles its own timers.
BOOL MediaTrickPlay::TimerFired(UINT_PTR id)
{
    if (id == IxTimerId(&m_nTargetScanMs)) {
        m_model.TargetScanTimerStep();
    } else if (id == IxTimerId(&m_nSkipMs)) {
        // Each skip tick moves one more target in the direction stored when the skip began.
        SkipStep(m_nSkipDir != 0);
    } else if (id == IxTimerId(&m_nListScanMs)) {
        // Each StartListScan step restarts this timer, so the scan lapses, untaken, MTT_LISTSCAN
        // after the last step.
        EndListScan(FALSE);
    } else if (id == IxTimerId(&m_nStepHoldMs)) {
        EndTrickBits(MTB_STEPSEARCH);
    } else if (id == IxTimerId(&m_nSearchStepMs)) {
        // In states below MMS_PLAYING the tick does nothing; otherwise FastSearchStep seeks and
        // re-arms the timer itself.
        if (m_model.m_nState >= MMS_PLAYING)
            FastSearchStep(TRUE, m_nSearchDir, TRUE);
    } else if (id == IxTimerId(&m_nAutoStepMs)) {
        AutoStep(m_nAutoStepDir != 0);
    } else {
        return FALSE;
    }
    return TRUE;
}

void MediaTrickPlay::SearchOpened()
{
    MMediaModel& m = m_model;
    // The hold timer of a step search is killed here and started again below only for an unpaused
    // step search.
    KillTimer(&m_nStepHoldMs);
    const BOOL continuous = (m_dwTrick & MTB_FASTSEARCH) != 0;
    const BOOL paused = (m.m_dwOptions & (continuous ? MMO_FASTSEARCHPAUSE : MMO_STEPSEARCHPAUSE)) != 0;
    // A forward search starts the new file at 0, a backward one a small step before its end; for
    // example, length 120 with small step 5 gives 115, and a length of 5 or less gives 0.
    m_nSearchPos = m_nSearchDir ? 0 : (m.m_nLength > m_nSmallStep ? m.m_nLength - m_nSmallStep : 0);
    // The pause options keep the file paused; with the video hidden, the model's held pause
    // decides; otherwise it plays.
    if (paused)
        m.m_nPreState = MMS_PAUSED;
    else if (m.IsVideoHidden())
        m.m_nPreState = m.m_bHeldPaused ? MMS_PAUSED : 0;
    else
        m.m_nPreState = 0;
    // Start and resume positions are both set to the search position so that StartPrepared begins
    // there.
    m.m_nStartPos = m.m_nResumePos = m_nSearchPos;
    m.StartPrepared(FALSE);
    m.Notify(MMN_SEARCHPOS, m_nSearchPos);
    // A continuous search re-arms its step timer; a paused step search runs no timer.
    if (continuous)
        StartTimer(&m_nSearchStepMs, MTT_SEARCHSTEP);
    else if (!paused)
        StartTimer(&m_nStepHoldMs, MTT_STEPHOLD);
}

void MediaTrickPlay::SearchSeeked(int second)
{
    if (m_dwTrick & MTB_FASTSEARCH) {
        // Only a continuous search follows a seek: the next tick steps from the new second.
        m_nSearchPos = second;
        StartTimer(&m_nSearchStepMs, MTT_SEARCHSTEP);
    }
}

// ---------------------------------------------------------------------------
// Searching within a file.

BOOL MediaTrickPlay::SearchStep(int direction)
{
    if (Refused())
        return FALSE;
    // A step search is begun only when none runs; BeginFastSearch ends a continuous search first.
    if (!(m_dwTrick & MTB_STEPSEARCH) && !BeginFastSearch(FALSE, direction))
        return FALSE;
    return FastSearchStep(FALSE, direction, TRUE);
}

BOOL MediaTrickPlay::FastSearch(int direction)
{
    if (Refused())
        return FALSE;
    if (!(m_dwTrick & MTB_FASTSEARCH) && !BeginFastSearch(TRUE, direction))
        return FALSE;
    return FastSearchStep(TRUE, direction, TRUE);
}

BOOL MediaTrickPlay::BeginFastSearch(BOOL continuous, int direction)
{
    // A search does not interrupt a running target scan or skip (MTB_SCANORSKIP); it also needs a
    // player, a non-idle state and a current target.
    if (!m_model.m_pPlayer || m_model.m_nState == MMS_IDLE || !m_model.m_targets.HasCurrentIndex()
        || (m_dwTrick & MTB_SCANORSKIP))
        return FALSE;
    const DWORD bit = continuous ? MTB_FASTSEARCH : MTB_STEPSEARCH;
    // Every other mode ends first, each with its notice, so a step search ends a continuous one
    // and the reverse.
    EndTrickBits(MTB_ALL & ~bit);
    m_dwTrick |= bit;
    if (continuous && (m_model.m_dwOptions & MMO_FASTSEARCHPAUSE))
        m_model.Pause(FALSE);
    // The search starts from the player's raw position; the start position -1 and resume 0 clear
    // any earlier start request.
    m_nSearchPos = m_model.GetRawPosition();
    m_model.m_nPreState = 0;
    m_model.m_nStartPos = -1;
    m_model.m_nResumePos = 0;
    m_nSearchDir = direction;
    m_nSearchRepeat = 0;
    m_model.Notify(MMN_SEARCHBEGIN, continuous ? 1 : 0);
    return TRUE;
}

// Moves to another target where the search runs past an end of the file;
// answers whether it prepared one (else the step seeks).
BOOL MediaTrickPlay::SearchMove(BOOL continuous, BOOL forward)
{
    // Idle: back moves to the previous target, forward only prepares the current one. Playing or
    // paused: forward moves within a small step of the end (length 120, step 5, position 115 or
    // more), back moves at 0. Ended: forward moves, back prepares the current one.
    BOOL move = FALSE, prepareOnly = FALSE;
    switch (m_model.m_nState) {
    case MMS_IDLE:
        move = !forward;
        prepareOnly = forward;
        break;
    case MMS_PLAYING:
    case MMS_PAUSED:
        move = forward ? m_nSearchPos >= m_model.m_nLength - m_nSmallStep : m_nSearchPos <= 0;
        break;
    case MMS_ENDED:
        move = forward;
        prepareOnly = !forward;
        break;
    default:
        break;
    }
    // When no target lies that way, the answer is FALSE and the step seeks, clamped, within the
    // current file.
    if (move && !(forward ? m_model.m_targets.MoveNext(FALSE) : m_model.m_targets.MovePrev(FALSE)))
        return FALSE;
    if (!move && !prepareOnly)
        return FALSE;
    // Forward, the next file starts at 0; backward, SearchOpened later places the position near
    // the end.
    if (forward)
        m_nSearchPos = 0;
    // The mode's timer stops while the file prepares; SearchOpened starts it again.
    if (continuous)
        KillTimer(&m_nSearchStepMs);
    else if (!(m_model.m_dwOptions & MMO_STEPSEARCHPAUSE))
        KillTimer(&m_nStepHoldMs);
    m_model.BridgePrepare();
    return TRUE;
}

BOOL MediaTrickPlay::FastSearchStep(BOOL continuous, int direction, BOOL notify)
{
    // The first kSearchRepeatsBeforeLargeStep steps in one direction use the small step, later
    // ones the large step (defaults 5 and 10); AfterSearchStep counts the repeats.
    const int step = m_nSearchRepeat < kSearchRepeatsBeforeLargeStep ? m_nSmallStep : m_nLargeStep;
    const BOOL forward = direction != 0;
    if (!SearchMove(continuous, forward)) {
        // The target second is clamped to 0..length; for example, 117 + 5 with length 120 gives
        // 120, and 3 - 5 gives 0.
        int second = forward ? m_nSearchPos + step : m_nSearchPos - step;
        if (second > m_model.m_nLength)
            second = m_model.m_nLength;
        if (second < 0)
            second = 0;
        m_nSearchPos = second;
        // A paused step search mutes around the seek and unmutes afterwards only if the model is
        // playing.
        const BOOL mute = !continuous && (m_model.m_dwOptions & MMO_STEPSEARCHPAUSE);
        if (mute)
            m_model.MuteAround(TRUE);
        m_model.SeekPlayer(second);
        if (mute && m_model.m_nState == MMS_PLAYING)
            m_model.MuteAround(FALSE);
        // With the tick position option, the position clock restarts from the new second.
        if (m_model.m_dwOptions & MMO_TICKPOSITION) {
            m_model.m_nTickBase = second;
            m_model.m_dwTick = 0;
        }
        // A step search ends after its seek, so the next SearchStep begins a new one.
        if (continuous)
            StartTimer(&m_nSearchStepMs, MTT_SEARCHSTEP);
        else
            EndTrickBits(MTB_STEPSEARCH);
        if (notify)
            m_model.Notify(MMN_SEARCHPOS, m_nSearchPos);
    }
    // This runs also when a move prepared another file, so direction changes are still recorded.
    AfterSearchStep(direction, notify);
    return TRUE;
}

void MediaTrickPlay::AfterSearchStep(int direction, BOOL notify)
{
    // The same direction counts one more repeat; a new direction resets the count, stores the
    // direction and posts MMN_SEARCHDIR (1 for a continuous search).
    if ((direction != 0) == (m_nSearchDir != 0)) {
        ++m_nSearchRepeat;
        return;
    }
    m_nSearchRepeat = 0;
    m_nSearchDir = direction;
    if (notify)
        m_model.Notify(MMN_SEARCHDIR, (m_dwTrick & MTB_FASTSEARCH) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Moving through the targets.

BOOL MediaTrickPlay::MoveForScan(BOOL forward)
{
    return forward ? m_model.m_targets.MoveNext(FALSE) : m_model.m_targets.MovePrev(FALSE);
}

BOOL MediaTrickPlay::StartTargetScan(BOOL forward)
{
    // A target scan needs a player, at least two targets and a target in that direction.
    if (Refused() || !m_model.m_pPlayer || m_model.m_targets.TargetCount() < 2
        || (forward ? m_model.m_targets.GetNextIndex() : m_model.m_targets.GetPrevIndex()) < 0)
        return FALSE;
    // A target scan already running is not ended, so a second call only turns the direction and
    // keeps the start state it reset.
    EndTrickBits(MTB_ALL & ~(MTB_AUTOSTEP | MTB_TARGETSCAN));
    if (!(m_dwTrick & MTB_TARGETSCAN)) {
        m_dwTrick |= MTB_TARGETSCAN;
        m_model.m_nPreState = 0;
        m_model.m_nStartPos = -1;
        m_model.m_nResumePos = 0;
    }
    m_nSkipDir = forward ? 1 : 0;
    MoveForScan(forward);
    // Each call restarts the interval; the tick hands over to the model's TargetScanTimerStep.
    StartTimer(&m_nTargetScanMs, MTT_TARGETSCAN);
    m_model.Notify(MMN_SCANMOVE, m_model.m_targets.GetCurrentIndex());
    return TRUE;
}

BOOL MediaTrickPlay::SkipStep(BOOL forward)
{
    // The checks and the begin notice apply only at the start; later calls and the timer's ticks
    // only move.
    if (!(m_dwTrick & MTB_SKIP)) {
        if (Refused() || !m_model.m_pPlayer || m_model.m_targets.TargetCount() < 2
            || (forward ? m_model.m_targets.GetNextIndex() : m_model.m_targets.GetPrevIndex()) < 0)
            return FALSE;
        EndTrickBits(MTB_ALL & ~MTB_SKIP);
        m_dwTrick |= MTB_SKIP;
        m_model.m_nPreState = 0;
        m_model.m_nResumePos = 0;
        m_model.m_nStartPos = -1;
        StartTimer(&m_nSkipMs, MTT_SKIP);
        m_nSkipDir = forward ? 1 : 0;
        m_model.Notify(MMN_SKIPBEGIN, m_model.m_targets.GetCurrentIndex());
    }
    const int old = m_model.m_targets.GetCurrentIndex();
    MoveForScan(forward);
    if (m_model.m_targets.GetCurrentIndex() != old)
        m_model.Notify(MMN_SCANMOVE, m_model.m_targets.GetCurrentIndex());
    // At an end of the targets the index stays, no MMN_SCANMOVE is posted and the answer is FALSE.
    return m_model.m_targets.GetCurrentIndex() != old;
}

BOOL MediaTrickPlay::StartListScan(BOOL forward)
{
    if (Refused())
        return FALSE;
    if (!(m_dwTrick & MTB_LISTSCAN)) {
        // The first step goes from the current target; when there is none, the current index is
        // remembered and the scan does not start.
        const int next = m_model.m_targets.NextIndexInRange(forward, m_model.m_targets.GetCurrentIndex());
        if (next < 0) {
            m_nListScanIndex = m_model.m_targets.GetCurrentIndex();
            return FALSE;
        }
        m_dwTrick |= MTB_LISTSCAN;
        m_nListScanIndex = next;
        m_model.Notify(MMN_LISTSCANBEGIN, next);
    } else {
        const int next = m_model.m_targets.NextIndexInRange(forward, m_nListScanIndex);
        if (next < 0)
            return FALSE;
        m_nListScanIndex = next;
        m_model.Notify(MMN_LISTSCANSTEP, next);
    }
    StartTimer(&m_nListScanMs, MTT_LISTSCAN);
    return TRUE;
}

void MediaTrickPlay::EndListScan(BOOL take)
{
    KillTimer(&m_nListScanMs);
    m_dwTrick &= ~MTB_LISTSCAN;
    // An untaken end posts -1 and leaves the current target alone.
    if (!take) {
        m_model.Notify(MMN_LISTSCANEND, -1);
        return;
    }
    m_model.Notify(MMN_LISTSCANEND, m_nListScanIndex);
    // Nothing more happens when the highlight is already current or lies outside the targets.
    if (m_nListScanIndex == m_model.m_targets.GetCurrentIndex() || m_nListScanIndex < 0
        || m_nListScanIndex >= m_model.m_targets.TargetCount())
        return;
    // Playback stops, the highlighted target becomes current, and TargetScanTimerStep starts it.
    m_model.Stop();
    m_model.m_targets.MoveCurrentTo(m_nListScanIndex, TRUE);
    m_model.TargetScanTimerStep();
}

// ---------------------------------------------------------------------------
// Automatic stepping: the first seconds of each target.

BOOL MediaTrickPlay::AutoStep(BOOL forward)
{
    if (!m_model.m_targets.HasCurrentIndex() || !m_model.m_pPlayer)
        return FALSE;
    BOOL changed = FALSE;
    if (!(m_dwTrick & MTB_AUTOSTEP)) {
        // The first call ends every trick mode through the model and then arms the auto-step
        // timer.
        m_model.EndAllTrickModes();
        m_dwTrick |= MTB_AUTOSTEP;
        m_model.Notify(MMN_AUTOSTEPBEGIN, m_model.m_targets.GetCurrentIndex());
        m_nAutoStepDir = forward ? 1 : 0;
        StartTimer(&m_nAutoStepMs, MTT_AUTOSTEP);
    } else if ((m_nAutoStepDir != 0) != (forward != 0)) {
        changed = TRUE;
        m_nAutoStepDir = forward ? 1 : 0;
    }
    const int position = m_model.GetRawPosition();
    // Within the intro seconds the target keeps playing; for example, with 10 intro seconds, a
    // position of 4 only resumes play, and a tick at 12 moves on.
    if (!changed && position < m_nIntroSeconds) {
        if (m_model.m_nState != MMS_PLAYING && m_model.m_nState != MMS_PREPARING)
            m_model.Play();
        return FALSE;
    }
    m_model.Deliver(MME_AUTOSTEP, position);
    const int next = m_model.m_targets.NextIndexInRange(forward, m_model.m_targets.GetCurrentIndex());
    // With no other target in range, the current one restarts from 0.
    if (next < 0 || next == m_model.m_targets.GetCurrentIndex()) {
        m_model.SeekPlayer(0);
        return FALSE;
    }
    m_model.m_targets.MoveCurrentTo(next, FALSE);
    m_model.Notify(MMN_AUTOSTEPMOVE, next);
    // The start state is cleared so the new target prepares from its beginning; BridgePrepare's
    // answer is returned.
    m_model.m_nStartPos = -1;
    m_model.m_nResumePos = 0;
    m_model.m_nPreState = 0;
    return m_model.BridgePrepare();
}
