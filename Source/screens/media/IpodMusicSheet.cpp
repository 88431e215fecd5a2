/*
 * Implements the iPod music page as a source-model sheet with a play page and a list page. All
 * actions come through ActionIsInvoked: model notices go to OnModelNoticeOfIpod, hardware keys go
 * to OnSourceKey (which mostly re-pushes them as button actions), and buttons go to OnButton. A
 * next or previous press picks a pending track under m_lock and starts the select timer.
 * SelectPending then asks the device for that track and restarts the hold timer, and when the hold
 * timer fires it clears the pending choice. OnOwnTimer handles the sheet's own timers. Connection
 * states and errors are shown on a reading panel in the parent frame instead of in popups.
 */
#include "Source/screens/media/IpodMusicSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/DataNode.h"
#include "Source/models/IpodModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/media/IpodBusyViews.h"
#include "Source/screens/media/IpodMusicParts.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/IpodListSheet.h"
#include "Source/ui/StatusIndicators.h"
#include "platform/base/Debug.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/RawDisk.h"

#include <new>
#include <string>

namespace {

using namespace mediafont;

constexpr int kPreviewFont = FONT_HELD;
constexpr int kLargeMessageFont = 54; // 22 px yellow

// For example, 3 and 12 give "3/12". The narrow text is widened one char at a time, which works
// for digits and the slash.
IxString CounterText(int number, int total)
{
    const std::string text = std::to_string(number) + "/" + std::to_string(total);
    return IxString(std::u16string(text.begin(), text.end()).c_str());
}

// Both bounds are inclusive.
BOOL InRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

// The connection status block of "CST1:": whether it was read, and the
// iPod's word in it.
BOOL ReadIpodWord(DWORD* word)
{
    // The read counts as failed when the ioctl fails or returns too few bytes to reach the 4-byte
    // word at kTiltIpodWordOffset.
    BYTE status[kTiltStatusSize] = {};
    DWORD got = 0;
    if (!GetUnitLink().m_hConnection.Ioctl(static_cast<DWORD>(ConnectionIoctl::TiltStatus), nullptr, 0, status,
                                           sizeof(status), &got)
        || got < kTiltIpodWordOffset + 4)
        return FALSE;
    *word = platform::GetRawWord(status + kTiltIpodWordOffset);
    return TRUE;
}

// The model center's state of the iPod (1: absent); 0 without a center.
int IpodDeviceState()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Without a center this returns 0, so callers testing for 1 treat the iPod as not absent.
    return center ? center->Devices().GetState(DEVNO_IPOD) : 0;
}

} // namespace

BOOL IsIpodOffItsConnector()
{
    DWORD word = 0;
    // TRUE only when the status was read and the word is zero. A failed read gives FALSE.
    return ReadIpodWord(&word) && word == 0;
}

BOOL IsModelReadyOnMainPage(const IxSheet* sheet, const IxSourceModel* model)
{
    // Needs a sheet, a model and a video layout, and the active page must be 0 or the first page
    // of group A or B.
    if (!sheet || !model || !model->HasVideoLayout())
        return FALSE;
    const int page = sheet->GetActivePageId();
    return page == 0 || page == IXPAGE_A_FIRST || page == IXPAGE_B_FIRST;
}

// Delegates with the music page's setup: its own id, the video page as the other page, the two
// no-file flags, the poll and hold times, and both trailing flags TRUE.
CiPodMusicSheet::CiPodMusicSheet(CiPodModel* model)
    : CiPodMusicSheet(model,
                      IpodPageSetup{FID_IPOD_MUSIC, FID_IPOD_VIDEO, &s_fiPodNoMusicFile, &s_fiPodNoPlayableFile,
                                    kPollMs, kHoldMs, TRUE, TRUE})
{
}

CiPodMusicSheet::CiPodMusicSheet(CiPodModel* model, const IpodPageSetup& setup)
    : CSourceSheet(kMessageTime, kRefreshMs, nullptr), m_nPollInterval(setup.firstMs), m_setup(setup),
      m_nHoldTime(setup.holdMs)
{
    // Adopt takes over the caller's reference, and HoldIpod points both m_pIpod and m_pModel at
    // it.
    HoldIpod(IxRef<CiPodModel>::Adopt(model));
    SetId(setup.id);
    // The three iPod indicators select frames 0, 1 and 2 of the IPM_MODEICON element.
    AddIconIndicator(IPM_ICON_REPEATONE, IPM_MODEICON, 0, 0);
    AddIconIndicator(IPM_ICON_SHUFFLESONGS, IPM_MODEICON, 1, 0);
    AddIconIndicator(IPM_ICON_SHUFFLEALBUMS, IPM_MODEICON, 2, 0);
    const int keys[] = {IPM_FASTFORWARD, IPM_REWIND,         MUS_KEY_SEEKUP,    MUS_KEY_SEEKDOWN,
                        MUS_KEY_SWNEXT,  MUS_KEY_SWPREVIOUS, MUS_KEY_PLAYPAUSE, MUS_KEY_RANDOM,
                        MUS_KEY_REPEAT,  MUS_KEY_NEXT,       MUS_KEY_PREVIOUS,  KEY_REMOTE_DISPLAYHELD};
    // Keys are heard with kind 0, and the three buttons that follow with AEV_DEFAULT. Shuffle is
    // subscribed only when the setup has it, as with the panel's shuffle button.
    for (int code : keys)
        m_heard.Hear(code, 0);
    for (int code : {int{IPM_INFO}, int{IPI_TITLE}, int{IPM_STOPWORK}})
        m_heard.Hear(code, AEV_DEFAULT);
    m_heard.Subscribe(IPM_REPEAT);
    if (m_setup.shuffle)
        m_heard.Subscribe(IPM_SHUFFLE);
}

CiPodMusicSheet::~CiPodMusicSheet() = default;

CiPodModel* CiPodMusicSheet::GetIpodModel() const
{
    return m_pIpod;
}

void CiPodMusicSheet::HoldIpod(const IxRef<CiPodModel>& model)
{
    m_pIpod = model;
    m_pModel = model;
}

CiPodReadingPanel* CiPodMusicSheet::GetReadingPanel() const
{
    auto* frame = dynamic_cast<IxView*>(GetParent());
    // The reading panel is searched for under the parent frame, not under the sheet. The result is
    // null when the parent is not a view or has no such panel.
    return frame ? dynamic_cast<CiPodReadingPanel*>(frame->FindChildDeep(IPR_PANEL)) : nullptr;
}

int CiPodMusicSheet::OnCreate(const IxElementParams* params)
{
    // A sheet made without a model takes the music model here, before the base creation runs.
    if (!m_pModel)
        HoldIpod(IxRef<CiPodModel>::Adopt(GetiPodMusicModel()));
    return CSourceSheet::OnCreate(params);
}

namespace {

// The music look: the video page as the other page, the shuffle button shown, and the track
// background over 0,75 to 661x338.
constexpr IpodPanelLook kIpodMusicLook{u"ipod_music_title_bg.bmp", IPM_VIDEO,
                                       u"ipod_mbtvideo_all.bmp",   TRUE,
                                       MediaBox(0, 75, 661, 338),  u"ipod_music_subbg.bmp"};

} // namespace

void CiPodMusicSheet::BuildChildren()
{
    // The play panel covers the whole sheet and becomes the active page. The list page is added
    // after it.
    if (IxView* panel = NewIpodPanel(IPM_PLAYPANEL, MediaBox(0, 0, Width(), Height()))) {
        AddIpodPlayItems(panel, kIpodMusicLook, m_pModel);
        AddPage(panel);
        SetActivePage(panel, 0, 0);
    }
    AddListPage();
}

void CiPodMusicSheet::AddListPage()
{
    // The list page shares the iPod model. If memory runs out, the page is left out.
    if (auto* list = new (std::nothrow) CiPodListSheet(GetIpodModel())) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, Width(), Height(), IPM_LISTPAGE, 0);
        list->Create(&place);
        AddPage(list);
    }
}

LRESULT CiPodMusicSheet::OnEvent(int code, LPARAM param)
{
    // Follow runs first, so the heard codes follow attach and detach.
    m_heard.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        // The flag is 1 only when this sheet's setup id is the music page.
        s_fiPodAttached = m_setup.id == FID_IPOD_MUSIC ? 1 : 0;
        break;
    case IXEV_PAUSED:
        // On pause the icons and counter are refreshed and the mode-change flag is cleared before
        // the base runs. EndModeChange runs after the base.
        RefreshPlayModeIcons();
        ShowTrackNumber();
        s_fiPodModeChanging = 0;
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, 0);
        // Clearing the tries stops any further search-end retry after detach.
        m_nSearchEndLeft = 0;
        break;
    case IXEV_TIMER:
        // Own timers return 1 so the base does not see them. The message timer returns FALSE, so
        // the base sees it as well.
        if (OnOwnTimer(static_cast<UINT_PTR>(param)))
            return 1;
        break;
    default:
        break;
    }
    const LRESULT r = CSourceSheet::OnEvent(code, param);
    // The icons are refreshed again once the base has handled the children's attach.
    if (code == IXEV_CHILDRENATTACHED)
        RefreshPlayModeIcons();
    if (code == IXEV_PAUSED)
        EndModeChange();
    return r;
}

void CiPodMusicSheet::EndModeChange()
{
    // The page the switch came to is up. A model still to connect or to
    // read its lists keeps the text until its popup closes; one that was
    // ready all along opens none, so the text goes now.
    CiPodReadingPanel* panel = GetReadingPanel();
    // The panel is hidden only when no status is pending and it still shows the changing-mode
    // text.
    if (panel && GetStatusState() == MSS_IDLE && panel->Shows(IpodMessage::ChangingMode))
        panel->Hide();
}

BOOL CiPodMusicSheet::OnOwnTimer(UINT_PTR id)
{
    // The message timer is handled only while it is running. The message layer's removal is queued
    // rather than done at once.
    if (id == MessageTimerId() && IsMessageTimerRunning()) {
        KillElementTimer(this, id);
        PopLayerLater(IPM_MESSAGELAYER);
        return FALSE; // the model sheet ends its message as well
    }
    // The poll timer is one-shot: it is killed here, and PollConnection decides whether to set it
    // again.
    if (id == PollTimerId()) {
        KillElementTimer(this, id);
        PollConnection();
        return TRUE;
    }
    // The select timer is not killed here. SelectPending kills it only when there is no node or
    // the device accepted the track, so a refused selection is tried again on the next tick.
    if (id == SelectTimerId()) {
        SelectPending();
        return TRUE;
    }
    if (id == HoldTimerId()) {
        IxLockGuard hold(m_lock);
        KillElementTimer(this, id);
        // The hold has run out, so the pending choice is cleared under the lock. The next preview
        // then starts from the model's own track.
        m_nPending = -1;
        return TRUE;
    }
    if (id == NoFileTimerId() || id == SecondSwitchTimerId()) {
        KillElementTimer(this, id);
        // The no-file timer brings the panel back to the normal message font, which MessagePanel
        // had made large.
        if (CiPodReadingPanel* panel = GetReadingPanel(); panel && id == NoFileTimerId())
            panel->SetMessageFont(FONT_MESSAGE);
        // The sheet moves to the other page when the second-switch timer fires, or when the other
        // page's no-file flag is clear. Otherwise it stays.
        if (id == SecondSwitchTimerId() || !*m_setup.otherNoFile)
            PushGlobalAction(m_setup.otherPage, AEV_DEFAULT, 0);
        return TRUE;
    }
    if (id == SearchEndTimerId()) {
        EndSearch();
        return TRUE;
    }
    return FALSE;
}

void CiPodMusicSheet::PollConnection()
{
    if (m_pModel && m_pModel->IsDeviceReady()) {
        // Once the model is ready, the poll tick goes to the base as a timer event.
        CSourceSheet::OnEvent(IXEV_TIMER, static_cast<LPARAM>(PollTimerId()));
        return;
    }
    // Looked at again every 500 ms until the status driver reports the
    // iPod: then the attach is queued once, when the model center still
    // counts the iPod absent.
    DWORD word = 0;
    // If the status cannot be read, no timer is set again and polling stops.
    if (!ReadIpodWord(&word))
        return;
    // A nonzero word while the center counts the iPod absent queues one attach notice and ends
    // polling. A nonzero word in any other state also ends polling. Only a zero word sets the
    // timer again.
    if (word != 0 && IxModelCenter::GetInstance() && IpodDeviceState() == 1) {
        PushGlobalAction(IXA_DEVICENOTICE, AEV_ATTACH, DEVNO_IPOD);
        return;
    }
    if (word == 0)
        SetElementTimer(this, PollTimerId(), m_nPollInterval);
}

void CiPodMusicSheet::SelectPending()
{
    // The hold timer restarts on every tick, including ticks where the selection is refused.
    SetElementTimer(this, HoldTimerId(), m_nHoldTime);
    auto* model = DeviceControlOf(m_pModel);
    CDataNode* node = model ? model->GetTargetNode() : nullptr;
    if (!node) {
        KillElementTimer(this, SelectTimerId());
        return;
    }
    {
        IxLockGuard hold(m_lock);
        // m_nPending is read under the same lock that PreviewTrack holds when it writes it. A
        // refusal returns with the select timer still running.
        if (!model->SelectTarget(node, m_nPending, TRUE))
            return;
    }
    KillElementTimer(this, SelectTimerId());
    if (IxElement* title = FindElement(IXFIND_ID, IPM_TITLE, nullptr, this, this))
        title->SetProperty(IXP_FONT, MediaFont(FONT_TITLE));
    PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
}

BOOL CiPodMusicSheet::IsWaitShown() const
{
    return IsLayerShown(FID_IPOD_WAITVIEW);
}

BOOL CiPodMusicSheet::IsHoldRunning() const
{
    // The const_cast is needed because IxIsTimerSet takes a non-const element.
    return IxIsTimerSet(const_cast<CiPodMusicSheet*>(this), HoldTimerId());
}

int CiPodMusicSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Covers key codes from MUS_KEY_SEEKUP-1 to MUS_KEY_REPEAT+1 inclusive, for the three press
    // kinds, while the wait view is hidden.
    if (InRange(code, MUS_KEY_SEEKUP - 1, MUS_KEY_REPEAT + 1)
        && IsKindOf(kind, {AEV_HOLDSTART, AEV_LONGPRESS, AEV_DEFAULT}) && !IsWaitShown())
        MarkUpdate();
    // Model notices are fully handled by OnModelNoticeOfIpod and never reach the key handlers.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return OnModelNoticeOfIpod(kind, param);
    // A result of -1 means not taken and passes on to OnButton, then to the base. A result of 0 or
    // 1 is returned as it is.
    int taken = OnSourceKey(code, kind);
    if (taken < 0)
        taken = OnButton(code, kind);
    if (taken >= 0)
        return taken;
    return CSourceSheet::ActionIsInvoked(code, kind, param);
}

int CiPodMusicSheet::OnModelNoticeOfIpod(int kind, LPARAM param)
{
    switch (kind) {
    case SMN_PLAYOUTCOME: {
        SetElementTimer(this, HoldTimerId(), m_nHoldTime);
        PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
        // With nothing pending, the notice goes on to the base.
        if (m_nPending == -1)
            break;
        // With a nonzero param while the status is between no-media and closing-refresh, the
        // status is forced to idle and its popup is closed.
        if (param && InRange(GetStatusState(), MSS_NOMEDIA, MSS_CLOSINGREFRESH)) {
            m_nStatus = MSS_IDLE;
            CloseStatusPopup();
        }
        HideMessagePanels();
        ShowPlayState(m_pModel->IsPlaying());
        if (IxElement* bar = FindElement(IXFIND_ID, MSC_PROGRESS, nullptr, this, this))
            bar->SetProperty(IXP_SLIDERNORANGE, -1);
        if (IsModelReadyOnMainPage())
            SwitchVideoPageGroup();
        RepaintNow(FALSE);
        return 1;
    }
    case SMN_LENGTH:
        SetElementTimer(this, HoldTimerId(), m_nHoldTime);
        PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
        break;
    case SMN_STOPPED:
        // A stop notice returns 0 without reaching the base.
        return 0;
    case IPC_REPEATONE:
    case IPC_REPEATALL:
    case AUXN_SHUFFLE:
        // The iPod's own repeat and shuffle notices only refresh the icons.
        RefreshPlayModeIcons();
        return 1;
    default:
        break;
    }
    const int r = CSourceSheet::ActionIsInvoked(IxActionId(static_cast<DWORD>(m_pModel->GetModelId())), kind, param);
    // After the base handles play-mode, order-mode or track-number changes, the iPod icons are
    // refreshed.
    if (kind == SMN_PLAYMODE || kind == SMN_ORDERMODE || kind == SMN_TRACKNUMBER)
        RefreshPlayModeIcons();
    return r;
}

int CiPodMusicSheet::OnSourceKey(int code, int kind)
{
    auto* model = DeviceControlOf(m_pModel);
    // Refused means the wait view is up and the hold is running. A refused key only releases the
    // on-screen button.
    const BOOL refused = IsWaitShown() && IsHoldRunning();
    struct Mirror {
        int key;
        int button;
        int queued;
    };
    switch (code) {
    case MUS_KEY_SEEKUP:
    case MUS_KEY_SEEKDOWN: {
        const int button = code == MUS_KEY_SEEKUP ? IPM_FASTFORWARD : IPM_REWIND;
        // Hold start presses the matching on-screen button and starts the search. A short or long
        // end releases the button and starts up to kSearchEndTries search-end attempts.
        if (kind == AEV_HOLDSTART) {
            SetChildPressed(this, button, TRUE, TRUE);
            if (model)
                model->SendCommand(code == MUS_KEY_SEEKUP ? IPC_FASTFORWARD : IPC_REWIND, 0);
            return 1;
        }
        if (IsKindOf(kind, {AEV_SHORTEND, AEV_LONGEND})) {
            SetChildPressed(this, button, FALSE, TRUE);
            m_nSearchEndLeft = kSearchEndTries;
            EndSearch();
            return 1;
        }
        return 0;
    }
    case MUS_KEY_SWNEXT:
    case MUS_KEY_NEXT:
    case MUS_KEY_SWPREVIOUS:
    case MUS_KEY_PREVIOUS: {
        // Hold repeat is accepted as well, so holding the key keeps stepping tracks.
        if (!IsKindOf(kind, {AEV_SHORTEND, AEV_HOLDREPEAT, AEV_LONGEND}))
            return 0;
        const BOOL next = code == MUS_KEY_SWNEXT || code == MUS_KEY_NEXT;
        if (refused)
            SetChildPressed(this, next ? IPM_NEXT : IPM_PREVIOUS, FALSE, TRUE);
        else
            PushGlobalAction(next ? IPM_NEXT : IPM_PREVIOUS, AEV_DEFAULT, 0);
        return 1;
    }
    case MUS_KEY_PLAYPAUSE:
    case MUS_KEY_RANDOM:
    case MUS_KEY_REPEAT: {
        if (kind != AEV_HOLDSTART)
            return 0;
        // The button to release is the play/pause code itself, IPM_SHUFFLE for random, or
        // IPM_REPEAT.
        int button = IPM_REPEAT;
        if (code == MUS_KEY_PLAYPAUSE)
            button = MUS_KEY_PLAYPAUSE;
        else if (code == MUS_KEY_RANDOM)
            button = IPM_SHUFFLE;
        if (refused) {
            SetChildPressed(this, button, FALSE, TRUE);
            return 1;
        }
        if (code == MUS_KEY_PLAYPAUSE)
            PushGlobalAction(m_pModel && m_pModel->IsPlaying() ? IPM_PAUSE : IPM_PLAY, AEV_DEFAULT, 0);
        else
            PushGlobalAction(button, AEV_DEFAULT, 0);
        return 1;
    }
    default:
        return -1;
    }
}

int CiPodMusicSheet::OnButton(int code, int kind)
{
    auto* model = DeviceControlOf(m_pModel);
    switch (code) {
    case IPM_FASTFORWARD:
    case IPM_REWIND:
        // A press starts the search. A release or a click ends it, using the same retry count as
        // the keys.
        if (kind == AEV_PRESSED) {
            if (model)
                model->SendCommand(code == IPM_FASTFORWARD ? IPC_FASTFORWARD : IPC_REWIND, 0);
            return 1;
        }
        // A press let go where it began ends with the click alone (the
        // frame's tap), one that moved with the release's notice: either
        // ends the search.
        if (IsKindOf(kind, {AEV_RELEASEDINSIDE, AEV_RELEASEDIDLE, AEV_DEFAULT})) {
            m_nSearchEndLeft = kSearchEndTries;
            EndSearch();
            return 1;
        }
        return 0;
    case IPM_PREVIOUS:
    case IPM_NEXT:
        if (kind != AEV_DEFAULT)
            return -1;
        // While the wait view or the hold is active the press is still taken, but nothing is
        // previewed.
        if (!IsWaitShown() && !IsHoldRunning())
            PreviewTrack(code == IPM_NEXT ? 1 : 0);
        return 1;
    case IPM_SHUFFLE:
        if (kind != AEV_DEFAULT)
            return -1;
        StepShuffle();
        return 1;
    case IPM_REPEAT:
        if (kind != AEV_DEFAULT)
            return -1;
        StepRepeat();
        return 1;
    case IPM_INFO:
        // The action counts as taken whether or not the popup could be made.
        ShowIpodInfoPopup(this, m_pModel);
        return 1;
    case IPM_STOPWORK:
        ShowPageA();
        return 1;
    default:
        return -1;
    }
}

void CiPodMusicSheet::EndSearch()
{
    // The timer is killed first, so at most one retry is ever pending.
    KillElementTimer(this, SearchEndTimerId());
    auto* model = DeviceControlOf(m_pModel);
    if (!model || m_nSearchEndLeft <= 0)
        return;
    // For example, with 3 tries: a failed send leaves 2 and sets the timer, the next failure
    // leaves 1, and a third failure leaves 0 with no timer. Any success sets the count to 0.
    --m_nSearchEndLeft;
    if (model->SendCommand(IPC_SEARCHEND, 0)) {
        m_nSearchEndLeft = 0;
        return;
    }
    if (m_nSearchEndLeft > 0)
        SetElementTimer(this, SearchEndTimerId(), m_nSearchEndInterval);
}

void CiPodMusicSheet::SetTitle(const IxString& text, int fontSlot)
{
    if (IxElement* title = FindElement(IXFIND_ID, IPM_TITLE, nullptr, this, this)) {
        title->SetProperty(IXP_FONT, MediaFont(fontSlot));
        // The text is copied into a local, and the local's address is what gets passed.
        IxString held(text);
        title->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&held));
    }
}

void CiPodMusicSheet::PreviewTrack(int next)
{
    CiPodModel* model = GetIpodModel();
    CDataNode* node = model ? model->GetTargetNode() : nullptr;
    if (!node)
        return;
    {
        IxLockGuard hold(m_lock);
        const BOOL shuffle = model->IPodGetShuffleMode() != 0;
        const int count = node->GetTotalCount();
        // With nothing pending, the start is the shuffle position or the track number. Under
        // shuffle, m_nPending holds a track rather than a position, so the shuffle position is
        // used instead.
        int index = m_nPending;
        if (index == -1)
            index = shuffle ? model->IPodGetShufflePos() : model->GetTrackNumber();
        else if (shuffle)
            index = model->IPodGetShufflePos();
        if (index != -1) {
            // The index wraps around. With count 12, next from 11 gives 0, and previous from 0
            // gives 11. An index past the node's items also becomes 0.
            index = next ? index + 1 : (index > 0 ? index - 1 : count - 1);
            if (index >= count || index >= node->GetItemCount())
                index = 0;
        }
        int track = index;
        if (shuffle) {
            track = model->IPodGetShuffledTrack(index);
            // When the shuffled position has no usable track, the pending selection is cancelled,
            // the title font is restored and the wait view is requested.
            if (track == -1 || track >= node->GetItemCount()) {
                KillElementTimer(this, SelectTimerId());
                if (IxElement* title = FindElement(IXFIND_ID, IPM_TITLE, nullptr, this, this))
                    title->SetProperty(IXP_FONT, MediaFont(FONT_TITLE));
                PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
                return;
            }
        }
        if (track < 0)
            return;
        if (const IxString* name = node->ItemAt(track))
            SetTitle(*name, kPreviewFont);
        // The counter shows the position (index + 1), not the track number.
        SetChildText(this, IPM_COUNTER, CounterText(index + 1, count), TRUE);
        if (shuffle)
            model->IPodSetShufflePos(index);
        m_nPending = track;
    }
    // When this timer fires, SelectPending acts on the m_nPending set above.
    SetElementTimer(this, SelectTimerId(), m_nSelectDelay);
}

int CiPodMusicSheet::GetShuffleStep() const
{
    CiPodModel* model = GetIpodModel();
    // Returns 0 without a model.
    return model ? model->IPodGetShuffleMode() : 0;
}

void CiPodMusicSheet::StepShuffle()
{
    CiPodModel* model = GetIpodModel();
    if (!model)
        return;
    // Repeat one and shuffle exclude each other: repeat all first.
    if (model->GetBridgeStatus(IPQ_REPEAT, 0) == 1) {
        // If the switch to repeat all is refused, the shuffle mode is left unchanged.
        if (!model->SendCommand(IPC_REPEATALL, 0))
            return;
        PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
    }
    // The mode cycles 0, 1, 2, 0.
    model->IPodSetShuffle((model->IPodGetShuffleMode() + 1) % 3, TRUE);
    ShowTrackNumber();
    RefreshPlayModeIcons();
}

void CiPodMusicSheet::StepRepeat()
{
    CiPodModel* model = GetIpodModel();
    if (!model)
        return;
    const int repeat = model->GetBridgeStatus(IPQ_REPEAT, 0);
    // A repeat of 1 asks for repeat all, 2 asks for repeat one, and any other value sends nothing.
    // Shuffle is turned off either way.
    const int command = repeat == 1 ? IPC_REPEATALL : (repeat == 2 ? IPC_REPEATONE : 0);
    const BOOL accepted = command != 0 && model->SendCommand(command, 0);
    if (model->IPodGetShuffleMode()) {
        model->IPodSetShuffle(FALSE, TRUE);
        ShowTrackNumber();
    }
    if (accepted)
        PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
    RefreshPlayModeIcons();
}

void CiPodMusicSheet::RefreshPlayModeIcons()
{
    // The base's five play-mode indicators are cleared before the iPod's own ones are set.
    for (int key : {MSP_REPEATALL, MSP_REPEATONE, MSP_ORDERSPARE, MSP_RANDOMFOLDER, MSP_RANDOMALL})
        SetIndicator(key, FALSE);
    CiPodModel* model = GetIpodModel();
    if (!model)
        return;
    // A repeat of 1 lights repeat one, and shuffle 1 or 2 lights songs or albums, matching the
    // codes StepRepeat sends.
    if (model->GetBridgeStatus(IPQ_REPEAT, 0) == 1)
        SetIndicator(IPM_ICON_REPEATONE, TRUE);
    const int shuffle = model->IPodGetShuffleMode();
    if (shuffle == 1)
        SetIndicator(IPM_ICON_SHUFFLESONGS, TRUE);
    else if (shuffle == 2)
        SetIndicator(IPM_ICON_SHUFFLEALBUMS, TRUE);
}

void CiPodMusicSheet::ShowPanel(int n, BOOL on)
{
    // The play-mode icon shows the iPod's own repeat and shuffle
    // (RefreshPlayModeIcons), not the model sheet's modes.
    if (InRange(n, MSP_REPEATALL, MSP_RANDOMFOLDER))
        return;
    CSourceSheet::ShowPanel(n, on);
}

void CiPodMusicSheet::ShowTrackNumber()
{
    CiPodModel* model = GetIpodModel();
    if (!model)
        return;
    const int total = model->GetTrackTotal();
    // A total below 1 clears the counter.
    if (total < 1) {
        SetChildText(this, IPM_COUNTER, IxString(), TRUE);
        return;
    }
    int position = model->GetTrackNumber();
    if (model->IPodGetShuffleMode())
        position = model->IPodFindShuffledIndex(position);
    SetChildText(this, IPM_COUNTER, CounterText(position + 1, total), TRUE);
}

BOOL CiPodMusicSheet::IsModelReadyOnMainPage() const
{
    return ::IsModelReadyOnMainPage(this, m_pModel);
}

void CiPodMusicSheet::SetPlayMode(int)
{
    // The argument is ignored. The request is made only while the model is in SPM_REPEATALL.
    if (m_pModel && m_pModel->IsPlayMode(SPM_REPEATALL))
        m_pModel->RequestPlayMode28();
}

void CiPodMusicSheet::SetOrderMode(int)
{
    if (m_pModel && m_pModel->IsPlayMode(SPM_RANDOMFOLDER))
        m_pModel->RequestPlayMode31();
}

IxElement* CiPodMusicSheet::MakeConnectingPopup()
{
    // The reading panel shows the state, and the null return means no popup element is made.
    if (CiPodReadingPanel* panel = GetReadingPanel()) {
        // During a mode change the panel is shown with its current text. Otherwise it shows the
        // checking message.
        if (s_fiPodModeChanging)
            panel->Show(TRUE, TRUE);
        else
            panel->ShowMessage(IpodMessage::Checking);
    }
    return nullptr;
}

IxElement* CiPodMusicSheet::MakeStatusPopup()
{
    if (CiPodReadingPanel* panel = GetReadingPanel())
        panel->ShowMessage(IpodMessage::Reading);
    PushGlobalAction(IPM_SHOWLOADING, AEV_DEFAULT, IPM_LOADING_FORSTATUS);
    return nullptr;
}

void CiPodMusicSheet::ClosePanelPopup()
{
    // The panel stays up while the center counts the iPod absent. Then the loading view is popped,
    // at most twice.
    if (IpodDeviceState() != 1)
        if (CiPodReadingPanel* panel = GetReadingPanel())
            panel->Hide();
    for (int i = 0; i < 2 && IsLayerShown(IPB_LOADINGVIEW); ++i)
        PopLayer(IPB_LOADINGVIEW);
}

int CiPodMusicSheet::MessagePanel(int code)
{
    IpodMessage message = IpodMessage::PoorConnection;
    int font = FONT_MESSAGE;
    if (code == MSG_DEVICEFAILED) {
        // Not connected is shown only when the iPod is off its connector and the center counts it
        // absent. Otherwise poor connection is shown.
        const BOOL absent = IsIpodOffItsConnector() && IxModelCenter::GetInstance() && IpodDeviceState() == 1;
        message = absent ? IpodMessage::NotConnected : IpodMessage::PoorConnection;
        if (m_setup.pollOnFailure) {
            NKDbgPrintfW(u"[CiPodMusicSheet] mmeInitial error \r\n");
            SetElementTimer(this, PollTimerId(), m_nPollInterval);
        }
    } else if (code == MSG_MODELERROR) {
        *m_setup.ownNoFile = 1;
        message = IpodMessage::NoPlayableFile;
        font = kLargeMessageFont;
        SetElementTimer(this, NoFileTimerId(), m_nNoFileDelay);
    }
    if (CiPodReadingPanel* panel = GetReadingPanel())
        panel->ShowMessage(message, font);
    // Always returns 0.
    return 0;
}
