/*
 * Runs the engineering screen: it builds its three pages at creation, listens for its buttons and
 * for device and camera-signal actions only while shown, and routes each action. The park-signal
 * and dead-reckoning switches live in two static flags that mirror flag files on NAND; the menu
 * page reads the flags when built and is told of each change. The audio level page, the diagnostic
 * page and the desktop command each check the security marker file at the moment of the press.
 */
#include "Source/screens/settings/EngineeringMode.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/screens/settings/EngineeringDiagnostic.h"
#include "Source/screens/settings/EngineeringPages.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/MicomDriver.h"
#include "platform/os/Process.h"
#include "platform/os/Sync.h"
#include "platform/ui/Window.h"

#include <utility>
#include <vector>

namespace {

// The actions m_link listens for: the screen's own buttons at their default kind, the
// camera-signal broadcast, and device events with kind 0.
std::vector<DWORD> EngineeringModeHeardActions()
{
    return {
        IxActionWord(EngineeringMode::ID_MENU, AEV_DEFAULT),
        IxActionWord(EngineeringMode::ID_AUDIOLEVEL, AEV_DEFAULT),
        IxActionWord(EngineeringMode::ID_DIAGNOSTIC, AEV_DEFAULT),
        IxActionWord(EngineeringMode::ID_CALIBRATE, AEV_DEFAULT),
        IxActionWord(EngineeringMode::ID_DESKTOP, AEV_DEFAULT),
        IxActionWord(EngineeringMode::ID_PARKCHECK, AEV_DEFAULT),
        IxActionWord(EngineeringMode::ID_NAVIDR, AEV_DEFAULT),
        IxActionWord(FID_EXT_AUXSIGNAL, AEV_DEFAULT),
        IxActionWord(IXA_DEVICEEVENT, 0),
    };
}

BOOL EngineeringModeFileExists(LPCWSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Creates (or empties) the flag file; 1 when it was created.
BOOL CreateFlagFile(LPCWSTR path)
{
    // CREATE_ALWAYS truncates an existing file, so an existing flag file also counts as created;
    // only the file's presence carries meaning, not its content.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(file);
    return TRUE;
}

void SendAlive(BYTE value)
{
    if (!GetUnitLink().m_hMicom.IoctlByte(static_cast<DWORD>(MicomIoctl::SendAlive), value))
        NKDbgPrintfW(u"[TM_LOW_SPECTRUM] IOCTL_DEVICE_NECMICOM_SEND_ALIVE fail \n");
}

} // namespace

const WCHAR EngineeringMode::kSecurityFile[] = u"\\HDD\\WrenEngModeSecurity.sys";
const WCHAR EngineeringMode::kParkSignalOffFile[] = u"\\NAND\\PARKSIGNAL_OFF.FLG";
const WCHAR EngineeringMode::kNaviDrOffFile[] = u"\\NAND\\NAVIDR_OFF.FLG";
const WCHAR EngineeringMode::kCalibrateProgram[] = u"\\Windows\\Calibrate.exe";
const WCHAR EngineeringMode::kDesktopProgram[] = u"\\Windows\\Explorer.exe";
const WCHAR EngineeringMode::kDesktopClass[] = u"DesktopExplorerWindow";

BOOL EngineeringMode::s_bParkSignalOff = FALSE;
BOOL EngineeringMode::s_bNaviDrOff = FALSE;

EngineeringMode::EngineeringMode() : m_link(EngineeringModeHeardActions())
{
    SetId(FID_ENGINEERING);
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

BOOL EngineeringMode::HasSecurityFile()
{
    return EngineeringModeFileExists(kSecurityFile);
}

int EngineeringMode::OnCreate(const IxElementParams* params)
{
    // The flags are read before the pages are built because the menu's AddElements writes its
    // switch texts from them.
    const int r = IxFrameView::OnCreate(params);
    // The menu shows the flags as the flag files have them now.
    s_bParkSignalOff = EngineeringModeFileExists(kParkSignalOffFile);
    s_bNaviDrOff = EngineeringModeFileExists(kNaviDrOffFile);
    m_pMenu = new CEngineeringMenuPage;
    m_pAudioLevel = new CEngineeringAudioLevelPage;
    m_pDiagnostic = new CEngineering_Diagnostic;
    const std::pair<IxView*, int> pages[]
        = {{m_pMenu, PAGE_MENU}, {m_pAudioLevel, PAGE_AUDIOLEVEL}, {m_pDiagnostic, PAGE_DIAGNOSTIC}};
    // Each page is created at the full page size with its PAGE_* id, which SetActivePageById and
    // ShowPage use to find it.
    for (const auto& [page, id] : pages) {
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, kPageWidth, kPageHeight, id, 0);
        page->Create(&place);
        AddPage(page);
    }
    SetActivePageById(PAGE_MENU, 0, 0);
    return r;
}

void EngineeringMode::DropCreated()
{
    // Clearing the pointers before the base drops the children keeps Page(), the toggles and the
    // action handler from reaching pages that are gone.
    m_pMenu = nullptr;
    m_pAudioLevel = nullptr;
    m_pDiagnostic = nullptr;
    IxFrameView::DropCreated();
}

IxView* EngineeringMode::Page(int id) const
{
    switch (id) {
    case PAGE_MENU:
        return m_pMenu;
    case PAGE_AUDIOLEVEL:
        return m_pAudioLevel;
    case PAGE_DIAGNOSTIC:
        return m_pDiagnostic;
    default:
        return nullptr;
    }
}

LRESULT EngineeringMode::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // Listening starts and stops with attachment, so actions sent while the screen is hidden
        // do not reach it.
        m_link.Listen(this);
        SendAlive(0);
        break;
    case IXEV_DETACHED:
        m_link.StopListening();
        SendAlive(1);
        break;
    default:
        break;
    }
    return IxFrameView::OnEvent(code, param);
}

void EngineeringMode::ShowPage(int id)
{
    if (GetActivePage() && GetActivePage()->GetId() == id)
        return;
    SetActivePageById(id, 0, 0);
    IxKernel::MarkUpdateAll(this);
}

void EngineeringMode::ToggleParkCheck()
{
    // The file is changed first. If that fails, the flag, the menu text and the unit state all
    // stay as they were, so the flag keeps matching the file.
    if (!s_bParkSignalOff) {
        if (!CreateFlagFile(kParkSignalOffFile))
            return;
        s_bParkSignalOff = TRUE;
    } else {
        if (!DeleteFileW(kParkSignalOffFile))
            return;
        s_bParkSignalOff = FALSE;
    }
    if (m_pMenu)
        m_pMenu->ShowParkCheck(s_bParkSignalOff);
    // The unit-wide switch follows, and the shell applies it.
    CUnitStateWriter::Set(UnitState::ParkSignalOff, s_bParkSignalOff ? 1 : 0);
    PushGlobalAction(FID_EXT_PARKSIGNAL, AEV_DEFAULT, 0);
}

void EngineeringMode::ToggleNaviDr()
{
    // Here the flag and the menu text change before the file, and they change even when the file
    // operation fails; only a failed delete is logged. No unit state or shell action follows this
    // switch.
    if (s_bNaviDrOff) {
        s_bNaviDrOff = FALSE;
        if (m_pMenu)
            m_pMenu->ShowNaviDr(FALSE);
        if (!DeleteFileW(kNaviDrOffFile))
            NKDbgPrintfW(u"[EngineeringMode] DROff flag Delete Fail  Error:%d \n", static_cast<int>(GetLastError()));
        return;
    }
    s_bNaviDrOff = TRUE;
    if (m_pMenu)
        m_pMenu->ShowNaviDr(TRUE);
    if (CreateFlagFile(kNaviDrOffFile))
        NKDbgPrintfW(u"[EngineeringMode] DR Off  \n");
}

BOOL EngineeringMode::ReturnToDesktop(HWND mainWindow)
{
    // The navigation window is looked up by its title before the desktop starts. When none exists,
    // nothing is hidden at that step and the desktop is not brought forward.
    HWND navi = FindWindowW(nullptr, u"Lumo");
    SHELLEXECUTEINFO info{};
    info.cbSize = kShellExecuteInfoSizeOnUnit;
    info.lpFile = kDesktopProgram;
    if (!ShellExecuteEx(&info)) {
        NKDbgPrintfW(u"!!! warning [EngineeringMode] ReturnToDesktop() : no desktop, error=[%d]\r\n",
                     static_cast<int>(GetLastError()));
        return FALSE;
    }
    HWND desktop = nullptr;
    // Polls every 100 ms, up to 50 times (about 5 s), and stops as soon as a window of the desktop
    // class exists. On timeout nothing is hidden, so the unit stays in front.
    for (int poll = 0; poll < kDesktopPolls && !(desktop = FindWindowW(kDesktopClass, nullptr)); ++poll)
        Sleep(kDesktopPollMs);
    if (!desktop) {
        NKDbgPrintfW(u"!!! warning [EngineeringMode] ReturnToDesktop() : the desktop did not come up\r\n");
        return FALSE;
    }
    if (navi) {
        ShowWindow(navi, SW_HIDE);
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(desktop) | 1));
    }
    // The caller's window is hidden last, only after the desktop is known to be up; a null handle
    // skips this step.
    if (mainWindow)
        ShowWindow(mainWindow, SW_HIDE);
    return TRUE;
}

int EngineeringMode::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == IXA_DEVICEEVENT) {
        // Kinds AEV_DEFAULT and AEV_ATTACH mark the device present, and any other kind marks it
        // absent. The static flags change even while no diagnostic page exists.
        const BOOL present = kind == AEV_DEFAULT || kind == AEV_ATTACH;
        CEngineering_Diagnostic::SetDevicePresent(static_cast<int>(param), present);
        if (m_pDiagnostic && (param == DEVNO_SD0 || param == DEVNO_SD1))
            m_pDiagnostic->ShowCards(TRUE);
        else if (m_pDiagnostic && param == DEVNO_USB)
            m_pDiagnostic->ShowStorage(TRUE);
        return 0;
    }
    if (kind != AEV_DEFAULT)
        return 0;
    switch (code) {
    case ID_MENU:
        ShowPage(PAGE_MENU);
        break;
    case ID_AUDIOLEVEL:
    case ID_DIAGNOSTIC:
        // The marker file is checked on each press, so placing or removing it takes effect without
        // rebuilding the screen. Without the file, the press does nothing.
        if (HasSecurityFile())
            ShowPage(code == ID_AUDIOLEVEL ? PAGE_AUDIOLEVEL : PAGE_DIAGNOSTIC);
        break;
    case ID_CALIBRATE: {
        PROCESS_INFORMATION process{};
        // The calibration program is started and its handles are closed at once. The screen does
        // not wait for it, and a failed start is ignored.
        if (CreateProcessW(kCalibrateProgram, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                           &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        break;
    }
    case ID_DESKTOP:
        if (HasSecurityFile())
            ReturnToDesktop(WindowOf(this));
        break;
    case ID_PARKCHECK:
        ToggleParkCheck();
        break;
    case ID_NAVIDR:
        ToggleNaviDr();
        break;
    case FID_EXT_AUXSIGNAL:
        // A non-zero parameter shows Signaled, and zero shows NoSignal.
        if (m_pDiagnostic)
            m_pDiagnostic->ShowCameraSignal(param != 0, TRUE);
        break;
    default:
        break;
    }
    return 0;
}
