/*
 * Drives a tuner screen from a radio model and from its own buttons. The constructor registers the
 * buttons and broadcasts to hear, and OnEvent runs the lifecycle: Attached subscribes to the model
 * and starts its status poll, Shown binds the children, restores indicators and popups and may
 * take the source, and Detached stops listening and polling. Model notices and button presses both
 * arrive through ActionIsInvoked, which sends them to OnModelNotice or OnButton. The display
 * helpers write only to children whose bit is clear in m_dwMissing, the mask that BindChildren
 * rebuilds. The scan popup, the search indicator and the message timer are state shared by those
 * paths.
 */
#include "Source/ui/RadioView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/RadioModel.h"
#include "Source/ui/ModelSheet.h"
#include "Source/ui/RadioSearchView.h"
#include "Source/ui/SourceRequest.h"

#include <new>
#include <string>

namespace {

// The band types a band's number stands for.
enum : int {
    BAND_MHZ = 1,
    BAND_KHZ = 2,
};

// Status bits of a radio model the view reads or sets.
enum : DWORD {
    RST_SILENT = 0x10000000, // no audio of its own
};

// Picks the frequency pattern for a band number. Any number other than BAND_MHZ or BAND_KHZ gets
// kNone, which FormatFrequency skips when IsEmpty.
const IxString& BandPattern(int bandNumber)
{
    static const IxString kNone;
    static const IxString kMhz(u"<%100>Mhz");
    static const IxString kKhz(u"<%100>Khz");
    if (bandNumber == BAND_MHZ)
        return kMhz;
    return bandNumber == BAND_KHZ ? kKhz : kNone;
}

// The band's channels: its plan from the first to the last value by its step.
int ChannelCount(const RadioBand& band)
{
    // Integer division counts the whole steps. For example, first 10, last 30 and step 5 give 20 /
    // 5 + 1 = 5 channels, both ends included.
    return (band.last - band.first) / band.step + 1;
}

// Widens the ASCII digits from std::to_string to UTF-16 one char at a time, so -12 becomes "-12".
IxString RadioNumber(int value)
{
    const std::string digits = std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return IxString(text.c_str());
}

// The buttons a radio view listens to.
constexpr int kRadioButtons[] = {
    RVB_STEPDOWN,   RVB_STEPUP,       RVB_REPEATDOWN,    RVB_REPEATUP,          RVB_SEEKUP,        RVB_SEEKDOWN,
    RVB_SEEKHOLDUP, RVB_SEEKHOLDDOWN, RVB_BSM,           RVB_BSMSTOP,           RVB_PRESETSCAN,    RVC_BAND,
    RVC_SCAN,       RVC_SCANCANCEL,   MSC_MESSAGECLOSE1, MSC_MESSAGECLOSE1 + 1, MSC_MESSAGECLOSE3, MSC_SHOWPAGEA,
    MSC_SHOWPAGEB,  MSC_SHOWPAGEC,    MSC_VIDEOCONTROLS, MSC_STEPPAGEA,         MSC_STEPPAGEB,     MSC_STEPPAGEC,
    ACMD_PARKBRAKE, RVB_OPENLIST1,    RVB_CLOSELIST1,    RVB_OPENLIST2,         RVB_CLOSELIST2,    RVL_FIRST,
    RVL_FIRST + 1,  RVL_FIRST + 2,    RVL_LAST,
};

// What a radio model broadcasts to every view rather than notifies (the
// event id is the code, kind AEV_DEFAULT); the views take them as the
// model's own notices.
constexpr int kBroadcasts[] = {RKE_TUNESTART, RKE_VIDEORESUMED, RKE_VIDEOPAUSED, RKE_BSMSTART};

// Linear search over the four broadcast codes.
bool IsBroadcast(int code)
{
    for (int id : kBroadcasts)
        if (id == code)
            return true;
    return false;
}

} // namespace

// Buttons are heard with kind 0 and broadcasts with AEV_DEFAULT, matching how ActionIsInvoked
// tells the two apart.
CRadioView::CRadioView(int zone, RadioModel* model)
    : m_nZone(zone), m_pModel(IxRef<RadioModel>::Share(model)), m_nEnteredEvent(IXA_VIEWENTERED)
{
    for (int id : kRadioButtons)
        m_listen.Hear(id, 0);
    for (int id : kBroadcasts)
        m_listen.Hear(id, AEV_DEFAULT);
}

CRadioView::~CRadioView()
{
    // Detached returns at once unless still listening, so running it after IXEV_DETACHED already
    // did does nothing.
    Detached();
}

// ---------------------------------------------------------------------------
// Events

LRESULT CRadioView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Attached();
        break;
    // Shown can end with the view destroyed. The watch lets the handler return before
    // IxSheet::OnEvent would touch a freed object.
    case IXEV_CHILDRENATTACHED: {
        IxElementWatch self(this);
        Shown();
        if (!self.Alive())
            return 0;
        break;
    }
    // The main-zone view tells the model it is shown and restarts the poll at this view's
    // interval.
    case IXEV_RESUMED:
        if (m_pModel && m_nZone == ZONE_MAIN) {
            m_pModel->SetMainViewShown(TRUE);
            m_pModel->Reception().SetStatusPoll(UpdateInterval());
        }
        break;
    case IXEV_PAUSED:
        if (!m_pModel)
            break;
        // A view not set to take the source on Shown takes it here instead. Either way it then
        // retunes an idle model or reopens a running scan's popup.
        if (!m_bShownOnce)
            TakeSource();
        TuneOnEnter();
        break;
    case IXEV_DETACHED:
        // A pending message timer means a message is still up, so it is closed along with the
        // timer before detaching.
        if (IxIsTimerSet(this, MessageTimerId()))
            CloseMessage();
        Detached();
        break;
    case IXEV_TIMER:
        // The message timer is consumed here and returns 1, so the base never sees it; other
        // timers go on to IxSheet.
        if (static_cast<UINT_PTR>(param) == MessageTimerId()) {
            CloseMessage();
            return 1;
        }
        break;
    default:
        break;
    }
    return IxSheet::OnEvent(code, param);
}

void CRadioView::Attached()
{
    // The scan popup of a scan that ran when the view went: the view hears
    // the model only while attached, so that scan may have ended unheard.
    // Shown() brings the popup back while the model still scans.
    if (m_nScanPopup != RVP_NONE)
        CloseScanPopup();
    // The best-station search state is reset too, and UpdateSearchState in Shown sets it again if
    // that search still runs.
    m_nSearchPopup = RVP_NONE;
    // The model may be taken when the screen is built, after it was made.
    if (m_pModel && !m_listen.IsListening()) {
        m_listen.Subscribe(m_pModel->GetModelId());
        m_listen.Listen(this, TRUE);
        // The poll starts only if listening took hold, so Detached, which checks the same flag,
        // always stops a poll that was started.
        if (m_listen.IsListening())
            m_pModel->Reception().SetStatusPoll(UpdateInterval());
    }
    const int active = GetActivePageId();
    auto in = [active](int low, int high) { return active >= low && active <= high; };
    // Each page group remembers the active page if it belongs to that group, else the group's
    // first page. With the active page in B's range, A and C get their first pages and B gets the
    // active one.
    SetRememberedPages(in(IXPAGE_A_FIRST, IXPAGE_A_LAST) ? active : IXPAGE_A_FIRST,
                       in(IXPAGE_B_FIRST, IXPAGE_B_LAST) ? active : IXPAGE_B_FIRST,
                       in(IXPAGE_C_FIRST, IXPAGE_C_LAST) ? active : IXPAGE_C_FIRST);
}

// Order matters: video and the video page come first, then BindChildren rebuilds the mask the
// indicator and search-state steps read, and the source is taken last.
void CRadioView::Shown()
{
    ShowVideo();
    ReviewVideoPage();
    BindChildren();
    if (m_pModel) {
        SetIndicator(RVI_TUNING, m_pModel->IsTuning());
        SetIndicator(RVI_SCANNING, m_pModel->IsScanning());
    }
    UpdateSearchState();
    if (m_bShownOnce)
        TakeSource();
}

void CRadioView::Detached()
{
    // Listening begins only in Attached and only with a model, so m_pModel is set past this check.
    if (!m_listen.IsListening())
        return;
    m_listen.Listen(this, FALSE);
    m_pModel->Reception().StopStatusPoll();
    LeaveZone();
}

void CRadioView::OnPageChanged()
{
    // A sheet searches only its active page: the mask made while another
    // page showed would leave this page's frequency, name and stereo as they
    // stood before it went, whatever was tuned meanwhile.
    if (m_listen.IsListening())
        BindChildren();
}

BOOL CRadioView::IsShownNow() const
{
    return (GetFlags() & IXF_HIDDEN) == 0;
}

// ---------------------------------------------------------------------------
// Model notifications

int CRadioView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The model's own notices arrive under its action id, with the notice in kind. The return
    // value of OnModelNotice, 0, is passed back.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return OnModelNotice(kind, param);
    // A broadcast's code is the notice itself, so it is passed where kind would be.
    if (kind == AEV_DEFAULT && IsBroadcast(code)) {
        OnModelNotice(code, param);
        return 0;
    }
    if (code >= RVL_FIRST && code <= RVL_LAST) {
        // A list's choice; its scroll notices share the id.
        if (kind == AEV_CLICK && m_pModel)
            TuneToListSelection(code, static_cast<int>(param));
        return 0;
    }
    // A button's press-tracking notices (pressed, left, re-entered, released)
    // are not presses of it: the click that ends the tap is. Taken as
    // presses, a tap would start and stop the station search at once.
    if (kind >= AEV_PRESSED && kind <= AEV_RELEASEDIDLE)
        return 0;
    return OnButton(code, kind);
}

int CRadioView::OnModelNotice(int kind, LPARAM value)
{
    const BOOL shown = IsShownNow();
    switch (kind) {
    case RN_TUNEFAILED:
        ShowMessageView(static_cast<int>(value));
        break;
    case RN_FREQUENCY:
    case RN_SEEKSTATION:
        if (shown) {
            RefreshBandInfo();
            ShowItemNumber();
        }
        break;
    case RKE_TUNESTART:
        if (!shown)
            break;
        ReviewVideoPage();
        RefreshBandInfo();
        ShowItemNumber();
        SetIndicator(RVI_TUNING, TRUE);
        SetChildVisibleInside(this, RVC_TUNINGMARK, TRUE, TRUE);
        RefreshScanButton();
        break;
    case RN_TUNED:
        SetIndicator(RVI_TUNING, FALSE);
        SetChildVisibleInside(this, RVC_TUNINGMARK, FALSE, TRUE);
        RefreshScanButton();
        break;
    case RN_RECEPTION:
        OnReception(value);
        break;
    case RN_LEVEL:
        RefreshSignal();
        break;
    case RN_VIDEOON:
    case RKE_VIDEORESUMED:
        if (shown)
            ShowDrivingPage(TRUE);
        break;
    case RN_VIDEOOFF:
    case RKE_VIDEOPAUSED:
        // Video off is applied even while hidden, whereas video on waits until the view is shown.
        ShowDrivingPage(FALSE);
        break;
    case RN_LIST:
        // The list notice is shifted by 200 before it reaches the screen's hook. For example,
        // value 3 reaches OnListHook as 203.
        OnListHook(static_cast<int>(value) + 200);
        break;
    case RN_SCANEND:
    // Both scan-end notices close the popup and refresh the position and the scan button.
    case RN_SCANEND + 1:
        CloseScanPopup();
        ShowItemNumber();
        RefreshScanButton();
        break;
    case RN_REBIND:
        if (shown)
            Rebind();
        break;
    default:
        // Notices not handled above are tried as preset, marker or search notices, and any others
        // are ignored.
        OnSearchNotice(kind);
        break;
    }
    // Every notification goes on to the model's other screens and parts.
    return 0;
}

void CRadioView::OnSearchNotice(int kind)
{
    switch (kind) {
    case RN_PRESET:
        EnablePresetButton(m_pModel->HasCurrentPreset());
        RefreshPresetArrows();
        break;
    case RN_PRESETADDED:
    case RN_PRESETREMOVED:
        RefreshPresetArrows();
        break;
    case RN_PRESETSCLEARED:
        RefreshPresetButtons();
        RefreshPresetArrows();
        break;
    case RVN_FREQMARKER:
        ShowFrequencyMarker(m_pModel->GetFrequency());
        break;
    case RKE_BSMSTART:
        SetSearchPopup(TRUE);
        break;
    case RN_BSMCANDIDATE:
        if (IsShownNow())
            RefreshBandInfo();
        break;
    case RN_BSMEND:
        SetSearchPopup(FALSE);
        RefreshPresetButtons();
        break;
    case RN_PSCANSTART:
    case RN_PSCANEND:
        // One pair drives the preset-scan indicator: on at start, off at end.
        SetIndicator(RVI_PRESETSCAN, kind == RN_PSCANSTART);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Buttons

int CRadioView::OnButton(int id, int kind)
{
    if (!m_pModel)
        return 0;
    // Step and page buttons are consumed, returning 1, whether or not their press kind did
    // anything.
    if (OnStepButton(id, kind) || OnPageButton(id))
        return 1;
    switch (id) {
    case RVB_BSM:
        // One button toggles the best-station search: stop if it runs, else start from the current
        // frequency.
        if (m_pModel->Search().IsBsmRunning())
            m_pModel->Search().EndModes(RMODE_BSM, FALSE, TRUE);
        else
            m_pModel->Search().StartBsm(m_pModel->GetFrequency(), 0);
        return 1;
    case RVB_BSMSTOP:
        if (m_pModel->Search().IsBsmRunning())
            m_pModel->Search().EndModes(RMODE_BSM, FALSE, TRUE);
        return 1;
    case RVB_PRESETSCAN:
        if (m_pModel->Search().IsPresetScanRunning())
            m_pModel->Search().FinishPresetScan();
        else
            m_pModel->Search().StartPresetScan();
        return 1;
    case RVC_BAND:
        OnBandButton();
        return 1;
    case RVC_SCAN:
        // The popup opens only when the model accepts the scan start.
        if (m_pModel->Scan().StartScan())
            OpenScanPopup();
        return 1;
    case RVC_SCANCANCEL:
        m_pModel->Scan().CancelScan();
        return 1;
    case ACMD_PARKBRAKE:
        ReviewVideoPage();
        ShowDrivingLock(CModelSheet::IsParkBrakeApplied());
        return 0; // the park brake is everyone's news
    default:
        return 0;
    }
}

BOOL CRadioView::OnStepButton(int id, int kind)
{
    // Held presses start repeating, and the long release stops it.
    const BOOL held = kind == AEV_LONGPRESS || kind == AEV_HOLDSTART;
    const BOOL released = kind == AEV_LONGRELEASE;
    switch (id) {
    case RVB_STEPDOWN:
    case RVB_STEPUP:
        // Only a plain or short press steps. Other kinds of the same button are still swallowed by
        // returning TRUE.
        if (kind == AEV_DEFAULT || kind == AEV_SHORTPRESS)
            StepFrequency(id == RVB_STEPUP);
        return TRUE;
    case RVB_REPEATDOWN:
    case RVB_REPEATUP:
        // A release stops. A hold starts, and so does a tap while idle, while a tap during
        // stepping stops, so a tap toggles.
        if (released)
            StopStepping();
        else if (held || !m_pModel->Search().IsRepeatStepping())
            StartStepping(id == RVB_REPEATUP);
        else
            StopStepping();
        return TRUE;
    case RVB_SEEKUP:
    case RVB_SEEKDOWN:
        SeekUp(id == RVB_SEEKUP);
        return TRUE;
    case RVB_SEEKHOLDUP:
    case RVB_SEEKHOLDDOWN:
        // Same toggle rule as the repeat buttons, applied to the seek.
        if (released)
            EndSeek();
        else if (held || !m_pModel->Search().IsSeeking())
            SeekWithTimeout(id == RVB_SEEKHOLDUP);
        else
            EndSeek();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CRadioView::OnPageButton(int id)
{
    switch (id) {
    case MSC_MESSAGECLOSE1:
    case MSC_MESSAGECLOSE1 + 1:
    case MSC_MESSAGECLOSE3:
        CloseMessage();
        return TRUE;
    case MSC_SHOWPAGEA:
        ShowPageA();
        return TRUE;
    case MSC_SHOWPAGEB:
        // Page B is refused while the park brake is applied, but the press is still consumed.
        if (!CModelSheet::IsParkBrakeApplied())
            ShowPageB();
        return TRUE;
    case MSC_SHOWPAGEC:
        ShowPageC();
        return TRUE;
    case MSC_VIDEOCONTROLS:
        ShowDrivingPage(TRUE);
        return TRUE;
    case MSC_STEPPAGEA:
        NextPageA(0);
        return TRUE;
    case MSC_STEPPAGEB:
        NextPageB(0);
        return TRUE;
    case MSC_STEPPAGEC:
        NextPageC(0);
        return TRUE;
    case RVB_OPENLIST1:
        ShowPage(RVG_LIST1);
        return TRUE;
    case RVB_OPENLIST2:
        ShowPage(RVG_LIST2);
        return TRUE;
    case RVB_CLOSELIST1:
    case RVB_CLOSELIST2:
        ShowPage(RVG_CONTROL);
        return TRUE;
    default:
        return FALSE;
    }
}

void CRadioView::TuneToListSelection(int listId, int index)
{
    IxElement* list = FindElement(IXFIND_ID, listId, nullptr, this, this);
    if (!list)
        return;
    // The list answers the frequency of the chosen row (the selected row
    // when the notice names none); the model refuses one outside its band.
    LPARAM which = index >= 0 ? index : IXLI_SELECTEDITEM;
    const int frequency = list->Query(IXQ_LISTITEM, &which);
    // A negative answer from the list, or the frequency already tuned, leaves the model untouched.
    // The video page is reviewed either way.
    if (frequency >= 0 && frequency != m_pModel->GetFrequency())
        m_pModel->TuneTo(frequency);
    ReviewVideoPage();
}

void CRadioView::Rebind()
{
    // A band without a current frequency starts at its first; a scan that
    // runs gets its popup back.
    if (m_pModel->IsScanning())
        OpenScanPopup();
    else if (m_pModel->GetFrequency() < 0 && m_pModel->SetBandCurrent(-1) >= 0)
        m_pModel->TuneCurrent();
    // BindChildren can destroy the view, so the list refresh is pushed only if the view survived.
    IxElementWatch self(this);
    BindChildren();
    if (self.Alive())
        PushGlobalAction(RVB_REFRESHLIST, AEV_DEFAULT, 0);
}

// ---------------------------------------------------------------------------
// Operations

void CRadioView::BindChildren()
{
    struct Child {
        int id;
        unsigned bit;
    };
    static constexpr Child kChildren[] = {
        {RVC_FREQUENCY, RVM_FREQUENCY},
        {RVC_CHANNELNAME, RVM_CHANNELNAME},
        {RVC_FREQMARKER, RVM_FREQMARKER},
        {RVC_SCAN, RVM_SCAN},
        {RVC_TUNINGMARK, RVM_TUNINGMARK},
        {RVC_BAND, RVM_BAND},
        {RVC_SIGNAL, RVM_SIGNAL},
        {RVC_STEREO, RVM_STEREO},
        {RVC_MONO, RVM_MONO},
        {RVC_CHANNELCOUNT, RVM_CHANNELCOUNT},
        {RVC_CHANNELPOS, RVM_CHANNELPOS},
        {RVC_PRESET, RVM_PRESET},
        {RVC_PRESETDOWN, RVM_PRESETDOWN},
        {RVC_DRIVINGLOCK, RVM_DRIVINGLOCK},
    };
    // The mask is rebuilt from nothing: a bit is set for each child not found among this view's
    // elements. With no stereo child, RVM_STEREO is set and ShowStereo leaves it alone.
    m_dwMissing = 0;
    for (const Child& child : kChildren)
        if (!FindElement(IXFIND_ID, child.id, nullptr, this, this))
            m_dwMissing |= child.bit;
    IxElementWatch self(this);
    if (m_pModel) {
        RefreshBandInfo();
        RefreshSignal();
        if (Has(RVM_BAND))
            SetChildProperty(this, RVC_BAND, IXP_FRAME, m_pModel->GetBandIndex());
        if (Has(RVM_TUNINGMARK))
            SetChildVisibleInside(this, RVC_TUNINGMARK, m_pModel->IsTuning(), TRUE);
        RefreshScanButton();
        ShowChannelCount();
        ShowItemNumber();
        EnablePresetButton(m_pModel->HasCurrentPreset());
        RefreshPresetArrows();
    }
    ShowDrivingLock(CModelSheet::IsParkBrakeApplied());
    // The refresh calls above can destroy the view, so the indicators are refreshed only if it is
    // still alive.
    if (self.Alive())
        RefreshIndicators();
}

void CRadioView::RefreshBandInfo()
{
    // Without a model, -1 is passed so each display shows its empty state.
    const int frequency = m_pModel ? m_pModel->GetFrequency() : -1;
    if (Has(RVM_FREQUENCY))
        ShowFrequency(frequency);
    if (Has(RVM_CHANNELNAME))
        ShowStationName(frequency);
    if (Has(RVM_FREQMARKER))
        ShowFrequencyMarker(frequency);
}

void CRadioView::RefreshSignal()
{
    const int level = m_pModel ? m_pModel->Reception().GetSignalLevel() : 0;
    // A negative level shows as 0, and stereo shows only for a level above 0. For example, -1
    // shows signal 0 and mono.
    ShowSignal(level < 0 ? 0 : level);
    ShowStereo(level > 0);
}

void CRadioView::RefreshPresetArrows()
{
    if (!m_pModel || !m_pModel->HasCurrentPreset()) {
        EnablePresetArrows(FALSE, FALSE);
        return;
    }
    const int preset = m_pModel->GetCurrentPreset();
    // Up is allowed below the last preset and down above the first. Preset 0 of 3 gives up TRUE
    // and down FALSE.
    EnablePresetArrows(preset<m_pModel->GetPresetCount() - 1, preset> 0);
}

void CRadioView::RefreshScanButton()
{
    if (m_pModel)
        EnableScanButton(!m_pModel->IsScanning() && !m_pModel->IsTuning());
}

void CRadioView::TakeSource()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center || !m_pModel)
        return;
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(m_nEnteredEvent, AEV_DEFAULT, GetId());
    center->Sources().RequestSource(m_pModel, SourceFlags(), m_nZone);
}

void CRadioView::ReleaseSource()
{
    if (m_pModel) // its flags are read from it
        ReleaseCenterSource(m_pModel, SourceFlags(), m_nZone);
}

int CRadioView::UpdateSearchState()
{
    if (!m_pModel)
        return RVS_IDLE;
    if (m_pModel->IsScanning()) {
        OpenScanPopup();
        return RVS_SCANNING;
    }
    if (m_pModel->Search().IsBsmRunning()) {
        SetSearchPopup(TRUE);
        return RVS_SEARCHLIST;
    }
    if (m_pModel->IsTuning() || (m_pModel->IsIdle() && m_pModel->GetFrequency() >= 0)) {
        SetChildVisibleInside(this, RVC_TUNINGMARK, m_pModel->IsTuning(), TRUE);
        return RVS_TUNING;
    }
    return RVS_IDLE;
}

void CRadioView::TuneOnEnter()
{
    // The model is not checked here; the IXEV_PAUSED caller returns first without one.
    if (m_pModel->IsIdle() && m_pModel->GetFrequency() >= 0)
        m_pModel->TuneCurrent();
    else if (m_pModel->IsScanning())
        OpenScanPopup();
}

DWORD CRadioView::SourceFlags() const
{
    // A nonzero m_dwSourceKind replaces the flags the model would give.
    if (m_dwSourceKind != 0)
        return m_dwSourceKind;
    DWORD flags = m_pModel->Video().HasVideoMode() ? MRF_VIDEO : MRF_TAKEVIDEO;
    // Audio is asked for unless the model's RST_SILENT status bit is set.
    if ((m_pModel->GetStatus() & RST_SILENT) == 0)
        flags |= MRF_AUDIO;
    return flags;
}

IxElement* CRadioView::MakeScanPopup()
{
    // nothrow new returns null on failure, and OpenScanPopup then falls back to the indicator.
    auto* view = new (std::nothrow) CRadioSearchView(m_pModel);
    if (!view)
        return nullptr;
    IxElementParams params{};
    params.Clear();
    // The popup covers the whole sheet from its origin.
    params.Set(0, 0, Width(), Height(), RVC_SEARCHVIEW, 0);
    view->Create(&params);
    return view;
}

void CRadioView::OpenScanPopup()
{
    // Does nothing while a popup or its indicator already stands, so repeated scan notices open
    // only one.
    if (m_nScanPopup != RVP_NONE)
        return;
    if (IxElement* popup = MakeScanPopup()) {
        popup->SetId(RVC_SEARCHVIEW);
        AddChild(popup);
        // The child's id is kept so CloseScanPopup can find and delete it.
        m_nScanLayer = RVC_SEARCHVIEW;
        m_nScanPopup = RVP_SHOWN;
        RefreshLayout(this, TRUE);
        return;
    }
    m_nScanPopup = RVP_INDICATOR;
    SetIndicator(RVI_SCANNING, TRUE);
}

void CRadioView::CloseScanPopup()
{
    if (m_nScanPopup == RVP_SHOWN) {
        // Only a shown popup has a child to delete. Every path clears the state and the scanning
        // indicator.
        if (IxElement* popup = FindElement(IXFIND_ID, m_nScanLayer, nullptr, this, this))
            DeleteChild(popup);
        RefreshLayout(this, TRUE);
    }
    m_nScanLayer = 0;
    m_nScanPopup = RVP_NONE;
    SetIndicator(RVI_SCANNING, FALSE);
}

void CRadioView::SetSearchPopup(BOOL on)
{
    // The best-station search has no popup of its own: its indicator shows it.
    m_nSearchPopup = on ? RVP_INDICATOR : RVP_NONE;
    // The indicator stays on while a scan popup that fell back to the indicator is still open.
    SetIndicator(RVI_SCANNING, on || m_nScanPopup == RVP_INDICATOR);
}

void CRadioView::ShowMessageView(int message)
{
    const int time = ShowMessage(message, 0);
    // -1 or 1 closes at once. 0 is stored but starts no timer, so the message stays until closed.
    // Any other value starts the timer for its magnitude, so -3000 gives a 3000 ms timer.
    if (time == -1 || time == 1) {
        CloseMessage();
        return;
    }
    m_nMessageState = time;
    if (time != 0)
        SetElementTimer(this, MessageTimerId(), time < 0 ? -time : time);
}

int CRadioView::ShowMessage(int message, LPARAM)
{
    if (IxElement* popup = MakeMessagePopup(message)) {
        // The screen's popup shows the message until it is closed.
        delete popup;
        return 0;
    }
    // The failed device and the model error each get their own indicator, and every other message
    // gets the general one.
    const int key = message == RVX_DEVICEFAILED ? RVI_DEVICEFAILED
        : message == RVX_MODELERROR             ? RVI_MODELERROR
                                                : RVI_MESSAGE;
    SetIndicator(key, TRUE);
    // Without a popup, the message lasts m_nTimeout, which is kSeekTimeoutMs unless a screen
    // changes it.
    return m_nTimeout;
}

void CRadioView::CloseMessage()
{
    KillElementTimer(this, MessageTimerId());
    for (int key : {RVI_DEVICEFAILED, RVI_MODELERROR, RVI_MESSAGE})
        SetIndicator(key, FALSE);
    // 1 is the no-message state checked by ShowMessageView callers.
    m_nMessageState = 1;
}

void CRadioView::ShowVideo()
{
    // Sound-only screens (target -1) leave the model's video alone.
    if (m_pModel && m_nVideoTarget >= 0)
        m_pModel->Video().SetVideoMode(m_nVideoTarget, 0);
}

void CRadioView::LeaveZone()
{
    // Only the main-zone view clears the model's main-view flag, matching where IXEV_RESUMED sets
    // it.
    if (m_pModel && m_nZone == ZONE_MAIN)
        m_pModel->SetMainViewShown(FALSE);
}

void CRadioView::ReviewVideoPage()
{
    const int active = GetActivePageId();
    // Acts only while a page of group B is active.
    if (active >= IXPAGE_B_FIRST && active <= IXPAGE_B_LAST)
        ShowDrivingPage(TRUE);
}

void CRadioView::ShowDrivingPage(BOOL on)
{
    // The video group shows only when asked for and the park brake is not applied.
    const BOOL video = on && !CModelSheet::IsParkBrakeApplied();
    SwitchPageGroup(video, 0);
}

void CRadioView::StepFrequency(BOOL up)
{
    m_pModel->Search().StepFrequency(up, TRUE, FALSE);
}

void CRadioView::StartStepping(BOOL up)
{
    m_pModel->Search().StartRepeatStep(up, TRUE);
}

void CRadioView::StopStepping()
{
    m_pModel->Search().StopRepeatStep();
}

void CRadioView::SeekUp(BOOL up)
{
    m_pModel->Search().StartSeek(up);
}

void CRadioView::SeekWithTimeout(BOOL up)
{
    m_pModel->Search().StartSeek(up);
}

void CRadioView::EndSeek()
{
    m_pModel->Search().EndSeek(FALSE, TRUE);
}

// ---------------------------------------------------------------------------
// Displays

void CRadioView::FormatFrequency(int frequency, IxString& text) const
{
    // Cleared first, so a negative frequency, a missing band or an unknown band number all leave
    // the text empty.
    text = IxString();
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    if (frequency < 0 || !band)
        return;
    const IxString& pattern = BandPattern(band->number);
    if (!pattern.IsEmpty())
        FormatTimeText(pattern.Text(), static_cast<DWORD>(frequency), text);
}

void CRadioView::ShowFrequency(int frequency)
{
    if (!Has(RVM_FREQUENCY))
        return;
    IxString text;
    FormatFrequency(frequency, text);
    SetChildText(this, RVC_FREQUENCY, text, TRUE);
}

void CRadioView::ShowStationName(int frequency)
{
    if (!Has(RVM_CHANNELNAME))
        return;
    IxString name;
    if (frequency >= 0 && m_pModel)
        m_pModel->GetChannelName(frequency, name);
    SetChildText(this, RVC_CHANNELNAME, name, TRUE);
}

void CRadioView::ShowFrequencyMarker(int frequency)
{
    if (Has(RVM_FREQMARKER))
        SetChildProperty(this, RVC_FREQMARKER, IXP_SLIDERVALUE, frequency);
}

void CRadioView::ShowSignal(int level)
{
    if (Has(RVM_SIGNAL))
        SetChildProperty(this, RVC_SIGNAL, IXP_FRAME, level);
}

void CRadioView::ShowStereo(BOOL on)
{
    if (Has(RVM_STEREO))
        SetChildVisibleInside(this, RVC_STEREO, on, TRUE);
    if (Has(RVM_MONO))
        SetChildVisibleInside(this, RVC_MONO, !on, TRUE);
}

void CRadioView::EnablePresetButton(BOOL on)
{
    if (Has(RVM_PRESET))
        SetChildInputAllowed(this, RVC_PRESET, on, TRUE);
}

void CRadioView::EnablePresetArrows(BOOL up, BOOL down)
{
    SetChildInputAllowed(this, RVC_PRESETUP, up, TRUE);
    if (Has(RVM_PRESETDOWN))
        SetChildInputAllowed(this, RVC_PRESETDOWN, down, TRUE);
}

void CRadioView::EnableScanButton(BOOL on)
{
    if (Has(RVM_SCAN))
        SetChildInputAllowed(this, RVC_SCAN, on, TRUE);
}

void CRadioView::ShowChannelCount()
{
    if (!Has(RVM_CHANNELCOUNT))
        return;
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    // Empty text without a band or when the band has no plan.
    SetChildText(this, RVC_CHANNELCOUNT, band && band->HasPlan() ? RadioNumber(ChannelCount(*band)) : IxString(), TRUE);
}

void CRadioView::ShowItemNumber()
{
    if (!Has(RVM_CHANNELPOS))
        return;
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    IxString text;
    if (band && band->InPlan(band->current)) {
        // Position counts from 1. For first 10, step 5 and current 20, (20 - 10) / 5 + 1 = 3.
        const int position = (band->current - band->first) / band->step + 1;
        std::u16string out(RadioNumber(position).Text());
        // Without a separate count child, the total is appended, giving "3/5".
        if (!Has(RVM_CHANNELCOUNT)) {
            out.push_back(u'/');
            out += RadioNumber(ChannelCount(*band)).Text();
        }
        text = IxString(out.c_str());
    }
    SetChildText(this, RVC_CHANNELPOS, text, TRUE);
}

void CRadioView::ShowDrivingLock(BOOL on)
{
    if (Has(RVM_DRIVINGLOCK))
        SetChildVisibleInside(this, RVC_DRIVINGLOCK, on, TRUE);
}
