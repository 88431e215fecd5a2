/*
 * Provides the iPod picture-in-picture music and video pages on a shared base. The next and
 * previous buttons and keys become a delayed step through the model's target list: Step shows the
 * chosen entry's name and keeps it in m_nPending under m_lock, the step timer asks the model to
 * play it, and the name timer puts the font back and clears the pending index. Panel notices swap
 * the reading picture, the information parts and the frame's message line. A no-playable-file
 * error sets the page's own word and, after a delay, asks for the other page unless that page's
 * word is set too.
 */
#include "Source/screens/overlays/IpodPIPPages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "Source/models/IpodModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPControlPage.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/RawDisk.h"

#include <new>

namespace {

using devices::IpodInfo;
using devices::IpodOperation;

constexpr const WCHAR kReading[] = u"iPod를 읽고 있습니다.";
constexpr const WCHAR kNotConnected[] = u"iPod이 연결되어 있지 않습니다.";
constexpr const WCHAR kReconnect[] = u"iPod을 다시 연결해 주세요.";
constexpr const WCHAR kIpodPipNoPlayableFile[] = u"재생 가능한 파일을 찾을수 없습니다.";
// The total time after the elapsed time.
constexpr const WCHAR kIpodPipLengthPattern[] = u" / <hour%02d>:<min%02d>:<sec%02d>";

constexpr int kIpodPipElapsedWidth = 88;
constexpr int kIpodPipTotalWidth = 140;
constexpr RECT kIpodPipMiddle = PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT);
constexpr COLORREF kIpodPipColourKey = 0xF800F8;
// The repeat states of the iPod (IpodInfo::Repeat).
constexpr int kIpodPipRepeatOne = 1;
constexpr int kRepeatAll = 2;
// Shuffle modes run 0, 1, 2 and back to 0 in StepShuffle.
constexpr int kShuffleModes = 3;
// What the reading background stands in place of: the information panel
// and its times and names.
constexpr int kPanelParts[] = {IPODPIP_INFOPANEL, MSC_POSITION, MSC_LENGTH, MSC_INFO1, MSC_INFO2};

// SendCommand takes the operation's enum value as its command number.
int IpodPipOp(IpodOperation operation)
{
    return static_cast<int>(operation);
}

// A key's press, and the ends of its short and long presses and its
// repeats (the steps).
bool IsStepEnd(int kind)
{
    return kind == AEV_SHORTEND || kind == AEV_HOLDREPEAT || kind == AEV_LONGEND;
}

bool IsPressEnd(int kind)
{
    // Unlike IsStepEnd, a hold's repeats are left out: a seek ends only when the key is let go.
    return kind == AEV_SHORTEND || kind == AEV_LONGEND;
}

// The top bar with the iPod's title and its scrolling label.
void AddTitleBar(IxView* view)
{
    AddPipTitleBar(view, u"pip_title_ipod.bmp", 62);
    AddPipMarquee(view, IPODPIP_TITLE, PipBox(173, 31, 220, 28), IPODPIP_FONTTITLE);
}

// The bottom bar, the five buttons and the mute indicator.
void AddButtons(IxView* view)
{
    AddPipControlBar(view, FALSE);
}

} // namespace

// ---------------------------------------------------------------------------
// What both pages do

CiPodPIPPage::CiPodPIPPage(int nameMs, BOOL video)
    : CPIPSourceView(kMessageTime, kRefreshMs, nullptr), m_nStepMs(IPODPIP_STEPMS), m_nNameMs(nameMs),
      m_nNoFileMs(IPODPIP_NOFILEMS), m_bVideo(video), m_keys({{PIPK_NEXT, 0},
                                                              {PIPK_SWNEXT, 0},
                                                              {PIPK_PREVIOUS, 0},
                                                              {PIPK_SWPREVIOUS, 0},
                                                              {PIPK_PLAYPAUSE, 0},
                                                              {PIPK_SEEKUP, 0},
                                                              {PIPK_SEEKDOWN, 0},
                                                              {IPODPIP_KEYREPEAT, 0},
                                                              {IPODPIP_KEYSHUFFLE, 0}})
{
    // m_keys lists the nine keys passed to Follow with each event code in OnEvent; the source keys
    // among them reach OnSourceKey through ActionIsInvoked.
    m_strLengthPattern = IxString(kIpodPipLengthPattern);
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

CiPodPIPPage::~CiPodPIPPage()
{
    // The timers are killed here as well as on detach, so none of them fires for a destroyed page.
    KillTimers();
}

void CiPodPIPPage::TakeModel()
{
    // The model is made only once, at the first build. m_pIpod adopts the reference the factory
    // returns, and m_pModel shares it for the base.
    if (!m_pModel) {
        m_pIpod = IxRef<CiPodModel>::Adopt(MakeModel());
        m_pModel = m_pIpod;
    }
}

CiPodModel* CiPodPIPPage::GetIpod() const
{
    return m_pIpod;
}

int CiPodPIPPage::GetPendingIndex()
{
    // m_nPending is shared under m_lock with Step and the timer handlers; -1 means no step is
    // waiting.
    IxLockGuard hold(m_lock);
    return m_nPending;
}

static BOOL TimerSet(const CiPodPIPPage* page, UINT_PTR id)
{
    // The timer query takes a non-const page, so the const queries cast the const away.
    return IxIsTimerSet(const_cast<CiPodPIPPage*>(page), id);
}

BOOL CiPodPIPPage::IsStepRunning() const
{
    return TimerSet(this, StepTimer());
}

BOOL CiPodPIPPage::IsNameRunning() const
{
    return TimerSet(this, NameTimer());
}

BOOL CiPodPIPPage::IsNoFileRunning() const
{
    return TimerSet(this, NoFileTimer());
}

void CiPodPIPPage::KillTimers()
{
    for (UINT_PTR id : {StepTimer(), NameTimer(), NoFileTimer()})
        KillElementTimer(this, id);
}

LRESULT CiPodPIPPage::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    switch (code) {
    case IXEV_CHILDRENATTACHED:
        // A page that comes finds the frame's line as the other page left
        // it: the model's state decides again.
        ShowElement(IPODPIP_NOIPOD, FALSE);
        SetElementText(IPODPIP_MESSAGE, u"");
        m_bError = FALSE;
        break;
    case IXEV_DETACHED:
        // Detach stops every timer and drops the pending step, so an entry chosen before the page
        // left is not played when it comes back.
        KillTimers();
        {
            IxLockGuard hold(m_lock);
            m_nPending = -1;
        }
        break;
    case IXEV_TIMER:
        // Each of the page's three timers is handled here and answered with 1 instead of reaching
        // the base; any other timer falls through to CPIPSourceView.
        if (static_cast<UINT_PTR>(param) == StepTimer()) {
            OnStepTimer();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == NameTimer()) {
            OnNameTimer();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == NoFileTimer()) {
            OnNoFileTimer();
            return 1;
        }
        break;
    default:
        break;
    }
    return CPIPSourceView::OnEvent(code, param);
}

int CiPodPIPPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Notices from the page's own model arrive as the action whose id is made from the model id.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        OnModelNotice(kind, param);
    if ((code == PIP_NEXT || code == PIP_PREVIOUS) && kind == AEV_DEFAULT) {
        // The buttons and the keys that stand for them step through the
        // list instead of skipping.
        if (!IsNameRunning()) {
            // While the name timer runs, the press is ignored but still answered with 1, so the
            // base never gets a skip. Pressed comes first, and the video page uses it to post its
            // idle restart.
            Pressed();
            Step(code == PIP_NEXT);
        }
        return 1;
    }
    if (IsOsdSourceKey(code) || code == IPODPIP_KEYREPEAT) {
        // A repaint is asked for only while the wait layer is not over the page.
        if (PipKeyRepaints(code, kind) && !IsLayerShown(IPODPIP_WAITVIEW))
            MarkUpdate();
        if (OsdBarActs(GetParent()))
            OnSourceKey(code, kind);
    }
    // Every action still goes on to the base, the model notices included.
    return CPIPSourceView::ActionIsInvoked(code, kind, param);
}

BOOL CiPodPIPPage::OnSourceKey(int code, int kind)
{
    CiPodModel* ipod = GetIpod();
    switch (code) {
    case PIPK_NEXT:
    case PIPK_SWNEXT:
    case PIPK_PREVIOUS:
    case PIPK_SWPREVIOUS: {
        // Any kind other than a step end is taken without acting. A short press therefore steps
        // once at AEV_SHORTEND, and a hold steps at each AEV_HOLDREPEAT and once more at
        // AEV_LONGEND.
        if (!IsStepEnd(kind))
            return TRUE;
        const BOOL next = code == PIPK_NEXT || code == PIPK_SWNEXT;
        // While the name timer runs, the button is only released and nothing is posted, matching
        // the check in ActionIsInvoked.
        if (IsNameRunning())
            SetChildPressed(this, next ? PIP_NEXT : PIP_PREVIOUS, FALSE, TRUE);
        else
            PushGlobalAction(next ? PIP_NEXT : PIP_PREVIOUS, AEV_DEFAULT, 0);
        return TRUE;
    }
    case PIPK_PLAYPAUSE:
        // Play/pause acts at the start of a hold and posts the opposite of the model's state:
        // PIP_PAUSE while it plays, PIP_PLAY otherwise.
        if (kind == AEV_HOLDSTART && ipod && !IsNameRunning())
            PushGlobalAction(ipod->GetPlayState() == AUXS_PLAYING ? PIP_PAUSE : PIP_PLAY, AEV_DEFAULT, 0);
        return TRUE;
    case PIPK_SEEKUP:
    case PIPK_SEEKDOWN:
        if (!ipod)
            return TRUE;
        // Seeking runs from the hold's start until its short or long end, where normal speed is
        // sent; repeats in between leave it running.
        if (kind == AEV_HOLDSTART)
            ipod->SendCommand(IpodPipOp(code == PIPK_SEEKUP ? IpodOperation::FastForward : IpodOperation::Rewind), 0);
        else if (IsPressEnd(kind))
            ipod->SendCommand(IpodPipOp(IpodOperation::Normal), 0);
        return TRUE;
    case IPODPIP_KEYREPEAT:
        if (kind == AEV_HOLDSTART)
            StepRepeat();
        return TRUE;
    case IPODPIP_KEYSHUFFLE:
        // The shuffle key does nothing on the video page.
        if (kind == AEV_HOLDSTART && !m_bVideo)
            StepShuffle();
        return TRUE;
    default:
        return FALSE;
    }
}

void CiPodPIPPage::StepRepeat()
{
    CiPodModel* ipod = GetIpod();
    if (!ipod)
        return;
    // Shuffle is switched off even when no repeat command follows. Repeat one then becomes repeat
    // all and repeat all becomes repeat one; any other state sends nothing.
    if (ipod->IPodGetShuffleMode() != 0)
        ipod->IPodSetShuffle(FALSE, FALSE);
    const int repeat = ipod->GetBridgeStatus(static_cast<int>(IpodInfo::Repeat), 0);
    if (repeat == kIpodPipRepeatOne)
        ipod->SendCommand(IpodPipOp(IpodOperation::RepeatAll), 0);
    else if (repeat == kRepeatAll)
        ipod->SendCommand(IpodPipOp(IpodOperation::RepeatOne), 0);
}

void CiPodPIPPage::StepShuffle()
{
    CiPodModel* ipod = GetIpod();
    if (!ipod)
        return;
    // Repeat one leaves the shuffle unchanged until the iPod took repeat
    // all.
    if (ipod->GetBridgeStatus(static_cast<int>(IpodInfo::Repeat), 0) == kIpodPipRepeatOne
        && !ipod->SendCommand(IpodPipOp(IpodOperation::RepeatAll), 0))
        return;
    // The mode moves on by one and wraps: mode 2 plus 1 is 3, which % 3 turns back to 0.
    ipod->IPodSetShuffle((ipod->IPodGetShuffleMode() + 1) % kShuffleModes, TRUE);
}

void CiPodPIPPage::Step(BOOL next)
{
    CiPodModel* ipod = GetIpod();
    CDataNode* list = ipod ? ipod->GetTargetNode() : nullptr;
    devices::IxBrowseTree* tree = ipod ? ipod->Browse().GetTree() : nullptr;
    if (!list || !tree)
        return;
    // When the list's total count is negative, the browse tree's entry count is taken instead.
    const int count = list->GetTotalCount() >= 0 ? list->GetTotalCount() : tree->EntryCount(list);
    if (count < 1)
        return; // an empty list: nothing to step through
    {
        IxLockGuard hold(m_lock);
        const BOOL shuffle = ipod->IPodGetShuffleMode() != 0;
        // In order play, the step counts on from the entry still pending from an earlier press,
        // else from the model's target index. In shuffle it always starts from the shuffle
        // position.
        int index = m_nPending;
        if (index == -1)
            index = ipod->Browse().GetTargetIndex();
        if (shuffle)
            index = ipod->IPodGetShufflePos();
        // Both ends wrap: with a count of 5, next from index 4 gives 5, which becomes 0, and
        // previous from 0 gives 4.
        if (next)
            index += 1;
        else
            index = index <= 0 ? count - 1 : index - 1;
        if (index >= count)
            index = 0;
        int entry = index;
        // In shuffle the index is a place in the shuffle order, and the entry played is the track
        // found at that place.
        if (shuffle) {
            entry = ipod->IPodGetShuffledTrack(index);
            if (entry == -1 || entry >= count) {
                // A position past the shuffle order: the step is given up.
                KillElementTimer(this, StepTimer());
                SetNameFont(IPODPIP_FONTNAME);
                return;
            }
        }
        IxString name;
        ipod->Browse().EntryName(list, entry, name);
        // The name shows in the step font until the name timer or a given-up step puts the usual
        // font back.
        SetNameFont(IPODPIP_FONTSTEP);
        SetChildText(this, MSC_INFO2, name, TRUE);
        // The shuffle position moves at once, so the next press in shuffle counts on from it.
        if (shuffle)
            ipod->IPodSetShufflePos(index);
        // The pending entry is what the step timer will ask the model to play.
        m_nPending = entry;
    }
    // The entry is played only when the step timer fires, m_nStepMs after this.
    SetElementTimer(this, StepTimer(), m_nStepMs);
}

void CiPodPIPPage::OnStepTimer()
{
    // The name timer is set first, so the pending step is cleared after m_nNameMs even when the
    // play fails.
    SetElementTimer(this, NameTimer(), m_nNameMs);
    CiPodModel* ipod = GetIpod();
    CDataNode* list = ipod ? ipod->GetTargetNode() : nullptr;
    if (!list) {
        KillElementTimer(this, StepTimer());
        return;
    }
    BOOL played = FALSE;
    {
        IxLockGuard hold(m_lock);
        // With no entry pending, or with the model refusing it, the step timer is left set and
        // tries again at its next tick.
        played = m_nPending >= 0 && ipod->SelectTarget(list, m_nPending, TRUE);
    }
    if (played)
        KillElementTimer(this, StepTimer());
    RefreshChildren();
}

void CiPodPIPPage::OnNameTimer()
{
    SetNameFont(IPODPIP_FONTNAME);
    KillElementTimer(this, NameTimer());
    {
        IxLockGuard hold(m_lock);
        // Once the pending index is cleared, the next step counts from the model's target index
        // again.
        m_nPending = -1;
    }
    if (IsLayerShown(IPODPIP_WAITVIEW))
        PopLayer(IPODPIP_WAITVIEW);
}

void CiPodPIPPage::OnNoFileTimer()
{
    KillElementTimer(this, NoFileTimer());
    // The other kind of file is asked for, unless it cannot be played
    // either: the message then stays.
    if (!OtherNoFileWord())
        PushGlobalAction(OtherPage(), AEV_DEFAULT, 0);
}

void CiPodPIPPage::OnModelNotice(int kind, LPARAM value)
{
    if (kind == AUXK_PLAYNEW) {
        // A track about to play, or playback began or stopped (the same
        // kind): its name in red while the name stays.
        SetElementTimer(this, NameTimer(), m_nNameMs);
        SetNameFont(m_bVideo ? IPODPIP_FONTPLAYNEWVIDEO : IPODPIP_FONTPLAYNEW);
        // The children and the video state are refreshed only while a step is pending.
        if (GetPendingIndex() != -1) {
            RefreshChildren();
            if (IsModelReadyOnMainPage() && m_pModel)
                ShowVideoState(m_pModel->ShowsVideo());
            MarkUpdate();
        }
        // A failure shown before is over once something plays.
        if (value && m_bError)
            ShowReady();
    } else if (kind == SMN_LENGTH) {
        // A new length restarts the name delay as well.
        SetElementTimer(this, NameTimer(), m_nNameMs);
    }
}

void CiPodPIPPage::SetNameFont(int slot)
{
    SetPipFont(this, MSC_INFO2, slot);
}

void CiPodPIPPage::ShowElement(int id, BOOL show)
{
    SetChildVisible(this, id, show, TRUE);
}

void CiPodPIPPage::SetElementText(int id, const WCHAR* text)
{
    SetChildText(this, id, IxString(text), TRUE);
}

void CiPodPIPPage::ShowPanel(int n, BOOL on)
{
    if (n == MSP_CONNECTING || n == MSP_STATUS) {
        // Two reading flags are kept, one for connecting and one for status, so the reading view
        // comes with the first flag set and goes only when both are clear. For example, connecting
        // on shows it, status on changes nothing, connecting off keeps it, and status off brings
        // the ready view.
        BOOL& reading = m_bReading[n == MSP_STATUS ? 1 : 0];
        const BOOL before = m_bReading[0] || m_bReading[1];
        reading = on;
        const BOOL now = m_bReading[0] || m_bReading[1];
        if (now && !before)
            ShowReading();
        else if (before && !now)
            ShowReady();
    } else if (on && (n == MSP_DEVICEFAILED || n == MSP_MODELERROR || n == MSP_MESSAGE)) {
        // Each failure panel maps to a message code: device failed, model error, and the message
        // panel to the refresh failure; panels turned off change nothing here.
        ShowError(n == MSP_DEVICEFAILED ? MSG_DEVICEFAILED
                                        : (n == MSP_MODELERROR ? MSG_MODELERROR : MSG_REFRESHFAILED));
    }
    // The base still gets every panel, whatever was done above.
    CPIPSourceView::ShowPanel(n, on);
}

int CiPodPIPPage::MessagePanel(int code)
{
    CModelSheet::MessagePanel(code);
    return code == MSG_MODELERROR ? -kMessageTime : 0;
}

void CiPodPIPPage::ShowReading()
{
    ShowElement(IPODPIP_NOIPOD, FALSE);
    SetElementText(IPODPIP_MESSAGE, kReading);
    // Only the music page has the static background: the video page builds none.
    if (!m_bVideo)
        ShowElement(IPODPIP_BACKGROUND, FALSE);
    for (int id : kPanelParts)
        ShowElement(id, FALSE);
    ShowElement(IPODPIP_READING, TRUE);
    SetChildText(this, MSC_INFO2, IxString(u""), TRUE);
}

void CiPodPIPPage::ShowReady()
{
    m_bError = FALSE;
    // The no-iPod background goes with the message it stood for.
    ShowElement(IPODPIP_NOIPOD, FALSE);
    SetElementText(IPODPIP_MESSAGE, u"");
    if (!m_bVideo)
        ShowElement(IPODPIP_BACKGROUND, TRUE);
    for (int id : kPanelParts)
        ShowElement(id, TRUE);
    ShowElement(IPODPIP_READING, FALSE);
}

BOOL CiPodPIPPage::IsIpodAbsent()
{
    BYTE status[kTiltStatusSize] = {};
    DWORD got = 0;
    const BOOL read = GetUnitLink().m_hConnection.Ioctl(static_cast<DWORD>(ConnectionIoctl::TiltStatus), nullptr, 0,
                                                        status, sizeof(status), &got);
    IxModelCenter* center = IxModelCenter::GetInstance();
    // The iPod counts as absent only when the status read succeeds, returns enough bytes to hold
    // the word, the word is zero and the device manager reports it absent. A failed or short read
    // counts as present.
    return read && got >= kTiltIpodWordOffset + 4 && center && platform::GetRawWord(status + kTiltIpodWordOffset) == 0
        && center->Devices().GetState(DEVNO_IPOD) == IXDEV_ABSENT;
}

void CiPodPIPPage::ShowError(int code)
{
    m_bError = TRUE;
    const WCHAR* text = kReconnect;
    // A device failure shows the not-connected text only when IsIpodAbsent holds, and the
    // reconnect text otherwise. A model error sets this page's no-file word and starts the delay
    // before the other page may be asked for. Any other code keeps the reconnect text.
    if (code == MSG_DEVICEFAILED) {
        text = IsIpodAbsent() ? kNotConnected : kReconnect;
    } else if (code == MSG_MODELERROR) {
        text = kIpodPipNoPlayableFile;
        OwnNoFileWord() = 1;
        SetElementTimer(this, NoFileTimer(), m_nNoFileMs);
    }
    ShowElement(IPODPIP_NOIPOD, TRUE);
    SetElementText(IPODPIP_MESSAGE, text);
}

// ---------------------------------------------------------------------------
// The music page

CiPodMusicPIP::CiPodMusicPIP() : CiPodPIPPage(IPODPIP_MUSICNAMEMS, FALSE) {}

CiPodModel* CiPodMusicPIP::MakeModel()
{
    return GetiPodMusicModel();
}

DWORD& CiPodMusicPIP::OwnNoFileWord()
{
    // The music page's own word is s_fiPodNoMusicFile and the other page's is
    // s_fiPodNoPlayableFile; the video page swaps them, so each page can see whether the other has
    // already found nothing.
    return s_fiPodNoMusicFile;
}

DWORD CiPodMusicPIP::OtherNoFileWord() const
{
    return s_fiPodNoPlayableFile;
}

int CiPodMusicPIP::OtherPage() const
{
    return FID_IPOD_VIDEO;
}

void CiPodMusicPIP::BuildChildren()
{
    TakeModel();
    AddTitleBar(this);
    AddPipPicture(this, IPODPIP_BACKGROUND, kIpodPipMiddle, u"pip_ipod_sub_bg.bmp");
    // The reading picture starts hidden; ShowReading shows it in place of the background and the
    // panel parts.
    if (IxElement* reading = AddPipPicture(this, IPODPIP_READING, kIpodPipMiddle, u"pip_ipod_in_sub_bg.bmp"))
        reading->SetFlags(IXF_HIDDEN, 0);
    AddPipPicture(this, IPODPIP_INFOPANEL, PipBox(11, 262, 379, 123), u"pip_video_info_bg.bmp");
    // The times are wider than their 77 and 100 px in the 20 px font: the
    // elapsed time runs into the total's leading space, the total into the
    // panel's free width.
    AddPipText(this, MSC_POSITION, PipBox(66, 273, kIpodPipElapsedWidth, 24), IPODPIP_FONTTIME);
    AddPipText(this, MSC_LENGTH, PipBox(143, 273, kIpodPipTotalWidth, 24), IPODPIP_FONTTIME);
    AddPipText(this, MSC_INFO1, PipBox(66, 310, 312, 24), IPODPIP_FONTNAME);
    AddPipMarquee(this, MSC_INFO2, PipBox(66, 347, 312, 24), IPODPIP_FONTNAME);
    AddButtons(this);
}

// ---------------------------------------------------------------------------
// The video page

CiPodVideoPIP::CiPodVideoPIP() : CiPodPIPPage(IPODPIP_VIDEONAMEMS, TRUE) {}

CiPodModel* CiPodVideoPIP::MakeModel()
{
    return GetiPodMovieModel();
}

DWORD& CiPodVideoPIP::OwnNoFileWord()
{
    return s_fiPodNoPlayableFile;
}

DWORD CiPodVideoPIP::OtherNoFileWord() const
{
    return s_fiPodNoMusicFile;
}

int CiPodVideoPIP::OtherPage() const
{
    return FID_IPOD_MUSIC;
}

void CiPodVideoPIP::BuildChildren()
{
    TakeModel();
    if (IxElement* reading = AddPipPicture(this, IPODPIP_READING, kIpodPipMiddle, u"pip_ipod_in_sub_bg.bmp"))
        reading->SetFlags(IXF_HIDDEN, 0);
    // The controls sit on a control page made with IPODPIP_RESTARTIDLE, the action that Pressed
    // posts.
    auto* page = new (std::nothrow) CPIPControlPage(IPODPIP_RESTARTIDLE);
    // Without the control page, the video page keeps only the reading picture.
    if (!page)
        return;
    IxElementParams place = PlaceElement(PIP_CONTROLPAGE, PipBox(0, 0, PIP_WIDTH, PIP_HEIGHT), IXF_CLICKONPRESS);
    page->Create(&place);
    // The driving cover starts hidden and disabled; ShowVideoState finds it by its id.
    if (auto* cover = new (std::nothrow) CPIPDrivePanel(FALSE)) {
        IxElementParams at
            = PlaceElement(PIP_DRIVECOVER, PipBox(0, 0, PIP_WIDTH, PIP_HEIGHT), IXF_HIDDEN | IXF_DISABLED);
        cover->Create(&at);
        page->AddChild(cover);
    }
    AddTitleBar(page);
    // The video window is a box of the colour key over the middle area.
    AddPipColour(page, PIP_VIDEOWINDOW, kIpodPipMiddle, kIpodPipColourKey);
    // Here the panel's parts are children of a sub view, so their places are relative to it: 11 +
    // 55 gives the same 66 px left edge as on the music page, and 262 + 11 the same 273 px top.
    if (auto* panel = new (std::nothrow) IxView) {
        IxElementParams at = PlaceElement(PIP_INFOPANEL, PipBox(11, 262, 379, 123), 0);
        panel->Create(&at);
        AddPipPicture(panel, IPODPIP_INFOPANEL, PipBox(0, 0, 379, 123), u"pip_video_info_bg.bmp");
        AddPipText(panel, MSC_POSITION, PipBox(55, 11, kIpodPipElapsedWidth, 24), IPODPIP_FONTVIDEO);
        AddPipText(panel, MSC_LENGTH, PipBox(132, 11, kIpodPipTotalWidth, 24), IPODPIP_FONTVIDEO);
        AddPipText(panel, MSC_INFO1, PipBox(55, 48, 312, 24), IPODPIP_FONTVIDEO);
        AddPipMarquee(panel, MSC_INFO2, PipBox(55, 85, 312, 24), IPODPIP_FONTVIDEO);
        page->AddChild(panel);
    }
    AddButtons(page);
    AddPage(page);
    SetActivePageById(PIP_CONTROLPAGE, 0, 0);
}

void CiPodVideoPIP::Pressed()
{
    // Every step press posts the action the control page was made with.
    PushGlobalAction(IPODPIP_RESTARTIDLE, AEV_DEFAULT, 0);
}

LRESULT CiPodVideoPIP::OnEvent(int code, LPARAM param)
{
    // The video control is sent 1 when the page pauses and 0 when it detaches, before the base
    // handles the event.
    if (code == IXEV_PAUSED)
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 1);
    else if (code == IXEV_DETACHED)
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 0);
    const LRESULT result = CiPodPIPPage::OnEvent(code, param);
    // The base hands the model the whole screen when it resumes: the film
    // goes into the window after.
    if (code == IXEV_RESUMED) {
        PlaceVideo();
        ShowVideoState(m_pModel && m_pModel->ShowsVideo());
    }
    return result;
}

void CiPodVideoPIP::PlaceVideo()
{
    if (CiPodModel* ipod = GetIpod())
        ipod->Video().SetVideoRect(&kVideoRect, TRUE);
}

CPIPDrivePanel* CiPodVideoPIP::GetCover()
{
    // The result is null when the cover was not built or the element found is of another type.
    return dynamic_cast<CPIPDrivePanel*>(FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, this, this));
}

// The argument is ignored, and the video state is read from the model again. Only while video is
// on does the park brake's state reach the cover.
void CiPodVideoPIP::ShowVideoState(BOOL)
{
    CPIPDrivePanel* cover = GetCover();
    if (!cover)
        return;
    const BOOL on = m_pModel && m_pModel->ShowsVideo();
    cover->VideoReported(on);
    if (on)
        cover->ShowCover(IsParkBrakeApplied());
}

void CiPodVideoPIP::ShowParkBrake(BOOL)
{
    // A park brake change goes through ShowVideoState, which reads the brake again.
    ShowVideoState(m_pModel && m_pModel->ShowsVideo());
}
