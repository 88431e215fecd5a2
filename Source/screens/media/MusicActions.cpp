// CMusic: the actions of its buttons, of the hard keys and of the model.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "Source/base/CodeRanges.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/Music.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

using namespace mediafont;

} // namespace

// Moves a child to (x, y) and keeps its size. For example, the album page's 237x237 tag moved to
// (284,144) gets the rect {284,144,521,381}. A missing child is ignored.
void CMusic::MoveChild(int id, int x, int y)
{
    if (IxElement* child = Child(id)) {
        RECT rc{};
        child->GetRect(&rc);
        child->SetRectNow(RECT{x, y, x + rc.right - rc.left, y + rc.bottom - rc.top});
        // The whole sheet is marked, so the spot the child left is repainted too.
        IxKernel::MarkUpdateAll(this);
    }
}

int CMusic::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The model's own action comes first: FollowPrepare tracks the prepare state before the sheet
    // handles the event.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        FollowPrepare(kind, param);
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    }
    if (IsScreenKey(code, kind)) {
        // Off the play pages the keys are the play list's (the seek keys
        // too: they move its cursor there, not the song).
        const int page = GetActivePageId();
        // Returning 0 leaves the key unhandled here, so the list page gets it.
        if (page < IXPAGE_A_FIRST || page > IXPAGE_A_LAST)
            return 0;
        return OnHardKey(code, kind, param);
    }
    return OnMusicButton(code, kind, param);
}

int CMusic::OnHardKey(int code, int kind, LPARAM param)
{
    // OnFileKey handles a key first; when it returns nonzero the key is consumed.
    if (OnFileKey(code, kind))
        return 1;
    if (code != MUS_KEY_PLAYPAUSE)
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    // On the album page the tag sinks 2 px while play/pause is held (282,142 to 284,144) and goes
    // back on the short press that toggles play.
    if (GetActivePageId() == MUS_ALBUMPAGE && kind == AEV_HOLDSTART)
        MoveChild(MVC_TAG, 284, 144);
    if (kind == AEV_SHORTPRESS) {
        if (GetActivePageId() == MUS_ALBUMPAGE)
            MoveChild(MVC_TAG, 282, 142);
        PostPlayToggle();
    }
    return 1;
}

int CMusic::OnMusicButton(int code, int kind, LPARAM param)
{
    switch (code) {
    case MUS_VOICEPLAY:
        // The voice program's index is checked against [0, nCount) before its path is used.
        if (kind == AEV_DEFAULT && param >= 0 && param < m_voice.nCount && m_pModel)
            m_pModel->Targets().PlayTargetByName(m_voice.paths[param].Text(), TRUE);
        return 1;
    case MUS_VOICELIST:
        SendVoiceFileList(static_cast<int>(param));
        return 1;
    case IXA_DEVICEEVENT:
        if (kind == AEV_DETACH && m_pServices) {
            const int target = m_pServices->GetTargetStorageId();
            const int active = m_pModel ? m_pModel->Storages().GetActiveStorageId() : 0;
            NKDbgPrintfW(u"[CMusic] ACMD_DEVICE %d %d %d \n\r", target, m_pServices->GetFirstMountedStorageId(),
                         active);
            // The storage choice opens when neither a target nor an active storage is known, or
            // when the detached device is the target. The case returns 0 so others still get the
            // device event.
            if ((target == 0 && active == 0) || param == target)
                ShowPanel(MVP_STORAGECHOICE, TRUE);
        }
        return 0;
    case MUS_STORAGEBUTTON:
        if (kind == AEV_DEFAULT && m_pModel)
            OpenMediaStorageBar(this, m_pModel);
        return 1;
    case MSC_PLAY:
    case MSC_PAUSE:
        return OnPlayPauseButton(code, kind, param);
    case MSC_PREVIOUS:
    case MSC_NEXT:
        return OnSkipButton(code, kind, param);
    case MVC_RANDOM:
    case MVC_AUTOSTEPBACK:
    case MVC_REPEAT:
        OnModeButton(code, kind);
        // Returning 0 lets the mode-button action go on past this screen.
        return 0;
    case MVC_TAG:
    case MVC_PREVTAG:
    case MVC_NEXTTAG:
        return OnTagButton(code, kind, param);
    case MUS_AUDIOTAKEN:
        if (kind == AEV_DEFAULT && m_pModel) {
            // While any skip-mode bit is set the scan timer steps; otherwise trick play ends.
            if (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES) {
                m_pModel->TargetScanTimerStep();
            } else {
                m_pModel->EndTrickMode();
            }
        }
        return 1;
    case MSC_VIDEOCONTROLS:
    case IXPAGE_C_FIRST: {
        // Back from the play list, or a song chosen there: the play page
        // the list was opened from.
        const int r = CMediaSheet::ActionIsInvoked(code, kind, param);
        if (kind == AEV_DEFAULT)
            ShowPageA();
        return r;
    }
    case MUS_PLAYCOMMAND:
        // The play command is sent again as a global MSC_PLAY.
        if (kind == AEV_DEFAULT)
            PushGlobalAction(MSC_PLAY, AEV_DEFAULT, 0);
        return 1;
    default:
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    }
}

int CMusic::OnPlayPauseButton(int code, int kind, LPARAM param)
{
    const int page = GetActivePageId();
    // Every other kind of action goes to the sheet unchanged.
    if (!IsKindOf(kind, {AEV_DEFAULT, AEV_HOLDSTART, AEV_SHORTPRESS, AEV_PRESSED, AEV_RELEASEDINSIDE}))
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    // With nothing playing (PlayState 0) the press is consumed and does nothing.
    if (PlayState() == 0 || !m_pModel)
        return 1;
    if (kind == AEV_DEFAULT) {
        // MSC_PLAY always steps the scan timer. MSC_PAUSE steps it only in a skip mode and
        // otherwise ends trick play.
        if (code == MSC_PLAY || (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES))
            m_pModel->TargetScanTimerStep();
        else
            m_pModel->EndTrickMode();
    }
    if (page == MUS_ALBUMPAGE && kind == AEV_PRESSED)
        MoveChild(MVC_TAG, 284, 144);
    else if (page == MUS_ALBUMPAGE && kind == AEV_RELEASEDINSIDE)
        MoveChild(MVC_TAG, 282, 142);
    return 1;
}

int CMusic::OnTagButton(int code, int kind, LPARAM param)
{
    const int page = GetActivePageId();
    if (!IsKindOf(kind, {AEV_DEFAULT, AEV_PRESSED, AEV_RELEASEDINSIDE}))
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    // The previous and next tags act as the skip buttons: they push MSC_PREVIOUS or MSC_NEXT with
    // the same kind.
    if (code != MVC_TAG) {
        if (kind != AEV_DEFAULT)
            IxKernel::MarkUpdateAll(this);
        PushGlobalAction(code == MVC_PREVTAG ? MSC_PREVIOUS : MSC_NEXT, kind, 0);
        return 1;
    }
    if (PlayState() == 0)
        return 1;
    if (kind != AEV_DEFAULT)
        IxKernel::MarkUpdateAll(this);
    // On the play page a tap on the tag opens the next page. On the album page the tag is the play
    // toggle: it sinks on press, and on release it comes back and toggles play.
    if (page == MUS_PLAYPAGE && kind == AEV_DEFAULT) {
        NextPageA(0);
    } else if (page == MUS_ALBUMPAGE && kind == AEV_PRESSED) {
        MoveChild(MVC_TAG, 284, 144);
    } else if (page == MUS_ALBUMPAGE && kind == AEV_RELEASEDINSIDE) {
        MoveChild(MVC_TAG, 282, 142);
        PostPlayToggle();
    }
    return 1;
}

void CMusic::ShowSkipHeld(BOOL next, BOOL held)
{
    CMediaFileSheet::ShowSkipHeld(next, held);
    if (GetActivePageId() != MUS_ALBUMPAGE)
        return;
    // The neighbour tag shifts 2 px while the skip is held: next held goes to (578,183), and on
    // release back to (576,181), the album page's own box.
    const int offset = held ? 2 : 0;
    MoveChild(next ? MVC_NEXTTAG : MVC_PREVTAG, (next ? 576 : 55) + offset, 181 + offset);
}

// ---------------------------------------------------------------------------
// The mode buttons
