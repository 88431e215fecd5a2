// The media view while a file plays: once a second the model's position
// notification changes the position text and moves the progress bar's
// thumb, and only that area is painted again; the reference is a full
// repaint of the same screen in the same run (x_full below 1: the changed
// area is cheaper). And one frame of the level meter at its period: seven
// bands selected and read from the simulated audio processor, fourteen
// columns set and the changed segments painted; goal under 0.5 ms (x_goal
// below 1), its reference a full repaint of the meter.
#include "BenchFrame.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "ManualTime.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaModel.h"
#include "Source/ui/MediaProgressBar.h"
#include "Source/ui/MediaSheet.h"
#include "Source/ui/Spectrum.h"
#include "platform/base/Clock.h"
#include "platform/io/AudioMeter.h"
#include "sim/audio/AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kMeterGoalSeconds = 0.0005;

// A model that plays by the tick count without a player: the position
// follows the clock.
class PlayingModel : public MMediaModel {
public:
    PlayingModel() : MMediaModel(MODELID_MUSIC, nullptr, nullptr, 0)
    {
        IxStringArray files;
        for (int i = 1; i <= 12; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "\\SD Card\\Music\\Road Trip\\%02d Track.mp3", i);
            std::u16string wide(name, name + std::char_traits<char>::length(name));
            files.Add(IxString(wide.c_str()));
        }
        Targets().RebuildFromFolder(files, FALSE);
        Targets().SetTarget(files.TextAt(2));
        SetOptions(MMO_TICKPOSITION);
        m_nState = MMS_PLAYING;
        m_nLength = 245;
        m_nTickBase = 0;
        m_dwTick = GetTickCount();
    }
    void Tick() { PostPosition(GetPosition(), FALSE); }
};

IxStaticText* Text(IxView* parent, int id, RECT rc, DWORD flags)
{
    auto* label = new IxStaticText;
    label->SetId(id);
    label->SetRectNow(rc);
    label->SetFlags(flags, IXF_PENDING);
    parent->AddChild(label);
    return label;
}

CMediaSheet* MakeScreen(PlayingModel* model)
{
    model->AddRef();
    auto* sheet = new CMediaSheet(0, 0, model);
    sheet->SetId(5103);
    sheet->SetRectNow(RECT{0, 0, 800, 480});
    sheet->SetFlags(0, IXF_PENDING);
    sheet->SetBackground(new IxColorImage(RGB(16, 20, 28), 800, 480));
    Text(sheet, MVC_FOLDER, RECT{40, 24, 760, 56}, IXF_VCENTER);
    Text(sheet, MVC_TITLE, RECT{40, 70, 760, 120}, IXF_VCENTER);
    Text(sheet, MVC_PREVNAME, RECT{40, 130, 390, 160}, IXF_VCENTER);
    Text(sheet, MVC_NEXTNAME, RECT{410, 130, 760, 160}, IXF_VCENTER | IXF_HEND);
    Text(sheet, MVC_NUMBER, RECT{40, 180, 200, 210}, IXF_VCENTER);
    Text(sheet, MVC_POSITION, RECT{20, 290, 140, 320}, IXF_VCENTER | IXF_HEND);
    Text(sheet, MVC_LENGTH, RECT{660, 290, 780, 320}, IXF_VCENTER);
    auto* bar = new CMediaProgressBar(model);
    bar->SetId(3780);
    bar->SetRectNow(RECT{150, 294, 650, 318});
    bar->SetFlags(0, IXF_PENDING);
    bar->SetTrack(8, 492);
    bar->SetBarImages(new IxColorImage(RGB(240, 240, 240), 500, 8), new IxColorImage(RGB(70, 78, 92), 500, 8), nullptr,
                      nullptr, 16);
    bar->SetThumbImage(new IxColorImage(RGB(255, 200, 40), 16, 22), 23);
    sheet->AddChild(bar);
    return sheet;
}

void BM_MediaViewSecondRepaint(benchmark::State& state)
{
    platform::ManualClock clock;
    BenchFrame bench;
    if (!bench.Ready()) {
        state.SkipWithError("no frame window");
        return;
    }
    auto* model = new PlayingModel;
    bench.frame->PushLayer(MakeScreen(model), nullptr, IXLAYER_SCREEN);
    BenchFrame::Settle();
    bench.Repaint();
    double full = 0;
    const double changed = ManualMean(state, [&] {
        clock.Advance(1000);
        const double seconds = SecondsOf([&] {
            model->Tick();
            IxGetKernel()->DrainQueue();
            UpdateWindow(bench.hwnd);
        });
        full += SecondsOf([&] { bench.Repaint(); });
        return seconds;
    });
    full /= static_cast<double>(state.iterations());
    state.counters["full_ms"] = full * 1000.0;
    state.counters["x_full"] = changed / full;
    bench.frame->PopLayer(5103);
    model->Release();
}
BENCHMARK(BM_MediaViewSecondRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The meter's segment pictures, taken from the unit's pictures under the
// root.
IxStringArray SegmentNames(const BenchFrame& bench)
{
    bench.TakeUnitPictures({"Multi media"});
    IxStringArray names;
    for (int i = 0; i < kSpectrumLevels; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "\\NAND\\Wren\\Images\\Multi media\\spectrum_seg%02d.bmp", i);
        const std::u16string wide(name, name + std::char_traits<char>::length(name));
        names.Add(IxString(wide.c_str()));
    }
    return names;
}

void BM_LevelMeterFrame(benchmark::State& state)
{
    platform::ManualClock clock;
    clock.SetSleepAdvances(true); // the driver's settle waits pass on the clock
    BenchFrame bench;
    auto audio = sim::CAudioProcessor::Install();
    if (!bench.Ready() || !audio) {
        state.SkipWithError("no frame window or audio processor");
        return;
    }
    auto* meter = new CSpectrum(SegmentNames(bench), kSpectrumColumns, kSpectrumIntervalMs);
    IxElementParams params{};
    params.Clear();
    params.Set(50, 140, 700, 200, 10600, 0);
    meter->Create(&params);
    bench.frame->PushLayer(meter, nullptr, IXLAYER_SCREEN);
    bench.Repaint();
    double full = 0;
    int n = 0;
    const double frame = ManualMean(state, [&] {
        // The music moves: each band's level changes every frame.
        for (int band = 1; band <= 7; ++band)
            audio->SetLevelWord(band,
                                static_cast<DWORD>(kMeterUnity * std::pow(10.0, -(((n + band * 3) % 20) * 2.5) / 20)));
        ++n;
        const double seconds = SecondsOf([&] {
            meter->Measure();
            UpdateWindow(bench.hwnd);
        });
        full += SecondsOf([&] { bench.Repaint(); });
        return seconds;
    });
    state.counters["x_goal"] = frame / kMeterGoalSeconds;
    state.counters["full_ms"] = full * 1000.0 / static_cast<double>(state.iterations());
    bench.frame->PopLayer(10600);
    sim::CAudioProcessor::Uninstall();
}
BENCHMARK(BM_LevelMeterFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
