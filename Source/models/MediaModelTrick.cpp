// Trick play of the media model: step search and continuous search within a
// file, the target scan (moves through the targets and prepares only the
// one it stops at), the skip, the list scan (a highlight moves through the
// list) and automatic stepping (an intro scan). Each mode is a trick bit
// with a timer of its own; starting one ends the others.
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"
#include "platform/base/Clock.h"

// ---------------------------------------------------------------------------
// Timers and the end of the modes.

BOOL MMediaModel::StartTrickTimer(int* interval, int ms)
{
    *interval = ms;
    // The address of the interval field serves as the kernel timer id. That is how TrickTimerFired
    // tells the six modes' timers apart. The interval is stored in that field before the timer is
    // set.
    return IxGetKernel()->SetTimer(this, IxTimerId(interval), ms);
}

void MMediaModel::KillTrickTimer(int* interval)
{
    // The timer is killed by the same address-based id. The stored interval stays as it was.
    IxGetKernel()->KillTimer(this, IxTimerId(interval));
}

BOOL MMediaModel::TrickRefused() const
{
    // Every trick mode is refused while IsVideoHidden holds, the same test the scan poll makes
    // before it starts a target.
    return IsVideoHidden();
}

void MMediaModel::EndTrickBits(DWORD mask)
{
    // Only bits that are both set and in the mask end. Each of them kills its own timer. Skip,
    // fast search and auto-step send their end notices. Target scan and step search end without
    // one. The list scan goes through EndListScan(FALSE), which clears its own bit and sends
    // MMN_LISTSCANEND with -1.
    const DWORD ending = m_dwTrick & mask;
    if (ending & MTB_TARGETSCAN) {
        m_dwTrick &= ~MTB_TARGETSCAN;
        KillTrickTimer(&m_nTargetScanMs);
    }
    if (ending & MTB_SKIP) {
        m_dwTrick &= ~MTB_SKIP;
        KillTrickTimer(&m_nSkipMs);
        Notify(MMN_SKIPEND, m_nCurrent);
    }
    if (ending & MTB_LISTSCAN)
        EndListScan(FALSE);
    if (ending & MTB_STEPSEARCH) {
        m_dwTrick &= ~MTB_STEPSEARCH;
        KillTrickTimer(&m_nStepHoldMs);
    }
    if (ending & MTB_FASTSEARCH) {
        m_dwTrick &= ~MTB_FASTSEARCH;
        KillTrickTimer(&m_nSearchStepMs);
        // The 1 matches the continuous flag that MMN_SEARCHBEGIN carries for fast search.
        Notify(MMN_SEARCHEND, 1);
    }
    if (ending & MTB_AUTOSTEP) {
        m_dwTrick &= ~MTB_AUTOSTEP;
        KillTrickTimer(&m_nAutoStepMs);
        Notify(MMN_AUTOSTEPEND, 0);
    }
}

void MMediaModel::EndAllTrickModes()
{
    EndTrickBits(MTB_ALL);
}

BOOL MMediaModel::EndTrickMode()
{
    if (!m_pPlayer)
        return FALSE;
    // During a target scan or a skip, the call leaves the mode running and answers TRUE.
    if (m_dwTrick & MTB_SCANORSKIP)
        return TRUE;
    // This is read before EndAllTrickModes clears the bits. A search that runs with its pause
    // option set leaves the player as it is and only sends MMN_PAUSED. Any other case goes through
    // Pause(TRUE).
    const BOOL pausedSearch = ((m_dwTrick & MTB_STEPSEARCH) && (m_dwOptions & MMO_STEPSEARCHPAUSE))
        || ((m_dwTrick & MTB_FASTSEARCH) && (m_dwOptions & MMO_FASTSEARCHPAUSE));
    EndAllTrickModes();
    if (pausedSearch) {
        Notify(MMN_PAUSED, m_nCurrent);
        return TRUE;
    }
    return Pause(TRUE);
}

BOOL MMediaModel::TrickTimerFired(UINT_PTR id)
{
    // Each id is the address of one interval field, so this one chain dispatches all six mode
    // timers. FALSE lets the caller try its other timers.
    if (id == IxTimerId(&m_nTargetScanMs)) {
        TargetScanTimerStep();
    } else if (id == IxTimerId(&m_nSkipMs)) {
        // m_nSkipDir is 1 for forward and 0 for backward. StartTargetScan shares it.
        SkipStep(m_nSkipDir != 0);
    } else if (id == IxTimerId(&m_nListScanMs)) {
        // When the list-scan timer runs out, the scan ends without taking the highlighted index.
        EndListScan(FALSE);
    } else if (id == IxTimerId(&m_nStepHoldMs)) {
        EndTrickBits(MTB_STEPSEARCH);
    } else if (id == IxTimerId(&m_nSearchStepMs)) {
        // A continuous search only steps while the state is MMS_PLAYING or later. Otherwise no
        // step is taken and nothing re-arms the timer here.
        if (m_nState >= MMS_PLAYING)
            FastSearchStep(TRUE, m_nSearchDir, TRUE);
    } else if (id == IxTimerId(&m_nAutoStepMs)) {
        AutoStep(m_nAutoStepDir != 0);
    } else {
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Searching within a file.

BOOL MMediaModel::SearchStep(int direction)
{
    if (TrickRefused())
        return FALSE;
    // The first press opens the session, which ends the other modes. The same press then takes its
    // first step.
    if (!(m_dwTrick & MTB_STEPSEARCH) && !BeginFastSearch(FALSE, direction))
        return FALSE;
    return FastSearchStep(FALSE, direction, TRUE);
}

BOOL MMediaModel::FastSearch(int direction)
{
    if (TrickRefused())
        return FALSE;
    if (!(m_dwTrick & MTB_FASTSEARCH) && !BeginFastSearch(TRUE, direction))
        return FALSE;
    return FastSearchStep(TRUE, direction, TRUE);
}

BOOL MMediaModel::BeginFastSearch(BOOL continuous, int direction)
{
    // A search needs a player, a state other than idle, a current target, and no target scan or
    // skip running.
    if (!m_pPlayer || m_nState == MMS_IDLE || m_nCurrent < 0 || (m_dwTrick & MTB_SCANORSKIP))
        return FALSE;
    const DWORD bit = continuous ? MTB_FASTSEARCH : MTB_STEPSEARCH;
    // The other modes end but the chosen bit survives. Going from step search to fast search
    // therefore ends the step search.
    EndTrickBits(MTB_ALL & ~bit);
    m_dwTrick |= bit;
    // Only a continuous search with MMO_FASTSEARCHPAUSE pauses the player, and it does so without
    // a notice.
    if (continuous && (m_dwOptions & MMO_FASTSEARCHPAUSE))
        Pause(FALSE);
    // The search keeps its own counter, starting from the raw position. The start, resume and
    // pre-state values are cleared so that nothing remembered carries into the search.
    m_nSearchPos = GetRawPosition();
    m_nPreState = 0;
    m_nStartPos = -1;
    m_nResumePos = 0;
    m_nSearchDir = direction;
    m_nSearchRepeat = 0;
    Notify(MMN_SEARCHBEGIN, continuous ? 1 : 0);
    return TRUE;
}

// Moves to another target where the search runs past an end of the file;
// answers whether it prepared one (else the step seeks).
BOOL MMediaModel::SearchMove(BOOL continuous, BOOL forward)
{
    // The choice depends on the state. Idle: backward moves to the previous target, forward only
    // prepares the current one. Playing or paused: a move happens only at an end, forward within
    // one small step of the length or backward at 0. For example, with length 300 and small step
    // 10, 290 moves on and 289 seeks to 299. Ended: forward moves to the next target, backward
    // prepares again. Any other state seeks.
    BOOL move = FALSE, prepareOnly = FALSE;
    switch (m_nState) {
    case MMS_IDLE:
        move = !forward;
        prepareOnly = forward;
        break;
    case MMS_PLAYING:
    case MMS_PAUSED:
        move = forward ? m_nSearchPos >= m_nLength - m_nSmallStep : m_nSearchPos <= 0;
        break;
    case MMS_ENDED:
        move = forward;
        prepareOnly = !forward;
        break;
    default:
        break;
    }
    // A failed move answers FALSE, so the caller seeks within the current file instead.
    if (move && !(forward ? MoveNext(FALSE) : MovePrev(FALSE)))
        return FALSE;
    if (!move && !prepareOnly)
        return FALSE;
    // A forward move starts the search at the new file's beginning. A backward move keeps
    // m_nSearchPos.
    if (forward)
        m_nSearchPos = 0;
    // The step timers stop while the new target is prepared. Step search keeps its hold timer when
    // MMO_STEPSEARCHPAUSE is set.
    if (continuous)
        KillTrickTimer(&m_nSearchStepMs);
    else if (!(m_dwOptions & MMO_STEPSEARCHPAUSE))
        KillTrickTimer(&m_nStepHoldMs);
    BridgePrepare();
    return TRUE;
}

BOOL MMediaModel::FastSearchStep(BOOL continuous, int direction, BOOL notify)
{
    // The first kSearchRepeatsBeforeLargeStep steps in one direction use the small step, and later
    // ones use the large step. A turn resets the count in AfterSearchStep.
    const int step = m_nSearchRepeat < kSearchRepeatsBeforeLargeStep ? m_nSmallStep : m_nLargeStep;
    const BOOL forward = direction != 0;
    if (!SearchMove(continuous, forward)) {
        // The result is clamped to 0..length. With length 120, position 115 and step 10, forward
        // gives 120. Position 5 going backward gives 0.
        int second = forward ? m_nSearchPos + step : m_nSearchPos - step;
        if (second > m_nLength)
            second = m_nLength;
        if (second < 0)
            second = 0;
        m_nSearchPos = second;
        // A step search with its pause option is muted around the seek. The sound comes back
        // afterwards only when the state is MMS_PLAYING.
        const BOOL mute = !continuous && (m_dwOptions & MMO_STEPSEARCHPAUSE);
        if (mute)
            MuteAround(TRUE);
        SeekPlayer(second);
        if (mute && m_nState == MMS_PLAYING)
            MuteAround(FALSE);
        // With tick-based positions, the tick base restarts at the sought second and the tick
        // count is cleared.
        if (m_dwOptions & MMO_TICKPOSITION) {
            m_nTickBase = second;
            m_dwTick = 0;
        }
        // A continuous search re-arms its timer after each step. A single step ends the step
        // search at once, which also kills its hold timer.
        if (continuous)
            StartTrickTimer(&m_nSearchStepMs, MTT_SEARCHSTEP);
        else
            EndTrickBits(MTB_STEPSEARCH);
        if (notify)
            Notify(MMN_SEARCHPOS, m_nSearchPos);
    }
    // This runs after target moves too, so those count as repeats of the direction.
    AfterSearchStep(direction, notify);
    return TRUE;
}

void MMediaModel::AfterSearchStep(int direction, BOOL notify)
{
    // A step in the same direction only raises the repeat count. A turn resets the count, records
    // the new direction and sends MMN_SEARCHDIR, with 1 for fast search.
    if ((direction != 0) == (m_nSearchDir != 0)) {
        ++m_nSearchRepeat;
        return;
    }
    m_nSearchRepeat = 0;
    m_nSearchDir = direction;
    if (notify)
        Notify(MMN_SEARCHDIR, (m_dwTrick & MTB_FASTSEARCH) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Moving through the targets.

BOOL MMediaModel::MoveForScan(BOOL forward)
{
    // The callers in this file judge the move by m_nCurrent, not by this result.
    return forward ? MoveNext(FALSE) : MovePrev(FALSE);
}

BOOL MMediaModel::StartTargetScan(BOOL forward)
{
    // A target scan needs at least two targets and a neighbour in the direction asked (m_nNext or
    // m_nPrev of 0 or more).
    if (TrickRefused() || !m_pPlayer || m_arrTargets.Count() < 2 || (forward ? m_nNext : m_nPrev) < 0)
        return FALSE;
    // Auto-step and a running target scan survive. A repeated call only moves on and restarts the
    // timer, and keeps the values cleared by the first call.
    EndTrickBits(MTB_ALL & ~(MTB_AUTOSTEP | MTB_TARGETSCAN));
    if (!(m_dwTrick & MTB_TARGETSCAN)) {
        m_dwTrick |= MTB_TARGETSCAN;
        m_nPreState = 0;
        m_nStartPos = -1;
        m_nResumePos = 0;
    }
    m_nSkipDir = forward ? 1 : 0;
    MoveForScan(forward);
    // Each call restarts the MTT_TARGETSCAN countdown. When it fires, TargetScanTimerStep runs for
    // the target the scan stopped at.
    StartTrickTimer(&m_nTargetScanMs, MTT_TARGETSCAN);
    Notify(MMN_SCANMOVE, m_nCurrent);
    return TRUE;
}

BOOL MMediaModel::SkipStep(BOOL forward)
{
    // The checks and the set-up run only on the first step. Later steps come from the skip timer
    // with the stored direction and only move.
    if (!(m_dwTrick & MTB_SKIP)) {
        if (TrickRefused() || !m_pPlayer || m_arrTargets.Count() < 2 || (forward ? m_nNext : m_nPrev) < 0)
            return FALSE;
        EndTrickBits(MTB_ALL & ~MTB_SKIP);
        m_dwTrick |= MTB_SKIP;
        m_nPreState = 0;
        m_nResumePos = 0;
        m_nStartPos = -1;
        StartTrickTimer(&m_nSkipMs, MTT_SKIP);
        m_nSkipDir = forward ? 1 : 0;
        Notify(MMN_SKIPBEGIN, m_nCurrent);
    }
    const int old = m_nCurrent;
    MoveForScan(forward);
    if (m_nCurrent != old)
        Notify(MMN_SCANMOVE, m_nCurrent);
    // FALSE when the move left the current target unchanged, for example at a list end without a
    // neighbour.
    return m_nCurrent != old;
}

BOOL MMediaModel::StartListScan(BOOL forward)
{
    if (TrickRefused())
        return FALSE;
    if (!(m_dwTrick & MTB_LISTSCAN)) {
        // The first call steps from the current target, and later calls step from the highlight.
        // If the first call finds no neighbour, the highlight is set to the current target and no
        // scan starts.
        const int next = NextIndexInRange(forward, m_nCurrent);
        if (next < 0) {
            m_nListScanIndex = m_nCurrent;
            return FALSE;
        }
        m_dwTrick |= MTB_LISTSCAN;
        m_nListScanIndex = next;
        Notify(MMN_LISTSCANBEGIN, next);
    } else {
        const int next = NextIndexInRange(forward, m_nListScanIndex);
        if (next < 0)
            return FALSE;
        m_nListScanIndex = next;
        Notify(MMN_LISTSCANSTEP, next);
    }
    // Each step restarts the timer. When it fires, the scan ends without taking the highlight.
    StartTrickTimer(&m_nListScanMs, MTT_LISTSCAN);
    return TRUE;
}

void MMediaModel::EndListScan(BOOL take)
{
    // The bit is cleared here, which is why EndTrickBits leaves it to this method.
    KillTrickTimer(&m_nListScanMs);
    m_dwTrick &= ~MTB_LISTSCAN;
    if (!take) {
        Notify(MMN_LISTSCANEND, -1);
        return;
    }
    Notify(MMN_LISTSCANEND, m_nListScanIndex);
    // Taking the current target, or an index outside the list, does nothing beyond the end notice.
    if (m_nListScanIndex == m_nCurrent || m_nListScanIndex < 0 || m_nListScanIndex >= m_arrTargets.Count())
        return;
    // The playing file stops first. The highlighted index then becomes current and its neighbours
    // are recomputed before TargetScanTimerStep runs.
    Stop();
    m_nCurrent = m_nListScanIndex;
    RefreshNeighbours();
    TargetScanTimerStep();
}

// ---------------------------------------------------------------------------
// Automatic stepping: the first seconds of each target.

BOOL MMediaModel::AutoStep(BOOL forward)
{
    if (m_nCurrent < 0 || !m_pPlayer)
        return FALSE;
    BOOL changed = FALSE;
    // The first call ends every other mode, sends the begin notice and starts the timer. A later
    // call in the other direction marks a change, which moves at once.
    if (!(m_dwTrick & MTB_AUTOSTEP)) {
        EndAllTrickModes();
        m_dwTrick |= MTB_AUTOSTEP;
        Notify(MMN_AUTOSTEPBEGIN, m_nCurrent);
        m_nAutoStepDir = forward ? 1 : 0;
        StartTrickTimer(&m_nAutoStepMs, MTT_AUTOSTEP);
    } else if ((m_nAutoStepDir != 0) != (forward != 0)) {
        changed = TRUE;
        m_nAutoStepDir = forward ? 1 : 0;
    }
    const int position = GetRawPosition();
    // Within the intro seconds and without a turn, the call only makes sure playback runs. With an
    // intro of 10, position 4 plays on and position 10 moves to the next target.
    if (!changed && position < m_nIntroSeconds) {
        if (m_nState != MMS_PLAYING && m_nState != MMS_PREPARING)
            Play();
        return FALSE;
    }
    // MME_AUTOSTEP carries the position reached before leaving the file.
    Deliver(MME_AUTOSTEP, position);
    const int next = NextIndexInRange(forward, m_nCurrent);
    // With no other target in range, the same file restarts at 0 instead.
    if (next < 0 || next == m_nCurrent) {
        SeekPlayer(0);
        return FALSE;
    }
    m_nCurrent = next;
    RefreshNeighboursFrom(FALSE);
    Notify(MMN_AUTOSTEPMOVE, next);
    // The next target is prepared from its beginning, with no remembered start or pause.
    m_nStartPos = -1;
    m_nResumePos = 0;
    m_nPreState = 0;
    return BridgePrepare();
}
