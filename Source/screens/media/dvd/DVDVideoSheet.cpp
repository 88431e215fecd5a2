/*
 * Runs the DVD video disc sheet: four video pages with their panels, and the routing of every
 * action the sheet hears. ActionIsInvoked tries, in order, the DVD model's notices, the remote and
 * steering keys, the video controls click, the page buttons, the track buttons and, last, the play
 * and pause keys. Each handler returns -1 or FALSE when the code is not its own. The two control
 * bars in m_pBars and the entry panel share the title counter, the search speed and the repeat
 * state. m_nPopupMode records which button last asked the deck, so that only the matching notice
 * opens a popup.
 */
#include "Source/screens/media/dvd/DVDVideoSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/SourceModelCodes.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDControlPanels.h"
#include "Source/screens/media/dvd/DVDEntryPanels.h"
#include "Source/screens/media/dvd/DVDPopups.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/SheetCodes.h"

#include <new>

namespace {

using devices::DvdInfo;
using devices::DvdOperation;

constexpr int kDefault = AEV_DEFAULT;
// Held remote and steering keys are heard with kind 0; buttons and the remaining codes are heard
// with AEV_DEFAULT. The table ends with a {0, 0} pair.
constexpr int kDvdVideoHeard[][2] = {
    {DVDV_SECONDPAGE, kDefault},
    {DVDV_BACK, kDefault},
    {DVDV_CURSORBACK, kDefault},
    {DVDV_CURSORPAGE, kDefault},
    {DVDV_ENTRYPAGE, kDefault},
    {DVDV_BACKTOSECOND, kDefault},
    {BTN_LEFTDOWN, kDefault},
    {BTN_LEFTUP, kDefault},
    {DVDV_SHOWALL, kDefault},
    {DVDC_CAPTURE, kDefault},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_LEFTDOWNHELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_RIGHTDOWNHELD, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {FID_EXT_ENTER, 0},
    {FID_EXT_LEFT, 0},
    {FID_EXT_RIGHT, 0},
    {FID_EXT_ROWDOWN, 0},
    {FID_EXT_ROWUP, 0},
    {DVDV_INFO, kDefault},
    {FID_EXT_REMOTEPBC, kDefault},
    {DVDV_AUDIO, kDefault},
    {DVDV_SUBTITLE, kDefault},
    {DVDV_ANGLE, kDefault},
    {DVDV_RETURN, kDefault},
    {KEY_REMOTE_AUDIOHELD, 0},
    {KEY_REMOTE_SUBTITLEHELD, 0},
    {KEY_REMOTE_ANGLEHELD, 0},
    {FID_EXT_REMOTERETURN, kDefault},
    {KEY_REMOTE_PLAYPAUSEHELD, 0},
    {DVDV_TITLEMENU, kDefault},
    {DVDV_ROOTMENU, kDefault},
    {KEY_REMOTE_MENUHELD, 0},
    {KEY_REMOTE_TITLEHELD, 0},
    {0, 0},
};

// The deck's play states of a playing disc (the remote's play key pauses).
constexpr int kDvdVideoPlayStates[] = {16, 32, 52};
// The deck's menu cursor: up, down, left, right, select.
constexpr int kCursorUp = 2;
constexpr int kCursorDown = 3;
constexpr int kCursorLeft = 0;
constexpr int kCursorRight = 1;
constexpr int kDvdVideoCursorSelect = 4;

int Op(DvdOperation operation)
{
    return static_cast<int>(operation);
}

int Status(DvdInfo info)
{
    return static_cast<int>(info);
}

} // namespace

CDVDVideoSheet::CDVDVideoSheet() : CDVDDiscSheet(DVDP_VIDEO, kDvdVideoHeard, kVideoOffMs)
{
    // Indicator 6 is chapter repeat and indicator 7 is title repeat; DVDVN_PLAYMODE switches them.
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
    AddIconIndicator(7, DVDV_REPEATICON, 1, 0);
}

void CDVDVideoSheet::BuildChildren()
{
    CDVDModel* dvd = Dvd();
    auto* bar = new (std::nothrow) CDVDControlPanel(dvd);
    auto* second = new (std::nothrow) CDVDControlPanel2(dvd);
    // The bars are stored before the pages are added, so that ShowCounter at the end reaches both
    // bars; either one may be null.
    m_pBars[0] = bar;
    m_pBars[1] = second;
    // With no bar there is no play panel, and the page is asked for with a null panel.
    IxView* play = AddVideoPage(DVDV_PAGEPLAY, bar ? new (std::nothrow) CDVDPlayPanel(bar) : nullptr, TRUE);
    AddVideoPage(DVDV_PAGEREPEAT, second);
    AddVideoPage(DVDV_PAGECURSOR, new (std::nothrow) CDVDCursorPanel(dvd));
    // A page that cannot be made takes its panel along.
    auto* entry = new (std::nothrow) CDVDTitleEntryPanel(dvd);
    m_pEntry = AddVideoPage(DVDV_PAGEENTRY, entry) ? entry : nullptr;
    // The play page is shown first, when it could be made.
    if (play)
        SetActivePage(play, 0, 0);
    ShowCounter();
}

void CDVDVideoSheet::Send(int command, LPARAM value)
{
    if (CDVDModel* dvd = Dvd())
        dvd->SendCommand(command, value);
}

void CDVDVideoSheet::KillPageTimers()
{
    // The stream popups' timer is killed along with the base class's page timers.
    CDVDDiscSheet::KillPageTimers();
    KillElementTimer(this, StreamTimerId());
}

BOOL CDVDVideoSheet::OnPageTimer(UINT_PTR id)
{
    // Other ids return FALSE and stay with the caller.
    if (id != StreamTimerId())
        return FALSE;
    KillElementTimer(this, StreamTimerId());
    HideStreamPopups();
    return TRUE;
}

CDVDStreamPopup* CDVDVideoSheet::StreamPopup(int id) const
{
    // The popups belong to the parent screen and are searched for through all its descendants. No
    // parent, or a child of another type, gives null.
    auto* screen = dynamic_cast<IxView*>(GetParent());
    return screen ? dynamic_cast<CDVDStreamPopup*>(screen->FindChildDeep(id)) : nullptr;
}

void CDVDVideoSheet::HideStreamPopups()
{
    for (int id : {int{DVDL_POPUP1}, int{DVDL_POPUP2}})
        if (CDVDStreamPopup* popup = StreamPopup(id); popup && !popup->HasFlag(IXF_HIDDEN))
            popup->Show(FALSE, TRUE);
}

void CDVDVideoSheet::ShowControlBar()
{
    SetChildVisibleInside(this, DVDV_CONTROLBAR, TRUE, TRUE);
}

BOOL CDVDVideoSheet::GivePictureBack()
{
    // The menu's choice taken (by the pad, the remote or the entry): the
    // film alone, the bar back on its play page for the next touch.
    if (GetActivePageId() != DVDV_PAGECURSOR && GetActivePageId() != DVDV_PAGEENTRY)
        return FALSE;
    ShowPage(DVDV_PAGEPLAY);
    // The bar is hidden so the film shows alone; DVDV_BACK or DVDV_SHOWALL brings it back.
    SetChildVisibleInside(this, DVDV_CONTROLBAR, FALSE, TRUE);
    return TRUE;
}

void CDVDVideoSheet::ShowCounter()
{
    CDVDModel* dvd = Dvd();
    if (!dvd)
        return;
    // Part 0 is the title count and part 1 the current title.
    const int count = dvd->GetBridgeStatus(Status(DvdInfo::Titles), 0);
    const int current = dvd->GetBridgeStatus(Status(DvdInfo::Titles), 1);
    // Unchanged values write nothing: with current 3 and count 12 stored, a second title notice
    // saying 3 of 12 returns here.
    if (current == m_nCounterCurrent && count == m_nCounterCount)
        return;
    // Kept once written, so that a repeated notice changes nothing.
    m_nCounterCurrent = current;
    m_nCounterCount = count;
    const IxString text = DvdCounterText(current, count);
    for (CDVDControlBar* bar : m_pBars)
        if (bar)
            bar->SetCounter(text);
    // The title and chapter entry has an information bar of its own.
    if (m_pEntry)
        SetChildText(m_pEntry, DVDV_COUNTER, text, TRUE);
}

void CDVDVideoSheet::ShowDVDInfoPopup()
{
    // The popup is built from the model's info lines and shown on its own layer; if it cannot be
    // made, nothing shows.
    auto* popup = new (std::nothrow) CDVDInfoPopup(ReadDvdInfoLines(Dvd()));
    if (popup)
        popup->Show(this, DVDV_INFOPOPUP, CDVDInfoPopup::kLayer, CDVDInfoPopup::kPriority);
}

void CDVDVideoSheet::ShowStreamPopup(BOOL audio)
{
    CDVDModel* dvd = Dvd();
    // Audio uses popup 2 and subtitles popup 1. Showing one here hides the other, so this path
    // never leaves both on screen.
    CDVDStreamPopup* shown = StreamPopup(audio ? DVDL_POPUP2 : DVDL_POPUP1);
    CDVDStreamPopup* other = StreamPopup(audio ? DVDL_POPUP1 : DVDL_POPUP2);
    if (!dvd || !shown)
        return;
    if (other && !other->HasFlag(IXF_HIDDEN))
        other->Show(FALSE, TRUE);
    const int status = Status(audio ? DvdInfo::Audio : DvdInfo::Subtitle);
    // Parts 0, 1 and 2 of the stream status: the current stream, the count and the language.
    const int current = dvd->GetBridgeStatus(status, 0);
    const int count = dvd->GetBridgeStatus(status, 1);
    const int language = dvd->GetBridgeStatus(status, 2);
    shown->SetTexts(DvdStreamCountText(audio ? u"[Audio]" : u"[Subtitle]", current, count),
                    IxString(DvdLanguageName(language)));
    if (shown->HasFlag(IXF_HIDDEN))
        shown->Show(TRUE, TRUE);
    // Each notice restarts the hide timer, so the popup stays up for m_nStreamPopupMs after the
    // last one.
    SetElementTimer(this, StreamTimerId(), m_nStreamPopupMs);
}

void CDVDVideoSheet::StreamButton(BOOL audio)
{
    // The mode is set before the command, so that the deck's answering notice opens this popup and
    // not another.
    m_nPopupMode = audio ? POPUP_AUDIO : POPUP_SUBTITLE;
    CDVDStreamPopup* popup = StreamPopup(audio ? DVDL_POPUP2 : DVDL_POPUP1);
    // A second press while the popup shows takes the next stream.
    const int next = popup && !popup->HasFlag(IXF_HIDDEN) ? 1 : 0;
    Send(Op(audio ? DvdOperation::AudioStream : DvdOperation::Subtitle), next);
}

int CDVDVideoSheet::OnDeckNotice(int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    switch (kind) {
    case DVDVN_TITLE:
        ShowCounter();
        break;
    case DVDVN_DISCINFO:
        // Disc information opens the popup only after the info button or the remote's PBC key has
        // set POPUP_INFO.
        if (m_nPopupMode != POPUP_INFO)
            break;
        HideStreamPopups();
        // The information button opens the popup and closes it again.
        if (IsLayerShown(DVDV_INFOPOPUP))
            PopLayerLater(DVDV_INFOPOPUP);
        else
            ShowDVDInfoPopup();
        break;
    case DVDVN_AUDIO:
    case DVDVN_SUBTITLE:
        if (m_nPopupMode == (kind == DVDVN_AUDIO ? POPUP_AUDIO : POPUP_SUBTITLE))
            ShowStreamPopup(kind == DVDVN_AUDIO);
        break;
    case DVDVN_SEARCH: {
        // The search step goes to both bars; without a model it is 0.
        const int step = dvd ? dvd->GetBridgeStatus(Status(DvdInfo::Search), 0) : 0;
        for (CDVDControlBar* bar : m_pBars)
            if (bar)
                bar->ShowSpeed(step);
        break;
    }
    case DVDVN_OUTOFRANGE:
        ShowInvalidInput();
        break;
    case DVDVN_CONFIRMED:
        ClickDvdButton(MSC_VIDEOCONTROLS);
        break;
    case DVDVN_PLAYMODE: {
        // Title repeat shows the title symbol, chapter repeat the chapter
        // symbol; anything else neither.
        const BOOL title = dvd && dvd->IsPlayMode(SPM_REPEATFOLDER) && FindIndicator(7) >= 0;
        const BOOL chapter = dvd && dvd->IsPlayMode(SPM_REPEATONE) && FindIndicator(6) >= 0;
        SetIndicator(6, FALSE);
        SetIndicator(7, FALSE);
        if (title || chapter)
            SetIndicator(title ? 7 : 6, TRUE);
        for (CDVDControlBar* bar : m_pBars)
            if (bar)
                bar->ShowRepeat(title ? 1 : chapter ? 0 : -1);
        // The play mode is handled here in full; the base class never sees it.
        return 0;
    }
    default:
        break;
    }
    // Other notices, and the ones handled above, go on to the base class as model notices.
    return CDVDDiscSheet::ActionIsInvoked(MODELID_DVD, kind, param);
}

int CDVDVideoSheet::OnSourceKey(int code, int kind)
{
    CDVDModel* dvd = Dvd();
    // The cursor and number pads take the remote's cursor and enter keys
    // while their page shows.
    const int page = GetActivePageId();
    const BOOL padShown = page == DVDV_PAGECURSOR || page == DVDV_PAGEENTRY;
    switch (code) {
    case FID_EXT_SEEKUPHELD:
    case KEY_REMOTE_RIGHTUPHELD:
        // Each handled code returns 0 whatever its kind, so a kind that is not a press is
        // swallowed rather than passed on.
        if (IsDvdRemotePress(kind))
            ClickDvdButton(BTN_NEXT);
        return 0;
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        if (IsDvdRemotePress(kind))
            ClickDvdButton(BTN_PREV);
        return 0;
    case KEY_REMOTE_LEFTUPHELD:
        if (IsDvdRemotePress(kind))
            ClickDvdButton(BTN_LEFTUP);
        return 0;
    case KEY_REMOTE_LEFTDOWNHELD:
        if (IsDvdRemotePress(kind))
            ClickDvdButton(BTN_LEFTDOWN);
        return 0;
    case KEY_REMOTE_MENUHELD:
        if (IsDvdRemotePress(kind))
            Send(Op(DvdOperation::RootMenu), 0);
        return 0;
    case KEY_REMOTE_TITLEHELD:
        if (IsDvdRemotePress(kind))
            Send(Op(DvdOperation::TitleMenu), 0);
        return 0;
    case FID_EXT_ROWUP:
    case FID_EXT_ROWDOWN:
    case FID_EXT_LEFT:
    case FID_EXT_RIGHT:
    case FID_EXT_ENTER: {
        if (!IsDvdRemotePress(kind) || padShown)
            return 0;
        // The key picks the deck's cursor value: row up 2, row down 3, left 0, right 1, enter 4.
        const int cursor = code == FID_EXT_ROWUP ? kCursorUp
            : code == FID_EXT_ROWDOWN            ? kCursorDown
            : code == FID_EXT_LEFT               ? kCursorLeft
            : code == FID_EXT_RIGHT              ? kCursorRight
                                                 : kDvdVideoCursorSelect;
        Send(Op(DvdOperation::SelectKey), cursor);
        // A select also clicks the video controls, as the deck's DVDVN_CONFIRMED notice does.
        if (cursor == kDvdVideoCursorSelect)
            ClickDvdButton(MSC_VIDEOCONTROLS);
        return 0;
    }
    case KEY_REMOTE_PLAYPAUSEHELD:
        // Acts on a short press only: a state in kDvdVideoPlayStates clicks pause, and any other
        // state clicks play and pause.
        if (kind == AEV_SHORTPRESS && dvd) {
            const int state = dvd->GetPlayState();
            BOOL playing = FALSE;
            for (int s : kDvdVideoPlayStates)
                playing = playing || s == state;
            ClickDvdButton(playing ? BTN_PAUSE : BTN_PLAYPAUSE);
        }
        return 0;
    case KEY_REMOTE_AUDIOHELD:
        if (IsDvdRemotePress(kind))
            StreamButton(TRUE);
        return 0;
    case KEY_REMOTE_SUBTITLEHELD:
        if (IsDvdRemotePress(kind))
            StreamButton(FALSE);
        return 0;
    case KEY_REMOTE_ANGLEHELD:
        // The angle key acts on a short press only.
        if (kind == AEV_SHORTPRESS)
            Send(Op(DvdOperation::Angle), 0);
        return 0;
    default:
        // -1 means this is not a source key, so ActionIsInvoked tries the next handler.
        return -1;
    }
}

int CDVDVideoSheet::OnPageButton(int code)
{
    switch (code) {
    case DVDV_SECONDPAGE:
    case DVDV_BACKTOSECOND:
        // Both codes show the page that holds the second control bar.
        ShowPage(DVDV_PAGEREPEAT);
        return 0;
    case DVDV_CURSORPAGE:
        ShowPage(DVDV_PAGECURSOR);
        return 0;
    case DVDV_ENTRYPAGE:
        ShowPage(DVDV_PAGEENTRY);
        return 0;
    case DVDV_TITLEMENU:
        Send(Op(DvdOperation::TitleMenu), 0);
        return 0;
    case DVDV_ROOTMENU:
        Send(Op(DvdOperation::RootMenu), 0);
        return 0;
    case DVDV_SUBTITLE:
        StreamButton(FALSE);
        return 0;
    case DVDV_AUDIO:
        StreamButton(TRUE);
        return 0;
    case DVDV_ANGLE:
        Send(Op(DvdOperation::Angle), 0);
        return 0;
    case DVDV_INFO:
    case FID_EXT_REMOTEPBC:
        // The mode is set before Times is sent, so that the next DVDVN_DISCINFO notice toggles the
        // info popup.
        m_nPopupMode = POPUP_INFO;
        Send(Op(DvdOperation::Times), 0);
        return 0;
    case DVDV_RETURN:
    case FID_EXT_REMOTERETURN:
        Send(Op(DvdOperation::Return), 0);
        ShowPageB();
        return 0;
    case DVDV_BACK:
    case DVDV_CURSORBACK:
        ShowPageB();
        // Back also shows the control bar that GivePictureBack hid.
        ShowControlBar();
        return 0;
    case DVDC_CAPTURE:
        StartCapture();
        return 0;
    case DVDV_SHOWALL:
        ShowControlBar();
        return 0;
    default:
        return -1;
    }
}

int CDVDVideoSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    // Model notices are tried first and never reach the key and button handlers.
    if (dvd && code == MODELID_DVD)
        return OnDeckNotice(kind, param);
    if (const int key = OnSourceKey(code, kind); key >= 0)
        return key;
    // On the cursor or entry page the click ends here; on other pages it goes on to the handlers
    // below.
    if (code == MSC_VIDEOCONTROLS && GivePictureBack())
        return 0;
    if (const int button = OnPageButton(code); button >= 0)
        return button;
    // A track button is handled and still passed to the base class.
    if (OnDvdTrackButton(dvd, code))
        return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
    switch (code) {
    case BTN_PLAYPAUSE:
    case BTN_PAUSE:
        // A touch reaches the page pressed, then clicked: the key acts at
        // the click only, so that a search the press ended is not taken at
        // the click for a play to pause.
        if (kind != AEV_CLICK)
            break;
        // During a search, play or pause returns to normal speed instead.
        if (dvd && dvd->GetBridgeStatus(Status(DvdInfo::Search), 0) > 0) {
            Send(Op(DvdOperation::FastSearch), static_cast<int>(devices::DvdSearch::Normal));
            return 0;
        }
        // With the root menu on, play or pause selects the menu's cursor item.
        if (dvd && dvd->GetBridgeStatus(Status(DvdInfo::RootMenu), 0) > 0) {
            Send(Op(DvdOperation::SelectKey), kDvdVideoCursorSelect);
            return 0;
        }
        // Otherwise the tap restarts the pages' idle time, and the key goes on to the base class.
        ClickDvdButton(DVDV_TAP);
        break;
    default:
        break;
    }
    return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
}
