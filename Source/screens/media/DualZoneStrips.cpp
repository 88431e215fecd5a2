/*
 * Builds the control strips that the dual-zone screen shows for the second zone's source, and
 * turns that zone's hard keys into strip buttons or device commands. Each panel's constructor
 * registers the zone keys in its IxListenScope, its OnEvent lets the scope follow attach and
 * detach, and its ActionIsInvoked maps a zone key through KeyButton (or KeyCommand for the iPod)
 * before falling back to the base view. The DVD and iPod panels send search commands straight to
 * the device control of their model, while the media and broadcast panels replay the mapped button
 * through their base class. The broadcast and iPod strips add both of their panels when created
 * and pick the active one from the owners of the main and second zones.
 */
#include "Source/screens/media/DualZoneStrips.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "Source/models/AuxModel.h"
#include "Source/models/DMBModel.h"
#include "Source/models/DummySourceModel.h"
#include "Source/models/IpodModel.h"
#include "Source/models/MediaModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/VideoInModel.h"
#include "Source/screens/media/DualZoneSheet.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

using namespace mediafont;

// The second zone's hard keys the strips hear.
constexpr int kZoneKeys[]
    = {FID_EXT_SEEKUPHELD,     FID_EXT_SEEKDOWNHELD,     KEY_REMOTE_LEFTUPHELD,   KEY_REMOTE_LEFTDOWNHELD,
       KEY_REMOTE_RIGHTUPHELD, KEY_REMOTE_RIGHTDOWNHELD, KEY_REMOTE_PLAYPAUSEHELD};

// A linear scan over kZoneKeys, true only for its seven codes; panels call it first so they can
// tell a zone key from their own button codes before mapping it.
BOOL IsZoneKey(int code)
{
    for (int key : kZoneKeys)
        if (key == code)
            return TRUE;
    return FALSE;
}

// The mode message that skips to the next file at once.
constexpr int kSkipMessage = 13;

// The key kinds each strip takes.
constexpr int kMediaKinds[] = {AEV_SHORTPRESS, AEV_LONGPRESS, AEV_HOLDREPEAT};
// With only short presses and long releases, a key held on the disc strip acts once, on release,
// instead of on each repeat as with kMediaKinds.
constexpr int kDiscKinds[] = {AEV_SHORTPRESS, AEV_LONGRELEASE};

// The disc's play states in which the play key pauses: the model's playing
// state and two play states of the deck's own.
constexpr int kDiscPlayingStates[] = {AUXS_PLAYING, 32, 52};

// The transport row of a strip: previous, search back (3751), play and
// pause on one place, search forward (3750), next, as the disc's and the
// files' own screens place them.
void AddTransportRow(IxView* strip)
{
    // The boxes run 0, 98, 191, 284 and 377, and the last ends at 377 + 88 = 465, the strip's
    // width. Play and pause share the box at 191; which of the two is visible is not set here.
    AddMediaButton(strip, MSC_PREVIOUS, MediaBox(0, 0, 98, 67),
                   MediaPicture(MultiMediaPath(u"video_rere_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MVC_SEARCHBACKRUN, MediaBox(98, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_re_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MSC_PLAY, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_play_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MSC_PAUSE, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_pause_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MVC_SEARCHBACKSTEP, MediaBox(284, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_ff_btn_all.bmp").Text(), 2));
    AddMediaButton(strip, MSC_NEXT, MediaBox(377, 0, 88, 67),
                   MediaPicture(MultiMediaPath(u"video_ffff_btn_all.bmp").Text(), 2));
}

// The strip's message popup: the information picture, two lines, OK.
constexpr int kStripMessageStyle = MPS_QUESTION;
constexpr int kStripMessageLines = 2;
constexpr WCHAR kNoPlayableFile[] = u"재생 가능한 파일을 찾을수 없습니다.";
constexpr WCHAR kNoIpod[] = u"iPod이 연결되어 있지 않습니다.";
constexpr WCHAR kNoChannels[] = u"검색된 채널이 없습니다.";
// It stands until its OK, over most of the source buttons: as a layer of
// a priority that is not negative, a touch beside it takes it away instead
// of being swallowed, so that the screen answers again.
constexpr int kStripMessagePriority = 1;

// A page of a strip (skipped when it cannot be allocated); built when it is
// first shown.
template <class T, class... Args> void AddPanel(IxFrameView* strip, int id, Args... args)
{
    // On a failed allocation the strip simply lacks that page, so SetActivePageById may later find
    // no page for the id.
    auto* page = new (std::nothrow) T(args...);
    if (!page)
        return;
    IxElementParams place{};
    place.Clear();
    // The page fills the whole strip, and IXF_CREATEONACTIVATE defers building its children until
    // it is first activated.
    place.Set(0, 0, strip->Width(), strip->Height(), id, IXF_CREATEONACTIVATE);
    page->Create(&place);
    strip->AddPage(page);
}

// The broadcast panels' keys: the seek keys' short presses and repeats.
constexpr int kBroadcastKinds[] = {AEV_SHORTEND, AEV_HOLDREPEAT};

// The iPod's commands.
constexpr int IpodCommand(devices::IpodOperation operation)
{
    // The enum's value goes to SendCommand unchanged; KeyCommand uses 0 to mean no command.
    return static_cast<int>(operation);
}

} // namespace

IxString DualZonePicture(const WCHAR* file)
{
    // The file name is appended to the fixed images folder, e.g. u"dz_ctlbtn_rere_all.bmp" gives
    // that folder plus the name.
    std::u16string path(u"\\NAND\\Wren\\Images\\etc\\");
    path += file;
    return IxString(path.c_str());
}

void ShowDualZoneMessage(IxElement* owner, LPARAM message)
{
    // Only MVG_EMPTY and MVG_CONNECTION have a text; any other value returns without creating a
    // popup.
    const WCHAR* text = message == MVG_EMPTY ? kNoPlayableFile : message == MVG_CONNECTION ? kNoIpod : nullptr;
    if (!text)
        return;
    // With nothrow allocation, a failure shows nothing and the call still returns normally.
    if (auto* popup = new (std::nothrow) CMessagePopup(text, kStripMessageStyle, kStripMessageLines, MPB_OK, 0))
        popup->Show(owner, DZ_MESSAGEPOPUP, kMessageBox, kStripMessagePriority);
}

// ---------------------------------------------------------------------------
// The zone's hard keys

void HearZoneKeys(IxListenScope& keys, std::initializer_list<IxListenScope::Row> extra)
{
    // Every zone key is registered with 0 as its second value, before the strip's extra rows.
    for (int key : kZoneKeys)
        keys.Hear(key, 0);
    keys.Hear(extra);
}

int ZoneKeyButton(int code, int kind, std::span<const int> kinds, BOOL playing)
{
    // The kind is filtered before the code: for example, LEFTUPHELD arriving as AEV_LONGPRESS on
    // the disc strip is not in kDiscKinds, so it yields 0.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return 0;
    switch (code) {
    case KEY_REMOTE_LEFTUPHELD:
        return MVC_SEARCHBACKSTEP;
    case KEY_REMOTE_LEFTDOWNHELD:
        return MVC_SEARCHBACKRUN;
    case FID_EXT_SEEKUPHELD:
    case KEY_REMOTE_RIGHTUPHELD:
        return MSC_NEXT;
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        return MSC_PREVIOUS;
    case KEY_REMOTE_PLAYPAUSEHELD:
        // Even where a strip's kinds admit long presses or repeats, the play key toggles only on a
        // short press, so holding it does not flip play and pause repeatedly.
        if (kind != AEV_SHORTPRESS)
            return 0;
        return playing ? MSC_PAUSE : MSC_PLAY;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// AUX

int CDualZoneAUXPanel::OnCreate(const IxElementParams* params)
{
    // The model is taken before the base OnCreate so that the base builds over it; a model passed
    // to the constructor is kept.
    if (!m_pModel)
        m_pModel = IxAdopt<IxSourceModel>(GetAuxInModel());
    const int r = CZoneSourcePanel::OnCreate(params);
    // Leaves no page active, so the strip shows its own (empty) surface.
    SetActivePage(nullptr, 0, 0);
    return r;
}

// ---------------------------------------------------------------------------
// The disc

CDualZoneDVDPanel::CDualZoneDVDPanel(int zone, IxSourceModel* model) : CZoneSourcePanel(zone, model)
{
    // The search buttons are heard only as presses, matching the single FastSearch command each
    // one sends.
    HearZoneKeys(m_keys, {{MVC_SEARCHBACKSTEP, AEV_PRESS}, {MVC_SEARCHBACKRUN, AEV_PRESS}});
}

int CDualZoneDVDPanel::OnCreate(const IxElementParams* params)
{
    const int r = CZoneSourcePanel::OnCreate(params);
    AddTransportRow(this);
    return r;
}

LRESULT CDualZoneDVDPanel::OnEvent(int code, LPARAM param)
{
    // The scope sees the event before the base, so keys start and stop being heard on the same
    // attach and detach the panel gets.
    m_keys.Follow(this, code);
    return CZoneSourcePanel::OnEvent(code, param);
}

int CDualZoneDVDPanel::KeyButton(int code, int kind) const
{
    // The source counts as playing if its play state equals any of the three entries; without a
    // model it counts as stopped.
    BOOL playing = FALSE;
    if (m_pModel)
        for (int state : kDiscPlayingStates)
            playing = playing || m_pModel->GetPlayState() == state;
    return ZoneKeyButton(code, kind, kDiscKinds, playing);
}

int CDualZoneDVDPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (IsZoneKey(code)) {
        const int button = KeyButton(code, kind);
        // The mapped button re-enters this method as a press. For example, a short press of
        // LEFTUPHELD becomes MVC_SEARCHBACKSTEP, which then sends FastSearch Forward. The play key
        // becomes MSC_PLAY with AEV_PRESS, so it skips the AEV_DEFAULT branch below and reaches
        // the base.
        return button == 0 ? 0 : ActionIsInvoked(button, AEV_PRESS, 0);
    }
    if (code == MVC_SEARCHBACKSTEP || code == MVC_SEARCHBACKRUN) {
        // The deck runs its fast search by itself, once a press: the first
        // search key sends 1, the second 0.
        if (kind != AEV_PRESS)
            return 0;
        using devices::DvdOperation;
        using devices::DvdSearch;
        // The step button is the forward search and the run button the backward one, matching
        // their places in the transport row.
        const DvdSearch search = code == MVC_SEARCHBACKSTEP ? DvdSearch::Forward : DvdSearch::Backward;
        if (auto* deck = DeviceControlOf(m_pModel))
            deck->SendCommand(static_cast<int>(DvdOperation::FastSearch), static_cast<LPARAM>(search));
        // The search codes are consumed here even when the model has no device control.
        return 0;
    }
    if ((code == MSC_PLAY || code == MSC_PAUSE) && kind == AEV_DEFAULT) {
        // During the deck's fast search the play button returns to normal
        // play, as on the DVD screen: pausing would leave the disc stuck at
        // its search speed.
        auto* deck = DeviceControlOf(m_pModel);
        // A positive search status means the deck is in a fast search, so the play or pause touch
        // ends the search instead of reaching the base.
        if (deck && deck->GetBridgeStatus(static_cast<int>(devices::DvdInfo::Search), 0) > 0) {
            deck->SendCommand(static_cast<int>(devices::DvdOperation::FastSearch),
                              static_cast<LPARAM>(devices::DvdSearch::Normal));
            return 0;
        }
    }
    return CZoneSourcePanel::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// Multimedia

CDualZoneMediaPanel::CDualZoneMediaPanel(int zone, MMediaModel* model) : CZoneMediaView(zone, model)
{
    // The media panel hears only the zone keys; its search buttons go through the base view.
    HearZoneKeys(m_keys);
}

int CDualZoneMediaPanel::OnCreate(const IxElementParams* params)
{
    const int r = CZoneMediaView::OnCreate(params);
    AddTransportRow(this);
    return r;
}

LRESULT CDualZoneMediaPanel::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    return CZoneMediaView::OnEvent(code, param);
}

int CDualZoneMediaPanel::KeyButton(int code, int kind) const
{
    const int state = m_pModel ? m_pModel->GetState() : MMS_IDLE;
    const bool playing = state == MMS_PLAYING || state == MMS_SEARCHPLAYING || state == MMS_STEPPLAYING;
    return ZoneKeyButton(code, kind, kMediaKinds, playing);
}

int CDualZoneMediaPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The NOSTORAGE notice arrives under the model's own action id. The base handles it first, and
    // only then are the play button and both info lines reset.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())) && kind == MMN_NOSTORAGE) {
        // The storage of what played went (the card pulled): the strip
        // shows that nothing plays, not the pause over a stopped film.
        const int result = CZoneMediaView::ActionIsInvoked(code, kind, param);
        UpdatePlayButton();
        SetText(MSC_INFO2, IxString());
        SetText(MSC_INFO1, IxString());
        return result;
    }
    if (IsZoneKey(code)) {
        const int button = KeyButton(code, kind);
        if (button == 0)
            return 0;
        // The search keys keep the hold's kind; the others are a press.
        const bool search = button == MVC_SEARCHBACKSTEP || button == MVC_SEARCHBACKRUN;
        // Keeping the hold's kind lets AEV_HOLDREPEAT reach the base as repeats, so a held left
        // key keeps searching, while next, previous and play act once as a press.
        return CZoneMediaView::ActionIsInvoked(button, search ? kind : AEV_PRESS, 0);
    }
    return CZoneMediaView::ActionIsInvoked(code, kind, param);
}

void CDualZoneMediaPanel::ChangeMode(int message, LPARAM parameter)
{
    // Any other message, or a panel without a model, takes the base's handling unchanged.
    if (message != kSkipMessage || !m_pModel) {
        CZoneMediaView::ChangeMode(message, parameter);
        return;
    }
    // When a next file is found, the skip is complete. Otherwise the info lines are cleared, the
    // file number shown, and the view falls to MVG_EMPTY, the code ShowDualZoneMessage treats as
    // no playable file.
    if (m_pModel->Targets().SkipTarget(FALSE))
        return;
    SetText(MSC_INFO2, IxString());
    SetText(MSC_INFO1, IxString());
    ShowFileNumber();
    CZoneMediaView::ChangeMode(MVG_EMPTY, 0);
}

// ---------------------------------------------------------------------------
// Off

CDualZoneOffPage::CDualZoneOffPage() : m_pModel(IxRef<IxModel>::Share(GetDummySourceModel())) {}

// m_bHolding pairs each request with one release: a second attach does not request again, and a
// detach without a prior request releases nothing.
LRESULT CDualZoneOffPage::OnEvent(int code, LPARAM param)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (code == IXEV_ATTACHED && center && m_pModel && !m_bHolding) {
        center->Sources().RequestSource(m_pModel, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        m_bHolding = TRUE;
    } else if (code == IXEV_DETACHED && m_bHolding) {
        if (center && m_pModel)
            center->Sources().ReleaseSource(m_pModel, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        // The flag is cleared even when the center or model is missing, so a later attach can
        // request afresh.
        m_bHolding = FALSE;
    }
    return IxView::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// DMB/DAB

CDualZoneBroadcastView::CDualZoneBroadcastView(int zone, bool dmb) : CZoneRadioView(zone, nullptr), m_bDmb(dmb)
{
    // The panel plays its model from the moment it shows.
    m_bShownOnce = TRUE;
    // Only the zone keys are heard; KeyButton picks the seek keys out of them.
    HearZoneKeys(m_keys);
}

int CDualZoneBroadcastView::OnCreate(const IxElementParams* params)
{
    const int r = CZoneRadioView::OnCreate(params);
    // Unlike the AUX panel, the model is taken after the base OnCreate; m_bDmb picks GetDMBModel
    // or GetDABModel.
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(m_bDmb ? static_cast<RadioModel*>(GetDMBModel()) : GetDABModel());
    // Boxes 0 to 98, 106 to 359 and 367 to 465 leave 8-pixel gaps around the channel name.
    AddMediaButton(this, RVB_STEPDOWN, MediaBox(0, 0, 98, 67),
                   MediaPicture(DualZonePicture(u"dz_ctlbtn_rere_all.bmp").Text(), 2));
    AddMediaText(this, RVC_CHANNELNAME, MediaBox(106, 0, 253, 67), FONT_TITLE, IXF_HCENTER | IXF_VCENTER);
    AddMediaButton(this, RVB_STEPUP, MediaBox(367, 0, 98, 67),
                   MediaPicture(DualZonePicture(u"dz_ctlbtn_ffff_all.bmp").Text(), 2));
    return r;
}

LRESULT CDualZoneBroadcastView::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    return CZoneRadioView::OnEvent(code, param);
}

void CDualZoneBroadcastView::TakeSource()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center || !m_pModel)
        return;
    // The request goes to the panel's own zone, then TuneOnEnter retunes; with no center or model
    // nothing happens.
    center->Sources().RequestSource(m_pModel, MRF_AUDIO | MRF_VIDEO, m_nZone);
    TuneOnEnter();
}

void CDualZoneBroadcastView::ShowStationName(int frequency)
{
    CZoneRadioView::ShowStationName(frequency);
    // The base writes the name first, so with a channel count of 0 the message overwrites it.
    if (m_pModel && m_pModel->GetBandChannelCount() == 0)
        SetChildText(this, RVC_CHANNELNAME, IxString(kNoChannels), TRUE);
}

int CDualZoneBroadcastView::KeyButton(int code, int kind)
{
    // Only short ends and hold repeats pass, so a held seek key keeps stepping channels while a
    // short press steps once, on its end.
    if (std::find(std::begin(kBroadcastKinds), std::end(kBroadcastKinds), kind) == std::end(kBroadcastKinds))
        return 0;
    switch (code) {
    case FID_EXT_SEEKUPHELD:
    case KEY_REMOTE_RIGHTUPHELD:
        return RVB_STEPDOWN;
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        return RVB_STEPUP;
    default:
        return 0;
    }
}

int CDualZoneBroadcastView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (IsZoneKey(code)) {
        const int button = KeyButton(code, kind);
        // The channel button is replayed as AEV_DEFAULT; zone keys mapping to no button are
        // consumed with 0.
        return button == 0 ? 0 : CZoneRadioView::ActionIsInvoked(button, AEV_DEFAULT, 0);
    }
    return CZoneRadioView::ActionIsInvoked(code, kind, param);
}

int CDualZoneBroadcastStrip::PanelFor(int mainOwner, int secondOwner)
{
    // A broadcast owner of the second zone wins, and otherwise the main zone's owner decides, with
    // anything else giving DMB. For example, main DAB with second 0 gives FID_DAB, and main DAB
    // with second DMB gives FID_DMB.
    if (secondOwner == MODELID_DMB || secondOwner == MODELID_DAB)
        return secondOwner == MODELID_DAB ? FID_DAB : FID_DMB;
    return mainOwner == MODELID_DAB ? FID_DAB : FID_DMB;
}

int CDualZoneBroadcastStrip::OnCreate(const IxElementParams* params)
{
    const int r = IxFrameView::OnCreate(params);
    // ZONE_SECOND is cast to int because AddPanel forwards its arguments by their deduced types to
    // the panel constructors.
    AddPanel<CDualZoneDMBView>(this, FID_DMB, static_cast<int>(ZONE_SECOND));
    AddPanel<CDualZoneDABView>(this, FID_DAB, static_cast<int>(ZONE_SECOND));
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Without a model center, both owners are 0 and the DMB panel is shown.
    SetActivePageById(PanelFor(center ? center->Sources().GetSourceOwnerId(ZONE_MAIN) : 0,
                               center ? center->Sources().GetSourceOwnerId(ZONE_SECOND) : 0),
                      0, 0);
    return r;
}

// ---------------------------------------------------------------------------
// iPod

// The search buttons in every phase of their press (the previous and next
// buttons the model sheet hears already).
CDualZoneIpodPanel::CDualZoneIpodPanel(int zone, IxSourceModel* model) : CZoneSourcePanel(zone, model)
{
    // Row value 0 for the search buttons lets every phase of their press through, since KeyCommand
    // needs both the press and the release.
    HearZoneKeys(m_keys, {{MVC_SEARCHBACKSTEP, 0}, {MVC_SEARCHBACKRUN, 0}});
}

int CDualZoneIpodPanel::OnCreate(const IxElementParams* params)
{
    // The music model is taken only when none was passed; the video panel overrides OnCreate to
    // take the movie model instead.
    if (!m_pModel)
        m_pModel = IxAdopt<IxSourceModel>(GetiPodMusicModel());
    return CreateStrip(params);
}

int CDualZoneIpodVideoPanel::OnCreate(const IxElementParams* params)
{
    // The films' panel is on the films' model: the second zone chosen while
    // the main zone plays a film gets that film, not a song in its place.
    if (!m_pModel)
        m_pModel = IxAdopt<IxSourceModel>(GetiPodMovieModel());
    return CreateStrip(params);
}

// The same layout as AddTransportRow: boxes from 0 to 465, with play and pause sharing the box at
// 191.
int CDualZoneIpodPanel::CreateStrip(const IxElementParams* params)
{
    const int r = CZoneSourcePanel::OnCreate(params);
    // Previous, rewind (held), play and pause on one place, fast forward
    // (held), next.
    AddMediaButton(this, MSC_PREVIOUS, MediaBox(0, 0, 98, 67),
                   MediaPicture(MultiMediaPath(u"video_rere_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MVC_SEARCHBACKRUN, MediaBox(98, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_re_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MSC_PLAY, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_play_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MSC_PAUSE, MediaBox(191, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_pause_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MVC_SEARCHBACKSTEP, MediaBox(284, 0, 93, 67),
                   MediaPicture(MultiMediaPath(u"video_ff_btn_all.bmp").Text(), 2));
    AddMediaButton(this, MSC_NEXT, MediaBox(377, 0, 88, 67),
                   MediaPicture(MultiMediaPath(u"video_ffff_btn_all.bmp").Text(), 2));
    return r;
}

LRESULT CDualZoneIpodPanel::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    return CZoneSourcePanel::OnEvent(code, param);
}

int CDualZoneIpodPanel::KeyCommand(int code, int kind)
{
    using devices::IpodOperation;
    // Touch releases and hard-key ends are told apart, since the touch buttons and the remote keys
    // stop a search on different kinds.
    const bool released = kind == AEV_RELEASEDINSIDE || kind == AEV_RELEASEDIDLE;
    const bool keyReleased = kind == AEV_SHORTEND || kind == AEV_LONGEND;
    switch (code) {
    case MSC_PREVIOUS:
        // Previous and next act only on a click, so a press and release pair sends one command.
        return kind == AEV_CLICK ? IpodCommand(IpodOperation::Previous) : 0;
    case MSC_NEXT:
        return kind == AEV_CLICK ? IpodCommand(IpodOperation::Next) : 0;
    case MVC_SEARCHBACKSTEP:
    case MVC_SEARCHBACKRUN:
        // Held on the touch: the iPod searches until the touch ends.
        if (kind == AEV_PRESSED)
            return IpodCommand(code == MVC_SEARCHBACKSTEP ? IpodOperation::FastForward : IpodOperation::Rewind);
        // Release of the touch sends Normal to end the search that AEV_PRESSED started.
        return released ? IpodCommand(IpodOperation::Normal) : 0;
    case KEY_REMOTE_LEFTUPHELD:
    case KEY_REMOTE_LEFTDOWNHELD:
        // The remote's left keys start the iPod's search on hold start and end it on a short or
        // long end, as the touch buttons do on press and release.
        if (kind == AEV_HOLDSTART)
            return IpodCommand(code == KEY_REMOTE_LEFTUPHELD ? IpodOperation::FastForward : IpodOperation::Rewind);
        return keyReleased ? IpodCommand(IpodOperation::Normal) : 0;
    default:
        return 0;
    }
}

int CDualZoneIpodPanel::KeyButton(int code, int kind) const
{
    // The play key counts only at hold start; any other kind falls to the consumed-codes check
    // below.
    if (code != KEY_REMOTE_PLAYPAUSEHELD || kind != AEV_HOLDSTART)
        return 0;
    // Only AUXS_PLAYING counts as playing here; without a model the key plays.
    return m_pModel && m_pModel->GetPlayState() == AUXS_PLAYING ? MSC_PAUSE : MSC_PLAY;
}

int CDualZoneIpodPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Any nonzero command is consumed, even when the model has no device control to send it to.
    if (const int command = KeyCommand(code, kind)) {
        if (auto* ipod = DeviceControlOf(m_pModel))
            ipod->SendCommand(command, 0);
        return 0;
    }
    if (const int button = KeyButton(code, kind)) {
        // The play or pause button is pushed as a global action with AEV_DEFAULT rather than
        // handled in place.
        PushGlobalAction(button, AEV_DEFAULT, 0);
        return 0;
    }
    // The other kinds of the iPod's keys do nothing.
    if (IsZoneKey(code) || code == MVC_SEARCHBACKSTEP || code == MVC_SEARCHBACKRUN || code == MSC_PREVIOUS
        || code == MSC_NEXT)
        return 0;
    // Codes other than the iPod keys, search and previous/next buttons reach the base.
    return CZoneSourcePanel::ActionIsInvoked(code, kind, param);
}

int CDualZoneIpodMusicPanel::MessagePanel(int code)
{
    if (code != MVG_CONNECTION && code != MVG_EMPTY)
        return CDualZoneIpodPanel::MessagePanel(code);
    // The music panel hands the no-iPod and no-file codes upward as DZ_STRIPMESSAGE with the code
    // as parameter, and shows nothing itself.
    PushGlobalAction(DZ_STRIPMESSAGE, AEV_PRESS, code);
    return 0;
}

int CDualZoneIpodVideoPanel::MessagePanel(int code)
{
    if (code != MVG_CONNECTION && code != MVG_EMPTY)
        return CDualZoneIpodPanel::MessagePanel(code);
    // The video panel shows the popup over itself through ShowDualZoneMessage.
    ShowDualZoneMessage(this, code);
    return 0;
}

int CDualZoneIpodStrip::PanelFor(int mainOwner, int secondOwner, BOOL preferMusic)
{
    // The main zone's iPod source decides first. Otherwise, for example, main 0 with second
    // IPODVIDEO and preferMusic TRUE gives video; main 0 with second 0 and preferMusic FALSE also
    // gives video.
    if (mainOwner == MODELID_IPODVIDEO)
        return FID_IPOD_VIDEO;
    if (mainOwner == MODELID_IPODAUDIO)
        return FID_IPOD_MUSIC;
    return preferMusic && secondOwner != MODELID_IPODVIDEO ? FID_IPOD_MUSIC : FID_IPOD_VIDEO;
}

int CDualZoneIpodStrip::OnCreate(const IxElementParams* params)
{
    const int r = IxFrameView::OnCreate(params);
    AddPanel<CDualZoneIpodMusicPanel>(this, FID_IPOD_MUSIC, static_cast<int>(ZONE_SECOND),
                                      static_cast<IxSourceModel*>(nullptr));
    AddPanel<CDualZoneIpodVideoPanel>(this, FID_IPOD_VIDEO, static_cast<int>(ZONE_SECOND),
                                      static_cast<IxSourceModel*>(nullptr));
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Without a model center both owners read as 0, so only s_fiPodAttached and the second-zone
    // check below decide.
    const int mainOwner = center ? center->Sources().GetSourceOwnerId(ZONE_MAIN) : 0;
    // These prints only log which sheet the main zone's owner selects; the choice itself is made
    // by PanelFor.
    if (mainOwner == MODELID_IPODVIDEO)
        NKDbgPrintfW(u"[CDualZone_IPOD] Active Sheet Movie \n\r ");
    else if (mainOwner == MODELID_IPODAUDIO)
        NKDbgPrintfW(u"[CDualZone_IPOD] Active Sheet Music \n\r ");
    // The iPod screens' preference of their music page.
    SetActivePageById(PanelFor(mainOwner, center ? center->Sources().GetSourceOwnerId(ZONE_SECOND) : 0,
                               s_fiPodAttached ? TRUE : FALSE),
                      0, 0);
    return r;
}
