// The rear zone's iPod beside the front zone's: the rear's films bridge
// fetching the first page of its list, and stepping to the next film, each
// timed alone and then while the front's songs bridge fetches a list of
// 2,000 songs page after page on the same link, in the same run, against
// the board's iPod on "COM2:" on the real clock. Both bridges run on their
// own workers, as in the unit. The figures are each command's mean and
// median time alone and beside the front's browse, and their ratios (the
// goal: at most 1.5).
#include "BriefRun.h"
#include "BriefSize.h"
#include "IpodBench.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/media/Ipod.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits, a millisecond at a time, until done() holds or the limit passes.
template <class Done> bool Await(Done done)
{
    const auto end = Clock::now() + kBenchWaitLimit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The board's iPod with the songs and eight films of 60 s, and both zones'
// bridges set up on it.
struct Zones {
    explicit Zones(int songs)
    {
        sim::IpodLibrary library = NumberedSongs(songs);
        for (int i = 0; i < 8; ++i) {
            sim::IpodTrack film;
            film.path = "film" + std::to_string(i) + ".mp4";
            film.title = "Film " + std::to_string(i);
            film.lengthMs = 60000;
            film.video = true;
            library.tracks.push_back(film);
        }
        ipod->Attach(library);
    }
    ~Zones()
    {
        films.Cleanup(0, 0);
        songs.Cleanup(0, 0);
    }
    bool On()
    {
        songs.Activate(TRUE);
        if (!songs.Initialize(0, 0) || !Await([&] { return connector.ModeEntered() == 1 && songs.Idle(); }))
            return false;
        films.Activate(TRUE);
        return Await([&] { return films.Idle(); });
    }
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
    BenchIpodUnit unit;
    devices::IpodConnector connector;
    IxFinalThread<devices::XxiPodBridge> songs{nullptr, u"COM2:", TRUE, unit, connector.Hold(), 3};
    IxFinalThread<devices::XxiPodBridge> films{nullptr, u"COM2:", FALSE, unit, connector.Hold(), 3};
};

// The front's browse: its song list fetched page after page, again and
// again, until stopped.
class FrontBrowse {
public:
    explicit FrontBrowse(devices::XxiPodBridge& songs) : m_thread([this, &songs] { Run(songs); }) {}
    ~FrontBrowse()
    {
        m_stop = true;
        m_thread.join();
    }
    int Pages() const { return m_pages; }

private:
    void Run(devices::XxiPodBridge& songs)
    {
        while (!m_stop) {
            std::unique_ptr<CDataNode> root(songs.GetRoot());
            CDataNode* list = root->ChildAt(4);
            while (!m_stop && (list->GetTotalCount() < 0 || list->GetItemCount() < list->GetTotalCount())) {
                songs.Request(list, 0);
                if (!Await([&] { return m_stop || songs.PageReported(); }) || m_stop || !songs.TakeRequest(nullptr))
                    break;
                ++m_pages;
            }
        }
    }
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pages{0};
    std::thread m_thread;
};

// The times of command() over the rounds, in ms; empty when one failed.
// A driver's touch comes at any moment of the other zone's browse: each
// round begins after a pause of its own (0 to 4 ms), the same alone.
std::vector<double> TimesMs(int rounds, const std::function<bool()>& command)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(i * 2654435761u % 5000));
        const auto begun = Clock::now();
        if (!command())
            return {};
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
    }
    return times;
}

double Mean(const std::vector<double>& times)
{
    return times.empty() ? -1 : std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
}

// The middle time: what a driver waits most often, a pause of the machine's
// scheduler in a few rounds aside.
double Median(std::vector<double> times)
{
    if (times.empty())
        return -1;
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

// Times command() alone and beside the front's browse, in the same run,
// the rounds each.
void AloneAndBeside(benchmark::State& state, int rounds, const std::function<bool(Zones&)>& prepare,
                    const std::function<bool(Zones&)>& command)
{
    Zones zones(WrenBenchSize(2000, 40));
    if (!zones.On() || !prepare(zones)) {
        state.SkipWithError("the iPod did not connect");
        return;
    }
    std::vector<double> alone, beside;
    int pages = 0;
    for (auto _ : state) {
        alone = TimesMs(rounds, [&] { return command(zones); });
        FrontBrowse browse(zones.songs);
        // The front's browse is under way before the first command.
        if (!Await([&] { return browse.Pages() > 0; })) {
            state.SkipWithError("the front's pages did not come");
            break;
        }
        beside = TimesMs(rounds, [&] { return command(zones); });
        pages = browse.Pages();
    }
    if (alone.empty() || beside.empty() || zones.films.LastError() != 0 || zones.songs.LastError() != 0) {
        state.SkipWithError("a command was given up");
        return;
    }
    state.counters["alone_ms"] = Mean(alone);
    state.counters["beside_ms"] = Mean(beside);
    state.counters["ratio"] = Mean(beside) / Mean(alone);
    state.counters["alone_median_ms"] = Median(alone);
    state.counters["beside_median_ms"] = Median(beside);
    state.counters["median_ratio"] = Median(beside) / Median(alone);
    state.counters["front_pages"] = pages;
}

// The rear's first page of its films, from a new list (walked to from the
// top, as after the front moved the iPod's selection).
void BM_IpodRearPageBesideTheFrontsBrowse(benchmark::State& state)
{
    // 200 rounds of a page of 3 ms: a pause of the machine's scheduler in a
    // few of them weighs little in the mean.
    AloneAndBeside(
        state, WrenBenchSize(200, 2), [](Zones&) { return true; },
        [](Zones& zones) {
            std::unique_ptr<CDataNode> root(zones.films.GetRoot());
            return zones.films.Request(root->FirstChild(), 0) == 1
                && Await([&] { return zones.films.PageReported() || zones.films.LastError() != 0; })
                && zones.films.TakeRequest(nullptr) != nullptr;
        });
}

// The rear's step to the next film while its films play.
void BM_IpodRearStepBesideTheFrontsBrowse(benchmark::State& state)
{
    static std::unique_ptr<CDataNode> root;
    AloneAndBeside(
        state, WrenBenchSize(40, 2),
        [](Zones& zones) {
            root.reset(zones.films.GetRoot());
            CDataNode* list = root->FirstChild();
            return zones.films.Request(list, 0) == 1 && Await([&] { return zones.films.PageReported(); })
                && zones.films.TakeRequest(nullptr) && zones.films.Play(list, 0, 0) == 1
                && Await([&] { return zones.films.Idle() || zones.films.LastError() != 0; });
        },
        [](Zones& zones) {
            return Await([&] {
                       return zones.films.LastError() != 0
                           || zones.films.SetOperation(static_cast<int>(devices::IpodOperation::Next), 0) == -1;
                   })
                && Await([&] { return zones.films.Idle() || zones.films.LastError() != 0; })
                && zones.films.LastError() == 0;
        });
    root.reset();
}

} // namespace

BENCHMARK(BM_IpodRearPageBesideTheFrontsBrowse)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IpodRearStepBesideTheFrontsBrowse)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
