#include "Source/screens/media/dvd/DVDDiscPages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ShellQuery.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/dvd/DVDMultiPanels.h"
#include "Source/screens/media/dvd/DVDTitleListSheet.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/SheetCodes.h"
#include "platform/base/Clock.h"

#include <new>
#include <string>

namespace {

constexpr int P = AEV_DEFAULT;
// The buttons of the VCD, CD and data-disc pages that only they have.
constexpr int kVcdMenu = 12614;
constexpr int kVcdNumberPage = 12616;
constexpr int kCdPlayPage = IXPAGE_A_FIRST;
constexpr int kCdEntryPage = IXPAGE_A_FIRST + 1;
constexpr int kInfoPage = IXPAGE_A_FIRST + 2;
constexpr int kListPage = IXPAGE_C_FIRST;
// The deck's codes the data-disc pages use beside the common ones.
constexpr int kOpenList = 78;    // command: the deck opens the disc's file list
constexpr int kFileNames = 90;   // command: the names of the file that plays; notice: they came
constexpr int kDeckNumber = 100; // notice: the deck's number changed
constexpr int kVideoSetup = 113; // command: sent before the file list on the movie page
constexpr int kScan = 84;        // status and command: the scan
constexpr int kModeWaitMs = 500;
constexpr int kListWaitMs = 100;
// The navigation program's map in front.
constexpr int kNaviInFront = 1;

constexpr int kVcdHeard[][2] = {
    {kVcdMenu, P},
    {DVDV_RETURN, P},
    {DVDV_BACK, P},
    {DVDV_BACKTOSECOND, P},
    {kVcdNumberPage, P},
    {BTN_89, P},
    {BTN_LEFTUP, P},
    {DVDC_CAPTURE, P},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_89HELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_105HELD, 0},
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
    {FID_EXT_IPODVOICE06, 0},
    {FID_EXT_REMOTERETURN, P},
    {0, 0},
};

constexpr int kMusicHeard[][2] = {
    {DMP_REPEAT, P},
    {DMP_RANDOM, P},
    {BTN_NAVI, P},
    {BTN_89, P},
    {BTN_LEFTUP, P},
    {FID_EXT_DVDVOICE08, P},
    {DVDV_INFO, P},
    {DVDV_BACK, P},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_89HELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_105HELD, 0},
    {FID_EXT_LEFT, 0},
    {FID_EXT_RIGHT, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {KEY_REMOTE_PLAYPAUSEHELD, 0},
    {KEY_REMOTE_RANDOMHELD, 0},
    {FID_EXT_DMBVOICE04, 0},
    {FID_EXT_IPODVOICE06, 0},
    {FID_EXT_REMOTEPBC, P},
    {0, 0},
};

constexpr int kVideoHeard[][2] = {
    {DMP_REPEAT, P},
    {DMP_RANDOM, P},
    {BTN_NAVI, P},
    {BTN_89, P},
    {BTN_LEFTUP, P},
    {DVDC_CAPTURE, P},
    {KEY_REMOTE_LEFTUPHELD, 0},
    {KEY_REMOTE_89HELD, 0},
    {KEY_REMOTE_RIGHTUPHELD, 0},
    {KEY_REMOTE_105HELD, 0},
    {FID_EXT_LEFT, 0},
    {FID_EXT_RIGHT, 0},
    {FID_EXT_SEEKUPHELD, 0},
    {FID_EXT_SEEKDOWNHELD, 0},
    {KEY_REMOTE_PLAYPAUSEHELD, 0},
    {KEY_REMOTE_RANDOMHELD, 0},
    {FID_EXT_DMBVOICE04, 0},
    {FID_EXT_IPODVOICE06, 0},
    {0, 0},
};

constexpr int kPhotoHeard[][2] = {
    {KEY_REMOTE_RIGHTUPHELD, 0}, {KEY_REMOTE_105HELD, 0}, {FID_EXT_SEEKUPHELD, 0}, {FID_EXT_SEEKDOWNHELD, 0}, {0, 0},
};

// A panel still to be filled: an empty view over the page.
IxView* EmptyPanel()
{
    return new (std::nothrow) IxView;
}

// The page a data disc opens on: its file list while the deck asks for it
// first, else its first page.
void ShowFirstPage(CDVDDiscSheet* sheet, CDVDModel* dvd, IxView* first, IxView* list)
{
    IxView* shown = dvd && list && dvd->GetBridgeStatus(DTL_LISTREQUEST, 0) == 1 ? list : first;
    if (shown)
        sheet->SetActivePage(shown, 0, 0);
}

void Send(CDVDModel* dvd, int command, LPARAM value)
{
    if (dvd)
        dvd->SendCommand(command, value);
}

// A play mode asked of the deck, then the wait it needs before the next.
void RequestMode(CDVDModel* dvd, int mode)
{
    dvd->RequestPlayMode(mode);
    Sleep(kModeWaitMs);
}

// A scan running stops before any other change.
void StopScan(CDVDModel* dvd)
{
    if (dvd && dvd->GetBridgeStatus(kScan, 0) != 0)
        dvd->SendCommand(kScan, 0);
}

// Random on turns random off; else repeat goes first, then random comes.
void ToggleRandom(CDVDModel* dvd)
{
    if (!dvd)
        return;
    if (dvd->IsPlayMode(SPM_ORDER30)) {
        dvd->RequestPlayMode(SPM_ORDERNONE);
        return;
    }
    if (dvd->IsPlayMode(SPM_MODE27))
        RequestMode(dvd, SPM_MODE26);
    dvd->RequestPlayMode(SPM_ORDER30);
}

// Repeat toggles between on (27) and off (off: the mode given); random
// goes first.
void ToggleRepeat(CDVDModel* dvd, int off)
{
    if (!dvd)
        return;
    if (dvd->IsPlayMode(SPM_ORDER30))
        RequestMode(dvd, SPM_ORDERNONE);
    dvd->RequestPlayMode(dvd->IsPlayMode(SPM_MODE27) ? off : SPM_MODE27);
}

// The deck's number in the top bar of the page shown.
void ShowDeckNumber(CDVDDiscSheet* sheet, CDVDModel* dvd)
{
    if (IxElement* page = sheet->GetActivePage())
        SetChildText(page, DMP_DECKNUMBER, CMultiInfoBar::DeckNumberText(dvd), TRUE);
}

} // namespace

CDVDVCDSheet::CDVDVCDSheet() : CDVDDiscSheet(DVDP_VCD, kVcdHeard, kVideoOffMs)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
}

void CDVDVCDSheet::BuildChildren()
{
    IxView* first = AddVideoPage(DVDV_PAGEPLAY, EmptyPanel());
    AddVideoPage(DVDV_PAGEREPEAT, EmptyPanel());
    AddVideoPage(DVDV_PAGECURSOR, EmptyPanel());
    if (first)
        SetActivePage(first, 0, 0);
}

// The CD page's events are its own (the play page's); it has no video.
CDVDCDSheet::CDVDCDSheet() : CDVDDiscSheet(DVDP_CD, nullptr, 0)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
    AddIconIndicator(10, DVDV_REPEATICON, 1, 0);
}

void CDVDCDSheet::BuildChildren()
{
    IxView* first = AddPlainPage(kCdPlayPage);
    AddPlainPage(kCdEntryPage);
    if (first)
        SetActivePage(first, 0, 0);
}

CDVDMultiMusicSheet::CDVDMultiMusicSheet() : CDVDDiscSheet(DVDP_MUSIC, kMusicHeard, kVideoOffMs)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
    AddIconIndicator(10, DVDV_REPEATICON, 1, 0);
}

void CDVDMultiMusicSheet::BuildChildren()
{
    IxView* first = AddViewPage(kCdPlayPage, new (std::nothrow) CMultiMusicPanel(Dvd()));
    AddViewPage(kInfoPage, new (std::nothrow) CMultiFilePanel(Dvd()));
    IxView* list = AddViewPage(kListPage, new (std::nothrow) CDVDTitleListSheet(Dvd()));
    ShowFirstPage(this, Dvd(), first, list);
}

int CDVDMultiMusicSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    if (code == MODELID_DVD) {
        if (kind == kFileNames)
            ShowPage(GetActivePageId() == kInfoPage ? kCdPlayPage : kInfoPage);
        else if (kind == kDeckNumber)
            ShowDeckNumber(this, dvd);
        return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
    }
    switch (code) {
    case DMP_LIST:
        Send(dvd, kOpenList, 1);
        break;
    case BTN_PREV:
    case BTN_NEXT:
        StopScan(dvd);
        if (dvd && dvd->IsPlayMode(SPM_MODE27))
            RequestMode(dvd, SPM_MODE26);
        break;
    case DMP_REPEAT:
        if (kind != AEV_DEFAULT)
            break;
        StopScan(dvd);
        ToggleRepeat(dvd, SPM_MODE26);
        return 1;
    case DMP_RANDOM:
    case KEY_REMOTE_RANDOMHELD:
        if (code == DMP_RANDOM && kind != AEV_DEFAULT)
            break;
        StopScan(dvd);
        ToggleRandom(dvd);
        return 1;
    case DVDV_INFO:
    case FID_EXT_REMOTEPBC:
        Send(dvd, kFileNames, 0);
        return 1;
    case DMP_SCAN:
        if (dvd && dvd->IsPlayMode(SPM_MODE27))
            RequestMode(dvd, SPM_MODE26);
        if (dvd && dvd->IsPlayMode(SPM_ORDER30))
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
    SetElementTimer(this, KeepAliveTimerId(), m_nKeepAliveMs);
}

BOOL CDVDMultiMusicSheet::OnPageTimer(UINT_PTR id)
{
    if (id != KeepAliveTimerId())
        return FALSE;
    KillElementTimer(this, KeepAliveTimerId());
    CheckKeepAlive();
    SetElementTimer(this, KeepAliveTimerId(), m_nKeepAliveMs);
    return TRUE;
}

void CDVDMultiMusicSheet::KillPageTimers()
{
    CDVDDiscSheet::KillPageTimers();
    KillElementTimer(this, KeepAliveTimerId());
}

void CDVDMultiMusicSheet::CheckKeepAlive()
{
    CDVDModel* dvd = Dvd();
    if (!dvd || !dvd->IsPlaying() || GetNaviState() == kNaviInFront
        || ChildLacksFlags(this, IXPAGE_C_FIRST, IXF_HIDDEN))
        return;
    const int elapsed = dvd->GetBridgeStatus(kElapsedStatus, kElapsedPart);
    if (elapsed == m_nLastElapsed)
        dvd->SendCommand(static_cast<int>(devices::DvdOperation::PlayCurrentTrack), 0);
    else
        m_nLastElapsed = elapsed;
}

CDVDMultiVideoSheet::CDVDMultiVideoSheet() : CDVDDiscSheet(DVDP_MOVIE, kVideoHeard, kVideoOffMs)
{
    AddIconIndicator(6, DVDV_REPEATICON, 0, 0);
    AddIconIndicator(10, DVDV_REPEATICON, 1, 0);
}

void CDVDMultiVideoSheet::BuildChildren()
{
    IxView* first = AddVideoPage(DVDV_PAGEPLAY, new (std::nothrow) CMultiVideoPanel(Dvd()));
    IxView* list = AddViewPage(kListPage, new (std::nothrow) CDVDTitleListSheet(Dvd()));
    ShowFirstPage(this, Dvd(), first, list);
}

int CDVDMultiVideoSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    CDVDModel* dvd = Dvd();
    if (code == MODELID_DVD) {
        if (kind == kDeckNumber)
            ShowDeckNumber(this, dvd);
        return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
    }
    switch (code) {
    case DMP_LIST: {
        Send(dvd, kVideoSetup, 1);
        Sleep(kListWaitMs);
        const int r = CDVDDiscSheet::ActionIsInvoked(code, kind, param);
        Send(dvd, kOpenList, 1);
        Sleep(kListWaitMs);
        return r;
    }
    case DMP_REPEAT:
        if (kind != AEV_DEFAULT)
            break;
        ToggleRepeat(dvd, SPM_MODE26);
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

void CDVDMultiVideoSheet::Attached()
{
    if (CDVDModel* dvd = Dvd())
        dvd->SendCommand(static_cast<int>(devices::DvdOperation::SetupE1), 0);
    // The deck takes the set-up before the next request.
    Sleep(kSetupWaitMs);
}

CDVDMultiPhotoSheet::CDVDMultiPhotoSheet() : CDVDDiscSheet(DVDP_PHOTO, kPhotoHeard, kVideoOffMs) {}

void CDVDMultiPhotoSheet::BuildChildren()
{
    IxView* first = AddVideoPage(DVDV_PAGEPLAY, new (std::nothrow) CMultiPhotoPanel(Dvd()));
    IxView* list = AddViewPage(kListPage, new (std::nothrow) CDVDTitleListSheet(Dvd()));
    ShowFirstPage(this, Dvd(), first, list);
}

int CDVDMultiPhotoSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == DMP_LIST) {
        const int r = CDVDDiscSheet::ActionIsInvoked(code, kind, param);
        Send(Dvd(), kOpenList, 1);
        return r;
    }
    return CDVDDiscSheet::ActionIsInvoked(code, kind, param);
}
