// CMovieSheet: the actions of its buttons, of the hard keys and of the model.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/Movie.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"

#include <new>

// Routes an action through three tiers: notices from the sheet's own model (matched by the action
// id made from its model id), then hard keys, then buttons. Anything a tier does not claim falls
// through to CMediaSheet.
int CMovieSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Without a model no code counts as a model notice, so such codes go on to the key and button
    // tiers.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        if (OnMovieNotice(kind, param))
            return 1;
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    }
    if (IsScreenKey(code, kind)) {
        // Off the video page the keys are the play list's.
        const int page = GetActivePageId();
        // Returning 0 leaves the key unclaimed, so it is not acted on as a video-page key.
        if (page < IXPAGE_B_FIRST || page > IXPAGE_B_LAST)
            return 0;
        return OnHardKey(code, kind, param);
    }
    return OnMovieButton(code, kind, param);
}

int CMovieSheet::OnMovieNotice(int kind, LPARAM param)
{
    // FollowPrepare sees every model notice, before the large-video check, including kinds this
    // sheet then passes on to the base.
    FollowPrepare(kind, param);
    // A large video ends the wait and raises the warning; the notice is consumed, so CMediaSheet
    // never sees it.
    if (kind == MVN_LARGEVIDEO) {
        StopWait();
        ShowLargeVideoWarning();
        return 1;
    }
    return 0;
}

int CMovieSheet::OnHardKey(int code, int kind, LPARAM param)
{
    // File keys are tried first; only keys they leave unhandled reach the play and picture-mode
    // cases.
    if (OnFileKey(code, kind))
        return 1;
    switch (code) {
    case MUS_KEY_PLAYPAUSE:
        if (kind == AEV_SHORTPRESS)
            PostPlayToggle();
        // Other kinds of the play key are swallowed as well, so a hold never falls through to the
        // base sheet.
        return 1;
    case MOV_KEY_PICTUREMODE:
        // Once a press, not for each of its hold reports.
        if (kind == AEV_SHORTPRESS || kind == AEV_DEFAULT) {
            SwitchPictureMode();
            ShowPictureMode();
        }
        return 1;
    default:
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    }
}

int CMovieSheet::OnMovieButton(int code, int kind, LPARAM param)
{
    switch (code) {
    case MOV_PICTUREMODE:
        // The key shows the mode in force (a press while the last change
        // settles changes nothing).
        if (kind == AEV_CLICK) {
            SwitchPictureMode();
            ShowPictureMode();
        }
        return 1;
    case MOV_CAPTURE:
        if (kind == AEV_DEFAULT)
            StartCapture();
        return 1;
    case MOV_SUBTITLESIZE:
        if (kind == AEV_CLICK)
            SetSubtitleSize(param != 0);
        return 1;
    case MOV_SUBTITLECOLOUR:
        if (kind == AEV_CLICK)
            SetSubtitleColour(param != 0);
        return 1;
    case MOV_WARNINGPOPUP:
        // Closed by its time-out or by a touch: the play goes on.
        if ((kind == PPN_CLOSED || kind == PPN_OK) && m_pModel) {
            // The auto-step bit is read before TargetScanTimerStep is called, so stepping resumes
            // only if it was on when the warning closed.
            const BOOL stepping = (m_pModel->TrickPlay().GetBits() & MTB_AUTOSTEP) != 0;
            m_pModel->TargetScanTimerStep();
            if (stepping)
                Tricks().AutoStep(1);
        }
        return 1;
    case MUS_VOICEPLAY:
        // param indexes m_voice.paths; values outside 0 to nCount-1 are ignored, as is any press
        // while no model is attached.
        if (kind == AEV_DEFAULT && param >= 0 && param < m_voice.nCount && m_pModel)
            m_pModel->Targets().PlayTargetByName(m_voice.paths[param].Text(), TRUE);
        return 1;
    case MUS_VOICELIST:
        SendVoiceFileList(static_cast<int>(param));
        return 1;
    case IXA_DEVICEEVENT:
        return OnDeviceEvent(kind, param);
    case MUS_STORAGEBUTTON:
        if (kind == AEV_DEFAULT)
            OpenMediaStorageBar(this, m_pModel);
        return 1;
    default:
        return OnPlayButton(code, kind, param);
    }
}

int CMovieSheet::OnPlayButton(int code, int kind, LPARAM param)
{
    switch (code) {
    case MUS_AUDIOTAKEN:
        if (kind == AEV_DEFAULT && m_pModel) {
            if (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES)
                m_pModel->TargetScanTimerStep();
            else
                m_pModel->EndTrickMode();
        }
        return 1;
    case MUS_PLAYCOMMAND:
        if (kind == AEV_DEFAULT)
            PushGlobalAction(MSC_PLAY, AEV_DEFAULT, 0);
        return 1;
    case MSC_PLAY:
    case MSC_PAUSE:
        if (kind != AEV_DEFAULT)
            return CMediaSheet::ActionIsInvoked(code, kind, param);
        // A play or pause with a PlayState of 0, or with no model, is consumed with no effect.
        if (PlayState() == 0 || !m_pModel)
            return 1;
        // Play always steps the scan timer; pause steps it only while a skip mode bit is set. For
        // example, MSC_PAUSE with no MTB_SKIPMODES bit calls EndTrickMode.
        if (code == MSC_PLAY || (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES))
            m_pModel->TargetScanTimerStep();
        else
            m_pModel->EndTrickMode();
        return 1;
    case MSC_PREVIOUS:
    case MSC_NEXT:
        return OnSkipButton(code, kind, param);
    case MVC_RANDOM:
    case MVC_AUTOSTEPBACK:
    case MVC_REPEAT:
        OnModeButton(code, kind);
        // The mode buttons return 0, so after OnModeButton the action stays unclaimed for other
        // listeners.
        return 0;
    case MSC_VIDEOCONTROLS:
    case IXPAGE_C_FIRST: {
        // Back from the play list, or a file chosen there: the video page.
        const int r = CMediaSheet::ActionIsInvoked(code, kind, param);
        if (kind == AEV_DEFAULT)
            ShowPageB();
        return r;
    }
    default:
        return CMediaSheet::ActionIsInvoked(code, kind, param);
    }
}

int CMovieSheet::OnDeviceEvent(int kind, LPARAM param)
{
    // Only a detach is handled, and only when view services exist; every path returns 0, so other
    // listeners also hear the device event.
    if (kind != AEV_DETACH || !m_pServices)
        return 0;
    const int target = m_pServices->GetTargetStorageId();
    const int active = m_pModel ? m_pModel->Storages().GetActiveStorageId() : 0;
    NKDbgPrintfW(u"[CMovie] ACMD_DEVICE %d %d %d \n\r", target, m_pServices->GetFirstMountedStorageId(), active);
    // The removal update runs when the detached device is the target storage, or when neither a
    // target nor an active storage is known (target 0 and active 0).
    if ((target == 0 && active == 0) || param == target)
        UpdateOperation(MOV_UPDATE_REMOVED, TRUE);
    return 0;
}

// ---------------------------------------------------------------------------
// The mode buttons
