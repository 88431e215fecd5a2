// A page down in the iPod's list of 10,000 songs, headless over the unit's
// pictures: the list screen over the music model on the board's iPod
// ("COM2:", the bridge's passes run here, reads taking what is there), the
// songs list still loading. One iteration is the page key through the
// kernel, the model's request of the list's next page answered by the iPod
// at once and taken into the list, and the window painted. Its reference,
// measured in the same run, is the same page painted again unchanged. The
// counter "x_repaint" is the page down's time over the repaint's.
#include "BenchFrame.h"
#include "IpodBench.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/App.h"
#include "ManualTime.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/BrowseTree.h"
#include "Source/devices/DataNode.h"
#include "Source/models/IpodModel.h"
#include "Source/models/IpodUnit.h"
#include "Source/models/ModelCenter.h"
#include "Source/ui/IpodListSheet.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Clock.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/media/Ipod.h"
#include "sim/micom/Micom.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kSongs = 10000;
constexpr int kSongsList = 4; // the root's list of songs
constexpr int kSheetId = 4000;
constexpr int kAhead = 40; // songs loaded before the first page down

// The application whose main window the bridge's reports reach.
class BenchApp : public IxApp {
public:
    BenchApp() : IxApp(BenchFrame::kClass) {}
    HWND InitInstance() override { return nullptr; }
};

struct Unit {
    BenchFrame bench;
    BenchApp app;
    platform::ManualClock clock;
    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::shared_ptr<sim::CIpod> ipod;
    std::unique_ptr<CModelCenter> center;
    CiPodMusicModel* music = nullptr;
    devices::XxiPodBridge* bridge = nullptr;
    CiPodListSheet* sheet = nullptr;
    CDataNode* songs = nullptr;
    bool ready = false;

    Unit()
    {
        if (!bench.Ready())
            return;
        clock.SetSleepAdvances(true);
        app.SetMainWindow(bench.hwnd);
        std::filesystem::create_directories(bench.root + "/NAND/DATA");
        bench.TakeUnitPictures({"ipod", "Basic", "Multi media"});
        FillUnitFonts(bench.frame->GetFontTable(), g_nFontIndex);
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        ipod = sim::CIpod::Install(connection, "");
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        if (!center->Create())
            return;
        center->AudioOn();
        music = GetiPodMusicModel();
        bridge = music ? dynamic_cast<XxiPodModelBridge*>(music->GetBridge()) : nullptr;
        if (!bridge)
            return;
        bridge->RunOwnPasses();
        bridge->SetReadTimeouts(-2, 0);
        static const sim::IpodLibrary library = NumberedSongs(kSongs);
        ipod->Attach(library);
        music->DeviceStateIsChanged(DEVNO_IPOD, AEV_ATTACH);
        center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
        Run(40);
        songs = music->GetRoot() ? music->GetRoot()->ChildAt(kSongsList) : nullptr;
        if (!songs)
            return;
        // The songs list opened: its first pages come, the rest still to.
        music->SetCurrentNode(songs);
        music->Browse().LoadNode(songs);
        const devices::IxBrowseTree* tree = music->Browse().GetTree();
        for (int page = 0; page < 1000 && tree->EntryCount(songs) < kAhead && !tree->IsComplete(songs); ++page)
            NextPage();
        sheet = new CiPodListSheet(music);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kSheetId, 0);
        sheet->Create(&params);
        bench.frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN);
        BenchFrame::Settle();
        bench.Repaint();
        ready = true;
    }
    ~Unit()
    {
        if (bench.frame && bench.frame->IsLayerShown(kSheetId))
            bench.frame->PopLayer(kSheetId);
        BenchFrame::Settle();
        if (music)
            music->Release();
        if (center)
            center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CIpod::Uninstall();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
    }
    // The bridge's passes and the model's reports until both rest.
    void Run(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < 400 && !bridge->Idle(); ++i)
                bridge->Execute();
            bridge->Execute();
            BenchFrame::Settle();
            clock.Advance(50);
        }
    }
    // The page the model asked for, answered and taken into the list.
    void NextPage()
    {
        const devices::IxBrowseTree* tree = music->Browse().GetTree();
        const int before = tree->EntryCount(songs);
        for (int round = 0; round < 20 && tree->EntryCount(songs) == before && !tree->IsComplete(songs); ++round) {
            for (int i = 0; i < 100 && !bridge->PageReported(); ++i)
                bridge->Execute();
            BenchFrame::Settle();
            if (round > 2)
                clock.Advance(50);
        }
    }
};

Unit& TheUnit()
{
    static Unit unit;
    return unit;
}

double g_repaintSeconds = 0;

void BM_IpodListRepaint(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no list over the iPod");
        return;
    }
    g_repaintSeconds = ManualMean(state, [&unit] { return SecondsOf([&unit] { unit.bench.Repaint(); }); });
}
BENCHMARK(BM_IpodListRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_IpodListPageDown(benchmark::State& state)
{
    Unit& unit = TheUnit();
    if (!unit.ready) {
        state.SkipWithError("no list over the iPod");
        return;
    }
    const double mean = ManualMean(state, [&unit] {
        return SecondsOf([&unit] {
            PushGlobalAction(IPL_PAGEDOWN, AEV_DEFAULT, 0);
            BenchFrame::Settle();
            unit.NextPage();
            UpdateWindow(unit.bench.hwnd);
        });
    });
    const devices::IxBrowseTree* tree = unit.music->Browse().GetTree();
    state.counters["loaded"] = tree ? tree->EntryCount(unit.songs) : 0;
    state.counters["top"] = unit.sheet->GetList()->GetTopIndex();
    if (g_repaintSeconds > 0)
        state.counters["x_repaint"] = mean / g_repaintSeconds;
}
BENCHMARK(BM_IpodListPageDown)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
