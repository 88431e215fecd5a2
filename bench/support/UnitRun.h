// A running Wren for the benchmarks that watch it: a unit root with the
// unit's pictures and sounds, the program started headless, its resident
// size read from /proc, and the board driven through the console tool
// (WRENCTL_EXE) on the unit's control socket. Needs WREN_ASSETS_UNIT and
// WRENCTL_EXE defined.
#pragma once

#include "BriefSize.h"
#include "Source/base/ShellIds.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

// A unit root with the unit's pictures and sounds, made once.
inline const std::string& Root()
{
    static const std::string root = [] {
        std::string path = (std::filesystem::temp_directory_path() / "wren-unit-bench-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        std::filesystem::copy(WREN_ASSETS_UNIT, path, std::filesystem::copy_options::recursive);
        setenv("WREN_ROOT", path.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        return path;
    }();
    // The copy goes when the benchmark ends.
    static const bool removal = std::atexit([] {
                                    std::error_code ignored;
                                    std::filesystem::remove_all(Root(), ignored);
                                })
        == 0;
    (void)removal;
    return root;
}

// Starts path with its output dropped; 0 when it could not start.
inline pid_t Start(const char* path, std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), path);
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, const_cast<char* const*>(arguments.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// The process's status field (kB), or -1.
inline long StatusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// Runs wrenctl with the words; its output.
inline std::string Control(const std::string& words)
{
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

inline void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace unitrun
