/*
 * Serves as the base of the picture-in-picture media screens. It maps keys and held buttons onto
 * the media view and the model. m_keys follows every event, so the keys are heard only between
 * attach and detach. ActionIsInvoked checks, in order: the model's own notification code, the
 * mapped keys, and the non-default kinds of the next and previous buttons, then hands everything
 * else to the base. A play failure sets m_bFailure, shows two message lines in yellow and starts
 * MFS_TIMER_SKIP. When that timer fires, SkipFailed tries the next target or falls back to the
 * empty state. While m_bFailure is set, state notices and releases leave the yellow font alone.
 */
#include "Source/screens/media/MediaFilePIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/screens/media/MediaFileSheet.h"
#include "Source/ui/PIPParts.h"

#include <iterator>

namespace {

// The PIP screens' scan watch and album-art animation: none.
constexpr int kNoInterval = 0;
// The total time after the elapsed time.
const WCHAR kLengthPattern[] = u" / <hour%02d>:<min%02d>:<sec%02d>";

} // namespace

// The scan watch and animation intervals are both zero, and the base gets no model. The model
// comes later through TakeModel.
CMediaFilePIP::CMediaFilePIP(int normalFont, int preparingFont, int heldFont)
    : CMediaPIPView(kNoInterval, kNoInterval, nullptr), m_nNormalFont(normalFont), m_nPreparingFont(preparingFont),
      m_nHeldFont(heldFont)
{
    m_strLengthPattern = IxString(kLengthPattern);
    // A tap steps; held, the button searches (skip) until let go or
    // cancelled.
    BindCommand(PIP_NEXT, PIP_NEXT, 0, PIP_SEARCHFORWARD, 0, 0);
    BindCommand(PIP_PREVIOUS, PIP_PREVIOUS, 0, PIP_SEARCHBACK, 0, 0);
    // Kind 0 hears these keys in any kind. The two call keys below are heard only in the default
    // kind.
    for (int key : {PIPK_SEEKUP, PIPK_SEEKDOWN, PIPK_SWNEXT, PIPK_SWPREVIOUS, PIPK_PLAYPAUSE, PIPK_NEXT, PIPK_PREVIOUS})
        m_keys.Hear(key, 0);
    for (int key : {PIPK_CALLIN, PIPK_CALLENDED})
        m_keys.Hear(key, AEV_DEFAULT);
}

void CMediaFilePIP::TakeModel(MMediaModel* model)
{
    // The screen's reference, released when the screen goes.
    m_pModel = IxRef<MMediaModel>::Adopt(model);
    // The services pointer comes from the same model's faces.
    m_pServices = FacesOf(model).services;
}

void CMediaFilePIP::ListenAlso(int code)
{
    m_keys.Hear(code, 0);
}

LRESULT CMediaFilePIP::OnEvent(int code, LPARAM param)
{
    // Called for every event, so attach and detach switch the key listening on and off.
    m_keys.Follow(this, code);
    if (code == IXEV_DETACHED) {
        KillElementTimer(this, MFS_TIMER_SKIP);
        // A later attach starts without a stale failure flag, so the name lines follow the model
        // again.
        m_bFailure = FALSE;
    } else if (code == IXEV_TIMER && param == MFS_TIMER_SKIP) {
        SkipFailed();
        return 1;
    }
    return CMediaPIPView::OnEvent(code, param);
}

int CMediaFilePIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The model notifies under an action id made from its model id, with the state as the kind.
    // After ShowModelState, the base still sees the notice.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        ShowModelState(kind, param);
    else if (OnMappedKey(code, kind))
        return 0; // the other listeners hear the key too
    else if ((code == PIP_NEXT || code == PIP_PREVIOUS) && kind != AEV_DEFAULT)
        return OnSkipNotice(code == PIP_NEXT, kind);
    return CMediaPIPView::ActionIsInvoked(code, kind, param);
}

BOOL CMediaFilePIP::OnMappedKey(int code, int kind)
{
    // Only a code heard with a matching kind is taken. Anything else goes on to the next check in
    // ActionIsInvoked.
    if (!m_keys.Hears(code, kind))
        return FALSE;
    if (PipKeyRepaints(code, kind))
        MarkUpdate();
    if (code == PIPK_CALLIN) {
        // Without a model the call key is still taken, so it is not handled twice.
        if (!m_pModel)
            return TRUE;
        // If a skip mode is running, play resumes. Otherwise only the search bit ends and the
        // muting around it is lifted.
        if (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES) {
            m_pModel->Play();
        } else {
            m_pModel->TrickPlay().EndTrickBits(MTB_SEARCH);
            m_pModel->MuteAround(FALSE);
        }
        return TRUE;
    }
    // The action depends on whether the model is playing, e.g. the play/pause key may become pause
    // or play. An nCode of 0 posts nothing but the key still counts as taken.
    const CPipAction action = PipKeyAction(code, kind, m_pModel && IsPipPlaying(m_pModel->GetPlayState()));
    if (action.nCode != 0)
        PushGlobalAction(action.nCode, action.nKind, 0);
    return TRUE;
}

int CMediaFilePIP::OnSkipNotice(BOOL next, int kind)
{
    // The full screen stands behind the map: the PIP steps its model. A
    // press went to the media view (the skip's preparation); held, the
    // name lines show the search in yellow and a long hold skips through
    // the files until let go; a short press steps.
    if (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS) {
        // Both the hold start and the long press show the held font. The long press also starts
        // the search through the base directly, bypassing this class's own handling.
        SetLineFont(m_nHeldFont);
        if (kind == AEV_LONGPRESS)
            CMediaPIPView::ActionIsInvoked(next ? PIP_SEARCHFORWARD : PIP_SEARCHBACK, AEV_DEFAULT, 0);
        return 1;
    }
    if (kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE) {
        // A running failure message keeps its yellow font.
        if (!m_bFailure)
            SetLineFont(m_nNormalFont);
        // StartTargetScan takes 1 for next and 0 for previous. A long release ends the skip only
        // while a skip-mode bit is set.
        if (kind == AEV_SHORTPRESS)
            StartTargetScan(next ? 1 : 0);
        else if (m_pModel && (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES))
            m_pModel->TargetScanTimerStep();
        return 1;
    }
    // Other kinds return 0 straight out of ActionIsInvoked, and the base never sees them.
    return 0;
}

void CMediaFilePIP::ShowModelState(int kind, LPARAM)
{
    if (m_bFailure)
        return;
    // Any other kind leaves the font as it is.
    if (kind == MME_PREPARING)
        SetLineFont(m_nPreparingFont);
    else if (kind == MMN_PLAYING || kind == MMN_PAUSED)
        SetLineFont(m_nNormalFont);
}

void CMediaFilePIP::SetLineFont(int fontSlot)
{
    for (int id : {static_cast<int>(MVC_TITLE), static_cast<int>(MVC_FOLDER)})
        SetPipFont(this, id, fontSlot);
}

void CMediaFilePIP::ChangeMode(int message, LPARAM parameter)
{
    // Only these three messages reach the media view. Every other message, e.g. one about an
    // unplayable file, shows the failure.
    if (message == MVG_CONNECTION || message == MVG_KEEP || message == MVG_EMPTY) {
        CMediaPIPView::ChangeMode(message, parameter);
        return;
    }
    ShowPlayFailure();
}

void CMediaFilePIP::ShowPlayFailure()
{
    // The flag is set first, so the yellow font is not replaced by state notices while the message
    // stands.
    m_bFailure = TRUE;
    SetLineFont(PIPF_YELLOW);
    SetText(MVC_FOLDER, IxString(kPlayFailureFirst));
    SetText(MVC_TITLE, IxString(kPlayFailureSecond));
    // A second failure starts the same timer again.
    SetElementTimer(this, MFS_TIMER_SKIP, kPlayFailureMs);
}

void CMediaFilePIP::SkipFailed()
{
    // SkipFailed is public; killing the timer first keeps a direct call from being followed by a
    // second skip when the timer fires.
    KillElementTimer(this, MFS_TIMER_SKIP);
    m_bFailure = FALSE;
    SetLineFont(m_nNormalFont);
    // SkipTarget(FALSE) returning FALSE, or having no model, empties the name lines and puts the
    // view in the empty state.
    if (!m_pModel || !m_pModel->Targets().SkipTarget(FALSE)) {
        SetText(MVC_FOLDER, IxString(u""));
        SetText(MVC_TITLE, IxString(u""));
        ShowFileNumber();
        CMediaPIPView::ChangeMode(MVG_EMPTY, 0);
    }
}

void CMediaFilePIP::ShowPanel(int key, BOOL on)
{
    // For these two panels, the message lines and the name lines swap places. The subclass is told
    // before the lines change, and every panel still reaches the base.
    if (key == MVP_STORAGECHOICE || key == MVP_EMPTY) {
        StorageMessageShown(on);
        for (int id : {static_cast<int>(PIP_REMOVEDMESSAGE), static_cast<int>(PIP_CHOOSEMESSAGE)})
            if (IxElement* line = Child(id))
                line->Show(on, TRUE);
        for (int id : {static_cast<int>(MVC_FOLDER), static_cast<int>(MVC_TITLE)})
            if (IxElement* line = Child(id))
                line->Show(!on, TRUE);
    }
    CMediaPIPView::ShowPanel(key, on);
}
