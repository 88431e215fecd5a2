/*
 * Adds to the media sheet what the music and movie file screens share. The constructor binds the
 * skip and search buttons, maps the play-mode and storage indicators to icon indices, and
 * registers keys (any kind) and commands (default kind) in m_codes, which OnEvent follows. The
 * wait animation and the failure message share the title and folder lines. MFS_TIMER_WAIT steps
 * the animation, and MFS_TIMER_SKIP, started by ShowPlayFailure, runs SkipFailed. Hard keys are
 * posted as the buttons' own action codes, so they pass through the same button handling. The mode
 * cycles read and change the model's targets, each first ending a running auto-step.
 */
#include "Source/screens/media/MediaFileSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "platform/ui/Window.h"

#include <initializer_list>
#include <vector>

namespace {

using namespace mediafont;

} // namespace

const WCHAR kPlayFailureFirst[] = u"재생 할 수 없는 파일 입니다.";
const WCHAR kPlayFailureSecond[] = u"잠시 후 다음 파일을 재생 합니다.";

CMediaFileSheet::CMediaFileSheet(int scanWatchMs, int refreshMs, ULONG_PTR voiceData, std::initializer_list<int> keys,
                                 std::initializer_list<int> commands)
    : CMediaSheet(scanWatchMs, 0, nullptr), m_voiceData(voiceData)
{
    // The base is built with a refresh interval of 0; the screen's own interval is set here.
    m_nRefreshInterval = refreshMs;
    BindCommand(MSC_NEXT, MSC_NEXT, 0, MSC_SEARCHFORWARD, 0, 0);
    BindCommand(MSC_PREVIOUS, MSC_PREVIOUS, 0, MSC_SEARCHBACK, 0, 0);
    BindCommand(MVC_SEARCHBACKRUN, MVC_SEARCHBACKRUN, 0, MVC_SEARCHFWDRUN, 0, 0);
    BindCommand(MVC_SEARCHBACKSTEP, MVC_SEARCHBACKSTEP, 0, MVC_SEARCHFWDSTEP, 0, 0);
    // Each entry ties an indicator key to a child and an icon index. For example, MVP_STORAGEBASE
    // + DEVNO_USB shows icon 1 on MFS_STORAGEICON, and MVP_REPEATFOLDER shows icon 1 on
    // MFS_MODEICON.
    const struct {
        int key;
        int child;
        int icon;
    } icons[] = {
        {MVP_AUTOSTEP, MFS_MODEICON, 4},
        {MVP_REPEATONE, MFS_MODEICON, 0},
        {MVP_REPEATFOLDER, MFS_MODEICON, 1},
        {MVP_RANDOMFOLDER, MFS_MODEICON, 2},
        {MVP_RANDOMALL, MFS_MODEICON, 3},
        {static_cast<int>(MVP_STORAGEBASE) + DEVNO_SD1, MFS_STORAGEICON, 0},
        {static_cast<int>(MVP_STORAGEBASE) + DEVNO_USB, MFS_STORAGEICON, 1},
    };
    for (const auto& i : icons)
        AddIconIndicator(i.key, i.child, i.icon, 0);
    for (int id : keys)
        m_codes.Hear(id, 0);
    for (int id : commands)
        m_codes.Hear(id, AEV_DEFAULT);
}

CMediaFileSheet::~CMediaFileSheet() = default;

LRESULT CMediaFileSheet::OnEvent(int code, LPARAM param)
{
    // Following every event makes m_codes listen only between attach and detach.
    m_codes.Follow(this, code);
    if (code == IXEV_DETACHED) {
        // Both timers die on detach, so neither the animation nor the failure skip fires on a
        // detached screen.
        KillElementTimer(this, MFS_TIMER_WAIT);
        KillElementTimer(this, MFS_TIMER_SKIP);
        m_bWaiting = FALSE;
    } else if (code == IXEV_TIMER && param == MFS_TIMER_WAIT) {
        StepWait();
        return 1;
    } else if (code == IXEV_TIMER && param == MFS_TIMER_SKIP) {
        SkipFailed();
        return 1;
    }
    return CMediaSheet::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// The wait animation and the failure message

void CMediaFileSheet::SetTitleFont(int slot)
{
    for (int id : {static_cast<int>(MVC_TITLE), static_cast<int>(MVC_FOLDER)})
        if (IxElement* child = Child(id))
            child->SetProperty(IXP_FONT, MediaFont(slot));
}

void CMediaFileSheet::StartWait()
{
    m_bWaiting = TRUE;
    // Each wait starts from the first frame.
    m_nWaitFrame = 0;
    ShowWaitPicture(this, MFS_TIMER_WAIT);
}

void CMediaFileSheet::StopWait()
{
    m_bWaiting = FALSE;
    HideWaitPicture(this, MFS_TIMER_WAIT);
}

void CMediaFileSheet::FollowPrepare(int kind, LPARAM param)
{
    // A preparing notice whose param is -1 starts no wait.
    if (kind == MME_PREPARING && param != -1) {
        StartWait();
        SetTitleFont(FONT_TITLE);
    } else if (kind == MMN_PLAYING || kind == MMN_PAUSED) {
        StopWait();
    }
}

BOOL CMediaFileSheet::IsScreenKey(int code, int kind)
{
    // Only action keys and the music next and previous keys count. Anything else returns FALSE.
    if (!IsKeyAction(code) && code != MUS_KEY_NEXT && code != MUS_KEY_PREVIOUS)
        return FALSE;
    // Only these three kinds force a repaint of everything; the other kinds of a screen key still
    // return TRUE.
    if (IsKindOf(kind, {AEV_DEFAULT, AEV_HOLDSTART, AEV_LONGPRESS}))
        IxKernel::MarkUpdateAll(this);
    return TRUE;
}

void CMediaFileSheet::StepWait()
{
    // StepWaitPicture returns the frame to show on the next step.
    m_nWaitFrame = StepWaitPicture(this, m_nWaitFrame);
}

void CMediaFileSheet::ShowPlayFailure()
{
    // The wait picture is hidden before the message takes the title and folder lines.
    StopWait();
    m_bFailure = TRUE;
    SetTitleFont(FONT_HELD);
    SetText(MVC_FOLDER, IxString(kPlayFailureFirst));
    SetText(MVC_TITLE, IxString(kPlayFailureSecond));
    SetElementTimer(this, MFS_TIMER_SKIP, kPlayFailureMs);
}

void CMediaFileSheet::SkipFailed()
{
    KillElementTimer(this, MFS_TIMER_SKIP);
    m_bFailure = FALSE;
    SetTitleFont(FONT_TITLE);
    // With no next target, or with no model, the lines are emptied and the sheet goes to the empty
    // state.
    if (!m_pModel || !m_pModel->Targets().SkipTarget(FALSE)) {
        SetText(MVC_FOLDER, IxString(u""));
        SetText(MVC_TITLE, IxString(u""));
        ShowFileNumber();
        CMediaSheet::ChangeMode(MVG_EMPTY, 0);
    }
}

// ---------------------------------------------------------------------------
// The skip and mode buttons

int CMediaFileSheet::OnSkipButton(int code, int kind, LPARAM param)
{
    const BOOL next = code == MSC_NEXT;
    // The loop ends only for a repeat without random. A random mode, e.g. random all over a
    // repeated folder, is kept as it is.
    const auto leaveRepeat = [this] {
        if (m_pModel && !m_pModel->Targets().IsRandom()
            && (m_pModel->Targets().IsRepeatOne() || m_pModel->Targets().IsRepeatFolder()))
            LoopOff();
    };
    // A tap ends a repeat before the base steps to the neighbouring file.
    if (kind == AEV_DEFAULT) {
        leaveRepeat();
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    }
    // All three press kinds show the held font. Only the long press also starts the search.
    if (IsKindOf(kind, {AEV_HOLDSTART, AEV_LONGPRESS, AEV_PRESSED})) {
        ShowSkipHeld(next, TRUE);
        if (kind == AEV_LONGPRESS)
            CMediaSheet::ActionIsInvoked(next ? MSC_SEARCHFORWARD : MSC_SEARCHBACK, AEV_DEFAULT, 0);
        return 1;
    }
    // All three release kinds restore the title font.
    if (IsKindOf(kind, {AEV_SHORTPRESS, AEV_LONGRELEASE, AEV_RELEASEDINSIDE})) {
        ShowSkipHeld(next, FALSE);
        // A hard key's short press skips (past the button's binding, which
        // a key never releases).
        if (kind == AEV_SHORTPRESS) {
            leaveRepeat();
            StartTargetScan(next ? 1 : 0);
        }
        // A long release ends the skip only while a skip-mode bit is set.
        if (kind == AEV_LONGRELEASE && m_pModel && (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES))
            m_pModel->TargetScanTimerStep();
        return 1;
    }
    // Any other kind goes to the base unchanged.
    return CMediaSheet::ActionIsInvoked(code, kind, param);
}

void CMediaFileSheet::ShowSkipHeld(BOOL, BOOL held)
{
    // The direction is ignored here; only the font changes.
    SetTitleFont(held ? FONT_HELD : FONT_TITLE);
}

BOOL CMediaFileSheet::OnFileKey(int code, int kind)
{
    // step lists the kinds that are passed on for the skip keys; search lists those that start a
    // seek.
    const bool step
        = IsKindOf(kind, {AEV_DEFAULT, AEV_HOLDSTART, AEV_SHORTPRESS, AEV_LONGPRESS, AEV_HOLDREPEAT, AEV_LONGRELEASE});
    const bool search = IsKindOf(kind, {AEV_SHORTPRESS, AEV_LONGPRESS, AEV_HOLDREPEAT});
    switch (code) {
    case MUS_KEY_REPEAT:
    case MUS_KEY_RANDOM:
    case MUS_KEY_SCAN:
        // Only a short press posts a mode button's tap, but the key is taken for every kind. The
        // scan key posts MVC_AUTOSTEPBACK.
        if (kind == AEV_SHORTPRESS)
            PushGlobalAction(code == MUS_KEY_REPEAT       ? MVC_REPEAT
                                 : code == MUS_KEY_RANDOM ? MVC_RANDOM
                                                          : MVC_AUTOSTEPBACK,
                             AEV_DEFAULT, 0);
        return TRUE;
    case MUS_KEY_SEEKUP:
    case MUS_KEY_SEEKDOWN:
        // The seek-up key posts MVC_SEARCHBACKSTEP and the seek-down key MVC_SEARCHBACKRUN.
        if (search)
            PushGlobalAction(code == MUS_KEY_SEEKUP ? MVC_SEARCHBACKSTEP : MVC_SEARCHBACKRUN, AEV_DEFAULT, 0);
        return TRUE;
    case MUS_KEY_NEXT:
    case MUS_KEY_SWNEXT:
    case MUS_KEY_PREVIOUS:
    case MUS_KEY_SWPREVIOUS:
        // The kind is passed on, so OnSkipButton sees the key's own press. For example,
        // MUS_KEY_SWNEXT with AEV_SHORTPRESS posts MSC_NEXT with AEV_SHORTPRESS, which ends a
        // repeat and calls StartTargetScan(1).
        if (step)
            PushGlobalAction(code == MUS_KEY_NEXT || code == MUS_KEY_SWNEXT ? MSC_NEXT : MSC_PREVIOUS, kind, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void CMediaFileSheet::PostPlayToggle()
{
    const int state = PlayState();
    // Searching or stepping counts as playing, so the key pauses in those states too.
    const bool playing = state == MMS_PLAYING || state == MMS_SEARCHPLAYING || state == MMS_STEPPLAYING;
    PushGlobalAction(playing ? MSC_PAUSE : MSC_PLAY, AEV_DEFAULT, 0);
}

void CMediaFileSheet::OnModeButton(int code, int kind)
{
    // Only a plain tap counts; press and release notices of the mode buttons are ignored.
    if (kind != AEV_DEFAULT)
        return;
    if (code == MVC_RANDOM)
        CycleRandom();
    else if (code == MVC_AUTOSTEPBACK)
        ToggleScan();
    else if (code == MVC_REPEAT)
        CycleRepeat();
}

int CMediaFileSheet::PlayState() const
{
    return m_pModel ? m_pModel->GetPlayState() : 0;
}

void CMediaFileSheet::CycleRepeat()
{
    // Without a play state the cycle does nothing.
    if (PlayState() == 0 || !m_pModel)
        return;
    // Random is turned off first, then a running auto-step ends.
    if (m_pModel->Targets().IsRandom())
        RandomOff();
    if (m_pModel->TrickPlay().GetBits() & MTB_AUTOSTEP)
        m_pModel->TargetScanTimerStep();
    // The cycle runs: repeat one, then repeat folder, then off, then repeat one again. Any state
    // without an active repeat goes to repeat one.
    if (m_pModel->Targets().IsLoopOn() && m_pModel->Targets().IsRepeatOne())
        SetRepeatFolderMode();
    else if (m_pModel->Targets().IsLoopOn() && m_pModel->Targets().IsRepeatFolder())
        LoopOff();
    else
        SetRepeatOneMode();
    RefreshIndicators();
}

void CMediaFileSheet::CycleRandom()
{
    if (PlayState() == 0 || !m_pModel)
        return;
    if (m_pModel->TrickPlay().GetBits() & MTB_AUTOSTEP)
        m_pModel->TargetScanTimerStep();
    // The cycle runs: off, then random in the folder. Random over a repeated folder becomes random
    // over everything, and any other random state goes off.
    if (!m_pModel->Targets().IsRandom())
        SetRandomFolderMode();
    else if (m_pModel->Targets().IsRepeatFolder())
        SetRandomAllMode();
    else
        RandomOff();
    RefreshIndicators();
}

void CMediaFileSheet::ToggleScan()
{
    // Repeat and random end even without a play state. After that, only a screen with a play state
    // toggles the auto-step, ending a running one or starting it with 1.
    if (m_pModel && (m_pModel->Targets().IsRepeatOne() || m_pModel->Targets().IsRepeatFolder()))
        LoopOff();
    if (m_pModel && m_pModel->Targets().IsRandom())
        RandomOff();
    if (PlayState() == 0 || !m_pModel)
        return;
    if (m_pModel->TrickPlay().GetBits() & MTB_AUTOSTEP)
        m_pModel->TargetScanTimerStep();
    else
        Tricks().AutoStep(1);
}

// ---------------------------------------------------------------------------
// The voice list

void CMediaFileSheet::SendVoiceFileList(int direction)
{
    if (!m_pModel)
        return;
    // The list is built from the targets around the current index in the given direction and kept
    // in m_voice. It is offered with the screen's dwData to the main window.
    m_voice = BuildVoiceFileList(m_pModel->Targets().GetTargetList(), m_pModel->Targets().GetCurrentIndex(), direction);
    OfferVoiceFileList(m_voice, m_voiceData, MainWindowOf(this));
}
