// A list of 10,000 songs fetched to its end from the board's iPod on
// "COM2:": through the iPod bridge (navigation, pages of 4 asked and
// taken into the browse tree, the worker's idle polls) against its
// reference, the same 2,500 page requests and their records exchanged on
// the bare link. Reads take what is there and the mode entry's pauses pass
// at once (the manual clock), so the difference is the bridge's own work.
#include "BriefSize.h"
#include "IpodBench.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "platform/base/Clock.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/media/Ipod.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The brief run's list is a tenth as long: every page's path, not the
// amount the figures need.
const int kSongs = WrenBenchSize(10000, 1000);
constexpr int kPage = devices::XxiPodBridge::kPageSize;

struct Board {
    Board()
    {
        static const sim::IpodLibrary library = NumberedSongs(kSongs);
        ipod->Attach(library);
        clock.SetSleepAdvances(true);
    }
    platform::ManualClock clock;
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
};

void BM_IpodSongsThroughBridge(benchmark::State& state)
{
    Board board;
    BenchIpodUnit unit;
    IxFinalThread<devices::XxiPodBridge> bridge(nullptr, u"COM2:", TRUE, unit, std::make_shared<devices::IpodDevice>(),
                                                3);
    bridge.RunOwnPasses();
    bridge.SetReadTimeouts(-2, 0);
    bridge.Initialize(0, 0);
    for (int i = 0; i < 1000 && !bridge.Idle(); ++i)
        bridge.Execute();
    for (auto _ : state) {
        std::unique_ptr<CDataNode> root(bridge.GetRoot());
        CDataNode* songs = root->ChildAt(4);
        while (songs->GetTotalCount() < 0 || songs->GetItemCount() < songs->GetTotalCount()) {
            bridge.Request(songs, 0);
            for (int i = 0; i < 100 && !bridge.PageReported(); ++i)
                bridge.Execute();
            if (!bridge.TakeRequest(nullptr)) {
                state.SkipWithError("a page did not come");
                break;
            }
        }
        if (songs->GetItemCount() != kSongs)
            state.SkipWithError("the list did not fill");
    }
    bridge.Cleanup(0, 0);
    state.SetItemsProcessed(state.iterations() * kSongs);
}

// Reference: the same page requests and records on the bare link.
void BM_IpodSongsBareLink(benchmark::State& state)
{
    Board board;
    const std::shared_ptr<devices::XxExDeviceiPod> link = devices::XxExDeviceiPod::GetInstance();
    if (!link || !link->Open(u"COM2:") || !link->SetTimeouts(-2, 0) || !link->EnterExtendedMode()) {
        state.SkipWithError("the link did not open");
    } else {
        link->Send(devices::IpodCommand::ResetDbSelectionHierarchy, 1);
        link->Receive();
        link->ClearReceive();
        for (auto _ : state) {
            int records = 0;
            for (int start = 0; start < kSongs; start += kPage) {
                link->Send(devices::IpodCommand::RetrieveCategorizedDbRecords, 5, start, kPage);
                for (int got = 0, reads = 0; got < kPage && reads < 8; ++reads) {
                    link->Receive();
                    std::size_t remaining = 0;
                    devices::IpodReplyRecord record;
                    while (link->ParseFrame(&remaining, &record) == devices::IpodParse::Frame)
                        ++got, ++records;
                }
            }
            if (records != kSongs)
                state.SkipWithError("the records did not come");
        }
    }
    if (link)
        link->Close();
    state.SetItemsProcessed(state.iterations() * kSongs);
}

} // namespace

BENCHMARK(BM_IpodSongsBareLink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IpodSongsThroughBridge)->Unit(benchmark::kMillisecond);
