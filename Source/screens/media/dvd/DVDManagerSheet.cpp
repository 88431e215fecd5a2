/*
 * Drives the DVD manager page from the slot, tray and deck state. On each attach, Attach does one
 * of four things: it tells of an empty slot or an opening or open tray and arms the leave timer,
 * wakes a deck that is not ready, asks a ready deck to initialize, or requests the disc's page
 * through DVDA_SHOWPAGE. After that, model notices keep the message current, hand over once disc
 * info names a kind, and route unreadable or other-region discs and a start timeout through Fail.
 * The leave timer's id is the address of m_nLeaveMs, and StartLeave and CancelLeave keep
 * m_bLeaveRunning in step with it.
 */
#include "Source/screens/media/dvd/DVDManagerSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/SourceModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/DVDModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDStatusBar.h"
#include "Source/ui/SourceRequest.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/ConnectionDriver.h"

#include <new>

namespace {

using devices::DvdInfo;
using devices::DvdOperation;
using devices::DvdReport;

// Indexed by the deck's loader state 0 to 4. The constants below name entries 0, 1, 2 and 4; entry
// 3 has no named constant.
constexpr const WCHAR* kLoaderText[CDVDManagerSheet::kLoaderTexts] = {
    u"디스크가 없습니다.",   u"디스크가 배출되었습니다.", u"디스크를 배출합니다.",
    u"디스크를 삽입합니다.", u"디스크를 읽고 있습니다.",
};
constexpr WCHAR kUnreadableText[] = u"디스크를 읽을 수 없습니다.";
constexpr WCHAR kRegionText[] = u"지역코드가 틀립니다.";

constexpr int kLoaderNoDisc = 0;
constexpr int kLoaderEjected = 1;
constexpr int kLoaderEjecting = 2;
constexpr int kLoaderReading = 4;
// These come from the unit link's disc state, not from the deck's loader state, and Attach checks
// them before asking the deck anything.
constexpr int kTrayOpening = static_cast<int>(BoardDiscValue::Opening);
constexpr int kTrayOpened = static_cast<int>(BoardDiscValue::Opened);
constexpr int kUpgradeComplete = 2;
// A DiscStatus(1) below 2 means the deck has not given a kind that maps to a page; 2 and up go
// through DvdPageOffset.
constexpr int kFirstKnownKind = 2;
// The play state the deck reports before it was ever asked.
constexpr int kPlayStateUnknown = -1;
// The video restore's modes: the source without audio of its own, or with.
constexpr int kRestoreSilent = 2;
constexpr int kRestoreWithAudio = 3;

constexpr RECT kMessageBox = MediaBox(159, 122, 482, 236);

} // namespace

CDVDManagerSheet::CDVDManagerSheet() : m_listen{{MODELID_DVD, 0}, {ACMD_DVD_CANNOTSTART, AEV_DEFAULT}} {}

CDVDManagerSheet::~CDVDManagerSheet() = default;

const WCHAR* CDVDManagerSheet::LoaderText(int state)
{
    // Any state outside 0 to 4, such as -1, falls back to the reading text, so the lookup never
    // leaves the table.
    return state >= 0 && state < kLoaderTexts ? kLoaderText[state] : kLoaderText[kLoaderReading];
}

const WCHAR* CDVDManagerSheet::UnreadableText()
{
    return kUnreadableText;
}

void CDVDManagerSheet::SetState(int state, LPARAM param)
{
    if (state == IXSS_BUILD && !m_bBuilt)
        Build();
    IxView::SetState(state, param);
}

void CDVDManagerSheet::Build()
{
    m_bBuilt = TRUE;
    // Adopt takes the reference GetDVDModel returns. Attach and the notice path run only when the
    // model is set; without it the page keeps the reading text.
    m_pModel = IxRef<CDVDModel>::Adopt(GetDVDModel());
    SetDvdPageBackground(this);
    AddDvdTopBar(this, new (std::nothrow) CDVDStatusBar);
    AddMediaButton(this, DVDC_MODE, MediaBox(669, 11, 125, 54),
                   MediaPicture(u"\\NAND\\Wren\\Images\\DVD\\Mode_all.bmp", 2));
    AddDvdMessageBox(this, DVDC_MESSAGE, kMessageBox, mediafont::FONT_ALBUMTITLE);
    ShowText(LoaderText(kLoaderReading), FALSE);
}

LRESULT CDVDManagerSheet::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        Attach();
        break;
    case IXEV_DETACHED:
        // Stopping the countdown on detach keeps a page that is off screen from leaving the source
        // later.
        CancelLeave();
        break;
    case IXEV_TIMER:
        // Only this page's leave timer is handled here; any other timer goes on to IxView. The
        // timer is killed before leaving so it cannot fire a second time.
        if (static_cast<UINT_PTR>(param) == LeaveTimerId()) {
            CancelLeave();
            LeaveDvdSource();
            return 1;
        }
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

void CDVDManagerSheet::Attach()
{
    if (!m_pModel)
        return;
    // Remembered so that a Disc notice reporting reading can rerun Attach once a disc is pushed
    // in.
    m_bToldEmpty = !GetUnitLink().IsDiscInSlot();
    if (m_bToldEmpty) {
        ShowText(LoaderText(kLoaderNoDisc), FALSE);
        // restart FALSE: a countdown that is already running keeps its deadline.
        StartLeave(kLeaveMs, FALSE);
        return;
    }
    const int tray = GetUnitLink().Get(UnitState::DiscState);
    if (tray == kTrayOpening || tray == kTrayOpened) {
        ShowText(LoaderText(tray == kTrayOpening ? kLoaderEjecting : kLoaderEjected), FALSE);
        StartLeave(kLeaveMs, FALSE);
        return;
    }
    const BOOL ready = m_pModel->IsDeviceReady();
    if (!ready) {
        // Mutes only when the deck has never reported a play state and voice is not active; the
        // DVDN_CONNECTION notice lifts the mute.
        if (m_pModel->GetBridgeStatus(static_cast<int>(DvdInfo::PlayState), 0) == kPlayStateUnknown
            && !GetUnitLink().Is(UnitState::VoiceActive))
            ModelCenterDevMute(TRUE);
        BroadcastViewEntered(DVDP_MANAGER);
        m_pModel->Video().SetVideoScreen(0);
        int restored = 0;
        // The restore mode follows the model's silent flag: 2 when the source has no audio of its
        // own, 3 when it has.
        m_pModel->RestoreVideo(&restored, (m_pModel->GetStatus() & SMS_SILENT) ? kRestoreSilent : kRestoreWithAudio,
                               ZONE_MAIN);
        return;
    }
    // With a ready deck, a kind below 2 asks the deck to initialize and waits for DiscInfoDone; a
    // known kind goes straight to its page.
    const int kind = m_pModel->DiscStatus(1);
    if (kind < kFirstKnownKind)
        m_pModel->SendCommand(static_cast<int>(DvdOperation::Initialize), 0);
    else
        PushGlobalAction(DVDA_SHOWPAGE, AEV_DEFAULT, DvdPageOffset(kind));
}

int CDVDManagerSheet::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == ACMD_DVD_CANNOTSTART) {
        Fail(u"[CDVDManagerSheet] Initialize Timeout  \n\r ", kUnreadableText);
        return 0;
    }
    if (code == MODELID_DVD && m_pModel)
        OnNotice(kind, param);
    return 0;
}

void CDVDManagerSheet::OnNotice(int notice, LPARAM value)
{
    switch (notice) {
    case DVDN_CONNECTION:
        if (IxModelCenter* center = IxModelCenter::GetInstance())
            center->Sources().RequestSource(m_pModel, SourceRequestFlags(m_pModel), ZONE_MAIN);
        ModelCenterDevMute(FALSE);
        return;
    case Code(DvdReport::DiscInfoDone): {
        const int kind = m_pModel->DiscStatus(1);
        if (kind >= kFirstKnownKind) {
            PushGlobalAction(DVDA_SHOWPAGE, AEV_DEFAULT, DvdPageOffset(kind));
            return;
        }
        const int loader = m_pModel->DiscStatus(0);
        if (loader >= 0)
            ShowText(LoaderText(loader), FALSE);
        // restart TRUE: an empty loader replaces any running countdown with the shorter 2000 ms
        // one.
        if (loader == kLoaderNoDisc)
            StartLeave(kNoDiscLeaveMs, TRUE);
        return;
    }
    case Code(DvdReport::Disc): {
        const int loader = m_pModel->DiscStatus(0);
        ShowText(LoaderText(loader), FALSE);
        // Reading means a disc is going in, so the countdown stops and the source stays.
        if (loader == kLoaderReading)
            CancelLeave();
        // A disc pushed in while the page tells the empty slot: nothing
        // asked the deck for it yet, so the page goes on as when it is
        // shown with a disc in.
        if (loader == kLoaderReading && m_bToldEmpty && GetUnitLink().IsDiscInSlot())
            Attach();
        // An eject that follows a completed upgrade leaves the source at once.
        if (loader == kLoaderEjected
            && m_pModel->GetBridgeStatus(static_cast<int>(DvdInfo::UpgradeStatus), 0) == kUpgradeComplete)
            LeaveDvdSource();
        return;
    }
    case DVDN_LASTANGLE:
        PushGlobalAction(TILTLASTANGLE, AEV_DEFAULT, 0);
        return;
    case DVDN_DISCANGLE:
        PushGlobalAction(TILTDVDANGLE, AEV_DEFAULT, 0);
        return;
    case Code(DvdReport::EjectEnded):
        ShowText(LoaderText(kLoaderReading), TRUE);
        return;
    case Code(DvdReport::Unreadable):
        Fail(u"[CDVDManagerSheet] Unknowndisc  \n\r ", kUnreadableText);
        return;
    case Code(DvdReport::OtherRegion):
        Fail(u"[CDVDManagerSheet] Different Regioncode   \n\r ", kRegionText);
        return;
    case DVDN_FAILED:
        // Only the DVDN_FAILEDLEAVE value leaves the source; any other failure value does nothing
        // here.
        if (value == DVDN_FAILEDLEAVE)
            LeaveDvdSource();
        return;
    default:
        return;
    }
}

void CDVDManagerSheet::ShowText(const WCHAR* text, BOOL now)
{
    IxString value(text);
    SetChildProperty(this, DVDC_MESSAGE, IXP_TEXTNOW, reinterpret_cast<LPARAM>(&value));
    // A synchronous repaint is needed when the thread is about to block, as it does in Fail.
    if (now)
        RepaintNow(FALSE);
}

void CDVDManagerSheet::Fail(const WCHAR* log, const WCHAR* text)
{
    NKDbgPrintfW(log);
    ShowText(text, TRUE);
    // Blocks the user-interface thread for 2000 ms, which is why ShowText painted synchronously
    // first; the tilt error action goes out only after the wait.
    Sleep(kFailureWaitMs);
    PushGlobalAction(FID_EXT_TILT_DVDERROR, AEV_DEFAULT, 0);
}

void CDVDManagerSheet::StartLeave(int ms, BOOL restart)
{
    // Example: if the tray opens while a 3000 ms countdown runs, Attach calls with restart FALSE
    // and the end is not pushed back.
    if (m_bLeaveRunning && !restart)
        return;
    m_nLeaveMs = ms;
    // The flag takes SetElementTimer's result, so a timer that could not be set counts as not
    // running.
    m_bLeaveRunning = SetElementTimer(this, LeaveTimerId(), ms);
}

void CDVDManagerSheet::CancelLeave()
{
    // Calls with nothing running skip KillElementTimer, so detach and deck attach can both call
    // this without checking first.
    if (!m_bLeaveRunning)
        return;
    KillElementTimer(this, LeaveTimerId());
    m_bLeaveRunning = FALSE;
}
