/*
 * Binds a full-screen sheet to one source model and keeps its standard children in step with it.
 * The constructor registers the child commands, and attaching subscribes the sheet to the model's
 * notices. ActionIsInvoked sends the model's notices first to OnStatusNotice, then to
 * OnPlayNotice, and sends child commands first to OnPageCommand, then to OnModelCommand.
 * CheckDevice records a device-cycle state in m_nStatus when the children attach; StartSource acts
 * on that state on IXEV_PAUSED, and the three element timers finish the waits. m_nPopupState
 * tracks whether the status or connecting display is a pop-up layer or a numbered panel, and
 * m_nMessageTimer holds the display time of the message that is up.
 */
#include "Source/ui/ModelSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/SourceRequest.h"

#include <cstdlib>
#include <string>

namespace {

// The one pattern of the position and length texts, shared by every sheet.
const IxString& TimePattern()
{
    // Built on first use and returned by reference, so each sheet's two patterns start as copies
    // of this one object.
    static const IxString pattern(u"<hour%02d>:<min%02d>:<sec%02d>");
    return pattern;
}

// Appends the decimal digits of value, widened one char at a time, so -12 gives u"-12" and 0 gives
// u"0".
void ModelAppendNumber(std::u16string& out, int value)
{
    const std::string digits = std::to_string(value);
    for (char c : digits)
        out.push_back(static_cast<char16_t>(c));
}

IxString ModelNumberText(int value)
{
    std::u16string text;
    ModelAppendNumber(text, value);
    return IxString(text.c_str());
}

// The child commands a model sheet listens to.
constexpr int kCommands[] = {
    MSC_PLAY,          MSC_PAUSE,         MSC_PREVIOUS,          MSC_NEXT,           MSC_SEARCHBACK,
    MSC_SEARCHFORWARD, MSC_REPEATONE,     MSC_REPEATFOLDER,      MSC_REPEATALL,      MSC_RANDOMFOLDER,
    MSC_RANDOMALL,     MSC_MESSAGECLOSE1, MSC_MESSAGECLOSE1 + 1, MSC_MESSAGECLOSE3,  MSC_SHOWPAGEA,
    MSC_SHOWPAGEB,     MSC_SHOWPAGEC,     MSC_VIDEOCONTROLS,     MSC_STEPPAGEA,      MSC_STEPPAGEB,
    MSC_STEPPAGEC,     IXPAGE_C_FIRST,    IXPAGE_C_FIRST + 1,    IXPAGE_C_FIRST + 2, IXPAGE_C_LAST,
    ACMD_PARKBRAKE,
};

// Inclusive on both ends: ModelInRange(5, 5, 9) and ModelInRange(9, 5, 9) both hold.
bool ModelInRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

} // namespace

// The pop-up timer gets its own field with the same interval because each timer id comes from a
// field's address. Three distinct fields therefore give three distinct ids on every sheet.
CModelSheet::CModelSheet(int popupInterval, IxSourceModel* model)
    : m_pModel(IxRef<IxSourceModel>::Share(model)), m_nPopupInterval(popupInterval), m_nPopupTimer(popupInterval),
      m_strPositionPattern(TimePattern()), m_strLengthPattern(TimePattern())
{
    // Each child command is registered here, but m_listen.Listen only switches hearing on at
    // IXEV_ATTACHED.
    for (int id : kCommands)
        m_listen.Hear(id, 0);
}

CModelSheet::~CModelSheet() {}

int CModelSheet::OnCreate(const IxElementParams* params)
{
    // The base creates the sheet first, so BuildChildren runs on a sheet that already exists, and
    // the base's result is returned unchanged.
    const int r = IxSheet::OnCreate(params);
    BuildChildren();
    return r;
}

// ---------------------------------------------------------------------------
// Events

void CModelSheet::RememberPages()
{
    // Keeps the active page for the group it belongs to and resets the other two groups to their
    // first page. For example, if the active page lies in group B, the remembered pages are
    // A_FIRST, that page and C_FIRST.
    const int active = GetActivePageId();
    SetRememberedPages(ModelInRange(active, IXPAGE_A_FIRST, IXPAGE_A_LAST) ? active : IXPAGE_A_FIRST,
                       ModelInRange(active, IXPAGE_B_FIRST, IXPAGE_B_LAST) ? active : IXPAGE_B_FIRST,
                       ModelInRange(active, IXPAGE_C_FIRST, IXPAGE_C_LAST) ? active : IXPAGE_C_FIRST);
}

LRESULT CModelSheet::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // A new attach starts with no pop-up or status panel open, whatever state the previous
        // detach left.
        m_nPopupState = MSU_NONE;
        if (m_pModel && IxGetKernel()) {
            // The model may be taken after the sheet was made.
            m_listen.Subscribe(m_pModel->GetModelId());
            m_listen.Listen(this, TRUE);
            // An unset or non-positive interval falls back to 500.
            m_pModel->SetUpdateInterval(m_nUpdateInterval < 1 ? 500 : m_nUpdateInterval);
            if (m_pModel->HasList())
                m_pModel->RequestList();
        }
        RememberPages();
        break;
    case IXEV_CHILDRENATTACHED: {
        // OnShow, EnterSource and the calls between them may destroy the sheet. Each check returns
        // 0 without reaching IxSheet::OnEvent, so no member of a freed object is touched.
        IxElementWatch self(this);
        OnShow();
        if (!self.Alive())
            return 0;
        if (IsModelReadyOnMainPage())
            SwitchVideoPageGroup();
        PageShown();
        ShowModeIcons();
        CheckDevice();
        // With m_bTakeAtShow the source is taken when the children attach; otherwise IXEV_RESUMED
        // takes it.
        if (m_bTakeAtShow && self.Alive())
            EnterSource();
        if (!self.Alive())
            return 0;
        break;
    }
    case IXEV_RESUMED:
        if (!m_bTakeAtShow)
            EnterSource();
        if (m_pModel)
            m_pModel->ResumeScreen(m_nZone);
        break;
    case IXEV_PAUSED:
        // A sheet without a model cannot run the device cycle, so pausing asks for the view to
        // close instead.
        if (!m_pModel) {
            PushGlobalAction(IXA_CLOSEVIEW, AEV_DEFAULT, m_nId);
            break;
        }
        m_pModel->PauseScreen(m_nZone);
        // PauseScreen comes first, then StartSource acts on the m_nStatus that CheckDevice set
        // when the children attached.
        StartSource();
        break;
    case IXEV_DETACHED:
        OnDetached();
        break;
    case IXEV_TIMER:
        // A timer this sheet handled returns 1 and is not passed on to the base.
        if (OnSheetTimer(static_cast<UINT_PTR>(param)))
            return 1;
        break;
    default:
        break;
    }
    return IxSheet::OnEvent(code, param);
}

void CModelSheet::OnDetached()
{
    // A screen that goes takes its message along: the message's end (back
    // or close) belongs to a screen that is still up.
    if (m_nMessageTimer != kMessageIdle) {
        KillElementTimer(this, MessageTimerId());
        m_nMessageTimer = kMessageIdle;
    }
    // Hearing stops before the model detaches the screen, so notices raised by DetachScreen do not
    // reach this sheet.
    m_listen.Listen(this, FALSE);
    if (m_pModel)
        m_pModel->DetachScreen();
    DetachShared();
    AfterDetach();
}

BOOL CModelSheet::OnSheetTimer(UINT_PTR id)
{
    if (id == DeviceWaitTimerId()) {
        // Killed on firing, so each set gives exactly one check. If the device is neither ready
        // nor failed at that moment, nothing further happens.
        KillElementTimer(this, id);
        if (m_pModel && m_pModel->IsDeviceReady()) {
            DeviceReported(TRUE);
        } else if (m_pModel && m_pModel->IsDeviceFailed()) {
            DeviceReported(FALSE);
            ShowMessage(MSG_DEVICEFAILED);
        }
        return TRUE;
    }
    if (id == PopupTimerId()) {
        KillElementTimer(this, id);
        // The status pop-up was held open until this timer, and the notice that asked for it to
        // close is acted on now. MSS_CLOSING may still show a model error; MSS_CLOSINGREFRESH
        // shows the refresh failure.
        if (m_nStatus == MSS_CLOSING) {
            m_nStatus = MSS_IDLE;
            CloseStatusPopup();
            if (m_pModel && m_pModel->HasError())
                ShowMessage(MSG_MODELERROR);
        } else if (m_nStatus == MSS_CLOSINGREFRESH) {
            m_nStatus = MSS_IDLE;
            CloseStatusPopup();
            ShowMessage(MSG_REFRESHFAILED);
        }
        return TRUE;
    }
    if (id == MessageTimerId()) {
        CloseMessage();
        return TRUE;
    }
    return FALSE;
}

int CModelSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // OnModelNotice can dereference m_pModel without a check, because notices reach it only when a
    // model is present.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return OnModelNotice(kind, param);
    return OnChildCommand(code, kind, param);
}

static bool Running(CModelSheet* sheet, UINT_PTR id)
{
    return IxIsTimerSet(sheet, id);
}

int CModelSheet::OnModelNotice(int kind, LPARAM value)
{
    if (!OnStatusNotice(kind, value))
        OnPlayNotice(kind, value);
    // Every notification goes on to the model's other screens and parts.
    return 0;
}

BOOL CModelSheet::OnStatusNotice(int kind, LPARAM value)
{
    switch (kind) {
    case SMN_FAILED:
        if (value == SMF_CONNECTION) {
            // While the device-wait timer runs, its expiry reports the device instead, so the
            // connection failure is not reported twice.
            if (!Running(this, DeviceWaitTimerId()))
                DeviceReported(FALSE);
        } else if (value == SMF_REFRESH) {
            // A refresh failure while the status pop-up's minimum time runs is deferred to
            // OnSheetTimer; otherwise the pop-up closes at once. Either way the failure code
            // itself is shown as a message just below.
            if (Running(this, PopupTimerId())) {
                m_nStatus = MSS_CLOSINGREFRESH;
            } else {
                m_nStatus = MSS_IDLE;
                CloseStatusPopup();
            }
        }
        ShowMessage(static_cast<int>(value));
        break;
    case SMN_NODECOMPLETE:
        // A value of 0 means no media, which opens the status display. A nonzero value closes it,
        // either now or when the pop-up timer fires, so an open pop-up stays up for its full
        // interval.
        if (value == 0) {
            m_nStatus = MSS_NOMEDIA;
            OpenStatusPopup();
        } else if (Running(this, PopupTimerId())) {
            m_nStatus = MSS_CLOSING;
        } else {
            m_nStatus = MSS_IDLE;
            CloseStatusPopup();
            if (m_pModel->HasError())
                ShowMessage(MSG_MODELERROR);
        }
        break;
    case SMN_CONNECTION:
        if (value == SMC_CONNECTED) {
            if (!Running(this, DeviceWaitTimerId()))
                DeviceReported(TRUE);
        } else if (value == SMC_ATTACHED) {
            Connect();
        } else if (value == SMC_DETACHED) {
            ResetView();
        }
        break;
    case SMN_SEEKABLE:
        HideMessagePanels();
        if (m_pModel->HasList())
            m_pModel->RequestList();
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

void CModelSheet::OnPlayNotice(int kind, LPARAM value)
{
    // While the sheet is hidden, the outcome and video notices skip the visual work; the other
    // notices still update the children.
    const bool hidden = HasFlag(IXF_HIDDEN);
    switch (kind) {
    case SMN_PLAYOUTCOME:
        // A nonzero outcome ends any status in the MSS_NOMEDIA..MSS_CLOSINGREFRESH range,
        // including a close still waiting on the pop-up timer.
        if (value && ModelInRange(m_nStatus, MSS_NOMEDIA, MSS_CLOSINGREFRESH)) {
            m_nStatus = MSS_IDLE;
            CloseStatusPopup();
        }
        if (!hidden) {
            HideMessagePanels();
            SetInfoText(0, m_pModel->GetInfoText(0));
            SetInfoText(1, m_pModel->GetInfoText(1));
            ShowPlayState(m_pModel->IsPlaying());
            if (Has(MSM_PROGRESS)) {
                if (IxElement* bar = FindElement(IXFIND_ID, MSC_PROGRESS, nullptr, this, this))
                    bar->SetProperty(IXP_SLIDERNORANGE, -1);
            }
            if (IsModelReadyOnMainPage())
                SwitchVideoPageGroup();
            RepaintNow(FALSE);
        }
        break;
    case SMN_LENGTH:
        HideMessagePanels();
        ShowPlayState(m_pModel->IsPlaying());
        // A zero or negative length leaves the length text as it was here, unlike
        // SMN_LENGTHCHANGED, which clears it.
        if (value > 0)
            ShowLength(static_cast<int>(value));
        break;
    case SMN_PLAYING:
    case SMN_PAUSED:
    case SMN_ENDED:
        ShowPlayState(m_pModel->IsPlaying());
        break;
    case SMN_POSITION:
        ShowPosition(static_cast<int>(value));
        break;
    case SMN_POSITIONNOW:
        ShowPosition(static_cast<int>(value));
        // Unlike SMN_POSITION, this one also marks the sheet for an update.
        MarkUpdate();
        break;
    case SMN_VIDEOVISIBLE:
    case SMN_VIDEOSUSPENDED:
    case SMN_VIDEOSHOWN:
    case SMN_VIDEOHIDDEN:
        if (!hidden && IsModelReadyOnMainPage())
            OnVideoNotice(kind);
        break;
    case SMN_TITLE:
        SetInfoText(1, m_pModel->GetInfoText(1));
        break;
    case SMN_LENGTHCHANGED:
        ShowLength(static_cast<int>(value));
        ShowPosition(m_pModel->GetPlayPosition());
        break;
    case SMN_TRACKTOTAL:
        ShowTrackTotal();
        ShowTrackNumber();
        break;
    case SMN_TRACKNUMBER:
        ShowTrackNumber();
        break;
    case SMN_PLAYMODE:
    case SMN_ORDERMODE:
        ShowModeIcons();
        break;
    default:
        break;
    }
}

void CModelSheet::OnVideoNotice(int kind)
{
    if (kind == SMN_VIDEOVISIBLE) {
        ShowVideoState(TRUE);
    } else if (kind == SMN_VIDEOSHOWN) {
        // A shown notice turns the video state on only if the model actually shows video, but it
        // repaints in either case.
        if (m_pModel->ShowsVideo())
            ShowVideoState(TRUE);
        RepaintNow(FALSE);
    } else {
        ShowVideoState(FALSE);
        if (kind == SMN_VIDEOHIDDEN)
            RepaintNow(FALSE);
    }
}

BOOL CModelSheet::SkipTakenByBinding(int id)
{
    // The press goes first to the bindings, with the buttons whose mode
    // runs: a binding may turn it into ending that mode.
    int active[3] = {};
    int n = 0;
    // Only directions 0 (back) and 1 (forward) count as a running search. At most one repeat mode
    // and one random mode are added, so n never exceeds the three slots; with a forward search,
    // repeat-one and random-all running, active is {SEARCHFORWARD, REPEATONE, RANDOMALL}.
    const int search = m_pModel->GetSearchDirection();
    if (search == 0 || search == 1)
        active[n++] = search == 0 ? MSC_SEARCHBACK : MSC_SEARCHFORWARD;
    if (m_pModel->IsPlayMode(SPM_REPEATONE))
        active[n++] = MSC_REPEATONE;
    else if (m_pModel->IsPlayMode(SPM_REPEATFOLDER))
        active[n++] = MSC_REPEATFOLDER;
    else if (m_pModel->IsPlayMode(SPM_REPEATALL))
        active[n++] = MSC_REPEATALL;
    if (m_pModel->IsPlayMode(SPM_RANDOMFOLDER))
        active[n++] = MSC_RANDOMFOLDER;
    else if (m_pModel->IsPlayMode(SPM_RANDOMALL))
        active[n++] = MSC_RANDOMALL;
    IxElementWatch self(this);
    // A destroyed sheet also counts as taken, so the caller does not go on to request a skip
    // through a freed object.
    return DispatchChildNotice(id, AEV_DEFAULT, active, n) || !self.Alive();
}

void CModelSheet::ToggleMode(int mode, BOOL isOrder)
{
    const int keyMode = GetCurrentCommand();
    // A positive key mode always sets the mode and a negative one always clears it. A key mode of
    // 0 toggles: the mode is set if it is off and cleared if it is on.
    const BOOL set = keyMode > 0 || (keyMode == 0 && !m_pModel->IsPlayMode(mode));
    if (set)
        isOrder ? SetOrderMode(mode) : SetPlayMode(mode);
    else
        isOrder ? ClearOrderMode() : ClearPlayMode();
}

int CModelSheet::OnChildCommand(int id, int kind, LPARAM)
{
    if (kind != AEV_DEFAULT)
        return 0;
    // A result of 0 or more ends the command, including the park brake's 0. Only -1 goes on to the
    // model's commands.
    const int paged = OnPageCommand(id);
    if (paged >= 0)
        return paged;
    return m_pModel ? OnModelCommand(id) : 0;
}

int CModelSheet::OnPageCommand(int id)
{
    switch (id) {
    case ACMD_PARKBRAKE:
        if (IsModelReadyOnMainPage())
            SwitchVideoPageGroup();
        ShowParkBrake(IsParkBrakeApplied());
        return 0; // the park brake is everyone's news
    case MSC_MESSAGECLOSE1:
    case MSC_MESSAGECLOSE1 + 1:
    case MSC_MESSAGECLOSE3:
        CloseMessage();
        return 1;
    case MSC_SHOWPAGEA:
        ShowPageA();
        return 1;
    case MSC_SHOWPAGEB:
        // Page B is refused while the park brake is applied, but the command still counts as
        // taken.
        if (!IsParkBrakeApplied())
            ShowPageB();
        return 1;
    case MSC_SHOWPAGEC:
        ShowPageC();
        return 1;
    case MSC_STEPPAGEA:
        NextPageA(0);
        return 1;
    case MSC_STEPPAGEB:
        NextPageB(0);
        return 1;
    case MSC_STEPPAGEC:
        NextPageC(0);
        return 1;
    case MSC_VIDEOCONTROLS:
    case IXPAGE_C_FIRST:
    case IXPAGE_C_FIRST + 1:
    case IXPAGE_C_FIRST + 2:
    case IXPAGE_C_LAST:
        // Inside group C any of these commands switches the page group. Outside it, the
        // video-controls command opens page C and a page id steps to that page.
        if (ModelInRange(GetActivePageId(), IXPAGE_C_FIRST, IXPAGE_C_LAST))
            SwitchVideoPageGroup();
        else if (id == MSC_VIDEOCONTROLS)
            ShowPageC();
        else
            NextPageC(id);
        return 1;
    default:
        return -1;
    }
}

int CModelSheet::OnModelCommand(int id)
{
    const int keyMode = GetCurrentCommand();
    switch (id) {
    case MSC_PAUSE:
        // Acts as play/pause: a playing model is asked to pause; otherwise the current item plays.
        if (m_pModel->IsPlaying())
            m_pModel->RequestPause();
        else
            m_pModel->PlayCurrent();
        return 1;
    case MSC_PLAY:
        m_pModel->PlayCurrent();
        return 1;
    case MSC_PREVIOUS:
    case MSC_NEXT:
        // Only a key mode of 0 offers the skip to the bindings first; other key modes skip
        // straight away (direction 1 for next, 0 for previous).
        if (keyMode == 0 && SkipTakenByBinding(id))
            return 1;
        RequestSkip(id == MSC_NEXT ? 1 : 0);
        return 1;
    case MSC_SEARCHBACK:
    case MSC_SEARCHFORWARD: {
        const int direction = id == MSC_SEARCHFORWARD ? 1 : 0;
        // A negative key mode, or pressing the direction already being searched, returns to plain
        // play; any other press starts or reverses the search.
        if (keyMode < 0 || (keyMode == 0 && m_pModel->GetSearchDirection() == direction))
            m_pModel->PlayCurrent();
        else
            RequestSearch(direction);
        return 1;
    }
    case MSC_REPEATONE:
        ToggleMode(SPM_REPEATONE, FALSE);
        return 1;
    case MSC_REPEATFOLDER:
        ToggleMode(SPM_REPEATFOLDER, FALSE);
        return 1;
    case MSC_REPEATALL:
        ToggleMode(SPM_REPEATALL, FALSE);
        return 1;
    case MSC_RANDOMFOLDER:
        ToggleMode(SPM_RANDOMFOLDER, TRUE);
        return 1;
    case MSC_RANDOMALL:
        ToggleMode(SPM_RANDOMALL, TRUE);
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The device cycle

DWORD CModelSheet::SourceFlags() const
{
    return SourceRequestFlags(m_pModel);
}

void CModelSheet::EnterSource()
{
    IxBroadcast(IXA_VIEWENTERED, AEV_DEFAULT, m_nId);
    if (m_pModel) // its flags are read from it
        RequestCenterSource(m_pModel, SourceFlags(), m_nZone);
}

void CModelSheet::LeaveSource()
{
    if (m_pModel) // its flags are read from it
        ReleaseCenterSource(m_pModel, SourceFlags(), m_nZone);
}

void CModelSheet::CheckDevice()
{
    if (!m_pModel)
        return;
    // The checks run in order: failure, then not ready, then a root node on an inactive model
    // whose list is missing or whose target is pending. The first that matches sets m_nStatus; if
    // none matches, the status is idle.
    if (m_pModel->IsDeviceFailed()) {
        m_nStatus = MSS_FAILED;
        ShowMessage(MSG_DEVICEFAILED);
    } else if (!m_pModel->IsDeviceReady()) {
        m_nStatus = MSS_WAITDEVICE;
        OpenConnectingPopup();
    } else if (m_pModel->HasRootNode() && !m_pModel->IsActiveState()
               && (!m_pModel->IsListLoaded() || m_pModel->IsTargetPending())) {
        m_nStatus = MSS_NOMEDIA;
        OpenStatusPopup();
    } else {
        m_nStatus = MSS_IDLE;
    }
    // Runs whatever status was chosen, so a loaded list without a valid target always gets its
    // first target.
    if (!m_pModel->HasValidTarget() && m_pModel->IsListLoaded())
        m_pModel->SelectFirstTarget();
}

void CModelSheet::StartSource()
{
    if (!m_pModel)
        return;
    switch (m_nStatus) {
    case MSS_WAITDEVICE:
        // A connection already under way is not started again, but the wait timer is set in both
        // cases.
        if (!m_pModel->IsConnecting())
            m_pModel->ConnectDevice();
        SetElementTimer(this, DeviceWaitTimerId(), m_nPopupInterval);
        break;
    case MSS_NOMEDIA:
        if (!m_pModel->IsTargetPending())
            CurrentNodeChanged();
        m_pModel->StartPlayback();
        // Runs at m_nPopupTimer, the minimum time that OnStatusNotice and OnSheetTimer give the
        // status pop-up.
        SetElementTimer(this, PopupTimerId(), m_nPopupTimer);
        break;
    case MSS_IDLE:
        m_pModel->PlayPendingSelection();
        m_pModel->StartPlayback();
        break;
    default:
        break;
    }
}

void CModelSheet::DeviceReported(BOOL ready)
{
    CloseConnectingPopup();
    // The connecting display closes whether or not the device is ready; playback starts only when
    // it is ready.
    if (!ready || !m_pModel)
        return;
    m_pModel->SelectCurrentIndex();
    if (m_pModel->HasRootNode())
        CurrentNodeChanged();
    m_pModel->StartPlayback();
}

void CModelSheet::Connect()
{
    if (!m_pModel)
        return;
    m_pModel->ConnectDevice();
    // With an interval of 0 no wait timer is set, so readiness is reported only through
    // SMN_CONNECTION.
    if (m_nPopupInterval)
        SetElementTimer(this, DeviceWaitTimerId(), m_nPopupInterval);
}

void CModelSheet::ResetView()
{
    HideMessagePanels();
    CloseStatusPopup();
    CloseConnectingPopup();
    RefreshChildren();
}

void CModelSheet::CurrentNodeChanged()
{
    if (m_pModel)
        m_pModel->FollowCurrentNode();
}

void CModelSheet::OnShow()
{
    if (m_pModel)
        m_pModel->FirstShow(1);
}

// ---------------------------------------------------------------------------
// Pop-ups and messages

void CModelSheet::OpenStatusPopup()
{
    // Only one display at a time: if a layer or panel is already up, the call does nothing.
    if (m_nPopupState != MSU_NONE)
        return;
    IxElement* popup = MakeStatusPopup();
    if (popup && ShowPopup(this, popup, FALSE)) {
        m_nPopupState = MSU_LAYER;
        return;
    }
    // A pop-up that could not be shown is deleted here, since the sheet owns it. A null from
    // MakeStatusPopup also ends at the numbered panel.
    delete popup;
    ShowPanel(MSP_STATUS, TRUE);
    m_nPopupState = MSU_PANEL;
}

void CModelSheet::CloseStatusPopup()
{
    if (m_nPopupState == MSU_NONE)
        return;
    // The recorded state decides whether a layer or a panel is closed. StatusPopupClosed runs only
    // when something was open.
    if (m_nPopupState == MSU_LAYER)
        ClosePopup();
    else
        ShowPanel(MSP_STATUS, FALSE);
    m_nPopupState = MSU_NONE;
    StatusPopupClosed();
}

void CModelSheet::OpenConnectingPopup()
{
    // When another display is up, no layer is made and the connecting panel is shown instead.
    // m_nPopupState is left unchanged in that case.
    IxElement* popup = m_nPopupState == MSU_NONE ? MakeConnectingPopup() : nullptr;
    if (popup && ShowPopup(this, popup, FALSE)) {
        m_nPopupState = MSU_LAYER;
        return;
    }
    delete popup;
    ShowPanel(MSP_CONNECTING, TRUE);
}

void CModelSheet::CloseConnectingPopup()
{
    // Closes a layer whatever opened it, and always hides the connecting panel, since
    // OpenConnectingPopup does not record the panel case.
    if (m_nPopupState == MSU_LAYER) {
        ClosePopup();
        m_nPopupState = MSU_NONE;
    }
    ShowPanel(MSP_CONNECTING, FALSE);
    ConnectingPopupClosed();
}

void CModelSheet::HideMessagePanels()
{
    ShowPanel(MSP_DEVICEFAILED, FALSE);
    ShowPanel(MSP_MODELERROR, FALSE);
    ShowPanel(MSP_MESSAGE, FALSE);
}

void CModelSheet::ShowMessage(int code)
{
    const int time = MessagePanel(code);
    if (time == 1 || time == -1) {
        // Closes at once: the sheet goes back (1) or closes itself (-1).
        HideMessagePanels();
        // A time of -1 closes the view through the global action; 1 posts a back action, but only
        // when a kernel exists.
        if (time < 0)
            PushGlobalAction(IXA_CLOSEVIEW, AEV_DEFAULT, m_nId);
        else if (IxKernel* kernel = IxGetKernel())
            kernel->PostAction(IXA_BACK, AEV_DEFAULT, m_nId);
        return;
    }
    // The stored value keeps its sign for CloseMessage. A value of 0 sets no timer, so the message
    // stays until a close command arrives.
    m_nMessageTimer = time;
    if (time != 0)
        SetElementTimer(this, MessageTimerId(), std::abs(time));
}

int CModelSheet::MessagePanel(int code)
{
    // A message pop-up takes precedence over the panels. Whether or not it could be shown, the
    // result is 0, which keeps the message up.
    if (IxElement* popup = MakeMessagePopup(code)) {
        if (!ShowPopup(this, popup, FALSE))
            delete popup;
        return 0;
    }
    ShowPanel(code == MSG_DEVICEFAILED ? MSP_DEVICEFAILED : (code == MSG_MODELERROR ? MSP_MODELERROR : MSP_MESSAGE),
              TRUE);
    return 0;
}

void CModelSheet::CloseMessage()
{
    if (m_nMessageTimer == kMessageIdle)
        return; // no message is up
    KillElementTimer(this, MessageTimerId());
    // The stored time is read before resetting it, because its sign decides the follow-up action
    // once the panels are hidden.
    const int stored = m_nMessageTimer;
    m_nMessageTimer = kMessageIdle;
    HideMessagePanels();
    if (stored < 0)
        PushGlobalAction(IXA_CLOSEVIEW, AEV_DEFAULT, m_nId);
    else if (stored > 0)
        if (IxKernel* kernel = IxGetKernel())
            kernel->PostAction(IXA_BACK, AEV_DEFAULT, m_nId);
}

// ---------------------------------------------------------------------------
// Requests

void CModelSheet::RequestSkip(int direction)
{
    if (m_pModel)
        m_pModel->RequestSkip(direction);
}

void CModelSheet::RequestSearch(int direction)
{
    if (m_pModel)
        m_pModel->RequestSearch(direction);
}

void CModelSheet::SetPlayMode(int mode)
{
    // The request goes out only when the mode is not already on, so a repeated set sends nothing.
    if (m_pModel && !m_pModel->IsPlayMode(mode))
        m_pModel->RequestPlayMode(mode);
}

void CModelSheet::ClearPlayMode()
{
    if (m_pModel && !m_pModel->IsPlayMode(SPM_NONE))
        m_pModel->RequestPlayMode28();
}

void CModelSheet::SetOrderMode(int mode)
{
    if (m_pModel && !m_pModel->IsPlayMode(mode))
        m_pModel->RequestPlayMode(mode);
}

void CModelSheet::ClearOrderMode()
{
    if (m_pModel && !m_pModel->IsPlayMode(SPM_ORDERNONE))
        m_pModel->RequestPlayMode31();
}

// ---------------------------------------------------------------------------
// The standard children

void CModelSheet::PageShown()
{
    struct Child {
        int id;
        unsigned bit;
    };
    static constexpr Child kChildren[] = {
        {MSC_PROGRESS, MSM_PROGRESS},     {MSC_POSITION, MSM_POSITION},       {MSC_LENGTH, MSM_LENGTH},
        {MSC_TRACKTOTAL, MSM_TRACKTOTAL}, {MSC_TRACKNUMBER, MSM_TRACKNUMBER}, {MSC_INFO1, MSM_INFO1},
        {MSC_INFO2, MSM_INFO2},           {MSC_PARKBRAKE, MSM_PARKBRAKE},
    };
    auto find = [this](int id) { return FindElement(IXFIND_ID, id, nullptr, this, this); };
    // Rebuilt from scratch on each page change: a bit is set for each child the current page
    // lacks, and Has(bit) is true when the bit is clear. The play-buttons bit is set only if both
    // play and pause are absent.
    m_dwMissing = 0;
    if (!find(MSC_PLAY) && !find(MSC_PAUSE))
        m_dwMissing |= MSM_PLAYBUTTONS;
    for (const Child& child : kChildren)
        if (!find(child.id))
            m_dwMissing |= child.bit;
    IxElementWatch self(this);
    RefreshChildren();
    // RefreshChildren can destroy the sheet, so the indicators are refreshed only if it survived.
    if (self.Alive())
        RefreshIndicators();
}

void CModelSheet::RefreshChildren()
{
    if (m_pModel) {
        ShowPlayState(m_pModel->IsPlaying());
        ShowLength(m_pModel->GetLength());
        ShowPosition(m_pModel->GetPlayPosition());
        ShowTrackTotal();
        ShowTrackNumber();
        SetInfoText(0, m_pModel->GetInfoText(0));
        SetInfoText(1, m_pModel->GetInfoText(1));
    }
    // The park brake does not depend on the model, so it is refreshed even without one.
    ShowParkBrake(IsParkBrakeApplied());
}

void CModelSheet::ShowModeIcons()
{
    if (!m_pModel)
        return;
    ShowPanel(MSP_REPEATALL, m_pModel->IsPlayMode(SPM_REPEATALL));
    ShowPanel(MSP_REPEATONE, m_pModel->IsPlayMode(SPM_REPEATONE));
    ShowPanel(MSP_REPEATFOLDER, m_pModel->IsPlayMode(SPM_REPEATFOLDER));
    // The spare order panel is always hidden, whatever the model's modes.
    ShowPanel(MSP_ORDERSPARE, FALSE);
    ShowPanel(MSP_RANDOMALL, m_pModel->IsPlayMode(SPM_RANDOMALL));
    ShowPanel(MSP_RANDOMFOLDER, m_pModel->IsPlayMode(SPM_RANDOMFOLDER));
}

void CModelSheet::ShowPanel(int n, BOOL on)
{
    SetIndicator(n, on);
}

void CModelSheet::SetInfoText(int which, const IxString& text)
{
    const unsigned bit = which == 0 ? MSM_INFO1 : MSM_INFO2;
    if (!Has(bit))
        return;
    if (IxElement* child = FindElement(IXFIND_ID, which == 0 ? MSC_INFO1 : MSC_INFO2, nullptr, this, this)) {
        // The text is passed by the address of a local copy, which lives only until SetProperty
        // returns.
        IxString held(text);
        child->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&held));
    }
}

static void SetOwnText(CModelSheet* sheet, int id, const IxString& text)
{
    if (IxElement* child = sheet->FindElement(IXFIND_ID, id, nullptr, sheet, sheet)) {
        IxString held(text);
        child->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&held));
    }
}

void CModelSheet::ShowPlayState(BOOL playing)
{
    if (!Has(MSM_PLAYBUTTONS))
        return;
    // Exactly one of play and pause is visible: play while stopped, pause while playing.
    SetChildVisibleInside(this, MSC_PLAY, !playing, TRUE);
    SetChildVisibleInside(this, MSC_PAUSE, playing, TRUE);
}

void CModelSheet::ShowPosition(int position)
{
    if (!Has(MSM_POSITION))
        return;
    const int length = m_pModel ? m_pModel->GetLength() : 0;
    IxString text;
    // An unknown length (live sources) leaves the position as it is.
    if (position >= 0 && (length < 1 || position <= length))
        FormatTimeText(m_strPositionPattern.Text(), static_cast<DWORD>(position), text);
    SetOwnText(this, MSC_POSITION, text);
}

void CModelSheet::ShowLength(int length)
{
    if (!Has(MSM_LENGTH))
        return;
    IxString text;
    // A length of 0 or less clears the text instead of formatting it.
    if (length > 0)
        FormatTimeText(m_strLengthPattern.Text(), static_cast<DWORD>(length), text);
    SetOwnText(this, MSC_LENGTH, text);
}

void CModelSheet::ShowTrackTotal()
{
    if (!Has(MSM_TRACKTOTAL) || !m_pModel)
        return;
    const int total = m_pModel->GetTrackTotal();
    SetOwnText(this, MSC_TRACKTOTAL, total < 1 ? IxString() : ModelNumberText(total));
}

void CModelSheet::ShowTrackNumber()
{
    if (!Has(MSM_TRACKNUMBER) || !m_pModel)
        return;
    const int number = m_pModel->GetTrackNumber();
    const int total = m_pModel->GetTrackTotal();
    std::u16string text;
    // The number is shown one-based. For example, number 4 with total 12 gives "5"; if the sheet
    // has no track-total child, the total is appended as "5/12". A negative number clears the
    // text.
    if (number >= 0) {
        ModelAppendNumber(text, number + 1);
        if (!Has(MSM_TRACKTOTAL) && total >= 1) {
            text.push_back(u'/');
            ModelAppendNumber(text, total);
        }
    }
    SetOwnText(this, MSC_TRACKNUMBER, IxString(text.c_str()));
}

void CModelSheet::ShowParkBrake(BOOL applied)
{
    if (Has(MSM_PARKBRAKE))
        SetChildVisibleInside(this, MSC_PARKBRAKE, applied, TRUE);
}

// ---------------------------------------------------------------------------
// Pages

BOOL CModelSheet::IsParkBrakeApplied()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Without a model center the brake counts as released.
    return center && center->Devices().IsDeviceMounted102();
}

BOOL CModelSheet::IsModelReadyOnMainPage() const
{
    return m_pModel && m_pModel->IsDeviceReady() && !ModelInRange(GetActivePageId(), IXPAGE_C_FIRST, IXPAGE_C_LAST);
}

void CModelSheet::SwitchVideoPageGroup()
{
    // Video while driving: the sheet shows group B, which keeps the picture
    // off the screen; parked, or without video, group A.
    const BOOL toB = m_pModel && m_pModel->ShowsVideo() && !IsParkBrakeApplied();
    // The page is read before switching so that, afterwards, an unchanged active page shows the
    // switch to group B found no page there.
    const int page = GetActivePageId();
    IxElementWatch self(this);
    SwitchPageGroup(toB, page);
    // A sheet without a page of group B (a disc of songs while the deck's
    // picture runs) would stay on its list: group A's page then.
    if (toB && self.Alive() && ModelInRange(page, IXPAGE_C_FIRST, IXPAGE_C_LAST) && GetActivePageId() == page)
        SwitchPageGroup(FALSE, page);
}
