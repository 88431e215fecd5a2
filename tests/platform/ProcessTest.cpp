/*
 * Tests starting programs through CreateProcessW and ShellExecuteEx. Programs registered in this
 * process run as simulated processes with ids from 0x40000000 up, while paths mapped in
 * <root>/config/programs.conf start host executables with ids below that. Each test gets a
 * temporary root holding config and bin, and TearDown expects the open handle count to be what it
 * was at SetUp, so a test must close every handle it gets, which Finish does for started
 * processes. Further tests cover the environment passed to host programs, the restart limit,
 * placing the running executable, termination with a grace time and command-line splitting.
 */
#include "platform/os/Process.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/Io.h"
#include "platform/os/Sync.h"
#include "platform/os/Thread.h"

#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bounds waits that should end anyway, so a broken test fails instead of hanging.
constexpr DWORD kNoLimit = testwait::kLimitMs; // only keeps a broken test from hanging

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a unit root of its own.
class Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_root + "/config");
        fs::create_directories(m_root + "/bin");
        // Counted after the directories exist; any handle a test leaves open makes TearDown fail.
        m_handles = platform::OpenHandleCount();
    }

    void TearDown() override
    {
        EXPECT_EQ(platform::OpenHandleCount(), m_handles);
        // The handle check comes first, while the root still exists.
        m_temp.Restore();
    }

    // Writes an executable shell script under <root>/bin.
    std::string Script(const std::string& name, const std::string& body)
    {
        const std::string path = m_root + "/bin/" + name;
        // The shebang line and mode 0755 let the mapped path be executed directly.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    // Replaces the whole file each call, so a second call drops the earlier mappings.
    void MapPrograms(const std::string& lines) { std::ofstream(m_root + "/config/programs.conf") << lines; }

    // Waits for the end of a started process, closes its handles and returns
    // its exit code.
    static DWORD Finish(PROCESS_INFORMATION& info)
    {
        // Both the process and thread handles signal at the end; both are closed so the fixture's
        // handle count matches.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, kNoLimit), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(info.hThread, kNoLimit), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_TRUE(CloseHandle(info.hProcess));
        EXPECT_TRUE(CloseHandle(info.hThread));
        return code;
    }

    TempRoot m_temp{"wren-process"};
    const std::string& m_root = m_temp.Root();
    std::size_t m_handles = 0;
};

TEST_F(Process, SimulatedProgramRunsWithItsCommandLineAndSignalsItsEnd)
{
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::u16string received;
    platform::RegisterProgram(u"\\Storage Card\\Quickroute_Lumo\\Bin\\Lumo_DMU.exe", [&](const std::u16string& line) {
        received = line;
        WaitForSingleObject(go, INFINITE);
        return DWORD{42};
    });

    WCHAR commandLine[] = u"-pip 1";
    PROCESS_INFORMATION info{};
    // Case differs from the registered path throughout, yet the program is found.
    ASSERT_TRUE(CreateProcessW(u"\\storage card\\QUICKROUTE_LUMO\\bin\\lumo_dmu.EXE", commandLine, nullptr, nullptr,
                               FALSE, 0, nullptr, nullptr, nullptr, &info));
    // Simulated programs get ids from 0x40000000 up; host programs stay below it.
    EXPECT_GE(info.dwProcessId, 0x40000000u);
    EXPECT_NE(info.dwThreadId, 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(TerminateProcess(info.hProcess, 1)); // simulated programs are never killed
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    SetEvent(go);
    EXPECT_EQ(Finish(info), 42u);
    // The program stored the line before it blocked, so it is complete once Finish returns.
    EXPECT_EQ(received, u"-pip 1");

    // Without an application name the command line's first word names it.
    WCHAR whole[] = u"\"\\Storage Card\\Quickroute_Lumo\\Bin\\Lumo_DMU.exe\"   a \"b c\"";
    // With no application name, the quoted first word names the program; the blanks after it are
    // dropped and the rest is passed with its quotes kept, giving a "b c" wrapped in quotes.
    ASSERT_TRUE(CreateProcessW(nullptr, whole, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(Finish(info), 42u);
    EXPECT_EQ(received, u"a \"b c\"");

    // A null command line is an empty one.
    ASSERT_TRUE(CreateProcessW(u"\\Storage Card\\Quickroute_Lumo\\Bin\\Lumo_DMU.exe", nullptr, nullptr, nullptr, FALSE,
                               0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(Finish(info), 42u);
    EXPECT_EQ(received, u"");

    platform::UnregisterProgram(u"\\Storage Card\\Quickroute_Lumo\\Bin\\Lumo_DMU.exe");
    CloseHandle(go);
}

TEST_F(Process, ProgramOnACardStartsOnlyWhileItsFileIsThere)
{
    const char16_t* path = u"\\Storage Card\\Quickroute_Lumo\\Bin\\Lumo_DMU.exe";
    platform::RegisterProgram(
        path, [](const std::u16string&) { return DWORD{7}; }, platform::ProgramFile::Needed);
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A folder of that name is not the program either.
    fs::create_directories(m_root + "/Storage Card/Quickroute_Lumo/Bin/Lumo_DMU.exe");
    EXPECT_FALSE(CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    fs::remove(m_root + "/Storage Card/Quickroute_Lumo/Bin/Lumo_DMU.exe");

    // With a file at the host path the same call now starts it.
    std::ofstream(m_root + "/Storage Card/Quickroute_Lumo/Bin/Lumo_DMU.exe") << "MZ";
    ASSERT_TRUE(CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(Finish(info), 7u);
    platform::UnregisterProgram(path);
}

TEST_F(Process, SuspendedProgramStartsOnResume)
{
    std::atomic<bool> ran{false};
    platform::RegisterProgram(u"\\NAND\\VoiceControllerU.exe", [&](const std::u16string&) {
        ran = true;
        return DWORD{0};
    });
    PROCESS_INFORMATION info{};
    // Suspended: the program's function is not called until ResumeThread.
    ASSERT_TRUE(CreateProcessW(u"\\NAND\\VoiceControllerU.exe", nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, nullptr, &info));
    EXPECT_FALSE(ran);
    // ResumeThread returns the suspend count before the call, 1.
    EXPECT_EQ(ResumeThread(info.hThread), 1u);
    EXPECT_EQ(Finish(info), 0u);
    EXPECT_TRUE(ran);
    platform::UnregisterProgram(u"\\NAND\\VoiceControllerU.exe");
}

TEST_F(Process, UnknownProgramFailsWithoutHandles)
{
    // A config that maps other paths does not help; the failure leaves both handles null.
    MapPrograms("\\Windows\\Other.exe = /bin/true\n");
    PROCESS_INFORMATION info{};
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(u"\\Windows\\Calibrate.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_EQ(info.hThread, nullptr);

    // A mapped executable that does not exist fails the same way.
    MapPrograms("\\Windows\\Calibrate.exe = bin/missing\n");
    EXPECT_FALSE(CreateProcessW(u"\\Windows\\Calibrate.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Process, HostProgramsReportTheirExitCode)
{
    Script("exit3", "exit 3");
    // Traces the parser: comment, blank and '='-less lines are skipped, blanks around '=' and the
    // line are trimmed, and the lookup ignores case.
    MapPrograms("# programs of the unit\n"
                "\n"
                "not a mapping line\n"
                "\\HDD\\WrenUpdater.exe = bin/exit3\n"
                "  \\Windows\\True.exe=/bin/true  \n"
                "\\Windows\\False.exe = /bin/false\n");
    const struct {
        LPCWSTR program;
        DWORD code;
    } cases[] = {{u"\\hdd\\wrenupdater.exe", 3}, {u"\\Windows\\True.exe", 0}, {u"\\Windows\\False.exe", 1}};
    for (const auto& c : cases) {
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(c.program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
        EXPECT_GT(info.dwProcessId, 0u);
        EXPECT_LT(info.dwProcessId, 0x40000000u);
        EXPECT_EQ(Finish(info), c.code);
    }
}

TEST_F(Process, HostProgramGetsItsArgumentsAndTheUnitRoot)
{
    // Writes each argument in brackets under WREN_ROOT, showing exactly how the line was split.
    Script("args", "for a in \"$@\"; do echo \"[$a]\"; done > \"$WREN_ROOT/args.txt\"");
    MapPrograms("\\Windows\\Args.exe = " + m_root + "/bin/args\n");
    // Expected split: one, two words, an empty word from the quotes, then \Storage and Card\x
    // apart because unquoted, and U+D55C as the UTF-8 bytes ED 95 9C.
    WCHAR commandLine[] = u"one \"two words\"  \"\" \\Storage Card\\x \uD55C";
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\Args.exe", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &info));
    EXPECT_EQ(Finish(info), 0u);
    EXPECT_EQ(ReadAll(m_root + "/args.txt"), "[one]\n[two words]\n[]\n[\\Storage]\n[Card\\x]\n[\xED\x95\x9C]\n");
}

TEST_F(Process, AHostProgramIsToldWhichUnitProgramStartedIt)
{
    Script("starter",
           "echo \"$WREN_STARTER\" > \"$WREN_ROOT/starter.txt\"; "
           "echo \"$WREN_PROGRAM\" > \"$WREN_ROOT/program.txt\"");
    MapPrograms("\\Windows\\Starter.exe = " + m_root + "/bin/starter\n");
    PROCESS_INFORMATION info{};
    // The starter value becomes this process id and the last part of the own program path.
    platform::SetOwnProgram(u"\\NAND\\Wren\\Wren.exe");
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\Starter.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &info));
    EXPECT_EQ(Finish(info), 0u);
    EXPECT_EQ(ReadAll(m_root + "/starter.txt"), std::to_string(getpid()) + " Wren.exe\n");
    // The host executable that a reset in the started program runs anew.
    EXPECT_EQ(ReadAll(m_root + "/program.txt"), std::filesystem::read_symlink("/proc/self/exe").string() + "\n");
    // Without a name of its own, nothing is passed on.
    platform::SetOwnProgram(u"");
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\Starter.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &info));
    EXPECT_EQ(Finish(info), 0u);
    EXPECT_EQ(ReadAll(m_root + "/starter.txt"), "\n");
    EXPECT_EQ(ReadAll(m_root + "/program.txt"), "\n");
}

// A unit that resets itself as it starts is not started again endlessly:
// past the limit of quick restarts in a row the reset starts nothing (and
// the program goes on to end by itself); nor does a reset in a program that
// no unit program started.
TEST_F(Process, QuickRestartsInARowAndAnUnknownUnitProgramStartNothing)
{
    // The restart record is a count and a steady-clock time in milliseconds; stamping it now with
    // the count already at the limit makes one more restart one too many.
    const long now = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    // With no own program name, only the restart limit can be what stops the first call.
    platform::SetOwnProgram(u""); // this program is not the unit's
    platform::DebugCapture capture;
    setenv("WREN_PROGRAM", "/bin/false", 1);
    setenv("WREN_RESTARTS", (std::to_string(platform::kMaxQuickRestarts) + " " + std::to_string(now)).c_str(), 1);
    // Refused although WREN_PROGRAM names an executable.
    EXPECT_FALSE(platform::RestartUnitProgram());
    EXPECT_TRUE(capture.Contains("restarted 3 times in a row as it started: it is not started again"))
        << capture.Text();
    unsetenv("WREN_RESTARTS");
    unsetenv("WREN_PROGRAM");
    capture.Clear();
    // With neither variable set, the refusal is for not knowing the program.
    EXPECT_FALSE(platform::RestartUnitProgram());
    EXPECT_TRUE(capture.Contains("the unit's program is not known")) << capture.Text();
}

// The running program's file is put at the unit path when none stands
// there; one that stands there (an update's, whatever its date: the
// package's may be older than the program that runs) stays.
TEST_F(Process, TheOwnProgramFileIsPutOnlyWhereNoneStands)
{
    const std::string own = fs::read_symlink("/proc/self/exe").string();
    const std::string file = m_root + "/NAND/Wren/Wren.exe";
    // No file stands there yet, so the running executable is copied, same size.
    ASSERT_TRUE(platform::PutOwnProgramFile(u"\\NAND\\Wren\\Wren.exe"));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), fs::file_size(own));

    // The standing file's time is set an hour before, then an hour after the running executable's;
    // neither time makes it replaced.
    for (const auto age : {-std::chrono::hours(1), std::chrono::hours(1)}) {
        std::ofstream(file) << "an update's program";
        fs::last_write_time(file, fs::last_write_time(own) + age);
        ASSERT_TRUE(platform::PutOwnProgramFile(u"\\NAND\\Wren\\Wren.exe"));
        EXPECT_EQ(ReadAll(file), "an update's program");
    }
    // No file with the ".part" suffix is left beside it.
    EXPECT_FALSE(fs::exists(file + ".part"));
}

TEST_F(Process, ShellExecuteKeepsTheProcessHandleOnRequest)
{
    MapPrograms("\\HDD\\WrenUpdater.exe = /bin/false\n");
    SHELLEXECUTEINFO request{};
    request.cbSize = kShellExecuteInfoSizeOnUnit;
    // NOCLOSEPROCESS hands hProcess to the caller, who must close it for the handle count to
    // match.
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    request.lpFile = u"\\HDD\\WrenUpdater.exe";
    request.nShow = 5;
    ASSERT_TRUE(ShellExecuteEx(&request));
    // A value above 32 in hInstApp means success in the ShellExecute convention.
    EXPECT_GT(reinterpret_cast<INT_PTR>(request.hInstApp), 32);
    ASSERT_NE(request.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(request.hProcess, kNoLimit), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(request.hProcess, &code));
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(CloseHandle(request.hProcess));

    // Without the flag no handle is returned, and the handle count still matches at TearDown.
    request.fMask = SEE_MASK_FLAG_NO_UI;
    ASSERT_TRUE(ShellExecuteEx(&request));
    EXPECT_EQ(request.hProcess, nullptr);

    request.lpFile = u"\\HDD\\Nothing.exe";
    EXPECT_FALSE(ShellExecuteEx(&request));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A failure is reported both through the last error and through hInstApp.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(request.hInstApp), SE_ERR_FNF);
}

TEST_F(Process, TerminateEndsAHostProgramWithTheGivenCode)
{
    // The grace time is a process-wide setting, restored at the end for later tests.
    constexpr DWORD kDefaultGraceMs = 3000;
    // Each script tells through a pipe when it is ready for the signal; the
    // stubborn one ignores SIGTERM and must be killed after the grace time.
    const std::string ready = m_root + "/ready";
    // Reading the FIFO blocks until the script writes, so the signal is sent only once the script
    // runs, and for the stubborn one only after its trap is set.
    ASSERT_EQ(mkfifo(ready.c_str(), 0600), 0);
    Script("sleeper", "echo ready > \"$WREN_ROOT/ready\"\nexec sleep 30");
    Script("stubborn", "trap '' TERM\necho ready > \"$WREN_ROOT/ready\"\nwhile :; do sleep 30; done");
    MapPrograms("\\Windows\\Sleeper.exe = bin/sleeper\n\\Windows\\Stubborn.exe = bin/stubborn\n");
    for (LPCWSTR program : {u"\\Windows\\Sleeper.exe", u"\\Windows\\Stubborn.exe"}) {
        const bool stubborn = lstrcmpW(program, u"\\Windows\\Stubborn.exe") == 0;
        // The one that obeys SIGTERM gets a grace time no load exhausts, so
        // that it is never killed however slowly it ends; the stubborn one
        // is killed after a short one.
        platform::SetTerminateGraceMs(stubborn ? 50 : 60000);
        platform::DebugCapture capture(true);
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
        EXPECT_EQ(ReadAll(ready), "ready\n");
        // The given code is what the process reports, not a code derived from the signal.
        EXPECT_TRUE(TerminateProcess(info.hProcess, 7));
        EXPECT_EQ(WaitForSingleObject(info.hProcess, kNoLimit), WAIT_OBJECT_0);
        // An ended process cannot be terminated again; the call fails with ERROR_ACCESS_DENIED.
        EXPECT_FALSE(TerminateProcess(info.hProcess, 8));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(Finish(info), 7u);
        // Only the stubborn script outlasts its 50 ms grace and is logged as killed.
        EXPECT_EQ(capture.Contains("still runs after SIGTERM, killed"), stubborn);
    }
    platform::SetTerminateGraceMs(kDefaultGraceMs); // the later tests' grace
}

TEST(ProcessCommandLine, SplitsAtBlanksAndGroupsQuotes)
{
    const struct {
        std::u16string line;
        std::vector<std::u16string> words;
    } cases[] = {
        {u"", {}},
        {u"  \t ", {}},
        {u"a  b\tc", {u"a", u"b", u"c"}},
        {u"\"\\Storage Card\\a b.txt\" x", {u"\\Storage Card\\a b.txt", u"x"}},
        {u"pre\"fix mid\"post", {u"prefix midpost"}},
        {u"\"\" \"", {u"", u""}},
    };
    // Quotes group blanks and are dropped even mid-word; a closing unpaired quote still yields an
    // empty word, so the last case gives two.
    for (const auto& c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.words) << platform::SplitCommandLine(c.line).size();
}

TEST(ProcessId, IsThisHostProcess)
{
    // The same id that WREN_STARTER carries for this process.
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

} // namespace
