/*
 * Builds the Bluetooth call popup, either as a compact close icon or as a full panel of text rows
 * and buttons, and keeps it in step with the Bluetooth model's call state. On attach it starts
 * listening to the end-call key, the held phone-off key and the model's notices. Call notices run
 * through FollowCall and UpdateCallState, which show the dialling, ringing or talking layout, fill
 * in the caller's number and contact name, and close the popup once no call remains. While a call
 * is talking, a timer rewrites the call time on each whole second of the call. On detach it stops
 * listening and that timer, then leaves the navigation program either through the colour key or a
 * show-view action.
 */
#include "Source/ui/BtCallPopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

#include <cstdio>

namespace {

using devices::BtNode;

constexpr WCHAR kBtCallPopupFolder[] = u"\\NAND\\Wren\\Images\\Bluetooth\\";
constexpr WCHAR kRinging[] = u"전화가 왔습니다.";
constexpr WCHAR kDialling[] = u"전화를 걸고 있습니다.";

constexpr DWORD kTextFlags = IXF_HCENTER | IXF_VCENTER;
constexpr DWORD kBtCallPopupButtonFlags
    = IXF_HCENTER | IXF_VCENTER | IXF_DIRECTNOTIFY | IXF_HITCLIENT | IXF_INVALIDATEALL;
// Painted over the whole popup when it leaves over a full-screen navigation, in place of its
// background.
constexpr COLORREF kBtCallPopupColorKey = 0xF800F8;
// The two NaviState values LeaveOverNavigation acts on; any other value leaves the window as it
// is.
constexpr int kNaviFull = 2;
constexpr int kNaviBeside = 3;
// The talking panel's first call-time update waits this long.
constexpr int kFirstTimeMs = 30;

// The panel's buttons: id, picture, left edge, hidden at first, caption
// written when the picture is missing.
struct PanelButton {
    int id;
    LPCWSTR picture;
    int x;
    BOOL hidden;
    LPCWSTR caption;
};
constexpr int kButtonY = 189;
constexpr int kBtCallPopupButtonWidth = 115;
constexpr int kBtCallPopupButtonHeight = 63;
// The buttons sit at x 12, 132, 252, 372 and 492, each 115 wide, so there is a 5-pixel gap between
// them. BTC_PRIVATE and BTC_HANDSFREE share the box at 252 and both start hidden; ShowVoiceButton
// and ShowCall later show exactly one of the two.
const PanelButton kBtCallPopupButtons[] = {
    {BTC_BLUETOOTH, u"diffmode_mocha_all.bmp", 12, FALSE, u"블루투스"},
    {BTC_ANSWER, u"diffmode_call_all.bmp", 132, FALSE, u"받기"},
    {BTC_PRIVATE, u"diffmode_pcall_all.bmp", 252, TRUE, u"휴대폰"},
    {BTC_HANDSFREE, u"diffmode_hfree_all.bmp", 252, TRUE, u"핸즈프리"},
    {BTC_END, u"diffmode_pclose_all.bmp", 372, FALSE, u"끊기"},
    {BTC_CLOSE, u"diffmode_close_all.bmp", 492, FALSE, u"닫기"},
};

IxString BtCallPopupPicturePath(LPCWSTR file)
{
    IxString path(kBtCallPopupFolder);
    path.Append(file, lstrlenW(file));
    return path;
}

BOOL BtCallPopupIsOneOf(int id, int a, int b)
{
    return id == a || id == b;
}

} // namespace

// Without a model, the one from the model center is used. If that is null too, Status answers 0
// and Command sends nothing, so the popup shows no call. The end-call key is subscribed in the
// initialiser; the model's own notices are subscribed only when a model exists.
CBTCallPopup::CBTCallPopup(int kind, CBluetoothModel* model)
    : CPopupCore(0, PopupNotices::None), m_nKind(kind), m_listen{{FID_EXT_ENDCALLKEY, AEV_DEFAULT}}
{
    if (!model)
        model = CenterModelOf<CBluetoothModel>(MODELID_BLUETOOTH);
    m_pModel = IxRef<CBluetoothModel>::Share(model);
    m_dwFlags |= IXF_HITCLIENT;
    // Besides its own buttons: the steering wheel's mode key, the held
    // phone-off key and the model's notices.
    m_listen.Subscribe(FID_EXT_PHONEOFFHELD);
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CBTCallPopup::~CBTCallPopup() = default;

int CBTCallPopup::NaviState() const
{
    return GetNaviState();
}

// A level of zero or below is raised to 1. The last argument is TRUE only when there is no owner.
void CBTCallPopup::PushOwnLayer(IxElement* owner, int level)
{
    PushTopLayer(owner, this, level > 0 ? level : 1, owner == nullptr);
}

// Every model query and command goes through these two, so a missing model reads as state 0 and
// drops commands.
int CBTCallPopup::Status(int id) const
{
    return m_pModel ? m_pModel->GetBridgeStatus(id, 0) : 0;
}

void CBTCallPopup::Command(int code)
{
    if (m_pModel)
        m_pModel->SendCommand(code, 0);
}

// ---------------------------------------------------------------------------
// Building

int CBTCallPopup::OnCreate(const IxElementParams*)
{
    // The icon kind is a single close button covering the whole popup; it builds none of the
    // panel's rows.
    if (m_nKind == BTCP_ICON) {
        AddPopupButton(this, BTC_CLOSEICON, RECT{0, 0, Width(), Height()}, kBtCallPopupButtonFlags,
                       BtCallPopupPicturePath(u"diffmode_close_icon_all.bmp").Text(), 2, u"통화");
        return 1;
    }
    BuildPanel();
    return 1;
}

void CBTCallPopup::BuildPanel()
{
    const IxString background = BtCallPopupPicturePath(u"diffmode_phone_bg.bmp");
    // A missing background file leaves the backdrop with its fill only.
    IxImage* image = PopupPictureExists(background.Text()) ? new IxBitmapImage(background.Text(), IXLM_NOW) : nullptr;
    SetBackground(new CPopupBackdrop(kPopupFill, image));

    // The big BTC_NUMBERONLY row (y 83 to 163) covers both BTC_NAME (83 to 133) and BTC_NUMBER
    // (133 to 163). FillCaller shows either that row alone, or the name and number rows together.
    AddPopupRow(this, BTC_STATE, RECT{112, 41, 112 + 398, 41 + 30}, kTextFlags, PopupFont(BTF_TITLE), u"");
    AddPopupRow(this, BTC_NUMBERONLY, RECT{112, 83, 112 + 398, 83 + 80}, kTextFlags | IXF_HIDDEN, PopupFont(BTF_NAME),
                u"");
    AddPopupRow(this, BTC_NUMBER, RECT{112, 133, 112 + 398, 133 + 30}, kTextFlags | IXF_HIDDEN, PopupFont(BTF_NUMBER),
                u"");
    AddPopupRow(this, BTC_NAME, RECT{112, 83, 112 + 398, 83 + 50}, kTextFlags | IXF_HIDDEN, PopupFont(BTF_NAME), u"");
    for (const PanelButton& b : kBtCallPopupButtons) {
        const RECT box{b.x, kButtonY, b.x + kBtCallPopupButtonWidth, kButtonY + kBtCallPopupButtonHeight};
        AddPopupButton(this, b.id, box, kBtCallPopupButtonFlags | (b.hidden ? DWORD{IXF_HIDDEN} : DWORD{0}),
                       BtCallPopupPicturePath(b.picture).Text(), 2, b.caption);
    }
}

// ---------------------------------------------------------------------------
// Events

void CBTCallPopup::LeaveOverNavigation()
{
    // Runs on detach. With full-screen navigation, the children are flagged and the background is
    // replaced by the colour key, then repainted at once. Beside navigation, a show-view action is
    // queued instead.
    switch (NaviState()) {
    case kNaviFull:
        // The map shows through where the popup was until its window goes.
        EachChild([](IxElement* child) { child->SetFlags(IXF_HIDDEN, 0); });
        SetBackground(new IxColorImage(kBtCallPopupColorKey, Width(), Height()));
        Invalidate(IXINV_REPAINT, nullptr, nullptr);
        UpdateWindow();
        break;
    case kNaviBeside:
        PushGlobalAction(FID_EXT_VC_SHOWVIEW, AEV_DEFAULT, 0);
        break;
    default:
        break;
    }
}

LRESULT CBTCallPopup::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // The icon kind does not read the call state here; its m_nLastState stays -1 until the
        // first call notice.
        m_listen.Listen(this, TRUE);
        if (m_nKind != BTCP_ICON)
            UpdateCallState();
        break;
    case IXEV_DETACHED:
        m_listen.Listen(this, FALSE);
        LeaveOverNavigation();
        if (m_nKind != BTCP_ICON)
            KillElementTimer(this, TimeTimerId());
        break;
    case IXEV_TIMER:
        // The timer id is the address of m_nTimePeriod, which is distinct for each popup. The next
        // delay is 1000 minus the milliseconds already past the current second. For example, an
        // elapsed 65,230 ms writes 00:01:05 and re-arms for 770 ms, landing on 66,000.
        if (static_cast<UINT_PTR>(param) == TimeTimerId()) {
            // On to the next whole second of the call.
            SetElementTimer(this, TimeTimerId(), kTimePeriodMs - UpdateCallTime());
            return 1;
        }
        break;
    default:
        break;
    }
    return CPopupCore::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// Actions

void CBTCallPopup::Close(int followUp)
{
    // The popup answers OK first, and only then queues the follow-up action, if it is nonzero.
    Answer(PopupEnd::Ok);
    if (followUp)
        PushGlobalAction(followUp, AEV_DEFAULT, 0);
}

BOOL CBTCallPopup::ChildShown(int id)
{
    return ChildLacksFlags(this, id, IXF_HIDDEN);
}

int CBTCallPopup::OnButton(int code)
{
    // Read before the switch because only the end button and the end-call key need it.
    const int state = Status(BTQ_CALLSTATE);
    switch (code) {
    case BTC_HANDSFREE:
        Command(BTO_VOICETOUNIT);
        return 1;
    case BTC_PRIVATE:
        Command(BTO_VOICETOPHONE);
        return 1;
    case BTC_ANSWER:
        Command(BTO_ANSWER);
        return 1;
    case BTC_END:
    case FID_EXT_ENDCALLKEY:
        // The state decides the command: dialling or talking ends the call, ringing rejects it,
        // and any other state sends nothing. The key is consumed either way.
        if (state == CALLSTATE_DIALLING || state == CALLSTATE_TALKING)
            Command(BTO_ENDCALL);
        else if (state == CALLSTATE_RINGING)
            Command(BTO_REJECT);
        return 1;
    case BTC_BLUETOOTH:
        // Each close button queues a different follow-up action after closing.
        Close(FID_BLUETOOTH);
        return 1;
    case BTC_CLOSE:
        Close(FID_BTCALLSMALL);
        return 1;
    case BTC_CLOSEICON:
        Close(ACMD_BTCALLPOPUP);
        return 1;
    default:
        return 0;
    }
}

int CBTCallPopup::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Model notices return 0 whatever they do. Voice notices re-pick the voice button, kinds from
    // BTNT_CALLSTATUS to BTNT_CALLENDED follow the call, and other kinds are ignored.
    if (m_pModel && code == m_pModel->GetModelId()) {
        if (BtCallPopupIsOneOf(kind, BTNT_VOICEONPHONE, BTNT_VOICEONUNIT))
            ShowVoiceButton();
        else if (kind >= BTNT_CALLSTATUS && kind <= BTNT_CALLENDED)
            FollowCall();
        return 0;
    }
    if (code == FID_EXT_PHONEOFFHELD) {
        // Only a short press end or a long press counts. Ringing answers. Talking moves the voice
        // away from where it is now: a shown hands-free button means the voice is on the phone, so
        // it goes to the unit. The key is consumed in any state.
        if (!BtCallPopupIsOneOf(kind, AEV_SHORTEND, AEV_LONGPRESS))
            return 0;
        const int state = Status(BTQ_CALLSTATE);
        if (state == CALLSTATE_RINGING)
            Command(BTO_ANSWER);
        else if (state == CALLSTATE_TALKING)
            Command(ChildShown(BTC_HANDSFREE) ? BTO_VOICETOUNIT : BTO_VOICETOPHONE);
        return 1;
    }
    // Button codes act only in the default kind; anything not handled falls through to the popup
    // core.
    if (kind == AEV_DEFAULT && OnButton(code))
        return 1;
    return CPopupCore::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// The call

void CBTCallPopup::ShowVoiceButton()
{
    // The button offers the other side: with the voice on the phone, hands-free is shown and
    // private is hidden; otherwise the reverse.
    const BOOL onPhone = Status(BTQ_VOICEONPHONE) != 0;
    SetChildVisibleInside(this, BTC_HANDSFREE, onPhone, TRUE);
    SetChildVisibleInside(this, BTC_PRIVATE, !onPhone, TRUE);
}

void CBTCallPopup::FollowCall()
{
    // When the state changed, UpdateCallState has already filled the caller. This refill covers a
    // notice that leaves the state unchanged from CALLSTATE_DIALLING through CALLSTATE_TALKING, as
    // long as the popup is not yet answered.
    const int before = m_nLastState;
    UpdateCallState();
    // The caller's number may come after the call's state: shown when it does.
    const BOOL going = m_nLastState >= CALLSTATE_DIALLING && m_nLastState <= CALLSTATE_TALKING;
    if (m_nKind != BTCP_ICON && going && before == m_nLastState && !HasAnswered())
        FillCaller();
}

void CBTCallPopup::UpdateCallState()
{
    if (!m_pModel)
        return;
    const int state = Status(BTQ_CALLSTATE);
    // A repeated state does nothing, so repeated notices never restart the talking timer.
    if (state == m_nLastState)
        return;
    m_nLastState = state;
    // The state is recorded before these checks, so a value below CALLSTATE_UNKNOWN is remembered
    // and otherwise ignored.
    if (state < CALLSTATE_UNKNOWN)
        return;
    // Both kinds close when the call is gone, queueing BTA_CALLENDED; the icon kind does nothing
    // for the other states.
    if (state == CALLSTATE_NONE || state == CALLSTATE_UNKNOWN) {
        Close(BTA_CALLENDED);
        return;
    }
    if (m_nKind == BTCP_ICON)
        return;
    switch (state) {
    case CALLSTATE_DIALLING:
        ShowCall(FALSE);
        break;
    case CALLSTATE_RINGING:
        ShowCall(TRUE);
        break;
    case CALLSTATE_TALKING:
        // The first call-time write comes after kFirstTimeMs; after that, each timer tick aligns
        // to whole seconds. The answer button goes, since the call is already answered.
        SetElementTimer(this, TimeTimerId(), kFirstTimeMs);
        SetChildVisibleInside(this, BTC_ANSWER, FALSE, TRUE);
        ShowVoiceButton();
        FillCaller();
        break;
    default:
        break;
    }
}

BOOL CBTCallPopup::ShowCall(BOOL ringing)
{
    // When the caller cannot be found, neither the state text nor the buttons change.
    if (!FillCaller())
        return FALSE;
    SetChildText(this, BTC_STATE, IxString(ringing ? kRinging : kDialling), TRUE);
    SetChildVisibleInside(this, BTC_BLUETOOTH, TRUE, TRUE);
    SetChildVisibleInside(this, BTC_END, TRUE, TRUE);
    SetChildVisibleInside(this, BTC_CLOSE, TRUE, TRUE);
    SetChildVisibleInside(this, BTC_ANSWER, ringing, TRUE);
    // The button again offers the other side: a call dialled from the unit shows private,
    // otherwise hands-free is shown.
    const BOOL unitDialled = Status(BTQ_UNITDIALLED) != 0;
    SetChildVisibleInside(this, BTC_PRIVATE, unitDialled, TRUE);
    SetChildVisibleInside(this, BTC_HANDSFREE, !unitDialled, TRUE);
    return TRUE;
}

BOOL CBTCallPopup::FillCaller()
{
    CDataNode* root = m_pModel ? m_pModel->GetRoot() : nullptr;
    if (!root)
        return FALSE;
    CDataNode* calls = nullptr;
    CDataNode* phonebook = nullptr;
    // When several children carry the same id, the last one wins.
    for (CDataNode* child = root->FirstChild(); child; child = child->Next()) {
        if (child->GetId() == static_cast<int>(BtNode::CallList))
            calls = child;
        else if (child->GetId() == static_cast<int>(BtNode::Phonebook))
            phonebook = child;
    }
    // The caller's number is the name of the first node in the call list. Without both a call and
    // a phonebook, nothing is written and FALSE is returned.
    CDataNode* call = calls ? calls->FirstChild() : nullptr;
    if (!call || !phonebook)
        return FALSE;
    const IxString number = call->GetName();
    IxString name;
    if (FindContactName(phonebook, number.Text(), &name)) {
        SetChildText(this, BTC_NUMBER, number, TRUE);
        SetChildText(this, BTC_NAME, name, TRUE);
        SetChildVisibleInside(this, BTC_NUMBERONLY, FALSE, TRUE);
        SetChildVisibleInside(this, BTC_NUMBER, TRUE, TRUE);
        SetChildVisibleInside(this, BTC_NAME, TRUE, TRUE);
    } else {
        SetChildText(this, BTC_NUMBERONLY, number, TRUE);
        SetChildVisibleInside(this, BTC_NUMBERONLY, TRUE, TRUE);
        SetChildVisibleInside(this, BTC_NUMBER, FALSE, TRUE);
        SetChildVisibleInside(this, BTC_NAME, FALSE, TRUE);
    }
    return TRUE;
}

int CBTCallPopup::UpdateCallTime()
{
    // Unsigned subtraction of the call start from the tick count still gives the right length
    // after the tick counter wraps around.
    const DWORD elapsed = GetTickCount() - static_cast<DWORD>(Status(BTQ_CALLSTART));
    SetChildText(this, BTC_STATE, CallTimeText(elapsed), TRUE);
    return static_cast<int>(elapsed % kTimePeriodMs);
}

IxString CBTCallPopup::CallTimeText(DWORD elapsedMs)
{
    // For example, 3,725,000 ms is 3725 s, written as "01:02:05". Hours do not wrap, so 100 hours
    // prints three digits.
    const DWORD seconds = elapsedMs / 1000;
    char text[48];
    std::snprintf(text, sizeof(text), "%02lu:%02lu:%02lu", static_cast<unsigned long>(seconds / 3600),
                  static_cast<unsigned long>(seconds / 60 % 60), static_cast<unsigned long>(seconds % 60));
    IxString out(u"통화중입니다 ");
    // The formatted text is only digits and colons, so widening each char to WCHAR keeps it
    // intact.
    for (const char* p = text; *p; ++p) {
        const WCHAR c = static_cast<WCHAR>(*p);
        out.Append(&c, 1);
    }
    return out;
}

std::u16string CBTCallPopup::NormaliseNumber(LPCWSTR number)
{
    std::u16string digits;
    if (!number)
        return digits;
    // For example, "+82 10-1234-5678" becomes "821012345678" and then "01012345678". Without the
    // leading '+', "8210…" stays as it is; "+82" alone stays "82", since it needs more than two
    // digits. A null number gives an empty string.
    const bool international = number[0] == u'+';
    for (LPCWSTR p = number; *p; ++p) {
        if (*p >= u'0' && *p <= u'9')
            digits.push_back(*p);
    }
    // A Korean number dialled from abroad: "+82 10 ..." is "010 ...".
    if (international && digits.size() > 2 && digits.compare(0, 2, u"82") == 0)
        digits.replace(0, 2, u"0");
    return digits;
}

BOOL CBTCallPopup::FindContactName(const CDataNode* phonebook, LPCWSTR number, IxString* name)
{
    // An empty normalised number never matches, so an entry with no digits can never name a
    // caller. The search goes through the phonebook in order, comparing each entry's child
    // numbers, and the first match wins; name may be null to test for a match only.
    const std::u16string wanted = NormaliseNumber(number);
    if (!phonebook || wanted.empty())
        return FALSE;
    for (const CDataNode* entry = phonebook->FirstChild(); entry; entry = entry->Next()) {
        for (const CDataNode* item = entry->FirstChild(); item; item = item->Next()) {
            if (NormaliseNumber(item->GetName().Text()) != wanted)
                continue;
            if (name)
                *name = entry->GetName();
            return TRUE;
        }
    }
    return FALSE;
}
