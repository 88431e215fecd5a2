// A running Wren for the benchmarks that watch it: a unit root with the
// unit's pictures and sounds, the program started headless with its output
// kept in a file, its resident size read from /proc, and the board driven
// through the console tool (WRENCTL_EXE) on the unit's control socket. Each
// step that reaches the unit stops the benchmark at once when the unit has
// ended: it throws driven::ProgramEnded, with how the unit ended and the end
// of its output (tests/common/DrivenProgram.h), and the benchmark fails
// with that (MeasureOrFail). Needs WREN_EXE, WREN_ASSETS_UNIT and
// WRENCTL_EXE defined, and the source root among the include folders.
#pragma once

#include "BriefSize.h"
#include "Source/base/ShellIds.h"
#include "tests/common/DrivenProgram.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace unitrun {

using namespace std::chrono_literals;

constexpr auto kMenuTimeout = 20s;
constexpr auto kSettle = 300ms;

// The benchmark's folder, made once: the unit root ("unit") and the unit's
// output ("wren.txt").
inline const std::string& Folder()
{
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "wren-unit-bench-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        return path;
    }();
    // It goes when the benchmark ends.
    static const bool removal = std::atexit([] {
                                    std::error_code ignored;
                                    std::filesystem::remove_all(Folder(), ignored);
                                })
        == 0;
    (void)removal;
    return folder;
}

// A unit root with the unit's pictures and sounds, made once.
inline const std::string& Root()
{
    static const std::string root = [] {
        const std::string path = Folder() + "/unit";
        std::filesystem::copy(WREN_ASSETS_UNIT, path, std::filesystem::copy_options::recursive);
        setenv("WREN_ROOT", path.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        return path;
    }();
    return root;
}

// Wren running headless on Root(), its output (standard output and error)
// in the folder's "wren.txt"; ended when the object goes. While it lives,
// every step below that reaches the unit checks it first.
class Unit {
public:
    Unit()
    {
        Root();
        const std::string output = Folder() + "/wren.txt";
        const char* argv[] = {WREN_EXE, "--headless", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, WREN_EXE, &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned == 0)
            m_program.emplace(pid, "Wren", output);
    }
    ~Unit() { Stop(); }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    bool Started() const { return m_program.has_value(); }
    pid_t Pid() const { return m_program ? m_program->Pid() : 0; }

    // Ends the unit (when it still runs) and reaps it.
    void Stop()
    {
        if (!m_program)
            return;
        kill(m_program->Pid(), SIGTERM);
        waitpid(m_program->Pid(), nullptr, 0);
        m_program.reset();
    }

private:
    std::optional<driven::Program> m_program;
};

// The process's status field (kB), or -1. A unit that has ended stops the
// benchmark.
inline long StatusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    driven::Program::CheckEvery();
    return -1;
}

// Runs wrenctl with the words; its output. A unit that has ended stops the
// benchmark instead.
inline std::string Control(const std::string& words)
{
    driven::Program::CheckEvery();
    const std::string command = std::string(WRENCTL_EXE) + " " + words + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// The view the unit shows, from its status; 0 when it does not answer.
inline long View()
{
    const std::string status = Control("status");
    const std::size_t at = status.find("view ");
    return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + 5, nullptr, 10);
}

// Waits until VmRSS stops moving (two readings kSettle apart agree within
// 64 kB); the last reading in kB. The brief run, whose figures mean
// nothing, reads once.
inline long SettledRss(pid_t pid)
{
    long last = StatusKb(pid, "VmRSS");
    for (int tries = 0; tries < 20 && !WrenBenchBrief(); ++tries) {
        std::this_thread::sleep_for(kSettle);
        const long now = StatusKb(pid, "VmRSS");
        if (std::labs(now - last) < 64)
            return now;
        last = now;
    }
    return last;
}

// Waits for the 3D menu; false on a timeout. The unit runs the FM radio
// after its intro: the radio's mode button opens the menu (touched again
// every two seconds until the menu shows).
inline bool MenuShown()
{
    const auto deadline = std::chrono::steady_clock::now() + kMenuTimeout;
    // Long enough ago for the first look at the radio to touch at once
    // (time_point::min() here would overflow the difference below and
    // never touch).
    auto touched = std::chrono::steady_clock::now() - 1h;
    while (std::chrono::steady_clock::now() < deadline) {
        const long view = View();
        if (view == FID_GATE)
            return true;
        if (view == FID_FM && std::chrono::steady_clock::now() - touched > 2s) {
            Control("tap 731 38");
            touched = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Runs one measurement of the benchmark (it returns false once it has given
// its error). A unit that ended on the way ends the benchmark program at
// once with a failure, how the unit ended and the end of its output on the
// standard error: a benchmark's error alone would leave the suite's brief
// run passing.
template <class Measure> bool MeasureOrFail(Measure&& measure)
{
    try {
        return measure();
    } catch (const driven::ProgramEnded& ended) {
        std::fprintf(stderr, "%s\n", ended.what());
        std::exit(EXIT_FAILURE);
    }
}

} // namespace unitrun
