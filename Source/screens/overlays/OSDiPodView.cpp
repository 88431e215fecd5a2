/*
 * Holds the two sides of the iPod title bar, music and video, as pages of a frame that switches
 * between them on page requests and iPod attach or detach. Remote keys reach OnSourceKey, which
 * either sends an iPod operation or pushes MSC_NEXT or MSC_PREVIOUS; those come back through
 * ActionIsInvoked to Step. Step shows the browsed name and arms the select timer; its expiry plays
 * the entry, holds the name on the name timer and shows the wait layer, and EndName clears all of
 * that. The two sides share the flags s_fiPodNoMusicFile and s_fiPodNoPlayableFile to decide
 * whether an empty side hands over to the other.
 */
#include "Source/screens/overlays/OSDiPodView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "Source/models/IpodModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/SheetCodes.h"

#include <new>

namespace {

using devices::IpodInfo;
using devices::IpodOperation;

// The fixed label's box is the title text's own area, so the label and the name stand in the same
// place.
constexpr RECT kOsdIpodTextBox{OSDBAR_TEXTX, OSDBAR_TEXTY, OSDBAR_TEXTX + OSDBAR_TEXTWIDTH,
                               OSDBAR_TEXTY + OSDBAR_TEXTHEIGHT};

// The iPod's repeat (status 4): 1 repeat one, 2 repeat all.
constexpr int kOsdIpodRepeatOne = 1;
constexpr int kOsdIpodRepeatAll = 2;

// Only these two step forward; the other seek and skip keys handled with them step back.
bool OsdIpodIsNextKey(int code)
{
    return code == FID_EXT_SEEKUPHELD || code == KEY_REMOTE_RIGHTUPHELD;
}

// A linear search; an empty list gives false.
bool IsAnyOf(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// With no model center this gives FALSE, so an unknown state counts as an iPod being there.
BOOL IpodAbsent()
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    return center && center->Devices().GetState(DEVNO_IPOD) == IXDEV_ABSENT;
}

} // namespace

// ---------------------------------------------------------------------------
// The sides

COSDiPodView::COSDiPodView(BOOL music, CiPodModel* model)
    : COSDSourceView(model), m_bMusic(music), m_nSelectMs(OSDIPOD_SELECTMS),
      m_nNameMs(music ? OSDIPOD_MUSICNAMEMS : OSDIPOD_VIDEONAMEMS), m_nSwitchMs(OSDIPOD_SWITCHMS),
      m_keys(music ? IxListenScope{{KEY_REMOTE_LEFTUPHELD, 0},
                                   {KEY_REMOTE_LEFTDOWNHELD, 0},
                                   {KEY_REMOTE_RIGHTUPHELD, 0},
                                   {KEY_REMOTE_RIGHTDOWNHELD, 0},
                                   {KEY_REMOTE_PLAYPAUSEHELD, 0},
                                   {KEY_REMOTE_RANDOMHELD, 0},
                                   {FID_EXT_REPEATKEY, 0},
                                   {FID_EXT_SEEKUPHELD, 0},
                                   {FID_EXT_SEEKDOWNHELD, 0}}
                   : IxListenScope{{KEY_REMOTE_LEFTUPHELD, 0},
                                   {KEY_REMOTE_LEFTDOWNHELD, 0},
                                   {KEY_REMOTE_RIGHTUPHELD, 0},
                                   {KEY_REMOTE_RIGHTDOWNHELD, 0},
                                   {KEY_REMOTE_PLAYPAUSEHELD, 0},
                                   {FID_EXT_REPEATKEY, 0},
                                   {FID_EXT_SEEKUPHELD, 0},
                                   {FID_EXT_SEEKDOWNHELD, 0}}),
      m_pPod(IxRef<CiPodModel>::Share(model))
{
}

COSDiPodView::~COSDiPodView() = default;

CiPodModel* COSDiPodView::Pod() const
{
    return m_pPod;
}

void COSDiPodView::BuildChildren()
{
    if (!m_pModel) {
        // Both pointers end on the same model, so Pod() and the source view's own calls work on
        // one object.
        m_pPod = IxRef<CiPodModel>::Adopt(m_bMusic ? static_cast<CiPodModel*>(GetiPodMusicModel())
                                                   : static_cast<CiPodModel*>(GetiPodMovieModel()));
        m_pModel = m_pPod;
    }
    AddOsdBackground(this);
    AddOsdTitle(this, OsdPicture(u"osd_title_ipod.bmp").Text(), OSDBAR_TITLEWIDTH);
    AddOsdMute(this);
    AddOsdTitleText(this);
    AddOsdLabel(this, m_bMusic ? OSDIPOD_MUSICLABEL : OSDIPOD_VIDEOLABEL, kOsdIpodTextBox,
                m_bMusic ? u"iPod Music" : u"iPod Video", TRUE);
    AddOsdTimeText(this);
    // A zero-sized, empty label made hidden under MSC_PROGRESS.
    AddOsdLabel(this, MSC_PROGRESS, RECT{0, 0, 0, 0}, u"", FALSE);
}

LRESULT COSDiPodView::OnEvent(int code, LPARAM param)
{
    // The listen scope sees every event first, including those the switch answers and returns on.
    m_keys.Follow(this, code);
    switch (code) {
    case IXEV_DETACHED:
        // All three timers stop and the browse is forgotten, so no pending step, name hold or
        // hand-over fires after the bar is gone.
        KillElementTimer(this, SelectTimerId());
        KillElementTimer(this, NameTimerId());
        KillElementTimer(this, SwitchTimerId());
        m_nBrowse = -1;
        // The screen saver waits no longer for a bar that has gone.
        if (IsLayerShown(OSDIPOD_WAITLAYER))
            PopLayer(OSDIPOD_WAITLAYER);
        break;
    case IXEV_RESUMED: {
        // The base resumes first; only then are the label and the name set to match whether an
        // iPod is there now.
        const LRESULT r = COSDSourceView::OnEvent(code, param);
        ShowConnection();
        return r;
    }
    case IXEV_TIMER:
        // Each timer id is the address of its own period field, so the three never collide; each
        // one handled here stops before the base sees it.
        if (static_cast<UINT_PTR>(param) == SelectTimerId()) {
            PlayBrowsed();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == NameTimerId()) {
            EndName();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == SwitchTimerId()) {
            KillElementTimer(this, SwitchTimerId());
            // The other side takes over unless it found nothing either.
            if (m_bMusic ? !s_fiPodNoPlayableFile : !s_fiPodNoMusicFile)
                PushGlobalAction(m_bMusic ? FID_IPOD_VIDEO : FID_IPOD_MUSIC, AEV_DEFAULT, 0);
            return 1;
        }
        break;
    default:
        break;
    }
    return COSDSourceView::OnEvent(code, param);
}

void COSDiPodView::ShowConnection()
{
    const BOOL absent = IpodAbsent();
    // The label shows only while the iPod is absent, and the name only while it is present.
    SetChildVisible(this, m_bMusic ? OSDIPOD_MUSICLABEL : OSDIPOD_VIDEOLABEL, absent, TRUE);
    SetChildVisible(this, MSC_INFO2, !absent, TRUE);
}

void COSDiPodView::ShowDetached()
{
    // The label is forced whatever the device state says, and the bar is brought up so the change
    // is seen.
    SetChildVisible(this, m_bMusic ? OSDIPOD_MUSICLABEL : OSDIPOD_VIDEOLABEL, TRUE, TRUE);
    SetChildVisible(this, MSC_INFO2, FALSE, TRUE);
    ShowOsdBar();
}

BOOL COSDiPodView::IsNameHeld() const
{
    // The timer query takes a non-const element, which is why the const is cast away here.
    return IxIsTimerSet(const_cast<COSDiPodView*>(this), NameTimerId());
}

void COSDiPodView::HoldName()
{
    SetElementTimer(this, NameTimerId(), m_nNameMs);
}

int COSDiPodView::MessagePanel(int code)
{
    // The base handles the message first, and its time is passed back unchanged.
    const int time = COSDSourceView::MessagePanel(code);
    if (code == MSG_MODELERROR) {
        // Nothing to play on this side: the other side is told, and takes
        // over shortly.
        (m_bMusic ? s_fiPodNoMusicFile : s_fiPodNoPlayableFile) = 1;
        SetElementTimer(this, SwitchTimerId(), m_nSwitchMs);
    }
    return time;
}

int COSDiPodView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CiPodModel* pod = Pod();
    if (pod && code == IxActionId(static_cast<DWORD>(pod->GetModelId()))) {
        // A play outcome holds the name, swaps the label for the name in the pending grey font and
        // shows the bar. A start length only renews the hold. Both still reach the base.
        if (kind == AUXN_PLAYOUTCOME) {
            HoldName();
            SetChildVisible(this, m_bMusic ? OSDIPOD_MUSICLABEL : OSDIPOD_VIDEOLABEL, FALSE, TRUE);
            SetChildVisible(this, MSC_INFO2, TRUE, TRUE);
            SetOsdTitleFont(this, OSDBAR_FONTPENDING);
            ShowOsdBar();
        } else if (kind == AUXN_STARTLENGTH) {
            HoldName();
        }
        return COSDSourceView::ActionIsInvoked(code, kind, param);
    }
    if (IsOsdSourceKey(code)) {
        // Any source key gives 0, whether the bar acted on it or not.
        if (OsdActsOnSourceKey(this, code, kind))
            OnSourceKey(code, kind);
        return 0;
    }
    // Under a running screen the screen's own buttons are the screen's.
    if (!OsdBarActs(this))
        return code == ACMD_PARKBRAKE ? COSDSourceView::ActionIsInvoked(code, kind, param) : 0;
    if (code == MSC_NEXT || code == MSC_PREVIOUS) {
        // Only a plain press steps, and none does while the name is held; the action is claimed
        // either way, so presses during the hold are swallowed.
        if (kind == AEV_DEFAULT && !IsNameHeld()) {
            ShowOsdBar();
            Step(code == MSC_NEXT);
        }
        return 1;
    }
    return COSDSourceView::ActionIsInvoked(code, kind, param);
}

BOOL COSDiPodView::Step(BOOL next)
{
    CiPodModel* pod = Pod();
    CDataNode* list = pod ? pod->GetTargetNode() : nullptr;
    const devices::IxBrowseTree* tree = pod ? pod->Browse().GetTree() : nullptr;
    const int count = list && tree ? tree->EntryCount(list) : 0;
    if (count < 1)
        return FALSE;
    const BOOL shuffle = pod->IPodGetShuffleMode() != 0;
    // An earlier step, not yet played, is continued from rather than the playing entry, so
    // repeated steps walk on.
    int index = m_nBrowse < 0 ? pod->Browse().GetTargetIndex() : m_nBrowse;
    if (shuffle)
        index = pod->IPodGetShufflePos();
    // Example: count 10 from index 9: next wraps to 0. From 0, previous wraps to 9.
    if (next)
        index = index + 1 >= count ? 0 : index + 1;
    else
        index = index <= 0 ? count - 1 : index - 1;
    int entry = index;
    if (shuffle) {
        // In shuffle the index is a place in the shuffle order, mapped here to the list entry. An
        // entry out of range cancels any pending play and restores the normal font.
        entry = pod->IPodGetShuffledTrack(index);
        if (entry < 0 || entry >= count) {
            KillElementTimer(this, SelectTimerId());
            SetOsdTitleFont(this, OSDBAR_FONTNORMAL);
            return FALSE;
        }
        pod->IPodSetShufflePos(index);
    }
    // m_nBrowse keeps the list entry, while in shuffle the next step starts from the stored
    // shuffle place instead.
    m_nBrowse = entry;
    IxString name;
    pod->Browse().EntryName(list, entry, name);
    SetChildVisible(this, m_bMusic ? OSDIPOD_MUSICLABEL : OSDIPOD_VIDEOLABEL, FALSE, FALSE);
    SetChildVisible(this, MSC_INFO2, TRUE, FALSE);
    SetInfoText(1, name);
    SetOsdTitleFont(this, OSDBAR_FONTHIGHLIGHT);
    // Each step re-arms the timer, so only the last of a run plays, 500 ms after it.
    SetElementTimer(this, SelectTimerId(), m_nSelectMs);
    return TRUE;
}

void COSDiPodView::PlayBrowsed()
{
    // The select timer is one-shot; it is killed even when there is nothing to play.
    KillElementTimer(this, SelectTimerId());
    CiPodModel* pod = Pod();
    CDataNode* list = pod ? pod->GetTargetNode() : nullptr;
    if (!list || m_nBrowse < 0)
        return;
    // The name hold starts before the entry is chosen, so the skip keys rest while it starts.
    HoldName();
    pod->SelectTarget(list, m_nBrowse, TRUE);
    // The screen saver stays away while the song starts.
    if (!IsLayerShown(OSDIPOD_WAITLAYER)) {
        // The wait layer is pushed only once; if its allocation fails, the song still plays
        // without it.
        if (auto* wait = new (std::nothrow) IxView) {
            IxElementParams params{};
            params.Clear();
            params.Set(0, 0, 0, 0, OSDIPOD_WAITLAYER, 0);
            wait->Create(&params);
            PushLayer(this, wait, IXLAYER_POPUP, TRUE);
        }
    }
}

void COSDiPodView::EndName()
{
    // Reached when the name timer runs out; it restores the font, clears the browse and removes
    // the wait layer.
    KillElementTimer(this, NameTimerId());
    SetOsdTitleFont(this, OSDBAR_FONTNORMAL);
    m_nBrowse = -1;
    if (IsLayerShown(OSDIPOD_WAITLAYER))
        PopLayer(OSDIPOD_WAITLAYER);
}

BOOL COSDiPodView::Send(int command)
{
    CiPodModel* pod = Pod();
    // FALSE both with no model and when the command is refused.
    return pod && pod->SendCommand(command, 0);
}

BOOL COSDiPodView::OnSourceKey(int code, int kind)
{
    CiPodModel* pod = Pod();
    if (!pod)
        return FALSE;
    switch (code) {
    case KEY_REMOTE_LEFTUPHELD:
    case KEY_REMOTE_LEFTDOWNHELD:
        // Wound while held, back to normal when let go.
        if (kind == AEV_HOLDSTART)
            return Send(
                static_cast<int>(code == KEY_REMOTE_LEFTUPHELD ? IpodOperation::FastForward : IpodOperation::Rewind));
        if (kind == AEV_SHORTEND || kind == AEV_LONGEND)
            return Send(static_cast<int>(IpodOperation::Normal));
        return FALSE;
    case KEY_REMOTE_RANDOMHELD: {
        if (!m_bMusic || kind != AEV_HOLDSTART)
            return FALSE;
        // Shuffle is toggled only after repeat-one becomes repeat-all; if that send fails, shuffle
        // is left as it was.
        if (pod->GetBridgeStatus(static_cast<int>(IpodInfo::Repeat), 0) == kOsdIpodRepeatOne
            && !Send(static_cast<int>(IpodOperation::RepeatAll)))
            return FALSE;
        pod->IPodSetShuffle(pod->IPodGetShuffleMode() == 0, TRUE);
        return TRUE;
    }
    case FID_EXT_REPEATKEY: {
        if (kind != AEV_HOLDSTART)
            return FALSE;
        // Shuffle goes off first. Repeat then swaps one and all, and any other repeat value is
        // left alone but still gives TRUE.
        if (pod->IPodGetShuffleMode() != 0)
            pod->IPodSetShuffle(FALSE, FALSE);
        const int repeat = pod->GetBridgeStatus(static_cast<int>(IpodInfo::Repeat), 0);
        if (repeat == kOsdIpodRepeatOne)
            return Send(static_cast<int>(IpodOperation::RepeatAll));
        if (repeat == kOsdIpodRepeatAll)
            return Send(static_cast<int>(IpodOperation::RepeatOne));
        return TRUE;
    }
    case KEY_REMOTE_PLAYPAUSEHELD:
        if (kind != AEV_HOLDSTART)
            return FALSE;
        // Play or pause is chosen from the model's current state, pushed as a global action, and
        // the bar is shown.
        PushGlobalAction(pod->IsPlaying() ? MSC_PAUSE : MSC_PLAY, AEV_DEFAULT, 0);
        ShowOsdBar();
        return TRUE;
    case FID_EXT_SEEKUPHELD:
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_RIGHTUPHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        // The hold start and each hold repeat push one step, so a held key keeps stepping; each
        // step comes back as MSC_NEXT or MSC_PREVIOUS.
        if (!IsAnyOf(kind, {AEV_HOLDSTART, AEV_HOLDREPEAT}))
            return FALSE;
        PushGlobalAction(OsdIpodIsNextKey(code) ? MSC_NEXT : MSC_PREVIOUS, AEV_DEFAULT, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// The frame

COSDiPodFrame::COSDiPodFrame(CiPodModel* music, CiPodModel* movie) : m_pMusic(IxAdopt(music)), m_pMovie(IxAdopt(movie))
{
    // The frame hears both page requests and device events through its listen scope.
    for (int code : {int{FID_IPOD_VIDEO}, int{FID_IPOD_MUSIC}, int{IXA_DEVICEEVENT}})
        m_requests.Subscribe(code);
}

COSDiPodFrame::~COSDiPodFrame() = default;

int COSDiPodFrame::OnCreate(const IxElementParams* params)
{
    const int r = IxFrameView::OnCreate(params);
    RECT box{0, 0, 0, 0};
    GetRect(&box);
    IxElement* const sides[]
        = {new (std::nothrow) COSDiPodMusicView(m_pMusic), new (std::nothrow) COSDiPodVideoView(m_pMovie)};
    const int ids[] = {FID_IPOD_MUSIC, FID_IPOD_VIDEO};
    for (int i = 0; i < 2; ++i) {
        if (!sides[i])
            continue;
        IxElementParams page{};
        page.Clear();
        page.Set(0, 0, box.right - box.left, box.bottom - box.top, ids[i], IXF_CREATEONACTIVATE);
        sides[i]->Create(&page);
        AddPage(sides[i]);
    }
    // The music side starts when s_fiPodAttached is set, the video side otherwise.
    SetActivePageById(s_fiPodAttached ? FID_IPOD_MUSIC : FID_IPOD_VIDEO, TRUE, TRUE);
    return r;
}

LRESULT COSDiPodFrame::OnEvent(int code, LPARAM param)
{
    // The scope follows every event before the frame's base sees it.
    m_requests.Follow(this, code);
    return IxFrameView::OnEvent(code, param);
}

void COSDiPodFrame::Activate(int page)
{
    const IxElement* active = GetActivePage();
    // The active page is switched only when it differs, so a repeated request does not reactivate
    // it.
    if (!active || active->GetId() != page)
        SetActivePageById(page, TRUE, TRUE);
}

int COSDiPodFrame::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == IXA_DEVICEEVENT && param == DEVNO_IPOD) {
        if (kind == AEV_ATTACH) {
            Activate(FID_IPOD_MUSIC);
        } else if (kind == AEV_DETACH) {
            // On detach, the active side switches to the fixed label rather than the frame
            // changing pages.
            if (auto* side = dynamic_cast<COSDiPodView*>(GetActivePage()))
                side->ShowDetached();
        }
        return 0;
    }
    if (code == FID_IPOD_VIDEO || code == FID_IPOD_MUSIC) {
        // A side that hands over over the map changes the bar's side only;
        // under a running screen the request is the screen's.
        const BOOL acts = OsdBarActs(GetActivePage());
        Activate(code);
        return acts ? 1 : 0;
    }
    return IxFrameView::ActionIsInvoked(code, kind, param);
}
