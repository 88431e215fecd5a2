/*
 * Holds the disc sheets for VCD, audio CD, data-disc music, movies and photos, each over the DVD
 * model that Dvd() returns. BuildChildren adds a sheet's pages and picks the first page to show.
 * ActionIsInvoked sends model notices (code MODELID_DVD) to the sheet's notice handler, then gives
 * remote keys to OnSourceKey, where a result of 0 or more ends the handling. Touch buttons come
 * next, and anything left goes to CDVDDiscSheet::ActionIsInvoked. CDVDTimedSheet shares the
 * elapsed-time text and the meter start and stop. Play-mode changes run in a fixed order: a
 * running scan stops first, then any clashing random or repeat mode ends, with a blocking Sleep
 * after each request.
 */
#include "Source/screens/media/dvd/DVDDiscPages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Source/base/ShellQuery.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDCDPanels.h"
#include "Source/screens/media/dvd/DVDDiscCodes.h"
#include "Source/screens/media/dvd/DVDMultiPanels.h"
#include "Source/screens/media/dvd/DVDTitleListSheet.h"
#include "Source/screens/media/dvd/DVDVCDPanels.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/AudioWidgetCodes.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Clock.h"

#include <new>
#include <string>

namespace {

// Each table below holds {code, value} pairs and ends with the {0, 0} row, and each goes to a
// CDVDDiscSheet constructor. P stands for AEV_DEFAULT in the second column.
constexpr int P = AEV_DEFAULT;
// The buttons of the VCD, CD and data-disc pages that only they have.
constexpr int kCdPlayPage = IXPAGE_A_FIRST;
constexpr int kCdEntryPage = IXPAGE_A_FIRST + 1;
constexpr int kInfoPage = IXPAGE_A_FIRST + 2;
// The list page uses the C range. CheckKeepAlive tests this same id, IXPAGE_C_FIRST, for its
// hidden flag.
constexpr int kListPage = IXPAGE_C_FIRST;
// The deck's codes the data-disc pages use beside the common ones.
constexpr int kOpenList = 78;    // command: the deck opens the disc's file list
constexpr int kFileNames = 90;   // command: the names of the file that plays; notice: they came
constexpr int kDeckNumber = 100; // notice: the deck's number changed
constexpr int kVideoSetup = 113; // command: sent before the file list on the movie page
constexpr int kScan = 84;        // status and command: the scan
// RequestMode sleeps this long after each play-mode request, so the user-interface thread blocks
// for 500 ms per change.
constexpr int kModeWaitMs = 500;
// Status and command 69: the deck holds the file (word 0 is 2 then) and
// plays it on at command 69 with 1.
constexpr int kHeldStatus = 69;
constexpr int kDvdDiscHeld = 2;
// The movie page's list button sleeps this long after each of its two deck commands.
constexpr int kListWaitMs = 100;
// The navigation program's map in front.
constexpr int kNaviInFront = 1;

// The VCD sheet's table. OnSourceKey treats the span from KEY_REMOTE_ZOOMHELD to
// KEY_REMOTE_ANGLEHELD as one numeric range and sends code - KEY_REMOTE_ZOOMHELD, so the order of
// those codes matters.
constexpr int kVcdHeard[][2] = {
    {DVDD_PBC, P},
    {DVDV_RETURN, P},
    {DVDV_BACK, P},
    {DVDV_BACKTOSECOND, P},
    {DVDD_NUMBERPAGE, P},
    {BTN_REPEAT, P},
    {BTN_LEFTDOWN, P},
    {BTN_LEFTUP, P},
    {DVDC_CAPTURE, P},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_LEFTDOWNHELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_RIGHTDOWNHELD, 0},
    {FID_EXT_LEFT, 0},
    {FID_EXT_RIGHT, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {FID_EXT_REMOTEPBC, P},
    {KEY_REMOTE_PLAYPAUSEHELD, 0},
    {KEY_REMOTE_ZOOMHELD, 0},
    {KEY_REMOTE_DISPLAYHELD, 0},
    {KEY_REMOTE_SEARCHHELD, 0},
    {KEY_REMOTE_RANDOMHELD, 0},
    {KEY_REMOTE_MENUHELD, 0},
    {KEY_REMOTE_ABREPEATHELD, 0},
    {KEY_REMOTE_TITLEHELD, 0},
    {KEY_REMOTE_AUDIOHELD, 0},
    {KEY_REMOTE_SUBTITLEHELD, 0},
    {KEY_REMOTE_ANGLEHELD, 0},
    {FID_EXT_ENTER, 0},
    {FID_EXT_REPEATKEY, 0},
    {FID_EXT_REMOTERETURN, P},
    {0, 0},
};

// The audio CD sheet's table.
constexpr int kCdHeard[][2] = {
    {DVDV_ENTRYPAGE, P},
    {DVDV_BACK, P},
    {BTN_REPEAT, P},
    {BTN_RANDOM, P},
    {FID_EXT_DVDSCAN, P},
    {BTN_LEFTDOWN, P},
    {BTN_LEFTUP, P},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_LEFTDOWNHELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_RIGHTDOWNHELD, 0},
    {FID_EXT_LEFT, 0},
    {FID_EXT_RIGHT, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {KEY_REMOTE_PLAYPAUSEHELD, 0},
    {KEY_REMOTE_RANDOMHELD, 0},
    {FID_EXT_SCANKEY, 0},
    {FID_EXT_REPEATKEY, 0},
    {0, 0},
};

// The data-disc music sheet's table. On this page FID_EXT_REMOTEPBC asks for the file names and
// has nothing to do with PBC.
constexpr int kMusicHeard[][2] = {
    {DMP_REPEAT, P},
    {DMP_RANDOM, P},
    {BTN_NAVI, P},
    {BTN_LEFTDOWN, P},
    {BTN_LEFTUP, P},
    {FID_EXT_DVDSCAN, P},
    {DVDV_INFO, P},
    {DVDV_BACK, P},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_LEFTDOWNHELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_RIGHTDOWNHELD, 0},
    {FID_EXT_LEFT, 0},
    {FID_EXT_RIGHT, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {KEY_REMOTE_PLAYPAUSEHELD, 0},
    {KEY_REMOTE_RANDOMHELD, 0},
    {FID_EXT_SCANKEY, 0},
    {FID_EXT_REPEATKEY, 0},
    {FID_EXT_REMOTEPBC, P},
    {0, 0},
};

// The data-disc movie sheet's table.
constexpr int kDvdDiscVideoHeard[][2] = {
    {DMP_REPEAT, P},
    {DMP_RANDOM, P},
    {BTN_NAVI, P},
    {BTN_LEFTDOWN, P},
    {BTN_LEFTUP, P},
    {DVDC_CAPTURE, P},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_LEFTDOWNHELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_RIGHTDOWNHELD, 0},
    {FID_EXT_LEFT, 0},
    {FID_EXT_RIGHT, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {KEY_REMOTE_PLAYPAUSEHELD, 0},
    {KEY_REMOTE_RANDOMHELD, 0},
    {FID_EXT_SCANKEY, 0},
    {FID_EXT_REPEATKEY, 0},
    {0, 0},
};

// The photo sheet hears only the four held seek keys, and its ActionIsInvoked passes them to
// DvdTrackKey.
constexpr int kPhotoHeard[][2] = {
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_RIGHTDOWNHELD, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {0, 0},
};

// The deck's commands and states of the VCD and CD pages.
constexpr int kPbcCommand = static_cast<int>(devices::DvdOperation::Pbc);
constexpr int kPbcStatus = static_cast<int>(devices::DvdInfo::Pbc);
constexpr int kPbcNotice = static_cast<int>(devices::DvdReport::HighlightMode);
constexpr int kDvdDiscDigitCommand = static_cast<int>(devices::DvdOperation::RawControl);
constexpr int kDvdDiscCursorCommand = static_cast<int>(devices::DvdOperation::SelectKey);
constexpr int kDvdDiscCursorSelect = 4;
constexpr int kSearchCommand = static_cast<int>(devices::DvdOperation::FastSearch);
constexpr int kDvdDiscSearchStatus = static_cast<int>(devices::DvdInfo::Search);
constexpr int kScanCommand = static_cast<int>(devices::DvdOperation::Scan);
constexpr int kScanStatus = static_cast<int>(devices::DvdInfo::Scan);
constexpr int kScanNotice = static_cast<int>(devices::DvdReport::Scan);
constexpr int kElapsedNotice = static_cast<int>(devices::DvdReport::ElapsedChanged);
// On this random-order notice, TimedNotice sets indicator 10 from SPM_RANDOMFOLDER.
constexpr int kOrderNotice = AUXN_PLAYMODEB;

// In TimedNotice, the playing notice starts the meter, and the paused and stopped notices stop it.
constexpr int kDeckPlayingNotice = static_cast<int>(devices::DvdReport::Playing);
constexpr int kDeckPausedNotice = static_cast<int>(devices::DvdReport::Paused);
constexpr int kDeckStoppedNotice = static_cast<int>(devices::DvdReport::Stopped);
// The deck's play states of a playing disc (the remote's play key pauses).
constexpr int kPlayStates[] = {16, 32, 52};

// Decides whether the remote's play key becomes BTN_PAUSE or BTN_PLAYPAUSE. A null model reads as
// state 0, which is not in kPlayStates, so the result is FALSE.
BOOL IsDeckPlaying(CDVDModel* dvd)
{
    const int state = dvd ? dvd->GetPlayState() : 0;
    for (int s : kPlayStates)
        if (s == state)
            return TRUE;
    return FALSE;
}

// Repeat one on, or off when it is on.
void ToggleRepeatOne(CDVDModel* dvd)
{
    // No wait follows either request, unlike RequestMode. A null model does nothing.
    if (dvd && dvd->IsPlayMode(SPM_REPEATONE))
        dvd->RequestPlayMode25();
    else if (dvd)
        dvd->RequestPlayMode27();
}

// The page a data disc opens on: its file list while the deck asks for it
// first or (mixedList) the disc holds mixed files, else its first page.
void ShowFirstPage(CDVDDiscSheet* sheet, CDVDModel* dvd, IxView* first, IxView* list, BOOL mixedList = FALSE)
{
    // The music sheet passes mixedList TRUE, so a disc whose DiscStatus(1) is DTL_MIXEDDISC opens
    // on its list. The movie and photo sheets pass FALSE, so for them only a DTL_LISTREQUEST
    // status of 1 leads to the list.
    const BOOL listFirst
        = dvd && (dvd->GetBridgeStatus(DTL_LISTREQUEST, 0) == 1 || (mixedList && dvd->DiscStatus(1) == DTL_MIXEDDISC));
    // If the list page failed to build, the first page is used. If both are null, no page is made
    // active.
    IxView* shown = list && listFirst ? list : first;
    if (shown)
        sheet->SetActivePage(shown, 0, 0);
}

// A null model drops the command with no error.
void Send(CDVDModel* dvd, int command, LPARAM value)
{
    if (dvd)
        dvd->SendCommand(command, value);
}

// A play mode asked of the deck, then the wait it needs before the next.
void RequestMode(CDVDModel* dvd, int mode)
{
    // Has no null check, and every caller tests the model first.
    dvd->RequestPlayMode(mode);
    Sleep(kModeWaitMs);
}

// A scan running stops before any other change.
void StopScan(CDVDModel* dvd)
{
    // The data-disc pages use this version. It reads and sends the deck code kScan and does not
    // wait afterwards. The CD sheet has its own StopScan over the bridge's scan codes.
    if (dvd && dvd->GetBridgeStatus(kScan, 0) != 0)
        dvd->SendCommand(kScan, 0);
}

// Random on turns random off; else repeat goes first, then random comes.
void ToggleRandom(CDVDModel* dvd)
{
    if (!dvd)
        return;
    if (dvd->IsPlayMode(SPM_RANDOMFOLDER)) {
        dvd->RequestPlayMode31();
        return;
    }
    // Example: with repeat one on and random off, the repeat-folder request comes first and its
    // 500 ms wait runs, then RequestPlayMode30.
    if (dvd->IsPlayMode(SPM_REPEATONE))
        RequestMode(dvd, SPM_REPEATFOLDER);
    dvd->RequestPlayMode30();
}

// Repeat one toggles between on and off (off: the mode given); random
// goes first.
void ToggleRepeat(CDVDModel* dvd, int off)
{
    if (!dvd)
        return;
    // Random is switched to SPM_ORDERNONE, with the wait, before repeat changes.
    if (dvd->IsPlayMode(SPM_RANDOMFOLDER))
        RequestMode(dvd, SPM_ORDERNONE);
    if (dvd->IsPlayMode(SPM_REPEATONE))
        dvd->RequestPlayMode(off);
    else
        dvd->RequestPlayMode27();
}

// The deck's number in the top bar of the page shown.
void ShowDeckNumber(CDVDDiscSheet* sheet, CDVDModel* dvd)
{
    // With no active page, nothing is written.
    if (IxElement* page = sheet->GetActivePage())
        SetChildText(page, DMP_DECKNUMBER, CMultiInfoBar::DeckNumberText(dvd), TRUE);
}

// The remote's keys of the audio CD and the data discs' music: scan,
// repeat (on the play page), play or pause, the track and search keys as
// the buttons' clicks. -1 when the key is none of them.
int AudioDiscKey(int code, int kind, BOOL playPage, CDVDModel* dvd)
{
    // The three keys below always return 0, so the key is used up even when its kind does nothing.
    // Example: a long press of FID_EXT_SCANKEY returns 0 without a click.
    const BOOL press = IsDvdRemotePress(kind);
    switch (code) {
    case FID_EXT_SCANKEY:
        if (kind == AEV_SHORTPRESS)
            ClickDvdButton(FID_EXT_DVDSCAN);
        return 0;
    case FID_EXT_REPEATKEY:
        if (press && playPage)
            ClickDvdButton(BTN_REPEAT);
        return 0;
    case KEY_REMOTE_PLAYPAUSEHELD:
        if (kind == AEV_SHORTPRESS)
            ClickDvdButton(IsDeckPlaying(dvd) ? BTN_PAUSE : BTN_PLAYPAUSE);
        return 0;
    default:
        // Every other code goes to DvdTrackKey.
        return DvdTrackKey(code, kind);
    }
}

} // namespace

// Indicator 6 is the repeat-one icon that OnDeckNotice turns on and off.
CDVDVCDSheet::CDVDVCDSheet() : CDVDDiscSheet(DVDP_VCD, kVcdHeard, kVideoOffMs)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
}

void CDVDVCDSheet::BuildChildren()
{
    CDVDModel* dvd = Dvd();
    // m_pBars keeps both control bars so that the search speed and repeat notices reach each one.
    // A failed allocation leaves a null slot, which the loops skip.
    auto* play = new (std::nothrow) CVCDControlPanel(dvd);
    auto* second = new (std::nothrow) CVCDControlPanel2(dvd);
    m_pBars[0] = play;
    m_pBars[1] = second;
    IxView* first = AddVideoPage(DVDV_PAGEPLAY, play);
    AddVideoPage(DVDV_PAGEREPEAT, second);
    AddVideoPage(DVDV_PAGECURSOR, new (std::nothrow) CVCDNumberPanel(dvd));
    // The play page opens first. If it could not be added, no page is made active.
    if (first)
        SetActivePage(first, 0, 0);
}

int CDVDVCDSheet::OnDeckNotice(int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    switch (kind) {
    // When PBC is on, the PBC notice shows the repeat page, otherwise ShowPageB.
    case kPbcNotice:
        if (dvd && dvd->GetBridgeStatus(kPbcStatus, 0) != 0)
            ShowPage(DVDV_PAGEREPEAT);
        else
            ShowPageB();
        break;
    case DVDVN_SEARCH: {
        // The same search step goes to both bars, and 0 is used without a model.
        const int step = dvd ? dvd->GetBridgeStatus(kDvdDiscSearchStatus, 0) : 0;
        for (CDVDControlBar* bar : m_pBars)
            if (bar)
                bar->ShowSpeed(step);
        break;
    }
    case DVDVN_PLAYMODE: {
        // The indicator goes on only when repeat one is set and indicator 6 is registered. The
        // bars get 0 for on and -1 for off, and the notice stops here without reaching the base.
        const BOOL one = dvd && dvd->IsPlayMode(SPM_REPEATONE) && FindIndicator(6) >= 0;
        SetIndicator(6, one);
        for (CDVDControlBar* bar : m_pBars)
            if (bar)
                bar->ShowRepeat(one ? 0 : -1);
        return 0;
    }
    default:
        break;
    }
    // The PBC and search notices, and every kind not listed, also reach the base as model notices.
    return CDVDDiscSheet::ActionIsInvoked(MODELID_DVD, kind, param);
}

int CDVDVCDSheet::OnSourceKey(int code, int kind)
{
    const BOOL press = IsDvdRemotePress(kind);
    // Example: KEY_REMOTE_ZOOMHELD + 3 sends digit 3 on a press. The two end codes send only on a
    // short press. The row always returns 1, so nothing further sees it.
    if (code >= KEY_REMOTE_ZOOMHELD && code <= KEY_REMOTE_ANGLEHELD) {
        // The ends of the row only short; the digits go to the deck as
        // they come and no further.
        const BOOL end = code == KEY_REMOTE_ZOOMHELD || code == KEY_REMOTE_ANGLEHELD;
        if (end ? kind == AEV_SHORTPRESS : press)
            Send(Dvd(), kDvdDiscDigitCommand, code - KEY_REMOTE_ZOOMHELD);
        return 1;
    }
    switch (code) {
    case FID_EXT_ENTER:
        // Enter sends the cursor command with the select value.
        if (press)
            Send(Dvd(), kDvdDiscCursorCommand, kDvdDiscCursorSelect);
        return 1;
    case KEY_REMOTE_PLAYPAUSEHELD:
        if (kind == AEV_SHORTPRESS)
            ClickDvdButton(IsDeckPlaying(Dvd()) ? BTN_PAUSE : BTN_PLAYPAUSE);
        return 0;
    case FID_EXT_REPEATKEY:
        if (kind == AEV_SHORTPRESS)
            ToggleRepeatOne(Dvd());
        return 0;
    default:
        return DvdTrackKey(code, kind);
    }
}

int CDVDVCDSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    // Model notices are handled first, so a key code that equals MODELID_DVD never reaches
    // OnSourceKey.
    if (dvd && code == MODELID_DVD)
        return OnDeckNotice(kind, param);
    // A result of 0 or more from OnSourceKey ends the handling: 1 for the digits and Enter, 0 for
    // the play and repeat keys, and otherwise DvdTrackKey's result.
    if (const int key = OnSourceKey(code, kind); key >= 0)
        return key;
    // Track buttons that OnDvdTrackButton accepts skip the switch below and go straight to the
    // base.
    if (OnDvdTrackButton(dvd, code))
        return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
    switch (code) {
    case BTN_PLAYPAUSE:
    case BTN_PAUSE:
        // Acts at the touch's click, not at its press (as the video page).
        if (kind != AEV_CLICK)
            break;
        // While a search runs, play and pause bring normal speed back and go no further.
        if (dvd && dvd->GetBridgeStatus(kDvdDiscSearchStatus, 0) > 0) {
            Send(Dvd(), kSearchCommand, static_cast<int>(devices::DvdSearch::Normal));
            return 0;
        }
        // Otherwise DVDV_TAP is clicked, and the base then handles the play or pause.
        ClickDvdButton(DVDV_TAP);
        break;
    case BTN_REPEAT:
        // Only the AEV_DEFAULT kind toggles repeat. Other kinds fall through to the base.
        if (kind == AEV_DEFAULT) {
            ToggleRepeatOne(dvd);
            return 1;
        }
        break;
    case DVDV_RETURN:
    case FID_EXT_REMOTERETURN:
        Send(Dvd(), static_cast<int>(devices::DvdOperation::Return), 0);
        return 1;
    case DVDD_PBC:
    case FID_EXT_REMOTEPBC:
        Send(Dvd(), kPbcCommand, 0);
        return 1;
    case DVDD_NUMBERPAGE:
        ShowPage(DVDV_PAGECURSOR);
        return 1;
    case DVDV_BACK:
        // Back from the PBC page ends PBC first.
        if (dvd && dvd->GetBridgeStatus(kPbcStatus, 0) != 0)
            Send(Dvd(), kPbcCommand, 0);
        ShowPageB();
        return 1;
    case DVDV_BACKTOSECOND:
        ShowPage(DVDV_PAGEREPEAT);
        return 1;
    case DVDC_CAPTURE:
        StartCapture();
        return 1;
    default:
        break;
    }
    return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
}

// The CD page has no video.
CDVDTimedSheet::CDVDTimedSheet(int id, const int (*heard)[2], int videoOffMs, BOOL meter)
    : CDVDDiscSheet(id, heard, videoOffMs), m_bMeter(meter)
{
}

// The meter starts at attach only on sheets built with a meter and only once the model has
// started.
void CDVDTimedSheet::Attached()
{
    // The time the model holds, none before the deck has told one: the
    // bar's text is only a stand-in until then.
    ShowElapsed();
    if (CDVDModel* dvd = Dvd(); m_bMeter && dvd && dvd->IsStarted())
        PushGlobalAction(ACMD_METERSTART, AEV_DEFAULT, 0);
}

// Returns whether a time was known. Example: GetLength() of 0 with position 30 gives FALSE, and
// the unformatted text replaces the time. A missing model reads as position -1.
BOOL CDVDTimedSheet::ShowElapsed()
{
    CDVDModel* dvd = Dvd();
    const int position = dvd ? dvd->GetPlayPosition() : -1;
    IxString text;
    const BOOL known = dvd && dvd->GetLength() >= 1 && position >= 0;
    if (known)
        FormatTimeText(m_strPositionPattern.Text(), static_cast<DWORD>(position), text);
    SetChildText(this, DVDD_TIME, text, TRUE);
    return known;
}

// The base's timers are killed first, then the meter stops on metered sheets.
void CDVDTimedSheet::KillPageTimers()
{
    CDVDDiscSheet::KillPageTimers();
    if (m_bMeter)
        PushGlobalAction(ACMD_METERSTOP, AEV_DEFAULT, 0);
}

// Returns -1 for kinds it does not handle, so each caller can go on. The two indicator notices
// return 0 without reaching the base. Every other handled kind ends in the base's result.
int CDVDTimedSheet::TimedNotice(int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    switch (kind) {
    case kElapsedNotice:
        if (ShowElapsed() && m_bMeter)
            PushGlobalAction(ACMD_METERSTART, AEV_DEFAULT, 0);
        break;
    case kScanNotice:
        ShowScan(dvd && dvd->GetBridgeStatus(kScanStatus, 0) != 0);
        break;
    case DVDVN_SEARCH:
        ShowSpeed(dvd ? dvd->GetBridgeStatus(kDvdDiscSearchStatus, 0) : 0);
        break;
    case DVDVN_PLAYMODE:
        // Indicator 6 follows repeat one and lights only when it is registered.
        SetIndicator(6, dvd && dvd->IsPlayMode(SPM_REPEATONE) && FindIndicator(6) >= 0);
        return 0;
    case kOrderNotice:
        SetIndicator(10, dvd && dvd->IsPlayMode(SPM_RANDOMFOLDER) && FindIndicator(10) >= 0);
        return 0;
    case AUXN_POSITION:
        // The model's position moves on without the deck's elapsed report
        // (the last reading as the deck pauses): the bar's time follows it,
        // as the panel's does.
        ShowElapsed();
        [[fallthrough]];
    case AUXN_PLAYING:
    case kDeckPlayingNotice:
        // The position and playing notices keep the meter running.
        if (m_bMeter)
            PushGlobalAction(ACMD_METERSTART, AEV_DEFAULT, 0);
        break;
    case AUXN_PAUSED:
    case kDeckPausedNotice:
    case kDeckStoppedNotice:
        if (m_bMeter)
            PushGlobalAction(ACMD_METERSTOP, AEV_DEFAULT, 0);
        break;
    default:
        return -1;
    }
    return CDVDDiscSheet::ActionIsInvoked(MODELID_DVD, kind, param);
}

// The CD sheet has no video-off time, and its meter is on. Indicators 6 and 10 use variants 0 and
// 1 of the repeat icon.
CDVDCDSheet::CDVDCDSheet() : CDVDTimedSheet(DVDP_CD, kCdHeard, 0, TRUE)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
    AddIconIndicator(10, DVDV_REPEATICON, 1, 0);
}

void CDVDCDSheet::BuildChildren()
{
    CDVDModel* dvd = Dvd();
    // m_pPanel is kept for ShowScan and ShowSpeed. Both check it for null.
    m_pPanel = new (std::nothrow) CCDControlPanel(dvd);
    IxView* first = AddPlainPage(kCdPlayPage);
    // Each page's panel fills the whole sheet.
    PlaceMediaElement(first, m_pPanel, 0, MediaBox(0, 0, Width(), Height()));
    PlaceMediaElement(AddPlainPage(kCdEntryPage), new (std::nothrow) CCDTrackEntryPanel(dvd), 0,
                      MediaBox(0, 0, Width(), Height()));
    if (first)
        SetActivePage(first, 0, 0);
}

void CDVDCDSheet::ShowScan(BOOL on)
{
    if (m_pPanel)
        m_pPanel->ShowScan(on);
}

void CDVDCDSheet::ShowSpeed(int step)
{
    if (m_pPanel)
        m_pPanel->ShowSpeed(step);
}

// Does nothing unless a scan runs. Otherwise it sends the scan command, clears the panel's scan
// mark and waits kModeGapMs, so that the next deck request comes after the scan has ended.
void CDVDCDSheet::StopScan()
{
    CDVDModel* dvd = Dvd();
    if (!dvd || dvd->GetBridgeStatus(kScanStatus, 0) == 0)
        return;
    Send(Dvd(), kScanCommand, 0);
    if (m_pPanel)
        m_pPanel->ShowScan(FALSE);
    Sleep(kModeGapMs);
}

// Ends random only when it is set, then waits kModeGapMs.
void CDVDCDSheet::EndRandom()
{
    CDVDModel* dvd = Dvd();
    if (!dvd || !dvd->IsPlayMode(SPM_RANDOMFOLDER))
        return;
    dvd->RequestPlayMode31();
    Sleep(kModeGapMs);
}

// Ends repeat one only when it is set, then waits kModeGapMs.
void CDVDCDSheet::EndRepeatOne()
{
    CDVDModel* dvd = Dvd();
    if (!dvd || !dvd->IsPlayMode(SPM_REPEATONE))
        return;
    dvd->RequestPlayMode25();
    Sleep(kModeGapMs);
}

int CDVDCDSheet::OnDeckNotice(int kind, LPARAM param)
{
    switch (kind) {
    // The out-of-range and confirmed notices get their own handling, then reach the base.
    // TimedNotice handles every other kind.
    case DVDVN_OUTOFRANGE:
        ShowInvalidInput();
        break;
    case DVDVN_CONFIRMED:
        ClickDvdButton(MSC_VIDEOCONTROLS);
        break;
    default:
        if (const int r = TimedNotice(kind, param); r >= 0)
            return r;
        break;
    }
    return CDVDDiscSheet::ActionIsInvoked(MODELID_DVD, kind, param);
}

int CDVDCDSheet::OnSourceKey(int code, int kind)
{
    // The remote's random key clicks BTN_RANDOM only on a press while the play page shows, and it
    // is always used up.
    if (code == KEY_REMOTE_RANDOMHELD) {
        if (IsDvdRemotePress(kind) && GetActivePageId() == kCdPlayPage)
            ClickDvdButton(BTN_RANDOM);
        return 0;
    }
    return AudioDiscKey(code, kind, GetActivePageId() == kCdPlayPage, Dvd());
}

int CDVDCDSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    if (dvd && code == MODELID_DVD)
        return OnDeckNotice(kind, param);
    if (const int key = OnSourceKey(code, kind); key >= 0)
        return key;
    switch (code) {
    case BTN_PLAYPAUSE:
    case BTN_PAUSE:
        // Acts at the touch's click, not at its press (as the video page).
        if (kind != AEV_CLICK)
            break;
        // The scan stops before the search check. A plain play or pause then goes on to the base.
        StopScan();
        if (dvd && dvd->GetBridgeStatus(kDvdDiscSearchStatus, 0) > 0) {
            Send(Dvd(), kSearchCommand, static_cast<int>(devices::DvdSearch::Normal));
            return 0;
        }
        break;
    case BTN_PREV:
    case BTN_NEXT:
        // Before the base steps the track, the scan stops and repeat one ends.
        StopScan();
        EndRepeatOne();
        break;
    case BTN_LEFTUP:
    case BTN_LEFTDOWN:
        // The search is sent for every kind of these two buttons, and the base then handles them
        // too.
        StopScan();
        Send(Dvd(), kSearchCommand,
             static_cast<int>(code == BTN_LEFTUP ? devices::DvdSearch::Forward : devices::DvdSearch::Backward));
        break;
    case BTN_REPEAT:
        // Repeat changes in this order: the scan stops, random ends, then repeat one toggles. Each
        // step that acts waits kModeGapMs, except the toggle.
        if (kind != AEV_DEFAULT)
            break;
        StopScan();
        EndRandom();
        ToggleRepeatOne(dvd);
        return 1;
    case BTN_RANDOM:
        if (kind != AEV_DEFAULT)
            break;
        StopScan();
        // Random mirrors repeat: repeat one ends before random toggles.
        EndRepeatOne();
        if (dvd && dvd->IsPlayMode(SPM_RANDOMFOLDER))
            dvd->RequestPlayMode31();
        else if (dvd)
            dvd->RequestPlayMode30();
        return 1;
    case FID_EXT_DVDSCAN:
        // The scan button ends random and repeat one, each with its wait, then sends the scan
        // command and waits again.
        EndRandom();
        EndRepeatOne();
        Send(Dvd(), kScanCommand, 0);
        Sleep(kModeGapMs);
        return 1;
    case DVDV_BACK:
        // Back from the entry page returns to the play page.
        ShowPageA();
        return 1;
    case DVDV_ENTRYPAGE:
        ShowPage(kCdEntryPage);
        return 1;
    default:
        break;
    }
    return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
}

// The music sheet is metered and keeps the video-off time.
CDVDMultiMusicSheet::CDVDMultiMusicSheet() : CDVDTimedSheet(DVDP_MUSIC, kMusicHeard, kVideoOffMs, TRUE)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
    AddIconIndicator(10, DVDV_REPEATICON, 1, 0);
}

void CDVDMultiMusicSheet::BuildChildren()
{
    // It has three pages: the play panel, the file information and the list. Mixed discs open on
    // the list.
    m_pPanel = new (std::nothrow) CMultiMusicPanel(Dvd());
    IxView* first = AddViewPage(kCdPlayPage, m_pPanel);
    AddViewPage(kInfoPage, new (std::nothrow) CMultiFilePanel(Dvd()));
    IxView* list = AddViewPage(kListPage, new (std::nothrow) CDVDTitleListSheet(Dvd()));
    ShowFirstPage(this, Dvd(), first, list, TRUE);
}

void CDVDMultiMusicSheet::ShowScan(BOOL on)
{
    if (m_pPanel)
        m_pPanel->ShowScan(on);
}

void CDVDMultiMusicSheet::ShowSpeed(int step)
{
    if (m_pPanel)
        m_pPanel->ShowSpeed(step);
}

// Each elapsed report re-arms the keep-alive timer and records the deck's elapsed value. When the
// deck is not playing, the timer stays off.
void CDVDMultiMusicSheet::ElapsedIsChanged()
{
    KillElementTimer(this, KeepAliveTimerId());
    CDVDModel* dvd = Dvd();
    if (!dvd || !dvd->IsPlaying())
        return;
    m_nLastElapsed = dvd->GetBridgeStatus(kElapsedStatus, kElapsedPart);
    SetElementTimer(this, KeepAliveTimerId(), m_nKeepAliveMs);
}

int CDVDMultiMusicSheet::OnSourceKey(int code, int kind)
{
    // -1 lets the remote's random key reach the switch below, which toggles random for any kind of
    // the key.
    if (code == KEY_REMOTE_RANDOMHELD)
        return -1;
    return AudioDiscKey(code, kind, GetActivePageId() == kCdPlayPage, Dvd());
}

int CDVDMultiMusicSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    // The file-names notice swaps between the information page and the play page. Every notice
    // then still passes through TimedNotice, and for kinds it does not handle (-1) it goes on to
    // the base.
    if (code == MODELID_DVD) {
        if (kind == kFileNames)
            ShowPage(GetActivePageId() == kInfoPage ? kCdPlayPage : kInfoPage);
        else if (kind == kDeckNumber)
            ShowDeckNumber(this, dvd);
        const int r = TimedNotice(kind, param);
        if (kind == kElapsedNotice)
            ElapsedIsChanged();
        return r >= 0 ? r : CDVDDiscSheet::ActionIsInvoked(code, kind, param);
    }
    if (const int key = OnSourceKey(code, kind); key >= 0)
        return key;
    switch (code) {
    case DMP_LIST:
        // The list button asks the deck for its file list, then the base handles it.
        Send(dvd, kOpenList, 1);
        break;
    case BTN_PLAYPAUSE:
    case BTN_PAUSE:
        // Acts at the touch's click, not at its press (as the video page).
        if (kind != AEV_CLICK)
            break;
        StopScan(dvd);
        if (dvd && dvd->GetBridgeStatus(kDvdDiscSearchStatus, 0) > 0) {
            Send(dvd, kSearchCommand, static_cast<int>(devices::DvdSearch::Normal));
            return 0;
        }
        break;
    case BTN_PREV:
    case BTN_NEXT:
        StopScan(dvd);
        // Repeat one becomes repeat folder, with the wait, so that the base's track step moves on.
        if (dvd && dvd->IsPlayMode(SPM_REPEATONE))
            RequestMode(dvd, SPM_REPEATFOLDER);
        break;
    case BTN_LEFTUP:
    case BTN_LEFTDOWN:
        // Search runs only for the AEV_DEFAULT kind.
        if (kind != AEV_DEFAULT)
            break;
        StopScan(dvd);
        Send(dvd, kSearchCommand,
             static_cast<int>(code == BTN_LEFTUP ? devices::DvdSearch::Forward : devices::DvdSearch::Backward));
        break;
    case DMP_REPEAT:
        if (kind != AEV_DEFAULT)
            break;
        StopScan(dvd);
        // Turning repeat one off falls back to repeat folder.
        ToggleRepeat(dvd, SPM_REPEATFOLDER);
        return 1;
    case DMP_RANDOM:
    case KEY_REMOTE_RANDOMHELD:
        // The touch button needs AEV_DEFAULT, but the remote key acts on any kind.
        if (code == DMP_RANDOM && kind != AEV_DEFAULT)
            break;
        StopScan(dvd);
        ToggleRandom(dvd);
        return 1;
    case DVDV_INFO:
    case FID_EXT_REMOTEPBC:
        // This only asks for the names. The page changes when the deck's kFileNames notice comes
        // back.
        Send(dvd, kFileNames, 0);
        return 1;
    // Before the scan command, repeat one becomes repeat folder and random becomes order none,
    // each followed by its 500 ms wait.
    case DMP_SCAN:
        if (dvd && dvd->IsPlayMode(SPM_REPEATONE))
            RequestMode(dvd, SPM_REPEATFOLDER);
        if (dvd && dvd->IsPlayMode(SPM_RANDOMFOLDER))
            RequestMode(dvd, SPM_ORDERNONE);
        Send(dvd, kScan, 0);
        return 1;
    case DVDV_BACK:
        ShowPage(kCdPlayPage);
        return 1;
    default:
        break;
    }
    return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
}

void CDVDMultiMusicSheet::Paused()
{
    // The keep-alive timer also runs while paused, and CheckKeepAlive returns early until playing
    // resumes.
    SetElementTimer(this, KeepAliveTimerId(), m_nKeepAliveMs);
}

BOOL CDVDMultiMusicSheet::OnPageTimer(UINT_PTR id)
{
    // Other timer ids return FALSE so that other handlers can take them.
    if (id != KeepAliveTimerId())
        return FALSE;
    KillElementTimer(this, KeepAliveTimerId());
    CheckKeepAlive();
    // The timer is killed and re-armed on each firing, so it runs every m_nKeepAliveMs until it is
    // killed.
    SetElementTimer(this, KeepAliveTimerId(), m_nKeepAliveMs);
    return TRUE;
}

void CDVDMultiMusicSheet::KillPageTimers()
{
    CDVDTimedSheet::KillPageTimers();
    KillElementTimer(this, KeepAliveTimerId());
}

void CDVDMultiMusicSheet::CheckKeepAlive()
{
    CDVDModel* dvd = Dvd();
    // Skipped when not playing, when the navigation map is in front, or when the list page is not
    // hidden.
    if (!dvd || !dvd->IsPlaying() || GetNaviState() == kNaviInFront
        || ChildLacksFlags(this, IXPAGE_C_FIRST, IXF_HIDDEN))
        return;
    const int elapsed = dvd->GetBridgeStatus(kElapsedStatus, kElapsedPart);
    // Example: recorded 42 and read 42 means a whole period went by with no progress, so the
    // current track is asked to play again. Reading 43 stores 43.
    if (elapsed == m_nLastElapsed)
        dvd->SendCommand(static_cast<int>(devices::DvdOperation::PlayCurrentTrack), 0);
    else
        m_nLastElapsed = elapsed;
}

// The movie sheet has no meter, so its TimedNotice never pushes a meter action.
CDVDMultiVideoSheet::CDVDMultiVideoSheet() : CDVDTimedSheet(DVDP_MOVIE, kDvdDiscVideoHeard, kVideoOffMs, FALSE)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
    AddIconIndicator(10, DVDV_REPEATICON, 1, 0);
}

void CDVDMultiVideoSheet::BuildChildren()
{
    // It has two pages, the play panel and the list. The list shows first only when the deck asks
    // for it.
    m_pPanel = new (std::nothrow) CMultiVideoPanel(Dvd());
    IxView* first = AddVideoPage(DVDV_PAGEPLAY, m_pPanel);
    IxView* list = AddViewPage(kListPage, new (std::nothrow) CDVDTitleListSheet(Dvd()));
    ShowFirstPage(this, Dvd(), first, list);
}

void CDVDMultiVideoSheet::ShowSpeed(int step)
{
    if (m_pPanel)
        m_pPanel->ShowSpeed(step);
}

int CDVDMultiVideoSheet::OnSourceKey(int code, int kind)
{
    CDVDModel* dvd = Dvd();
    switch (code) {
    case FID_EXT_REPEATKEY:
        // Random goes first, then repeat one toggles.
        if (kind == AEV_SHORTPRESS && dvd) {
            if (dvd->IsPlayMode(SPM_RANDOMFOLDER))
                RequestMode(dvd, SPM_ORDERNONE);
            ToggleRepeatOne(dvd);
        }
        return 0;
    case KEY_REMOTE_PLAYPAUSEHELD:
        if (kind == AEV_SHORTPRESS)
            ClickDvdButton(IsDeckPlaying(dvd) ? BTN_PAUSE : BTN_PLAYPAUSE);
        return 0;
    case FID_EXT_SCANKEY:
        // The scan key is used up and does nothing on this page.
        return 0;
    default:
        return DvdTrackKey(code, kind);
    }
}

int CDVDMultiVideoSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    if (code == MODELID_DVD) {
        if (kind == kDeckNumber)
            ShowDeckNumber(this, dvd);
        // TimedNotice's result goes back as it is. For these four kinds it either reaches the base
        // itself or returns 0.
        if (kind == kElapsedNotice || kind == DVDVN_SEARCH || kind == DVDVN_PLAYMODE || kind == kOrderNotice)
            return TimedNotice(kind, param);
        return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
    }
    if (const int key = OnSourceKey(code, kind); key >= 0)
        return key;
    switch (code) {
    case DMP_LIST: {
        // The order is: the set-up command, a 100 ms wait, the base's handling, the open-list
        // command and another 100 ms wait, which blocks for 200 ms in all. The base's result is
        // returned.
        Send(dvd, kVideoSetup, 1);
        Sleep(kListWaitMs);
        const int r = CDVDDiscSheet::ActionIsInvoked(code, kind, param);
        Send(dvd, kOpenList, 1);
        Sleep(kListWaitMs);
        return r;
    }
    case BTN_PLAYPAUSE:
    case BTN_PAUSE:
        // Acts at the touch's click, not at its press (as the video page).
        if (kind != AEV_CLICK)
            break;
        // As on the other pages, a running search first returns to normal speed.
        if (dvd && dvd->GetBridgeStatus(kDvdDiscSearchStatus, 0) > 0) {
            Send(dvd, kSearchCommand, static_cast<int>(devices::DvdSearch::Normal));
            return 0;
        }
        // A file the deck holds still plays on at its word.
        if (dvd && dvd->GetBridgeStatus(kHeldStatus, 0) == kDvdDiscHeld) {
            Send(dvd, kHeldStatus, 1);
            return 0;
        }
        ClickDvdButton(DVDV_TAP);
        break;
    case BTN_PREV:
    case BTN_NEXT:
        // Repeat one becomes repeat folder before the step, and the tap follows.
        if (dvd && dvd->IsPlayMode(SPM_REPEATONE))
            RequestMode(dvd, SPM_REPEATFOLDER);
        ClickDvdButton(DVDV_TAP);
        break;
    case BTN_LEFTUP:
    case BTN_LEFTDOWN:
        // The search is sent for every kind of these two buttons, and the tap follows.
        Send(dvd, kSearchCommand,
             static_cast<int>(code == BTN_LEFTUP ? devices::DvdSearch::Forward : devices::DvdSearch::Backward));
        ClickDvdButton(DVDV_TAP);
        break;
    case DMP_REPEAT:
        if (kind != AEV_DEFAULT)
            break;
        ToggleRepeat(dvd, SPM_REPEATFOLDER);
        return 1;
    case DMP_RANDOM:
    case KEY_REMOTE_RANDOMHELD:
        if (code == DMP_RANDOM && kind != AEV_DEFAULT)
            break;
        ToggleRandom(dvd);
        return 1;
    case DVDC_CAPTURE:
        StartCapture();
        return 1;
    default:
        break;
    }
    return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
}

// Replaces CDVDTimedSheet::Attached, so the elapsed time first shows at the deck's next elapsed
// notice. At attach, only the deck-mode command is sent before the wait.
void CDVDMultiVideoSheet::Attached()
{
    if (CDVDModel* dvd = Dvd())
        dvd->SendCommand(static_cast<int>(devices::DvdOperation::DeckMode), 0);
    // The deck takes the set-up before the next request.
    Sleep(kSetupWaitMs);
}

// The photo sheet is a plain disc sheet, with no timed behaviour and no indicators.
CDVDMultiPhotoSheet::CDVDMultiPhotoSheet() : CDVDDiscSheet(DVDP_PHOTO, kPhotoHeard, kVideoOffMs) {}

void CDVDMultiPhotoSheet::BuildChildren()
{
    // The list shows first only when the deck asks for it.
    IxView* first = AddVideoPage(DVDV_PAGEPLAY, new (std::nothrow) CMultiPhotoPanel(Dvd()));
    IxView* list = AddViewPage(kListPage, new (std::nothrow) CDVDTitleListSheet(Dvd()));
    ShowFirstPage(this, Dvd(), first, list);
}

int CDVDMultiPhotoSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The remote's track keys step through the photos.
    if (const int key = DvdTrackKey(code, kind); key >= 0)
        return key;
    switch (code) {
    case DMP_LIST: {
        // Here the base handles the list button first, and the deck's open-list command follows
        // with no wait.
        const int r = CDVDDiscSheet::ActionIsInvoked(code, kind, param);
        Send(Dvd(), kOpenList, 1);
        return r;
    }
    case BTN_PREV:
    case BTN_NEXT:
        // The tap comes before the base steps the photo.
        ClickDvdButton(DVDV_TAP);
        break;
    default:
        break;
    }
    return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
}
