// What the radio model tests share: a scripted tuner bridge that logs each
// call and answers as told, and a fixture that makes the FM (or AM) model
// over it on the manual clock, reads the model's notifications and plays
// the bridge's reports.
#pragma once

#include "Lib_cpp/core/WeakRef.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/TunerPort.h"
#include "Source/models/FMRadioModel.h"
#include "tests/wren/models/ModelFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace radiotest {

using namespace modeltest;
using devices::FoundStation;
using devices::SearchKind;
using devices::TunerReport;
using devices::TunerResult;

class FakeTuner : public devices::XxBridgeDevice {
public:
    FakeTuner(bool fm, Log* log) : XxBridgeDevice(0, nullptr), fm(fm), log(log) {}
    ~FakeTuner() override
    {
        if (deleted)
            *deleted = true;
    }

    bool GetBand(int, devices::TunerBandPlan* out) override
    {
        *out = plan.step != 0 ? plan : fm ? devices::kFmBandPlan : devices::kAmBandPlan;
        return true;
    }
    // A television band's channel names, by channel from the plan's first.
    int GetChannelName(int frequency, IxString* name) override
    {
        const auto index = static_cast<std::size_t>(frequency - plan.first);
        if (plan.step == 0 || index >= names.size())
            return 0;
        name->Assign(names[index].c_str());
        return 1;
    }
    TunerResult ScanFreq() override
    {
        log->push_back("scan");
        return TunerResult::Done;
    }
    void ScanFreqCancel(int, int model) override { log->push_back(Say("cancel ", model)); }
    devices::TunerScanProgress ScanProgress() override { return scan; }
    TunerResult SetFreq(int frequency) override
    {
        log->push_back(Say("tune ", frequency));
        return tuneResult;
    }
    TunerResult Stop() override
    {
        log->push_back("stop");
        return TunerResult::Done;
    }
    void Activate(bool on, int) override { log->push_back(Say("activate ", on)); }
    void KeepPoweredThroughSwitch() override { log->push_back("keep power"); }
    TunerResult StartSeek(SearchKind kind, bool up) override
    {
        log->push_back((kind == SearchKind::Bsm ? "bsm " : "seek ") + N(up));
        return seekResult;
    }
    void EndSeek(SearchKind kind, bool report) override
    {
        log->push_back((kind == SearchKind::Bsm ? "end bsm " : "end seek ") + N(report));
    }
    TunerResult TakeFoundList(std::vector<FoundStation>* list, int) override
    {
        if (list)
            *list = pending;
        pending.clear();
        return listResult;
    }
    TunerResult GetStatus(devices::TunerStatus* out) override
    {
        *out = status;
        return TunerResult::Done;
    }

    bool fm;
    devices::TunerBandPlan plan{0, 0, 0, 0}; // set: a television band
    std::vector<std::u16string> names;
    Log* log;
    bool* deleted = nullptr;
    TunerResult tuneResult = TunerResult::Done;
    TunerResult seekResult = TunerResult::Busy; // the bridge searches by itself
    TunerResult listResult = TunerResult::Done;
    std::vector<FoundStation> pending;
    devices::TunerStatus status;
    devices::TunerScanProgress scan; // where the channel scan stands
};

using Tuner = IxFinalThread<FakeTuner>;

class RadioFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
        heard = std::make_unique<frametest::ActionListener>(MODELID_FM);
        heardAm = std::make_unique<frametest::ActionListener>(MODELID_AM);
        // The test body is one handler, as the unit's code always runs in
        // one: kernel timers start when it ends (at each Wait).
        frame->BeginBusy();
    }
    void TearDown() override
    {
        Close();
        frame->EndBusy();
        heard.reset();
        heardAm.reset();
        ModelFixture::TearDown();
    }
    CFmAmRadioModel* Open(bool fm = true)
    {
        tuner = new Tuner(fm, &log);
        model = fm ? static_cast<CFmAmRadioModel*>(new CFMRadioModel(tuner))
                   : static_cast<CFmAmRadioModel*>(new CAMRadioModel(tuner));
        model->SystemStart();
        return model;
    }
    void Close()
    {
        if (model)
            model->Release();
        model = nullptr;
        tuner = nullptr;
    }
    // Takes the main zone's audio (the model tunes its current frequency).
    void TakeAudio()
    {
        DWORD granted = 0;
        model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
    }
    // The bridge reports the event.
    void Report(TunerReport event)
    {
        model->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(event), IxWeakRef<IxWorkerThread>(tuner).Word());
    }
    // The channel scan reports how far it has come: total channels, searched.
    void ScanReport(TunerReport event, int total, int searched)
    {
        tuner->scan = {total, searched};
        Report(event);
    }
    // Tune confirmed: the bridge's report of a done tune.
    void Confirm() { Report(TunerReport::Tuned); }
    void Found(std::vector<FoundStation> stations, TunerReport event)
    {
        tuner->pending = std::move(stations);
        Report(event);
    }
    void Wait(DWORD ms)
    {
        frame->EndBusy();
        clock.Advance(ms);
        Pump();
        frame->BeginBusy();
    }
    // The model's notifications since the last call, as "code value".
    Log Notices()
    {
        kernel->DrainQueue();
        Log out;
        auto& source = model && !model->IsFm() ? heardAm : heard;
        for (const auto& h : source->heard)
            out.push_back(N(h.kind) + " " + N(static_cast<long long>(h.value)));
        source->heard.clear();
        return out;
    }
    bool Heard(const std::string& notice)
    {
        const Log all = Notices();
        return std::find(all.begin(), all.end(), notice) != all.end();
    }
    std::vector<int> Presets() const { return *model->GetPresets(); }

    Log log;
    Tuner* tuner = nullptr;
    CFmAmRadioModel* model = nullptr;
    std::unique_ptr<frametest::ActionListener> heard;
    std::unique_ptr<frametest::ActionListener> heardAm;
};

} // namespace radiotest
