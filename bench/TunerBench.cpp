// A radio tune: the user-interface thread's SetFreq on the simulated micom
// until its Tuned report has been taken from the main window's queue,
// against its reference, one round trip of an empty control call on the
// same driver. The clock is the manual one with sleeps advancing it, so
// the tuner's settle time (50 ms) is counted as the clock's, not as waiting.
#include "Source/devices/tuner/RadioBridgeDevice.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Window.h"
#include "platform/base/Clock.h"
#include "platform/io/Io.h"
#include "platform/io/MicomDriver.h"
#include "platform/ui/Window.h"
#include "sim/micom/Micom.h"

#include <benchmark/benchmark.h>

namespace {

constexpr WORD kTunerListener = 81;
long g_tuned = 0;

class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(u"TunerBench") {}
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
        wc.lpszClassName = u"TunerBench";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"TunerBench", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }();
    return hwnd;
}

void BM_Tune(benchmark::State& state)
{
    platform::ManualClock clock;
    clock.SetSleepAdvances(true);
    BenchApp app;
    app.SetMainWindow(MainWindow());
    auto micom = sim::CMicom::Install();
    micom->Tuner().SetStations(true, {{8910, 60, true, 0, {}}, {9510, 40, false, 0, {}}});
    auto* target = new IxNotifyTarget(kTunerListener);
    {
        IxFinalThread<devices::XxRadioBridgeDevice> bridge(true, 0, target);
        bridge.Initialize(0);
        bridge.Activate(true, 0);
        int frequency = 8910;
        for (auto _ : state) {
            const long before = g_tuned;
            bridge.SetFreq(frequency);
            MSG msg;
            while (g_tuned == before && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            if (g_tuned == before)
                state.SkipWithError("no Tuned report");
            frequency = frequency == 8910 ? 9510 : 8910;
        }
        bridge.Cleanup();
    }
    target->Release();
}
BENCHMARK(BM_Tune);

// Reference: one empty control call to the micom and back.
void BM_EmptyDeviceIoControl(benchmark::State& state)
{
    auto micom = sim::CMicom::Install();
    HANDLE device = CreateFileW(u"NEC1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    for (auto _ : state) {
        DWORD returned = 0;
        benchmark::DoNotOptimize(
            DeviceIoControl(device, static_cast<DWORD>(MicomIoctl::Alive), nullptr, 0, nullptr, 0, &returned, nullptr));
    }
    CloseHandle(device);
}
BENCHMARK(BM_EmptyDeviceIoControl);

} // namespace
