// What the tests of the DMB and DAB overlays share: a DMB or DAB bridge
// without a link, a listener that writes down the actions posted, and the
// overlays' fixture with a model centre and the band's model over the
// bridge, its view shown in an overlay layer.
#pragma once

#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/models/RadioFixture.h"
#include "tests/wren/screens/overlays/RadioOverlayParts.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace broadcasttest {

using namespace radiotest;

// A DMB or DAB bridge without a link: three channels with their names and
// a broadcast text; its tunes are logged.
class FakeDmbBridge : public devices::XxDMBBridgeDevice {
public:
    FakeDmbBridge(bool dmb, Log* log)
        : XxDMBBridgeDevice(dmb, dmb ? 1 : 0, nullptr, 3, std::make_shared<devices::DmbFamily>()), log(log)
    {
    }
    bool GetBand(int, devices::TunerBandPlan* plan) override
    {
        *plan = {3, 0, 2, 1};
        return true;
    }
    int GetChannelName(int channel, IxString* name) override
    {
        static const char16_t* const names[] = {u"KBS1 TV", u"MBC TV", u"SBS TV"};
        if (channel < 0 || channel > 2)
            return 0;
        name->Assign(names[channel]);
        return 1;
    }
    TunerResult Initialize(DWORD) override { return TunerResult::Done; }
    void Activate(bool, int) override {}
    TunerResult SetFreq(int channel, int, int, int, int, int) override
    {
        log->push_back(Say("tune ", channel));
        return TunerResult::Done;
    }
    TunerResult ScanFreq() override
    {
        log->push_back("scan");
        return TunerResult::Done;
    }
    void ScanFreqCancel(int, int) override { log->push_back("cancel"); }
    TunerResult GetTextData(IxString* out) override
    {
        out->Assign(text.c_str());
        return TunerResult::Done;
    }
    int SetVideo(const devices::XxVideoPlacement&) override { return 0; }
    Log* log;
    std::u16string text;
};

using frametest::PostedActions;

class BroadcastOverlayFixture : public RadioOverlayFixture {
protected:
    // The unit's pictures of the overlay, the frame and a model centre with
    // a device manager; the test makes the listener of the view's posts.
    void SetUpBroadcast(std::initializer_list<const char*> pictures)
    {
        SetUpScreen(pictures);
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
        devices = std::make_unique<IxDeviceManager>(FALSE);
        center->Devices().SetDeviceManager(devices.get());
    }
    void TearDown() override
    {
        if (layer && frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Drain();
        posted.reset();
        if (broadcast)
            broadcast->Release();
        broadcast = nullptr;
        RadioFixture::TearDown();
        center->Models().ReleaseAllModels();
        center.reset();
        devices.reset();
    }
    // The band's model (DMB or DAB) over the bridge, its source taken and
    // tuned to MBC TV.
    void TuneBroadcast(bool dmb)
    {
        bridge = new IxFinalThread<FakeDmbBridge>(dmb, &log);
        broadcast = dmb ? static_cast<CBroadcastModel*>(new CDMBModel(bridge))
                        : static_cast<CBroadcastModel*>(new CDABModel(bridge));
        broadcast->SystemStart();
        DWORD granted = 0;
        broadcast->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        broadcast->SelectChannel(1);
        Tuned();
    }
    void Report(TunerReport event)
    {
        broadcast->ActionIsInvoked(RMA_TUNERREPORT, static_cast<int>(event), IxWeakRef<IxWorkerThread>(bridge).Word());
        Drain();
    }
    void Tuned() { Report(TunerReport::Tuned); }

    std::unique_ptr<IxModelCenter> center;
    std::unique_ptr<IxDeviceManager> devices;
    IxFinalThread<FakeDmbBridge>* bridge = nullptr;
    CBroadcastModel* broadcast = nullptr;
};

} // namespace broadcasttest
