/*
 * Builds the tilt screen as a frame view with two pages laid out from place tables. It tracks the
 * presence of the disc and of the two cards in m_presence, and turns button notices and held-key
 * notices into CExDeviceTilt motor commands. Presence is filled in OnCreate, first from the
 * connection driver's tilt status block and then from the device manager's card states; after
 * that, device events and disc removal keep it current. Each handled action restarts a 10 s timer;
 * when it fires, every timer is killed and ID_CLOSE is pushed as a global action. On detach, the
 * listener and timers go and DrawColorKey settles the view behind according to the navigation
 * state.
 */
#include "Source/screens/settings/TiltMainSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/ColorKeySheet.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/RawDisk.h"

#include <iterator>
#include <vector>

namespace {

// The device number that IXA_DEVICEEVENT's parameter carries for the disc.
constexpr int kDiscDevice = 40;
constexpr DWORD kTiltMainTextFlags = IXF_HCENTER | IXF_VCENTER;
constexpr int kNaviShownOver = 2; // GetNaviState: the map is shown, the screen over it
constexpr int kNaviShownAv = 3;   // the map is shown with another activity
constexpr WCHAR kReady[] = u"준비되어 있습니다.";

constexpr WCHAR kTiltMainTopBar[] = u"\\NAND\\Wren\\Images\\Multi media\\top_bar_bg.bmp";
constexpr WCHAR kTiltMainTitle[] = u"\\NAND\\Wren\\Images\\etc\\angleset_title_bg.bmp";
constexpr WCHAR kTiltMainSubImage[] = u"\\NAND\\Wren\\Images\\etc\\angleset_subimg_1.bmp";

// One button. Its picture holds two frames, so it is built with a frame count of 2. A hold button
// is wrapped in IxPressWrapper with kHoldMs, so presses of 800 ms or more reach the sheet as long
// presses.
struct TiltMainPlace {
    int id;
    int x, y, width, height;
    const WCHAR* picture; // two frames side by side: normal, pressed (or absent, present)
    bool hold;            // inside the hold wrapper
};

// The three eject buttons share one picture and sit at the rows' y values (159, 258, 357). Each
// sits just right of its presence row, which runs from x 39 to 469, with the button starting at x
// 485.
const TiltMainPlace kTiltMainMainButtons[] = {
    {CTiltMainSheet::ID_ANGLEPAGE, 653, 115, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_setting_all.bmp", false},
    {CTiltMainSheet::ID_UP, 653, 199, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_up_all.bmp", false},
    {CTiltMainSheet::ID_DOWN, 653, 283, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_dw_all.bmp", false},
    {CTiltMainSheet::ID_MEMO, 653, 367, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_memo_all.bmp", true},
    {CTiltMainSheet::ID_CLOSE, 669, 11, 125, 54, u"\\NAND\\Wren\\Images\\etc\\cam_close_all.bmp", false},
    {CTiltMainSheet::ID_DISC, 485, 159, 110, 87, u"\\NAND\\Wren\\Images\\etc\\angle_eject_all.bmp", false},
    {CTiltMainSheet::ID_SD1, 485, 258, 110, 87, u"\\NAND\\Wren\\Images\\etc\\angle_eject_all.bmp", false},
    {CTiltMainSheet::ID_SD2, 485, 357, 110, 87, u"\\NAND\\Wren\\Images\\etc\\angle_eject_all.bmp", false},
};

// The presence rows: the state picture, its text, the word it shows.
const struct TiltMainRow {
    // stateId is the presence picture, textId the label beside it, and word the index into
    // m_presence that both follow.
    int stateId, textId, word;
    int y;
    const WCHAR* picture;
} kRows[] = {
    {CTiltMainSheet::ID_DISCSTATE, CTiltMainSheet::ID_DISCTEXT, CTiltMainSheet::PRESENCE_DISC, 159,
     u"\\NAND\\Wren\\Images\\etc\\angle_dvd_all.bmp"},
    {CTiltMainSheet::ID_SD1STATE, CTiltMainSheet::ID_SD1TEXT, CTiltMainSheet::PRESENCE_SD1, 258,
     u"\\NAND\\Wren\\Images\\etc\\angle_sd1_all.bmp"},
    {CTiltMainSheet::ID_SD2STATE, CTiltMainSheet::ID_SD2TEXT, CTiltMainSheet::PRESENCE_SD2, 357,
     u"\\NAND\\Wren\\Images\\etc\\angle_sd2_all.bmp"},
};
constexpr int kTiltMainRowX = 39, kTiltMainRowWidth = 430, kTiltMainRowHeight = 87;
// A row's label box spans x 234 to 452 and starts 20 below the row. For example, the disc row at y
// 159 gets RECT {234, 179, 452, 227}.
constexpr int kTextX = 234, kTextDy = 20, kTextWidth = 218, kTextHeight = 48;

// These buttons take the same places as the main page's buttons; for example, Back sits where
// Close does at (669, 11). Switching pages therefore swaps one set of buttons in place.
const TiltMainPlace kAngleButtons[] = {
    {CTiltMainSheet::ID_BACK, 669, 11, 125, 54, u"\\NAND\\Wren\\Images\\DVD\\Back_all.bmp", false},
    {CTiltMainSheet::ID_BASIC, 653, 115, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_basic_all.bmp", false},
    {CTiltMainSheet::ID_ADJUSTUP, 653, 199, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_up_all.bmp", false},
    {CTiltMainSheet::ID_ADJUSTDOWN, 653, 283, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_dw_all.bmp", false},
    {CTiltMainSheet::ID_MEMORY, 653, 367, 110, 77, u"\\NAND\\Wren\\Images\\etc\\angle_memory_all.bmp", true},
};

// The listener filter: the screen's own elements, the disc's removal, the
// device events and the held tilt keys.
std::vector<DWORD> TiltMainHeardActions()
{
    // Every word is built with kind 0. ActionIsInvoked then checks the kind itself for each code.
    return {
        IxActionWord(CTiltMainSheet::ID_ANGLEPAGE, 0),
        IxActionWord(CTiltMainSheet::ID_UP, 0),
        IxActionWord(CTiltMainSheet::ID_DOWN, 0),
        IxActionWord(CTiltMainSheet::ID_MEMO, 0),
        IxActionWord(CTiltMainSheet::ID_DISC, 0),
        IxActionWord(CTiltMainSheet::ID_SD1, 0),
        IxActionWord(CTiltMainSheet::ID_SD2, 0),
        IxActionWord(CTiltMainSheet::ID_CLOSE, 0),
        IxActionWord(CTiltMainSheet::ID_BACK, 0),
        IxActionWord(CTiltMainSheet::ID_ADJUSTUP, 0),
        IxActionWord(CTiltMainSheet::ID_ADJUSTDOWN, 0),
        IxActionWord(CTiltMainSheet::ID_BASIC, 0),
        IxActionWord(CTiltMainSheet::ID_MEMORY, 0),
        IxActionWord(ACMD_DISC_REMOVED, 0),
        IxActionWord(IXA_DEVICEEVENT, 0),
        IxActionWord(FID_EXT_SEEKUPHELD, 0),
        IxActionWord(FID_EXT_SEEKDOWNHELD, 0),
        IxActionWord(KEY_REMOTE_RIGHTUPHELD, 0),
        IxActionWord(KEY_REMOTE_RIGHTDOWNHELD, 0),
    };
}

// A presence row's frames: absent (0) unless selected, present (1).
constexpr int kPresenceFrames[6] = {0, 0, 0, 1, 1, 1};

// A filled page with the top bar across the full page width and the title picture over its left
// end.
IxView* NewPage(int id)
{
    IxView* page = NewFilledPage(id);
    // The title bar.
    AddStateImage(page, 0, Box(0, 0, kPageWidth, 73), kTiltMainTopBar, 1);
    AddStateImage(page, 0, Box(0, 6, 183, 62), kTiltMainTitle, 1);
    return page;
}

// count comes from std::size at each call. A hold button is added through its wrapper rather than
// directly.
void TiltMainAddButtons(IxView* page, const TiltMainPlace* places, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const TiltMainPlace& b = places[i];
        IxElement* button = NewStateImage(b.id, Box(b.x, b.y, b.width, b.height), b.picture, 2);
        page->AddChild(b.hold ? new IxPressWrapper(button, CTiltMainSheet::kHoldMs, 0) : button);
    }
}

// The notice kinds that end a press.
bool IsRelease(int kind)
{
    return kind == AEV_CLICK || kind == AEV_RELEASEDIDLE || kind == AEV_LEFT;
}

} // namespace

CTiltMainSheet::CTiltMainSheet() : m_link(TiltMainHeardActions())
{
    // The layer id that PopLayerLater uses when the screen takes itself away.
    SetId(FID_TILTSCREEN);
    SetFlags(IXF_CREATEONACTIVATE, 0); // built when it first becomes active
}

int CTiltMainSheet::OnCreate(const IxElementParams* params)
{
    // The base view is created first; its result is returned after the pages are added.
    const int r = IxFrameView::OnCreate(params);
    // The block starts zeroed, and a word is read only if the reply covers all four of its bytes.
    // For example, got = 12 reads words 0 to 2 and stops at word 3, which would need 16. A failed
    // ioctl leaves every word as it was.
    BYTE block[kTiltStatusSize] = {};
    DWORD got = 0;
    if (GetUnitLink().m_hConnection.Ioctl(static_cast<DWORD>(ConnectionIoctl::TiltStatus), nullptr, 0, block,
                                          sizeof(block), &got)) {
        NKDbgPrintfW(u"[CTiltMainSheet] Get DeviceStatus Success \r\n");
        for (int i = 0; i < PRESENCE_WORDS && static_cast<DWORD>(4 * i + 4) <= got; ++i)
            m_presence[i] = static_cast<int>(platform::GetRawWord(block + 4 * i));
    }
    // This overwrites the two card words from the block with the device manager's view; the disc
    // word from the block stays.
    ReadCardStates();
    AddPage(BuildMainPage());
    AddPage(BuildAnglePage());
    SetActivePageById(PAGE_MAIN, 0, 0);
    return r;
}

IxElement* CTiltMainSheet::BuildMainPage()
{
    IxView* page = NewPage(PAGE_MAIN);
    // Each row gets its presence picture, using kPresenceFrames, and an empty label that
    // ShowPresence fills later.
    for (const TiltMainRow& row : kRows) {
        AddStateImage(page, row.stateId, Box(kTiltMainRowX, row.y, kTiltMainRowWidth, kTiltMainRowHeight), row.picture,
                      2, kPresenceFrames);
        AddPopupRow(page, row.textId, RECT{kTextX, row.y + kTextDy, kTextX + kTextWidth, row.y + kTextDy + kTextHeight},
                    kTiltMainTextFlags, PopupFont(FONTSLOT_POPUPTEXT), u"");
    }
    TiltMainAddButtons(page, kTiltMainMainButtons, std::size(kTiltMainMainButtons));
    return page;
}

IxElement* CTiltMainSheet::BuildAnglePage()
{
    IxView* page = NewPage(PAGE_ANGLE);
    AddStateImage(page, 0, Box(20, 96, 595, 367), kTiltMainSubImage, 1);
    TiltMainAddButtons(page, kAngleButtons, std::size(kAngleButtons));
    return page;
}

void CTiltMainSheet::ReadCardStates()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // A state at or above IXDEV_PRESENT counts as present. Without a model center, both cards read
    // as absent.
    m_presence[PRESENCE_SD1] = center && center->Devices().GetState(DEVNO_SD0) >= IXDEV_PRESENT;
    m_presence[PRESENCE_SD2] = center && center->Devices().GetState(DEVNO_SD1) >= IXDEV_PRESENT;
}

void CTiltMainSheet::ShowPresence(BOOL repaint)
{
    for (const TiltMainRow& row : kRows) {
        // Any nonzero word counts as present. The selected state picks the present frame, and the
        // label shows kReady or nothing.
        const BOOL present = m_presence[row.word] != 0;
        SetChildSelected(this, row.stateId, present, FALSE);
        SetChildText(this, row.textId, IxString(present ? kReady : u""), repaint);
    }
    if (repaint)
        IxKernel::MarkUpdateAll(this);
}

void CTiltMainSheet::UpdateDeviceState(int device, int kind)
{
    if (device == kDiscDevice) {
        // The disc counts as present on AEV_DEFAULT or AEV_ATTACH and absent on any other kind,
        // such as AEV_DETACH.
        m_presence[PRESENCE_DISC] = kind == AEV_DEFAULT || kind == AEV_ATTACH;
    } else if (device == DEVNO_SD0 || device == DEVNO_SD1) {
        // Both cards are read again, not only the one that changed.
        ReadCardStates();
    } else {
        // Other devices change nothing and cause no repaint.
        return;
    }
    ShowPresence(TRUE);
}

LRESULT CTiltMainSheet::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        m_link.Listen(this);
        SetElementTimer(this, TIMER_CLOSE, kIdleCloseMs);
        break;
    case IXEV_CHILDRENATTACHED:
        // The labels are filled without a repaint, before the screen is first drawn.
        ShowPresence(FALSE);
        break;
    case IXEV_DETACHED:
        m_link.StopListening();
        // All three timers are killed, so none fires against a detached view.
        KillElementTimer(this, TIMER_STOP);
        KillElementTimer(this, TIMER_CLOSE);
        KillElementTimer(this, TIMER_STOP2);
        DrawColorKey();
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == TIMER_CLOSE) {
            // The stop timers die with the close timer, so no later stop reaches the motor once
            // the close is pushed.
            KillElementTimer(this, TIMER_STOP);
            KillElementTimer(this, TIMER_CLOSE);
            KillElementTimer(this, TIMER_STOP2);
            PushGlobalAction(ID_CLOSE, AEV_DEFAULT, 0);
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == TIMER_STOP || static_cast<UINT_PTR>(param) == TIMER_STOP2) {
            // A stop timer fires once: it is killed, then the motor stops.
            KillElementTimer(this, static_cast<UINT_PTR>(param));
            m_tilt.Stop();
            return 1;
        }
        break;
    default:
        break;
    }
    // Every event not answered above, including other timers, goes to the base view.
    return IxFrameView::OnEvent(code, param);
}

void CTiltMainSheet::HoldMove(int kind, BOOL (*move)())
{
    // The move runs from the press and stops on any ending kind; other kinds are ignored.
    if (kind == AEV_PRESSED)
        move();
    else if (IsRelease(kind) || kind == AEV_LEFT)
        m_tilt.Stop();
}

BOOL CTiltMainSheet::HoldKey(bool up, int kind)
{
    // The motor moves from the hold's start and stops on a short press or a long release.
    if (kind == AEV_HOLDSTART)
        up ? m_tilt.MoveUp() : m_tilt.MoveDown();
    else if (kind == AEV_SHORTPRESS || kind == AEV_LONGRELEASE)
        m_tilt.Stop();
    else
        return FALSE;
    return TRUE;
}

BOOL CTiltMainSheet::StoredAngle(int id, int kind)
{
    const bool memo = id == ID_MEMO;
    // A short press recalls the angle. A long press stores it and then restores the button's
    // pressed look.
    if (kind == AEV_SHORTPRESS) {
        memo ? m_tilt.RecallMemo() : m_tilt.RecallMemory();
    } else if (kind == AEV_LONGPRESS) {
        memo ? m_tilt.StoreMemo() : m_tilt.StoreMemory();
        RepressLook(id);
    } else {
        return FALSE;
    }
    return TRUE;
}

void CTiltMainSheet::RepressLook(int id)
{
    // The pressed state goes off and on again without repainting in between, then the whole screen
    // repaints once.
    SetChildPressed(this, id, FALSE, FALSE);
    SetChildPressed(this, id, TRUE, FALSE);
    IxKernel::MarkUpdateAll(this);
}

void CTiltMainSheet::DiscButton()
{
    // While the tilt device reports a DVD operation, the button does nothing, though
    // ActionIsInvoked still restarts the close timer.
    if (m_tilt.IsDVDOperation())
        return;
    IxKernel::MarkUpdateAll(this);
    // A pending stop timer is killed so it cannot cut off the disc movement.
    KillElementTimer(this, TIMER_STOP);
    // The disc's way out, as the tilt key held takes it: the eject planned
    // (the deck holds its power), then the disc sent out once the screen
    // stands at the second disc angle; the screen goes back to its angle
    // once the disc has left the slot.
    PushGlobalAction(FID_EXT_TILT_DVDERROR, AEV_DEFAULT, 0);
    // The disc player's way out of the slot comes with the DVD model.
    if (NaviState() == kNaviShownAv && GetLastView(FALSE) == FID_DVD) {
        // Set only when the map is shown with another activity and the last view was the DVD. At
        // detach, DrawColorKey then passes FID_TILTSCREEN with its show-view action.
        m_bLeftForDvd = TRUE;
        PopLayerLater(FID_TILTSCREEN);
    }
}

int CTiltMainSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Key actions of these kinds repaint the screen before being dispatched.
    if (IsKeyAction(code) && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);
    switch (code) {
    case ID_ANGLEPAGE:
        SetActivePageById(PAGE_ANGLE, 0, 0);
        IxKernel::MarkUpdateAll(this);
        break;
    case ID_UP:
    case ID_DOWN:
        // Killing the stop timer keeps an earlier scheduled stop from ending this new move.
        KillElementTimer(this, TIMER_STOP);
        HoldMove(kind, code == ID_UP ? &CExDeviceTilt::MoveUp : &CExDeviceTilt::MoveDown);
        break;
    case ID_MEMO:
    case ID_MEMORY:
        // Kinds other than short and long press return 0, which leaves the close timer running
        // down.
        if (!StoredAngle(code, kind))
            return 0;
        break;
    case ID_DISC:
        if (kind != AEV_CLICK)
            return 0;
        DiscButton();
        break;
    case ID_SD1:
    case ID_SD2:
        if (kind != AEV_CLICK)
            return 0;
        KillElementTimer(this, TIMER_STOP);
        // The card buttons open the screen fully.
        m_tilt.FullOpen();
        break;
    case ID_CLOSE:
        if (kind != AEV_CLICK)
            return 0;
        PopLayerLater(FID_TILTSCREEN);
        // Returns before the close timer is set again, so no timer is started on a view that is
        // going away.
        return 1;
    case ID_BACK:
        if (kind != AEV_CLICK)
            return 0;
        // Back returns the screen to its last angle, then shows the main page.
        m_tilt.LastAngle();
        SetActivePageById(PAGE_MAIN, 0, 0);
        IxKernel::MarkUpdateAll(this);
        break;
    case ID_ADJUSTUP:
    case ID_ADJUSTDOWN:
        HoldMove(kind, code == ID_ADJUSTUP ? &CExDeviceTilt::AdjustUp : &CExDeviceTilt::AdjustDown);
        break;
    case ID_BASIC:
        if (kind != AEV_CLICK)
            return 0;
        m_tilt.BasicAngle();
        break;
    case FID_EXT_SEEKUPHELD:
    case KEY_REMOTE_RIGHTUPHELD:
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        // The steering seek keys and the remote's right keys are treated alike: the "up" codes
        // move up.
        if (!HoldKey(code == FID_EXT_SEEKUPHELD || code == KEY_REMOTE_RIGHTUPHELD, kind))
            return 0;
        break;
    case ACMD_DISC_REMOVED:
        // A disc removal clears the disc word whatever the block or the last device event said.
        m_presence[PRESENCE_DISC] = 0;
        ShowPresence(TRUE);
        break;
    case IXA_DEVICEEVENT:
        if (kind != AEV_ATTACH && kind != AEV_DETACH && kind != AEV_DEFAULT)
            return 0;
        // The parameter is the device number that UpdateDeviceState checks.
        UpdateDeviceState(static_cast<int>(param), kind);
        break;
    default:
        // Unknown codes return 0 without restarting the close timer.
        return 0;
    }
    // A handled action: the screen stays another 10 s.
    SetElementTimer(this, TIMER_CLOSE, kIdleCloseMs);
    return 1;
}

int CTiltMainSheet::NaviState() const
{
    return GetNaviState();
}

void CTiltMainSheet::DrawColorKey()
{
    // While the mode popup is shown, nothing is drawn or pushed.
    if (IsLayerShown(FID_MODEPOPUP))
        return;
    switch (NaviState()) {
    case kNaviShownOver:
        // With the map shown over the screen, the background becomes a page-sized fill of the
        // colour key colour and is painted at once.
        SetBackground(new IxColorImage(CColorKeySheet::kColorKey, kPageWidth, kPageHeight));
        RepaintNow(FALSE);
        NKDbgPrintfW(u"!!!!! [TestLog] Draw ColorKey\n\r");
        break;
    case kNaviShownAv:
        // The show-view action carries FID_TILTSCREEN only when the disc button left for the DVD
        // player; otherwise it carries 0.
        PushGlobalAction(FID_EXT_VC_SHOWVIEW, AEV_DEFAULT, m_bLeftForDvd ? FID_TILTSCREEN : 0);
        break;
    default:
        break;
    }
}
