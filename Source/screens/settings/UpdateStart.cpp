/*
 * Provides the factory reset and software update actions of the system information page. Each
 * question or notice is a CMessagePopup over the owner, and its id is the code the sheet receives
 * back. StartUpdate checks the updater, the package and the free room before changing anything. It
 * then tells the micom and the DMB module, asks the Bluetooth side to disconnect, stops the
 * sources and launches the updater. If the launch fails, it restarts the sources that were
 * running, takes down the notice and shows an error popup.
 */
#include "Source/screens/settings/UpdateStart.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/MessagePopup.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/DmbDriver.h"
#include "platform/io/MicomDriver.h"
#include "platform/os/Process.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

constexpr const WCHAR* kResetText = u"설정값을 초기화 한 다음에 시스템을 재부팅 합니다.";
constexpr const WCHAR* kUpgradeText = u"시스템 프로그램을 업그레이드 합니다.\n 계속 진행 하시겠습니까?";
constexpr const WCHAR* kNoFileText = u"업데이트 파일을 찾을 수 없습니다.\nUSB에 업데이트 파일을 추가해 주세요.";
constexpr const WCHAR* kNoRoomText
    = u"USB에 메모리가 부족하여 업그레이드를 할 수 없습니다.\n사용하지 않는 파일을 삭제하시고 다시 시도해 주세요.";
constexpr const WCHAR* kPreparingText = u"업그레이드 준비 중입니다.\n";
constexpr const WCHAR* kNoStartText = u"업데이트 프로그램을 시작할 수 없습니다.\n다시 시도해 주세요.";
constexpr int kResetNoticeMs = 20000;
constexpr int kPreparingMs = 10000;
constexpr UINT kShowWindowFlags = 0x43; // no size, no move, show the window
constexpr int kShowCommand = 5;         // shown

// The popup is allocated with nothrow, so an allocation failure skips the popup silently.
void Popup(IxElement* owner, int id, const WCHAR* text, int style, int lines, int buttons, int timeoutMs)
{
    if (auto* popup = new (std::nothrow) CMessagePopup(text, style, lines, buttons, timeoutMs))
        popup->Show(owner, id, kMessageBox, -1);
}

void TellMicom()
{
    // A single zero byte is sent; a failure is only logged, and the update goes on.
    BYTE alive = 0;
    if (!GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::SendAlive), &alive, 1, nullptr, 0, nullptr))
        NKDbgPrintfW(u"[CSystemSettingSheet] IOCTL_DEVICE_NECMICOM_SEND_ALIVE fail \n");
}

void TellDmb()
{
    // A failure is logged, and the send message is printed either way.
    if (!GetUnitLink().m_hDmb.Ioctl(static_cast<DWORD>(DmbIoctl::WrenUpgrade), nullptr, 0, nullptr, 0, nullptr)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u".\\Source\\SettingSystem", __LINE__);
        NKDbgPrintfW(u"TAMRO DMB: DeviceIoControl %d\r\n", static_cast<int>(GetLastError()));
    }
    NKDbgPrintfW(u"[CSystemSettingSheet] IOCTL_DMB_WREN_UPGRADE Send \n");
}

BOOL LaunchUpdater()
{
    SHELLEXECUTEINFO info{};
    info.cbSize = kShellExecuteInfoSizeOnUnit;
    // NO_UI keeps the shell from showing its own error dialog, so failure is reported only through
    // the return value. lpParameters stays null from the value-initialisation, so the updater gets
    // no arguments.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = kUpdaterPath;
    info.nShow = kShowCommand;
    if (!ShellExecuteEx(&info))
        return FALSE;
    // The updater runs on its own; the unit does not wait for it.
    if (info.hProcess)
        CloseHandle(info.hProcess);
    return TRUE;
}

} // namespace

void AskFactoryReset(IxElement* owner)
{
    Popup(owner, SYS_POPUP_RESETASK, kResetText, MPS_INFORMATION, 1, MPB_OKCANCEL, 0);
}

void StartFactoryReset(IxElement* owner)
{
    // The reset notice has no buttons and a 20 s timeout. RepaintNow draws it before the shell's
    // factory reset action is pushed.
    Popup(owner, SYS_POPUP_RESETTING, kResetText, MPS_INFORMATION, 1, MPB_NONE, kResetNoticeMs);
    RepaintNow(TRUE);
    PushGlobalAction(FID_EXT_FACTORYRESET, AEV_DEFAULT, 0);
}

void AskUpgrade(IxElement* owner)
{
    Popup(owner, SYS_POPUP_UPGRADEASK, kUpgradeText, MPS_QUESTION, 2, MPB_OKCANCEL, 0);
}

UpdateStartResult StartUpdate(IxElement* owner)
{
    if (!IxFileExists(kUpdaterPath) || !IxFileExists(kUpdatePackagePath)) {
        // The check is repeated to find out which file is missing; a missing updater wins. For
        // example, with neither file present the result is NoUpdater.
        const BOOL noUpdater = !IxFileExists(kUpdaterPath);
        Popup(owner, SYS_POPUP_NOFILE, kNoFileText, MPS_INFORMATION, 2, MPB_OK, 0);
        NKDbgPrintfW(noUpdater ? u"Update File Not Found \n\r" : u"Update Package Not Found \n\r");
        return noUpdater ? UpdateStartResult::NoUpdater : UpdateStartResult::NoPackage;
    }
    // The free room is checked only once both files exist.
    if (!HasFreeDiskSpace(kUpdateDisk, kUpdateFreeMegabytes)) {
        Popup(owner, SYS_POPUP_UPDATE, kNoRoomText, MPS_INFORMATION, 2, MPB_OK, 0);
        NKDbgPrintfW(u"Not Enough Memory For Update \n\r");
        return UpdateStartResult::NoRoom;
    }
    TellMicom();
    if (IxKernel* kernel = IxGetKernel())
        kernel->Broadcast(SYS_ACT_BTDISCONNECT, AEV_DEFAULT, 0);
    NKDbgPrintfW(u"[CSystemSettingSheet] _fidBTDisconnection Send \n");
    // The preparing notice lasts 10 s and is painted before the DMB ioctl.
    Popup(owner, SYS_POPUP_UPDATE, kPreparingText, MPS_INFORMATION, 1, MPB_NONE, kPreparingMs);
    RepaintNow(TRUE);
    TellDmb();
    if (HWND window = WindowOf(owner))
        SetWindowPos(window, nullptr, 0, 0, 0, 0, kShowWindowFlags);
    IxModelCenter* center = IxModelCenter::GetInstance();
    // Whether the sources were running is recorded before they stop, so the failure path restarts
    // them only in that case.
    const BOOL sourcesWereOn = center && center->AreSourcesStarted();
    if (center)
        center->StopSources();
    NKDbgPrintfW(u"[CSystemSettingSheet] lpModelCenter->Stop \n");
    NKDbgPrintfW(u"[CSystemSettingSheet] execute_app[PATH_UPDATER] \n");
    if (LaunchUpdater())
        return UpdateStartResult::Started;
    // The unit comes back: its sources run again and the user is told.
    NKDbgPrintfW(u"[CSystemSettingSheet] execute_app failed %d \n", static_cast<int>(GetLastError()));
    if (sourcesWereOn)
        center->StartSources();
    // The preparing notice is removed before the error popup is shown.
    PopLayer(SYS_POPUP_UPDATE);
    Popup(owner, SYS_POPUP_NOSTART, kNoStartText, MPS_INFORMATION, 2, MPB_OK, 0);
    return UpdateStartResult::StartFailed;
}
