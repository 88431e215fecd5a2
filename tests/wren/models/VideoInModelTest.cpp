// The video-input models over their bridges and a capture port that records
// what it is asked: the input's signal, forwarded by the main window to
// every model that listens, turns the AUX model's video on (the device is
// forced present, the picture fills the screen, the screens hear the
// video notifications) and off (the graph goes when the model gives its
// source up); the cameras' signals leave it alone.
#include "Source/models/VideoInModel.h"

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/video/XxFilterBridge.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/SourceSheet.h"
#include "platform/io/ConnectionDriver.h"
#include "tests/devices/video/RecordingPort.h"
#include "tests/wren/models/ModelFixture.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace modeltest;

class VideoInModelTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        platform::media::RegisterCapturePort(port);
        heard = std::make_unique<frametest::ActionListener>(MODELID_AUX);
        forced = std::make_unique<frametest::ActionListener>(IXA_FORCENOTICE);
    }
    void TearDown() override
    {
        for (CVideoInModel* model : models)
            model->Release();
        heard.reset();
        forced.reset();
        platform::media::RegisterCapturePort(nullptr);
        ModelFixture::TearDown();
    }
    // The main window's forwarding of a board notice for a view.
    void Signal(int view, BoardNotice notice, int state)
    {
        frame->DeliverWithArgs(kForwardedEvent, view, static_cast<LPARAM>(notice), state);
        Pump();
        kernel->DrainQueue();
        Pump();
    }
    Log Notices()
    {
        kernel->DrainQueue();
        Log out;
        for (const auto& h : heard->heard) {
            char text[48];
            std::snprintf(text, sizeof text, "0x%02x %ld", h.kind, static_cast<long>(h.value));
            out.push_back(text);
        }
        heard->heard.clear();
        return out;
    }
    Log Forced()
    {
        Log out;
        for (const auto& h : forced->heard)
            out.push_back(N(h.kind) + " " + N(h.value));
        forced->heard.clear();
        return out;
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> taken;
        taken.swap(port->calls);
        return taken;
    }

    // The main window forwards board notices as this action (kind AEV_ARGS).
    static constexpr int kForwardedEvent = MLA_DEVICEEVENT;
    std::shared_ptr<videotest::Port> port = std::make_shared<videotest::Port>();
    std::unique_ptr<frametest::ActionListener> heard;
    std::unique_ptr<frametest::ActionListener> forced;
    std::vector<CVideoInModel*> models;
};

TEST_F(VideoInModelTest, EachInputIsAModelOverItsOwnVideoBridge)
{
    struct Case {
        CVideoInModel* (*get)();
        int id;
    };
    for (const Case& c : {Case{GetAuxInModel, MODELID_AUX}, Case{GetCamera1Model, MODELID_CAMERA1},
                          Case{GetCamera2Model, MODELID_CAMERA2}}) {
        SCOPED_TRACE(c.id);
        CVideoInModel* model = c.get();
        ASSERT_NE(model, nullptr);
        models.push_back(model);
        EXPECT_EQ(model->GetModelId(), c.id);
        EXPECT_NE(dynamic_cast<devices::XxFilterBridge*>(model->GetBridge()), nullptr);
        EXPECT_TRUE(model->Video().HasLayout());
    }
}

TEST_F(VideoInModelTest, TheAuxSignalShowsTheAuxVideoAndTheCamerasSignalsLeaveIt)
{
    CVideoInModel* aux = GetAuxInModel();
    ASSERT_NE(aux, nullptr);
    models.push_back(aux);
    DWORD granted = 0;
    {
        IxBusyScope busy(frame);
        aux->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        aux->Video().SetVideoScreen(0);
        // As its screen does when it comes up: the bridge connects at once.
        aux->Connection().ConnectDevice();
    }
    Pump();
    ASSERT_TRUE(aux->Connection().IsConnected());
    Notices();
    Calls();

    Signal(FID_FRONTCAMERA, BoardNotice::FrontCameraSignal, 1);
    Signal(FID_REARCAMERA, BoardNotice::RearCameraSignal, 1);
    Signal(FID_IPOD, BoardNotice::IpodVideoSignal, 1);
    EXPECT_EQ(Notices(), Log{});
    EXPECT_EQ(Forced(), Log{});
    EXPECT_TRUE(Calls().empty());

    Signal(FID_AUX, BoardNotice::AuxSignal, 1);
    EXPECT_EQ(Forced(), (Log{N(AEV_DEFAULT) + " " + N(DEVNO_AUX)}));
    const Log on = Notices();
    EXPECT_NE(std::find(on.begin(), on.end(), "0x23 0"), on.end());
    const std::vector<std::string> calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "region 101 0 0 800 480"), calls.end());
    EXPECT_EQ(calls.back(), "run");

    // Off: the screens hear it; the graph goes with the source.
    Signal(FID_AUX, BoardNotice::AuxSignal, 0);
    const Log off = Notices();
    EXPECT_NE(std::find(off.begin(), off.end(), "0x24 1"), off.end());
    {
        IxBusyScope busy(frame);
        aux->ReleaseSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    }
    EXPECT_EQ(Calls().back(), "close");
}

// A source screen of the AUX input, logging the video state it is told.
class AuxScreen : public CSourceSheet {
public:
    AuxScreen(IxSourceModel* model, Log* log) : CSourceSheet(5000, 500, model), log(log) {}
    void ShowVideoState(BOOL on) override { log->push_back("video " + N(on)); }
    Log* log;
};

TEST_F(VideoInModelTest, TheAuxScreenConnectsItsModelPlacesItsVideoAndHearsItComeAndGo)
{
    IxModelCenter center(50, 50, 0, 0);
    CVideoInModel* aux = GetAuxInModel();
    ASSERT_NE(aux, nullptr);
    models.push_back(aux);
    IxSourceModel* source = aux;
    EXPECT_FALSE(source->IsDeviceReady());
    EXPECT_TRUE(source->HasVideoLayout());

    Log log;
    auto* screen = new AuxScreen(aux, &log);
    screen->SetId(FID_AUX);
    screen->SetRectNow(RECT{0, 0, 800, 480});
    screen->SetFlags(0, IXF_PENDING);
    ASSERT_TRUE(frame->PushLayer(screen, nullptr, IXLAYER_SCREEN));
    Pump();
    kernel->DrainQueue();
    Pump();
    // The screen's device cycle connected the input and took its source; its
    // window is the whole screen.
    EXPECT_TRUE(source->IsDeviceReady());
    EXPECT_NE(aux->GetStatus() & MSB_VIDEO0, 0u);
    RECT video{};
    ASSERT_TRUE(source->GetVideoRect(&video));
    EXPECT_EQ(video.right - video.left, 800);
    EXPECT_EQ(video.bottom - video.top, 480);
    log.clear();

    Signal(FID_FRONTCAMERA, BoardNotice::FrontCameraSignal, 1);
    EXPECT_EQ(log, Log{});
    Signal(FID_AUX, BoardNotice::AuxSignal, 1);
    EXPECT_TRUE(source->ShowsVideo());
    EXPECT_EQ(log, Log{"video 1"});
    Signal(FID_AUX, BoardNotice::AuxSignal, 0);
    EXPECT_FALSE(source->ShowsVideo());
    EXPECT_EQ(log, (Log{"video 1", "video 0"}));

    frame->PopLayer(FID_AUX);
    Pump();
    kernel->DrainQueue();
    for (CVideoInModel* model : models)
        model->Release();
    models.clear();
    center.Models().ReleaseAllModels();
}

} // namespace
