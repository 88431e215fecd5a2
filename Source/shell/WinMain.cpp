// Wren's entry on this system: opens the unit (WREN_ROOT), runs the
// framework's entry with the application object, and ends the program
// cleanly on SIGINT, SIGTERM or after --exit-after milliseconds by closing
// the main window; a reset through the micom starts it anew in place. The
// screen shows in a desktop window when a display is there (or --window asks
// for one), else it stays headless.

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Thread.h"
#include "Source/base/HardwareWaits.h"
#include "Source/base/ProgramVersion.h"
#include "Source/base/ShellIds.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/PlayerApp.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Screen.h"
#include "platform/gl/Egl.h"
#include "platform/os/LoadableModule.h"
#include "platform/os/Process.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "sim/Board.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <sys/mman.h>
#include <thread>

// The application object, made before the entry runs.
CPlayerApp theApp;

namespace {

// The unit's heap: its few threads share two arenas (a private arena per
// thread reserves 64 MB and keeps megabytes of freed memory resident), and
// freed memory above 128 kB at the heap's top goes back to the system, as do
// the large blocks (decoded pictures, file reads) once freed: a fixed trim
// threshold keeps the mapping threshold from growing with the first large
// block freed.
constexpr int kMallocArenas = 2;
constexpr int kMallocTrimBytes = 128 * 1024;

// The start (the pages, their controls and texts) makes about 1.1 MB of
// small objects on the heap. Every new heap page costs a fault at its first
// touch, and on a virtual machine a costly one (some 10 us; 260 of them made
// the largest share of making the pages): the start's heap is therefore one
// huge page, made present in one step, and the heap grows by a huge page at
// a time (a trim keeps that much free at its top). The heap's part below the
// first huge-page boundary goes to a block that is never freed: address
// space only, its pages never touched.
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// MADV_COLLAPSE (Linux 6.1), which the C library's headers do not name yet.
constexpr int kMadviseCollapse = 25;

void PutTheStartHeapOnAHugePage()
{
    mallopt(M_TOP_PAD, static_cast<int>(kHugePage));
    // The heap's top chunk runs from its start to the break; the block takes
    // it up to the boundary (its 8-byte size word before it), so that the top
    // starts there once the heap has grown past it.
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t topStart = end - mallinfo2().keepcost;
    const std::uintptr_t boundary = (end + kHugePage - 1) & ~(kHugePage - 1);
    if (topStart > end || boundary < topStart + kHugePage / 64 || boundary - topStart > 2 * kHugePage)
        return; // not the heap this expects (another allocator's, as in the checked builds)
    const std::size_t below = boundary - topStart - sizeof(std::size_t);
    // Taken from the heap, not mapped apart; kept for good.
    static void* s_below = nullptr;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(below + kHugePage));
    s_below = std::malloc(below);
    mallopt(M_MMAP_THRESHOLD, kMallocTrimBytes);
    if (!s_below || reinterpret_cast<std::uintptr_t>(sbrk(0)) < boundary + kHugePage)
        return;
    void* const huge = reinterpret_cast<void*>(boundary);
    if (madvise(huge, kHugePage, kMadviseCollapse) != 0)
        madvise(huge, kHugePage, MADV_POPULATE_WRITE);
}

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: Wren [--exit-after MS | --exit-after-frame[=VIEW]] [--window[=SCALE] | --headless]\n"
                 "  --exit-after-frame[=VIEW]  end once the first frame has been shown (of the screen\n"
                 "                    VIEW when given; headless; start-up timing)\n"
                 "  --window[=SCALE]  show the screen in a desktop window, SCALE times its size\n"
                 "                    (default when DISPLAY or WAYLAND_DISPLAY is set)\n"
                 "  --headless        show no window\n"
                 "  WREN_ROOT        the unit's root folder (default ./unit)\n"
                 "  WREN_LOG         also write the debug output to this file\n"
                 "  WREN_SCREENSHOT  save the screen to this PNG when the program ends\n");
}

constexpr int kOwnerWindowTries = 200; // 10 s

// Waits for SIGINT/SIGTERM, or for exitAfterMs when it is not negative, then
// asks the main window to close; retries while the window does not exist yet.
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
    // The audio sequence of a source that is starting no longer holds the
    // close: its waits settle outputs that are going away.
    EndHardwareWaits();
    for (;;) {
        if (HWND main = theApp.GetMainWindow()) {
            PostMessageW(main, WM_CLOSE, 0, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The stopper's thread: a framework thread that runs it once.
class CStopperThread : public IxSelfThread {
public:
    explicit CStopperThread(long exitAfterMs) : m_exitAfterMs(exitAfterMs) {}
    DWORD Run() override
    {
        RunStopper(m_exitAfterMs);
        return 0;
    }

private:
    const long m_exitAfterMs;
};

// The headless screen for --exit-after-frame: the first frame presented
// (while the screen view is up, when one is given) is announced on the
// debug output and closes the main window. The 3D menu's frame counts once
// its first picture has been drawn beneath the windows.
class FirstFrameBackend : public platform::ScreenBackend {
public:
    explicit FirstFrameBackend(int view) : m_view(view) {}

    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        if (m_done || !ViewShown())
            return;
        if (HWND main = theApp.GetMainWindow()) {
            m_done = true;
            NKDbgPrintfW(u"[Wren] first frame shown at [%ld]\r\n", static_cast<long>(GetTickCount()));
            // The announcement goes out now, behind the lines before it,
            // not a gathering pause of the writer thread later.
            platform::FlushDebugOutput();
            PostMessageW(main, WM_CLOSE, 0, 0);
        }
    }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    bool ViewShown() const
    {
        if (m_view == 0)
            return true;
        CKernelObj* core = CKernelObj::GetInstance();
        if (!core || core->GetActiveView() != m_view)
            return false;
        return m_view != FID_GATE || platform::Screen::Get().HasVideoPlane(platform::kGateLayerPlane);
    }

    int m_view;
    bool m_done = false;
};

// A start that does not own its root: says so in one line and ends.
int SecondStart()
{
    const std::string root = platform::UnitRoot();
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "Wren: cannot open the unit root %s (%s)\n", root.c_str(),
                     platform::UnitOpenProblem().c_str());
        return 1;
    }
    // The owner may be starting too: its window shows within a few seconds.
    for (int tries = 0; tries < kOwnerWindowTries; ++tries) {
        if (HWND running = FindWindowW(u"PLAYER", nullptr)) {
            SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(running) | 1));
            std::fprintf(stderr, "Wren: a Wren already runs on %s; brought it to the front\n", root.c_str());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "Wren: the unit at %s is owned by another program that shows no window\n", root.c_str());
    return 1;
}

// The command line's options.
struct StartOptions {
    long exitAfterMs = -1;
    bool exitAfterFrame = false;
    long exitView = 0;    // with exitAfterFrame: the screen whose frame ends the run
    long windowScale = 0; // 0: headless; otherwise the window's scale
    std::string commandLine;
};

// Reads the options; -1 to go on, else the exit code (usage printed).
int ReadOptions(int argc, char** argv, StartOptions* options)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    long& windowScale = options->windowScale;
    windowScale = (display && *display) || (wayland && *wayland) ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) {
            char* end = nullptr;
            options->exitAfterMs = std::strtol(argv[++i], &end, 10);
            if (!end || *end || options->exitAfterMs < 0) {
                PrintUsage();
                return 2;
            }
        } else if (std::strcmp(argv[i], "--exit-after-frame") == 0) {
            options->exitAfterFrame = true;
        } else if (std::strncmp(argv[i], "--exit-after-frame=", 19) == 0) {
            char* end = nullptr;
            options->exitView = std::strtol(argv[i] + 19, &end, 10);
            if (!end || *end || options->exitView <= 0) {
                PrintUsage();
                return 2;
            }
            options->exitAfterFrame = true;
        } else if (std::strcmp(argv[i], "--window") == 0) {
            windowScale = 1;
        } else if (std::strncmp(argv[i], "--window=", 9) == 0) {
            char* end = nullptr;
            windowScale = std::strtol(argv[i] + 9, &end, 10);
            if (!end || *end || windowScale < 1 || windowScale > platform::kMaxScale) {
                PrintUsage();
                return 2;
            }
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            windowScale = 0;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        } else {
            if (!options->commandLine.empty())
                options->commandLine += ' ';
            options->commandLine += argv[i];
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    StartOptions options;
    if (const int exitCode = ReadOptions(argc, argv, &options); exitCode >= 0)
        return exitCode;
    long windowScale = options.windowScale;
    mallopt(M_ARENA_MAX, kMallocArenas);
    mallopt(M_TRIM_THRESHOLD, kMallocTrimBytes);
    PutTheStartHeapOnAHugePage();

    // Signals are taken by the stopper thread only: block them before any
    // other thread starts, so that every thread inherits the mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    // The root's lock decides, before anything else: a second start on a
    // root that another process owns brings that process's main window
    // forward through the unit's control socket and ends; it shows no window
    // of its own and touches nothing under the root. A root that cannot be
    // opened ends the start.
    if (!platform::OpenUnit())
        return SecondStart();
    // The programs the unit starts (the updater) see it as "Wren.exe", and
    // that file is the program that runs.
    platform::SetOwnProgram(kProgramFile);
    platform::PutOwnProgramFile(kProgramFile);
    // The board the unit runs on, with its console on the control socket.
    platform::InstallUnitFonts();
    auto board = std::make_unique<sim::CBoard>(true);
    board->ServeConsole();
    // A reset through the micom (the factory reset's end, a card pulled
    // from under the map) restarts the unit: this program starts anew on its
    // root at once, as the unit's processor does. When it cannot, the unit
    // ends.
    board->Micom().OnReset([] {
        if (platform::RestartUnitProgram())
            return; // not reached: the program runs anew
        if (HWND main = theApp.GetMainWindow())
            PostMessageW(main, WM_CLOSE, 0, 0);
    });
    if (auto* stopper = new (std::nothrow) CStopperThread(options.exitAfterMs); stopper && !stopper->Start())
        delete stopper;
    bool windowShown = false;
    if (options.exitAfterFrame) {
        windowScale = 0;
        platform::Screen::Get().SetBackend(std::make_unique<FirstFrameBackend>(static_cast<int>(options.exitView)));
    }
    if (windowScale > 0) {
        std::string error;
        windowShown = platform::StartDesktopWindow(static_cast<int>(windowScale), &error);
        if (!windowShown)
            std::fprintf(stderr, "Wren: no desktop window (%s); running headless\n", error.c_str());
    }

    std::u16string wideCommandLine = platform::FromUtf8(options.commandLine);
    int result = IxAppMain(GetModuleHandleW(nullptr), nullptr, wideCommandLine.data(), SW_SHOW);
    // However the loop ended, the windows go before anything else: the
    // main window's end stops the threads of its screens (the 3D menu's
    // loader among them) before the program's own end runs.
    if (HWND main = theApp.GetMainWindow(); main && IsWindow(main))
        DestroyWindow(main);
    if (windowShown)
        platform::StopDesktopWindow();
    board->StopConsole();
    platform::CloseUnit();
    board.reset();
    // A module's unload must not run beside exit's own finalizers.
    platform::EndModuleUnloads();
    return result;
}
