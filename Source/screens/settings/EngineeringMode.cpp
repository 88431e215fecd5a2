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
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/MicomDriver.h"
#include "platform/os/Process.h"
#include "platform/os/Sync.h"
#include "platform/ui/Window.h"

#include <iterator>
#include <vector>

namespace {

constexpr WCHAR kTopBar[] = u"\\NAND\\Wren\\Images\\Multi media\\top_bar_bg.bmp";
constexpr WCHAR kBackground[] = u"\\NAND\\Wren\\Images\\etc\\engineering_bg.bmp";
constexpr WCHAR kClose[] = u"\\NAND\\Wren\\Images\\etc\\cam_close_all.bmp";
constexpr RECT kCloseBox = Box(669, 11, 125, 54);
constexpr int kTitleWidth = 224, kTitleHeight = 62;
constexpr int kStateFont = FONTSLOT_POPUPTEXT;
constexpr DWORD kCentred = IXF_HCENTER | IXF_VCENTER;

constexpr WCHAR kEnable[] = u"Enable";
constexpr WCHAR kDisable[] = u"Disable";
constexpr WCHAR kOn[] = u"ON";
constexpr WCHAR kOff[] = u"OFF";

struct Button {
    int id;
    RECT box;
    const WCHAR* picture;
};

const Button kMenuButtons[] = {
    {EngineeringMode::ID_AUDIOLEVEL, Box(81, 133, 290, 67), u"\\NAND\\Wren\\Images\\etc\\audiolevel_all.bmp"},
    {EngineeringMode::ID_DIAGNOSTIC, Box(429, 133, 290, 67), u"\\NAND\\Wren\\Images\\etc\\diagnostic_all.bmp"},
    {EngineeringMode::ID_CALIBRATE, Box(81, 233, 290, 67), u"\\NAND\\Wren\\Images\\etc\\touchcal_all.bmp"},
    {EngineeringMode::ID_DESKTOP, Box(429, 233, 290, 67), u"\\NAND\\Wren\\Images\\etc\\returnos_all.bmp"},
};

const Button kLevelButtons[] = {
    {EngineeringMode::ID_FIRSTLEVEL, Box(126, 123, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_radio_all.bmp"},
    {EngineeringMode::ID_FIRSTLEVEL + 1, Box(126, 203, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_dvd_all.bmp"},
    {EngineeringMode::ID_FIRSTLEVEL + 2, Box(126, 283, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_cpu_all.bmp"},
    {EngineeringMode::ID_FIRSTLEVEL + 3, Box(126, 363, 340, 67), u"\\NAND\\Wren\\Images\\etc\\al_navi_all.bmp"},
    {EngineeringMode::ID_FIRSTLEVEL + 4, Box(535, 123, 110, 97), u"\\NAND\\Wren\\Images\\etc\\al_up_all.bmp"},
    {EngineeringMode::ID_FIRSTLEVEL + 5, Box(535, 333, 110, 97), u"\\NAND\\Wren\\Images\\etc\\al_down_all.bmp"},
};

std::vector<DWORD> HeardActions()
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

BOOL FileExists(LPCWSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Creates (or empties) the flag file; 1 when it was created.
BOOL CreateFlagFile(LPCWSTR path)
{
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

// A page of the screen: the title bar, the title, the background.
IxView* NewPage(int id, LPCWSTR title)
{
    IxView* page = NewFilledPage(id);
    auto* bar = new IxView;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, kPageWidth, 75, 0, 0);
    bar->Create(&params);
    AddStateImage(bar, 0, Box(0, 0, kPageWidth, 75), kTopBar, 1);
    AddStateImage(bar, 0, Box(0, 6, kTitleWidth, kTitleHeight), title, 1);
    page->AddChild(bar);
    AddStateImage(page, 0, Box(0, 75, kPageWidth, 405), kBackground, 1);
    return page;
}

void AddButtons(IxView* page, const Button* buttons, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        AddStateImage(page, buttons[i].id, buttons[i].box, buttons[i].picture, 2, kTwoFrameStates);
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

EngineeringMode::EngineeringMode() : m_link(HeardActions())
{
    SetId(FID_ENGINEERING);
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

BOOL EngineeringMode::HasSecurityFile()
{
    return FileExists(kSecurityFile);
}

int EngineeringMode::OnCreate(const IxElementParams* params)
{
    const int r = IxFrameView::OnCreate(params);
    AddPage(BuildMenuPage());
    AddPage(BuildAudioLevelPage());
    m_pDiagnostic = new CEngineering_Diagnostic;
    IxElementParams pageParams{};
    pageParams.Clear();
    pageParams.Set(0, 0, kPageWidth, kPageHeight, PAGE_DIAGNOSTIC, 0);
    m_pDiagnostic->Create(&pageParams);
    AddPage(m_pDiagnostic);
    SetActivePageById(PAGE_MENU, 0, 0);
    return r;
}

void EngineeringMode::DropCreated()
{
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

IxElement* EngineeringMode::BuildMenuPage()
{
    IxView* page = NewPage(PAGE_MENU, u"\\NAND\\Wren\\Images\\etc\\engineering_title.bmp");
    m_pMenu = page;
    AddStateImage(page, FID_EXT_BACKKEY, kCloseBox, kClose, 2, kTwoFrameStates);
    AddButtons(page, kMenuButtons, std::size(kMenuButtons));
    // The two switches: a picture per state (normal, selected), the state
    // written beside.
    static const int kSwitchStates[6] = {0, 1, 0, 1, 1, 0};
    IxStringArray park;
    park.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\parkcheck_nor.bmp"));
    park.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\parkcheck_sel.bmp"));
    IxStringArray navi;
    navi.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\NaviDR_nor.bmp"));
    navi.Add(IxString(u"\\NAND\\Wren\\Images\\etc\\NaviDR_sel.bmp"));
    const struct {
        int id;
        RECT box;
        const IxStringArray* pictures;
    } switches[] = {{ID_PARKCHECK, Box(81, 330, 290, 67), &park}, {ID_NAVIDR, Box(429, 333, 290, 67), &navi}};
    for (const auto& s : switches) {
        auto* element = new IxStateImage;
        IxElementParams params{};
        params.Clear();
        params.Set(s.box.left, s.box.top, s.box.right - s.box.left, s.box.bottom - s.box.top, s.id, IXF_INVALIDATEALL);
        params.nContentKind = IXCONTENT_IMAGE;
        params.lContentValue
            = reinterpret_cast<LPARAM>(IxImageRef::CreateFromList(kSwitchStates, *s.pictures, IXLM_NOW));
        element->Create(&params);
        page->AddChild(element);
    }
    s_bParkSignalOff = FileExists(kParkSignalOffFile);
    s_bNaviDrOff = FileExists(kNaviDrOffFile);
    AddText(page, ID_PARKTEXT, Box(230, 330, 130, 67), kCentred, kStateFont, s_bParkSignalOff ? kDisable : kEnable);
    AddText(page, ID_NAVIDRTEXT, Box(580, 330, 130, 67), kCentred, kStateFont, s_bNaviDrOff ? kOff : kOn);
    return page;
}

IxElement* EngineeringMode::BuildAudioLevelPage()
{
    IxView* page = NewPage(PAGE_AUDIOLEVEL, u"\\NAND\\Wren\\Images\\etc\\audiolevel_title.bmp");
    m_pAudioLevel = page;
    AddStateImage(page, ID_MENU, kCloseBox, kClose, 2, kTwoFrameStates);
    AddButtons(page, kLevelButtons, std::size(kLevelButtons));
    return page;
}

LRESULT EngineeringMode::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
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
        SetChildText(m_pMenu, ID_PARKTEXT, IxString(s_bParkSignalOff ? kDisable : kEnable), TRUE);
    // The unit-wide switch follows, and the shell applies it.
    CUnitStateWriter::Set(UnitState::ParkSignalOff, s_bParkSignalOff ? 1 : 0);
    PushGlobalAction(FID_EXT_PARKSIGNAL, AEV_DEFAULT, 0);
}

void EngineeringMode::ToggleNaviDr()
{
    if (s_bNaviDrOff) {
        s_bNaviDrOff = FALSE;
        if (m_pMenu)
            SetChildText(m_pMenu, ID_NAVIDRTEXT, IxString(kOn), TRUE);
        if (!DeleteFileW(kNaviDrOffFile))
            NKDbgPrintfW(u"[EngineeringMode] DROff flag Delete Fail  Error:%d \n", static_cast<int>(GetLastError()));
        return;
    }
    s_bNaviDrOff = TRUE;
    if (m_pMenu)
        SetChildText(m_pMenu, ID_NAVIDRTEXT, IxString(kOff), TRUE);
    if (CreateFlagFile(kNaviDrOffFile))
        NKDbgPrintfW(u"[EngineeringMode] DR Off  \n");
}

BOOL EngineeringMode::ReturnToDesktop(HWND mainWindow)
{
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
    if (mainWindow)
        ShowWindow(mainWindow, SW_HIDE);
    return TRUE;
}

int EngineeringMode::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == IXA_DEVICEEVENT) {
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
        if (HasSecurityFile())
            ShowPage(code == ID_AUDIOLEVEL ? PAGE_AUDIOLEVEL : PAGE_DIAGNOSTIC);
        break;
    case ID_CALIBRATE: {
        PROCESS_INFORMATION process{};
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
        if (m_pDiagnostic)
            m_pDiagnostic->ShowCameraSignal(param != 0, TRUE);
        break;
    default:
        break;
    }
    return 0;
}
