// WrenUpdater's entry: its own screen (headless, or a desktop window), the
// board of the unit root it runs on, and the updater's window, which runs
// the update of "\HDD\WrenUpdate.UPD" step by step with its status panel,
// busy animation and progress bar, over the unit root that WREN_ROOT names
// (it does not take the unit: the unit's owner is the program it updates).
// Ends when the update has reached its end, on Ctrl-C, SIGTERM or after
// --exit-after milliseconds; WREN_SCREENSHOT saves the screen at the end.
// The exit status tells how the update ended (ExitStatus below). When the
// micom reset the unit (every run that reaches the window's close) and the
// unit's program started the updater, that program starts anew in the
// updater's place (the unit restarts), else the updater ends.
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/gfx/Screen.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/os/Process.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "sim/BoardPeers.h"
#include "sim/micom/Micom.h"
#include "updater/MainWindow.h"
#include "updater/ProcessList.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

std::atomic<HWND> g_window{nullptr};
// The micom reset the unit: once the updater has ended, the unit's program
// starts anew in its place.
std::atomic<bool> g_unitReset{false};

// The exit status: how the update ended.
enum ExitStatus : int {
    kUpdateComplete = 0, // every part written; the micom resets the unit
    kUpdateFailed = 1,   // a step failed (its marker left, the recovery started), the package was refused,
                         // the micom link did not open, or the watchdog ended the run
    kUsage = 2,
    kUpdateStopped = 3, // stopped (Ctrl-C, SIGTERM, --exit-after) before the update reached its end
};

// The board of the unit root the updater runs on, as the updater meets it:
// the rows of the board's table that the updater's board has (BoardPeers.h),
// their state under the root - the micom "NEC1:" (its status block in board/NEC1.state), the flash
// store "DSK1:" (the system image areas in board/DSK1.flash; formatting it
// empties the root's "NAND"), the DMB module "DMB1:", the DVD deck "DVD1:"
// and the Bluetooth module on "COM3:" - and the unit's recovery program
// "\Windows\WrenRecovery.exe", which the unit keeps in its ROM: the board
// puts its stand-in file there when missing and runs it when the updater
// starts it (it reports the failed update and ends).
class UpdaterBoard {
public:
    UpdaterBoard() : m_peers(sim::BoardPeers(), sim::BoardKind::Updater, platform::UnitRoot())
    {
        m_peers.Get<sim::CMicom>("NEC1:").OnReset([] { g_unitReset = true; });
        PutRecoveryProgram();
        platform::RegisterProgram(updater::kRecoveryProgram, [](const std::u16string&) -> DWORD {
            RunRecovery();
            return 0;
        });
    }

    // Lets a recovery program it runs end (for a few seconds of real time
    // at most), then takes the peers away.
    ~UpdaterBoard()
    {
        for (int i = 0; i < 250 && CProcessList::FindProcess(u"WrenRecovery.exe"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::UnregisterProgram(updater::kRecoveryProgram);
    }

private:
    static void PutRecoveryProgram()
    {
        if (GetFileAttributesW(updater::kRecoveryProgram) != INVALID_FILE_ATTRIBUTES)
            return;
        CreateDirectoryW(u"\\Windows", nullptr);
        HANDLE file = CreateFileW(updater::kRecoveryProgram, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        static const char kText[] = "The unit's recovery program; on this board WrenUpdater runs its stand-in.\n";
        DWORD written = 0;
        WriteFile(file, kText, sizeof(kText) - 1, &written, nullptr);
        CloseHandle(file);
    }

    static void RunRecovery()
    {
        std::u16string markers;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(u"\\HDD\\*.err", &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                markers += markers.empty() ? u"" : u" ";
                markers += found.cFileName;
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        NKDbgPrintfW(u"[WrenRecovery] started after a failed update (markers on \\HDD: %s); the unit would now be "
                     u"brought back from its backup system\r\n",
                     markers.empty() ? u"none" : markers.c_str());
    }

    sim::CPeerSet m_peers;
};

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: WrenUpdater [--exit-after MS] [--window[=SCALE] | --headless]\n"
                 "  --window[=SCALE]  show the screen in a desktop window, SCALE times its size\n"
                 "                    (default when DISPLAY or WAYLAND_DISPLAY is set)\n"
                 "  --headless        show no window\n"
                 "  WREN_ROOT        the unit's root folder (default ./unit)\n"
                 "  WREN_SCREENSHOT  save the screen to this PNG when the program ends\n"
                 "Updates the unit at WREN_ROOT from \\HDD\\WrenUpdate.UPD (<root>/HDD/WrenUpdate.UPD) on the\n"
                 "board of that root. Exit status: 0 the update reached its end, 1 it failed (a\n"
                 "failed part leaves its marker <root>/HDD/*.err), 2 usage, 3 stopped before its end.\n");
}

void RunStopper(long exitAfterMs)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (exitAfterMs >= 0) {
        timespec ts{exitAfterMs / 1000, (exitAfterMs % 1000) * 1000000L};
        while (sigtimedwait(&set, nullptr, &ts) < 0 && errno == EINTR) {}
    } else {
        int sig = 0;
        sigwait(&set, &sig);
    }
    while (!g_window.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessageW(g_window.load(), WM_CLOSE, 0, 0);
}

// Reads the options into exitAfterMs and windowScale; the exit code when
// the program ends here (help, a wrong option), else nothing.
std::optional<int> ParseOptions(int argc, char** argv, long* exitAfterMs, long* windowScale)
{
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) {
            *exitAfterMs = std::strtol(argv[++i], &end, 10);
            if (!end || *end || *exitAfterMs < 0) {
                PrintUsage();
                return kUsage;
            }
        } else if (std::strcmp(argv[i], "--window") == 0) {
            *windowScale = 1;
        } else if (std::strncmp(argv[i], "--window=", 9) == 0) {
            *windowScale = std::strtol(argv[i] + 9, &end, 10);
            if (!end || *end || *windowScale < 1 || *windowScale > platform::kMaxScale) {
                PrintUsage();
                return kUsage;
            }
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            *windowScale = 0;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        } else {
            std::fprintf(stderr, "WrenUpdater: unknown argument %s\n", argv[i]);
            PrintUsage();
            return kUsage;
        }
    }
    return std::nullopt;
}

// The update on the board of the unit's root, through the updater's window
// and its message loop; the exit status.
int RunUpdate()
{
    int result = kUpdateFailed;
    UpdaterBoard board;
    CMainWIndow window;
    if (window.Create(GetModuleHandleW(nullptr))) {
        UpdateWindow(window.GetHwnd());
        window.ProgressBar().SetPercent(0);
        g_window = window.GetHwnd();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        switch (window.Outcome()) {
        case UpdateOutcome::Complete:
            result = kUpdateComplete;
            break;
        case UpdateOutcome::Failed:
            result = kUpdateFailed;
            break;
        case UpdateOutcome::Running:
            result = kUpdateStopped;
            break;
        }
    } else {
        std::fprintf(stderr, "WrenUpdater: the updater's window could not be made\n");
    }
    if (const char* shot = std::getenv("WREN_SCREENSHOT"); shot && *shot)
        platform::Screen::Get().SavePng(shot);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    long exitAfterMs = -1;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    long windowScale = (display && *display) || (wayland && *wayland) ? 1 : 0;
    if (const std::optional<int> exit = ParseOptions(argc, argv, &exitAfterMs, &windowScale))
        return *exit;

    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(RunStopper, exitAfterMs).detach();

    bool windowShown = false;
    if (windowScale > 0) {
        std::string error;
        windowShown = platform::StartDesktopWindow(static_cast<int>(windowScale), &error, "WrenUpdater");
        if (!windowShown)
            std::fprintf(stderr, "WrenUpdater: no desktop window (%s); running headless\n", error.c_str());
    }

    // The unit's root: while the unit's own program runs on it, the updater
    // is its client, and reaches that program's windows through the unit's
    // control socket (it asks them to close); alone on the root, it owns it.
    platform::OpenUnit();
    const int result = RunUpdate();
    if (windowShown)
        platform::StopDesktopWindow();
    const char* how = result == kUpdateComplete ? "the update reached its end"
        : result == kUpdateStopped              ? "stopped before the update reached its end"
                                                : "the update failed";
    std::fprintf(stderr, "WrenUpdater: %s (exit status %d)\n", how, result);
    // The micom's reset restarts the unit: its own program comes up on the
    // root (when the unit's program started this one and so named itself).
    if (g_unitReset)
        platform::RestartUnitProgram();
    return result;
}
