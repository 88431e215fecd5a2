/*
 * Links the shell to an external navigation program. Commands go to its window as WM_COPYDATA with
 * a time-out, each one wrapped in the micom's alive broadcast. The program's notifications arrive
 * as argument records through Notify, which updates the layout state, audio guidance and status
 * block and tells the owner. The window handle and the hold flag live in one lock-guarded shared
 * state. Layout, show and hide requests go out at once, or are parked during a hold until
 * ReleaseHold or AppSync. Close and warning follow-ups run on two timers.
 */
#include "Source/shell/LumoBridge.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/AudioDriver.h"
#include "platform/ui/Window.h"

#include <cstring>
#include <new>

namespace {

// The status block's words that the bridge reads and writes.
constexpr DWORD kGuidanceWordOffset = 28;
// Both offsets are byte indexes into the block GetBlock0 returns; the guidance word is written and
// read there low byte first.
constexpr DWORD kNaviLayoutWordOffset = 65;
// The guidance level used when the stored one is not valid.
constexpr int kDefaultGuidanceLevel = 3;
// The model whose broadcast the program is told as "not a navigation key".
constexpr int kOtherKey = MODELID_DMB;

// The window handle and the navigation hold flag, shared with the main
// window's handlers.
struct SharedState {
    // A single lock guards both fields, and every read and write of them below takes it.
    IxLock lock;
    HWND window = nullptr;
    BOOL held = FALSE;
};

SharedState& LumoBridgeShared()
{
    static SharedState state;
    return state;
}

HWND Window()
{
    IxLockGuard hold(LumoBridgeShared().lock);
    return LumoBridgeShared().window;
}

void SetHeld(BOOL held)
{
    IxLockGuard hold(LumoBridgeShared().lock);
    LumoBridgeShared().held = held;
}

// The logs print the command as an offset from WM_USER, so WM_USER + 5 logs as 5.
int CommandNumber(NaviCommand command)
{
    return static_cast<int>(command) - static_cast<int>(WM_USER);
}

long Ticks()
{
    return static_cast<long>(GetTickCount());
}

void Guidance(AudioIoctl code, DWORD value)
{
    GetUnitLink().m_hAudio.IoctlByte(static_cast<DWORD>(code), value);
}

// The notifications that are logged by name.
const WCHAR* NoticeName(NaviNotice notice)
{
    // Returns null for the notices that are not logged by name, such as guidance, resize and hold,
    // so Notify logs only these nine.
    switch (notice) {
    case NaviNotice::Destroy:
        return u"BM_NOTIFY_DESTROY";
    case NaviNotice::MainMenuCall:
        return u"BM_MAIN_MENU_CALL";
    case NaviNotice::Start:
        return u"BM_NOTIFY_START";
    case NaviNotice::Init:
        return u"BM_NOTIFY_INIT";
    case NaviNotice::WarningClosed:
        return u"BM_NOTIFY_WARNING_CLOSED";
    case NaviNotice::Activate:
        return u"BM_NOTIFY_ACTIVATE";
    case NaviNotice::Hide:
        return u"BM_NOTIFY_HIDE";
    case NaviNotice::Topmost:
        return u"BM_NOTIFY_TOPMOST";
    case NaviNotice::DestroyEnd:
        return u"BM_NOTIFY_DESTROY_END";
    default:
        return nullptr;
    }
}

} // namespace

// The owner may be null, since every use below checks m_pOwner first.
LumoBridge::LumoBridge(CLumoOwner* owner) : m_pOwner(IxRef<CLumoOwner>::Share(owner)) {}

IxExtAppBridge* LumoBridge::Create(CLumoOwner* owner)
{
    // Returns null when allocation fails.
    return new (std::nothrow) LumoBridge(owner);
}

LumoBridge::~LumoBridge()
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->ForgetReceiver(this);
}

HWND LumoBridge::GetNaviWindow()
{
    return Window();
}

BOOL LumoBridge::IsNaviHeld()
{
    IxLockGuard hold(LumoBridgeShared().lock);
    return LumoBridgeShared().held;
}

UINT_PTR LumoBridge::CloseTimerId() const
{
    // Each timer id is derived from the address of its delay member, so the two ids differ.
    // OnEvent tells the timers apart by comparing against these two functions.
    return IxTimerId(&m_nCloseDelay);
}

UINT_PTR LumoBridge::WarningTimerId() const
{
    return IxTimerId(&m_nWarningDelay);
}

void LumoBridge::Tell(LumoNotice notice)
{
    if (m_pOwner)
        m_pOwner->OnLumoNotice(notice);
}

// ---------------------------------------------------------------------------
// Commands

LRESULT LumoBridge::SendCommand(NaviCommand command, const void* data, DWORD size)
{
    const int n = CommandNumber(command);
    IxBroadcast(FID_ALIVEINVOKE, AEV_DEFAULT, 0); // the micom's alive signal
    NKDbgPrintfW(u" SendCommand To Navi  CMD[WMUSER + %d] at [%ld] \n\r", n, Ticks());
    // With no window known nothing is sent and 0 is returned, but both alive broadcasts and both
    // log lines still happen.
    LRESULT answer = 0;
    // The handle is taken under the lock, the send made without it: the
    // program may be waiting for the main window while the send waits.
    if (HWND window = Window()) {
        COPYDATASTRUCT copy{static_cast<ULONG_PTR>(command), size, const_cast<void*>(data)};
        DWORD_PTR result = 0;
        // The wait is bounded by kSendTimeoutMs. On failure the answer stays 0, and GetLastError
        // tells a time-out from a window that has gone.
        if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG,
                                kSendTimeoutMs, &result)) {
            answer = static_cast<LRESULT>(result);
        } else if (GetLastError() == ERROR_TIMEOUT) {
            NKDbgPrintfW(u"[LumoBridge] SendCommand CMD[WMUSER + %d] dropped: no answer in %d ms\r\n", n,
                         static_cast<int>(kSendTimeoutMs));
        } else {
            NKDbgPrintfW(u"[LumoBridge] SendCommand CMD[WMUSER + %d] failed: the window is gone\r\n", n);
        }
    }
    // Sent again once the send has returned, so the two broadcasts bracket the wait.
    IxBroadcast(FID_ALIVEINVOKE, AEV_DEFAULT, 0);
    NKDbgPrintfW(u" Return SendCommand To Navi  CMD[WMUSER + %d] at [%ld] \n\r", n, Ticks());
    return answer;
}

LRESULT LumoBridge::SendValue(NaviCommand command, int value, DWORD size, int parameter)
{
    // Eight zeroed bytes, filled low byte first by put. For example, value 0x0102 with size 4
    // sends 02 01 00 00.
    BYTE bytes[8] = {};
    auto put = [&bytes](int at, DWORD word) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(word >> (8 * i));
    };
    // KeyState ignores size and sends two words, and any value other than AEV_ATTACH or AEV_DETACH
    // sends nothing and returns 0. For example, parameter MODELID_DMB with AEV_ATTACH sends words
    // 0 and 1, while any other model with AEV_DETACH sends 1 and 0.
    if (command == NaviCommand::KeyState) {
        if (value != AEV_ATTACH && value != AEV_DETACH)
            return 0;
        // Both words travel: the program reads the key's state from them.
        put(0, parameter != kOtherKey ? 1u : 0u);
        put(4, value == AEV_ATTACH ? 1u : 0u);
        return SendCommand(command, bytes, 8);
    }
    // Other commands send at most one word: size is capped at 4, and a size of 0 sends no data at
    // all.
    if (size > 4)
        size = 4;
    put(0, static_cast<DWORD>(value));
    return SendCommand(command, size ? bytes : nullptr, size);
}

LRESULT LumoBridge::SendLayout(int layout)
{
    // The wish and the sent flag are set before the comparison. A layout the program already
    // reports therefore still counts as asked for, and 1 is returned with no command.
    m_nLayoutWish = layout;
    m_bLayoutSent = TRUE;
    // Any layout other than LUMO_PIP asks for full screen.
    if (layout == LUMO_PIP) {
        NKDbgPrintfW(u"[LumoBridge] SendLayout(PIP) LayoutType[%d] \n\r", layout);
        if (m_nProgramLayout != LUMO_PIP)
            return SendCommand(NaviCommand::LayoutPip, nullptr, 0);
    } else {
        NKDbgPrintfW(u"[LumoBridge] SendLayout(FULL) LayoutType[%d] \n\r", layout);
        if (m_nProgramLayout != LUMO_FULL)
            return SendCommand(NaviCommand::LayoutFull, nullptr, 0);
    }
    return 1;
}

LRESULT LumoBridge::SendHide()
{
    // The wish becomes hidden even when no command follows.
    m_nLayoutWish = LUMO_HIDDEN;
    NKDbgPrintfW(u"[LumoBridge] SendHide()\n\r");
    // While the program has reported HoldOn, hide sends nothing and answers 1.
    if (IsNaviHeld()) {
        NKDbgPrintfW(u"[LumoBridge] SendHide() Need Not SendCommand WM_USER_PIP_RESTORATION \n\r");
        return 1;
    }
    // A hide restores full screen from either PIP layout; a program already full gets no command.
    if (m_nProgramLayout == LUMO_PIP || m_nProgramLayout == LUMO_PIP2) {
        NKDbgPrintfW(u"[LumoBridge] SendHide() SendCommand WM_USER_PIP_RESTORATION \n\r");
        return SendCommand(NaviCommand::LayoutFull, nullptr, 0);
    }
    return 1;
}

LRESULT LumoBridge::SendShow(int layout)
{
    if (IsNaviHeld()) {
        NKDbgPrintfW(u"[LumoBridge] SendShow() Need Not SendCommand WM_USER_UPDATE_SCREEN \n\r");
        return 1;
    }
    // The layout goes first, then a screen update, which is sent even when the layout needed no
    // command.
    SendLayout(layout);
    return SendCommand(NaviCommand::UpdateScreen, nullptr, 0);
}

LRESULT LumoBridge::RequestClose(int flag)
{
    // Before the program reports its start, the close is only marked pending. OnStart then arms
    // the close timer, whose tick sends flag 2 whatever flag was asked here, and this call returns
    // 0.
    if (m_bStarted)
        return SendValue(NaviCommand::Close, flag, 4);
    m_bClosePending = TRUE;
    return 0;
}

// ---------------------------------------------------------------------------
// Hold and deferred requests

void LumoBridge::Hold()
{
    m_bHold = TRUE;
}

void LumoBridge::ReleaseHold()
{
    m_bHold = FALSE;
    // The parked request is cleared and then run directly with the layout parked alongside it.
    // PARK_NONE sends nothing.
    const int request = m_nParked;
    m_nParked = PARK_NONE;
    RunParked(request, m_nParkedLayout);
}

void LumoBridge::RunParked(int request, int layout)
{
    switch (request) {
    case PARK_HIDE:
        SendHide();
        break;
    case PARK_SHOW:
        SendShow(layout);
        break;
    case PARK_LAYOUT:
        SendLayout(layout);
        break;
    default:
        break;
    }
}

void LumoBridge::SetLayoutDeferred(int layout)
{
    if (!m_bHold) {
        SendLayout(layout);
        return;
    }
    // A later request overwrites an earlier parked one, so only the newest survives the hold. For
    // example, a show of PIP followed by a hide while held runs only the hide.
    m_nParked = PARK_LAYOUT;
    m_nParkedLayout = layout;
}

void LumoBridge::ShowDeferred(int layout)
{
    if (!m_bHold) {
        SendShow(layout);
        return;
    }
    m_nParked = PARK_SHOW;
    m_nParkedLayout = layout;
}

void LumoBridge::HideDeferred()
{
    if (!m_bHold) {
        SendHide();
        return;
    }
    m_nParked = PARK_HIDE;
}

void LumoBridge::SetVisible(BOOL on, int wish)
{
    // Shows with the wish when on with any wish but LUMO_FULL, or when off with LUMO_FULL. On with
    // LUMO_FULL, or off with any other wish, shows nothing. The owner hears VisibleSet either way.
    if ((on && wish != LUMO_FULL) || (!on && wish == LUMO_FULL))
        ShowDeferred(wish);
    Tell(LumoNotice::VisibleSet);
}

// ---------------------------------------------------------------------------
// The navigation model's operations

BOOL LumoBridge::AppLaunch()
{
    return TRUE;
}

LRESULT LumoBridge::AppStop(int flag)
{
    // A nonzero flag asks the program to close with flag 2; a zero flag only answers 1.
    return flag ? RequestClose(2) : 1;
}

int LumoBridge::AppGetLayout() const
{
    // Returns the wish, not the layout the program last reported in m_nProgramLayout.
    return m_nLayoutWish;
}

void LumoBridge::AppHold(BOOL on, int)
{
    if (on)
        Hold();
    else
        ReleaseHold();
}

void LumoBridge::AppSync()
{
    // A hold ends here: what it parked is the newest state. Otherwise the
    // wish goes out again (each step sends only what the program lacks).
    const BOOL parked = m_bHold && m_nParked != PARK_NONE;
    if (m_bHold)
        ReleaseHold();
    if (parked)
        return;
    if (m_nLayoutWish == LUMO_HIDDEN)
        SendHide();
    else
        SendLayout(m_nLayoutWish);
}

LRESULT LumoBridge::AppSetLayout(int layout)
{
    SetLayoutDeferred(layout);
    return 1;
}

LRESULT LumoBridge::AppShow(int, int layout)
{
    ShowDeferred(layout);
    return 1;
}

LRESULT LumoBridge::AppShowAgain(int)
{
    return 1;
}

LRESULT LumoBridge::AppNotify(int value)
{
    NKDbgPrintfW(u"[LumoBridge] Notify(%d) : nothing to send, at [%ld]\r\n", value, Ticks());
    return 1;
}

LRESULT LumoBridge::AppHide()
{
    HideDeferred();
    return 1;
}

LRESULT LumoBridge::AppCancelShow()
{
    // A parked show is cleared, then the hide is either sent at once or, under a hold, parked in
    // its place.
    if (m_nParked == PARK_SHOW)
        m_nParked = PARK_NONE;
    HideDeferred();
    return 1;
}

BOOL LumoBridge::AppEvent(int kind, LPARAM parameter)
{
    // The parameter is read as a pointer to the argument record that Notify reads.
    return Notify(kind, reinterpret_cast<const LPARAM*>(parameter));
}

// ---------------------------------------------------------------------------
// Notifications

BOOL LumoBridge::Notify(int event, const LPARAM* record)
{
    // Only AEV_ARGS records are read: record[1] holds the notice code and record[2] its value.
    // Codes outside GuidanceOn through DestroyEnd return FALSE, and every code inside returns TRUE
    // even when no case acts on it.
    if (event != AEV_ARGS || !record)
        return FALSE;
    const LPARAM code = record[1];
    const LPARAM value = record[2];
    if (code < static_cast<LPARAM>(NaviNotice::GuidanceOn) || code > static_cast<LPARAM>(NaviNotice::DestroyEnd))
        return FALSE;
    const auto notice = static_cast<NaviNotice>(code);
    if (const WCHAR* name = NoticeName(notice))
        NKDbgPrintfW(u"[LumoBridge] %s : at [%ld]\r\n", name, Ticks());

    switch (notice) {
    case NaviNotice::GuidanceOn:
        // Guidance audio stays off during a call or when the owner does not allow it; with no
        // owner it is always switched on.
        if (m_pOwner && (m_pOwner->IsCallActive() || !m_pOwner->IsGuidanceAllowed()))
            break;
        Guidance(AudioIoctl::GuidanceAudio, 1);
        break;
    case NaviNotice::GuidanceOff:
        Guidance(AudioIoctl::GuidanceAudio, 0);
        break;
    case NaviNotice::Destroy:
        OnDestroy();
        break;
    case NaviNotice::MainMenuCall:
        // A call runs: the call screen; otherwise the 3D menu.
        PushGlobalAction(m_pOwner && m_pOwner->IsCallActive() ? static_cast<int>(FID_BLUETOOTH)
                                                              : static_cast<int>(FID_EXT_3DMENU),
                         AEV_DEFAULT, 0);
        break;
    case NaviNotice::GuidanceVolume:
        // The audio driver gets only the low byte, while the block keeps the whole value, which
        // GuidanceWord reads back when the warning closes.
        Guidance(AudioIoctl::GuidanceLevel, static_cast<DWORD>(value) & 0xFF);
        if (BYTE* block = GetBlock0()) {
            const auto word = static_cast<DWORD>(value);
            for (int i = 0; i < 4; ++i)
                block[kGuidanceWordOffset + i] = static_cast<BYTE>(word >> (8 * i));
            SendLastStatus();
        }
        break;
    case NaviNotice::Resize:
        OnResize(value);
        break;
    case NaviNotice::Start:
        OnStart();
        break;
    case NaviNotice::Init:
        OnInit();
        break;
    case NaviNotice::WarningClosed:
        OnWarningClosed();
        break;
    case NaviNotice::HoldOn:
        SetHeld(TRUE);
        break;
    case NaviNotice::HoldOff:
        SetHeld(FALSE);
        break;
    case NaviNotice::Activate:
        // Only value 1 after a reported start asks the program to redraw.
        if (value == 1 && m_bStarted)
            SendCommand(NaviCommand::UpdateScreen, nullptr, 0);
        break;
    case NaviNotice::Hide:
        // The wish follows the program's own hide, so a later AppSync sends a hide rather than a
        // layout.
        m_nLayoutWish = LUMO_HIDDEN;
        Tell(LumoNotice::Hidden);
        break;
    case NaviNotice::Topmost:
        Tell(LumoNotice::LayoutChanged);
        break;
    case NaviNotice::DestroyEnd:
        // The program's end clears the hold, the pending close and the layout. The shell then gets
        // ACMD_NAVITERMINATED, whereas Destroy broadcasts ACMD_NAVICLOSED.
        SetHeld(FALSE);
        m_bClosePending = FALSE;
        m_nProgramLayout = LUMO_FULL;
        PushGlobalAction(ACMD_NAVITERMINATED, AEV_DEFAULT, 0);
        break;
    default:
        break;
    }
    return TRUE;
}

void LumoBridge::OnDestroy()
{
    {
        // From here on Window() returns null, so SendCommand sends nothing until OnInit finds a
        // window again.
        IxLockGuard hold(LumoBridgeShared().lock);
        LumoBridgeShared().window = nullptr;
    }
    m_bClosePending = FALSE;
    m_nProgramLayout = LUMO_FULL;
    // With m_bStarted false, a later RequestClose stays pending until the next start.
    m_bStarted = FALSE;
    IxBroadcast(ACMD_NAVICLOSED, AEV_DEFAULT, 0);
}

void LumoBridge::OnResize(LPARAM value)
{
    NKDbgPrintfW(u"[LumoBridge] BM_RESIZE : lParam=[%d], at [%ld]\r\n", static_cast<int>(value), Ticks());
    // 0 means PIP, 1 PIP2 and 2 full. A hidden wish stays hidden through PIP and full reports. For
    // example, with a hidden wish and value 2, the program layout becomes full, the owner is not
    // told, and the block's layout word is zeroed.
    switch (value) {
    case 0:
        m_nProgramLayout = LUMO_PIP;
        if (m_nLayoutWish != LUMO_HIDDEN) {
            m_nLayoutWish = LUMO_PIP;
            Tell(LumoNotice::LayoutChanged);
        }
        m_bLayoutSent = FALSE;
        break;
    case 1:
        m_nProgramLayout = LUMO_PIP2;
        break;
    case 2:
        m_nProgramLayout = LUMO_FULL;
        if (m_nLayoutWish != LUMO_HIDDEN) {
            m_nLayoutWish = LUMO_FULL;
            Tell(LumoNotice::LayoutChanged);
        }
        m_bLayoutSent = FALSE;
        if (BYTE* block = GetBlock0()) {
            std::memset(block + kNaviLayoutWordOffset, 0, 4);
            SendLastStatus();
        }
        break;
    default: // -1 and anything unlisted: full screen
        m_nProgramLayout = LUMO_FULL;
        break;
    }
}

void LumoBridge::OnStart()
{
    m_bStarted = TRUE;
    // A close asked before the start goes out only through the close timer, and the owner is not
    // told of this start.
    if (m_bClosePending) {
        m_bClosePending = FALSE;
        // The program needs a moment after its start before it can close;
        // the user-interface thread does not wait for it.
        IxSetTimer(this, CloseTimerId(), m_nCloseDelay);
        return;
    }
    // With no window known, the owner hears nothing now; OnInit tells it once the window is found.
    if (Window()) {
        Tell(LumoNotice::Started);
        Tell(LumoNotice::LayoutChanged);
    }
}

void LumoBridge::OnInit()
{
    HWND window = nullptr;
    {
        IxLockGuard hold(LumoBridgeShared().lock);
        // Finding, storing and possibly dropping the handle happen under one lock, so no reader
        // sees a handle the enabled check then drops. The window is brought to the front before
        // that check, even when navigation is off.
        window = FindWindowW(nullptr, kNaviWindowTitle);
        LumoBridgeShared().window = window;
        if (window)
            SetForegroundWindow(window);
        if (m_pOwner && !m_pOwner->IsNaviEnabled()) {
            LumoBridgeShared().window = nullptr;
            window = nullptr;
        }
    }
    if (!window)
        return;
    Tell(LumoNotice::WindowKnown);
    // A start reported before the window was known told the owner nothing:
    // it hears of the start now, or the navigation would stay "launching"
    // with its map on the screen.
    if (m_bStarted) {
        Tell(LumoNotice::Started);
        Tell(LumoNotice::LayoutChanged);
    }
}

int LumoBridge::GuidanceWord()
{
    const BYTE* block = GetBlock0();
    // No block, or a negative stored word, gives level 3. For example, stored bytes FF FF FF FF
    // read as -1 and give 3.
    if (!block)
        return kDefaultGuidanceLevel;
    DWORD word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<DWORD>(block[kGuidanceWordOffset + i]) << (8 * i);
    const auto value = static_cast<int>(word);
    return value < 0 ? kDefaultGuidanceLevel : value;
}

void LumoBridge::OnWarningClosed()
{
    const int level = GuidanceWord();
    Guidance(AudioIoctl::GuidanceLevel, static_cast<DWORD>(level));
    // The program gets the same level that went to the audio driver.
    SendValue(NaviCommand::WarningValue, level, 4);
    // The owner hears of it once the program has settled.
    IxSetTimer(this, WarningTimerId(), m_nWarningDelay);
}

// ---------------------------------------------------------------------------
// Timers

int LumoBridge::ActionIsInvoked(int, int, LPARAM)
{
    // Actions are not handled here; only the two timers in OnEvent are.
    return 0;
}

LRESULT LumoBridge::OnEvent(int code, LPARAM param)
{
    if (code != IXEV_TIMER)
        return 0;
    IxKernel* kernel = IxGetKernel();
    const auto id = static_cast<UINT_PTR>(param);
    // Each timer is killed on its first tick, so it fires once. With no kernel the kill is
    // skipped, but the work still runs.
    if (id == CloseTimerId()) {
        if (kernel)
            IxKillTimer(this, id);
        // Flag 2, as for a close that RequestClose left pending.
        SendValue(NaviCommand::Close, 2, 4);
        return 1;
    }
    if (id == WarningTimerId()) {
        if (kernel)
            IxKillTimer(this, id);
        // The owner hears of it only while a window is known, but the broadcast goes out either
        // way.
        if (Window())
            Tell(LumoNotice::WarningClosed);
        IxBroadcast(ACMD_NAVIWARNINGCLOSED, AEV_DEFAULT, 0);
        return 1;
    }
    // Other events and unknown timer ids return 0.
    return 0;
}
