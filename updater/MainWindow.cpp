/*
 * Runs the update on a full-screen window as a chain of one-shot timers: Check, Prepare, Dmb,
 * Bluetooth, DvdMicom, Micom and Finish each do one part and arm the next. A Watchdog timer,
 * re-armed with each step's own timeout, ends a run that stalls. Between Prepare and Dmb the chain
 * can pause for an installer that reports through a registered window message. A failed part
 * leaves an error file on \HDD and ends the run through FailToRecovery(), which starts the
 * recovery program or closes the window. m_ended stops any later step once a run has ended, and
 * m_outcome keeps only the first outcome.
 */
#include "updater/MainWindow.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/gfx/Screen.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/os/Process.h"
#include "updater/BluetoothDownload.h"
#include "updater/CloseRunningPrograms.h"
#include "updater/DVDMicom.h"
#include "updater/DmbSpi.h"
#include "updater/FileHelpers.h"
#include "updater/MicomFile.h"
#include "updater/ProcessList.h"
#include "updater/Resources.h"
#include "updater/TimedPart.h"
#include "updater/ZipArchive.h"

#include <algorithm>
#include <array>

namespace {

// Single-line text centred both ways in the rectangle.
void DrawCentred(HDC dc, LPCWSTR text, const RECT& rect)
{
    const int length = static_cast<int>(platform::TextLength(text));
    SIZE size{};
    GetTextExtentExPointW(dc, text, length, 0, nullptr, nullptr, &size);
    // Example: for a rect 421 wide at left 0 and text 101 wide, x = 160; text wider than the rect
    // starts to the left of it.
    const int x = rect.left + ((rect.right - rect.left) - size.cx) / 2;
    const int y = rect.top + ((rect.bottom - rect.top) - size.cy) / 2;
    ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

void DrawLine(HDC dc, LPCWSTR text, const RECT& rect, int height, int weight)
{
    // Null or empty text draws nothing, so ShowStatus() can leave a line out.
    if (!text || !*text)
        return;
    HFONT font = CreateTextFont(u"Tahoma", height, weight, FALSE, 0);
    HGDIOBJ old = SelectObject(dc, font);
    DrawCentred(dc, text, rect);
    // The old font is selected back before the new one is deleted, because GDI does not delete a
    // font that is still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace

namespace {

constexpr const WCHAR* kRebootNote = u"Wait 5 seconds for Rebooting";
constexpr const WCHAR* kRecoveryNote = u"Wait 5 seconds for Recovery";
constexpr DWORD kTickMs = 500;

constexpr std::array<const WCHAR*, 13> kNaviErrors = {
    u"Folder creation error", u"INI not found",        u"INI read fail",    u"Target volume not exist",
    u"Invalid device",        u"No header file",       u"Header read fail", u"Invalid header",
    u"Invalid size",          u"Data file read error", u"Data setup fail",  u"Data installation fail",
    u"Invalid data(empty)",
};

int Major(DWORD version)
{
    // A version keeps major, minor and patch in its three low bytes, so 0x010203 reads as 1.2.3;
    // the top byte is not shown.
    return static_cast<int>((version >> 16) & 0xFF);
}
int Minor(DWORD version)
{
    return static_cast<int>((version >> 8) & 0xFF);
}
int Patch(DWORD version)
{
    return static_cast<int>(version & 0xFF);
}

} // namespace

CMainWIndow::CMainWIndow()
    : m_progressTicker([this](DWORD duration, DWORD elapsed) { UpdateProgress(duration, elapsed); })
{
    NKDbgPrintfW(u"Updex : Built (%S, %S)\r\n", __DATE__, __TIME__);
    NKDbgPrintfW(u"<<< UPDATE >>> [START : %d]\r\n", static_cast<int>(GetTickCount()));
}

CMainWIndow::~CMainWIndow()
{
    m_busyAnimation.Stop();
    m_progressTicker.Close();
    m_nec.Close();
}

BOOL CMainWIndow::Create(HINSTANCE instance)
{
    m_upgradeMessage = RegisterWindowMessageW(updater::kUpgradeMessageName);
    m_attachStatusMessage = RegisterWindowMessageW(updater::kAttachStatusMessageName);
    if (!RegisterClass(instance, u"UPMAINWND", RGB(0, 0, 1)))
        return FALSE;
    return CBaseWindow::CreateEx(0x80, u"UpdateWindow", WS_POPUP | WS_VISIBLE, 0, 0, platform::kScreenWidth,
                                 platform::kScreenHeight, nullptr);
}

void CMainWIndow::OnCreate()
{
    m_progressBar.Init(m_hWnd, IDB_PROGRESS_BAR, 164, 339, 472, 20);
    // When the micom link opens, the chain starts with Check after 50 ms; otherwise the run only
    // reports the failure and quits.
    if (m_nec.Open(m_hWnd))
        Arm(UpdateTimer::Check, 50);
    else
        Arm(UpdateTimer::LinkFailed, 50);
    m_busyAnimation.Start(m_hWnd, nullptr);
}

void CMainWIndow::OnPaint(HDC dc)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (HBITMAP panel = LoadBitmapW(m_hInstance, IDB_STATUS_PANEL)) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, panel);
        BitBlt(dc, kPanelX, kPanelY, kPanelWidth, kPanelHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(panel);
    }
}

void CMainWIndow::ShowStatus(LPCWSTR title, LPCWSTR text, LPCWSTR note)
{
    HDC dc = GetDC(m_hWnd);
    if (!dc)
        return;
    // The panel and all three lines are drawn off screen and then copied in one BitBlt, so the old
    // text is replaced in a single step.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, kPanelWidth, kPanelHeight);
    HGDIOBJ oldCanvas = SelectObject(memory, canvas);
    if (HBITMAP panel = LoadBitmapW(m_hInstance, IDB_STATUS_PANEL)) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, panel);
        BitBlt(memory, 0, 0, kPanelWidth, kPanelHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(panel);
    }
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(255, 255, 255));
    DrawLine(memory, title, RECT{88, 156, 509, 192}, 36, 600);
    DrawLine(memory, text, RECT{53, 211, 545, 237}, 26, 400);
    DrawLine(memory, note, RECT{76, 244, 530, 270}, 26, 400);
    // The copied region is the 421 by 114 area from (88, 156): the title rect's width, reaching
    // down to the note rect's bottom (156 + 114 = 270). It lands at (189, 219) on the screen.
    BitBlt(dc, 189, 219, 421, 114, memory, 88, 156, SRCCOPY);
    SelectObject(memory, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(m_hWnd, dc);
}

void CMainWIndow::UpdateProgress(DWORD total, DWORD done)
{
    if (total == 0 || !m_hWnd)
        return;
    // done is clamped to total: with total 5000, done 6000 shows 100 and done 2500 shows 50; total
    // 0 returns before the division.
    const float percent = static_cast<float>(std::min(total, done)) * 100.0f / static_cast<float>(total);
    m_progressBar.SetPercent(static_cast<UINT>(percent));
}

void CMainWIndow::Arm(UpdateTimer timer, UINT ms)
{
    // SetTimer with an id already in use replaces that timer, so re-arming the watchdog restarts
    // its count.
    SetTimer(m_hWnd, static_cast<UINT_PTR>(timer), ms, nullptr);
}

void CMainWIndow::Kill(UpdateTimer timer)
{
    KillTimer(m_hWnd, static_cast<UINT_PTR>(timer));
}

void CMainWIndow::Conclude(UpdateOutcome outcome)
{
    // Only the first outcome is kept; a later Complete or Failed does not overwrite it.
    if (m_outcome == UpdateOutcome::Running)
        m_outcome = outcome;
}

bool CMainWIndow::MediumPresent()
{
    const DWORD attributes = GetFileAttributesW(u"\\HDD");
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CMainWIndow::OnClose()
{
    if (m_nec.IsOpen()) {
        // While the micom link is open, closing resets the unit through it before releasing it.
        m_nec.NecmicomReset();
        m_nec.Close();
    }
    Kill(UpdateTimer::Watchdog);
    m_progressTicker.Close();
    m_busyAnimation.Stop();
    DestroyWindow(m_hWnd);
}

void CMainWIndow::OnDestroy()
{
    Kill(UpdateTimer::Watchdog);
    m_progressTicker.Close();
    m_busyAnimation.Stop();
    NKDbgPrintfW(u"<<< UPDATER >>> QUIT\r\n");
    PostQuitMessage(0);
}

void CMainWIndow::OnTimer(UINT_PTR id)
{
    const auto timer = static_cast<UpdateTimer>(id);
    // Every step timer is one-shot and is killed as it fires; the watchdog keeps running until a
    // step kills or re-arms it.
    if (timer != UpdateTimer::Watchdog)
        KillTimer(m_hWnd, id);
    // After the run has ended only Quit is still handled; m_stepRunning marks a step in progress
    // for OnAttachStatus().
    if (m_ended && timer != UpdateTimer::Quit)
        return;
    m_stepRunning = true;
    switch (timer) {
    case UpdateTimer::Check:
        OnCheck();
        break;
    case UpdateTimer::Prepare:
        OnPrepare();
        break;
    case UpdateTimer::Dmb:
        OnDmb();
        break;
    case UpdateTimer::Bluetooth:
        OnBluetooth();
        break;
    case UpdateTimer::DvdMicom:
        OnDvdMicom();
        break;
    case UpdateTimer::Micom:
        OnMicom();
        break;
    case UpdateTimer::Finish:
        OnFinish();
        break;
    case UpdateTimer::LinkFailed:
        OnLinkFailed();
        break;
    case UpdateTimer::Quit:
        Kill(UpdateTimer::Watchdog);
        // Quit destroys the window without WM_CLOSE, so OnClose()'s micom reset is skipped.
        DestroyWindow(m_hWnd);
        break;
    case UpdateTimer::Watchdog:
        OnWatchdog();
        break;
    }
    m_stepRunning = false;
}

void CMainWIndow::FailAndClose(LPCWSTR title, LPCWSTR text)
{
    // Unlike FailToRecovery(), this path starts no recovery program: it shows the reboot note,
    // starts the ticker over 5000 ms, waits 7000 ms and then closes.
    m_ended = true;
    Conclude(UpdateOutcome::Failed);
    ShowStatus(title, text, kRebootNote);
    m_progressTicker.Start(5000, kTickMs);
    updater::Wait(7000);
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainWIndow::OnCheck()
{
    ShowStatus(u"update Check...", nullptr, nullptr);
    CloseRunningPrograms();
    Arm(UpdateTimer::Prepare, 500);
}

void CMainWIndow::OnPrepare()
{
    Kill(UpdateTimer::Watchdog);
    // The watchdog allows this step 200 s; the ticker's 4000 ms only paces the bar while the
    // package is extracted.
    Arm(UpdateTimer::Watchdog, 200000);
    ShowStatus(u"Prepare update...", nullptr, nullptr);
    m_progressTicker.Start(4000, kTickMs);
    if (!m_updateManager.PrepareExtract(updater::kPackagePath, TRUE)) {
        FailAndClose(u"Prepare", u"Failed...");
        return;
    }
    m_progressTicker.Stop();
    // The recovery flag is removed only once the package has been extracted.
    DeleteFileW(updater::kRecoveryFlag);
    ShowStatus(u"Prepare update...", u"completed...", nullptr);
    DumpUpdateInfo();

    // The three parts are each tried whatever happened before; a failure
    // is noted and, once all three had their turn, hands the unit to the
    // recovery program (a half-written system is not rebooted into).
    LPCWSTR failed = nullptr;
    if (m_updateManager.HasBootLoader() == 1 || m_updateManager.HasOSImage() == 1 || m_updateManager.HasLogo(0) == 1
        || m_updateManager.HasLogo(1) == 1) {
        if (!UpdateSystem()) {
            CreateErrorFile(u"\\HDD\\OSUpdate.err");
            failed = u"Upgrade System";
        }
    }
    if (!m_ended && m_updateManager.HasApplication() == 1) {
        if (InitializeDisk()) {
            ShowStatus(u"Compare Application", u"Checking...", nullptr);
            m_progressTicker.Start(30000, kTickMs);
            const DWORD sum = SumFolderBytes(u"\\NAND\\Wren", TRUE);
            m_progressTicker.Stop();
            // The application counts as written only when the byte sum of everything under
            // \NAND\Wren equals the trailer word stored for it. A mismatch goes straight to
            // recovery, which also skips the backup OS.
            const DWORD expected = m_updateManager.TrailerWord(updater::kWordPlayerByteSum);
            NKDbgPrintfW(u"<<< ACS >>> [NAND: %u DESK: %u ]\r\n", sum, expected);
            if (sum != expected) {
                CreateErrorFile(u"\\HDD\\APPUpdate.err");
                FailToRecovery(u"Upgrade Application", u"Failed...", kRecoveryNote);
            }
        } else {
            CreateErrorFile(u"\\HDD\\APPUpdate.err");
            failed = u"Upgrade Application";
        }
    }
    // Once the run has reached an end (the recovery program started)
    // nothing more is written.
    if (!m_ended && FileExists(updater::kBackupOsFile)) {
        if (!UpdateBackupSystem()) {
            CreateErrorFile(u"\\HDD\\BackupOS.err");
            failed = failed ? failed : u"Upgrade Backup OS";
        }
    }
    if (failed)
        FailToRecovery(failed, u"Failed...", kRecoveryNote);
    if (m_ended)
        return;
    // From here until OnDmb() runs, installer messages are accepted; one that arrives within the
    // 200 ms kills the Dmb timer, and the chain then waits for the installer to finish.
    m_waitingForInstaller = true;
    Arm(UpdateTimer::Dmb, 200);
}

void CMainWIndow::OnDmb()
{
    // Clearing the flag makes any later installer message ignored; this step gets 400 s on the
    // watchdog.
    m_waitingForInstaller = false;
    Kill(UpdateTimer::Watchdog);
    Arm(UpdateTimer::Watchdog, 400000);
    if (m_updateManager.HasDMB() == 1 && !UpdateDMB()) {
        CreateErrorFile(u"\\HDD\\DMBUpdate.err");
        FailToRecovery(u"DMB Upgrade", u"Failed...", kRecoveryNote);
        return;
    }
    Arm(UpdateTimer::Bluetooth, 200);
}

void CMainWIndow::OnBluetooth()
{
    Kill(UpdateTimer::Watchdog);
    // Each later step gives the watchdog its own span: 150 s here and 30 s for the DVD micom.
    Arm(UpdateTimer::Watchdog, 150000);
    if (m_updateManager.HasBluetooth() == 1 && !UpdateBT()) {
        CreateErrorFile(u"\\HDD\\BTUpdate.err");
        FailToRecovery(u"BT Upgrade", u"Failed...", kRecoveryNote);
        return;
    }
    Arm(UpdateTimer::DvdMicom, 200);
}

void CMainWIndow::OnDvdMicom()
{
    Kill(UpdateTimer::Watchdog);
    Arm(UpdateTimer::Watchdog, 30000);
    if (m_updateManager.HasDVDMicom() == 1) {
        NKDbgPrintfW(u"<<< UPDATE >>> [DVDMICOM START : %d]\r\n", static_cast<int>(GetTickCount()));
        if (!UpdateDVDMicom()) {
            CreateErrorFile(u"\\HDD\\DVDMicomUpdate.err");
            FailToRecovery(u"DVDMICOM Upgrade", u"Failed...", kRecoveryNote);
            return;
        }
    }
    Arm(UpdateTimer::Micom, 200);
}

void CMainWIndow::OnMicom()
{
    Kill(UpdateTimer::Watchdog);
    // Without a micom part the chain goes straight to Finish; the watchdog is already off here.
    if (m_updateManager.HasMicom() != 1) {
        Arm(UpdateTimer::Finish, 200);
        return;
    }
    if (!UpdateMicom()) {
        CreateErrorFile(u"\\HDD\\MicomUpdate.err");
        FailToRecovery(u"MICOM Upgrade", u"Failed...", kRecoveryNote);
    }
}

void CMainWIndow::OnFinish()
{
    Kill(UpdateTimer::Watchdog);
    ShowStatus(u"UPDATE COMPLETE...", u"System will be restarted...", nullptr);
    // The ticker's stop empties the bar: it goes first, so that the bar
    // shows the finished update.
    m_progressTicker.Stop();
    m_progressBar.SetPercent(100);
    // The recovery flag, written through CreateErrorFile(), is in place before the temporary
    // folder and the update flag are removed.
    CreateRecoveryFlag();
    DeleteFolder(updater::kMakeTempFolder, TRUE, TRUE);
    DeleteFileW(updater::kUpdateFlag);
    Conclude(UpdateOutcome::Complete);
    updater::Wait(3000);
    // m_ended is set only after the wait; the close then runs the micom reset in OnClose().
    m_ended = true;
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainWIndow::OnLinkFailed()
{
    Kill(UpdateTimer::Watchdog);
    Conclude(UpdateOutcome::Failed);
    NKDbgPrintfW(u"<<< UPDATER >>> the micom link \"NEC1:\" did not open: Cannot Upgrade\r\n");
    ShowStatus(u"Cannot Upgrade...", u"MICOM Open Error...", u"Check update file...");
    // The link never opened, so Quit destroys the window 2 s later without a reset.
    Arm(UpdateTimer::Quit, 2000);
}

void CMainWIndow::OnWatchdog()
{
    // The watchdog's timer stays armed; once m_ended is set, its later firings return early in
    // OnTimer().
    Conclude(UpdateOutcome::Failed);
    ShowStatus(u"Upgrade Timeout", u"Failed...", kRebootNote);
    m_progressTicker.Start(5000, kTickMs);
    updater::Wait(7000);
    m_ended = true;
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainWIndow::FailToRecovery(LPCWSTR title, LPCWSTR text, LPCWSTR note)
{
    // Only the first call acts; m_ended also blocks every later step and installer message.
    if (m_ended)
        return;
    m_ended = true;
    Conclude(UpdateOutcome::Failed);
    m_waitingForInstaller = false;
    // All step timers are killed so that no part starts after the failure; the watchdog is left to
    // OnTimer()'s m_ended check.
    for (UpdateTimer timer : {UpdateTimer::Check, UpdateTimer::Prepare, UpdateTimer::Dmb, UpdateTimer::Bluetooth,
                              UpdateTimer::DvdMicom, UpdateTimer::Micom, UpdateTimer::Finish})
        Kill(timer);
    ShowStatus(title, text, note);
    updater::Wait(4500);
    m_busyAnimation.Stop();
    m_progressTicker.Close();
    if (!FileExists(updater::kRecoveryProgram)) {
        // Without a recovery program the unit is not left on a frozen text:
        // the close resets it through the micom.
        NKDbgPrintfW(u"<<< UPDATER >>> No recovery program, reset\r\n");
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    NKDbgPrintfW(u"<<< UPDATER >>> Launch [%s]\r\n", updater::kRecoveryProgram);
    // The link is closed before the recovery program starts and reopened only if the launch fails,
    // so that the WM_CLOSE below can reset the unit through it.
    const bool linkWasOpen = m_nec.IsOpen();
    if (linkWasOpen)
        m_nec.Close();
    PROCESS_INFORMATION info{};
    if (CreateProcessW(updater::kRecoveryProgram, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                       &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        // After a successful launch the window is destroyed directly, which skips OnClose() and
        // its micom reset.
        DestroyWindow(m_hWnd);
        return;
    }
    NKDbgPrintfW(u"<<< UPDATER >>> Launch failed (%d), reset\r\n", static_cast<int>(GetLastError()));
    if (linkWasOpen)
        m_nec.Open(m_hWnd);
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

std::u16string CMainWIndow::ErrorText(DWORD code)
{
    switch (code) {
    case 2:
        return u"Missing File...";
    case 3:
        return u"USB Memory not found...";
    case 5:
        return u"Access is denied...";
    case 13:
        return u"Wrong Data File...";
    case 14:
        return u"Out Of Memory...";
    case 29:
        return u"Write Failed...";
    case 30:
        return u"Read Failed...";
    case 50:
    case 1617:
        return u"USB Memory Read Failed...";
    default:
        // Any code not listed shows as a number, such as "Unknown Error(7)".
        return platform::Format(u"Unknown Error(%d)", static_cast<int>(code));
    }
}

void CMainWIndow::ShowError(DWORD code)
{
    const std::u16string text = ErrorText(code);
    FailToRecovery(u"Error !!!", text.c_str(), u"Wait 5 seconds for Recovery mode");
}

std::u16string CMainWIndow::NaviErrorText(WORD code)
{
    if (code == 0)
        return u"Unknown Error";
    // Codes 1 to 19999 show as "System Error(n)"; 20001 maps to the table's first entry and 20003
    // to "INI read fail", while 20000 and codes past the table give an empty string.
    if (code < 20000)
        return platform::Format(u"System Error(%d)", static_cast<int>(code));
    const unsigned k = code - 20001u;
    if (code >= 20001 && k < kNaviErrors.size())
        return kNaviErrors[k];
    return u"";
}

LRESULT CMainWIndow::OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // RegisterWindowMessageW gives 0 on failure; the != 0 checks keep such a message from matching
    // an unregistered one.
    if (message == m_upgradeMessage && m_upgradeMessage != 0)
        return OnNaviUpgradeMessage(wParam, lParam);
    if (message == m_attachStatusMessage && m_attachStatusMessage != 0)
        return OnAttachStatus();
    return 0;
}

LRESULT CMainWIndow::OnAttachStatus()
{
    if (m_ended)
        return 0;
    if (MediumPresent()) {
        NKDbgPrintfW(u"<<< UPDATER >>> Attach status: update medium still there\r\n");
        return 0;
    }
    if (m_stepRunning) {
        // A step that writes is never cut short; it meets the missing
        // medium itself and ends the run at a safe point.
        NKDbgPrintfW(u"<<< UPDATER >>> Attach status: medium gone during a step\r\n");
        return 0;
    }
    // Between steps, a lost medium ends the run at once through the recovery path.
    ShowError(updater::kMediumLost);
    return 0;
}

LRESULT CMainWIndow::OnNaviUpgradeMessage(WPARAM wParam, LPARAM lParam)
{
    // Only requests are handled; any other wParam, and any request outside the installer wait,
    // still returns 1.
    if (wParam != updater::kNaviUpgradeRequest)
        return 1;
    if (!m_waitingForInstaller || m_ended) {
        NKDbgPrintfW(u"<<< UPDATER >>> NAVI message while not waiting for it, ignored\r\n");
        return 1;
    }
    // lParam carries the kind in its low word and the value in its high word: 0x00320001 is kind 1
    // with value 50.
    const WORD kind = LOWORD(static_cast<DWORD>(lParam));
    const WORD value = HIWORD(static_cast<DWORD>(lParam));
    // Each accepted message is acknowledged with a broadcast of the answer on the same registered
    // message.
    PostMessageW(HWND_BROADCAST, m_upgradeMessage, updater::kNaviUpgradeAnswer, 0);
    if (kind == static_cast<WORD>(NaviUpgradeKind::StepTotal)) {
        m_naviTotal = value;
        Kill(UpdateTimer::Dmb); // the chain goes on once the installer is done
    } else if (kind <= static_cast<WORD>(NaviUpgradeKind::LastStep)) {
        Kill(UpdateTimer::Dmb);
        m_naviStep = kind;
        // The value is a percentage; anything above 100 shows as 100.
        m_progressBar.SetPercent(std::min<UINT>(100, value));
        const std::u16string step = platform::Format(u"STEP : %d/%d", m_naviStep, m_naviTotal);
        ShowStatus(u"NAVI Upgrade...", step.c_str(), nullptr);
    } else if (kind == static_cast<WORD>(NaviUpgradeKind::Error)) {
        const std::u16string text = NaviErrorText(value);
        FailToRecovery(u"NAVI Upgrade...", u"Error", text.c_str());
    } else {
        // Any kind past LastStep that is neither StepTotal nor Error is taken as the installer's
        // end, which restarts the chain at Dmb.
        m_progressBar.SetPercent(100);
        ShowStatus(u"NAVI Upgrade...", u"COMPLETE", nullptr);
        Arm(UpdateTimer::Dmb, 200);
    }
    return 1;
}

BOOL CMainWIndow::CreateErrorFile(LPCWSTR path)
{
    // A marker decides the next boot: it is on the medium when this returns.
    return platform::KeepFile(path, nullptr, 0, FILE_ATTRIBUTE_NORMAL);
}

BOOL CMainWIndow::CreateRecoveryFlag()
{
    return CreateErrorFile(updater::kRecoveryFlag);
}

void CMainWIndow::DumpUpdateInfo()
{
    // Used only for logging: each part shows UPDATE when its Has... call answers 1, and NONE
    // otherwise.
    auto part = [](int present) { return present == 1 ? u"UPDATE" : u"NONE"; };
    const DWORD firmware = m_updateManager.GetFirmwareVersion();
    const DWORD player = m_updateManager.GetPlayerVersion();
    NKDbgPrintfW(u"--- DUMP UPDATE INFORMATION ---\r\n");
    NKDbgPrintfW(u"Firmware Version   : %d.%d.%d\r\n", Major(firmware), Minor(firmware), Patch(firmware));
    NKDbgPrintfW(u"Player Version     : %d.%d.%d\r\n", Major(player), Minor(player), Patch(player));
    NKDbgPrintfW(u"Bootlogo Update    : %s\r\n", part(m_updateManager.HasLogo(0)));
    NKDbgPrintfW(u"Updatelogo Update  : %s\r\n", part(m_updateManager.HasLogo(1)));
    NKDbgPrintfW(u"Bootloader Update  : %s\r\n", part(m_updateManager.HasBootLoader()));
    NKDbgPrintfW(u"OS Image Update    : %s\r\n", part(m_updateManager.HasOSImage()));
    NKDbgPrintfW(u"Application Update : %s\r\n", part(m_updateManager.HasApplication()));
    NKDbgPrintfW(u"DMB Update         : %s\r\n", part(m_updateManager.HasDMB()));
    NKDbgPrintfW(u"BT Update          : %s\r\n", part(m_updateManager.HasBluetooth()));
    NKDbgPrintfW(u"DVDMICOM Update    : %s\r\n", part(m_updateManager.HasDVDMicom()));
    NKDbgPrintfW(u"MICOM Update       : %s\r\n", part(m_updateManager.HasMicom()));
    NKDbgPrintfW(u"Format Disk        : %s\r\n", m_updateManager.GetFormatFlag() ? u"YES" : u"NO");
}
