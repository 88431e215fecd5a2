/*
 * Runs the Bluetooth music PIP page: a state line, the transport buttons, the full-screen button,
 * and the source keys that press those buttons. The listen scope m_keys is set up in the
 * constructor with four buttons and seven keys, plus the model's id once a model is known, and
 * OnEvent lets it follow every event. ActionIsInvoked checks in this order: the model's audio
 * notices refresh the state line; source keys repaint and, when the OSD bar acts, press their
 * button; button actions go to OnButton, which sends one bridge command only while LinkUp holds.
 * The model comes from the constructor or, when none is given, from GetBluetoothModel at the first
 * BuildChildren.
 */
#include "Source/screens/overlays/BTMusicPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/models/AuxModel.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/StatusIndicators.h"

#include <new>

namespace {

using devices::BtOperation;

// The source keys and the buttons they press.
constexpr struct {
    // key is a source key's action code and button the page button it presses. Several keys share
    // a button: next, seek up and steering-wheel next all press BTPIP_NEXT.
    int key;
    int button;
} kKeyButtons[] = {
    {PIPK_PLAYPAUSE, BTPIP_PLAYPAUSE}, {PIPK_NEXT, BTPIP_NEXT},         {PIPK_SEEKUP, BTPIP_NEXT},
    {PIPK_SWNEXT, BTPIP_NEXT},         {PIPK_PREVIOUS, BTPIP_PREVIOUS}, {PIPK_SEEKDOWN, BTPIP_PREVIOUS},
    {PIPK_SWPREVIOUS, BTPIP_PREVIOUS},
};

} // namespace

// The buttons are listened for with AEV_DEFAULT and the keys with kind 0; the model's reference is
// adopted as given.
CBTMusicPIP::CBTMusicPIP(AuxModel* device)
    : CPIPSourceView(kMessageTime, kRefreshMs, nullptr), m_pDevice(IxRef<AuxModel>::Adopt(device)),
      m_keys({{BTPIP_PLAYPAUSE, AEV_DEFAULT},
              {BTPIP_PREVIOUS, AEV_DEFAULT},
              {BTPIP_NEXT, AEV_DEFAULT},
              {BTPIP_STOP, AEV_DEFAULT},
              {PIPK_NEXT, 0},
              {PIPK_PREVIOUS, 0},
              {PIPK_SEEKUP, 0},
              {PIPK_SEEKDOWN, 0},
              {PIPK_SWNEXT, 0},
              {PIPK_SWPREVIOUS, 0},
              {PIPK_PLAYPAUSE, 0}})
{
    // With no model yet, BuildChildren subscribes its id once it has taken one.
    if (m_pDevice)
        m_keys.Subscribe(m_pDevice->GetModelId());
}

CBTMusicPIP::~CBTMusicPIP() = default;

void CBTMusicPIP::BuildChildren()
{
    if (!m_pDevice) {
        // Only on the first build; later builds keep this model and do not subscribe it again.
        m_pDevice = IxRef<AuxModel>::Adopt(GetBluetoothModel());
        if (m_pDevice)
            m_keys.Subscribe(m_pDevice->GetModelId());
    }
    AddPipPicture(this, 0, PipBox(0, 0, PIP_WIDTH, PIP_BARHEIGHT), u"pip_top_bar.bmp");
    AddPipPicture(this, 0, PipBox(0, 14, 166, 62), u"pip_title_bluetooth.bmp");
    AddPipPicture(this, 0, PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT), u"pip_bt_middle_bg.bmp");
    // The state row starts empty; RefreshState fills it when the page is attached.
    AddPopupRow(this, BTPIP_STATE, PipBox(46, 329, 314, 24), IXF_HCENTER | IXF_VCENTER, PopupFont(BTPIP_FONT), u"");
    AddPipPicture(this, 0, PipBox(0, 390, PIP_WIDTH, PIP_BARHEIGHT), u"pip_bottom_bar.bmp");
    AddPipPicture(this, 0, PipBox(4, 403, 261, 61), u"pip_bt_ctrl_bg.bmp");
    AddPipButton(this, BTPIP_PREVIOUS, PipBox(6, 405, 64, 58), u"pip_bt_ctrl_re_all.bmp", FALSE);
    AddPipButton(this, BTPIP_PLAYPAUSE, PipBox(70, 405, 64, 58), u"pip_bt_ctrl_pp_all.bmp", FALSE);
    AddPipButton(this, BTPIP_STOP, PipBox(135, 405, 64, 58), u"pip_bt_ctrl_stop_all.bmp", FALSE);
    AddPipButton(this, BTPIP_NEXT, PipBox(200, 405, 64, 58), u"pip_bt_ctrl_ff_all.bmp", FALSE);
    AddPipButton(this, PIP_FULLSCREEN, PipBox(269, 407, 125, 54), u"pip_dmb_zoom_all.bmp", FALSE);
    AddPipMute(this, POINT{0, PIP_MIDDLETOP});
}

LRESULT CBTMusicPIP::OnEvent(int code, LPARAM param)
{
    // m_keys sees every event, so it can start listening at attach and stop at detach.
    m_keys.Follow(this, code);
    if (code == IXEV_ATTACHED)
        RefreshState();
    return CPIPSourceView::OnEvent(code, param);
}

// Only two stream states have a text. Any other value returns null, so RefreshState leaves the
// line as it was.
LPCWSTR CBTMusicPIP::StateText(int stream)
{
    switch (stream) {
    case BTPIP_STOPPED:
        return u"블루투스 뮤직 정지 중 입니다.";
    case OSDBT_STREAMING:
        return u"블루투스 뮤직 동작 중 입니다.";
    default:
        return nullptr;
    }
}

void CBTMusicPIP::RefreshState()
{
    if (!m_pDevice)
        return;
    // For example, an audio status equal to OSDBT_STREAMING writes the playing text, and an
    // unknown status keeps the previous text.
    if (LPCWSTR text = StateText(m_pDevice->GetBridgeStatus(OSDBT_AUDIO, 0)))
        SetChildText(this, BTPIP_STATE, IxString(text), TRUE);
}

BOOL CBTMusicPIP::LinkUp() const
{
    // Both tests must pass. A link at or above OSDBT_LINKUP during an active call gives FALSE, and
    // then the buttons send nothing.
    return m_pDevice && m_pDevice->GetBridgeStatus(OSDBT_LINK, 0) >= OSDBT_LINKUP
        && m_pDevice->GetBridgeStatus(OSDBT_CALLSTATE, 0) != OSDBT_CALLACTIVE;
}

void CBTMusicPIP::OnButton(int id)
{
    if (!LinkUp())
        return;
    switch (id) {
    case BTPIP_PLAYPAUSE:
        // The command toggles on the playing status: 1 sends Pause, any other value sends Play.
        m_pDevice->SendCommand(
            m_pDevice->GetBridgeStatus(OSDBT_PLAYING, 0) == 1 ? Op(BtOperation::Pause) : Op(BtOperation::Play), 0);
        break;
    case BTPIP_PREVIOUS:
        m_pDevice->SendCommand(Op(BtOperation::Backward), 0);
        break;
    case BTPIP_NEXT:
        m_pDevice->SendCommand(Op(BtOperation::Forward), 0);
        break;
    case BTPIP_STOP:
        m_pDevice->SendCommand(Op(BtOperation::Stop), 0);
        break;
    default:
        break;
    }
}

BOOL CBTMusicPIP::OnSourceKey(int code, int kind)
{
    // The first entry with a matching key wins; each key is listed once.
    for (const auto& k : kKeyButtons) {
        if (k.key != code)
            continue;
        // kind is passed on so that the button is drawn pressed while held and released when let
        // go.
        PressButtonByKey(this, k.button, kind);
        return TRUE;
    }
    return FALSE;
}

int CBTMusicPIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Model notices return 0 so the model's other views still get them; only OSDBT_AUDIONOTE
    // changes this page.
    if (m_pDevice && code == IxActionId(static_cast<DWORD>(m_pDevice->GetModelId()))) {
        if (kind == OSDBT_AUDIONOTE)
            RefreshState();
        return 0; // the model's other views hear it too
    }
    if (IsOsdSourceKey(code)) {
        // The repaint happens even when the OSD bar does not act on the key.
        if (PipKeyRepaints(code, kind))
            MarkUpdate();
        if (OsdBarActs(this))
            OnSourceKey(code, kind);
        return 0; // the other listeners hear the key too
    }
    // A button action is consumed (returns 1) even when the link is down and OnButton sends
    // nothing.
    if (kind == AEV_DEFAULT
        && (code == BTPIP_PLAYPAUSE || code == BTPIP_PREVIOUS || code == BTPIP_NEXT || code == BTPIP_STOP)) {
        OnButton(code);
        return 1;
    }
    return CPIPSourceView::ActionIsInvoked(code, kind, param);
}

int CBTMusicPIP::MessagePanel(int code)
{
    // The base shows the message. A device failure returns -800, that is -m_nMessageTime, and
    // every other code returns 0.
    CModelSheet::MessagePanel(code);
    return code == MSG_DEVICEFAILED ? -m_nMessageTime : 0;
}
