#include "Source/screens/broadcast/DMBFull.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/BroadcastFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/BroadcastWaitAnimation.h"
#include "Source/screens/broadcast/DMBVideoPanel.h"
#include "Source/screens/broadcast/DMBVoicePage.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

constexpr int kVoiceSendTimeoutMs = 1000;

BOOL OwnsMainZone(const RadioModel* model)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    const IxModel* owner = center ? center->GetZoneOwner(ZONE_MAIN) : nullptr;
    return owner && model && owner == model;
}

BOOL MainZoneIsBroadcast()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    const IxModel* owner = center ? center->GetZoneOwner(ZONE_MAIN) : nullptr;
    return owner && (owner->GetModelId() == MODELID_DMB || owner->GetModelId() == MODELID_DAB);
}

} // namespace

CDMBFull::CDMBFull(RadioModel* model) : CRadioView(ZONE_MAIN, model)
{
    SetUpdateInterval(kUpdateMs);
    int i = 0;
    for (int id : {int{BDA_FIRSTWAIT}, int{BDA_SECONDWAIT}, int{BCM_RESET}, int{BDL_DMBSEARCHAGAIN}})
        m_heard[i++] = IxActionWord(id, 0);
    m_heard[i] = 0;
}

CDMBFull::~CDMBFull()
{
    Listen(FALSE);
}

CDMBVideoPanel* CDMBFull::GetPicturePage() const
{
    return static_cast<CDMBVideoPanel*>(
        const_cast<CDMBFull*>(this)->FindElement(IXFIND_ID, BDC_PICTUREPAGE, nullptr, nullptr, nullptr));
}

void CDMBFull::SetState(int state, LPARAM param)
{
    if (state == IXSS_BUILD && !m_bBuilt)
        Build();
    CRadioView::SetState(state, param);
}

void CDMBFull::Build()
{
    m_bBuilt = TRUE;
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(GetDMBModel());
    // A page that cannot be made is left out: the screen runs without it.
    if (auto* page = new (std::nothrow) CDMBVideoPanel(m_pModel, CDMBVideoPanel::kIdleMs)) {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, Width(), Height(), BDC_PICTUREPAGE, IXF_CLICKONPRESS);
        page->Create(&params);
        AddPage(page);
        SetActivePage(page, 0, 0);
    }
    // Coming from a broadcast source, the screen takes the source over.
    if (MainZoneIsBroadcast())
        s_fDABToDMB = 1;
}

void CDMBFull::Listen(BOOL on)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || on == m_bHeard)
        return;
    if (on) {
        kernel->Subscribe(BDA_VOICEPAGE, this);
        kernel->AddListener(m_heard, this);
    } else {
        kernel->Unsubscribe(BDA_VOICEPAGE, this);
        kernel->RemoveListener(m_heard, this);
    }
    m_bHeard = on;
}

BOOL CDMBFull::HasNoChannel() const
{
    return !m_pModel || m_pModel->GetBandChannelCount() <= 0;
}

void CDMBFull::TakeOverSource()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    CDMBModel* dmb = GetDMBModel();
    if (center && dmb)
        center->RequestSource(dmb, SourceFlags(), ZONE_SECOND);
    if (dmb)
        dmb->Release();
}

LRESULT CDMBFull::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Listen(TRUE);
        break;
    case IXEV_PAUSED:
        if (s_fDMBVideoLost) {
            s_fDMBVideoLost = 0;
            PushGlobalAction(BDA_SECONDWAIT, AEV_DEFAULT, 0);
        }
        if (s_fDABToDMB) {
            s_fDABToDMB = 0;
            TakeOverSource();
        }
        break;
    case IXEV_DETACHED:
        for (int* timer : {&m_nSettle, &m_nFirstWait, &m_nSecondWait})
            KillElementTimer(this, IxTimerId(timer));
        Listen(FALSE);
        break;
    case IXEV_TIMER: {
        const auto id = static_cast<UINT_PTR>(param);
        if (id == IxTimerId(&m_nSettle)) {
            if (m_pModel) {
                KillElementTimer(this, id);
                PushGlobalAction(BDA_IDLERELEASE, AEV_DEFAULT, 0);
            }
            return 1;
        }
        for (int* timer : {&m_nFirstWait, &m_nSecondWait}) {
            if (id != IxTimerId(timer))
                continue;
            KillElementTimer(this, id);
            PopLayer(BDL_DMBWAIT);
            // Still up: gone one period later at the latest.
            if (IsLayerShown(BDL_DMBWAIT))
                SetElementTimer(this, id, *timer);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return CRadioView::OnEvent(code, param);
}

int CDMBFull::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == m_pModel->GetModelId()) {
        switch (kind) {
        case RN_VIDEOON:
            if (m_pModel->IsScanning() || HasNoChannel()) {
                m_pModel->Video().HideVideoFor(-1, FALSE);
                PushGlobalAction(BDA_IDLEHOLD, AEV_DEFAULT, 0);
            }
            break;
        case RN_MODULERESET:
            ShowResetNotice();
            break;
        case RN_SCANEND:
        case RN_SCANEND + 1: {
            const int result = CRadioView::ActionIsInvoked(code, kind, param);
            ScanFinished();
            return result;
        }
        default:
            break;
        }
        return CRadioView::ActionIsInvoked(code, kind, param);
    }
    // The model's tune start reaches every view.
    if (code == RKE_TUNESTART && kind == AEV_DEFAULT && m_pModel && m_pModel->IsTuning())
        PushGlobalAction(BDA_FIRSTWAIT, AEV_DEFAULT, 0);
    if (code == BCM_RESET) {
        if (kind == AEV_COMPLETE && m_pModel)
            PushGlobalAction(BCK_SCAN, AEV_HOLDSTART, 0);
        return 0;
    }
    if (IsLayerShown(BCM_RESET))
        return 0;
    switch (code) {
    case FID_DAB:
        if (OwnsMainZone(m_pModel)) {
            if (IxModelCenter* center = IxModelCenter::GetInstance())
                center->ReleaseSource(m_pModel, SourceFlags(), ZONE_SECOND);
            s_fDMBToDAB = 1;
        }
        return 0;
    case BDA_VOICEPAGE:
        SendVoicePage(static_cast<int>(param));
        return 1;
    case BDL_DMBSEARCHAGAIN:
        if (kind == AEV_DEFAULT)
            PushGlobalAction(BCK_SCAN, AEV_HOLDSTART, 0);
        return 0;
    case BDA_FIRSTWAIT:
        ShowWait(&m_nFirstWait);
        return 0;
    case BDA_SECONDWAIT:
        ShowWait(&m_nSecondWait);
        return 0;
    default:
        return CRadioView::ActionIsInvoked(code, kind, param);
    }
}

void CDMBFull::ShowWait(int* timer)
{
    if (!m_pModel || m_pModel->IsScanning() || HasNoChannel())
        return;
    if (!IsLayerShown(BDL_DMBWAIT))
        if (auto* wait = new (std::nothrow) CBroadcastWaitAnimation) {
            IxElementParams params{};
            params.Clear();
            params.Set(kWaitBox.left, kWaitBox.top, kWaitBox.right - kWaitBox.left, kWaitBox.bottom - kWaitBox.top,
                       BDL_DMBWAIT, 0);
            wait->Create(&params);
            PushTopLayer(this, wait, 1, FALSE);
        }
    SetElementTimer(this, IxTimerId(timer), *timer);
}

void CDMBFull::ShowResetNotice()
{
    if (IsLayerShown(BDL_DMBWAIT)) {
        KillElementTimer(this, IxTimerId(&m_nFirstWait));
        PopLayer(BDL_DMBWAIT);
        if (IsLayerShown(BDL_DMBWAIT))
            PopLayer(BDL_DMBWAIT);
    }
    if (!IsLayerShown(BCM_RESET))
        PushMessage(CBroadcastMessagePopup::Reset, CBroadcastMessagePopup::kResetMs, BCM_RESET);
}

void CDMBFull::PushMessage(int kind, int timeoutMs, int id)
{
    auto* popup = new (std::nothrow) CBroadcastMessagePopup(kind, timeoutMs);
    if (!popup)
        return;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, Width(), Height(), id, 0);
    popup->Create(&params);
    PushLayer(this, popup, -1, FALSE);
}

void CDMBFull::ScanFinished()
{
    if (!m_pModel)
        return;
    m_pModel->Video().ShowVideo(FALSE, TRUE);
    PushGlobalAction(BDA_IDLERELEASE, AEV_DEFAULT, 0);
    SetChildPressed(this, BTN_BROADCAST_SCAN, FALSE, TRUE);
    if (HasNoChannel()) {
        if (!IsLayerShown(BDL_DMBSEARCHAGAIN))
            PushMessage(CBroadcastMessagePopup::SearchAgain, CBroadcastMessagePopup::kSearchAgainMs,
                        BDL_DMBSEARCHAGAIN);
        return;
    }
    // A scan leaves the module tuned to nothing: the channel the store
    // keeps at the same place, else its first, comes on.
    const RadioBand* band = m_pModel->GetBand();
    if (m_pModel->IsIdle() && band && band->HasPlan())
        m_pModel->TuneTo(band->InPlan(band->current) ? band->current : band->first);
}

int CDMBFull::UpdateSearchState()
{
    const int state = CRadioView::UpdateSearchState();
    if (!m_pModel)
        return state;
    RadioVideo& video = m_pModel->Video();
    const BOOL visible = BcPictureVisible(m_pModel);
    if (!GetUnitLink().Is(UnitState::ActivityEnter) && !visible)
        s_fDMBVideoLost = 1;
    if (m_pModel->IsScanning() || HasNoChannel()) {
        video.HideVideoFor(-1, FALSE);
        return state;
    }
    if (s_fDMBFirstPicture) {
        s_fDMBFirstPicture = 0;
        SetElementTimer(this, IxTimerId(&m_nSettle), m_nSettle);
        video.HideVideoFor(kPictureBlankMs, TRUE);
    }
    if (!visible)
        video.HideVideoFor(kPictureBlankMs, TRUE);
    if (s_fBroadcastSourceReleased) {
        s_fBroadcastSourceReleased = 0;
        video.HideVideoFor(kPictureBlankMs, TRUE);
    }
    return state;
}

IxElement* CDMBFull::MakeScanPopup()
{
    auto* popup = new (std::nothrow) CBroadcastSearchPopup(1, m_pModel, 0);
    if (!popup)
        return nullptr;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, Width(), Height(), BDC_SCANPOPUP, 0);
    popup->Create(&params);
    return popup;
}

void CDMBFull::SendVoicePage(int page)
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    if (!band || !band->HasPlan())
        return;
    const DmbVoicePage voice = MakeDmbVoicePage(band->first, band->last, band->current, page);
    HWND controller = FindWindowW(nullptr, u"VoiceController");
    if (!controller)
        return;
    RadioModel* model = m_pModel;
    std::vector<BYTE> bytes = EncodeDmbVoicePage(voice, [model](int channel) {
        IxString name;
        model->GetChannelName(channel, name);
        return name;
    });
    COPYDATASTRUCT copy{kDmbVoiceData, static_cast<DWORD>(bytes.size()), bytes.data()};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(controller, WM_COPYDATA, reinterpret_cast<WPARAM>(WindowOf(this)),
                        reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, kVoiceSendTimeoutMs, &result);
}
