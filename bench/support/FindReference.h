// The reference of the scan benchmarks: `find FOLDER -type f` started
// directly (no shell in between, whose start-up would pad the reference),
// its output to /dev/null. Header-only: each benchmark program includes it.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Seconds find took over the folder's tree; -1 when it did not run to its end.
inline double FindFilesSeconds(const std::string& folder)
{
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char find[] = "find", type[] = "-type", f[] = "f";
    std::string tree = folder;
    char* argv[] = {find, tree.data(), type, f, nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
