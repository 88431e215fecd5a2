/*
 * Builds and runs the source chooser popup. OnCreate lays down a full-screen background, the frame
 * picture and ten state buttons, and picks the starting highlight from the last view.
 * ActionIsInvoked moves the highlight on the remote's keys, and takes a source on a touch or
 * enter, which closes the layer. After any other action it restarts the close timer. When the
 * layer detaches, CloseStep hands the chosen source on according to the navigation state, and the
 * listen scope follows every event.
 */
#include "Source/shell/ModePopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/ViewCenter.h"

namespace {

// The popup's own background and the colour key that lets the navigation
// map show through once it goes over the map.
constexpr COLORREF kModePopupBackground = 0x080000;
constexpr COLORREF kModePopupColorKey = 0xF800F8;
// The background spans the whole 800 x 480 screen.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

// The arrow, row and enter keys act only on a short press or a long release, so a key held down
// moves the highlight once, on its release.
bool ModePopupIsKeyKind(int kind)
{
    return kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE;
}

} // namespace

// The buttons are laid out row-major, five to a row. x steps by 135 and y by 136, the button size,
// so the buttons touch, and index + 5 is the button below. ActionIsInvoked takes id -
// BTN_MODE_FIRST as the index, so the ids must run on from BTN_MODE_FIRST in this order.
const ModeButton CModePopup::kButtons[kButtonCount] = {
    {63, 104, u"\\NAND\\Wren\\Images\\Setting\\modebtn_fm_all.bmp", BTN_MODE_FIRST, FID_FM},
    {198, 104, u"\\NAND\\Wren\\Images\\Setting\\modebtn_dmb_all.bmp", BTN_MODE_FIRST + 1, FID_DMB},
    {333, 104, u"\\NAND\\Wren\\Images\\Setting\\modebtn_video_all.bmp", BTN_MODE_FIRST + 2, FID_MOVIE},
    {468, 104, u"\\NAND\\Wren\\Images\\Setting\\modebtn_dvd_all.bmp", BTN_MODE_FIRST + 3, FID_DVD},
    {603, 104, u"\\NAND\\Wren\\Images\\Setting\\modebtn_bt_all.bmp", BTN_MODE_FIRST + 4, FID_BLUETOOTH},
    {63, 240, u"\\NAND\\Wren\\Images\\Setting\\modebtn_am_all.bmp", BTN_MODE_FIRST + 5, FID_AM},
    {198, 240, u"\\NAND\\Wren\\Images\\Setting\\modebtn_dab_all.bmp", BTN_MODE_FIRST + 6, FID_DAB},
    {333, 240, u"\\NAND\\Wren\\Images\\Setting\\modebtn_audio_all.bmp", BTN_MODE_FIRST + 7, FID_MUSIC},
    {468, 240, u"\\NAND\\Wren\\Images\\Setting\\modebtn_ipod_all.bmp", BTN_MODE_FIRST + 8, FID_IPOD},
    {603, 240, u"\\NAND\\Wren\\Images\\Setting\\modebtn_aux_all.bmp", BTN_MODE_LAST, FID_AUX},
};

// Left 52, top 93, 697 x 294, so right 749 and bottom 387. The buttons, spanning 63..738 by
// 104..376, lie inside it.
const RECT CModePopup::kFrameRect{52, 93, 52 + 697, 93 + 294};
const WCHAR CModePopup::kFrameImage[] = u"\\NAND\\Wren\\Images\\Setting\\modebtn_remotebg.bmp";

// The buttons and commands are heard with the default kind, the five keys with kind 0.
CModePopup::CModePopup()
{
    SetId(FID_MODEPOPUP);
    SetFlags(IXF_CREATEONACTIVATE, 0);
    for (const ModeButton& button : kButtons)
        m_listen.Hear(button.id, AEV_DEFAULT);
    for (int id : {FID_EXT_MODENEXT, FID_EXT_MODETAKE, FID_EXT_MODECLOSE, FID_EXT_NAVIMODEPOPUP})
        m_listen.Hear(id, AEV_DEFAULT);
    for (int id : {FID_EXT_ENTER, FID_EXT_LEFT, FID_EXT_RIGHT, FID_EXT_ROWDOWN, FID_EXT_ROWUP})
        m_listen.Hear(id, 0);
}

// The loop starts at 1, so the first button (FM) and a view with no button both give 0.
int CModePopup::IndexForView(ViewId view)
{
    for (int i = 1; i < kButtonCount; ++i)
        if (kButtons[i].view == view)
            return i;
    return 0;
}

int CModePopup::LastView() const
{
    return GetLastView(TRUE);
}

int CModePopup::ShownView() const
{
    const ViewCenter* center = ViewCenter::GetInstance();
    // Without a view center the shown view is FID_NONE.
    return center ? center->GetActiveView() : FID_NONE;
}

int CModePopup::NaviState() const
{
    return GetNaviState();
}

BOOL CModePopup::IsTiltShown() const
{
    return IsLayerShown(FID_TILTSCREEN);
}

int CModePopup::OnCreate(const IxElementParams*)
{
    SetBackground(new IxColorImage(kModePopupBackground, kScreenWidth, kScreenHeight));

    IxElementParams params{};
    params.Clear();
    params.Set(kFrameRect.left, kFrameRect.top, kFrameRect.right - kFrameRect.left, kFrameRect.bottom - kFrameRect.top,
               0, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(new IxBitmapImage(kFrameImage, IXLM_NOW));
    auto* frame = new IxImageElement;
    frame->Create(&params);
    AddChild(frame);

    for (const ModeButton& button : kButtons) {
        auto* element = new IxStateButton(0, 0);
        IxElementParams bp{};
        bp.Clear();
        // The whole button takes the touch, not its centre point alone.
        bp.Set(button.x, button.y, kButtonWidth, kButtonHeight, button.id, IXF_INVALIDATEALL | IXF_HITCLIENT);
        element->Create(&bp);
        AddChild(element);
        // Each button picture holds three frames, loaded at once.
        element->SetProperty(IXP_BUTTONBACKGROUND,
                             reinterpret_cast<LPARAM>(IxImageRef::CreateFrames(nullptr, button.image, 3, IXLM_NOW)));
    }

    m_nLastView = LastView();
    // The shown view is taken once here, so ActionIsInvoked judges a choice against the screen
    // that was under the popup when it opened.
    m_nShownView = ShownView();
    m_nInitial = IndexForView(static_cast<ViewId>(m_nLastView));
    // The highlight reaches the buttons in OnEvent on IXEV_CHILDRENATTACHED, without a repaint.
    m_nHighlight = m_nInitial;
    return 1;
}

void CModePopup::Highlight(int index, BOOL repaint)
{
    m_nHighlight = index;
    for (int i = 0; i < kButtonCount; ++i)
        SetChildPressed(this, kButtons[i].id, i == index, repaint);
}

void CModePopup::RestartCloseTimer()
{
    // The timer id comes from m_nCloseInterval's address; setting the timer again restarts the
    // 5000 ms count.
    SetElementTimer(this, CloseTimerId(), m_nCloseInterval);
}

void CModePopup::Close()
{
    PopLayer(m_nId);
}

LRESULT CModePopup::OnEvent(int code, LPARAM param)
{
    // Every event goes to the listen scope first, whatever the cases below do.
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        RestartCloseTimer();
        break;
    case IXEV_CHILDRENATTACHED:
        Highlight(m_nHighlight, FALSE);
        break;
    case IXEV_TIMER:
        // Only the close timer closes the layer, and it is consumed here; any other timer goes to
        // the base class.
        if (static_cast<UINT_PTR>(param) == CloseTimerId()) {
            KillElementTimer(this, CloseTimerId());
            Close();
            return 1;
        }
        break;
    // Detaching is where the choice takes effect, whether the popup closed by timer, touch or key.
    case IXEV_DETACHED:
        KillElementTimer(this, CloseTimerId());
        CloseStep();
        break;
    default:
        break;
    }
    return IxFrameView::OnEvent(code, param);
}

int CModePopup::ActionIsInvoked(int code, int kind, LPARAM)
{
    // Any action stops the close timer. The paths that return early close the popup; every other
    // path restarts the timer at the end.
    KillElementTimer(this, CloseTimerId());
    if (IsKeyAction(code) && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);

    if (IsModeButton(code)) {
        const int index = code - BTN_MODE_FIRST;
        Highlight(index, TRUE);
        // The last view passes over the screens the history does not keep
        // (the settings, the photos): over one of them the source that
        // plays is chosen to show its screen.
        const ViewId shown = AsViewId(m_nShownView);
        // Example: the last view is FID_FM and the FM button is touched. Over an FM screen nothing
        // changes, but over a settings screen or the photos m_bChange is set with FID_FM.
        if (kButtons[index].view != m_nLastView || IsSettingsView(shown) || shown == FID_PHOTO) {
            m_bChange = TRUE;
            m_nChosenView = kButtons[index].view;
        }
        Close();
        return 1;
    }
    switch (code) {
    case FID_EXT_MODECLOSE:
        Close();
        return 1;
    case FID_EXT_MODEKEY:
        // The mode key becomes global actions that come back here as MODENEXT on a short press, or
        // as MODETAKE on a plain or long press.
        if (kind == AEV_SHORTPRESS)
            PushGlobalAction(FID_EXT_MODENEXT, AEV_DEFAULT, 0);
        else if (kind == AEV_DEFAULT || kind == AEV_LONGPRESS)
            PushGlobalAction(FID_EXT_MODETAKE, AEV_DEFAULT, 0);
        break;
    case FID_EXT_MODENEXT:
        Highlight((m_nHighlight + 1) % kButtonCount, TRUE);
        break;
    case FID_EXT_MODETAKE:
        IxKernel::MarkUpdateAll(this);
        // The button's id comes back as a mode-button action, which closes the popup.
        PushGlobalAction(kButtons[m_nHighlight].id, AEV_DEFAULT, 0);
        break;
    case FID_EXT_ROWUP:
    // With two rows, both keys step 5 and wrap: 3 becomes 8, and 8 becomes 13 % 10 = 3.
    case FID_EXT_ROWDOWN:
        if (ModePopupIsKeyKind(kind))
            Highlight((m_nHighlight + kColumns) % kButtonCount, TRUE);
        break;
    case FID_EXT_LEFT:
        if (ModePopupIsKeyKind(kind))
            Highlight(m_nHighlight == 0 ? kButtonCount - 1 : m_nHighlight - 1, TRUE);
        break;
    case FID_EXT_RIGHT:
        if (ModePopupIsKeyKind(kind))
            Highlight(m_nHighlight == kButtonCount - 1 ? 0 : m_nHighlight + 1, TRUE);
        break;
    case FID_EXT_ENTER:
        if (ModePopupIsKeyKind(kind))
            PushGlobalAction(kButtons[m_nHighlight].id, AEV_DEFAULT, 0);
        break;
    default:
        break;
    }
    // Reached for every action that did not close the popup, including those the switch ignored.
    RestartCloseTimer();
    return 1;
}

void CModePopup::CloseStep()
{
    // While the tilt screen is shown nothing is handed on, and a chosen source is dropped.
    if (IsTiltShown())
        return;
    switch (NaviState()) {
    case 2:
        // The map shows through where the popup was; a source chosen over
        // it comes as over the map beside a PIP panel.
        SetBackground(new IxColorImage(kModePopupColorKey, kScreenWidth, kScreenHeight));
        IxKernel::MarkUpdateAll(this);
        if (m_bChange)
            PushGlobalAction(FID_EXT_VC_SHOWVIEW, AEV_DEFAULT, m_nChosenView);
        break;
    case 3:
        // The navigation program updates first; the view follows later.
        PushGlobalAction(FID_EXT_VC_SHOWVIEW, AEV_DEFAULT, m_bChange ? m_nChosenView : 0);
        break;
    default:
        // Otherwise the chosen view's id is pushed as an action of its own.
        if (m_bChange)
            PushGlobalAction(m_nChosenView, AEV_DEFAULT, 0);
        break;
    }
}
