// A person updates the unit from its own settings screen: Wren runs on a
// fresh root with a package built by wrenpack and the updater program on
// its USB disk; the menu's system row, the information page, the upgrade
// button and the confirmation start WrenUpdater (mapped by the root's
// program map), which closes Wren, runs its steps against the same board
// and ends with the micom's reset of the unit: the unit comes back by
// itself, Wren started anew on the root in the updater's place, and runs on
// the new application files. Every step is seen through the programs' debug
// output and the unit's control socket. The factory reset from the same page
// ends with the micom's reset too: Wren starts anew on the defaults. While
// the test's own Wren is to run, a step it does not answer stops the case
// at once when it has ended (tests/common/DrivenProgram.h).
#include "Source/base/ShellIds.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"
#include "tests/common/DrivenProgram.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UnitScreen.h"
#include "tests/common/WaitUntil.h"
#include "tests/updater/PackageFixture.h"
#include "tests/updater/ZipFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using updatertest::Pattern;
using updatertest::WriteZip;
using updatertest::ZipEntry;

// Where a person touches: the menu's system button in its settings row,
// the information button of the system menu, the upgrade button of the
// information page and the OK button of the question.
constexpr int kSystemRow[] = {509, 145};
constexpr int kInfoButton[] = {344, 270};
constexpr int kUpgradeButton[] = {503, 434};
constexpr int kOkButton[] = {270, 364};
constexpr int kNaviRunButton[] = {678, 270};
constexpr int kCloseButton[] = {597, 38};
constexpr int kResetButton[] = {296, 434};
// The FM screen's mode button (to the menu) and the menu's settings button.
constexpr int kModeButton[] = {731, 38};
constexpr int kSettingsButton[] = {712, 410};
// The navigation start's word in the setting record (after its 16-byte
// header); 1 by default.
constexpr std::size_t kNaviRunByte = 16 + 777;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program file whose version information says "3, 1, 0, 7".
std::vector<BYTE> NewProgram()
{
    std::vector<BYTE> bytes = Pattern(300, 21);
    // The key and the value, each with its terminator (the key ends on a
    // 32-bit boundary).
    for (const std::u16string& text : {std::u16string(u"FileVersion"), std::u16string(u"3, 1, 0, 7")}) {
        for (char16_t c : text + u'\0') {
            bytes.push_back(static_cast<BYTE>(c & 0xFF));
            bytes.push_back(static_cast<BYTE>(c >> 8));
        }
    }
    return bytes;
}

class UpdateFromTheUnit : public ::testing::Test {
protected:
    // How long the unit may take for one step at most: the suites' one
    // limit.
    static constexpr std::chrono::seconds kPatience = testwait::kLimit;
    // How long a touch is given to show its effect before it is made again.
    static constexpr std::chrono::seconds kRetry{5};

    ~UpdateFromTheUnit() override
    {
        if (m_wren > 0) {
            kill(m_wren, SIGKILL);
            waitpid(m_wren, nullptr, 0);
        }
        // A unit restarted in another program's place is not our child.
        if (m_restarted > 0 && UnitAnswers())
            kill(m_restarted, SIGKILL);
    }
    void SetUp() override
    {
        fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
        fs::create_directories(Root() + "/HDD");
        fs::create_directories(Root() + "/config");
        std::ofstream(Root() + "/HDD/WrenUpdater.exe") << "the updater's program";
        std::ofstream(Root() + "/config/programs.conf") << "\\HDD\\WrenUpdater.exe = " << WRENUPDATER_EXE << "\n";
        const std::string parts = m_folder.Path() + "/parts";
        fs::create_directories(parts);
        ASSERT_TRUE(WriteZip(parts + "/_PLAYER_.ZIP", {ZipEntry{"Wren/Wren.exe", NewProgram()}}));
        const std::string command = std::string(WRENPACK_EXE) + " --firmware-version 3.1.0 " + parts + " '" + Root()
            + "/HDD/WrenUpdate.UPD' > /dev/null";
        ASSERT_EQ(0, std::system(command.c_str()));
    }

    std::string Root() const { return m_folder.Path() + "/unit"; }
    std::string Log() const { return ReadFile(m_folder.Path() + "/wren.txt"); }

    // Wren on the root, headless, its output (and its children's) in the log.
    void StartWren()
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("WREN_", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0
                && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
                environment.push_back(entry);
        }
        environment.push_back("WREN_ROOT=" + Root());
        std::vector<std::string> args{WREN_EXE, "--headless"};
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string log = m_folder.Path() + "/wren.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ASSERT_EQ(0, posix_spawn(&m_wren, WREN_EXE, &actions, nullptr, argv.data(), envp.data()));
        posix_spawn_file_actions_destroy(&actions);
        m_unit.emplace(m_wren, "Wren", log);
    }

    // Stops the case (driven::ProgramEnded) when the Wren the test started
    // has ended: asked only when a step did not get what it waited for (the
    // updater ends the unit on purpose once it has started).
    void CheckWren()
    {
        if (m_unit)
            m_unit->Check();
    }

    // Waits (real time: two programs run) until the log holds the text
    // after the offset from.
    bool WaitForLog(const std::string& text, std::size_t from = 0,
                    std::chrono::steady_clock::duration limit = kPatience)
    {
        return WaitUntil(
            [&] {
                if (Log().find(text, from) != std::string::npos)
                    return true;
                CheckWren();
                return false;
            },
            limit, std::chrono::milliseconds(50));
    }

    std::string Board(std::vector<std::string> words)
    {
        words.insert(words.begin(), "board");
        std::string reply;
        if (!platform::UnitRequestAt(Root(), words, &reply, 2000)) {
            CheckWren();
            return "no answer";
        }
        return reply;
    }

    // Touches the point until the log shows the sign (a touch may come
    // before the screen takes touches). A touch is repeated only once the
    // unit took the one before and had time to act on it: a second touch
    // still waiting in the queue would land on the screen the first opens.
    bool TouchUntil(const int (&at)[2], const std::string& sign, std::size_t from)
    {
        for (int tries = 0; tries < 20; ++tries) {
            if (!TouchTaken(at))
                return false;
            if (WaitForLog(sign, from, kRetry))
                return true;
        }
        return false;
    }

    bool TouchTaken(const int (&at)[2])
    {
        return unitscreen::TouchTaken(Root(), m_folder.Path() + "/wren.txt", at[0], at[1]);
    }

    // From the FM screen the unit runs after its intro, through the menu's
    // settings row to its system screen: the row and its system button are
    // touched again until the menu took them (it takes touches once it is
    // up, the row's buttons once the row has turned to the front; before
    // that the button's place lies between two buttons of the other rows).
    // The menu closes by itself after 5 s without a touch: a loaded unit may
    // let it go between two tries, and it is opened again.
    bool OpenSystemSettings(std::size_t from)
    {
        if (!WaitForView(FID_FM))
            return false;
        for (int tries = 0; tries < 20; ++tries) {
            if (Board({"status"}).find("view 3101\n") == std::string::npos
                && !TouchUntil(kModeButton, "fidMain=[3101]", Log().size()))
                return false;
            if (!TouchTaken(kSettingsButton) || !TouchTaken(kSystemRow))
                return false;
            if (WaitForLog("[3dGate] Selection : btnSetSystem", from, kRetry))
                return WaitForView(FID_SET_SYSTEM);
        }
        return false;
    }

    bool WaitForView(int view)
    {
        return WaitUntil(
            [&] { return Board({"status"}).find("view " + std::to_string(view) + "\n") != std::string::npos; },
            kPatience, std::chrono::milliseconds(50));
    }

    bool UnitAnswers() const
    {
        std::string reply;
        return platform::UnitRequestAt(Root(), {"find", "=PLAYER", ""}, &reply, 1000);
    }

    // The micom's reset restarted the unit: its program says it starts anew
    // (after the log's offset from); the process it runs in.
    pid_t WaitForRestart(std::size_t from)
    {
        const std::string sign = "[process] the unit restarts: ";
        if (!WaitForLog(sign, from))
            return -1;
        const std::string log = Log();
        const std::size_t pid = log.find("(pid ", log.find(sign, from));
        return pid == std::string::npos ? -1 : static_cast<pid_t>(std::atol(log.c_str() + pid + 5));
    }

    // Closes the restarted unit's main window through its control socket and
    // waits until the unit no longer answers.
    bool CloseRestartedUnit()
    {
        std::string window;
        if (!platform::UnitRequestAt(Root(), {"find", "=PLAYER", ""}, &window, 2000))
            return false;
        std::string reply;
        platform::UnitRequestAt(Root(), {"post", window, std::to_string(WM_CLOSE), "0", "0"}, &reply, 2000);
        return WaitUntil([&] { return !UnitAnswers(); }, kPatience, std::chrono::milliseconds(50));
    }

    // Wren's exit status, or -1 when it did not end in time (the suites'
    // limit; none: whether it has ended now).
    int WaitForWren(std::chrono::steady_clock::duration limit = kPatience)
    {
        int status = 0;
        if (!WaitUntil([&] { return waitpid(m_wren, &status, WNOHANG) != 0; }, limit))
            return -1;
        m_wren = -1;
        m_unit.reset();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Touches the point once the screen is drawn (again when the busy unit
    // dropped the touch), and waits until what the touch asked for is
    // drawn; false when the screen did not change.
    bool Tap(const int (&at)[2])
    {
        const std::vector<std::uint8_t> before = unitscreen::WaitForStill(Root(), {});
        const bool drawn = TouchTaken(at) && !unitscreen::WaitForStill(Root(), before).empty();
        EXPECT_TRUE(drawn) << "the touch at " << at[0] << ", " << at[1] << " changed nothing on the screen";
        return drawn;
    }
    int NaviRunByte() const
    {
        const std::string record = ReadFile(Root() + "/NAND/DATA/Wren_Setting.reg");
        return record.size() > kNaviRunByte ? record[kNaviRunByte] : -1;
    }
    bool WaitForNaviRunByte(int value)
    {
        return WaitUntil([&] { return NaviRunByte() == value; }, kPatience, std::chrono::milliseconds(50));
    }

    TempFolder m_folder{"update-from-unit"};
    pid_t m_wren = -1;
    // The Wren StartWren started, watched until the test has waited for its
    // end.
    std::optional<driven::Program> m_unit;
    pid_t m_restarted = -1;
};

TEST_F(UpdateFromTheUnit, TheSettingsStartTheUpdaterWhichUpdatesTheUnitAndResetsIt)
{
    StartWren();
    ASSERT_TRUE(WaitForLog("fidMain=[5202]")) << Log();
    ASSERT_TRUE(OpenSystemSettings(0)) << Log() << Board({"status"});
    const std::size_t shown = Log().size();
    // The information page, the upgrade button, then the question's OK:
    // each touch waits for the screen before it to be drawn.
    Tap(kInfoButton);
    Tap(kUpgradeButton);
    ASSERT_TRUE(TouchUntil(kOkButton, "execute_app[PATH_UPDATER]", shown)) << Log().substr(shown);
    const std::string started = Log();
    for (const char* line : {"[CSystemSettingSheet] _fidBTDisconnection Send", "IOCTL_DMB_WREN_UPGRADE Send",
                             "[CSystemSettingSheet] lpModelCenter->Stop", "execute_app[PATH_UPDATER]"})
        EXPECT_NE(started.find(line, shown), std::string::npos) << line << "\n" << started;

    // The updater closes the unit, runs its steps and resets the micom.
    const pid_t first = m_wren;
    EXPECT_EQ(WaitForWren(), 0) << Log();
    ASSERT_TRUE(WaitForLog("WrenUpdater: the update reached its end (exit status 0)")) << Log();
    const std::size_t ended = Log().find("WrenUpdater: the update reached its end");
    // The updater's window said it quit: its debug output goes through a
    // writer of its own, the end's line straight to standard error, so the
    // line may reach the log after the end's.
    EXPECT_TRUE(WaitForLog("<<< UPDATER >>> QUIT")) << Log();
    const std::vector<BYTE> program = NewProgram();
    std::ifstream file(Root() + "/NAND/Wren/Wren.exe", std::ios::binary);
    EXPECT_EQ(std::vector<BYTE>(std::istreambuf_iterator<char>(file), {}), program);
    EXPECT_FALSE(fs::exists(Root() + "/HDD/APPUpdate.err"));

    // The reset restarts the unit by itself: Wren comes up on the root in a
    // new process (the updater's), runs its intro and its first screen, and
    // answers on the control socket.
    m_restarted = WaitForRestart(ended);
    ASSERT_GT(m_restarted, 0) << Log().substr(ended);
    EXPECT_NE(m_restarted, first);
    EXPECT_TRUE(WaitForLog("fidMain=[5202]", ended)) << Log().substr(ended);
    EXPECT_TRUE(WaitForView(FID_FM)) << Board({"status"});
    EXPECT_TRUE(CloseRestartedUnit());
}

TEST_F(UpdateFromTheUnit, TheFactoryResetBringsTheSettingsBackAfterTheRestart)
{
    StartWren();
    ASSERT_TRUE(WaitForLog("fidMain=[5202]")) << Log();
    // The navigation start switched off and kept as the screen closes.
    ASSERT_TRUE(OpenSystemSettings(0)) << Log();
    Tap(kNaviRunButton);
    Tap(kCloseButton);
    ASSERT_TRUE(WaitForNaviRunByte(0)) << NaviRunByte();

    // Back to the information page: reset, and its confirmation.
    const std::size_t again = Log().size();
    ASSERT_TRUE(OpenSystemSettings(again)) << Log().substr(again);
    Tap(kInfoButton);
    Tap(kResetButton);
    ASSERT_TRUE(TouchUntil(kOkButton, "[CKernelObj] FactoryReset()", again)) << Log().substr(again);
    EXPECT_TRUE(WaitForLog("[CKernelObj] WriteDefaultRegistry() Complete", again));
    EXPECT_TRUE(WaitForNaviRunByte(1)) << NaviRunByte();

    // 3 s later the micom's reset restarts the unit by itself: Wren starts
    // anew in place (the process the run command started goes on), runs its
    // intro and its first screen on the defaults, and answers again.
    const pid_t restarted = WaitForRestart(again);
    ASSERT_EQ(restarted, m_wren) << Log().substr(again);
    const std::size_t before = Log().find("[process] the unit restarts: ", again);
    EXPECT_TRUE(WaitForLog("Pavo : ver", before)) << Log().substr(before);
    EXPECT_TRUE(WaitForLog("fidMain=[5202]", before)) << Log().substr(before);
    EXPECT_TRUE(WaitForView(FID_FM)) << Board({"status"});
    EXPECT_EQ(NaviRunByte(), 1);
    EXPECT_EQ(WaitForWren(std::chrono::seconds(0)), -1); // still runs
    kill(m_wren, SIGTERM);
    EXPECT_EQ(WaitForWren(), 0);
}

} // namespace
