/*
 * Tests of CloseRunningPrograms against simulated programs of the unit. The fixture registers each
 * window program with platform::RegisterProgram as a body that creates a popup window and runs a
 * message loop, starts it by path with CreateProcessW, and keeps every process handle. Obedient
 * programs end when their window is destroyed, while stubborn ones loop until the shared
 * manual-reset event g_release is set, which the destructor does before waiting on every handle.
 * Run calls CloseRunningPrograms on a worker thread while AdvanceUntil moves the test along, and
 * the tests then read the captured debug log and the process list.
 */
#include "updater/CloseRunningPrograms.h"
#include "updater/ProcessList.h"

#include "platform/base/Debug.h"
#include "platform/gfx/Gdi.h"
#include "platform/os/Process.h"
#include "platform/os/Sync.h"
#include "platform/ui/Window.h"
#include "tests/updater/UpdaterScreenFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace updatertest;

namespace {

// A program of the unit with one window. An obedient one ends when its
// window gets WM_DESTROY; a stubborn one ignores it and ends only when the
// test releases it.
struct WindowProgram {
    const WCHAR* path;
    const WCHAR* windowClass;
    const WCHAR* title;
    // Picks both the window procedure and the message loop that RunWindowProgram uses.
    bool obeys;
};

// Manual-reset event that the fixture constructor creates for each test. Stubborn programs poll it
// every millisecond, and the destructor sets it so that their loops end.
HANDLE g_release = nullptr;

// Posting the quit on WM_DESTROY makes GetMessageW return 0, which ends the obedient loop in
// RunWindowProgram.
LRESULT ObedientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Swallows WM_DESTROY without posting a quit. The stubborn loop never looks for WM_QUIT anyway, so
// only g_release ends it.
LRESULT StubbornProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs as the body of a registered program and returns its exit code of 0.
DWORD RunWindowProgram(const WindowProgram& program, std::atomic<int>* ready)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = program.obeys ? ObedientProc : StubbornProc;
    wc.lpszClassName = program.windowClass;
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, program.windowClass, program.title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    // Counted only after the window exists, so a test waiting for m_ready to reach the number of
    // window programs knows every window can already be found.
    ++*ready;
    if (program.obeys) {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
    } else {
        MSG msg;
        // Waits 1 ms on the event and then drains all queued messages. WAIT_TIMEOUT means the test
        // has not released the program yet, so the window stays responsive without ever ending on
        // its own.
        while (WaitForSingleObject(g_release, 1) == WAIT_TIMEOUT)
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
    }
    DestroyWindow(hwnd);
    return 0;
}

class CloseRunningProgramsTest : public UpdaterScreenTest {
protected:
    // Manual reset (TRUE) keeps the event signalled once set, so every stubborn program sees it.
    // It starts unsignalled (FALSE).
    CloseRunningProgramsTest() { g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~CloseRunningProgramsTest() override
    {
        // Releases stubborn programs first, since waiting on them before this would use the full
        // 30 s timeout for each one.
        SetEvent(g_release);
        for (HANDLE process : m_processes) {
            WaitForSingleObject(process, 30000);
            CloseHandle(process);
        }
        CloseHandle(g_release);
    }

    void StartWindowProgram(const WindowProgram& program)
    {
        // The program is captured by value because the braced temporary passed in is gone once the
        // call returns. `this` is captured only for m_ready.
        platform::RegisterProgram(
            program.path, [this, program](const std::u16string&) { return RunWindowProgram(program, &m_ready); });
        Start(program.path);
    }
    void Start(const WCHAR* path, const WCHAR* arguments = nullptr)
    {
        // With no arguments the command line is empty. CreateProcessW takes a writable buffer,
        // hence line.data().
        std::u16string line = arguments ? arguments : u"";
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
        // Only the process handle is needed, for the destructor's wait, so the thread handle is
        // closed at once.
        CloseHandle(info.hThread);
        m_processes.push_back(info.hProcess);
    }
    bool Run()
    {
        std::atomic<bool> done{false};
        bool result = false;
        // CloseRunningPrograms runs off the test thread because the test thread must keep
        // advancing the fixture through AdvanceUntil. `result` is read only after join, so no
        // atomic is needed for it.
        std::thread worker([&] {
            result = CloseRunningPrograms();
            done = true;
        });
        // EXPECT rather than ASSERT, so that join is still reached and the thread is never
        // destroyed while joinable.
        EXPECT_TRUE(AdvanceUntil([&] { return done.load(); }));
        worker.join();
        return result;
    }

    std::atomic<int> m_ready{0};
    std::vector<HANDLE> m_processes;
};

TEST_F(CloseRunningProgramsTest, WindowsAreAskedStubbornProgramsTriedFourTimesHostProgramsTerminated)
{
    std::filesystem::create_directories(std::filesystem::path(platform::ProgramMapPath()).parent_path());
    // Both host programs map to /bin/sleep with argument 600, so they own no window and keep
    // running until they are terminated.
    std::ofstream(platform::ProgramMapPath()) << "\\Windows\\TIDEHOST.exe = /bin/sleep\n"
                                              << "\\Windows\\Explorer.exe = /bin/sleep\n";
    platform::SetTerminateGraceMs(100);
    StartWindowProgram({u"\\Storage Card\\Nav\\Lumo_DMU.exe", u"LumoClass", u"Lumo", true});
    StartWindowProgram({u"\\Windows\\Wren.exe", u"PLAYER", u"PLAYER", true});
    StartWindowProgram({u"\\Windows\\VoiceControllerU.exe", u"VCClass", u"VoiceController", false});
    Start(u"\\Windows\\TIDEHOST.exe", u"600");
    Start(u"\\Windows\\Explorer.exe", u"600");
    // Three window programs were started; all of their windows must exist before closing begins.
    ASSERT_TRUE(WaitUntil([&] { return m_ready.load() == 3; }));

    platform::DebugCapture log;
    // No font was added beforehand, so the font removal logs "Already removed" and the result is
    // false.
    EXPECT_FALSE(Run()); // no font was added
    EXPECT_TRUE(log.Contains("Corvan Font Already removed \n\r"));

    EXPECT_FALSE(CProcessList::FindProcess(u"lumo_dmu.exe"));
    EXPECT_FALSE(CProcessList::FindProcess(u"Wren.exe"));
    // Explorer's end is awaited because termination may finish after CloseRunningPrograms returns.
    EXPECT_TRUE(WaitUntil([] { return !CProcessList::FindProcess(u"Explorer.exe"); }));
    EXPECT_TRUE(log.Contains("Updater : Timeout (KILL TIDEHOST)\r\n"));
    EXPECT_FALSE(log.Contains("Timeout (KILL Lumo)"));
    EXPECT_FALSE(log.Contains("Timeout (KILL Wren)"));

    // The stubborn program cannot be terminated: four tries, then on.
    std::size_t failures = 0;
    // Counts only lines that begin with the failure text. Three such lines followed by the
    // over-count line make up the stubborn program's tries.
    for (const std::string& line : log.Lines())
        failures += line.find("Updater : KillProcess Fail  [Error :0x32] (KILL VC) ") == 0 ? 1 : 0;
    EXPECT_EQ(3u, failures);
    EXPECT_TRUE(log.Contains("Updater : Retry OverCount  (KILL VC) \r\n"));
    // The stubborn program survives, and the destructor's release ends it.
    EXPECT_TRUE(CProcessList::FindProcess(u"VoiceControllerU.exe"));
}

TEST_F(CloseRunningProgramsTest, ProgramsNotRunningAreNeitherAskedNorWaitedForAndTheFontIsUnloaded)
{
    // A window titled like the navigation program, but no such program. It
    // is this thread's own: destroying it must not post this thread a quit
    // that the next test's message loop would read.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Other";
    RegisterClassW(&wc);
    // Same title as the navigation window but a different class, created on this thread. The test
    // checks later that it was left alone.
    HWND lookalike = CreateWindowExW(0, u"Other", u"Lumo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::filesystem::create_directories(m_unit.Host("NAND/Wren"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                               m_unit.Host("NAND/Wren/Corvan_AVN.ttf"));
    // Loading the copied font first lets the closing report a successful removal and return true.
    ASSERT_GT(AddFontResourceW(u"\\NAND\\Wren\\Corvan_AVN.ttf"), 0);

    platform::DebugCapture log;
    // On this thread, each sleep moving the clock by its own length: the
    // clock then tells exactly how long the closing waited.
    m_clock.SetSleepAdvances(true);
    // Clock reading taken with sleeps advancing it, so the difference below is the total time
    // slept.
    const std::uint64_t start = m_clock.Now();
    EXPECT_TRUE(CloseRunningPrograms());
    m_clock.SetSleepAdvances(false);
    // Only the two-second grace: nothing was waited for.
    EXPECT_LT(m_clock.Now() - start, 2500u);
    EXPECT_TRUE(log.Contains("Corvan Font remove Success \n\r"));
    // Each program logs a zero tick: none of them was waited for.
    for (const char* tag : {"TIDEHOST", "Lumo", "VC", "Wren"})
        EXPECT_TRUE(log.Contains(std::string("TimeTick 0 (KILL ") + tag + ")\r\n")) << tag;
    // No line with "Updater :" means no kill was attempted or timed out.
    EXPECT_FALSE(log.Contains("Updater :"));
    // Messages are pumped before the check, so a close request sent to the lookalike would already
    // have been handled.
    Pump();
    EXPECT_TRUE(IsWindow(lookalike));
    DestroyWindow(lookalike);
}

} // namespace
