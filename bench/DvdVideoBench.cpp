// The DVD deck's picture on the simulated board: a 10 s 720 x 480 title (3 s
// in the brief run) played by the deck, routed to the capture port and
// shown by the DVD bridge's video graph at 800 x 480, measured as CPU
// (every thread of the process) per second and frames shown late, against
// the movie player's engine playing the same file into the same plane in
// the same run (goal: at most 1.1 times its CPU, no frame late). Then a
// show to the first frame on the screen (goal at most 100 ms), against the
// movie player's open to its first frame in the same plane.
// Counters: "cores" and "ref_cores", "ratio" ours over the reference,
// "late" and "ref_late"; "ref_ms" the reference of the show.
#include "BriefSize.h"
#include "Source/devices/dvd/DvdBridge.h"

#include "platform/gfx/Screen.h"
#include "platform/io/Io.h"
#include "platform/media/CapturePort.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/MediaWriter.h"
#include "platform/unit/Unit.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/media/DvdDeck.h"
#include "sim/media/DvdVideo.h"
#include "sim/media/VideoInputs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::media::kCapturePlane;

const int kSeconds = WrenBenchSize(10, 3);
// However short the title, a loaded machine is given that long to play it.
constexpr int kLeastPlayLimitSeconds = 20;
constexpr int kFps = 30;
constexpr RECT kFullScreen{0, 0, 800, 480};

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A DVD's 720 x 480 MPEG-2 title of kSeconds, written once, removed at exit.
const std::string& Title()
{
    static const std::string path = [] {
        static std::string keep
            = (std::filesystem::temp_directory_path() / ("wren-bench-" + std::to_string(getpid()) + "-title.mpg"))
                  .string();
        platform::media::MediaWriteSpec spec;
        spec.container = "mpeg";
        spec.videoCodec = "mpeg2video";
        spec.width = platform::media::kCaptureWidth;
        spec.height = platform::media::kCaptureHeight;
        spec.fps = kFps;
        spec.frames = kSeconds * kFps;
        spec.gopSize = 15;
        if (!platform::media::WriteMedia(keep, spec))
            std::abort();
        std::atexit([] { std::filesystem::remove(keep); });
        return keep;
    }();
    return path;
}

std::chrono::milliseconds PlayLimit()
{
    return std::chrono::seconds(std::max(2 * kSeconds, kLeastPlayLimitSeconds));
}

// Looks every poll until done or most has passed.
template <class F> bool WaitFor(F done, std::chrono::milliseconds most, std::chrono::milliseconds poll = 1ms)
{
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

// The CPU measures look seldom, so as not to count the looks.
constexpr std::chrono::milliseconds kCpuPoll = 100ms;

bool PlaneShowsPicture()
{
    return platform::Screen::Get().Pixel(400, 240) != 0;
}

// The board with the title's disc playing in the deck, its output routed
// to the capture port, and the DVD bridge.
class DeckBoard {
public:
    DeckBoard()
    {
        m_root = (std::filesystem::temp_directory_path() / "wren-bench-XXXXXX").string();
        if (!mkdtemp(m_root.data()) || !platform::OpenUnit(m_root))
            return;
        const std::filesystem::path disc = std::filesystem::path(m_root) / "disc";
        std::filesystem::create_directories(disc);
        std::filesystem::copy_file(Title(), disc / "title.mpg");
        std::ofstream(disc / "disc.txt") << "kind dvd\ntitle 1 title.mpg\n";
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        inputs = sim::CVideoInputs::Install(audio, *connection, nullptr);
        deck = sim::CDvdDeck::Install({}, connection);
        inputs->Join(std::make_unique<sim::CDvdVideo>(deck));
        HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        BYTE input = sim::CDvdVideo::kDvdInput;
        DWORD done = 0;
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &input, 1, nullptr, 0, &done, nullptr);
        CloseHandle(asp);
        m_link = CreateFileW(u"DVD1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        const BYTE powerOn[] = {0xE1, 0x04, 0x08, 0x18, 0x01, 0x21};
        WriteFile(m_link, powerOn, sizeof powerOn, &done, nullptr);
        std::string error;
        // Ready once the port's engine plays the deck's title, as the
        // reference is measured from its file opened.
        m_ready = deck->Insert(disc.string(), &error)
            && WaitFor([this] { return !deck->VideoOutput().file.empty(); }, 5000ms)
            && WaitFor([this] { return inputs->EngineStats().framesShown > 0; }, 5000ms);
        bridge = std::make_unique<IxFinalThread<devices::IxDVDBridge>>(nullptr);
        bridge->RunRoundsByCaller();
    }
    ~DeckBoard()
    {
        bridge.reset();
        if (m_link != INVALID_HANDLE_VALUE)
            CloseHandle(m_link);
        inputs.reset();
        deck.reset();
        connection.reset();
        audio.reset();
        platform::CloseUnit();
        std::filesystem::remove_all(m_root);
    }
    DeckBoard(const DeckBoard&) = delete;
    DeckBoard& operator=(const DeckBoard&) = delete;

    bool Ready() const { return m_ready; }
    int Show(bool on)
    {
        devices::XxVideoPlacement placement;
        placement.hideA = on ? 0 : 1;
        placement.width = kFullScreen.right;
        placement.height = kFullScreen.bottom;
        return bridge->SetVideo(placement);
    }

    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::shared_ptr<sim::CVideoInputs> inputs;
    std::shared_ptr<sim::CDvdDeck> deck;
    std::unique_ptr<IxFinalThread<devices::IxDVDBridge>> bridge;

private:
    std::string m_root;
    HANDLE m_link = INVALID_HANDLE_VALUE;
    bool m_ready = false;
};

void DvdTitleAt800x480(benchmark::State& state)
{
    const std::string& title = Title();
    for (auto _ : state) {
        // The reference: the movie player's engine, the same file, the same plane.
        std::unique_ptr<platform::media::MediaEngine> player = platform::media::CreateFfmpegEngine();
        if (player->Open(title) != platform::media::OpenResult::Ok) {
            state.SkipWithError("open");
            return;
        }
        player->SetVideoArea(kCapturePlane, kFullScreen);
        const auto refStart = std::chrono::steady_clock::now();
        double cpu = ProcessCpuSeconds();
        player->Run();
        // To the film's end: the engine tells it by its event (its state
        // stays running, held at the end).
        bool ended = false;
        WaitFor(
            [&] {
                platform::media::MediaEvent event;
                while (player->TakeEvent(event))
                    ended = ended || event.code == platform::media::kMediaEventComplete;
                return ended;
            },
            PlayLimit(), kCpuPoll);
        const double refCores = (ProcessCpuSeconds() - cpu)
            / std::chrono::duration<double>(std::chrono::steady_clock::now() - refStart).count();
        const platform::media::PlaybackStats refStats = player->Stats();
        player->SetVideoArea(kCapturePlane, RECT{});
        player.reset();

        // Ours: the deck's title through the bridge's graph.
        DeckBoard board;
        if (!board.Ready() || board.Show(true) != 0) {
            state.SkipWithError("the deck's picture did not come up");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        cpu = ProcessCpuSeconds();
        platform::media::PlaybackStats stats;
        // To the title's end, where the deck stops and the output goes.
        WaitFor(
            [&] {
                const platform::media::PlaybackStats now = board.inputs->EngineStats();
                if (now.framesShown > 0)
                    stats = now;
                return board.deck->VideoOutput().file.empty();
            },
            PlayLimit(), kCpuPoll);
        const double cores = (ProcessCpuSeconds() - cpu)
            / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        board.Show(false);
        state.counters["cores"] = cores;
        state.counters["ref_cores"] = refCores;
        state.counters["ratio"] = cores / refCores; // goal at most 1.1
        state.counters["shown"] = stats.framesShown;
        state.counters["late"] = stats.framesLate; // goal 0
        state.counters["ref_late"] = refStats.framesLate;
    }
}
BENCHMARK(DvdTitleAt800x480)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void ShowToFirstFrame(benchmark::State& state)
{
    DeckBoard board;
    if (!board.Ready()) {
        state.SkipWithError("no disc");
        return;
    }
    platform::Screen& screen = platform::Screen::Get();
    double ours = 0, reference = 0;
    for (auto _ : state) {
        screen.Fill(platform::kColorKey565);
        auto t0 = std::chrono::steady_clock::now();
        const bool shown = board.Show(true) == 0 && WaitFor(PlaneShowsPicture, 2000ms);
        auto t1 = std::chrono::steady_clock::now();
        board.Show(false);
        const bool gone = shown && WaitFor([&] { return !screen.HasVideoPlane(kCapturePlane); }, 2000ms);
        if (!gone) {
            static std::string error;
            error = std::string(shown ? "the picture did not go: " : "the picture did not come: ")
                + board.deck->Playing();
            state.SkipWithError(error.c_str());
            return;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        // The reference: the movie player opened to its first frame there.
        t0 = std::chrono::steady_clock::now();
        std::unique_ptr<platform::media::MediaEngine> player = platform::media::CreateFfmpegEngine();
        const bool played = player->Open(Title()) == platform::media::OpenResult::Ok && player->Run();
        player->SetVideoArea(kCapturePlane, kFullScreen);
        const bool first = played && WaitFor(PlaneShowsPicture, 2000ms);
        t1 = std::chrono::steady_clock::now();
        player->SetVideoArea(kCapturePlane, RECT{});
        player.reset();
        if (!first) {
            state.SkipWithError("the player showed nothing");
            return;
        }
        reference += std::chrono::duration<double>(t1 - t0).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms"] = 1e3 * ours / n; // goal at most 100
    state.counters["ref_ms"] = 1e3 * reference / n;
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(ShowToFirstFrame)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
