// Start-up, headless, on a unit root holding the unit's pictures and sounds:
// - from exec to the first frame shown (the intro's first frame), against
//   an empty program linked with the same libraries, measured in the same
//   run, each start paired with a run of the empty program just before it
//   (the counter "vs_empty"), on all cores and on one core;
// - from exec to the first frame of the FM radio, which comes up when the
//   intro ends; the counter "after_intro_ms" leaves out the intro's own
//   timed length, so that what is left is what the unit adds to it; from
//   the unit's own log (its clock's ticks) the counters split that into the
//   start before the intro ("before_intro_ms"), the intro as it ran
//   ("intro_ms") and StartToRun to the frame ("start_to_frame_ms", which
//   holds the audio processor's and the micom's waits before the repaint).
// Wren announces the frame on its debug output ("--exit-after-frame[=VIEW]")
// and then closes; the time taken is the time to that line. A run that
// fails ends the benchmark with a failure: how the program ended and the
// end of its output.
#include "Source/base/ShellIds.h"
#include "Source/shell/Intro.h"
#include "tests/common/DrivenProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr char kFrameShown[] = "[Wren] first frame shown";

// Whether the text read so far holds the announcement; keeps only a tail
// long enough to find it across reads.
bool Announced(std::string& tail, const char* data, std::size_t size)
{
    tail.append(data, size);
    if (tail.find(kFrameShown) != std::string::npos)
        return true;
    if (tail.size() > sizeof kFrameShown)
        tail.erase(0, tail.size() - sizeof kFrameShown);
    return false;
}

// The tick of the first log line holding text ("... at [tick]"), or -1.
double TickOf(const std::string& log, const char* text)
{
    const std::size_t line = log.find(text);
    if (line == std::string::npos)
        return -1;
    const std::size_t at = log.find("at [", line);
    if (at == std::string::npos || at > log.find('\n', line))
        return -1;
    return std::strtod(log.c_str() + at + 4, nullptr);
}

// Why a run failed: the program, how it ended (or what it did not do) and
// the end of its debug output.
std::string Failure(const char* path, const std::string& what, const std::string& output)
{
    return std::string(path) + " " + what + "; the end of its output:\n" + driven::TailOf(output);
}

// Runs the program to its end; the seconds to the frame's announcement
// (to the end when announce is false), or a negative value when it could
// not start, never announced or failed (why in *failure when given). The
// debug output goes into log when one is given.
double RunOnce(const char* path, const char* argument, bool announce, std::string* log = nullptr,
               std::string* failure = nullptr)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    char* argv[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2); // the debug output
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        if (failure)
            *failure = std::string(path) + " did not start";
        return -1;
    }
    auto shown = std::chrono::steady_clock::time_point::min();
    std::string tail;
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
        if (announce && shown == std::chrono::steady_clock::time_point::min()
            && Announced(tail, buffer, static_cast<std::size_t>(got)))
            shown = std::chrono::steady_clock::now();
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool missed = announce && shown == std::chrono::steady_clock::time_point::min();
    if (failure && (!clean || missed))
        *failure = Failure(path, clean ? "never announced its frame" : driven::HowEnded(status), output);
    if (log)
        *log = std::move(output);
    if (!clean || missed)
        return -1;
    if (!announce)
        return std::chrono::duration<double>(end - start).count();
    return std::chrono::duration<double>(shown - start).count();
}

// A unit root for the runs with the unit's pictures and sounds, as the
// run command sets one up; the first run installs the unit's font there.
const std::string& Root()
{
    static const std::string root = [] {
        std::string path = (std::filesystem::temp_directory_path() / "wren-startup-bench-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        std::filesystem::copy(WREN_ASSETS_UNIT, path, std::filesystem::copy_options::recursive);
        setenv("WREN_ROOT", path.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        return path;
    }();
    return root;
}

// Keeps this process, and so the programs it starts, on one core while it
// lives.
class OneCore {
public:
    OneCore()
    {
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof m_saved, &m_saved); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t m_saved;
};

// The mean in ms over the iterations, as the counter "ms"; each timed
// run's seconds and debug output go into runs when given. With a reference
// program, each run is paired with a run of the reference just before it,
// so that a change of the machine's load during the benchmark weighs on
// both alike: the reference's mean in ms goes into *referenceMs.
double Measure(benchmark::State& state, const char* path, const char* argument, bool announce,
               std::vector<std::pair<double, std::string>>* runs = nullptr, const char* reference = nullptr,
               double* referenceMs = nullptr)
{
    Root();
    RunOnce(path, argument, announce); // warm the page cache and the unit root
    if (reference)
        RunOnce(reference, nullptr, false);
    double total = 0;
    double referenceTotal = 0;
    for (auto _ : state) {
        std::string failure;
        const double referenceSeconds = reference ? RunOnce(reference, nullptr, false, nullptr, &failure) : 0;
        std::string log;
        const double seconds
            = referenceSeconds < 0 ? -1 : RunOnce(path, argument, announce, runs ? &log : nullptr, &failure);
        if (seconds < 0) {
            // A failed start fails the program (a benchmark's error alone
            // would leave the suite's brief run passing).
            std::fprintf(stderr, "the program did not run cleanly: %s\n", failure.c_str());
            std::exit(EXIT_FAILURE);
        }
        state.SetIterationTime(seconds);
        total += seconds;
        referenceTotal += referenceSeconds;
        if (runs)
            runs->emplace_back(seconds, std::move(log));
    }
    const auto count = static_cast<double>(state.iterations());
    const double ms = total * 1000 / count;
    state.counters["ms"] = ms;
    if (referenceMs)
        *referenceMs = referenceTotal * 1000 / count;
    return ms;
}

void BM_EmptyProgram(benchmark::State& state)
{
    Measure(state, WREN_EMPTY_EXE, nullptr, false);
}
BENCHMARK(BM_EmptyProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The start against the empty program, their runs taken in turn; the
// counter "empty_ms" is the empty program's mean over its paired runs.
void MeasureAgainstEmpty(benchmark::State& state)
{
    double emptyMs = 0;
    const double ms = Measure(state, WREN_EXE, "--exit-after-frame", true, nullptr, WREN_EMPTY_EXE, &emptyMs);
    state.counters["empty_ms"] = emptyMs;
    if (emptyMs > 0)
        state.counters["vs_empty"] = ms / emptyMs;
}

void BM_WrenToFirstFrame(benchmark::State& state)
{
    MeasureAgainstEmpty(state);
}
BENCHMARK(BM_WrenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_EmptyProgramOneCore(benchmark::State& state)
{
    OneCore one;
    Measure(state, WREN_EMPTY_EXE, nullptr, false);
}
BENCHMARK(BM_EmptyProgramOneCore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_WrenToFirstFrameOneCore(benchmark::State& state)
{
    OneCore one;
    MeasureAgainstEmpty(state);
}
BENCHMARK(BM_WrenToFirstFrameOneCore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_WrenToRadioFrame(benchmark::State& state)
{
    std::string argument("--exit-after-frame=");
    argument += std::to_string(FID_FM);
    std::vector<std::pair<double, std::string>> runs;
    const double ms = Measure(state, WREN_EXE, argument.c_str(), true, &runs);
    state.counters["after_intro_ms"] = ms - CIntro::TimedLengthMs();
    double before = 0;
    double intro = 0;
    double start = 0;
    for (const auto& [seconds, log] : runs) {
        const double introTick = TickOf(log, "RunIntro : run");
        const double endTick = TickOf(log, "EndIntro() : call StartToRun()");
        const double frameTick = TickOf(log, "first frame shown");
        if (introTick < 0 || endTick < 0 || frameTick < 0)
            return; // a log without the start's lines: no split
        before += seconds * 1000 - (frameTick - introTick);
        intro += endTick - introTick;
        start += frameTick - endTick;
    }
    if (runs.empty())
        return;
    const auto count = static_cast<double>(runs.size());
    state.counters["before_intro_ms"] = before / count;
    state.counters["intro_ms"] = intro / count;
    state.counters["start_to_frame_ms"] = start / count;
}
BENCHMARK(BM_WrenToRadioFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
