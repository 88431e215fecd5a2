// A large iPod's song list as the unit loads it before its first song: the
// songs asked in pages of 4 from the board's iPod on "COM2:" at the link's
// own read time-outs (1 ms a byte of a 128-byte read, so a read that finds
// nothing ends after 128 ms), on the real clock. Through the iPod bridge and
// its own worker (each page asked for by another thread, as the model asks
// after taking the page before, while the worker polls the idle link), for
// 2,000 and 10,000 songs; against its reference, the same page requests
// and records on the bare link, whose reads end as the bridge's do: what
// the pages cost whatever the bridge does. The figure of each is the time
// per song; the bridge's should stay close to its reference.
#include "BriefSize.h"
#include "IpodBench.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/media/Ipod.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kPage = devices::XxiPodBridge::kPageSize;

// The brief run's lists are short: every path once, no figure.
int Songs(int full)
{
    return WrenBenchSize(full, 12);
}

const sim::IpodLibrary& Library(int songs)
{
    static std::map<int, sim::IpodLibrary> libraries;
    sim::IpodLibrary& library = libraries[songs];
    if (library.tracks.empty())
        library = NumberedSongs(songs);
    return library;
}

struct Board {
    explicit Board(int songs) { ipod->Attach(Library(songs)); }
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
};

// Waits, a millisecond at a time, until done() holds or the limit passes.
template <class Done> bool Await(Done done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The songs per iteration, and the time each song took.
void Figures(benchmark::State& state, int songs, std::chrono::steady_clock::duration took)
{
    state.SetItemsProcessed(state.iterations() * songs);
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    if (state.iterations() > 0 && songs > 0)
        state.counters["ms_per_song"] = ms / static_cast<double>(state.iterations() * songs);
}

void BM_IpodSongsThroughTheBridge(benchmark::State& state)
{
    const int songs = Songs(static_cast<int>(state.range(0)));
    Board board(songs);
    BenchIpodUnit unit;
    IxFinalThread<devices::XxiPodBridge> bridge(nullptr, u"COM2:", TRUE, unit, std::make_shared<devices::IpodDevice>(),
                                                3);
    bridge.Initialize(0, 0);
    if (!Await([&] { return bridge.Idle(); }, kBenchWaitLimit)) {
        state.SkipWithError("the iPod did not connect");
        bridge.Cleanup(0, 0);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::unique_ptr<CDataNode> root(bridge.GetRoot());
        CDataNode* list = root->ChildAt(4);
        while (list->GetTotalCount() < 0 || list->GetItemCount() < list->GetTotalCount()) {
            bridge.Request(list, 0);
            if (!Await([&] { return bridge.PageReported(); }, kBenchWaitLimit) || !bridge.TakeRequest(nullptr)) {
                state.SkipWithError("a page did not come");
                break;
            }
        }
        if (list->GetItemCount() != songs)
            state.SkipWithError("the list did not fill");
    }
    const auto took = std::chrono::steady_clock::now() - start;
    bridge.Cleanup(0, 0);
    Figures(state, songs, took);
}

// Reference: the same page requests and records on the bare link, each
// page's records read until a read finds nothing, as the bridge reads.
void BM_IpodSongsOnTheBareLink(benchmark::State& state)
{
    const int songs = Songs(static_cast<int>(state.range(0)));
    Board board(songs);
    std::chrono::steady_clock::duration took{};
    const std::shared_ptr<devices::XxExDeviceiPod> link = devices::XxExDeviceiPod::GetInstance();
    if (!link || !link->Open(u"COM2:") || !link->EnterExtendedMode()) {
        state.SkipWithError("the link did not open");
    } else {
        link->Send(devices::IpodCommand::ResetDbSelectionHierarchy, 1);
        link->Receive();
        link->ClearReceive();
        const auto begun = std::chrono::steady_clock::now();
        for (auto _ : state) {
            int records = 0;
            for (int start = 0; start < songs; start += kPage) {
                link->Send(devices::IpodCommand::RetrieveCategorizedDbRecords, 5, start, kPage);
                for (int got = 0, reads = 0; got < kPage && start + got < songs && reads < 8; ++reads) {
                    link->Receive();
                    std::size_t remaining = 0;
                    devices::IpodReplyRecord record;
                    while (link->ParseFrame(&remaining, &record) == devices::IpodParse::Frame)
                        ++got, ++records;
                }
            }
            if (records != songs)
                state.SkipWithError("the records did not come");
        }
        took = std::chrono::steady_clock::now() - begun;
    }
    if (link)
        link->Close();
    Figures(state, songs, took);
}

} // namespace

BENCHMARK(BM_IpodSongsOnTheBareLink)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IpodSongsThroughTheBridge)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
