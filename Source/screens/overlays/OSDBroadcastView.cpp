/*
 * Runs the DMB and DAB title bars on top of the radio OSD view. It builds the bar's elements,
 * sorts the model's notices from the channel and scan keys, and drives the module-reset message
 * with two element timers. Both timer ids are the addresses of m_nResetMs and m_nReshowMs.
 * ShowResetMessage starts the two timers together, and EndResetMessage or a detach stops both.
 * While the reset popup is visible, ActionIsInvoked hands every action straight to the base view,
 * so the bar acts on no key of its own during the message.
 */
#include "Source/screens/overlays/OSDBroadcastView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/DMBModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/SheetCodes.h"

namespace {

// Turns a position and a size into the left, top, right and bottom RECT that the element calls
// take.
constexpr RECT OsdBroadcastBox(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

// The keys on the "up" button (the channel before in the list).
bool OsdBroadcastIsUpKey(int code)
{
    // The steering wheel's seek-up key and both of the remote's up keys map to BTN_PREV. Every
    // other channel key the bar acts on maps to BTN_NEXT.
    return code == FID_EXT_SEEKUPHELD || code == KEY_REMOTE_LEFTUPHELD || code == KEY_REMOTE_RIGHTUPHELD;
}

} // namespace

const WCHAR COSDBroadcastView::kResetText[] = u"수신 감도가 좋지 않아 모듈을 초기화 중입니다.";
const WCHAR COSDBroadcastView::kScanText[] = u"스캔 중 입니다.";

// Phase 0 means every phase is heard. The DMB bar therefore hears the remote's four keys in every
// phase, while the DAB bar hears them only as plain actions. The scan and seek keys are heard in
// every phase on both bars.
COSDBroadcastView::COSDBroadcastView(bool dmb, RadioModel* model)
    : CRadioOSDView(model), m_bDmb(dmb), m_nResetMs(PIPR_RESETMS), m_nReshowMs(OSDBAR_RESHOWMS),
      m_keys(dmb ? IxListenScope{{KEY_REMOTE_LEFTUPHELD, 0},
                                 {KEY_REMOTE_LEFTDOWNHELD, 0},
                                 {KEY_REMOTE_RIGHTUPHELD, 0},
                                 {KEY_REMOTE_RIGHTDOWNHELD, 0},
                                 {FID_EXT_SCANKEY, 0},
                                 {FID_EXT_SEEKUPHELD, 0},
                                 {FID_EXT_SEEKDOWNHELD, 0}}
                 : IxListenScope{{KEY_REMOTE_LEFTUPHELD, AEV_DEFAULT},
                                 {KEY_REMOTE_LEFTDOWNHELD, AEV_DEFAULT},
                                 {KEY_REMOTE_RIGHTUPHELD, AEV_DEFAULT},
                                 {KEY_REMOTE_RIGHTDOWNHELD, AEV_DEFAULT},
                                 {FID_EXT_SCANKEY, 0},
                                 {FID_EXT_SEEKUPHELD, 0},
                                 {FID_EXT_SEEKDOWNHELD, 0}})
{
    // The bar stands over the map: the picture stays where the model has it.
    m_nVideoTarget = -1;
    // The scanning indicator is tied to the OSDBAR_SCANTEXT element, which OnCreate adds later,
    // with kScanText as its text.
    AddTextIndicator(RVI_SCANNING, OSDBAR_SCANTEXT, IxString(kScanText), 0);
}

int COSDBroadcastView::OnCreate(const IxElementParams* params)
{
    // The base view is created first. A model is taken only when none was passed in, and Adopt
    // keeps the reference that the getter returns.
    const int r = CRadioOSDView::OnCreate(params);
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(m_bDmb ? static_cast<RadioModel*>(GetDMBModel()) : GetDABModel());
    AddOsdBackground(this);
    AddOsdTitle(this, OsdPicture(m_bDmb ? u"osd_title_dmb.bmp" : u"osd_title_dab.bmp").Text(), OSDBAR_WIDETITLEWIDTH);
    AddOsdMute(this);
    // The channel's name row starts empty.
    AddPopupRow(this, RVC_CHANNELNAME, OsdBroadcastBox(OSDBAR_TEXTX, OSDBAR_TEXTY, OSDBAR_TEXTWIDTH, OSDBAR_TEXTHEIGHT),
                IXF_VCENTER, PopupFont(OSDBAR_FONTNORMAL), u"");
    // The reset row stands in the channel name's place, narrower on the DMB bar. It starts hidden,
    // and only ShowResetMessage uncovers it in exchange for the name.
    if (IxElement* reset
        = AddPopupRow(this, PIPR_RESETPOPUP,
                      OsdBroadcastBox(OSDBAR_TEXTX, OSDBAR_TEXTY, m_bDmb ? OSDBAR_DMBRESETWIDTH : OSDBAR_TEXTWIDTH,
                                      OSDBAR_TEXTHEIGHT),
                      IXF_VCENTER, PopupFont(OSDBAR_FONTMESSAGE), kResetText))
        reset->SetFlags(IXF_HIDDEN, 0);
    // The scan row is centred at the bar's right and also starts hidden and empty.
    if (IxElement* scan = AddPopupRow(this, OSDBAR_SCANTEXT,
                                      OsdBroadcastBox(OSDBAR_SCANX, OSDBAR_TEXTY, OSDBAR_SCANWIDTH, OSDBAR_TEXTHEIGHT),
                                      IXF_VCENTER | IXF_HCENTER, PopupFont(OSDBAR_FONTMESSAGE), u""))
        scan->SetFlags(IXF_HIDDEN, 0);
    return r;
}

LRESULT COSDBroadcastView::OnEvent(int code, LPARAM param)
{
    // Follow sees every event before the switch, so the key listening can begin at attach and end
    // at detach.
    m_keys.Follow(this, code);
    switch (code) {
    case IXEV_DETACHED:
        // Both timers are killed on detach, so neither can fire into a detached bar.
        KillElementTimer(this, ResetTimerId());
        KillElementTimer(this, ReshowTimerId());
        break;
    case IXEV_TIMER:
        // A tick is matched by comparing the timer id with the member addresses. A matched tick is
        // consumed and returns 1 instead of going to the base.
        if (static_cast<UINT_PTR>(param) == ResetTimerId()) {
            EndResetMessage();
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == ReshowTimerId()) {
            // While the reset message still shows, each tick asks for the bar again so that it
            // stays up. Once the message is gone, the timer stops itself.
            if (IsResetShown())
                ShowOsdBar();
            else
                KillElementTimer(this, ReshowTimerId());
            return 1;
        }
        break;
    default:
        break;
    }
    return CRadioOSDView::OnEvent(code, param);
}

BOOL COSDBroadcastView::IsResetShown() const
{
    // The message counts as shown while its popup lacks the hidden flag. The const_cast is there
    // because the child helper takes a non-const element.
    return ChildLacksFlags(const_cast<COSDBroadcastView*>(this), PIPR_RESETPOPUP, IXF_HIDDEN);
}

void COSDBroadcastView::ShowResetMessage()
{
    // The name is hidden before the popup appears, so the two never show together in their shared
    // place.
    SetChildVisible(this, RVC_CHANNELNAME, FALSE, TRUE);
    SetChildVisible(this, PIPR_RESETPOPUP, TRUE, TRUE);
    // The reset timer ends the message after m_nResetMs. The reshow timer ticks every m_nReshowMs
    // until then.
    SetElementTimer(this, ResetTimerId(), m_nResetMs);
    SetElementTimer(this, ReshowTimerId(), m_nReshowMs);
    ShowOsdBar();
}

void COSDBroadcastView::EndResetMessage()
{
    // Both timers stop first, so a pending reshow tick cannot show the bar for a message that is
    // already gone. This step is also the path taken when the reset timer itself fires.
    KillElementTimer(this, ResetTimerId());
    KillElementTimer(this, ReshowTimerId());
    SetChildVisible(this, PIPR_RESETPOPUP, FALSE, TRUE);
    SetChildVisible(this, RVC_CHANNELNAME, TRUE, TRUE);
    // The reset's end is posted in the hold-start phase.
    PushGlobalAction(PIPR_RESETDONE, AEV_HOLDSTART, 0);
    // The channel is back: the driver sees it for the bar's five seconds.
    ShowOsdBar();
}

int COSDBroadcastView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // While the reset message shows, everything goes to the radio view.
    if (IsResetShown())
        return CRadioOSDView::ActionIsInvoked(code, kind, param);
    // The model's notices arrive on the action id derived from its model id. Whatever the kind, a
    // notice still goes on to the radio view after the font or message step.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        if (kind == RN_TUNED)
            SetOsdTitleFont(this, OSDBAR_FONTNORMAL);
        else if (kind == RN_MODULERESET)
            ShowResetMessage();
        return CRadioOSDView::ActionIsInvoked(code, kind, param);
    }
    // A tune start turns the title to the pending font and does not return, so RadioOsdBarPasses
    // can still let it through.
    if (code == RKE_TUNESTART && kind == AEV_DEFAULT)
        SetOsdTitleFont(this, OSDBAR_FONTPENDING);
    // Source keys never reach the radio view from here. The result is 0 whether or not the bar
    // acted on the key.
    if (IsOsdSourceKey(code)) {
        if (OsdActsOnSourceKey(this, code, kind))
            OnSourceKey(code, kind);
        return 0;
    }
    // Any other action goes on only while the bar acts, or when it is one of the four plain
    // actions that pass under a running screen.
    if (!RadioOsdBarPasses(this, code, kind))
        return 0;
    return CRadioOSDView::ActionIsInvoked(code, kind, param);
}

BOOL COSDBroadcastView::OnSourceKey(int code, int kind)
{
    if (!m_pModel)
        return FALSE;
    // The scan state is read once, before the key is handled, and decides both branches below.
    const BOOL scanning = m_pModel->IsScanning();
    if (code == FID_EXT_SCANKEY) {
        // The scan key acts only on a short press. It cancels a scan that is running and otherwise
        // starts one.
        if (kind != AEV_SHORTPRESS)
            return FALSE;
        PushGlobalAction(scanning ? BTN_BROADCAST_SCANCANCEL : BTN_BROADCAST_SCAN, AEV_DEFAULT, 0);
        return TRUE;
    }
    // During a scan, the channel keys do nothing. Otherwise they act at the end of a short press
    // and on each hold repeat, so holding a key keeps stepping channels.
    if (scanning || (kind != AEV_SHORTEND && kind != AEV_HOLDREPEAT))
        return FALSE;
    // The name turns to the highlight font while keys step, before the button action is posted and
    // the bar is shown.
    SetOsdTitleFont(this, OSDBAR_FONTHIGHLIGHT);
    PushGlobalAction(OsdBroadcastIsUpKey(code) ? BTN_PREV : BTN_NEXT, AEV_DEFAULT, 0);
    ShowOsdBar();
    return TRUE;
}
