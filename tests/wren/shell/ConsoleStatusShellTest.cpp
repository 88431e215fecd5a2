// The board console's status in the running shell: asked from the console's
// own thread (as the control socket asks it) while the unit's user-interface
// thread is busy, it answers at once with what the unit last showed, never
// "view none" after a wait on that thread.
#include "Source/base/ShellIds.h"
#include "sim/Board.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

class ConsoleStatusShell : public BoardShellFixture {
protected:
    ConsoleStatusShell() : BoardShellFixture("wren-consolestatus") {}
};

TEST_F(ConsoleStatusShell, StatusAnswersFromAnotherThreadWhileTheUnitIsBusy)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    const std::string onItsThread = board->Run({"status"});
    ASSERT_NE(onItsThread.find("view " + std::to_string(FID_FM) + "\n"), std::string::npos) << onItsThread;
    // The user-interface thread (this one) handles no message until the
    // console's thread has its answer.
    std::string fromConsole;
    std::thread console([&] { fromConsole = board->Run({"status"}); });
    console.join();
    EXPECT_EQ(fromConsole, onItsThread);
}

} // namespace
