/*
 * Provides the broadcast screen table and the FM/AM sheet. The sheet builds its pages on the first
 * build state and routes model notices, the band switch and the arrows' long presses. The sheet
 * and its control page share the model. The seek-arrow pressed flags set by the control page
 * decide here whether a finished seek step continues. The search popup is pushed when the
 * automatic store starts and popped when the model reports its end.
 */
#include "Source/screens/broadcast/RadioSheets.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/FMRadioModel.h"
#include "Source/screens/broadcast/BroadcastChannelPage.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "Source/screens/broadcast/DABSheet.h"
#include "Source/screens/broadcast/DMBFull.h"
#include "Source/screens/broadcast/RadioControlView.h"

#include <new>

namespace {

// Each entry gives a screen id, its factory, its group and its history rule. The last entry is a
// layer that is closed while the rear camera shows.
constexpr CScreenEntry kBroadcastScreens[] = {
    {FID_FM, NewCreatedScreen<CFMRadioSheet>, FID_GROUP_RADIO, ScreenHistory::Kept},
    {FID_AM, NewCreatedScreen<CAMRadioSheet>, FID_GROUP_RADIO, ScreenHistory::Kept},
    {FID_DMB, NewCreatedScreen<CDMBFull>, FID_GROUP_TV, ScreenHistory::Kept},
    {FID_DAB, NewCreatedScreen<CDABSheet>, FID_GROUP_TV, ScreenHistory::Kept},
    LayerClosedByCamera(BCC_WAIT), // closed while the rear camera shows
};

// Params that place an element of the given id over the whole sheet.
IxElementParams FullPage(int id, const IxElement& sheet)
{
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, sheet.Width(), sheet.Height(), id, 0);
    return params;
}

} // namespace

CScreenTable BroadcastScreens()
{
    return kBroadcastScreens;
}

// The model may be null here. Build then adopts the global FM or AM model. The other band's id is
// heard through m_otherBand, which follows attach and detach in OnEvent.
CFmAmRadioSheet::CFmAmRadioSheet(BOOL fm, CFmAmRadioModel* model)
    : CRadioView(ZONE_MAIN, model), m_bFm(fm), m_pRadio(IxRef<CFmAmRadioModel>::Share(model))
{
    SetUpdateInterval(kUpdateMs);
    m_otherBand.Subscribe(OtherBand());
}

CFmAmRadioSheet::~CFmAmRadioSheet() = default;

int CFmAmRadioSheet::OtherBand() const
{
    return m_bFm ? FID_AM : FID_FM;
}

CFmAmRadioModel* CFmAmRadioSheet::GetRadioModel() const
{
    return m_pRadio;
}

void CFmAmRadioSheet::SetState(int state, LPARAM param)
{
    // The pages are built once, on the first build state, before the base class handles that
    // state.
    if (state == IXSS_BUILD && !m_bBuilt)
        Build();
    CRadioView::SetState(state, param);
}

void CFmAmRadioSheet::Build()
{
    m_bBuilt = TRUE;
    if (!m_pModel) {
        // Both m_pRadio and the base's m_pModel are set to the same model, so the pages and the
        // sheet work on one instance.
        m_pRadio = IxRef<CFmAmRadioModel>::Adopt(m_bFm ? static_cast<CFmAmRadioModel*>(GetFMRadioModel())
                                                       : static_cast<CFmAmRadioModel*>(GetAMRadioModel()));
        m_pModel = m_pRadio;
    }
    // A page that cannot be made is left out: the screen runs without it.
    if (auto* control = new (std::nothrow) CRadioControlView(m_bFm, GetRadioModel())) {
        IxElementParams params = FullPage(BCP_CONTROL, *this);
        control->Create(&params);
        AddPage(control);
        // The control page starts as the active page. The channel page is added without being
        // shown.
        SetActivePage(control, 0, 0);
    }
    if (auto* channels = new (std::nothrow) CBroadcastChannelPage(m_bFm, m_pModel)) {
        IxElementParams params = FullPage(BCP_CHANNELS, *this);
        channels->Create(&params);
        AddPage(channels);
    }
}

LRESULT CFmAmRadioSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_DETACHED) {
        // Leaving the screen stops a running seek on the station it reached.
        if (m_pModel && m_pModel->Search().IsSeeking())
            m_pModel->Search().EndSeek(FALSE, TRUE);
    }
    // m_otherBand starts or stops hearing the other band's id as the sheet attaches or detaches.
    m_otherBand.Follow(this, code);
    return CRadioView::OnEvent(code, param);
}

int CFmAmRadioSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Model notices: a seek end refreshes the band info, a seek done is handled and consumed here,
    // and a store end closes the popup. Every other notice goes on to the base.
    if (m_pModel && code == m_pModel->GetModelId()) {
        if (kind == RN_SEEKEND) {
            RefreshBandInfo();
            ShowItemNumber();
        } else if (kind == RN_SEEKDONE) {
            OnSeekDone();
            return 1;
        } else if (kind == RN_BSMEND) {
            CloseSearchPopup();
        }
        return CRadioView::ActionIsInvoked(code, kind, param);
    }
    // The base handles the start first, and only then is the popup shown.
    if (code == RKE_BSMSTART && kind == AEV_DEFAULT) {
        const int result = CRadioView::ActionIsInvoked(code, kind, param);
        MakeSearchPopup();
        return result;
    }
    if (code == OtherBand()) {
        // The tuner stays on through the switch; the action goes on to the
        // view center, which runs the other band's screen.
        if (CFmAmRadioModel* model = GetRadioModel())
            model->KeepTunerPoweredThroughSwitch();
        return 0;
    }
    // The arrows' long press steps on until they are let go.
    if ((code == MSC_NEXT || code == MSC_PREVIOUS) && (kind == AEV_LONGPRESS || kind == AEV_LONGRELEASE))
        return CRadioView::ActionIsInvoked(code == MSC_NEXT ? MSC_SEARCHFORWARD : MSC_SEARCHBACK, kind, param);
    // Every other action, including the arrows' short presses, goes to the base unchanged.
    return CRadioView::ActionIsInvoked(code, kind, param);
}

void CFmAmRadioSheet::OnSeekDone()
{
    // The seek continues in the direction of whichever arrow on the control page is still pressed,
    // the up arrow first. With neither pressed, the seek finishes.
    IxElement* page = FindElement(IXFIND_ID, BCP_CONTROL, nullptr, this, this);
    auto held = [page](int id) { return page && ChildHasFlags(page, id, IXF_PRESSED); };
    if (held(BCC_SEEKUP))
        m_pModel->Search().ContinueSeek(TRUE);
    else if (held(BCC_SEEKDOWN))
        m_pModel->Search().ContinueSeek(FALSE);
    else
        m_pModel->Search().FinishSeek();
}

void CFmAmRadioSheet::MakeSearchPopup()
{
    // At most one popup is shown: a second store start while it is up does nothing.
    if (IsLayerShown(BCC_SEARCHPOPUP) || !m_pModel)
        return;
    // The popup is given the frequency at which the store starts.
    auto* popup = new (std::nothrow) CBroadcastSearchPopup(0, m_pModel, m_pModel->GetFrequency());
    if (!popup)
        return;
    IxElementParams params = FullPage(BCC_SEARCHPOPUP, *this);
    popup->Create(&params);
    PushLayer(this, popup, -1, FALSE);
}

void CFmAmRadioSheet::CloseSearchPopup()
{
    if (IsLayerShown(BCC_SEARCHPOPUP))
        PopLayer(BCC_SEARCHPOPUP);
}

void CFmAmRadioSheet::ShowStationName(int frequency)
{
    IxString name;
    // The name stays empty for a negative frequency or a missing model, which clears the label.
    if (frequency >= 0 && m_pModel)
        m_pModel->GetStationName(frequency, name);
    SetChildText(this, RVC_CHANNELNAME, name, TRUE);
}

void CFmAmRadioSheet::FormatFrequency(int frequency, IxString& text) const
{
    // A negative frequency gives empty text.
    text = frequency >= 0 ? BcFrequencyText(m_bFm, frequency) : IxString();
}

void CFmAmRadioSheet::RefreshPresetButtons()
{
    // The list refills on the queued BCA_PRESETSCHANGED rather than being reached directly.
    PushGlobalAction(BCA_PRESETSCHANGED, AEV_DEFAULT, 0);
}
