#include "Source/screens/media/dvd/DVDDiscPages.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ShellQuery.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "platform/base/Clock.h"

#include <new>

namespace {

constexpr int P = AEV_DEFAULT;
// The buttons of the VCD, CD and data-disc pages that only they have.
constexpr int kVcdMenu = 12614;
constexpr int kVcdNumberPage = 12616;
constexpr int kCdPlayPage = IXPAGE_A_FIRST;
constexpr int kCdEntryPage = IXPAGE_A_FIRST + 1;
constexpr int kInfoPage = IXPAGE_A_FIRST + 2;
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
    IxView* first = AddPlainPage(kCdPlayPage);
    AddPlainPage(kInfoPage);
    if (first)
        SetActivePage(first, 0, 0);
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
    if (IxView* first = AddVideoPage(DVDV_PAGEPLAY, EmptyPanel()))
        SetActivePage(first, 0, 0);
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
    if (IxView* first = AddVideoPage(DVDV_PAGEPLAY, EmptyPanel()))
        SetActivePage(first, 0, 0);
}
