// WrenUpdater as a person runs it: the program over a unit root with a
// package built by wrenpack on its "\HDD", on the board of that root (its
// own simulated peers, their state under the root), headless, to its end.
#include "tests/updater/UpdateSequenceFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace updatertest {
namespace {

class UpdaterProgramTest : public UpdateSequenceTest {
protected:
    // Runs the program to its end; its exit status, and its debug output
    // in *output.
    int RunProgram(std::string* output)
    {
        const std::string log = m_unit.Root() + "-updater.log";
        const std::string command
            = "WREN_ROOT='" + m_unit.Root() + "' '" + WRENUPDATER_EXE + "' --headless > '" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        *output = text.str();
        fs::remove(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Every part but the DMB module's (whose loader waits most of a minute by
// the clock): the run reaches its end through the micom's reset and ends
// with 0.
TEST_F(UpdaterProgramTest, AWholePackageRunsToItsEndAndTheProgramEndsWith0)
{
    Parts parts;
    parts.dmb = false;
    BuildPackage(parts);
    std::string output;
    EXPECT_EQ(0, RunProgram(&output)) << output;
    EXPECT_NE(std::string::npos, output.find("<<< UPDATE >>> [MICOM END")) << output;
    EXPECT_NE(std::string::npos, output.find("WrenUpdater: the update reached its end (exit status 0)")) << output;
    EXPECT_TRUE(Markers().empty());
    EXPECT_TRUE(UserDataIntact());
    EXPECT_EQ(NewProgram(), ReadHostFile(m_unit.Host("NAND/Wren/Wren.exe")));
    EXPECT_TRUE(Exists("NAND/WrenRecovery.flg"));
    EXPECT_FALSE(Exists("NAND/WrenUpdate.flg"));
    EXPECT_FALSE(Exists("_MAKE_TEMP_"));
}

// A broken part: the step fails, leaves its marker, the recovery program of
// the board starts, and the program ends with a status that says so.
TEST_F(UpdaterProgramTest, ABrokenPartLeavesItsMarkerStartsTheRecoveryAndEndsNonZero)
{
    Parts parts;
    parts = Parts{false, false, false, false, false, false, true, false, false};
    BuildPackage(parts);
    // The DVD deck's image is 6144 bytes; this one is cut short.
    const std::string folder = m_unit.Root() + "-parts";
    fs::create_directories(folder);
    WriteHostFile(folder + "/_DVDMICOM_.BIN", Pattern(6000, 12));
    ASSERT_EQ(0,
              std::system(
                  (std::string(WRENPACK_EXE) + " " + folder + " " + m_unit.Host("HDD/WrenUpdate.UPD") + " > /dev/null")
                      .c_str()));
    fs::remove_all(folder);
    std::string output;
    EXPECT_EQ(1, RunProgram(&output)) << output;
    EXPECT_EQ(std::vector<std::string>{"DVDMicomUpdate.err"}, Markers());
    EXPECT_NE(std::string::npos, output.find("<<< UPDATER >>> Launch [\\Windows\\WrenRecovery.exe]")) << output;
    EXPECT_NE(std::string::npos,
              output.find("[WrenRecovery] started after a failed update (markers on \\HDD: "
                          "DVDMicomUpdate.err)"))
        << output;
    EXPECT_NE(std::string::npos, output.find("WrenUpdater: the update failed (exit status 1)")) << output;
    EXPECT_TRUE(UserDataIntact());
}

} // namespace
} // namespace updatertest
