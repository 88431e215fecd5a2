// The radio view after a frequency change: the model's frequency notice
// reaches the view, which sets the frequency, name and position texts, and
// the frame paints only what changed; against its reference, a full repaint
// of the same screen in the same run.
#include "BenchFrame.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/TunerPort.h"
#include "Source/models/FMRadioModel.h"
#include "Source/ui/RadioView.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kViewId = 5342;

// A tuner that answers at once: the FM band, every tune done.
class QuietTuner : public devices::XxBridgeDevice {
public:
    QuietTuner() : XxBridgeDevice(0, nullptr) {}
    bool GetBand(int, devices::TunerBandPlan* out) override
    {
        *out = devices::kFmBandPlan;
        return true;
    }
    devices::TunerResult SetFreq(int) override { return devices::TunerResult::Done; }
};

IxStaticText* Text(IxView* parent, int id, RECT rc, int font)
{
    auto* label = new IxStaticText;
    label->SetId(id);
    label->SetRectNow(rc);
    label->SetFlags(IXF_VCENTER | IXF_HCENTER, IXF_PENDING);
    label->SetProperty(IXP_FONT, font);
    parent->AddChild(label);
    return label;
}

struct Screen {
    BenchFrame bench;
    CFMRadioModel* model = nullptr;
    Screen()
    {
        if (!bench.Ready())
            return;
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        bench.frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -96, &kFace, RGB(255, 255, 255), nullptr});
        model = new CFMRadioModel(new IxFinalThread<QuietTuner>);
        model->SystemStart();
        auto* view = new CRadioView(0, model);
        view->SetId(kViewId);
        view->SetRectNow(RECT{0, 0, 800, 480});
        view->SetFlags(0, IXF_PENDING);
        view->SetBackground(new IxColorImage(RGB(18, 22, 30), 800, 480));
        Text(view, RVC_FREQUENCY, RECT{40, 120, 760, 240}, 1);
        Text(view, RVC_CHANNELNAME, RECT{40, 250, 760, 300}, 0);
        Text(view, RVC_CHANNELPOS, RECT{540, 24, 780, 64}, 0);
        bench.frame->PushLayer(view, nullptr, IXLAYER_SCREEN);
        bench.Repaint();
    }
    ~Screen()
    {
        if (bench.Ready())
            bench.frame->PopLayer(kViewId);
        if (model)
            model->Release();
    }
    // The next frequency of the band, shown as the model shows a step.
    void Step(int& frequency)
    {
        frequency = frequency >= 10700 ? 8750 : frequency + 10;
        model->SetBandCurrent(frequency);
        model->Notify(RN_FREQUENCY, frequency);
        IxGetKernel()->DrainQueue();
        UpdateWindow(bench.hwnd);
    }
};

void BM_RadioViewFrequencyChange(benchmark::State& state)
{
    Screen screen;
    if (!screen.model) {
        state.SkipWithError("no frame window");
        return;
    }
    int frequency = 8750;
    for (auto _ : state)
        screen.Step(frequency);
}
BENCHMARK(BM_RadioViewFrequencyChange)->Unit(benchmark::kMicrosecond);

// Reference: the same screen painted whole.
void BM_RadioViewFullRepaint(benchmark::State& state)
{
    Screen screen;
    if (!screen.model) {
        state.SkipWithError("no frame window");
        return;
    }
    for (auto _ : state)
        screen.bench.Repaint();
}
BENCHMARK(BM_RadioViewFullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
