// The AUX PIP beside the map over the AUX IN model and a capture port that
// records what it is asked, in the PIP layer: the AUX panel while no
// picture comes, the picture in its window at (400, 90) 400 x 300, and the
// driving cover over it only while a picture is on and the unit blocks
// video.
#include "Source/screens/overlays/AuxPIP.h"

#include "Source/base/DeviceSourceCodes.h"
#include "Source/screens/overlays/DevicePipPages.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPDrivePanel.h"
#include "platform/gfx/Screen.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/media/CapturePort.h"
#include "tests/devices/video/RecordingPort.h"
#include "tests/wren/screens/media/DeviceSwitch.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

inline constexpr const char* kPipFolders[] = {"PIP", "Basic", "etc"};

class AuxPIPTest : public settingstest::SettingsFixture {
protected:
    AuxPIPTest() : SettingsFixture(kPipFolders) {}

    void SetUp() override
    {
        SettingsFixture::SetUp();
        platform::media::RegisterCapturePort(port);
    }
    void TearDown() override
    {
        if (frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Settle();
        platform::Screen::Get().RemoveVideoPlane(kCapturePlane);
        SettingsFixture::TearDown();
        platform::media::RegisterCapturePort(nullptr);
    }
    void ShowPip()
    {
        static const CScreenTable tables[] = {DevicePipPages()};
        layer = new CPIPMain(tables);
        IxElementParams params{};
        params.Clear();
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        Settle();
        layer->SetPage(2, FID_AUX, 0);
        Settle();
        kernel->DrainQueue();
        Settle();
        pip = dynamic_cast<CAuxPIP*>(layer->GetActivePage());
        ASSERT_NE(pip, nullptr);
        ASSERT_TRUE(layer->IsShown());
        ASSERT_NE(pip->GetModel(), nullptr);
    }
    // The board's AUX signal as the main window hands it to the models.
    void Signal(int state)
    {
        frame->DeliverWithArgs(MLA_DEVICEEVENT, FID_AUX, static_cast<LPARAM>(BoardNotice::AuxSignal), state);
        Pump();
        kernel->DrainQueue();
        Settle();
        Repaint();
    }
    // What the port shows: a still picture of four coloured quarters where
    // the graph placed it.
    void ShowStillPicture()
    {
        std::vector<std::uint16_t> pixels(400 * 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                pixels[y * 400 + x] = y < 150 ? (x < 200 ? 0xF800 : 0x07E0) : (x < 200 ? 0x001F : 0xFFE0);
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(kCapturePlane, CAuxPIP::kVideoRect, pixels.data(), 400));
        Repaint();
    }
    void Drive(BOOL blocked)
    {
        ASSERT_TRUE(movietest::SetUnitDevice(DEVNO_PARK, blocked));
        Act(ACMD_PARKBRAKE, AEV_DEFAULT, blocked);
        Repaint();
    }
    bool CoverShown()
    {
        CPIPDrivePanel* cover = pip->GetCover();
        return cover && cover->IsCoverShown();
    }

    static constexpr int kCapturePlane = 1;
    std::shared_ptr<videotest::Port> port = std::make_shared<videotest::Port>();
    CPIPMain* layer = nullptr;
    CAuxPIP* pip = nullptr;
};

TEST(DevicePipPages, TheAuxPageIsTheAuxPIP)
{
    const CScreenEntry* row = nullptr;
    for (const CScreenEntry& entry : DevicePipPages())
        if (entry.nView == FID_AUX)
            row = &entry;
    ASSERT_NE(row, nullptr);
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, PIP_WIDTH, PIP_HEIGHT, FID_AUX, 0);
    IxElement* page = row->pfnNew(params);
    EXPECT_NE(dynamic_cast<CAuxPIP*>(page), nullptr);
    delete page;
}

TEST_F(AuxPIPTest, ThePictureInItsWindowBesideTheMap)
{
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoVideo"));
    EXPECT_EQ(connection->VideoControl(), 1);
    Signal(1);
    // The graph shows the picture at the window.
    const std::string region = "region 101 400 90 800 390";
    EXPECT_NE(std::find(port->calls.begin(), port->calls.end(), region), port->calls.end())
        << ::testing::PrintToString(port->calls) << " ready " << pip->GetModel()->IsDeviceReady() << " video "
        << pip->GetModel()->ShowsVideo();
    ShowStillPicture();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Picture"));
    Drive(TRUE);
    EXPECT_TRUE(CoverShown());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Cover"));
    frame->PopLayer(FID_OSD);
    Settle();
    EXPECT_EQ(connection->VideoControl(), 0);
}

TEST_F(AuxPIPTest, TheCoverHidesOnlyAPictureThatIsOn)
{
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    struct Case {
        int video;
        BOOL blocked;
        bool cover;
    };
    for (const Case& c : {Case{0, FALSE, false}, Case{0, TRUE, false}, Case{1, FALSE, false}, Case{1, TRUE, true}}) {
        SCOPED_TRACE(std::to_string(c.video) + " " + std::to_string(c.blocked));
        Drive(c.blocked);
        Signal(c.video);
        EXPECT_EQ(CoverShown(), c.cover);
        // The blocking changes while the picture stands.
        Drive(!c.blocked);
        EXPECT_EQ(CoverShown(), c.video && !c.blocked);
        Drive(c.blocked);
        EXPECT_EQ(CoverShown(), c.cover);
    }
}

} // namespace
