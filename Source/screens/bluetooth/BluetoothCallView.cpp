/*
 * The call page. It builds a frame with a mode menu, a state label, the number and name labels,
 * and buttons placed in pairs on the same box. It reflects the model's call state: the clock when
 * there is no call, a dialling or ringing text, and a duration ticker while talking. Headset mode
 * takes its own path through RefreshHeadset. Model notices, the phone-off key and the buttons
 * become Bluetooth operations. m_nShownState caches the last state drawn, so a plain refresh
 * repaints only when the state changes and a forced one always does.
 */
#include "Source/screens/bluetooth/BluetoothCallView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtCallPopup.h"
#include "platform/base/Clock.h"

namespace {

using devices::BtNode;
using devices::BtOperation;
using devices::BtReport;

constexpr WCHAR kBluetoothCallDialling[] = u"전화 발신중입니다.";
constexpr WCHAR kBluetoothCallRinging[] = u"전화가 왔습니다.";
constexpr WCHAR kModeButton[] = u"\\NAND\\Wren\\Images\\Multi media\\title_mode_all.bmp";
constexpr DWORD kBluetoothCallCentred = IXF_HCENTER | IXF_VCENTER;
constexpr int kBluetoothCallMsPerSecond = 1000;

constexpr CBtMenuEntry kBluetoothCallMenu[] = {
    {TRUE, BTB_DIALPAGE, u"mbtn_dial_all.bmp"},
    {TRUE, BTB_PHONEBOOKPAGE, u"mbtn_telebook_all.bmp"},
    {TRUE, BTB_MUSICPAGE, u"mbtn_audio_all.bmp"},
    {TRUE, BTB_DEVICEPAGE, u"mbtn_dviceset_all.bmp"},
};

constexpr int kBluetoothCallButtons[]
    = {BTCV_CALL, BTCV_END, BTCV_ANSWER, BTCV_TOUNIT, BTCV_TOPHONE, BTCV_VOLUMEUP, BTCV_VOLUMEDOWN};
constexpr int kBluetoothCallKeys[] = {FID_EXT_PHONEOFFHELD};
constexpr CBtPhoneView::VolumeLine kVolume{BTLEVEL_CALL,    BTV_CALLVOLUME, BTCV_VOLUME,
                                           BTCV_VOLUMEDOWN, BTCV_VOLUMEUP,  u"bluetooth_call_vol.bmp"};

} // namespace

CBluetoothCallView::CBluetoothCallView(CBluetoothModel* model)
    : CBtPhoneView(model, kBluetoothCallButtons, kBluetoothCallKeys, kVolume, BTCV_STATE)
{
}

CBluetoothCallView::~CBluetoothCallView() = default;

// A nonzero headset word sends the call buttons and state notices down the headset paths.
BOOL CBluetoothCallView::Headset() const
{
    return Status(BTV_HEADSET) != 0;
}

BOOL CBluetoothCallView::Shown(int id)
{
    // A child counts as shown when it lacks IXF_HIDDEN.
    return ChildLacksFlags(this, id, IXF_HIDDEN);
}

void CBluetoothCallView::Show(int id, BOOL show)
{
    SetChildVisible(this, id, show, TRUE);
}

// The address of m_nDurationPeriod is the timer id, so it is unique to this view.
UINT_PTR CBluetoothCallView::DurationTimerId() const
{
    return IxTimerId(&m_nDurationPeriod);
}

// ---------------------------------------------------------------------------
// Building

int CBluetoothCallView::OnCreate(const IxElementParams* params)
{
    // The base creates the view before any children are added, and its result is returned
    // unchanged.
    const int result = IxView::OnCreate(params);
    AddFrame(FID_EXT_MODEBUTTON, kModeButton, kBluetoothCallMenu);
    BtAddLabel(this, BTCV_STATE, BtBox(132, 140, 398, 26), kBluetoothCallCentred, BTSF_STATE, u"");
    // The three caller labels start hidden; ShowNumber and RefreshHeadset decide which ones
    // appear.
    BtAddLabel(this, BTCV_NUMBER, BtBox(132, 190, 398, 60), kBluetoothCallCentred | IXF_HIDDEN, BTSF_LARGE, u"");
    BtAddLabel(this, BTCV_NUMBERSMALL, BtBox(132, 230, 398, 30), kBluetoothCallCentred | IXF_HIDDEN, BTSF_SMALL, u"");
    BtAddLabel(this, BTCV_NAME, BtBox(132, 180, 398, 50), kBluetoothCallCentred | IXF_HIDDEN, BTSF_LARGE, u"");
    // CALL and ANSWER share one box, and TOUNIT and TOPHONE share another. RefreshState shows at
    // most one of each pair.
    BtAddButton(this, BTCV_CALL, BtBox(68, 286, 165, 63), u"bluetooth_tel_btn_call_all.bmp");
    BtAddButton(this, BTCV_ANSWER, BtBox(68, 286, 165, 63), u"diffmode_call_all.BMP");
    BtAddButton(this, BTCV_TOUNIT, BtBox(248, 286, 165, 63), u"bluetooth_tel_btn_hands_all.bmp");
    BtAddButton(this, BTCV_TOPHONE, BtBox(248, 286, 165, 63), u"bluetooth_tel_btn_end_all.bmp");
    BtAddButton(this, BTCV_END, BtBox(428, 286, 165, 63), u"bluetooth_tel_btn_cellphone_all.bmp");
    return result;
}

// ---------------------------------------------------------------------------
// The number, the state and the volume

void CBluetoothCallView::ShowNumber(const IxString& number)
{
    // A number found in the phonebook is shown small under the contact's name; any other number is
    // shown large alone. A missing phonebook or a null number counts as unknown.
    CDataNode* phonebook = BtTreeList(m_pModel, static_cast<int>(BtNode::Phonebook));
    IxString name;
    const BOOL known = phonebook && number.Text() && CBTCallPopup::FindContactName(phonebook, number.Text(), &name);
    if (known) {
        SetChildText(this, BTCV_NUMBERSMALL, number, TRUE);
        SetChildText(this, BTCV_NAME, name, TRUE);
    } else {
        SetChildText(this, BTCV_NUMBER, number, TRUE);
    }
    Show(BTCV_NUMBER, !known);
    Show(BTCV_NUMBERSMALL, known);
    Show(BTCV_NAME, known);
}

void CBluetoothCallView::RefreshCaller()
{
    // Only the call list's first entry is shown. An empty or missing list leaves the labels as
    // they are.
    CDataNode* calls = BtTreeList(m_pModel, static_cast<int>(BtNode::CallList));
    if (calls && calls->FirstChild())
        ShowNumber(calls->FirstChild()->GetName());
}

// Dials only when there is a model and the summary is between BTSUM_HANDSFREE and BTSUM_PHONEBOOK.
// The call list's first node is dialled if there is one. Otherwise the text of whichever number
// label is visible is dialled. Each path gives FALSE when the model refuses the dial.
BOOL CBluetoothCallView::DialTarget()
{
    const int summary = Status(BTV_SUMMARY);
    if (!m_pModel || summary < BTSUM_HANDSFREE || summary > BTSUM_PHONEBOOK)
        return FALSE;
    CDataNode* calls = BtTreeList(m_pModel, static_cast<int>(BtNode::CallList));
    if (CDataNode* last = calls ? calls->FirstChild() : nullptr) {
        if (!m_pModel->Dial(last))
            return FALSE;
        ShowNumber(last->GetName());
        return TRUE;
    }
    IxString shown;
    const int from = Shown(BTCV_NUMBER) ? BTCV_NUMBER : BTCV_NUMBERSMALL;
    // If neither number label is shown, there is nothing to dial.
    if (from == BTCV_NUMBERSMALL && !Shown(BTCV_NUMBERSMALL))
        return FALSE;
    QueryChild(this, from, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&shown));
    // An empty label text gives FALSE without asking the model.
    if (!shown.Text() || !shown.Text()[0] || !m_pModel->DialNumber(shown.Text()))
        return FALSE;
    ShowNumber(shown);
    return TRUE;
}

// Used while dialling or ringing. The call button hides, ANSWER shows only for an incoming call,
// and the audio pair follows BTQ_UNITDIALLED.
void CBluetoothCallView::ShowCallButtons(BOOL incoming)
{
    RefreshCaller();
    Show(BTCV_CALL, FALSE);
    Show(BTCV_ANSWER, incoming);
    Show(BTCV_END, TRUE);
    const BOOL unitDialled = Status(BTQ_UNITDIALLED) != 0;
    Show(BTCV_TOUNIT, !unitDialled);
    Show(BTCV_TOPHONE, unitDialled);
    Redraw();
}

void CBluetoothCallView::RefreshState(BOOL force)
{
    const int state = Status(BTQ_CALLSTATE);
    // An unforced refresh with an unchanged state does nothing. FirstPaint forces it so the cached
    // value cannot skip the first drawing.
    if (!force && state == m_nShownState)
        return;
    m_nShownState = state;
    switch (state) {
    case CALLSTATE_NONE:
    default: {
        // No call, or no phone to ask (the state is then unknown): the page
        // offers only its call button, never the buttons of a call.
        StopTimer(&m_nDurationPeriod);
        StartClock();
        // A call has just ended: the phone's music goes on when it played.
        if (Shown(BTCV_END) && Status(BTV_RESUMEMUSIC) != 0)
            PushGlobalAction(BTB_MUSICPAGE, AEV_DEFAULT, 0);
        Show(BTCV_CALL, TRUE);
        for (int id : {BTCV_END, BTCV_ANSWER, BTCV_TOUNIT, BTCV_TOPHONE})
            Show(id, FALSE);
        break;
    }
    case CALLSTATE_DIALLING:
    case CALLSTATE_RINGING:
        StopClock();
        SetChildText(this, BTCV_STATE,
                     IxString(state == CALLSTATE_RINGING ? kBluetoothCallRinging : kBluetoothCallDialling), TRUE);
        ShowCallButtons(state == CALLSTATE_RINGING);
        break;
    case CALLSTATE_TALKING: {
        StopClock();
        // The first tick comes after kFirstTickMs; OnTimer then aligns the later ticks.
        StartTimer(&m_nDurationPeriod, kFirstTickMs);
        Show(BTCV_CALL, FALSE);
        Show(BTCV_ANSWER, FALSE);
        Show(BTCV_END, TRUE);
        // When the voice is on the phone, the page offers to move it to the unit, and the other
        // way round.
        const BOOL onPhone = Status(BTQ_VOICEONPHONE) != 0;
        Show(BTCV_TOUNIT, onPhone);
        Show(BTCV_TOPHONE, !onPhone);
        break;
    }
    }
}

void CBluetoothCallView::RefreshHeadset(BOOL pressed)
{
    // Does nothing unless the summary is exactly BTSUM_HANDSFREE.
    if (Status(BTV_SUMMARY) != BTSUM_HANDSFREE)
        return;
    for (int id : {BTCV_CALL, BTCV_ANSWER, BTCV_END})
        Show(id, FALSE);
    if (pressed) {
        // A pressed call button starts a voice dial, and END appears only if the command was
        // taken.
        if (Command(Op(BtOperation::VoiceDial)))
            Show(BTCV_END, TRUE);
    } else {
        const int state = Status(BTQ_CALLSTATE);
        // The cache is updated here as well, so a later RefreshState(FALSE) does not draw the same
        // state again.
        m_nShownState = state;
        if (state == CALLSTATE_NONE) {
            StopTimer(&m_nDurationPeriod);
            StartClock();
            Show(BTCV_CALL, TRUE);
        } else if (state == CALLSTATE_DIALLING || state == CALLSTATE_RINGING) {
            StopClock();
            SetChildText(this, BTCV_STATE,
                         IxString(state == CALLSTATE_RINGING ? kBluetoothCallRinging : kBluetoothCallDialling), TRUE);
            Show(BTCV_ANSWER, state == CALLSTATE_RINGING);
        } else if (state == CALLSTATE_TALKING) {
            StopClock();
            StartTimer(&m_nDurationPeriod, kFirstTickMs);
            Show(BTCV_END, TRUE);
        }
    }
    // The headset path always shows an empty large number and hides the name labels.
    SetChildText(this, BTCV_NUMBER, IxString(), TRUE);
    Show(BTCV_NUMBER, TRUE);
    Show(BTCV_NUMBERSMALL, FALSE);
    Show(BTCV_NAME, FALSE);
    Redraw();
}

void CBluetoothCallView::RefreshVolume(BOOL show)
{
    // When shown, the level is taken from the model; otherwise it is sent only if it differs.
    if (show)
        TakeLevel();
    else
        SendLevelIfDiffers();
}

// ---------------------------------------------------------------------------
// Events

void CBluetoothCallView::FirstPaint()
{
    // Runs on each pause event. The state is forced because the screen's children may be stale.
    RefreshCaller();
    RefreshState(TRUE);
    RefreshVolume(TRUE);
    const int state = Status(BTQ_CALLSTATE);
    // The clock runs for any state outside dialling to talking.
    if (state < CALLSTATE_DIALLING || state > CALLSTATE_TALKING)
        StartClock();
    Redraw();
}

void CBluetoothCallView::OnTimer(UINT_PTR id)
{
    // Shared timers are handled first, and ids other than the duration timer are ignored.
    if (OnSharedTimer(id) || id != DurationTimerId())
        return;
    StopTimer(&m_nDurationPeriod);
    // Tick counts wrap: the difference is taken in 32 bits.
    const DWORD elapsed = GetTickCount() - static_cast<DWORD>(Status(BTQ_CALLSTART));
    SetChildText(this, BTCV_STATE, CBTCallPopup::CallTimeText(elapsed), TRUE);
    // With 12345 ms elapsed, the label shows the time for 12 s and the next tick comes in 1000 −
    // 345 = 655 ms. This keeps the ticks on the call's whole seconds.
    StartTimer(&m_nDurationPeriod, kBluetoothCallMsPerSecond - static_cast<int>(elapsed % kBluetoothCallMsPerSecond));
}

LRESULT CBluetoothCallView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Listen(TRUE);
        break;
    case IXEV_PAUSED:
        FirstPaint();
        break;
    case IXEV_DETACHED:
        Listen(FALSE);
        break;
    case IXEV_TIMER:
        OnTimer(static_cast<UINT_PTR>(param));
        return 0;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

void CBluetoothCallView::OnCallKey(int kind)
{
    // Only a short end or a long press acts. Ringing answers, talking moves the audio, and no call
    // dials.
    if (kind != AEV_SHORTEND && kind != AEV_LONGPRESS)
        return;
    switch (Status(BTQ_CALLSTATE)) {
    case CALLSTATE_RINGING:
        Command(Op(BtOperation::Answer));
        break;
    case CALLSTATE_TALKING:
        // The audio goes the way the visible button offers: TOUNIT shown sends it to the unit.
        Command(Op(Shown(BTCV_TOUNIT) ? BtOperation::AudioToUnit : BtOperation::AudioToPhone));
        break;
    case CALLSTATE_NONE:
        DialTarget();
        break;
    default:
        break;
    }
}

int CBluetoothCallView::OnModelNotice(int kind)
{
    // Every report from CallStatus to CallEnded refreshes the call state.
    if (kind >= Notice(BtReport::CallStatus) && kind <= Notice(BtReport::CallEnded)) {
        if (Headset())
            RefreshHeadset(FALSE);
        else
            RefreshState(FALSE);
    } else if (kind == Notice(BtReport::AudioOnPhone) || kind == Notice(BtReport::AudioOnUnit)) {
        // The audio pair is updated only during a call (dialling or later).
        if (Status(BTQ_CALLSTATE) >= CALLSTATE_DIALLING) {
            const BOOL onPhone = Status(BTQ_VOICEONPHONE) != 0;
            Show(BTCV_TOUNIT, onPhone);
            Show(BTCV_TOPHONE, !onPhone);
        }
    } else if (kind == Notice(BtReport::LevelChanged)) {
        RefreshVolume(FALSE);
        // The new level is saved after each level change.
        if (m_pModel)
            m_pModel->SaveLastStatus(AUXSAVE_POSITION, 0);
    } else if (kind == BTN_VOICECALL) {
        // The module asks for the last number: without a phone the
        // registered-device page opens, else it is dialled.
        const int summary = Status(BTV_SUMMARY);
        // A zero summary means no phone.
        if (summary == 0)
            PushGlobalAction(BTB_DEVICEPAGE, AEV_DEFAULT, 0);
        else if (summary >= BTSUM_IDLE && summary <= BTSUM_PHONEBOOK)
            DialTarget();
    }
    return 1;
}

int CBluetoothCallView::OnButton(int id)
{
    const BOOL headset = Headset();
    const int state = Status(BTQ_CALLSTATE);
    switch (id) {
    // In headset mode the call button starts a voice dial instead of dialling a number.
    case BTCV_CALL:
        if (headset)
            RefreshHeadset(TRUE);
        else
            DialTarget();
        break;
    case BTCV_END:
        // In headset mode END repeats the voice-dial command. Otherwise dialling and talking end
        // the call and ringing rejects it.
        if (headset)
            Command(Op(BtOperation::VoiceDial));
        else if (state == CALLSTATE_DIALLING || state == CALLSTATE_TALKING)
            Command(Op(BtOperation::EndCall));
        else if (state == CALLSTATE_RINGING)
            Command(Op(BtOperation::Reject));
        break;
    case BTCV_ANSWER:
        Command(Op(headset ? BtOperation::VoiceDial : BtOperation::Answer));
        break;
    case BTCV_TOUNIT:
        Command(Op(BtOperation::AudioToUnit));
        break;
    case BTCV_TOPHONE:
        Command(Op(BtOperation::AudioToPhone));
        break;
    case BTCV_VOLUMEUP:
    case BTCV_VOLUMEDOWN:
        // Each press steps the volume by one.
        StepVolume(id == BTCV_VOLUMEUP ? 1 : -1);
        break;
    default:
        break;
    }
    return 0;
}

int CBluetoothCallView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Model notices come first, then the call key, then buttons on default actions only.
    if (m_pModel && code == m_pModel->GetModelId())
        return OnModelNotice(kind);
    if (code == FID_EXT_PHONEOFFHELD) {
        OnCallKey(kind);
        // The call key is consumed whatever its kind, even when OnCallKey ignores it.
        return 1; // the call key is this page's while it is shown
    }
    if (kind == AEV_DEFAULT && IsButton(code))
        return OnButton(code);
    return IxView::ActionIsInvoked(code, kind, param);
}
