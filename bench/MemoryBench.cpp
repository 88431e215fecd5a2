// Resident memory of a running Wren, headless, on a unit root holding the
// unit's pictures and sounds, against an empty program linked the same way
// (its VmRSS, measured in the same run):
// - "start_mb": VmRSS once the unit answers on its console after the start
//   (the intro or the first source shown) and the memory has settled;
// - "menu_mb": VmRSS once the 3D menu shows and the memory has settled;
// - "anon_mb" / "file_mb": the menu's figure split into private memory and
//   mapped files (the program and its libraries);
// - "visited_mb": VmRSS after the tour of every screen (ScreenTour.h: a
//   card of songs, a movie and photos in with the navigation program, a
//   phone paired, then every button of the menu, the screens' pages, the
//   savers, the camera, the map, the unit off and on), once the unit has
//   given back what the screens left, with its split "visited_anon_mb" /
//   "visited_file_mb";
// - "peak_mb": the most the unit held resident at any moment of the run
//   (VmHWM), and "peak_stop_mb" the most at one of the tour's stops;
// - "views": how many distinct views the unit showed on the way;
// - then 50 quick changes of source through the source chooser, and the unit
//   left alone on FM for WREN_MEMORY_IDLE_MINUTES minutes (30 unless set;
//   none in the brief run), VmRSS read every half minute: "idle_start_mb"
//   once the last change has settled, "idle_end_mb" at the end and
//   "idle_spread_mb" between the least and the most read on the way.
// The goal: at most 48 MB at the peak with every screen shown, 40 MB after;
// left alone, flat within 5 MB.
// WREN_MEMORY_TRACE=FILE writes the growth visit by visit and the unit's
// memory maps at the menu and at the end; WREN_MEMORY_SHOTS=FOLDER keeps a
// screenshot of each visit (NN.png, in the tour's order). A unit that ends
// on the way stops the run at once with a failure: how it ended and the end
// of its output.
#include "ScreenTour.h"
#include "UnitRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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
constexpr auto kUnitSettle = std::chrono::seconds(3);

// After the tour: the quick changes of source, and the step between two
// readings while the unit is left alone.
const int kQuickChanges = WrenBenchSize(50, 0);
constexpr auto kIdleStep = std::chrono::seconds(30);
// The source chooser's buttons: FM, DMB, video, DVD and Bluetooth on its
// top row, AM, DAB, audio, iPod and AUX below.
constexpr std::array<int, 5> kChooserX{130, 265, 400, 535, 670};
constexpr std::array<int, 2> kChooserY{172, 308};
constexpr int kChooserButtons = 10;
constexpr int kChooserFm = 0;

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

// The minutes the unit is left alone after the tour.
int IdleMinutes()
{
    if (WrenBenchBrief())
        return 0;
    const char* value = std::getenv("WREN_MEMORY_IDLE_MINUTES");
    return value ? std::max(0, std::atoi(value)) : 30;
}

// The source chooser opened with the mode key (again when the unit let
// the key go), and its button touched.
void Choose(screentour::Tourist& tourist, int button)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        Control("key sw-mode");
        if (tourist.WaitFor(FID_MODEPOPUP, screentour::kArrival))
            break;
    }
    Control("tap " + std::to_string(kChooserX.at(button % 5)) + " " + std::to_string(kChooserY.at(button / 5)));
}

// VmRSS while the unit is left alone: the first reading once the last
// change of source has settled, then one every kIdleStep.
struct Idle {
    std::vector<long> kb;
    long Spread() const { return *std::max_element(kb.begin(), kb.end()) - *std::min_element(kb.begin(), kb.end()); }
};

// Quick changes of source through the chooser, FM chosen last, then the
// unit left alone for the minutes.
Idle LeftAlone(screentour::Tourist& tourist, pid_t pid, int minutes)
{
    for (int change = 0; change < kQuickChanges; ++change)
        Choose(tourist, change % kChooserButtons);
    Choose(tourist, kChooserFm);
    tourist.WaitFor(FID_FM, screentour::kArrival);
    if (!WrenBenchBrief())
        std::this_thread::sleep_for(kUnitSettle);
    Idle idle;
    idle.kb.push_back(SettledRss(pid));
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(minutes);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(kIdleStep);
        idle.kb.push_back(StatusKb(pid, "VmRSS"));
    }
    return idle;
}

// The per-visit table and the unit's memory maps, when WREN_MEMORY_TRACE
// names a file: one line per visit (its name, the view it waited for,
// whether it showed, VmRSS and RssAnon in kB and the growth since the
// previous visit; then one line per reading while the unit is left
// alone, named by its minute), then /proc/PID/smaps of the unit at the menu
// and at the end beside it (FILE.menu.smaps, FILE.smaps).
void Trace(const char* path, long menuKb, const std::vector<screentour::Stop>& stops, const Idle& idle)
{
    std::ofstream out(path);
    out << "visit\tview\tshown\trss_kb\tanon_kb\tdelta_kb\n";
    out << "menu\t" << FID_GATE << "\tyes\t" << menuKb << "\t-\t-\n";
    long before = menuKb;
    for (const screentour::Stop& stop : stops) {
        out << stop.visit->name << '\t' << stop.visit->view << '\t' << (stop.arrived ? "yes" : "no") << '\t'
            << stop.rssKb << '\t' << stop.anonKb << '\t' << stop.rssKb - before << '\n';
        before = stop.rssKb;
    }
    for (std::size_t reading = 0; reading < idle.kb.size(); ++reading) {
        const auto minute = std::chrono::duration<double, std::ratio<60>>(kIdleStep * reading).count();
        out << "idle " << minute << " min\t-\t-\t" << idle.kb[reading] << "\t-\t" << idle.kb[reading] - before << '\n';
        before = idle.kb[reading];
    }
}

void CopyMaps(pid_t pid, const std::string& path)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream(path) << in.rdbuf();
}

// One run: the figures in the state's counters; false (the error given)
// when the unit did not start or did not come to its menu.
bool MeasureResidentMemory(benchmark::State& state)
{
    const long emptyKb = EmptyKb();
    Unit unit;
    const pid_t pid = unit.Pid();
    if (!unit.Started() || emptyKb <= 0) {
        state.SkipWithError("the programs did not start");
        return false;
    }
    screentour::Tourist tourist(pid);
    const long startKb = tourist.WaitFor(0, kMenuTimeout) ? SettledRss(pid) : -1;
    if (startKb <= 0 || !MenuShown()) {
        state.SkipWithError("the unit did not answer or the menu did not show");
        return false;
    }
    const long menuKb = SettledRss(pid);
    const long anonKb = StatusKb(pid, "RssAnon");
    const long fileKb = StatusKb(pid, "RssFile");
    tourist.Look();
    const char* trace = std::getenv("WREN_MEMORY_TRACE");
    if (trace)
        CopyMaps(pid, std::string(trace) + ".menu.smaps");
    Control("card insert sd1 " + screentour::MakeCard() + " --navi");
    Control("phone pair Galaxy");
    const std::vector<screentour::Stop> stops = tourist.Round(std::getenv("WREN_MEMORY_SHOTS"));
    // The unit gives back what the screens left 2 s after its last
    // change of screen (for the figures: not in the brief run).
    if (!WrenBenchBrief())
        std::this_thread::sleep_for(kUnitSettle);
    const long visitedKb = SettledRss(pid);
    const long visitedAnonKb = StatusKb(pid, "RssAnon");
    const long visitedFileKb = StatusKb(pid, "RssFile");
    const long peakKb = StatusKb(pid, "VmHWM");
    long peakStopKb = menuKb;
    for (const screentour::Stop& stop : stops)
        peakStopKb = std::max(peakStopKb, stop.rssKb);
    const Idle idle = LeftAlone(tourist, pid, IdleMinutes());
    if (trace) {
        Trace(trace, menuKb, stops, idle);
        CopyMaps(pid, std::string(trace) + ".smaps");
    }
    unit.Stop();

    state.counters["empty_mb"] = static_cast<double>(emptyKb) / kKbPerMb;
    state.counters["start_mb"] = static_cast<double>(startKb) / kKbPerMb;
    state.counters["menu_mb"] = static_cast<double>(menuKb) / kKbPerMb;
    state.counters["anon_mb"] = static_cast<double>(anonKb) / kKbPerMb;
    state.counters["file_mb"] = static_cast<double>(fileKb) / kKbPerMb;
    state.counters["visited_mb"] = static_cast<double>(visitedKb) / kKbPerMb;
    state.counters["visited_anon_mb"] = static_cast<double>(visitedAnonKb) / kKbPerMb;
    state.counters["visited_file_mb"] = static_cast<double>(visitedFileKb) / kKbPerMb;
    state.counters["peak_mb"] = static_cast<double>(peakKb) / kKbPerMb;
    state.counters["peak_stop_mb"] = static_cast<double>(peakStopKb) / kKbPerMb;
    state.counters["views"] = static_cast<double>(tourist.views.size());
    state.counters["idle_start_mb"] = static_cast<double>(idle.kb.front()) / kKbPerMb;
    state.counters["idle_end_mb"] = static_cast<double>(idle.kb.back()) / kKbPerMb;
    state.counters["idle_spread_mb"] = static_cast<double>(idle.Spread()) / kKbPerMb;
    state.counters["vs_empty"] = static_cast<double>(menuKb) / static_cast<double>(emptyKb);
    return true;
}

void BM_WrenResidentMemory(benchmark::State& state)
{
    Root();
    for (auto _ : state) {
        if (!MeasureOrFail([&] { return MeasureResidentMemory(state); }))
            return;
    }
}
BENCHMARK(BM_WrenResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
