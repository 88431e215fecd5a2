// A card of 20,000 files in 500 folders inserted into a media model that
// holds its source: the model's storage scan with its early start, from the
// scan's start to the first target handed to the player ("first_target_ms"),
// against the plain media scan of the same tree in the same iterations
// ("plain_scan_ms"); goal: "first_ratio" (first target over the plain scan)
// well below 1, the user hears the first song long before the card is
// read. "model_scan_ratio" is the model's whole scan (files merged into its
// target list) over the plain scan. And the memory the unit keeps for the
// scanned card: "bytes_per_file", the resident size the model grew by while
// it took the card's list, over the files; goal at most 200.
#include "BenchFrame.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/fs/FileThreads.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/media/DSTCC.h"
#include "Source/models/MediaModel.h"
#include "platform/media/FakeMediaEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 40;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr LPCWSTR kExtensions[] = {u"mp3", u"wma"};
constexpr LPCWSTR kCard = u"\\Storage Card\\Scan";

class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(BenchFrame::kClass) {}
    HWND InitInstance() override { return nullptr; }
};

// The media model of the music source's kind.
class BenchModel : public MMediaModel {
public:
    explicit BenchModel(devices::IxPlayer* player) : MMediaModel(MODELID_MUSIC, player, kExtensions, 2) {}
};

// The frame (with the unit root) and the card under it, made once.
struct Card {
    Card()
    {
        if (!frame.Ready())
            return;
        for (int f = 0; f < kFolders; ++f) {
            const std::string folder
                = frame.root + "/Storage Card/Scan/" + std::to_string(f % 50) + "/" + std::to_string(f);
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(folder + "/track-" + std::to_string(i) + ".mp3");
        }
    }
    // The application's main window goes with its object.
    ~Card()
    {
        if (frame.window && IsWindow(frame.hwnd))
            DestroyWindow(frame.hwnd);
        frame.window = nullptr;
    }
    BenchApp app; // before the window: it becomes the application's main window
    BenchFrame frame;
};

Card& GetCard()
{
    static Card card;
    return card;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

BenchModel* NewModel()
{
    auto factory = [] {
        platform::media::FakeMediaEngine::Script script;
        script.info.hasAudio = true;
        script.info.durationUs = 1000000;
        return std::unique_ptr<platform::media::MediaEngine>(
            std::make_unique<platform::media::FakeMediaEngine>(script));
    };
    auto* player = new devices::IxDSTCC(devices::kPlayerReportId, nullptr, nullptr, factory, TRUE);
    auto* model = new BenchModel(player);
    DWORD granted = 0;
    model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
    return model;
}

void BM_CardInsertedToFirstTarget(benchmark::State& state)
{
    if (!GetCard().frame.Ready()) {
        state.SkipWithError("no frame");
        return;
    }
    double firstSeconds = 0, modelSeconds = 0, plainSeconds = 0;
    long grown = 0;
    for (auto _ : state) {
        const long before = ResidentBytes();
        BenchModel* model = NewModel();
        const auto start = std::chrono::steady_clock::now();
        model->Storages().StartMediaScan(kCard, -1, 0x7FFFFFFF);
        while (!model->Storages().ScanPoll() && model->Storages().IsScanning()) {}
        firstSeconds += Seconds(start);
        const BOOL playing = model->GetState() >= MMS_PREPARING;
        while (model->Storages().IsScanning())
            Pump();
        modelSeconds += Seconds(start);
        const int taken = model->Targets().GetTargetList().Count();
        grown += ResidentBytes() - before;
        state.PauseTiming();
        model->Release();
        Pump();
        state.ResumeTiming();
        const auto plainStart = std::chrono::steady_clock::now();
        IxFinalThread<IxScanThread> plain(100, nullptr, 6);
        plain.Scan(kCard, kExtensions, 2, -1, -1);
        plainSeconds += Seconds(plainStart);
        if (!playing || taken != kFiles || plain.GetResults().Count() != kFiles) {
            state.SkipWithError("the first target was not prepared or a list is short");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_target_ms"] = n > 0 ? firstSeconds * 1000 / n : 0;
    state.counters["plain_scan_ms"] = n > 0 ? plainSeconds * 1000 / n : 0;
    state.counters["first_ratio"] = plainSeconds > 0 ? firstSeconds / plainSeconds : 0;
    state.counters["model_scan_ratio"] = plainSeconds > 0 ? modelSeconds / plainSeconds : 0;
    state.counters["bytes_per_file"] = n > 0 ? static_cast<double>(grown) / n / kFiles : 0;
}
BENCHMARK(BM_CardInsertedToFirstTarget)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
