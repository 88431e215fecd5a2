// What the DMB and DAB screen tests share: the DMB or DAB model over a
// module bridge without a link (its store is the channels given, named;
// its tunes and scans are logged and answered as told; its label is the
// text given), on the manual clock, the model center, and the screen shown
// as the screen layer.
#pragma once

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/BroadcastFlags.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastScreen.h"
#include "tests/wren/screens/broadcast/RadioSheetFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace broadcastscreentest {

using namespace radiosheettest;

class FakeBroadcast : public devices::XxDMBBridgeDevice {
public:
    // The module's band number, as the bridge gives it.
    static constexpr int kBand = 3;
    FakeBroadcast(bool dmb, Log* log)
        : XxDMBBridgeDevice(dmb, dmb ? 1 : 0, nullptr, 3, std::make_shared<devices::DmbFamily>()), log(log)
    {
    }
    bool GetBand(int, devices::TunerBandPlan* plan) override
    {
        const int n = static_cast<int>(names.size());
        *plan = n > 0 ? devices::TunerBandPlan{kBand, 0, n - 1, 1} : devices::TunerBandPlan{kBand, -1, -1, 1};
        return true;
    }
    int GetChannelName(int channel, IxString* name) override
    {
        if (channel < 0 || channel >= static_cast<int>(names.size()))
            return 0;
        name->Assign(names[static_cast<std::size_t>(channel)].c_str());
        return 1;
    }
    devices::TunerResult Initialize(DWORD) override { return devices::TunerResult::Done; }
    void Activate(bool, int) override {}
    devices::TunerResult SetFreq(int channel, int, int, int, int, int) override
    {
        log->push_back(Say("tune ", channel));
        return devices::TunerResult::Done;
    }
    devices::TunerResult Stop() override { return devices::TunerResult::Done; }
    devices::TunerResult ScanFreq() override
    {
        log->push_back("scan");
        return devices::TunerResult::Done;
    }
    void ScanFreqCancel(int, int) override { log->push_back("cancel"); }
    devices::TunerScanProgress ScanProgress() override { return scan; }
    devices::TunerResult GetStatus(devices::TunerStatus* out) override
    {
        *out = devices::TunerStatus{};
        return devices::TunerResult::Done;
    }
    devices::TunerResult GetTextData(IxString* out) override
    {
        out->Assign(text.c_str());
        return devices::TunerResult::Done;
    }
    int SetVideo(const devices::XxVideoPlacement&) override { return 1; }

    Log* log;
    std::vector<std::u16string> names;
    devices::TunerScanProgress scan;
    std::u16string text;
};

using Bridge = IxFinalThread<FakeBroadcast>;

// Keeps the screen whose layer it owns when the layer goes, as the unit
// keeps its screens from one show to the next.
class ScreenKeeper : public IxElement {
public:
    LRESULT OnEvent(int code, LPARAM param) override
    {
        return code == IXEV_LAYERCLOSED ? 0 : IxElement::OnEvent(code, param);
    }
    void Draw(IxPaintRecord*) override {}
};

class BroadcastScreenFixture : public RadioSheetFixture {
protected:
    void SetUp() override
    {
        ResetBroadcastFlags();
        RadioSheetFixture::SetUp();
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
    }
    void TearDown() override
    {
        frame->EndBusy();
        for (int layer : {int{BCM_RESET}, int{BDL_DMBWAIT}, int{BDL_DMBSEARCHAGAIN}, int{BDL_DMBNOCHANNEL},
                          int{BCC_WAIT}, int{BCM_SEARCHAGAIN}, int{BCM_NOCHANNEL}})
            while (frame->IsLayerShown(layer))
                frame->PopLayer(layer);
        if (kept && view) {
            frame->PopLayer(kViewId);
            delete view;
            view = nullptr;
        }
        frame->BeginBusy();
        RadioSheetFixture::TearDown();
        if (broadcast)
            broadcast->Release();
        broadcast = nullptr;
        center->Models().ReleaseAllModels();
        center.reset();
        ResetBroadcastFlags();
    }
    // The DMB or DAB model over a store of n channels, its audio taken,
    // tuned to the first.
    void OpenModel(bool dmb, int channels)
    {
        bridge = new Bridge(dmb, &log);
        for (int i = 0; i < channels; ++i) {
            const std::string name = i == 0 ? "KBS1" : i == 1 ? "MBC" : "CH " + std::to_string(i + 1);
            bridge->names.emplace_back(name.begin(), name.end());
        }
        broadcast = dmb ? static_cast<CBroadcastModel*>(new CDMBModel(bridge))
                        : static_cast<CBroadcastModel*>(new CDABModel(bridge));
        broadcast->SystemStart();
        if (dmb) {
            broadcast->Video().SetVideoRect(0, 0, 0, 800, 480);
            broadcast->Video().SetVideoRect(1, 80, 60, 720, 420);
        }
        DWORD granted = 0;
        broadcast->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        if (channels > 0) {
            broadcast->SelectChannel(0);
            Report(TunerReport::Tuned);
        }
    }
    void Report(TunerReport event)
    {
        broadcast->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(event), IxWeakRef<IxWorkerThread>(bridge).Word());
    }
    // The screen made over the model and shown; a kept one stays when it is
    // taken away (ShowAgain) and goes with the test.
    void ShowScreen(CRadioView* screen, bool keep = false)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kViewId, 0);
        screen->Create(&params);
        view = screen;
        kept = keep;
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(view, keep ? &keeper : nullptr, IXLAYER_SCREEN));
        frame->BeginBusy();
        Drain();
    }
    // The kept screen taken away, or shown again.
    void ShowAgain(bool on)
    {
        frame->EndBusy();
        if (on)
            EXPECT_TRUE(frame->PushLayer(view, &keeper, IXLAYER_SCREEN));
        else
            frame->PopLayer(kViewId);
        frame->BeginBusy();
        Drain();
    }
    // The picture on: the bridge reports it, the first picture's pause is
    // over and the wait the first show brought is gone.
    void PictureOn()
    {
        Report(TunerReport::VideoOn);
        Drain();
        Pass(CBroadcastScreen::kWaitMs + 100);
    }
    void Pass(int ms)
    {
        for (int done = 0; done < ms; done += 100) {
            Wait(100);
            Drain();
        }
    }
    void Key(int id, int kind)
    {
        PushGlobalAction(id, kind, 0);
        Drain();
    }
    bool Shown(int layer) { return frame->IsLayerShown(layer) != 0; }
    Log Calls()
    {
        Log out;
        out.swap(log);
        return out;
    }

    std::unique_ptr<IxModelCenter> center;
    ScreenKeeper keeper;
    bool kept = false;
    Bridge* bridge = nullptr;
    CBroadcastModel* broadcast = nullptr;
};

} // namespace broadcastscreentest
