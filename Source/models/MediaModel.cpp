/*
 * Runs one media model's playback over its player as a state machine, driven by the kernel's
 * timers and actions. BridgePrepare opens the current target. The player's Opened report then
 * leads through Opened and StartPrepared to PlayFrom and StartPlayer, and the Complete report
 * leads through EndOfFile to AdvanceAtEnd. m_nState is the live state, m_nPreState the state to
 * enter once the file is prepared, and m_nStartPos and m_nResumePos the pending and remembered
 * seconds. TakeSource and ReleaseSource bracket a session: the first take loads the last status,
 * and the release saves it and closes the player.
 */
#include "Source/models/MediaModel.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/core/WeakRef.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/media/IxCaptionStore.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/PlayMark.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"

#include <cstdlib>

namespace {

// Reasons of the video window handed to the player.
enum : int {
    // Passed as the reason to m_video.Apply through ApplyVideoWindow; only VWR_OPENED may place a
    // shown picture while the file is still preparing.
    VWR_TAKEN = 0,
    VWR_RELEASED = 1,
    VWR_OPENED = 3,
    VWR_HOLDPAUSED = 4,
    VWR_HOLDEND = 8,
};

// Visibility of the video plane handed to the player.
enum : int {
    // ApplyVideoWindow picks VWV_SHOW when the model has video and holds a video zone, VWV_HIDE
    // when it has video but holds none, and VWV_NOVIDEO otherwise.
    VWV_SHOW = 0,
    VWV_HIDE = 1,
    VWV_NOVIDEO = 2,
};

// The level StartPrepared gives the player when no model center exists to supply one.
constexpr int kPlayerFullLevel = 10000;
// Converts tick milliseconds to whole seconds in GetRawPosition; integer division drops the
// remainder, so 2500 ms adds 2 seconds.
constexpr int kMediaModelMsPerSecond = 1000;

// The ids of the kernel's subscriptions besides the model's own.
constexpr int kSubscribed[]
    = {devices::kPlayerReportId, devices::kPlayerGraphEvent, MMA_SCAN, MMA_STORAGECHECK, MMA_CLEANUP};

} // namespace

// Subscribing to the model's own id and each id of kSubscribed is what routes player reports,
// graph events, scan reports and cleanup to ActionIsInvoked; with no kernel nothing is subscribed.
MMediaModel::MMediaModel(int modelId, devices::IxPlayer* player, const LPCWSTR* extensions, int count)
    : MediaTreeModel(modelId, extensions, count), m_pPlayer(player)
{
    if (IxKernel* kernel = IxGetKernel()) {
        kernel->Subscribe(modelId, this);
        for (int id : kSubscribed)
            kernel->Subscribe(id, this);
    }
}

// Ends the storage scan first, waiting up to kScanEndWaitMs, before the subscriptions go. The
// model deletes the player it was given, so it owns it.
MMediaModel::~MMediaModel()
{
    m_storages.EndScan(FALSE, kScanEndWaitMs);
    if (IxKernel* kernel = IxGetKernel()) {
        IxKillTimer(this, 0);
        kernel->Unsubscribe(m_nModelId, this);
        for (int id : kSubscribed)
            kernel->Unsubscribe(id, this);
    }
    delete m_pPlayer;
}

// ---------------------------------------------------------------------------
// The kernel's entries.

LRESULT MMediaModel::MessageIsInvoked(int message, LPARAM parameter)
{
    // Only timers are handled; returning 1 marks a timer as consumed.
    if (message != IXEV_TIMER)
        return 0;
    const auto id = static_cast<UINT_PTR>(parameter);
    // The position timer's id is keyed by the address of m_nPosInterval; it posts unforced, so an
    // unchanged second is not saved again.
    if (id == IxTimerId(&m_nPosInterval)) {
        if (m_nState == MMS_PLAYING)
            PostPosition(GetRawPosition(), FALSE);
        return 1;
    }
    // The moment timer is one-shot only once it counts: it is killed only while playing, so while
    // paused it keeps firing until playback resumes.
    if (id == IxTimerId(&CPlayMark::kMomentMs)) {
        // The file has played a moment; paused, it is looked at again later.
        if (m_nState == MMS_PLAYING) {
            IxKillTimer(this, id);
            CPlayMark::Played();
        }
        return 1;
    }
    // Any other timer is offered to the overlay, the storages and the trick modes in that order,
    // and the first that claims it stops the search.
    return m_overlay.TimerFired(id) || m_storages.ScanTimerFired(id) || m_trick.TimerFired(id) ? 1 : 0;
}

int MMediaModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The parameter is a weak reference to the reporting player, so a report from another model's
    // player is left alone. While stopped, a report is taken but not acted on.
    if (code == devices::kPlayerReportId) {
        if (!m_pPlayer || IxWeakRef<devices::IxPlayer>::Adopt(param).Get() != m_pPlayer)
            return 0;
        if (m_nState != MMS_STOPPED)
            PlayerReport(kind);
        return 1;
    }
    if (code == devices::kPlayerGraphEvent) {
        // Every model's player looks; each takes only its own graph's events.
        if (m_pPlayer)
            m_pPlayer->MessageIsInvoked(kind);
        return 0;
    }
    // Cleanup is passed to the hook, which does nothing at this level.
    if (code == MMA_CLEANUP) {
        CleanupHook(param);
        return 0;
    }
    if (code == MMA_SCAN)
        return m_storages.ScanReport(kind, param);
    // Notices on the model's own id matter only while it holds a source. A gone notice rebuilds
    // the exclusions around revalidating the current target; a scanned notice only revalidates.
    if (code == m_nModelId) {
        if ((m_dwStatus & MMSB_HOLDSANY) && kind == MTN_GONE) {
            RefreshExclusions();
            m_targets.RevalidateCurrent();
            ClearExclusions();
        } else if ((m_dwStatus & MMSB_HOLDSANY) && kind == MTN_SCANNED) {
            m_targets.RevalidateCurrent();
        }
        return 0;
    }
    return MediaTreeModel::ActionIsInvoked(code, kind, param);
}

void MMediaModel::PlayerReport(int kind)
{
    // Complete and HookComplete both reach EndOfFile, which tells them apart by the kind passed
    // on.
    switch (static_cast<devices::PlayerReport>(kind)) {
    case devices::PlayerReport::Failure:
        StopOnError();
        break;
    case devices::PlayerReport::Opened:
        Opened();
        break;
    case devices::PlayerReport::Complete:
    case devices::PlayerReport::HookComplete:
        EndOfFile(kind);
        break;
    case devices::PlayerReport::Running:
        m_overlay.VideoShown();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Helpers.

BOOL MMediaModel::IsVideoHidden() const
{
    // Hidden needs a model center whose hide count is non-zero and a model with video; Play, Pause
    // and StartPrepared then keep the model paused instead of playing.
    IxModelCenter* center = IxModelCenter::GetInstance();
    return center && center->Sources().GetHideVideoCount() != 0 && m_video.HasVideo();
}

BOOL MMediaModel::HoldsAudio() const
{
    return (m_dwStatus & MSB_AUDIO0) != 0;
}

// Mute is touched only while the model holds the first audio zone. It is set before opening,
// pausing, seeking and stopping, and cleared once the player starts.
void MMediaModel::MuteAround(BOOL on)
{
    if (!HoldsAudio())
        return;
    if (on)
        MuteSet(TRUE);
    else
        MuteClear(TRUE);
}

// Both the model id and the event are cut to WORD for the broadcast.
void MMediaModel::Deliver(int event, LPARAM value) const
{
    IxBroadcast(static_cast<WORD>(m_nModelId), static_cast<WORD>(event), value);
}

// ---------------------------------------------------------------------------
// Hooks with nothing to do here.

void MMediaModel::CleanupHook(LPARAM) {}

// The base keeps no last status; derived models override the load and the save.
void MMediaModel::LoadLastStatus(int, BOOL) {}

void MMediaModel::SaveLastStatus(int, DWORD) {}

BOOL MMediaModel::VideoSizeHook(int, int)
{
    return TRUE;
}

BOOL MMediaModel::StreamNameHook(const IxString&)
{
    return TRUE;
}

// ---------------------------------------------------------------------------
// Prepare, opened, start.

BOOL MMediaModel::BridgePrepare()
{
    // Stopping first (with its stopped event) and resetting the subtitle offset leaves a clean
    // idle state whatever happens next.
    StopPlayback(TRUE);
    m_nState = MMS_IDLE;
    m_subtitles.ResetOffset();
    const IxString target = m_targets.GetCurrentTargetName();
    // With no target or no player, the model stays idle and nothing is notified.
    if (target.IsEmpty() || !m_pPlayer) {
        NKDbgPrintfW(
            u"[MMediaModel] BridgePrepare() : the target file is empty, index=[%d], pos=[%d], pre-state=[%d], at "
            u"[%ld]\r\n",
            m_targets.GetCurrentIndex(), m_nStartPos, m_nPreState, GetTickCount());
        return FALSE;
    }
    NKDbgPrintfW(u"[MMediaModel] BridgePrepare() : file=[%s], index=[%d], pos=[%d], pre-state=[%d], at [%ld]\r\n",
                 target.Text(), m_targets.GetCurrentIndex(), m_nStartPos, m_nPreState, GetTickCount());
    // A tick base of -1 lets StartPlayer set it to 0 on the first start; the length stays 0 until
    // Opened reads it.
    m_nTickBase = -1;
    m_nLength = 0;
    m_dwStatus &= ~MMSB_VIDEOSHOWN;
    // A target that is gone from the storage stops the model, drops the pending start and reports
    // MMR_MISSING.
    if (!FileExists(target.Text())) {
        NKDbgPrintfW(u"[MMediaModel] BridgePrepare() : the target file is NOT exist, file=[%s], index=[%d], pos=[%d], "
                     u"pre-state=[%d], at [%ld]\r\n",
                     target.Text(), m_targets.GetCurrentIndex(), m_nStartPos, m_nPreState, GetTickCount());
        m_nState = MMS_STOPPED;
        m_nStartPos = -1;
        m_nResumePos = 0;
        Notify(MMN_FAILED, MMR_MISSING);
        return FALSE;
    }
    if (!CPlayMark::Start(target.Text())) {
        // The file ended the unit while it played: the next one plays.
        const int skipped = m_targets.GetCurrentIndex();
        m_nState = MMS_STOPPED;
        m_nStartPos = -1;
        m_nResumePos = 0;
        if (m_targets.TargetCount() > 1 && m_targets.MoveNext(FALSE) && m_targets.GetCurrentIndex() != skipped)
            return BridgePrepare();
        // No other file yet: while the scan goes on, the start waits for
        // the next file it finds.
        if (!m_storages.WaitPastSkipped(target))
            Notify(MMN_FAILED, MMR_PLAYERFAILED);
        return FALSE;
    }
    // The file's name, size and time are remembered before opening, and SaveLastStatus is called
    // with reason 1 and the size.
    const IxFileSizeTime sizeTime = IxGetFileSizeTime(target.Text());
    m_strRemembered = target;
    m_dwRememberedSize = sizeTime.dwSize;
    m_dwRememberedTime = sizeTime.dwTime;
    SaveLastStatus(1, sizeTime.dwSize);
    // PREPARING lasts until the player's Opened report. The open carries whether the model has
    // video, and any non-zero result is handled as a player failure.
    m_nState = MMS_PREPARING;
    Deliver(MME_PREPARING, m_targets.GetCurrentIndex());
    MuteAround(TRUE);
    const BOOL video = m_video.HasVideo();
    const int result = m_pPlayer->Open(target.Text(), 0, video);
    // Subtitles are dropped on each open and loaded for the new target only when MMO_SUBTITLES is
    // set.
    m_subtitles.Forget();
    if (result != 0) {
        StopOnError();
        return FALSE;
    }
    if (m_dwOptions & MMO_SUBTITLES)
        m_subtitles.LoadFor(m_targets.GetCurrentTargetName());
    // TRUE only means the open began; playback starts later from Opened.
    return TRUE;
}

void MMediaModel::StopOnError()
{
    StopPlayback(TRUE);
    m_nState = MMS_STOPPED;
    // The player's own error code is reported when it gives one; otherwise MMR_PLAYERFAILED is.
    const int error = m_pPlayer ? m_pPlayer->ErrorCode() : 0;
    Notify(MMN_FAILED, error ? error : MMR_PLAYERFAILED);
}

void MMediaModel::Opened()
{
    // An Opened report arriving after the model left PREPARING (for example after a stop) is
    // ignored.
    if (m_nState != MMS_PREPARING)
        return;
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->PollModels();
    m_nLength = m_pPlayer->GetLength();
    // A file whose length reads 0 is treated as a failed open.
    if (m_nLength == 0) {
        StopOnError();
        return;
    }
    if (m_video.HasVideo())
        ApplyVideoWindow(VWR_OPENED);
    // A rate other than 1.0 is applied again to each newly opened file.
    if (m_dRate != 1.0)
        m_pPlayer->SetRate(m_dRate);
    // Under a target scan or skip the file is only shown and left idle; under a search the trick
    // modes take over; otherwise playback starts. The pre-state is spent either way.
    if (m_trick.GetBits() & MTB_SCANORSKIP) {
        // The file is only shown, not played.
        m_nStartPos = -1;
        m_nState = MMS_IDLE;
        m_nResumePos = 0;
    } else if (!(m_trick.GetBits() & MTB_SEARCH)) {
        StartPrepared(TRUE);
    } else {
        m_trick.SearchOpened();
    }
    m_nPreState = 0;
}

void MMediaModel::StartPrepared(BOOL checkVideo)
{
    // Starting needs the model still preparing with a current target.
    if (m_nState != MMS_PREPARING || !m_targets.HasCurrentIndex())
        return;
    const IxString target = m_targets.GetCurrentTargetName();
    // Preparing starts over from the beginning of the current target.
    if (lstrcmpiW(m_pPlayer->Name().Text(), target.Text()) != 0) {
        // The player opened another file than the current target.
        m_nStartPos = -1;
        m_nResumePos = 0;
        BridgePrepare();
        return;
    }
    Notify(MMN_PREPARED, m_nLength);
    // Either video hook may refuse; the model then waits in MMS_HELD, from which Play starts at
    // m_nStartPos.
    if (m_video.HasVideo()) {
        IxString stream;
        m_pPlayer->GetCodecName(&stream);
        int width = 0, height = 0;
        if (checkVideo)
            m_pPlayer->GetVideoSize(&width, &height);
        if (!StreamNameHook(stream) || (checkVideo && !VideoSizeHook(width, height))) {
            m_nState = MMS_HELD;
            return;
        }
    }
    IxModelCenter* center = IxModelCenter::GetInstance();
    // If the player refuses the level, SetVolume gets -1.
    const int level = center ? center->GetPlayerLevel() : kPlayerFullLevel;
    SetVolume(m_pPlayer->SetVolume(level) ? level : -1);
    // Hidden video turns this start into a pause.
    if (IsVideoHidden())
        m_nPreState = MMS_PAUSED;
    // A paused start leaves the player unstarted and keeps the start second as the resume point.
    // The posted position is clamped, so a start of -1 posts 0.
    if (m_nPreState == MMS_PAUSED) {
        m_nState = MMS_PAUSED;
        Notify(MMN_PAUSED, m_targets.GetCurrentIndex());
        m_nResumePos = m_nStartPos;
        Notify(MMN_POSITION, m_nStartPos > 0 ? m_nStartPos : 0);
    } else {
        // Otherwise playback begins at the clamped start, and the pending start is consumed.
        PlayFrom(m_nStartPos > 0 ? m_nStartPos : 0);
        m_nStartPos = -1;
    }
    if (m_video.HasVideo() && (m_dwOptions & MMO_SHOWONPREPARE))
        m_overlay.VideoShown();
}

BOOL MMediaModel::StartPlayer(int start)
{
    // The state is set before the player is asked, and any non-zero Play result counts as failure.
    m_nState = MMS_PLAYING;
    if (m_pPlayer->Play(-1) != 0)
        return FALSE;
    // A start of 1 or more seeks there and becomes the tick base. Otherwise the base is kept, or
    // set to 0 if never set. Resuming with base 42 and start -1 then reads 42 plus the seconds
    // since m_dwTick.
    if (start >= 1) {
        m_pPlayer->Seek(start);
        m_nTickBase = start;
    } else if (m_nTickBase < 0) {
        m_nTickBase = 0;
    }
    m_dwTick = GetTickCount();
    // The post is forced so the resume point is saved at once.
    PostPosition(start >= 1 ? start : GetRawPosition(), TRUE);
    // The position timer runs only with a positive interval, and the moment timer only when
    // CPlayMark has marked the file.
    if (m_nPosInterval > 0)
        IxSetTimer(this, IxTimerId(&m_nPosInterval), m_nPosInterval);
    if (CPlayMark::IsMarked())
        IxSetTimer(this, IxTimerId(&CPlayMark::kMomentMs), CPlayMark::kMomentMs);
    MuteAround(FALSE);
    return TRUE;
}

BOOL MMediaModel::PlayFrom(int start)
{
    if (!StartPlayer(start))
        return FALSE;
    Notify(MMN_PLAYING, m_targets.GetCurrentIndex());
    return TRUE;
}

// ---------------------------------------------------------------------------
// Play, pause, stop.

BOOL MMediaModel::Play()
{
    // While video is hidden, Play only clears the held-pause flag and reports success without
    // playing.
    if (IsVideoHidden()) {
        m_bHeldPaused = FALSE;
        return TRUE;
    }
    // With nothing to play, any scan or skip is cleared and MMN_NOTHING is sent.
    if (!m_targets.HasCurrentIndex() || !m_pPlayer) {
        m_trick.ClearBits(MTB_SCANORSKIP);
        Notify(MMN_NOTHING, -1);
        return FALSE;
    }
    switch (m_nState) {
    // Clearing the pre-state makes StartPrepared play rather than pause once the file opens.
    case MMS_PREPARING:
        m_nPreState = 0;
        return TRUE;
    case MMS_HELD:
    // Held and paused states resume at the pending start, and SaveLastStatus is called with reason
    // 2.
    case MMS_PAUSED: {
        const int start = m_nStartPos;
        m_nStartPos = -1;
        const BOOL ok = PlayFrom(start);
        m_nPreState = MMS_PLAYING;
        SaveLastStatus(2, 0);
        return ok;
    }
    case MMS_PLAYING:
        return TRUE;
    // An ended file plays again from its start.
    case MMS_ENDED:
        m_pPlayer->Seek(0);
        return PlayFrom(-1);
    // Idle, stopped and any other state prepare the current target afresh.
    default:
        return BridgePrepare();
    }
}

void MMediaModel::EndAllTrickModes()
{
    m_trick.EndTrickBits(MTB_ALL);
}

BOOL MMediaModel::EndTrickMode()
{
    if (!m_pPlayer)
        return FALSE;
    // A scan or skip is left running.
    if (m_trick.GetBits() & MTB_SCANORSKIP)
        return TRUE;
    // Whether the search should end paused is read before EndAllTrickModes clears the bits it
    // depends on.
    const BOOL pausedSearch = ((m_trick.GetBits() & MTB_STEPSEARCH) && (m_dwOptions & MMO_STEPSEARCHPAUSE))
        || ((m_trick.GetBits() & MTB_FASTSEARCH) && (m_dwOptions & MMO_FASTSEARCHPAUSE));
    EndAllTrickModes();
    if (pausedSearch) {
        Notify(MMN_PAUSED, m_targets.GetCurrentIndex());
        return TRUE;
    }
    return Pause(TRUE);
}

BOOL MMediaModel::TargetScanTimerStep()
{
    // Without a scan or skip, a search set to end paused copies its position into the start and
    // resume points, so Play resumes there.
    if (!(m_trick.GetBits() & MTB_SCANORSKIP)) {
        const BOOL pausedSearch = ((m_trick.GetBits() & MTB_STEPSEARCH) && (m_dwOptions & MMO_STEPSEARCHPAUSE))
            || ((m_trick.GetBits() & MTB_FASTSEARCH) && (m_dwOptions & MMO_FASTSEARCHPAUSE));
        if (pausedSearch)
            m_nStartPos = m_nResumePos = m_trick.GetSearchPosition();
        EndAllTrickModes();
        return Play();
    }
    // After a scan or skip, the shown file is prepared from its beginning unless it is already
    // preparing.
    EndAllTrickModes();
    m_nPreState = 0;
    m_nStartPos = -1;
    m_nResumePos = 0;
    return m_nState == MMS_PREPARING ? TRUE : BridgePrepare();
}

BOOL MMediaModel::Pause(BOOL notify)
{
    BOOL paused = FALSE;
    // While preparing, pausing only sets the pre-state that StartPrepared obeys.
    if (m_nState == MMS_PREPARING) {
        m_nPreState = MMS_PAUSED;
        paused = TRUE;
    } else if (m_nState == MMS_PLAYING) {
        // The position is read before the state changes, since GetRawPosition depends on the
        // state. In tick mode it becomes the frozen base.
        const int position = GetRawPosition();
        m_nState = MMS_PAUSED;
        if (m_dwOptions & MMO_TICKPOSITION) {
            m_nTickBase = position;
            m_dwTick = 0;
        }
        PostPosition(position, TRUE);
        IxKillTimer(this, IxTimerId(&m_nPosInterval));
        MuteAround(TRUE);
        paused = m_pPlayer->Pause() == 0;
    }
    if (paused && notify)
        Notify(MMN_PAUSED, m_targets.GetCurrentIndex());
    // With video hidden, the pre-state stays paused only if the user had paused; otherwise a pause
    // is remembered. Each call saves with reason 2.
    if (IsVideoHidden())
        m_nPreState = m_bHeldPaused ? MMS_PAUSED : 0;
    else
        m_nPreState = MMS_PAUSED;
    SaveLastStatus(2, 0);
    // A model that was already paused also reports success.
    return paused || m_nState == MMS_PAUSED;
}

void MMediaModel::StopPlayback(BOOL notify)
{
    // Idle means already stopped, so a repeated stop does nothing more.
    if (m_nState == MMS_IDLE)
        return;
    // Both timers are killed before the state changes, so neither fires on an idle model.
    IxKillTimer(this, IxTimerId(&m_nPosInterval));
    IxKillTimer(this, IxTimerId(&CPlayMark::kMomentMs));
    m_nState = MMS_IDLE;
    m_dwStatus &= ~MMSB_VIDEOSHOWN;
    if (notify)
        Deliver(MME_STOPPED, m_targets.GetCurrentIndex());
    MuteAround(TRUE);
    if (m_pPlayer)
        m_pPlayer->Stop();
}

BOOL MMediaModel::StopStream()
{
    // Outside the states from MMS_PLAYING to one past MMS_PAUSED, or with no player, there is
    // nothing to ask and the stop may go ahead.
    if (m_nState < MMS_PLAYING || m_nState > MMS_PAUSED + 1 || !m_pPlayer)
        return TRUE;
    m_pPlayer->Pause();
    // A hook answer of 0 refuses the stop: playback resumes and Stop reports failure.
    if (m_pPlayer->AskHook(0, 0) == 0) {
        m_pPlayer->Play(-1);
        return FALSE;
    }
    return TRUE;
}

BOOL MMediaModel::Stop()
{
    if (!StopStream())
        return FALSE;
    StopPlayback(TRUE);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The end of a file.

void MMediaModel::EndOfFile(int kind)
{
    // Under a target scan or skip, the end of a shown file is ignored.
    if (m_trick.GetBits() & MTB_SCANORSKIP)
        return;
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->PollModels();
    IxKillTimer(this, IxTimerId(&m_nPosInterval));
    // Setting the tick base to the length makes a tick-mode position read the full length once
    // ended.
    m_nTickBase = m_nLength;
    m_dwTick = 0;
    m_nState = MMS_ENDED;
    CPlayMark::Played();
    Notify(MMN_ENDED, m_nLength);
    PostPosition(GetRawPosition(), TRUE);
    // A hook completion reports the file prepared again and replays it from 0 instead of moving
    // on.
    if (kind == static_cast<int>(devices::PlayerReport::HookComplete)) {
        Notify(MMN_PREPARED, m_nLength);
        m_pPlayer->Seek(0);
        PlayFrom(-1);
        return;
    }
    // During a fast search the model stays ended rather than advancing.
    if (!(m_trick.GetBits() & MTB_FASTSEARCH))
        AdvanceAtEnd();
}

void MMediaModel::AdvanceAtEnd()
{
    StopPlayback(TRUE);
    // MoveNext(FALSE) failing, or an empty list, ends the list; otherwise the next target plays
    // from its beginning.
    if (m_targets.TargetCount() > 0 && m_targets.MoveNext(FALSE)) {
        m_nStartPos = -1;
        m_nResumePos = 0;
        Play();
        return;
    }
    Notify(MMN_LISTEND, m_targets.GetCurrentIndex());
}

// ---------------------------------------------------------------------------
// Position.

int MMediaModel::GetRawPosition() const
{
    // In tick mode a playing model reads base plus elapsed seconds (base 30 and 4500 ms give 34).
    // Stopped, ended or paused reads the clamped base; other states read the pending start.
    const int start = m_nStartPos > 0 ? m_nStartPos : 0;
    if (m_dwOptions & MMO_TICKPOSITION) {
        if (m_nState == MMS_PLAYING && m_dwTick != 0)
            return m_nTickBase + static_cast<int>((GetTickCount() - m_dwTick) / kMediaModelMsPerSecond);
        if (m_nState == MMS_STOPPED || m_nState == MMS_ENDED || m_nState == MMS_PAUSED)
            return m_nTickBase > 0 ? m_nTickBase : 0;
        return start;
    }
    // Otherwise the player is asked when playing, ended, or paused with no pending start. A
    // pending seek from SeekPlayer (say 90) is returned as is.
    if (m_nState == MMS_STOPPED)
        return 0;
    const BOOL fromPlayer
        = m_nState == MMS_PLAYING || m_nState == MMS_ENDED || (m_nState == MMS_PAUSED && m_nStartPos <= 0);
    if (fromPlayer && m_pPlayer) {
        const int position = m_pPlayer->GetPosition();
        return position > 0 ? position : 0;
    }
    return start;
}

int MMediaModel::GetPosition() const
{
    // During a search the search position stands in for the player's.
    return (m_trick.GetBits() & MTB_SEARCH) ? m_trick.GetSearchPosition() : GetRawPosition();
}

void MMediaModel::PostPosition(int second, BOOL force)
{
    // MMN_POSITION is always sent, but the resume point and the save (reason -1) change only when
    // forced or when the second differs from the last posted one.
    Notify(MMN_POSITION, second);
    if (force || second != m_nLastPosted) {
        m_nResumePos = second;
        SaveLastStatus(-1, static_cast<DWORD>(second));
        m_nLastPosted = second;
    }
}

void MMediaModel::SetPositionRefresh(int intervalMs)
{
    // The interval is kept even when not playing, so StartPlayer arms it later; while playing it
    // takes effect at once.
    m_nPosInterval = intervalMs;
    if (m_nState != MMS_PLAYING)
        return;
    if (intervalMs > 0)
        IxSetTimer(this, IxTimerId(&m_nPosInterval), intervalMs);
    else
        IxKillTimer(this, IxTimerId(&m_nPosInterval));
    PostPosition(GetRawPosition(), FALSE);
}

BOOL MMediaModel::SeekTo(int second)
{
    // Under a scan or skip, the second is only kept for the file about to open.
    if (m_trick.GetBits() & MTB_SCANORSKIP) {
        m_nStartPos = m_nResumePos = second;
        return TRUE;
    }
    // Sound is muted around the seek and restored only if still playing.
    m_trick.SearchSeeked(second);
    MuteAround(TRUE);
    const BOOL ok = SeekPlayer(second);
    if (m_nState == MMS_PLAYING)
        MuteAround(FALSE);
    return ok;
}

BOOL MMediaModel::SeekPlayer(int second)
{
    // Negative seconds clamp to 0. Outside playing, paused or ended the seek is only remembered;
    // past the length it fails, so with a length of 300 a seek to 301 returns FALSE.
    if (second < 0)
        second = 0;
    if (m_nState != MMS_PLAYING && m_nState != MMS_PAUSED && m_nState != MMS_ENDED) {
        m_nStartPos = m_nResumePos = second;
        return TRUE;
    }
    if (second > m_nLength || !m_pPlayer)
        return FALSE;
    const BOOL ok = m_pPlayer->Seek(second) == 0;
    // In tick mode the base moves to the target, and the clock runs only while playing.
    if (m_dwOptions & MMO_TICKPOSITION) {
        m_nTickBase = second;
        m_dwTick = m_nState == MMS_PLAYING ? GetTickCount() : 0;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Volume and resources.

int MMediaModel::PolledValue()
{
    // The polled flag is non-zero only while preparing or playing: video for a model with video,
    // audio otherwise.
    if (m_nState != MMS_PREPARING && m_nState != MMS_PLAYING)
        return 0;
    return m_video.HasVideo() ? MRF_VIDEO : MRF_AUDIO;
}

BOOL MMediaModel::ApplyVolume(int level)
{
    // Volume goes to the player only from the playing state onward.
    if (m_nState < MMS_PLAYING || !m_pPlayer)
        return FALSE;
    const BOOL taken = m_pPlayer->SetVolume(level) != 0;
    SetVolume(taken ? level : -1);
    return taken;
}

int MMediaModel::SetVolume(int level)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    return center ? center->ApplySoftwareLevel(level) : 0;
}

DWORD MMediaModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    // Checking what was held before the base call detects the change from holding nothing to
    // holding something.
    const BOOL heldNothing = !(m_dwStatus & MMSB_HOLDSANY);
    const DWORD result = MediaTreeModel::TakeSource(granted, flags, zone);
    if (heldNothing && (m_dwStatus & MMSB_HOLDSANY)) {
        m_dwStatus &= ~MMSB_HOLD;
        // The last status loads only on the first take after a release, and its resume point
        // becomes the start.
        if (!m_bFirstActivation) {
            m_bFirstActivation = TRUE;
            LoadLastStatus(0, TRUE);
            m_nStartPos = m_nResumePos;
        }
        // The player's engine reports through the kernel's action, so no
        // window is attached.
        if (m_pPlayer)
            m_pPlayer->Activated(TRUE);
    }
    // With a storage mode set, the storages decide what to play, told whether a source was already
    // held. Otherwise MMO_PLAYONTAKE prepares a target not yet opening, or resumes a paused one.
    if (m_storages.GetStorageMode() != MSM_NONE) {
        m_storages.TakeStorage(!heldNothing);
    } else if ((m_dwOptions & MMO_PLAYONTAKE) && m_nState < MMS_PREPARING && m_targets.HasCurrentIndex()) {
        if (IsVideoHidden())
            m_bHeldPaused = FALSE;
        else
            BridgePrepare();
    } else if ((m_dwOptions & MMO_PLAYONTAKE) && m_nState == MMS_PAUSED) {
        PlayFrom(m_nStartPos);
        m_nStartPos = -1;
    }
    // The window is placed only for the main or default zone, when video is wanted and the grant
    // includes video.
    if ((zone == ZONE_MAIN || zone == ZONE_DEFAULT) && (m_dwStatus & MMSB_VIDEOWANTED) && (flags & MRF_VIDEO))
        ApplyVideoWindow(VWR_TAKEN);
    return result;
}

DWORD MMediaModel::ReleaseSource(DWORD* granted, DWORD flags, int zone)
{
    const DWORD result = MediaTreeModel::ReleaseSource(granted, flags, zone);
    if ((flags & MRF_VIDEO) && (zone == ZONE_MAIN || zone == ZONE_DEFAULT))
        ApplyVideoWindow(VWR_RELEASED);
    // While any source is still held, nothing is saved or closed.
    if (m_dwStatus & MMSB_HOLDSANY)
        return result;
    // Without a target, all remembered state is forgotten. Otherwise the current file, its storage
    // (when non-zero), size, time and position are remembered for SaveLastStatus.
    if (!m_targets.HasCurrentIndex()) {
        m_strRemembered.Release();
        m_storages.SetRememberedStorage(0);
        m_dwRememberedSize = m_dwRememberedTime = 0;
        m_nResumePos = 0;
        m_nPreState = 0;
    } else {
        m_strRemembered = m_targets.GetCurrentTargetName();
        if (const int storage = m_storages.GetTargetStorageId())
            m_storages.SetRememberedStorage(storage);
        const IxFileSizeTime sizeTime = IxGetFileSizeTime(m_strRemembered.Text());
        m_dwRememberedSize = sizeTime.dwSize;
        m_dwRememberedTime = sizeTime.dwTime;
        m_nResumePos = GetRawPosition();
    }
    // The save comes before the stop and close, while the position is still known; the stop sends
    // no event.
    SaveLastStatus(0, 0);
    EndAllTrickModes();
    IxKillTimer(this, 0);
    StopPlayback(FALSE);
    if (m_pPlayer) {
        m_pPlayer->Activated(FALSE);
        m_pPlayer->Close();
    }
    // The player let the file go in order (the source given up, ACC off):
    // it did not end the unit, however short it played.
    CPlayMark::Played();
    m_video.ForgetMode();
    // Clearing this lets the next take load the last status again.
    m_bFirstActivation = FALSE;
    return result;
}

BOOL MMediaModel::HoldPlayback(BOOL hold)
{
    // Holding applies only to a model with a player and video that holds a source.
    if (!m_pPlayer || !(m_dwStatus & MMSB_HOLDSANY) || !m_video.HasVideo())
        return FALSE;
    if (hold) {
        // Under a scan or skip, the file the player shows becomes the current target.
        if (m_trick.GetBits() & MTB_SCANORSKIP) {
            m_targets.SetTarget(m_pPlayer->Name().Text());
            Notify(MMN_TARGET, m_targets.GetCurrentIndex());
        }
        // Whether the user had paused is read before EndTrickMode, which may itself pause.
        m_bHeldPaused = !(m_trick.GetBits() & (MTB_SEARCH | MTB_SCANORSKIP)) && GetPlayState() == MMS_PAUSED;
        EndTrickMode();
        if (m_dwOptions & MMO_HOLDEVENTS) {
            m_dwStatus |= MMSB_HOLD;
            Deliver(MME_HOLDBEGIN, 0);
        }
        return TRUE;
    }
    // On release, a model not paused by the user restores its window and resumes through
    // TargetScanTimerStep; a paused one only re-places the window.
    if (!m_bHeldPaused) {
        if (m_dwStatus & MMSB_HOLDSVIDEO)
            ApplyVideoWindow(VWR_HOLDEND);
        TargetScanTimerStep();
    } else {
        ApplyVideoWindow(VWR_HOLDPAUSED);
    }
    if (m_dwOptions & MMO_HOLDEVENTS) {
        m_dwStatus &= ~MMSB_HOLD;
        Deliver(MME_HOLDEND, 0);
    }
    return TRUE;
}

int MMediaModel::GetPlayState() const
{
    // A zero pre-state counts as playing. With MMO_PRESTATEVIEW, scans show the pre-state and
    // searches show playing. Preparing, held and ended states also report the pre-state.
    const int pre = m_nPreState ? m_nPreState : MMS_PLAYING;
    if (m_dwOptions & MMO_PRESTATEVIEW) {
        if (m_trick.GetBits() & MTB_SCANORSKIP)
            return pre;
        if (m_trick.GetBits() & MTB_SEARCH)
            return MMS_PLAYING;
    }
    switch (m_nState) {
    case MMS_IDLE:
    case MMS_STOPPED:
    case MMS_PLAYING:
    case MMS_PAUSED:
        return m_nState;
    default:
        return pre;
    }
}

// ---------------------------------------------------------------------------
// The video window and the picture's rectangle.

void MMediaModel::ShowVideoWindow()
{
    m_dwStatus |= MMSB_VIDEOWANTED;
    // The window is placed only once a video zone is held; the wanted flag keeps the request until
    // then.
    if (m_dwStatus & MMSB_HOLDSVIDEO)
        ApplyVideoWindow(VWR_TAKEN);
}

void MMediaModel::RefreshVideo()
{
    m_video.MarkStale();
    m_dwStatus |= MMSB_VIDEOWANTED;
    // A stale mode is applied again only while the first video zone is held.
    if (m_dwStatus & MSB_VIDEO0)
        ApplyVideoWindow(VWR_TAKEN);
}

void MMediaModel::ReleaseVideo(int zone)
{
    // Releasing the main or default zone forgets the mode and keeps video wanted for the next
    // take.
    if (zone == ZONE_MAIN || zone == ZONE_DEFAULT) {
        m_video.ForgetMode();
        m_dwStatus |= MMSB_VIDEOWANTED;
    }
    // The zone maps to its held bit; a zone not held ends here.
    const DWORD held = zone == ZONE_SECOND ? MSB_VIDEO1 : zone == ZONE_OTHER ? MSB_VIDEO2 : MSB_VIDEO0;
    if (!(m_dwStatus & held))
        return;
    IxModelCenter* center = IxModelCenter::GetInstance();
    // The release goes through the model center when it records this model as the owner, and
    // straight to ReleaseSource otherwise.
    if (center && center->Sources().GetVideoOwner(zone) == this) {
        center->Sources().ReleaseSource(this, MRF_VIDEO, zone);
    } else {
        DWORD granted = 0;
        ReleaseSource(&granted, MRF_VIDEO, zone);
    }
}

void MMediaModel::SystemStart()
{
    // SystemInit runs once per model, however often SystemStart is called.
    if (m_bSystemStarted)
        return;
    m_bSystemStarted = TRUE;
    SystemInit();
}

BOOL MMediaModel::GetVideoRect(RECT* out)
{
    // The rectangle depends on whether the state is past MMS_HELD; the call always reports
    // success.
    m_video.GetRect(m_pPlayer, m_nState > MMS_HELD, out);
    return TRUE;
}

void MMediaModel::ApplyVideoWindow(int reason)
{
    // Nothing is placed while video is hidden or without a player.
    if (IsVideoHidden() || !m_pPlayer)
        return;
    int visibility = VWV_NOVIDEO;
    if (m_video.HasVideo())
        visibility = (m_dwStatus & MMSB_HOLDSVIDEO) ? VWV_SHOW : VWV_HIDE;
    // A file still opening is placed once it is open (Opened): a picture
    // placed now would be placed again then.
    if (visibility == VWV_SHOW && m_nState == MMS_PREPARING && reason != VWR_OPENED)
        return;
    m_video.Apply(*m_pPlayer, reason, visibility);
}

void MMediaModel::DeviceStateIsChanged(int device, int kind)
{
    m_storages.DeviceStateIsChanged(device, kind);
}

// ---------------------------------------------------------------------------
// The tree's hooks.

void MMediaModel::CurrentFolderGone(LPCWSTR, int)
{
    ResetPlayback();
}

void MMediaModel::ResetPlayback()
{
    // Models with MMO_FOLLOWTREE keep playing when the folder goes; the others stop, drop their
    // positions and folder, and send MMN_RESET.
    if (m_dwOptions & MMO_FOLLOWTREE)
        return;
    EndAllTrickModes();
    Stop();
    m_nStartPos = -1;
    m_nResumePos = 0;
    m_nState = MMS_STOPPED;
    ClearCurrentFolder(nullptr, FALSE);
    Notify(MMN_RESET, 0);
}

void MMediaModel::TreeRefreshed()
{
    m_targets.RefreshFromTree();
}

void MMediaModel::FilesAdded(IxFolderNode* node)
{
    m_targets.FilesAdded(node);
}

// A scanned folder is handled the same way as added files.
void MMediaModel::FolderScanned(IxFolderNode* node)
{
    m_targets.FilesAdded(node);
}
