// What the status-part tests share: a frame window on the manual clock, a
// unit with the status pictures as the build drew them, a model center
// with a device manager whose storages, Bluetooth and device 103 the test
// sets, broadcast and Bluetooth models that report as the real ones do,
// and the steps that let what was queued run.
#pragma once

#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/Model.h"
#include "Source/models/ModelCenterBase.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/ui/PopupFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

namespace statustest {

// A broadcast model: its indicator value is its reception level, and a new
// level is notified as the tuner models do.
class FakeBroadcast : public IxModel {
public:
    explicit FakeBroadcast(int id, int level = -1) : IxModel(id), level(level) {}
    int GetIndicatorValue() const override { return level; }
    void Report(int newLevel)
    {
        level = newLevel;
        Notify(BMN_LEVEL, newLevel);
    }
    int level;
};

// A model whose source may run (the Bluetooth model), or any other source.
class FakeStatusSource : public IxModel {
public:
    explicit FakeStatusSource(int id) : IxModel(id) {}
    BOOL IsSourceStarted() const override { return started; }
    BOOL started = FALSE;
};

class StatusFrameTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        CopyPictures();
        PopupFrameTest::SetUp();
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
        devices = std::make_unique<IxDeviceManager>(FALSE);
        for (int device : std::initializer_list<int>{DEVNO_SD0, DEVNO_SD1, DEVNO_USB, DEVNO_BLUETOOTH,
                                                     DEVNO_BLUETOOTH + 2, DEVNO_NAVIGATION})
            ASSERT_NE(devices->AddDevice(device, nullptr, 0, 0, 0, 0), nullptr);
        center->Devices().SetDeviceManager(devices.get());
    }
    void TearDown() override
    {
        for (int id : shown)
            while (frame->IsLayerShown(id))
                frame->PopLayer(id);
        Pump();
        center->Models().ReleaseAllModels();
        for (IxModel* model : models)
            model->Release();
        center.reset();
        devices.reset();
        PopupFrameTest::TearDown();
    }
    // The device's state in the manager (IXDS_*), without an event.
    void SetDevice(int device, int state) { devices->FindDevice(device)->nState = state; }
    // A device event as the manager queues it.
    void DeviceEvent(int device, int kind)
    {
        PushGlobalAction(IXA_DEVICEEVENT, kind, device);
        Settle();
    }
    template <class M> M* Model(M* model)
    {
        models.push_back(model);
        return model;
    }
    void TakeAudio(IxModel* model, int zone = ZONE_MAIN)
    {
        center->Sources().RequestSource(model, MRF_AUDIO, zone);
        Settle();
    }
    void Mute(BOOL on)
    {
        center->SetMute(on, TRUE);
        Settle();
    }
    // Shows the element as a layer of its own and runs what it queued.
    void Show(IxElement* element, int id)
    {
        shown.push_back(id);
        ASSERT_TRUE(frame->PushLayer(element, nullptr, IXLAYER_SCREEN));
        Settle();
    }

    TempUnit unit{"wren-status"};
    std::unique_ptr<IxModelCenter> center;
    std::unique_ptr<IxDeviceManager> devices;
    std::vector<IxModel*> models;
    std::vector<int> shown;

private:
    void CopyPictures()
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        for (const char* file :
             {"Basic/tindi_bg.bmp", "Basic/tindi_sd1.bmp", "Basic/tindi_sd2.bmp", "Basic/tindi_usb.bmp",
              "Basic/tindi_bluetooth.bmp", "Basic/tindi_navi.bmp", "Basic/tindi_dual.bmp", "Basic/tindi_antena_on0.bmp",
              "Basic/tindi_antena_on1.bmp", "Basic/tindi_antena_on2.bmp", "Basic/tindi_antena_on3.bmp",
              "Multi media/top_bar_bg.bmp", "Multi media/navisd_inactive_all.bmp",
              "Multi media/mediasd_inactive_all.bmp", "Multi media/usbs_btn_all.bmp", "PIP/pip_radio_mute_nor.bmp",
              "DVD/DVD_cursor_back_all.BMP"}) {
            fs::create_directories((to / file).parent_path());
            fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
        }
    }
};

} // namespace statustest
