/*
 * Runs the movie and music title bars on top of the shared media bar. Model notifications, source
 * keys and the bar's skip commands all arrive through ActionIsInvoked and are sorted there. Model
 * events steer the title font, source keys go to OnSourceKey, skip commands go to OnSkipCommand,
 * and the rest go to the base. A file reported unplayable through ChangeMode sets m_bSkipPending
 * and arms a timer. That timer, or the bar's detach, then runs SkipAfterMessage, which clears the
 * flag and moves to the next file.
 */
#include "Source/screens/overlays/OSDMediaView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MovieModel.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/overlays/OverlayCodes.h"

#include <initializer_list>

namespace {

// A linear search of a short list; an empty list gives false.
bool IsKindOf(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// A file that cannot play, whatever the player's reason (a file that breaks
// off while it plays is one too): the bar announces the next one. The
// messages that keep the play list are the view's.
bool IsUnplayable(int message)
{
    // Any message outside these three counts as a file that cannot play, so an unknown failure
    // code is treated as unplayable.
    return !IsKindOf(message, {MVG_CONNECTION, MVG_KEEP, MVG_EMPTY});
}

} // namespace

const WCHAR COSDMediaView::kSkipMessage[] = u"잠시 후 다음 파일을 재생 합니다.";

// The keys and the call events are subscribed only while m_keys follows attach and detach in
// OnEvent.
COSDMediaView::COSDMediaView(BOOL movie, MMediaModel* model)
    : CMediaOSDView(0, model), m_bMovie(movie), m_keys({{FID_EXT_SEEKUPHELD, 0},
                                                        {FID_EXT_SEEKDOWNHELD, 0},
                                                        {KEY_REMOTE_LEFTUPHELD, 0},
                                                        {KEY_REMOTE_LEFTDOWNHELD, 0},
                                                        {KEY_REMOTE_RIGHTUPHELD, 0},
                                                        {KEY_REMOTE_RIGHTDOWNHELD, 0},
                                                        {KEY_REMOTE_PLAYPAUSEHELD, 0},
                                                        {BTA_CALLIN, AEV_DEFAULT},
                                                        {BTA_CALLENDED, AEV_DEFAULT}})
{
}

int COSDMediaView::OnCreate(const IxElementParams* params)
{
    const int r = CMediaOSDView::OnCreate(params);
    // Only a bar built without a model takes the source's own. Adopt takes over the reference the
    // getter returns, and the services come from that same model.
    if (!m_pModel) {
        MMediaModel* model = m_bMovie ? static_cast<MMediaModel*>(GetMovieModel()) : GetMusicModel();
        m_pModel = IxRef<MMediaModel>::Adopt(model);
        m_pServices = FacesOf(model).services;
    }
    AddOsdBackground(this);
    AddOsdTitle(this, OsdPicture(m_bMovie ? u"osd_title_video.bmp" : u"osd_title_audio.bmp").Text(), OSDBAR_TITLEWIDTH);
    AddOsdMute(this);
    AddOsdTitleText(this);
    AddOsdTimeText(this);
    return r;
}

LRESULT COSDMediaView::OnEvent(int code, LPARAM param)
{
    // Follow runs first, so the key subscriptions track attach and detach before the cases below
    // are handled.
    m_keys.Follow(this, code);
    switch (code) {
    case IXEV_DETACHED:
        // The announcement goes with the bar: the next file plays now.
        if (m_bSkipPending)
            SkipAfterMessage();
        break;
    case IXEV_TIMER:
        // The timer id is the address of m_nSkipDelay. A match is consumed here with 1 and is not
        // passed to the base.
        if (static_cast<UINT_PTR>(param) == SkipTimerId()) {
            SkipAfterMessage();
            return 1;
        }
        break;
    default:
        break;
    }
    return CMediaOSDView::OnEvent(code, param);
}

int COSDMediaView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Model notifications carry the model's id as their action code.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        // The announcement keeps the title's place until the next file,
        // whatever the model does with the file meanwhile.
        if (m_bSkipPending
            && IsKindOf(kind,
                        {MMN_TARGET, MVN_NAMES, MMN_POSITION, MMN_SEARCHPOS, MVN_POSITIONNOW, MVN_SEARCHPOSNOW,
                         MME_PREPARING, MMN_PREPARED, MMN_PLAYING, MMN_PAUSED}))
            return 0;
        // The pending font marks a title that is getting ready. It is set only when the target
        // list has a current file, and the bar is raised so the change is seen.
        if (kind == MME_PREPARING && m_pModel->Targets().HasCurrentIndex()) {
            SetOsdTitleFont(this, OSDBAR_FONTPENDING);
            ShowOsdBar();
        } else if (kind == MMN_PLAYING || kind == MMN_PAUSED) {
            SetOsdTitleFont(this, OSDBAR_FONTNORMAL);
        }
        return CMediaOSDView::ActionIsInvoked(code, kind, param);
    }
    // Source keys and call events never reach the base; the result is 0 whether or not the bar
    // acted.
    if (IsOsdSourceKey(code) || code == BTA_CALLIN || code == BTA_CALLENDED) {
        if (OsdActsOnSourceKey(this, code, kind))
            OnSourceKey(code, kind);
        return 0;
    }
    // Under a running screen the screen's own buttons are the screen's.
    if (!OsdBarActs(this))
        return code == ACMD_PARKBRAKE ? CMediaOSDView::ActionIsInvoked(code, kind, param) : 0;
    // This point is reached only when the bar acts.
    if (code == MSC_NEXT || code == MSC_PREVIOUS)
        return OnSkipCommand(code, kind, param);
    return CMediaOSDView::ActionIsInvoked(code, kind, param);
}

BOOL COSDMediaView::OnSourceKey(int code, int kind)
{
    if (!m_pModel)
        return FALSE;
    // The held play key is judged against the current play state, so the same key can either pause
    // or play.
    if (code == KEY_REMOTE_PLAYPAUSEHELD)
        return PostOsdPlayKey(kind, m_pModel->GetPlayState());
    switch (code) {
    case BTA_CALLIN:
        // During a skip scan an incoming call only advances the scan timer. Otherwise trick play
        // ends, and SetMute(FALSE, TRUE) is called only when this model owns the main zone.
        if (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES) {
            m_pModel->TargetScanTimerStep();
        } else {
            m_pModel->EndTrickMode();
            IxModelCenter* center = IxModelCenter::GetInstance();
            if (center && center->Sources().GetSourceOwnerId(ZONE_MAIN) == m_pModel->GetModelId())
                center->SetMute(FALSE, TRUE);
        }
        return TRUE;
    case BTA_CALLENDED:
        // After a call, play is requested through a global action rather than from the model
        // directly.
        PushGlobalAction(MSC_PLAY, AEV_DEFAULT, 0);
        return TRUE;
    default:
        return PostOsdSkipKey(code, kind);
    }
}

int COSDMediaView::OnSkipCommand(int code, int kind, LPARAM param)
{
    const BOOL next = code == MSC_NEXT;
    // A plain command goes to the base unchanged. The press-and-hold kinds below belong to this
    // bar, and any other kind is swallowed with 1.
    if (kind == AEV_DEFAULT)
        return CMediaOSDView::ActionIsInvoked(code, kind, param);
    // Hold start only highlights the title. A long press also starts a search, so MSC_NEXT held
    // becomes MSC_SEARCHFORWARD and MSC_PREVIOUS becomes MSC_SEARCHBACK.
    if (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS) {
        SetOsdTitleFont(this, OSDBAR_FONTHIGHLIGHT);
        // Held on, the key searches through the file.
        if (kind == AEV_LONGPRESS)
            CMediaOSDView::ActionIsInvoked(next ? MSC_SEARCHFORWARD : MSC_SEARCHBACK, AEV_DEFAULT, 0);
        return 1;
    }
    // Either kind ends the highlight. A short press starts a target scan forward (1) or back (0),
    // while a long release only steps a scan already running.
    if (kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE) {
        SetOsdTitleFont(this, OSDBAR_FONTNORMAL);
        if (kind == AEV_SHORTPRESS)
            StartTargetScan(next ? 1 : 0);
        else if (m_pModel && (m_pModel->TrickPlay().GetBits() & MTB_SKIPMODES))
            m_pModel->TargetScanTimerStep();
        return 1;
    }
    return 1;
}

void COSDMediaView::ShowPosition(int seconds)
{
    const int length = m_pModel ? m_pModel->GetLength() : 0;
    IxString text;
    // The time shows only with a non-negative position and a known length. For example, seconds 75
    // with length 0 leaves the position blank.
    if (seconds >= 0 && length > 0)
        FormatTimeText(m_strPositionPattern.Text(), static_cast<DWORD>(seconds), text);
    SetText(MSC_POSITION, text);
}

void COSDMediaView::ChangeMode(int message, LPARAM parameter)
{
    // Messages that keep the play list go to the base as they are.
    if (!IsUnplayable(message)) {
        CMediaOSDView::ChangeMode(message, parameter);
        return;
    }
    // The file failing again meanwhile does not put the next one off.
    if (m_bSkipPending)
        return;
    // The message font, the announcement in the info row and a blank position stand in place of
    // the title until the skip happens.
    SetOsdTitleFont(this, OSDBAR_FONTMESSAGE);
    SetText(MSC_INFO2, IxString(kSkipMessage));
    SetText(MSC_POSITION, IxString());
    m_bSkipPending = TRUE;
    // m_bSkipPending is set before the timer is armed, so a second failure in the meantime returns
    // early.
    SetElementTimer(this, SkipTimerId(), m_nSkipDelay);
    ShowOsdBar();
}

void COSDMediaView::SkipAfterMessage()
{
    // The timer is killed first because this also runs from detach, where it may still be armed.
    KillElementTimer(this, SkipTimerId());
    m_bSkipPending = FALSE;
    SetOsdTitleFont(this, OSDBAR_FONTNORMAL);
    // SkipTarget(FALSE) reports whether a next file was taken. With none, or with no model, the
    // announcement is cleared and the base is told the list is empty.
    if (!m_pModel || !m_pModel->Targets().SkipTarget(FALSE)) {
        SetText(MSC_INFO2, IxString());
        CMediaOSDView::ChangeMode(MVG_EMPTY, 0);
    }
}
