/*
 * Builds and runs the DMB or DAB broadcast PIP page and its module-reset popup. m_bDmb selects the
 * model, the keys listened for, the window box and whether the DAB background and scrolling
 * broadcast text are added. The model's notices set the channel name colour, refresh or clear the
 * text, report video to the driving cover, and open the reset popup. The popup's timer ends it by
 * posting PIPR_RESETDONE, which the page hears itself and answers by retuning the current channel.
 * Heard keys become scan actions or presses of the prev and next buttons; while the reset popup
 * shows, every action goes straight to CRadioPIPView.
 */
#include "Source/screens/overlays/BroadcastPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/DMBModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/StatusIndicators.h"

#include <new>

namespace {

constexpr const WCHAR* kChannelUp = u"\\NAND\\Wren\\Images\\DMB_DAB\\broad_ch_up_all.bmp";
constexpr const WCHAR* kChannelDown = u"\\NAND\\Wren\\Images\\DMB_DAB\\broad_ch_down_all.bmp";
constexpr const WCHAR* kResetBackground = u"\\NAND\\Wren\\Images\\PIP\\biginfo_popup.bmp";
// The DAB broadcast text: 3 s before it moves, a step every 100 ms.
constexpr int kTextDelayMs = 3000;
constexpr int kTextStepMs = 100;
constexpr int kBroadcastPipTextParams[3] = {70, 2, 0};

// DMB also listens for seek up and down; DAB does not, so on DAB those keys are never handled
// here.
constexpr int kDmbKeys[]
    = {PIPK_SEEKUP, PIPK_SEEKDOWN, PIPK_SWNEXT, PIPK_SWPREVIOUS, FID_EXT_SCANKEY, PIPK_NEXT, PIPK_PREVIOUS};
constexpr int kDabKeys[] = {PIPK_SWNEXT, PIPK_SWPREVIOUS, FID_EXT_SCANKEY, PIPK_NEXT, PIPK_PREVIOUS};

// The keys on the "up" button (the channel before in the list).
bool IsUpKey(int code)
{
    // PIPK_SEEKDOWN, PIPK_SWPREVIOUS and PIPK_PREVIOUS are not in this list, so OnHeardKey sends
    // them to BTN_NEXT.
    return code == PIPK_NEXT || code == PIPK_SEEKUP || code == PIPK_SWNEXT;
}

} // namespace

// ---------------------------------------------------------------------------
// The reset popup

const WCHAR CPIPResetPopup::kFirstLine[] = u"수신 감도가 좋지 않아 모듈을 초기화 합니다.";
const WCHAR CPIPResetPopup::kSecondLine[] = u"잠시만 기다려 주십시요.";

int CPIPResetPopup::OnCreate(const IxElementParams* params)
{
    // The base is created first and its result is returned after the rows are added.
    const int r = IxView::OnCreate(params);
    SetBackground(PipPicture(kResetBackground, 1));
    // The lines stand centred where 300 px would sit at x 47, widened to
    // 360 px: the first line is wider than 300 px in the 19 px font.
    const DWORD centred = IXF_HCENTER | IXF_VCENTER;
    AddPopupRow(this, 0, PipBox(17, 55, 360, 22), centred, PopupFont(PIPF_WHITE), kFirstLine);
    AddPopupRow(this, 0, PipBox(17, 85, 360, 22), centred, PopupFont(PIPF_WHITE), kSecondLine);
    return r;
}

// ---------------------------------------------------------------------------
// The page

const WCHAR CBroadcastPIP::kScanText[] = u"스캔 중 입니다.";

// The scanning indicator writes kScanText into the PIP_REMOVEDMESSAGE row. The reset popup's
// duration starts at PIPR_RESETMS.
CBroadcastPIP::CBroadcastPIP(bool dmb, RadioModel* model) : CRadioPIPView(model), m_bDmb(dmb), m_nResetMs(PIPR_RESETMS)
{
    AddTextIndicator(RVI_SCANNING, PIP_REMOVEDMESSAGE, IxString(kScanText), 0);
    if (dmb) {
        for (int code : kDmbKeys)
            m_keys.Hear(code, 0);
    } else {
        for (int code : kDabKeys)
            m_keys.Hear(code, 0);
    }
    // The end of the reset message, which the page posts itself.
    m_keys.Hear(PIPR_RESETDONE, AEV_HOLDSTART);
}

RECT CBroadcastPIP::WindowBox() const
{
    // DMB fills the whole middle box. DAB uses 320 x 240 at x 40, leaving room for its background
    // picture.
    return m_bDmb ? PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT) : PipBox(40, PIP_MIDDLETOP, 320, 240);
}

RECT CBroadcastPIP::VideoRect() const
{
    // Only left and right are shifted, by PIP_X, to give screen coordinates; top and bottom stay
    // as in the page.
    RECT box = WindowBox();
    box.left += PIP_X;
    box.right += PIP_X;
    return box;
}

int CBroadcastPIP::OnCreate(const IxElementParams* params)
{
    const int r = CRadioPIPView::OnCreate(params);
    // Runs after the base's creation; with no model given, m_bDmb picks the DMB or DAB model.
    if (!m_pModel)
        m_pModel = IxRef<RadioModel>::Adopt(m_bDmb ? static_cast<RadioModel*>(GetDMBModel()) : GetDABModel());
    SetBackground(new (std::nothrow) IxColorImage(kVideoKey, Width(), Height()));
    AddPipPicture(this, 0, PipBox(0, 0, PIP_WIDTH, PIP_BARHEIGHT), u"pip_top_bar.bmp");
    AddPipPicture(this, PIPR_TITLE, PipBox(1, 14, 146, 62), m_bDmb ? u"pip_title_dmb.bmp" : u"pip_title_dab.bmp");
    AddPipMarquee(this, RVC_CHANNELNAME, PipBox(173, 31, 220, 28), PIPF_WHITE);
    if (!m_bDmb)
        AddPipPicture(this, 0, PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT), u"pip_dab_sub_bg.bmp");
    // The two colour boxes share one place: one in kVideoOff and one in kVideoKey.
    AddPipColour(this, IXID_GROUPA_SHOWN, WindowBox(), kVideoOff);
    AddPipColour(this, IXID_GROUPB_SHOWN, WindowBox(), kVideoKey);
    AddPopupRow(this, PIP_REMOVEDMESSAGE, PipBox(0, 339, PIP_WIDTH, 24), IXF_HCENTER | IXF_VCENTER,
                PopupFont(PIPF_YELLOW), u"");
    if (!m_bDmb) {
        if (auto* text = new (std::nothrow) IxMarqueeText(kTextDelayMs, kTextStepMs, kBroadcastPipTextParams[0],
                                                          kBroadcastPipTextParams[1], kBroadcastPipTextParams[2])) {
            IxElementParams place = PlaceElement(PIPR_BROADCASTTEXT, PipBox(47, 336, 306, 44), IXF_VCENTER);
            text->Create(&place);
            text->SetProperty(IXP_FONT, PopupFont(PIPF_WHITE));
            AddChild(text);
        }
    }
    AddPipPicture(this, 0, PipBox(0, 390, PIP_WIDTH, PIP_BARHEIGHT), u"pip_bottom_bar.bmp");
    AddPipPicture(this, 0, PipBox(8, 403, 240, 61), u"pip_radio_ctrl_bg.bmp");
    AddPipButtonOf(this, BTN_PREV, PipBox(10, 405, 79, 58), kChannelUp, 0);
    AddPipButtonOf(this, BTN_NEXT, PipBox(167, 405, 79, 58), kChannelDown, 0);
    AddPipButton(this, PIP_FULLSCREEN, PipBox(269, 407, 125, 54), u"pip_dmb_zoom_all.bmp", FALSE);
    AddPipMute(this, POINT{0, PIP_MIDDLETOP});
    // The popup is created hidden; RN_MODULERESET shows it through ShowResetPopup.
    if (auto* popup = new (std::nothrow) CPIPResetPopup) {
        IxElementParams place = PlaceElement(PIPR_RESETPOPUP, PipBox(3, 140, 394, 200), IXF_HIDDEN);
        popup->Create(&place);
        AddChild(popup);
    }
    // Unlike the AUX page, the cover is created without flags. Its state comes from ReportVideo
    // and ShowDrivingLock.
    if (auto* cover = new (std::nothrow) CPIPDrivePanel(TRUE)) {
        IxElementParams place = PlaceElement(PIP_DRIVECOVER, PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT), 0);
        cover->Create(&place);
        AddChild(cover);
    }
    return r;
}

LRESULT CBroadcastPIP::OnEvent(int code, LPARAM param)
{
    // m_keys sees every event, so listening follows attach and detach.
    m_keys.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        // Video input is started, with PIPR_VIDEODELAYMS, only when IsVideoOn says it is not
        // already on.
        if (m_pModel && !IsVideoOn())
            m_pModel->Video().StartVideoIn(PIPR_VIDEODELAYMS);
        // FALSE fills the DAB text from the model's current text rather than clearing it.
        ShowBroadcastText(FALSE);
        break;
    case IXEV_DETACHED:
        // The picture goes back where the full screen's size puts it.
        if (m_pModel && m_bPlaced)
            m_pModel->Video().PlaceVideo(nullptr);
        // Cleared even with no model, so the next attach starts unplaced.
        m_bPlaced = FALSE;
        break;
    case IXEV_TIMER:
        // The reset timer is consumed here (returns 1) and never reaches the base.
        if (static_cast<UINT_PTR>(param) == ResetTimerId()) {
            EndResetMessage();
            return 1;
        }
        break;
    default:
        break;
    }
    return CRadioPIPView::OnEvent(code, param);
}

void CBroadcastPIP::ShowVideo()
{
    if (!m_pModel)
        return;
    const RECT box = VideoRect();
    // The page's RECT is copied field by field into the model's RadioRect.
    const RadioRect window{box.left, box.top, box.right, box.bottom};
    m_pModel->Video().PlaceVideo(&window);
    // Set so that detach restores the full-screen placement only after this page has moved the
    // picture.
    m_bPlaced = TRUE;
}

BOOL CBroadcastPIP::IsVideoOn() const
{
    if (!m_pModel)
        return FALSE;
    const DWORD status = m_pModel->GetStatus();
    // For example, MSB_VIDEOON together with MSB_VIDEOOFFWAIT gives FALSE, as does MSB_VIDEOON
    // with MSB_VIDEOHIDDEN.
    return (status & MSB_VIDEOON) && !(status & (MSB_VIDEOHIDDEN | MSB_VIDEOOFFWAIT));
}

void CBroadcastPIP::BindChildren()
{
    CRadioPIPView::BindChildren();
    // Read once after the base binds, and used both for the cover's video state and for
    // ShowDrivingPage.
    const BOOL on = IsVideoOn();
    ReportVideo(on);
    ShowDrivingPage(on);
}

void CBroadcastPIP::ReportVideo(BOOL on)
{
    if (auto* cover = dynamic_cast<CPIPDrivePanel*>(FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, this, this)))
        cover->VideoReported(on);
}

void CBroadcastPIP::ShowDrivingLock(BOOL on)
{
    if (auto* cover = dynamic_cast<CPIPDrivePanel*>(FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, this, this)))
        cover->ShowCover(on);
}

BOOL CBroadcastPIP::IsResetShown() const
{
    // The helper takes a non-const element. The popup counts as shown while it lacks IXF_HIDDEN.
    return ChildLacksFlags(const_cast<CBroadcastPIP*>(this), PIPR_RESETPOPUP, IXF_HIDDEN);
}

void CBroadcastPIP::ShowResetPopup()
{
    SetChildVisible(this, PIPR_RESETPOPUP, TRUE, TRUE);
    // Each call sets the timer again with m_nResetMs.
    SetElementTimer(this, ResetTimerId(), m_nResetMs);
}

void CBroadcastPIP::EndResetMessage()
{
    // The timer is killed first so that no second timer event arrives after the popup is gone.
    KillElementTimer(this, ResetTimerId());
    SetChildVisible(this, PIPR_RESETPOPUP, FALSE, TRUE);
    // Posted globally with AEV_HOLDSTART, the kind the constructor listens for; ActionIsInvoked
    // then retunes.
    PushGlobalAction(PIPR_RESETDONE, AEV_HOLDSTART, 0);
}

void CBroadcastPIP::ShowBroadcastText(BOOL clear)
{
    // DMB has no broadcast text element, so nothing is written.
    if (m_bDmb || !m_pModel)
        return;
    // TRUE writes an empty IxString; FALSE writes the model's first text.
    SetChildText(this, PIPR_BROADCASTTEXT, clear ? IxString() : m_pModel->Reception().GetText1(), TRUE);
}

void CBroadcastPIP::SetNameFont(int slot)
{
    SetPipFont(this, RVC_CHANNELNAME, slot);
}

int CBroadcastPIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // While the reset message shows, everything goes to the radio view.
    if (IsResetShown())
        return CRadioPIPView::ActionIsInvoked(code, kind, param);
    // After any model notice is handled here, it is still passed to the base.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        switch (kind) {
        case RN_TUNED:
            // A new channel turns the name white and clears the text until RN_TEXT1 arrives.
            SetNameFont(PIPF_WHITE);
            ShowBroadcastText(TRUE);
            break;
        case RN_TEXT1:
            ShowBroadcastText(FALSE);
            break;
        case RN_VIDEOON:
            ReportVideo(TRUE);
            // A nonzero param also marks the page for repainting.
            if (param != 0)
                MarkUpdate();
            break;
        case RN_VIDEOOFF:
            ReportVideo(FALSE);
            break;
        case RN_MODULERESET:
            ShowResetPopup();
            break;
        default:
            break;
        }
        return CRadioPIPView::ActionIsInvoked(code, kind, param);
    }
    if (code == PIPR_RESETDONE) {
        // The module is back from its reset tuned to nothing: the channel
        // comes on again (the model takes no tune while it scans or tunes).
        const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
        // Retunes only for AEV_HOLDSTART with a current channel inside the band's plan; otherwise
        // nothing is tuned. 0 is returned either way.
        if (kind == AEV_HOLDSTART && band && band->InPlan(band->current))
            m_pModel->TuneTo(band->current);
        return 0;
    }
    // The name turns red when tuning starts and yellow on a button press; RN_TUNED turns it white
    // again. These checks fall through to the rest of the method.
    if (code == RKE_TUNESTART && kind == AEV_DEFAULT)
        SetNameFont(PIPF_RED);
    if ((code == BTN_PREV || code == BTN_NEXT) && kind == AEV_DEFAULT)
        SetNameFont(PIPF_YELLOW);
    // Without a model the key falls to the base. OnHeardKey returns TRUE on every path, so with a
    // model a heard key returns 0 here.
    if (m_keys.Hears(code, kind)) {
        if (m_pModel && OnHeardKey(code, kind))
            return 0; // the other listeners hear the key too
    }
    return CRadioPIPView::ActionIsInvoked(code, kind, param);
}

BOOL CBroadcastPIP::OnHeardKey(int code, int kind)
{
    // Read once so that every step below sees the same scan state.
    const BOOL scanning = m_pModel->IsScanning();
    // No repaint while scanning.
    if (PipKeyRepaints(code, kind) && !scanning)
        MarkUpdate();
    if (code == FID_EXT_SCANKEY) {
        // Only a short press toggles between scan and scan cancel; every other kind of this key is
        // consumed with no action.
        if (kind == AEV_SHORTPRESS)
            PushGlobalAction(scanning ? BTN_BROADCAST_SCANCANCEL : BTN_BROADCAST_SCAN, AEV_DEFAULT, 0);
        return TRUE;
    }
    // While scanning, every other heard key is consumed without effect.
    if (scanning)
        return TRUE;
    const int button = IsUpKey(code) ? BTN_PREV : BTN_NEXT;
    const BOOL pressed = ChildHasFlags(this, button, IXF_PRESSED);
    // Holding draws the button pressed; a short press or a long release draws it released.
    if ((kind == AEV_HOLDSTART || kind == AEV_HOLDREPEAT) && !pressed)
        SetChildPressed(this, button, TRUE, TRUE);
    else if ((kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE) && pressed)
        SetChildPressed(this, button, FALSE, TRUE);
    // A short press sends one button action, and a hold sends one on each repeat but none on hold
    // start or release.
    if (kind == AEV_SHORTPRESS || kind == AEV_HOLDREPEAT)
        PushGlobalAction(button, AEV_DEFAULT, 0);
    return TRUE;
}
