/*
 * Shuts down the running programs the update would disturb. Each one found running is first asked
 * to close through a message to its window. After one shared grace period, each is waited on in
 * turn and killed once the wait limit passes. Asking all of them before waiting on any means they
 * all use the same grace period. The function ends by removing a font resource and reports whether
 * that removal succeeded.
 */
#include "updater/CloseRunningPrograms.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Window.h"
#include "updater/ProcessList.h"
#include "updater/TimedPart.h"

namespace {

struct Program {
    const WCHAR* exe;
    const WCHAR* windowClass; // null: any
    const WCHAR* windowTitle;
    const WCHAR* tag;    // in the log lines
    bool retryLineBlank; // the retry line of "Wren" has no blank before its line end
};

constexpr Program kLumo{u"Lumo_DMU.exe", nullptr, u"Lumo", u"Lumo", true};
constexpr Program kVoice{u"VoiceControllerU.exe", nullptr, u"VoiceController", u"VC", true};
constexpr Program kTide{u"TIDEHOST.exe", nullptr, u"TIDEHOST", u"TIDEHOST", true};
constexpr Program kWren{u"Wren.exe", u"PLAYER", u"PLAYER", u"Wren", false};

constexpr DWORD kAskedGraceMs = 2000;
constexpr DWORD kWaitLimitMs = 10001;
constexpr DWORD kLookAgainMs = 250;
constexpr int kMaxFailedKills = 3;

void AskToClose(const Program& program)
{
    if (!CProcessList::FindProcess(program.exe))
        return;
    // A null class lets FindWindowW match on the title alone. A program whose window is not found
    // gets no message and is left for WaitOrTerminate.
    if (HWND window = FindWindowW(program.windowClass, program.windowTitle))
        PostMessageW(window, WM_DESTROY, 0, 0);
}

void WaitOrTerminate(const Program& program)
{
    const DWORD start = GetTickCount();
    int failed = 0;
    for (;;) {
        NKDbgPrintfW(u"TimeTick %d (KILL %s)\r\n", static_cast<int>(GetTickCount() - start), program.tag);
        if (!CProcessList::FindProcess(program.exe))
            return;
        // DWORD subtraction keeps the elapsed time right even when the tick count wraps.
        if (GetTickCount() - start < kWaitLimitMs) {
            updater::Wait(kLookAgainMs);
            continue;
        }
        // Killing is tried only after the wait limit. After each failed kill the loop waits
        // kLookAgainMs and checks again whether the program ended by itself. With kMaxFailedKills
        // of 3, the fourth failed kill logs the over-count line and gives up.
        if (CProcessList::KillProcess(program.exe)) {
            NKDbgPrintfW(u"Updater : Timeout (KILL %s)\r\n", program.tag);
            return;
        }
        if (failed >= kMaxFailedKills) {
            NKDbgPrintfW(program.retryLineBlank ? u"Updater : Retry OverCount  (KILL %s) \r\n"
                                                : u"Updater : Retry OverCount  (KILL %s)\r\n",
                         program.tag);
            return;
        }
        NKDbgPrintfW(u"Updater : KillProcess Fail  [Error :0x%x] (KILL %s) \r\n", GetLastError(), program.tag);
        ++failed;
        updater::Wait(kLookAgainMs);
    }
}

} // namespace

bool CloseRunningPrograms()
{
    for (const Program* program : {&kLumo, &kVoice, &kTide, &kWren})
        AskToClose(*program);
    updater::Wait(kAskedGraceMs);
    // This is killed once the grace period is over, without waiting for it to end; the result is
    // not checked.
    CProcessList::KillProcess(u"Explorer.exe");
    for (const Program* program : {&kTide, &kLumo, &kVoice, &kWren})
        WaitOrTerminate(*program);
    // True only when the font was removed by this call. A false result also covers a font that was
    // no longer loaded, which is how the log line reads it.
    if (RemoveFontResourceW(u"\\NAND\\Wren\\Corvan_AVN.ttf")) {
        NKDbgPrintfW(u"Corvan Font remove Success \n\r");
        return true;
    }
    NKDbgPrintfW(u"Corvan Font Already removed \n\r");
    return false;
}
