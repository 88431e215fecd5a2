// A program a case drives as a process of its own (the unit, the updater it
// starts): every step of a wait on it asks first whether it still runs, and
// once it has ended the case stops at once, with how it ended (its exit
// status or the signal that ended it) and the last lines of its output,
// which goes to a file for that and is never dropped. A case that went on
// waiting would wait out every one of its steps' limits on a program that
// can no longer answer, and say nothing of why.
//
// Header-only over POSIX: the suites' walks through a running unit
// (tests/sim/BoardConsoleFixture.h, tests/updater, tests/wren/shell) and the
// benchmarks that drive one (bench/support/UnitRun.h) share it. A step
// throws ProgramEnded: a test case fails with its text (the test framework
// reports an exception thrown in a case's body and goes on with the next
// case); a benchmark reports it as its error.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace driven {

// How many of its output's last lines a report shows, and how far back in
// the file it looks for them at most.
inline constexpr int kTailLines = 40;
inline constexpr std::streamoff kTailBytes = 16 * 1024;

// What a step throws once the program it drives has ended.
class ProgramEnded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a program ended, in words: "exited with status N", or "was killed by
// signal N (its name)".
inline std::string HowEnded(bool exited, int code, bool core = false)
{
    if (exited)
        return "exited with status " + std::to_string(code);
    const char* name = strsignal(code);
    return "was killed by signal " + std::to_string(code) + " (" + (name ? name : "?") + ")"
        + (core ? ", core dumped" : "");
}
// The same from a wait's status (waitpid, std::system).
inline std::string HowEnded(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return HowEnded(false, WTERMSIG(waitStatus), WCOREDUMP(waitStatus));
    return HowEnded(true, WEXITSTATUS(waitStatus));
}

// The last lines of a text (at most kTailLines).
inline std::string TailOf(const std::string& text)
{
    // (The newline that ends the last line does not count as a line.)
    std::size_t from = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    for (int lines = 0; lines < kTailLines && from > 0; ++lines) {
        const std::size_t newline = text.rfind('\n', from - 1);
        from = newline == std::string::npos ? 0 : newline;
    }
    return text.substr(from == 0 ? 0 : from + 1);
}

// The last lines of a file, read from its last kTailBytes.
inline std::string Tail(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return "(no output file " + path + ")\n";
    const std::streamoff size = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, size - kTailBytes);
    in.seekg(from);
    std::string text(static_cast<std::size_t>(size - from), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (from > 0)
        text.erase(0, text.find('\n') + 1);
    return text.empty() ? "(no output)\n" : TailOf(text);
}

// A child process the case drives, and the file its output goes to. While
// the object lives, the program is among those CheckEvery() asks after: the
// shared steps that reach the unit through its root only
// (tests/common/UnitScreen.h) stop on its end too. Its owner reaps it: the
// check only looks (its end stays to be waited for).
class Program {
public:
    Program(pid_t pid, std::string name, std::string output)
        : m_pid(pid), m_name(std::move(name)), m_output(std::move(output))
    {
        const std::lock_guard<std::mutex> lock(Lock());
        Watched().push_back(this);
    }
    ~Program()
    {
        const std::lock_guard<std::mutex> lock(Lock());
        std::vector<Program*>& watched = Watched();
        watched.erase(std::remove(watched.begin(), watched.end(), this), watched.end());
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return m_pid; }

    // Whether the program has ended. A child already reaped by its owner
    // (not ours to ask any more) counts as running: its owner knows.
    bool Ended()
    {
        if (m_ended)
            return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
            return false;
        m_ended = true;
        m_how = HowEnded(info.si_code == CLD_EXITED, info.si_status, info.si_code == CLD_DUMPED);
        return true;
    }

    // How it ended and the last lines of its output.
    std::string Report()
    {
        Ended();
        return m_name + " (pid " + std::to_string(m_pid) + ") " + (m_ended ? m_how : "still runs")
            + "; the end of its output (" + m_output + "):\n" + Tail(m_output);
    }

    // Throws ProgramEnded with the report once the program has ended.
    void Check()
    {
        if (Ended())
            throw ProgramEnded(Report());
    }

    // Check() of every program driven now.
    static void CheckEvery()
    {
        const std::lock_guard<std::mutex> lock(Lock());
        for (Program* program : Watched())
            program->Check();
    }

private:
    static std::vector<Program*>& Watched()
    {
        static std::vector<Program*> watched;
        return watched;
    }
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }

    pid_t m_pid;
    std::string m_name;
    std::string m_output;
    bool m_ended = false;
    std::string m_how;
};

} // namespace driven
