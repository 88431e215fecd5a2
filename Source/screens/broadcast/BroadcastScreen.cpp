/*
 * Shared logic of the DMB and DAB screens on top of the radio view. Build runs once, at the first
 * build state, and the settle timer and two wait timers use the addresses of their period fields
 * as timer ids, so each id is unique to the screen and the period is always at hand.
 * ActionIsInvoked is the hub: the model's own notifications come first, then tune starts, then the
 * reset notice, which swallows every other action while it is up, then the hand-over, the
 * search-again answer and the wait actions, and the rest reaches the subclass through
 * ScreenAction. Scan ends, resets and tunes all lead to TuneStoredChannel, the wait animation or a
 * message popup.
 */
#include "Source/screens/broadcast/BroadcastScreen.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastChannelPage.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/BroadcastWaitAnimation.h"

#include <new>

BOOL MainZoneIsBroadcast()
{
    // A missing model center or an unowned zone both give FALSE.
    IxModelCenter* center = IxModelCenter::GetInstance();
    const IxModel* owner = center ? center->Sources().GetZoneOwner(ZONE_MAIN) : nullptr;
    return owner && (owner->GetModelId() == MODELID_DMB || owner->GetModelId() == MODELID_DAB);
}

CBroadcastScreen::CBroadcastScreen(RadioModel* model, const BroadcastScreenCodes& codes, DWORD* handOver)
    : CRadioView(ZONE_MAIN, model), m_codes(codes), m_pHandOver(handOver)
{
    SetUpdateInterval(kUpdateMs);
    // The other screen's button reaches the screen before the view center
    // runs the other screen.
    m_heard.Subscribe(m_codes.otherScreen);
}

CBroadcastScreen::~CBroadcastScreen() = default;

void CBroadcastScreen::SetState(int state, LPARAM param)
{
    // The flag makes Build run once; later build states only reach the radio view.
    if (state == IXSS_BUILD && !m_bBuilt) {
        m_bBuilt = TRUE;
        Build();
    }
    CRadioView::SetState(state, param);
}

void CBroadcastScreen::SetHeard(std::initializer_list<int> ids, BOOL voicePages)
{
    // The ids are heard with kind 0; listening itself starts only at attach.
    for (int id : ids)
        m_heard.Hear(id, 0);
    if (voicePages)
        m_heard.Subscribe(BDA_VOICEPAGE);
}

BOOL CBroadcastScreen::HasNoChannel() const
{
    // No model counts as no channel, so callers need no separate null check.
    return !m_pModel || m_pModel->GetBandChannelCount() <= 0;
}

LRESULT CBroadcastScreen::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // Listening lasts from attach to detach.
        m_heard.Listen(this, TRUE);
        break;
    case IXEV_PAUSED: {
        // OnShown runs before the radio view handles the event, and the stored-channel tune runs
        // after it.
        OnShown();
        const LRESULT result = CRadioView::OnEvent(code, param);
        // The module may still carry the other broadcast screen's channel:
        // a model that never tuned one of its own tunes its stored one.
        if (m_pModel && m_pModel->IsIdle() && m_pModel->GetFrequency() < 0 && OwnsMainZone())
            TuneStoredChannel();
        return result;
    }
    case IXEV_DETACHED:
        // The timer ids are the period fields' addresses, so all three timers are killed the same
        // way; killing one that never ran is part of the plan.
        for (int* timer : {&m_nSettle, &m_nFirstWait, &m_nSecondWait})
            KillElementTimer(this, IxTimerId(timer));
        m_heard.Listen(this, FALSE);
        break;
    case IXEV_TIMER: {
        const auto id = static_cast<UINT_PTR>(param);
        if (id == IxTimerId(&m_nSettle)) {
            if (m_pModel) {
                // The settle timer is one-shot: it is killed before OnSettled runs, so it fires
                // once per StartSettleTimer.
                KillElementTimer(this, id);
                OnSettled();
            }
            return 1;
        }
        if (OnWaitTimer(id))
            return 1;
        break;
    }
    default:
        break;
    }
    return CRadioView::OnEvent(code, param);
}

void CBroadcastScreen::OnSettled()
{
    // By default the settle simply releases the picture page's idle bar.
    PushGlobalAction(m_codes.idleRelease, AEV_DEFAULT, 0);
}

void CBroadcastScreen::StartSettleTimer()
{
    // The period field doubles as the id, so restarting the timer reuses the same id.
    SetElementTimer(this, IxTimerId(&m_nSettle), m_nSettle);
}

int CBroadcastScreen::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Notifications of this screen's model arrive with the model id as the code and the
    // notification as the kind.
    if (m_pModel && code == m_pModel->GetModelId()) {
        switch (kind) {
        case RN_VIDEOON:
            // While scanning, or with no channel, the picture stays hidden with no end (-1) and
            // the idle bar is held.
            if (m_pModel->IsScanning() || HasNoChannel()) {
                m_pModel->Video().HideVideoFor(-1, FALSE);
                PushGlobalAction(m_codes.idleHold, AEV_DEFAULT, 0);
            }
            break;
        case RN_MODULERESET:
            ShowResetNotice();
            break;
        case RN_SCANEND:
        case RN_SCANEND + 1: {
            // The radio view handles the scan end first, so ScanFinished sees the model's state
            // after it.
            const int result = CRadioView::ActionIsInvoked(code, kind, param);
            ScanFinished();
            return result;
        }
        default:
            // Other notifications go to the subclass first, then fall through to the radio view
            // below.
            OnModelNotice(kind);
            break;
        }
        return CRadioView::ActionIsInvoked(code, kind, param);
    }
    // The model's tune start reaches every view.
    if (code == RKE_TUNESTART && kind == AEV_DEFAULT && m_pModel && m_pModel->IsTuning()) {
        OnTuneStart();
        // The first wait is pushed as an action; BDA_FIRSTWAIT below then shows the animation.
        PushGlobalAction(BDA_FIRSTWAIT, AEV_DEFAULT, 0);
    }
    if (code == BCM_RESET) {
        // The reset's notice gone: a new scan, unless the reset came of a
        // scan that found nothing; then the driver is asked first, so that
        // a module with nothing on air is not reset over and over.
        if (kind == AEV_COMPLETE && m_pModel) {
            if (m_bAskAfterReset)
                PushMessage(CBroadcastMessagePopup::SearchAgain, CBroadcastMessagePopup::kSearchAgainMs,
                            m_codes.searchAgainLayer);
            else
                PushGlobalAction(BCK_SCAN, AEV_HOLDSTART, 0);
        }
        // The flag is cleared on any BCM_RESET action, whatever its kind, so it only ever carries
        // over to the reset that follows it.
        m_bAskAfterReset = FALSE;
        return 0;
    }
    // While the reset notice is shown, every remaining action is swallowed here, including the
    // hand-over and the subclass's commands.
    if (IsLayerShown(BCM_RESET))
        return 0;
    if (code == m_codes.otherScreen) {
        if (OwnsMainZone()) {
            // m_pHandOver must point to valid storage whenever this screen owns the main zone,
            // since it is written without a check.
            if (IxModelCenter* center = IxModelCenter::GetInstance())
                center->Sources().ReleaseSource(m_pModel, SourceFlags(), ZONE_MAIN);
            *m_pHandOver = 1;
        }
        return 0;
    }
    if (code == m_codes.searchAgainLayer) {
        // Only the default kind of the search-again layer's action starts a new scan; other kinds
        // are swallowed.
        if (kind == AEV_DEFAULT)
            PushGlobalAction(BCK_SCAN, AEV_HOLDSTART, 0);
        return 0;
    }
    switch (code) {
    case BDA_FIRSTWAIT:
        ShowWait(&m_nFirstWait);
        return 0;
    case BDA_SECONDWAIT:
        ShowWait(&m_nSecondWait);
        return 0;
    default:
        // Anything not handled here reaches the subclass, whose default passes it on to the radio
        // view.
        return ScreenAction(code, kind, param);
    }
}

int CBroadcastScreen::ScreenAction(int code, int kind, LPARAM param)
{
    // Calls the radio view directly, so the checks in this class's ActionIsInvoked are not run a
    // second time.
    return CRadioView::ActionIsInvoked(code, kind, param);
}

BOOL CBroadcastScreen::OnWaitTimer(UINT_PTR id)
{
    // Only the two wait timers are checked here; the settle timer is handled before OnWaitTimer is
    // called.
    for (int* timer : {&m_nFirstWait, &m_nSecondWait}) {
        if (id != IxTimerId(timer))
            continue;
        KillElementTimer(this, id);
        // One pop may leave a wait layer shown, so the same timer is armed for one more period.
        PopLayer(m_codes.waitLayer);
        // Still up: gone one period later at the latest.
        if (IsLayerShown(m_codes.waitLayer))
            SetElementTimer(this, id, *timer);
        return TRUE;
    }
    return FALSE;
}

void CBroadcastScreen::ShowWait(int* timer)
{
    // No animation while scanning or with no channel, and no timer is started either.
    if (!m_pModel || m_pModel->IsScanning() || HasNoChannel())
        return;
    // An animation already up is not pushed again, but the timer below still restarts, so a second
    // call pushes the end one period further out.
    if (!IsLayerShown(m_codes.waitLayer))
        if (auto* wait = new (std::nothrow) CBroadcastWaitAnimation) {
            IxElementParams params{};
            params.Clear();
            // kWaitBox gives the right and bottom edges, so width and height are differences: 437
            // - 363 = 74 and 277 - 203 = 74.
            params.Set(kWaitBox.left, kWaitBox.top, kWaitBox.right - kWaitBox.left, kWaitBox.bottom - kWaitBox.top,
                       m_codes.waitLayer, 0);
            wait->Create(&params);
            PushTopLayer(this, wait, 1, FALSE);
        }
    SetElementTimer(this, IxTimerId(timer), *timer);
}

void CBroadcastScreen::ShowResetNotice()
{
    if (IsLayerShown(m_codes.waitLayer)) {
        // Only the first wait's timer is killed before the wait layers are popped, up to two of
        // them.
        KillElementTimer(this, IxTimerId(&m_nFirstWait));
        PopLayer(m_codes.waitLayer);
        if (IsLayerShown(m_codes.waitLayer))
            PopLayer(m_codes.waitLayer);
    }
    // The question of a scan that found nothing waits for the notice's end
    // (its time would run out under the notice).
    if (IsLayerShown(m_codes.searchAgainLayer)) {
        PopLayer(m_codes.searchAgainLayer);
        m_bAskAfterReset = TRUE;
    }
    // A second reset notification while the notice is up pushes no second notice.
    if (!IsLayerShown(BCM_RESET))
        PushMessage(CBroadcastMessagePopup::Reset, CBroadcastMessagePopup::kResetMs, BCM_RESET);
}

void CBroadcastScreen::PushMessage(int kind, int timeoutMs, int id)
{
    auto* popup = new (std::nothrow) CBroadcastMessagePopup(kind, timeoutMs);
    // If allocation fails, nothing is shown and the caller is not told.
    if (!popup)
        return;
    IxElementParams params{};
    params.Clear();
    // Message popups cover the whole screen.
    params.Set(0, 0, Width(), Height(), id, 0);
    popup->Create(&params);
    PushLayer(this, popup, -1, FALSE);
}

BOOL CBroadcastScreen::OwnsMainZone() const
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    const IxModel* owner = center ? center->Sources().GetZoneOwner(ZONE_MAIN) : nullptr;
    // Compares pointers: only this screen's model instance counts as the owner, not a model of the
    // same kind.
    return owner && m_pModel && owner == m_pModel.Get();
}

void CBroadcastScreen::TakeHandedSource()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (center && m_pModel)
        center->Sources().RequestSource(m_pModel, SourceFlags(), ZONE_MAIN);
}

void CBroadcastScreen::ScanFinished()
{
    if (!m_pModel)
        return;
    // The picture is shown again, the idle bar released and the scan button raised, whatever the
    // outcome.
    m_pModel->Video().ShowVideo(FALSE, TRUE);
    PushGlobalAction(m_codes.idleRelease, AEV_DEFAULT, 0);
    SetChildPressed(this, BTN_BROADCAST_SCAN, FALSE, TRUE);
    // A scan that found nothing asks, even when the store still holds the
    // channels of another area: tuning one of those would only fail and
    // reset the module.
    if (HasNoChannel() || m_pModel->Scan().FoundNothing()) {
        // An already shown question is not pushed twice.
        if (!IsLayerShown(m_codes.searchAgainLayer))
            PushMessage(CBroadcastMessagePopup::SearchAgain, CBroadcastMessagePopup::kSearchAgainMs,
                        m_codes.searchAgainLayer);
        return;
    }
    // A scan leaves the module tuned to nothing. A scan that ended with the
    // source's leave leaves the tune to the model's next take of it.
    if (m_pModel->IsIdle() && m_pModel->HoldsSource())
        TuneStoredChannel();
}

void CBroadcastScreen::TuneStoredChannel()
{
    // The channel the store keeps at the same place, else its first.
    const RadioBand* band = m_pModel->GetBand();
    if (band && band->HasPlan())
        m_pModel->TuneTo(band->InPlan(band->current) ? band->current : band->first);
}

void CBroadcastScreen::BlankPicture()
{
    // m_pModel must be non-null; the model shows the picture again itself after kPictureBlankMs.
    m_pModel->Video().HideVideoFor(kPictureBlankMs, TRUE);
}

IxElement* CBroadcastScreen::MakeScanPopup()
{
    auto* popup = new (std::nothrow) CBroadcastSearchPopup(1, m_pModel, 0);
    // Returns null when allocation fails; the caller has to cope with no popup.
    if (!popup)
        return nullptr;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, Width(), Height(), BDC_SCANPOPUP, 0);
    popup->Create(&params);
    return popup;
}

void CBroadcastScreen::AddPicturePage(IxElement* page)
{
    if (!page)
        return;
    IxElementParams params{};
    params.Clear();
    // The picture page reacts to a press rather than to a release.
    params.Set(0, 0, Width(), Height(), BDC_PICTUREPAGE, IXF_CLICKONPRESS);
    page->Create(&params);
    AddPage(page);
    // The picture page becomes the active page as soon as it is added.
    SetActivePage(page, 0, 0);
}

void CBroadcastScreen::AddChannelPage(BOOL dab)
{
    // The same channel page class serves both screens, told apart by the source it is given.
    auto* page = new (std::nothrow) CBroadcastChannelPage(dab ? BcSource::Dab : BcSource::Dmb, m_pModel);
    if (!page)
        return;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, Width(), Height(), BCP_CHANNELS, 0);
    page->Create(&params);
    AddPage(page);
}

IxElement* CBroadcastScreen::PicturePage() const
{
    // FindElement is not const, hence the cast; the result is null when no picture page was added.
    return const_cast<CBroadcastScreen*>(this)->FindElement(IXFIND_ID, BDC_PICTUREPAGE, nullptr, nullptr, nullptr);
}
