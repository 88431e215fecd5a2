// Resident memory of a running Wren, headless, on a unit root holding the
// unit's pictures and sounds, against an empty program linked the same way
// (its VmRSS, measured in the same run):
// - "start_mb": VmRSS once the unit answers on its console after the start
//   (the intro or the first source shown) and the memory has settled;
// - "menu_mb": VmRSS once the 3D menu shows and the memory has settled;
// - "visited_mb": VmRSS after the board's keys have taken the unit through
//   the screens it reaches from the menu ("views": how many it showed);
// - "anon_mb" / "file_mb": the menu's figure split into private memory and
//   mapped files (the program and its libraries).
// The goal is 64 MB for the unit with every screen created.
#include "UnitRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace unitrun;

constexpr double kKbPerMb = 1024.0;

// The empty program's resident size in kB, read while it holds.
long EmptyKb()
{
    int in[2];
    if (pipe(in) != 0)
        return -1;
    const char* argv[] = {WREN_EMPTY_EXE, "--hold", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, WREN_EMPTY_EXE, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    long kb = -1;
    if (spawned == 0)
        kb = SettledRss(pid);
    close(in[1]);
    if (spawned == 0)
        waitpid(pid, nullptr, 0);
    return kb;
}

// The screens reached from the menu by the board's keys: the source key
// round the sources, the voice and tilt keys, then back to the menu.
const char* const kVisits[]
    = {"key sw-mode", "key sw-mode", "key sw-mode", "key sw-mode",     "key sw-mode",      "key sw-mode",
       "key sw-mode", "key sw-mode", "key av-navi", "key av-navi",     "key tilt",         "key tilt",
       "remote menu", "remote disp", "remote menu", "key sw-phone-on", "key sw-phone-off", "remote menu"};

// Waits until the unit shows a view on its console; false on a timeout.
bool UnitAnswered()
{
    const auto deadline = std::chrono::steady_clock::now() + kMenuTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (View() != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void BM_WrenResidentMemory(benchmark::State& state)
{
    Root();
    for (auto _ : state) {
        const long emptyKb = EmptyKb();
        const pid_t pid = Start(WREN_EXE, {"--headless"});
        if (pid == 0 || emptyKb <= 0) {
            state.SkipWithError("the programs did not start");
            return;
        }
        const long startKb = UnitAnswered() ? SettledRss(pid) : -1;
        if (startKb <= 0 || !MenuShown()) {
            Stop(pid);
            state.SkipWithError("the unit did not answer or the menu did not show");
            return;
        }
        const long menuKb = SettledRss(pid);
        const long anonKb = StatusKb(pid, "RssAnon");
        const long fileKb = StatusKb(pid, "RssFile");
        std::set<long> views{FID_GATE};
        for (const char* visit : kVisits) {
            Control(visit);
            std::this_thread::sleep_for(kSettle);
            if (const long view = View(); view != 0)
                views.insert(view);
        }
        const long visitedKb = SettledRss(pid);
        Stop(pid);

        state.counters["empty_mb"] = static_cast<double>(emptyKb) / kKbPerMb;
        state.counters["start_mb"] = static_cast<double>(startKb) / kKbPerMb;
        state.counters["menu_mb"] = static_cast<double>(menuKb) / kKbPerMb;
        state.counters["anon_mb"] = static_cast<double>(anonKb) / kKbPerMb;
        state.counters["file_mb"] = static_cast<double>(fileKb) / kKbPerMb;
        state.counters["visited_mb"] = static_cast<double>(visitedKb) / kKbPerMb;
        state.counters["views"] = static_cast<double>(views.size());
        state.counters["vs_empty"] = static_cast<double>(menuKb) / static_cast<double>(emptyKb);
    }
}
BENCHMARK(BM_WrenResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
