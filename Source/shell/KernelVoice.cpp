// CKernelVoice: the voice controller, a program on the first card. It is
// started unless its window exists, told the mode of the view now shown and
// asked to close; every message to a program goes out with a time-out (a
// program that hangs costs the user-interface thread kProgramSendTimeoutMs,
// and the message is dropped with a log line).
#include "Source/shell/KernelVoice.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/KernelObj.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/ProgramLinks.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kVoiceCloseMs = 3000;

long KernelVoiceNow()
{
    return static_cast<long>(GetTickCount());
}

HWND KernelVoiceFindProgram(LPCWSTR title)
{
    return FindWindowW(nullptr, title);
}

} // namespace

LRESULT CKernelVoice::SendToProgram(HWND window, ULONG_PTR command, const void* data, DWORD size)
{
    COPYDATASTRUCT copy{command, size, const_cast<void*>(data)};
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG,
                            kProgramSendTimeoutMs, &result))
        return static_cast<LRESULT>(result);
    if (GetLastError() == ERROR_TIMEOUT)
        NKDbgPrintfW(u"[CKernelObj] WM_COPYDATA [%d] dropped: no answer in %d ms, at [%ld]\r\n",
                     static_cast<int>(command), static_cast<int>(kProgramSendTimeoutMs), KernelVoiceNow());
    else
        NKDbgPrintfW(u"[CKernelObj] WM_COPYDATA [%d] failed: the window is gone\r\n", static_cast<int>(command));
    return 0;
}

int CKernelVoice::VoiceModeOf(ViewId view)
{
    VoiceMode mode = VoiceMode::None;
    if (IsNaviView(view))
        mode = VoiceMode::Navi;
    else if (view == FID_GATE)
        mode = VoiceMode::Menu;
    else if (view == FID_MOVIE)
        mode = VoiceMode::Video;
    else if (view == FID_MUSIC)
        mode = VoiceMode::Audio;
    else if (view == FID_PHOTO)
        mode = VoiceMode::Photo;
    else if (view == FID_FM)
        mode = VoiceMode::Fm;
    else if (view == FID_AM)
        mode = VoiceMode::Am;
    else if (view == FID_DMB || view == FID_DAB)
        mode = VoiceMode::Tv;
    else if (view == FID_IPOD)
        mode = VoiceMode::Ipod;
    else if (view == FID_DVD)
        mode = VoiceMode::Dvd;
    else if (view == FID_BLUETOOTH)
        mode = VoiceMode::Bluetooth;
    return static_cast<int>(mode);
}

void CKernelVoice::SendCommandToVC(ViewId view)
{
    IxBroadcast(FID_ALIVEINVOKE, AEV_DEFAULT, 0);
    HWND voice = KernelVoiceFindProgram(kVoiceWindowTitle);
    if (!voice) {
        NKDbgPrintfW(u"SendCommandToVC  No Ececute VC \n\r");
        return;
    }
    const int mode = VoiceModeOf(view);
    if (mode == 0) {
        // A view the controller has no mode for: it keeps the last one.
        NKDbgPrintfW(u"SendCommandToVC - no mode for view [%d]\n", view);
        return;
    }
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(static_cast<DWORD>(mode) >> (8 * i));
    SendToProgram(voice, static_cast<ULONG_PTR>(VoiceCommand::ExternalMode), bytes, sizeof bytes);
    IxBroadcast(FID_ALIVEINVOKE, AEV_DEFAULT, 0);
    NKDbgPrintfW(u"SendCommandToVC - dwData:WM_USER_EXTERNAL_MODE lpData: %d\n", mode);
}

void CKernelVoice::StartVoiceController(LPCWSTR tag)
{
    if (KernelVoiceFindProgram(kVoiceWindowTitle))
        return;
    IxString path;
    if (!CKernelObj::ProgramPath(kVoiceProgramPath, path)) {
        NKDbgPrintfW(u"%s Make NaviPath Fail \n", tag);
        return;
    }
    NKDbgPrintfW(u"%s create voice control process \n", tag);
    IxLaunchProcess(path.Text(), nullptr, nullptr, nullptr, nullptr);
}

void CKernelVoice::CloseVoiceController()
{
    NKDbgPrintfW(u"\n\r[TM_WAIT_VCCLOSE] CloseVC at [%d] \n\r", static_cast<int>(GetTickCount()));
    HWND voice = FindWindowW(nullptr, u"VoiceController");
    if (!voice)
        return; // gone: the wait ends
    NKDbgPrintfW(u"[CKernelObj] Send VC Close \n\r");
    // A hung voice controller must not hold the user-interface thread: the
    // close request waits at most the programs' send time-out, and the wait
    // below asks again while the window stays.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(voice, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kProgramSendTimeoutMs, &result))
        NKDbgPrintfW(u"[CKernelObj] VC Close not answered in %d ms\r\n", static_cast<int>(kProgramSendTimeoutMs));
    NKDbgPrintfW(u"[CKernelObj] return  VC Close \n\r");
    m_shell.Timers().BeginTimer(TM_WAIT_VCCLOSE, kVoiceCloseMs);
}
