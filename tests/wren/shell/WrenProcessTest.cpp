// Runs the Wren program itself: its start-up lines (the main window's
// creation on the board among them), a clean end, and the one
// instance per unit rule across processes.
#include "Source/base/ProgramVersion.h"
#include "Source/screens/settings/SystemInfoView.h"
#include "platform/gfx/Screen.h"
#include "platform/unit/Unit.h"

#include "tests/common/DrivenProgram.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class WrenProcess : public ::testing::Test {
protected:
    // Starts Wren on the test's root with the given arguments and extra
    // environment; its standard error goes to errFile.
    pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& errFile)
    {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            std::string s = *e;
            if (s.rfind("WREN_", 0) != 0)
                envStrings.push_back(s);
        }
        envStrings.push_back("WREN_ROOT=" + (root / "unit").string());
        for (const auto& e : env)
            envStrings.push_back(e);
        // Tests never open a desktop window, even on a developer's desktop.
        std::vector<std::string> argStrings{WREN_EXE, "--headless"};
        argStrings.insert(argStrings.end(), args.begin(), args.end());

        std::vector<char*> argv, envp;
        for (auto& a : argStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, WREN_EXE, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        return pid;
    }

    // Exit code, or -1 when the program did not end within the limit (it is
    // then killed) or did not exit normally.
    static int Wait(pid_t pid)
    {
        int status = 0;
        if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, testwait::kLimit,
                       std::chrono::milliseconds(10))) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits until the unit's owner, the program started as pid with its
    // standard error in errFile, shows a window of class "PLAYER"; the case
    // stops at once when the program has ended instead.
    bool WaitForPlayer(pid_t pid, const fs::path& errFile)
    {
        driven::Program unit(pid, "Wren", errFile.string());
        return WaitUntil([&] {
            unit.Check();
            std::string reply;
            return platform::UnitRequestAt((root / "unit").string(), {"find", "=PLAYER", ""}, &reply, 1000)
                && !reply.empty() && reply != "0";
        });
    }

    TempFolder m_folder{"wren-process"};
    fs::path root = m_folder.Path();
};

TEST_F(WrenProcess, PrintsTheStartLinesAndEndsCleanly)
{
    fs::path shot = root / "screen.png";
    pid_t pid = Start({"--exit-after", "300"}, {"WREN_SCREENSHOT=" + shot.string()}, root / "err.txt");
    ASSERT_EQ(Wait(pid), 0);
    std::string out = ReadFile(root / "err.txt");
    // The framework's banner, then the main window's creation on the board:
    // the status block, the kernel frame (its creation step with the 3D
    // menu among the pages), the micom's state, the remote and the detach
    // waiter.
    const char* lines[] = {"Pavo : ver ",
                           "<IOEM_TCC89>",
                           "<IOEM_TCC_MULTIDISPLAY>",
                           "<IOEM_TCC_MULTIAUDIO>",
                           "<ICFG_SERVICE>",
                           "<ICFG_SOFTKEY>",
                           "<ICFG_BUSY>",
                           "<ICFG_SUDDENDEATH>",
                           " fid : ",
                           "[IxKernelFrame] Created() CurrentThreadID=",
                           "[CGateSheet] Constructor End",
                           "TIME(DoCreate) = ",
                           "GTIME(WM_CREATE) = ",
                           "Micom Version = [0x10203]",
                           "[BSP] NECMICOM_ACC_STATUS_BIT is on",
                           "[BSP] SD0 is detached",
                           "[CST] Park is attached", // a car on a desk: the brake applied
                           "Remote Control Handle reistered successfully",
                           "[CEventDetach_SD0] : Run()"};
    std::size_t at = 0;
    for (const char* line : lines) {
        std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << out;
        at = found;
    }
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    ASSERT_TRUE(platform::ReadPng(shot.string(), w, h, rgb));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 480);
}

// WREN_SCREENSHOT keeps the screen as it showed when the program was asked
// to end: the FM radio the unit runs after its intro, with its pictures,
// not a colour key, and not the empty screen after the windows closed.
TEST_F(WrenProcess, ScreenshotAtTheEndShowsTheRadio)
{
    fs::create_directories(root / "unit");
    fs::copy(fs::path(WREN_ASSETS_UNIT) / "NAND", root / "unit" / "NAND", fs::copy_options::recursive);
    fs::path shot = root / "radio.png";
    // Time enough for the intro and the radio's start also in the checked
    // build on a loaded machine.
    pid_t pid = Start({"--exit-after", "25000"}, {"WREN_SCREENSHOT=" + shot.string()}, root / "err.txt");
    ASSERT_EQ(Wait(pid), 0);
    ASSERT_NE(ReadFile(root / "err.txt").find("fidMain=[5202]"), std::string::npos) << "the radio never came up";
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    ASSERT_TRUE(platform::ReadPng(shot.string(), w, h, rgb));
    std::set<std::uint32_t> colours(rgb.begin(), rgb.end());
    EXPECT_GT(colours.size(), 200u) << "a plain fill, not the radio";
    for (std::uint32_t key : {0xF800F8u, 0xFF00FFu})
        EXPECT_EQ(std::count(rgb.begin(), rgb.end(), key), 0) << std::hex << key;
}

// The unit's program file "\NAND\Wren\Wren.exe" is the program that runs,
// put there at its start: the system information page finds the program's
// version in it.
TEST_F(WrenProcess, TheProgramFileIsTheProgramWithItsVersion)
{
    pid_t pid = Start({"--exit-after", "300"}, {}, root / "err.txt");
    ASSERT_EQ(Wait(pid), 0);
    const fs::path file = root / "unit" / "NAND" / "Wren" / "Wren.exe";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), fs::file_size(WREN_EXE));
    std::ifstream in(file, std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const IxString version = FindVersionValue(bytes, u"FileVersion");
    ASSERT_FALSE(version.IsEmpty());
    EXPECT_EQ(std::u16string(version.Text()), std::u16string(ProgramVersionText()));
}

TEST_F(WrenProcess, SecondStartOnTheSameUnitBringsTheFirstForwardAndExits)
{
    pid_t first = Start({}, {}, root / "first.txt");
    ASSERT_TRUE(WaitForPlayer(first, root / "first.txt")) << ReadFile(root / "first.txt");

    pid_t second = Start({}, {}, root / "second.txt");
    EXPECT_EQ(Wait(second), 0);
    EXPECT_EQ(ReadFile(root / "second.txt").find("TIME(DoCreate)"), std::string::npos)
        << "the second start must not create a window";
    // It says why it ends, in one line.
    EXPECT_NE(ReadFile(root / "second.txt").find("Wren: a Wren already runs on "), std::string::npos)
        << ReadFile(root / "second.txt");

    // Stopped by a signal, the first closes its window and ends with 0.
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_NE(ReadFile(root / "first.txt").find("[UNIT] window \"PLAYER\" brought to the front by another program"),
              std::string::npos);
}

// Started at the same moment, the root's lock decides: one runs, the other
// brings it forward, says so in one line and ends.
TEST_F(WrenProcess, TwoStartsAtTheSameMomentRunOneUnit)
{
    pid_t a = Start({}, {}, root / "a.txt");
    pid_t b = Start({}, {}, root / "b.txt");
    int status = 0;
    pid_t ended = -1;
    WaitUntil([&] { return (ended = waitpid(-1, &status, WNOHANG)) > 0; }, testwait::kLimit,
              std::chrono::milliseconds(10));
    ASSERT_TRUE(ended == a || ended == b) << "both units run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const pid_t running = ended == a ? b : a;
    const std::string second = ReadFile(root / (ended == a ? "a.txt" : "b.txt"));
    EXPECT_NE(second.find("Wren: a Wren already runs on "), std::string::npos) << second;
    EXPECT_EQ(second.find("TIME(DoCreate)"), std::string::npos) << "the second start must not create a window";
    kill(running, SIGTERM);
    EXPECT_EQ(Wait(running), 0);
}

// A root the unit cannot open (here its run folder cannot be made) ends the
// start with one line and a failure, instead of a unit without its board.
TEST_F(WrenProcess, ARootThatCannotBeOpenedEndsTheStartWithOneLine)
{
    std::ofstream(root / "unit") << "a file, not a folder";
    pid_t pid = Start({"--exit-after", "300"}, {}, root / "err.txt");
    EXPECT_EQ(Wait(pid), 1);
    const std::string err = ReadFile(root / "err.txt");
    EXPECT_EQ(err.rfind("Wren: cannot open the unit root " + (root / "unit").string(), 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

} // namespace

TEST_F(WrenProcess, ExitAfterFrameEndsOnceTheFirstFrameIsShown)
{
    fs::path shot = root / "screen.png";
    pid_t pid = Start({"--exit-after-frame"}, {"WREN_SCREENSHOT=" + shot.string()}, root / "err.txt");
    ASSERT_EQ(Wait(pid), 0);
    // The main window was created and painted before the program ended.
    EXPECT_NE(ReadFile(root / "err.txt").find("GTIME(WM_CREATE) = "), std::string::npos);
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;
    EXPECT_TRUE(platform::ReadPng(shot.string(), w, h, rgb));
}
