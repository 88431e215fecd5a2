// A DMB tune: the user-interface thread's SetFreq on the board's module
// until its Tuned report has been taken from the main window's queue,
// against its reference, one bare status exchange on the same link (the
// request written, the reply read and taken).
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/ExDeviceDMB.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Window.h"
#include "platform/base/Clock.h"
#include "platform/io/Serial.h"
#include "platform/ui/Window.h"
#include "sim/media/DmbModule.h"
#include "sim/media/DmbRunTime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr WORD kTunerListener = 81;
long g_tuned = 0;

class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(u"DmbTuneBench") {}
    HWND InitInstance() override { return nullptr; }
};

LRESULT ReportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_uIxNotifyAction && HIWORD(wParam) == static_cast<WORD>(devices::TunerReport::Tuned))
        ++g_tuned;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MainWindow()
{
    static HWND hwnd = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ReportProc;
        wc.lpszClassName = u"DmbTuneBench";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"DmbTuneBench", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }();
    return hwnd;
}

// The module on "COM1:" for the program (the link keeps its port open),
// with two television services on air.
struct Module {
    Module()
    {
        std::string error;
        runTime->LoadBroadcasts("region Seoul\nensemble 12\ntv 1 60 KBS1\nensemble 0\ntv 5 50 MBC\n", &error);
        platform::RegisterSerialPeer(u"COM1:", runTime);
    }
    std::shared_ptr<sim::CDmbRunTime> runTime = std::make_shared<sim::CDmbRunTime>(nullptr, std::string());
};

Module& TheModule()
{
    static Module* module = new Module;
    return *module;
}

void BM_DmbTune(benchmark::State& state)
{
    TheModule();
    BenchApp app;
    app.SetMainWindow(MainWindow());
    auto* target = new IxNotifyTarget(kTunerListener);
    {
        IxFinalThread<devices::XxDMBBridgeDevice> bridge(true, 1, target, 3, std::make_shared<devices::DmbFamily>());
        bridge.Initialize(0);
        // The stores go with the link's last user: filled while it is held.
        devices::DmbChannelRecord kbs;
        kbs.frequencyIndex = 12;
        kbs.subChannel = 1;
        kbs.SetName(u"KBS1");
        devices::DmbChannelRecord mbc;
        mbc.index = 1;
        mbc.subChannel = 5;
        mbc.SetName(u"MBC");
        devices::ChannelStore(true) = {kbs, mbc};
        int channel = 0;
        for (auto _ : state) {
            const long before = g_tuned;
            if (bridge.SetFreq(channel, 0, 0, 0, 0, 0) != devices::TunerResult::Done)
                state.SkipWithError("tune refused");
            MSG msg;
            while (g_tuned == before && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            if (g_tuned == before)
                state.SkipWithError("no Tuned report");
            channel = 1 - channel;
        }
        bridge.Cleanup();
    }
    target->Release();
}
BENCHMARK(BM_DmbTune);

// Reference: one status request and its reply on the same link.
void BM_DmbStatusExchange(benchmark::State& state)
{
    TheModule();
    devices::XxExDeviceDMB* link = devices::AcquireDmbLink();
    for (auto _ : state) {
        int signal = 0;
        int second = 0;
        if (link->ReadStatus(&signal, &second) != devices::DMBR_DONE)
            state.SkipWithError("no status");
        benchmark::DoNotOptimize(signal);
    }
    devices::ReleaseDmbLink();
}
BENCHMARK(BM_DmbStatusExchange);

} // namespace
