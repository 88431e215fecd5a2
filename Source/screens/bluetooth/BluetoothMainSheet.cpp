/*
 * Builds the Bluetooth source screen and its page sheet. The main sheet creates the page sheet
 * once, on the build state, and takes the Bluetooth model first if none was given. The page sheet
 * creates its five pages and opens the call page. While attached it holds the model and listens to
 * page buttons, hard keys and model notifications. ActionIsInvoked routes these: notices bring the
 * device or call page forward, buttons switch pages, and transport, call and seek keys become
 * bridge commands gated by the bridge's summary and call state. The file also publishes the screen
 * table, including the popups the rear camera closes.
 */
#include "Source/screens/bluetooth/BluetoothMainSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/bluetooth/BluetoothCallView.h"
#include "Source/screens/bluetooth/BluetoothDevice.h"
#include "Source/screens/bluetooth/BluetoothDialView.h"
#include "Source/screens/bluetooth/BluetoothMusicView.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothPhonebook.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtMessagePopup.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/SourceRequest.h"

#include <new>

namespace {

using devices::BtOperation;
using devices::BtReport;

// The first entry makes the main sheet through NewCreatedScreen and keeps it in the screen history
// under the Bluetooth group.
constexpr CScreenEntry kBluetoothScreens[] = {
    {FID_BLUETOOTH, NewCreatedScreen<CBluetoothMainSheet>, FID_GROUP_BLUETOOTH, ScreenHistory::Kept},
    // The Bluetooth popups, closed while the rear camera shows; a call
    // behind the phone book's download is reopened when the camera goes.
    LayerClosedByCamera(BTL_SEARCHING),
    LayerClosedByCamera(BTL_REGISTERING),
    LayerClosedByCamera(BTL_REGISTERED),
    LayerClosedByCamera(BTL_CONNECTING),
    LayerClosedByCamera(BTL_CONNECTED),
    LayerClosedByCamera(BTL_DOWNLOAD, CameraRule::ClosesPhonebookCall),
    LayerClosedByCamera(BTL_CHECKING),
    LayerClosedByCamera(BTL_CONNECTINGAUDIO),
};

// The clicks the page sheet hears, and the keys of any kind.
constexpr IxListenScope::Row kPageSheetHeard[] = {
    {FID_EXT_BTPHONEBOOK, AEV_DEFAULT}, {BTB_CALLPAGE, AEV_DEFAULT},   {BTB_DIALPAGE, AEV_DEFAULT},
    {BTB_PHONEBOOKPAGE, AEV_DEFAULT},   {BTB_MUSICPAGE, AEV_DEFAULT},  {BTB_DEVICEPAGE, AEV_DEFAULT},
    {FID_EXT_ENDCALLKEY, AEV_DEFAULT},  {FID_EXT_SEEKUPHELD, 0},       {FID_EXT_SEEKDOWNHELD, 0},
    {KEY_REMOTE_LEFTUPHELD, 0},         {KEY_REMOTE_LEFTDOWNHELD, 0},  {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_RIGHTDOWNHELD, 0},      {KEY_REMOTE_PLAYPAUSEHELD, 0},
};

// The model's key actions and the shell's actions the sheet subscribes to.
constexpr int kModelKeys[] = {FID_EXT_BTPLAYPAUSE, FID_EXT_BTPREVIOUS, FID_EXT_BTNEXT};
// These are subscribed whether or not there is a model, so the mode and phone-off keys are heard
// even without one.
constexpr int kShellKeys[] = {ACMD_KEY_MODE, FID_EXT_MODEBUTTON, FID_EXT_PHONEOFFHELD};

// A linear scan; an empty list gives FALSE.
BOOL IsOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value)
            return TRUE;
    }
    return FALSE;
}

template <class T> void AddBtPage(IxSheet* sheet, T* page, int id)
{
    // A null from a failed nothrow allocation is skipped, so the sheet simply lacks that page.
    if (!page)
        return; // a page that cannot be made is left out
    IxElementParams params{};
    params.Clear();
    // Each page covers the whole sheet at its current size and carries the id given by the caller.
    params.Set(0, 0, sheet->Width(), sheet->Height(), id, 0);
    page->Create(&params);
    sheet->AddPage(page);
}

} // namespace

CScreenTable BluetoothScreens()
{
    return kBluetoothScreens;
}

// ---------------------------------------------------------------------------
// The page sheet

CBluetoothPageSheet::CBluetoothPageSheet(CBluetoothModel* model) : m_pModel(IxRef<CBluetoothModel>::Share(model))
{
    // Rows with kind 0 hear every kind of their key, which is why OnAudioKey filters the kinds
    // itself.
    m_listen.Hear(kPageSheetHeard);
    m_listen.Subscribe(kShellKeys);
    // Without a model, neither its notifications nor its transport keys are heard.
    if (m_pModel) {
        m_listen.Subscribe(m_pModel->GetModelId());
        m_listen.Subscribe(kModelKeys);
    }
}

CBluetoothPageSheet::~CBluetoothPageSheet()
{
    // Detach returns at once when not listening, so destruction after a normal detach releases
    // nothing twice.
    Detach();
}

int CBluetoothPageSheet::Status(int id) const
{
    return m_pModel ? m_pModel->GetBridgeStatus(id, 0) : 0;
}

BOOL CBluetoothPageSheet::Command(int code, LPARAM value)
{
    return m_pModel && m_pModel->SendCommand(code, value) != 0;
}

int CBluetoothPageSheet::OnCreate(const IxElementParams* params)
{
    const int result = IxSheet::OnCreate(params);
    // The pages are created in this order, and any page whose allocation fails is left out.
    AddBtPage(this, new (std::nothrow) CBluetoothCallView(m_pModel), BTP_CALL);
    AddBtPage(this, new (std::nothrow) CBluetoothDialView(m_pModel), BTP_DIAL);
    AddBtPage(this, new (std::nothrow) CBluetoothPhonebookFrame(m_pModel), BTP_PHONEBOOK);
    AddBtPage(this, new (std::nothrow) CBluetoothMusicView(m_pModel), BTP_MUSIC);
    AddBtPage(this, new (std::nothrow) CBluetoothDevice(m_pModel), BTP_DEVICES);
    // The call page is made active after creation, whichever page was shown before.
    SetActivePageById(BTP_CALL, 0, 0);
    return result;
}

void CBluetoothPageSheet::ShowBtPage(int id)
{
    if (GetActivePageId() != id)
        SetActivePageById(id, 0, 0);
}

void CBluetoothPageSheet::Attach()
{
    // Attach does nothing without a kernel or while already listening, so a repeated attach
    // neither sets the hold again nor listens twice.
    if (!IxGetKernel() || m_listen.IsListening())
        return;
    if (m_pModel) {
        m_pModel->SetHold(TRUE);
        // The value of this status read is discarded.
        Status(BTV_LOADPHONEBOOK);
        // Bluetooth is written as the saved source only when it differs from the current one.
        if (m_pModel->GetSavedSource() != MODELID_BLUETOOTH)
            m_pModel->SetSavedSource(MODELID_BLUETOOTH);
    }
    m_listen.Listen(this, TRUE);
    // The call popup gives way to the screen.
    if (IsLayerShown(ACMD_BTCALLPOPUP))
        PopLayer(ACMD_BTCALLPOPUP);
    else if (IsLayerShown(FID_BTCALLSMALL))
        PopLayer(FID_BTCALLSMALL);
}

void CBluetoothPageSheet::Detach()
{
    // The guard means a detach without a prior attach, or a second detach from the destructor,
    // does nothing.
    if (!m_listen.IsListening())
        return;
    if (m_pModel)
        m_pModel->SetHold(FALSE);
    m_listen.Listen(this, FALSE);
    // BTV_RELEASE is read only after listening stops, and its value is unused.
    if (m_pModel)
        Status(BTV_RELEASE);
}

void CBluetoothPageSheet::FirstPaint()
{
    // This runs on the paused event. A not-ready summary posts a back command for the page sheet,
    // and an idle one pushes the device-page button as if it were clicked. Other summaries keep
    // the current page.
    const int summary = Status(BTV_SUMMARY);
    if (summary == BTSUM_NOTREADY)
        PostBackCommand(BTP_PAGESHEET);
    else if (summary == BTSUM_IDLE)
        PushGlobalAction(BTB_DEVICEPAGE, AEV_DEFAULT, 0);
}

LRESULT CBluetoothPageSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_PAUSED)
        FirstPaint();
    else if (code == IXEV_DETACHED)
        Detach();
    return IxSheet::OnEvent(code, param);
}

void CBluetoothPageSheet::ShowMessage(int layer, int message)
{
    // Only one popup is shown per layer id. A layer already shown blocks a second one, and a
    // failed allocation shows nothing.
    if (IsLayerShown(layer))
        return;
    if (auto* popup = new (std::nothrow) CBTMessagePopup(message, 0))
        popup->Show(this, layer, kMessageBox, -1);
}

BOOL CBluetoothPageSheet::AudioUsable() const
{
    // Audio needs at least the audio summary and no talking call; ringing or dialling still counts
    // as usable.
    return m_pModel && Status(BTV_SUMMARY) >= BTSUM_AUDIO && Status(BTQ_CALLSTATE) != CALLSTATE_TALKING;
}

int CBluetoothPageSheet::OnModelNotice(int kind)
{
    // A notice switches the page only by pushing a page button, which then comes back through
    // ActionIsInvoked to ShowBtPage. Every notice returns 0.
    if (kind == Notice(BtReport::SearchStarted)) {
        PushGlobalAction(BTB_DEVICEPAGE, AEV_DEFAULT, 0);
    } else if (IsOneOf(
                   kind,
                   {Notice(BtReport::IncomingCall), Notice(BtReport::CallControl), Notice(BtReport::OutgoingCall)})) {
        // A call brings the call page forward.
        if (GetActivePageId() != BTP_CALL)
            PushGlobalAction(BTB_CALLPAGE, AEV_DEFAULT, 0);
    }
    return 0;
}

int CBluetoothPageSheet::OnPlayKey()
{
    // On the music page the key returns 0; on every other page it returns 1.
    if (GetActivePageId() == BTP_MUSIC)
        return 0;
    if (Status(BTV_SUMMARY) < BTSUM_AUDIO)
        return 1;
    // Any call state above none, ringing included, blocks the music and shows a message.
    if (Status(BTQ_CALLSTATE) > CALLSTATE_NONE) {
        ShowMessage(BTL_NOAUDIOINCALL, BTMSG_NOAUDIOINCALL);
        return 1;
    }
    // Play is sent only when the bridge does not report playing (1); the music page is shown
    // either way.
    if (Status(BTV_PLAYING) != 1)
        Command(Op(BtOperation::Play));
    ShowBtPage(BTP_MUSIC);
    return 1;
}

int CBluetoothPageSheet::OnCallKey()
{
    // The first child of the call list is the call redialled. Redial needs a summary from
    // hands-free to phonebook inclusive and no talking call.
    CDataNode* calls = BtTreeList(m_pModel, static_cast<int>(devices::BtNode::CallList));
    CDataNode* last = calls ? calls->FirstChild() : nullptr;
    const int summary = Status(BTV_SUMMARY);
    if (last && summary >= BTSUM_HANDSFREE && summary <= BTSUM_PHONEBOOK && Status(BTQ_CALLSTATE) != CALLSTATE_TALKING)
        m_pModel->Dial(last);
    return 1;
}

int CBluetoothPageSheet::OnEndCallKey()
{
    // Dialling and talking end the call, ringing rejects it, and other states send nothing. The
    // method returns 0 in every case.
    switch (Status(BTQ_CALLSTATE)) {
    case CALLSTATE_DIALLING:
    case CALLSTATE_TALKING:
        Command(Op(BtOperation::EndCall));
        break;
    case CALLSTATE_RINGING:
        Command(Op(BtOperation::Reject));
        break;
    default:
        break;
    }
    return 0;
}

int CBluetoothPageSheet::OnAudioKey(int code, int kind)
{
    // On the device page, or when audio is not usable, the key gets 0 and no command.
    if (GetActivePageId() == BTP_DEVICES || !AudioUsable())
        return 0;
    if (code == KEY_REMOTE_PLAYPAUSEHELD) {
        // Held play/pause acts only on a short press: it toggles by BTV_PLAYING and brings the
        // music page forward.
        if (kind != AEV_SHORTPRESS)
            return 0;
        Command(Op(Status(BTV_PLAYING) == 1 ? BtOperation::Pause : BtOperation::Play));
        ShowBtPage(BTP_MUSIC);
        return 0;
    }
    // The seek keys act on a short press or on the release after a long press, so a held key sends
    // one step when it is let go. Up keys move forward and down keys move backward.
    if (kind != AEV_SHORTPRESS && kind != AEV_LONGRELEASE)
        return 0;
    const BOOL next = IsOneOf(code, {FID_EXT_SEEKUPHELD, KEY_REMOTE_LEFTUPHELD, KEY_REMOTE_RIGHTUPHELD});
    Command(Op(next ? BtOperation::Forward : BtOperation::Backward));
    return 0;
}

int CBluetoothPageSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Key actions in the hold-start, long-press or default kind mark the whole sheet for update
    // before any routing.
    if (IsKeyAction(code) && IsOneOf(kind, {AEV_HOLDSTART, AEV_LONGPRESS, AEV_DEFAULT}))
        IxKernel::MarkUpdateAll(this);
    // Model notifications are matched by the model's id before the switch, because that id is not
    // a constant.
    if (m_pModel && code == m_pModel->GetModelId())
        return OnModelNotice(kind);
    switch (code) {
    case BTB_CALLPAGE:
        ShowBtPage(BTP_CALL);
        return 0;
    case BTB_DIALPAGE:
        ShowBtPage(BTP_DIAL);
        return 0;
    case BTB_PHONEBOOKPAGE:
    case FID_EXT_BTPHONEBOOK:
        ShowBtPage(BTP_PHONEBOOK);
        return 0;
    case BTB_DEVICEPAGE:
        ShowBtPage(BTP_DEVICES);
        return 0;
    case BTB_MUSICPAGE:
        // During any call, the music button shows a message instead of switching pages.
        if (Status(BTQ_CALLSTATE) > CALLSTATE_NONE)
            ShowMessage(BTL_NOAUDIOINCALL, BTMSG_NOAUDIOINCALL);
        else
            ShowBtPage(BTP_MUSIC);
        return 0;
    case FID_EXT_BTPLAYPAUSE:
        return OnPlayKey();
    case FID_EXT_BTPREVIOUS:
    case FID_EXT_BTNEXT:
        // Previous and next return 1 even when the summary is too low to send them.
        if (Status(BTV_SUMMARY) >= BTSUM_AUDIO)
            Command(Op(code == FID_EXT_BTPREVIOUS ? BtOperation::Backward : BtOperation::Forward));
        return 1;
    case FID_EXT_ENDCALLKEY:
        // Only the default kind ends or rejects the call; other kinds return 0.
        return kind == AEV_DEFAULT ? OnEndCallKey() : 0;
    case ACMD_KEY_MODE:
        // Mode during a call only marks a pending notify on the model, and still returns 0.
        if (m_pModel && Status(BTQ_CALLSTATE) > CALLSTATE_NONE)
            m_pModel->SetPendingNotify();
        return 0;
    case FID_EXT_MODEBUTTON:
        // Outside a call the mode button returns 0; during a call it returns 1 after the message.
        if (Status(BTQ_CALLSTATE) <= CALLSTATE_NONE)
            return 0;
        ShowMessage(BTL_NOMODEINCALL, BTMSG_NOMODEINCALL);
        return 1;
    case FID_EXT_PHONEOFFHELD:
        return OnCallKey();
    case FID_EXT_SEEKUPHELD:
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_LEFTUPHELD:
    case KEY_REMOTE_LEFTDOWNHELD:
    case KEY_REMOTE_RIGHTUPHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
    case KEY_REMOTE_PLAYPAUSEHELD:
        return OnAudioKey(code, kind);
    default:
        return IxSheet::ActionIsInvoked(code, kind, param);
    }
}

// ---------------------------------------------------------------------------
// The main sheet

CBluetoothMainSheet::CBluetoothMainSheet(CBluetoothModel* model)
    : CSourceSheet(kMessageTime, kUpdateInterval, nullptr), m_pBtModel(IxRef<CBluetoothModel>::Share(model))
{
    // Shared contacts are forgotten both when a screen instance is made and when it is destroyed.
    BtForgetSharedContacts();
}

CBluetoothMainSheet::~CBluetoothMainSheet()
{
    BtForgetSharedContacts();
}

void CBluetoothMainSheet::SetState(int state, LPARAM param)
{
    // The page sheet is built on the first build state, before the base class handles that state.
    if (state == IXSS_BUILD && !m_pPages)
        Build();
    CSourceSheet::SetState(state, param);
}

void CBluetoothMainSheet::OnShow()
{
    CSourceSheet::OnShow();
    // The phonebook page is pushed only when the unit's activity-enter flag is set and the bridge
    // reports a download in progress.
    if (GetUnitLink().Get(UnitState::ActivityEnter) && m_pBtModel
        && m_pBtModel->GetBridgeStatus(BTV_DOWNLOADING, 0) != 0)
        PushGlobalAction(BTB_PHONEBOOKPAGE, AEV_DEFAULT, 0);
}

void CBluetoothMainSheet::EnterSource()
{
    CSourceSheet::EnterSource();
    // After the base entry, this requests audio and video for the model in this sheet's zone.
    RequestCenterSource(m_pBtModel, MRF_AUDIO | MRF_TAKEVIDEO, GetZone());
}

void CBluetoothMainSheet::Build()
{
    // The get-or-create function hands over its reference.
    if (!m_pBtModel)
        m_pBtModel = IxRef<CBluetoothModel>::Adopt(GetBluetoothModel());
    // If the allocation fails, m_pPages stays null and the next build state calls Build again; the
    // model taken above is kept for that retry.
    m_pPages = new (std::nothrow) CBluetoothPageSheet(m_pBtModel);
    if (!m_pPages)
        return;
    IxElementParams params{};
    params.Clear();
    // The page sheet covers the whole main sheet under BTP_PAGESHEET, the id that FirstPaint's
    // back command names.
    params.Set(0, 0, Width(), Height(), BTP_PAGESHEET, 0);
    m_pPages->Create(&params);
    AddPage(m_pPages);
    SetActivePage(m_pPages, 0, 0);
}
