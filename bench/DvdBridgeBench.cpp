// An operation of the DVD model on the user-interface thread to its frame
// at the deck: the pause stored in the bridge's main lane, the worker woken,
// its round writing 0x08 0x21 to the driver; against a direct WriteFile of
// the same frame to the same driver, in the same run. The goal: the wake-up
// adds at most 1 ms (median).
#include "Source/devices/dvd/DvdBridge.h"

#include "Lib_cpp/core/Thread.h"
#include "platform/io/Device.h"
#include "platform/io/Io.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

const std::vector<BYTE> kPause{0xE1, 0x03, 0x08, 0x21, 0x29};

// A driver that takes every frame and counts them; it sends nothing.
class CountingDeck : public platform::Device {
public:
    bool Open(DWORD, DWORD) override { return true; }
    BOOL IoControl(DWORD, const BYTE*, DWORD, BYTE*, DWORD, DWORD* returned) override
    {
        if (returned)
            *returned = 0;
        return TRUE;
    }
    BOOL Read(BYTE*, DWORD, DWORD* read) override
    {
        *read = 0;
        return TRUE;
    }
    BOOL Write(const BYTE*, DWORD size, DWORD* written) override
    {
        *written = size;
        writes.fetch_add(1);
        return TRUE;
    }
    void Close() override {}

    std::atomic<int> writes{0};
};

void BM_DvdOperationToTheDeck(benchmark::State& state)
{
    auto deck = std::make_shared<CountingDeck>();
    platform::RegisterDevice(u"DVD1:", deck);
    {
        IxFinalThread<devices::IxDVDBridge> bridge(nullptr);
        for (auto _ : state) {
            const int before = deck->writes.load();
            bridge.Pause();
            while (deck->writes.load() == before) {}
            state.PauseTiming();
            bridge.Stop(); // the lane no longer waits for the deck's answer
            state.ResumeTiming();
        }
    }
    platform::UnregisterDevice(u"DVD1:");
}
BENCHMARK(BM_DvdOperationToTheDeck)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DvdFrameWrittenDirectly(benchmark::State& state)
{
    auto deck = std::make_shared<CountingDeck>();
    platform::RegisterDevice(u"DVD1:", deck);
    HANDLE driver = CreateFileW(u"DVD1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    for (auto _ : state) {
        DWORD written = 0;
        WriteFile(driver, kPause.data(), static_cast<DWORD>(kPause.size()), &written, nullptr);
        benchmark::DoNotOptimize(written);
    }
    CloseHandle(driver);
    platform::UnregisterDevice(u"DVD1:");
}
BENCHMARK(BM_DvdFrameWrittenDirectly)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
