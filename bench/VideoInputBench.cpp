// The AUX input's signal to the screens: from the main window's forwarded
// board notice ("aux on") to the AUX model's video-visible notification
// (35) heard by a listener, through the video bridge, its reports and the
// graph's bring-up on a capture port that answers at once; against an empty
// kernel action's round trip (posted, pumped, heard) in the same run.
// Counters: "ref_us" the reference, "ratio" ours over it.
#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/VideoInModel.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/media/CapturePort.h"
#include "platform/ui/Window.h"
#include "platform/unit/Unit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A port whose every step succeeds at once.
struct QuietPort : platform::media::CapturePort {
    // Every step of the graph succeeds at once with no work; only Grab reports failure, handing
    // out no frame.
    struct Graph : platform::media::CaptureGraph {
        bool AddCaptureFilter() override { return true; }
        bool AddRenderer() override { return true; }
        // All three renderer values come back as zero.
        bool RendererSetting(DWORD values[3]) override
        {
            values[0] = values[1] = values[2] = 0;
            return true;
        }
        bool SetRendererSetting(const DWORD[3]) override { return true; }
        bool SetUpRenderer(DWORD) override { return true; }
        void RemoveFilters() override {}
        bool Connect() override { return true; }
        bool Disconnect() override { return true; }
        bool ResetFormat(DWORD) override { return true; }
        bool SetFormat(int, int, int) override { return true; }
        bool SetRegion(platform::media::RegionMode, const RECT&) override { return true; }
        bool SetPlane(bool) override { return true; }
        bool Run() override { return true; }
        bool Stop() override { return true; }
        bool Grab(platform::media::CapturedFrame&, DWORD) override { return false; }
    };
    // Each call hands out a new Graph.
    std::unique_ptr<platform::media::CaptureGraph> OpenGraph() override { return std::make_unique<Graph>(); }
};

// The reference's action code; the listener's filter lists it beside the AUX model, so one
// listener hears both.
constexpr int kEmptyAction = 29999;

class Heard : public IxElement {
public:
    // For the AUX model's notifications the kind is kept (for example AUXN_VIDEOVISIBLE), for any
    // other code the code itself, so PumpUntil compares one field for the model's notices and the
    // empty action alike.
    int ActionIsInvoked(int code, int kind, LPARAM) override
    {
        last = code == MODELID_AUX ? kind : code;
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    int last = 0;
};

constexpr const char16_t* kClass = u"VideoInputBenchClass";

// The reports reach the kernel through the application's main window: a
// frame window of the application's class, which goes with its window.
class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(kClass) {}
    HWND InitInstance() override { return nullptr; }
};

class BenchUnit {
public:
    BenchUnit()
    {
        root = (std::filesystem::temp_directory_path() / "wren-bench-XXXXXX").string();
        // On failure the object stays with hwnd and frame null; the benchmark checks frame before
        // using it.
        if (!mkdtemp(root.data()) || !platform::OpenUnit(root))
            return;
        WNDCLASSW wc{};
        wc.lpfnWndProc = IxWndProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        auto* window = new IxFrameWnd;
        if (!window->Create(0, kClass, u"", WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr)) {
            // The window object is deleted here only because Create failed.
            delete window;
            return;
        }
        hwnd = window->GetHandle();
        frame = window->GetKernelFrame();
    }
    ~BenchUnit()
    {
        if (hwnd)
            DestroyWindow(hwnd);
        MSG msg;
        // Leftover messages are removed without dispatch before the class is unregistered.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        UnregisterClassW(kClass, nullptr);
        platform::CloseUnit();
        std::filesystem::remove_all(root);
    }
    BenchUnit(const BenchUnit&) = delete;
    BenchUnit& operator=(const BenchUnit&) = delete;

    std::string root;
    HWND hwnd = nullptr;
    IxKernelFrame* frame = nullptr;
};

// Window messages are dispatched first, then the kernel queue runs once; anything the drain posts
// waits for the next Pump.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    IxGetKernel()->DrainQueue();
}

// False when what is wanted never comes.
bool PumpUntil(Heard& heard, int wanted)
{
    // At most 1000 pumps and no time limit. If last already equals wanted, no pump runs; each wait
    // in the loop targets a value different from the one before (video visible, empty action,
    // video off), so none returns early.
    for (int i = 0; i < 1000 && heard.last != wanted; ++i)
        Pump();
    return heard.last == wanted;
}

void BM_AuxSignalToVideoVisible(benchmark::State& state)
{
    BenchApp app;
    BenchUnit bench;
    // The quiet port is registered before the AUX model is set up and cleared again at the end.
    auto port = std::make_shared<QuietPort>();
    platform::media::RegisterCapturePort(port);
    CVideoInModel* aux = GetAuxInModel();
    if (!bench.frame || !aux) {
        state.SkipWithError("no frame or model");
        return;
    }
    Heard heard;
    // The filter is zero-terminated: the AUX model's notifications and the empty action.
    const DWORD filter[] = {static_cast<DWORD>(MODELID_AUX), static_cast<DWORD>(kEmptyAction), 0};
    IxKernel* kernel = IxGetKernel();
    kernel->AddListener(filter, &heard);
    DWORD granted = 0;
    // The model takes audio and video in the main zone, shows on screen 0 and connects before
    // timing; one Pump lets that settle. granted is not checked.
    aux->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    aux->Video().SetVideoScreen(0);
    aux->Connection().ConnectDevice();
    Pump();
    const auto signal = static_cast<LPARAM>(BoardNotice::AuxSignal);

    // Both sums are kept in seconds with steady_clock, apart from the benchmark's own timing, so
    // pausing it leaves them unchanged.
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The last argument 1 turns the AUX signal on; 0 below turns it off.
        bench.frame->DeliverWithArgs(MLA_DEVICEEVENT, FID_AUX, signal, 1);
        const bool shown = PumpUntil(heard, AUXN_VIDEOVISIBLE);
        const auto t1 = std::chrono::steady_clock::now();
        kernel->PostAction(kEmptyAction, AEV_DEFAULT, 0);
        const bool heardBack = PumpUntil(heard, kEmptyAction);
        const auto t2 = std::chrono::steady_clock::now();
        if (!shown || !heardBack) {
            state.SkipWithError("the video or the action was not heard");
            break;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        // The input goes off again, outside the measure.
        state.PauseTiming();
        bench.frame->DeliverWithArgs(MLA_DEVICEEVENT, FID_AUX, signal, 0);
        PumpUntil(heard, AUXK_VIDEOOFF);
        state.ResumeTiming();
    }
    kernel->RemoveListener(filter, &heard);
    aux->Release();
    platform::media::RegisterCapturePort(nullptr);
    // The mean reference in microseconds: 0.002 s summed over 100 iterations gives 20. The ratio
    // divides the two sums.
    state.counters["ref_us"] = 1e6 * reference / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_AuxSignalToVideoVisible)->Unit(benchmark::kMicrosecond);

} // namespace
