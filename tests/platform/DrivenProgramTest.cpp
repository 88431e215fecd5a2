// The suites' check of a program a case drives (tests/common/DrivenProgram.h):
// while it runs a step goes on; once it has ended, by a signal or by its
// own exit, the next step stops with how it ended and the last lines of its
// output, and the program is left to its owner to reap.
#include "tests/common/DrivenProgram.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Runs the shell's script with its output (and errors) in the file.
pid_t RunScript(const std::string& script, const std::string& output)
{
    std::vector<std::string> words{"/bin/sh", "-c", script};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    EXPECT_EQ(0, posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The report of the check that stopped on the program's end; empty when the
// check let the step go on.
std::string Stopped(driven::Program& program)
{
    try {
        program.Check();
    } catch (const driven::ProgramEnded& ended) {
        return ended.what();
    }
    return {};
}

struct Ending {
    const char* script;   // the program: what it prints, then how it goes on
    int signal;           // sent once it has printed (0: none, it exits)
    const char* how;      // how its report says it ended
    const char* tail;     // the report's output: its last lines ...
    const char* cut;      // ... and not the lines before them
    int waitStatusSignal; // the signal its owner's wait then reads (0: an exit)
};

TEST(DrivenProgram, AProgramThatEndedStopsTheNextStepWithHowItEndedAndItsOutputsLastLines)
{
    const Ending endings[] = {
        // Killed while it runs: a crash.
        {"seq 1 100; echo ready; ulimit -c 0; exec sleep 600", SIGSEGV,
         "Wren (pid %) was killed by signal 11 (Segmentation fault)", "\n62\n", "\n61\n", SIGSEGV},
        // Its own exit, of a failure.
        {"seq 1 100; exit 3", 0, "Wren (pid %) exited with status 3", "\n61\n", "\n60\n", 0},
    };
    TempFolder folder("driven-program");
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.script);
        const std::string output = folder.Path() + "/output.txt";
        const pid_t pid = RunScript(ending.script, output);
        ASSERT_GT(pid, 0);
        std::string how = ending.how;
        how.replace(how.find('%'), 1, std::to_string(pid));
        {
            driven::Program program(pid, "Wren", output);
            if (ending.signal) {
                ASSERT_TRUE(WaitUntil([&] { return driven::Tail(output).find("ready") != std::string::npos; }));
                EXPECT_EQ(Stopped(program), "") << "a running program stops no step";
                kill(pid, ending.signal);
            }
            ASSERT_TRUE(WaitUntil([&] { return program.Ended(); }));
            // Every step asks every program driven now, the same way.
            std::string report;
            try {
                driven::Program::CheckEvery();
            } catch (const driven::ProgramEnded& ended) {
                report = ended.what();
            }
            EXPECT_EQ(report, Stopped(program));
            EXPECT_EQ(report.rfind(how + "; the end of its output (" + output + "):\n", 0), 0u) << report;
            EXPECT_NE(report.find(ending.tail), std::string::npos) << report;
            EXPECT_EQ(report.find(ending.cut), std::string::npos) << report;
        }
        // Gone with its object: no step asks after it any more.
        EXPECT_NO_THROW(driven::Program::CheckEvery());
        // The check only looked: its owner still reaps it and reads how it ended.
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, ending.waitStatusSignal);
    }
}

} // namespace
