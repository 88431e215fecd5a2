// The broadcast video area over a tuner model on the scripted bridge: the
// model's notices decide whether the colour key shows through at the
// video's rectangle or the stand-in picture fills the area (a table driven
// through the model and the park brake), and the two pictures as the
// driver sees them.
#include "Source/ui/BroadcastVideoPanel.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenterBase.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/RadioFixture.h"

#include <functional>
#include <memory>

namespace {

using namespace radiotest;

constexpr int kVideoPanelId = 9311;
constexpr RECT kPanel{80, 60, 720, 420};
// The video's rectangle on the screen, as the model reports it.
constexpr RECT kVideo{120, 90, 680, 405};
constexpr COLORREF kColourKey = RGB(248, 0, 248);
constexpr COLORREF kStandIn = RGB(8, 0, 0);
// The report of a bridge whose video went off.
constexpr auto kVideoOff = static_cast<TunerReport>(36);

class BroadcastVideoPanelTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
        devices = std::make_unique<IxDeviceManager>(FALSE);
        ASSERT_NE(devices->AddDevice(DEVNO_PARK, nullptr, 0, 0, 0, 0), nullptr);
        center->Devices().SetDeviceManager(devices.get());
        Open();
        TakeAudio();
        Confirm();
        model->Video().SetVideoRect(0, kVideo.left, kVideo.top, kVideo.right, kVideo.bottom);
    }
    void TearDown() override
    {
        frame->EndBusy();
        if (frame->IsLayerShown(kVideoPanelId))
            frame->PopLayer(kVideoPanelId);
        Pump();
        frame->BeginBusy();
        RadioFixture::TearDown();
        center->Models().ReleaseAllModels();
        center.reset();
        devices.reset();
    }
    void Show()
    {
        frame->SetBackgroundColor(RGB(18, 22, 30));
        panel = new CBroadcastVideoPanel(model, 5000);
        panel->SetId(kVideoPanelId);
        panel->SetRectNow(kPanel);
        panel->SetPictures(new IxColorImage(kColourKey, 10, 10), new IxColorImage(kStandIn, 10, 10));
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(panel, nullptr, IXLAYER_SCREEN));
        Paint();
        frame->BeginBusy();
    }
    void Paint()
    {
        frame->EndBusy();
        kernel->DrainQueue();
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
        frame->BeginBusy();
    }
    void Park(BOOL locked)
    {
        devices->FindDevice(DEVNO_PARK)->nState = locked ? IXDS_MOUNTED : IXDS_REGISTERED;
        PushGlobalAction(ACMD_PARKBRAKE, AEV_DEFAULT, locked);
    }
    // What the screen shows at a point: 'k' the colour key, 's' the
    // stand-in, '?' anything else.
    char At(int x, int y)
    {
        const screenshot::Image shot = screenshot::CaptureScreen();
        const std::uint32_t pixel = shot.At(x, y);
        const std::uint32_t r = pixel >> 16 & 0xFF;
        const std::uint32_t g = pixel >> 8 & 0xFF;
        const std::uint32_t b = pixel & 0xFF;
        if (r > 240 && g < 8 && b > 240)
            return 'k';
        return r < 12 && g < 12 && b < 12 ? 's' : '?';
    }

    std::unique_ptr<IxModelCenter> center;
    std::unique_ptr<IxDeviceManager> devices;
    CBroadcastVideoPanel* panel = nullptr;
};

TEST_F(BroadcastVideoPanelTest, NoticesDecideWhetherTheVideoShowsThrough)
{
    Show();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool video;
        char inside; // at the video's centre
        char around; // between the panel's edge and the video
    } steps[] = {
        {"came with the video off", [] {}, false, 's', 's'},
        {"video on", [&] { Report(TunerReport::VideoOn); }, true, 'k', 's'},
        {"a channel scan began", [&] { model->Scan().StartScan(), ScanReport(TunerReport::ScanCount, 20, 0); }, false,
         's', 's'},
        {"the scan went on", [&] { ScanReport(TunerReport::ScanChannel, 20, 5); }, false, 's', 's'},
        {"the scan ended", [&] { Report(TunerReport::ScanComplete), Report(TunerReport::VideoOn); }, true, 'k', 's'},
        {"the drive lock came on", [&] { Park(TRUE); }, false, 's', 's'},
        {"the drive lock went off", [&] { Park(FALSE); }, true, 'k', 's'},
        {"video off", [&] { Report(kVideoOff); }, false, 's', 's'},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        Paint();
        EXPECT_EQ(panel->ShowsVideo(), step.video);
        EXPECT_EQ(At((kVideo.left + kVideo.right) / 2, (kVideo.top + kVideo.bottom) / 2), step.inside);
        EXPECT_EQ(At(kPanel.left + 10, kPanel.top + 10), step.around);
    }
}

TEST_F(BroadcastVideoPanelTest, TheVideoShowsThroughTheColourKey)
{
    Report(TunerReport::VideoOn);
    Show();
    ASSERT_TRUE(panel->ShowsVideo());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(BroadcastVideoPanelTest, TheStandInFillsTheAreaWhileAScanRuns)
{
    Report(TunerReport::VideoOn);
    ASSERT_EQ(model->Scan().StartScan(), 1);
    ScanReport(TunerReport::ScanCount, 20, 0);
    Show();
    EXPECT_TRUE(panel->IsVideoHidden());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
