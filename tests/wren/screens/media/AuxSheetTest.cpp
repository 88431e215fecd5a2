// The AUX screen over the AUX IN model and a capture port that records what
// it is asked: the title page while the input has no picture, the picture
// through the colour key when it comes, the drive picture instead while the
// unit blocks video, the capture button only while a capture can be made,
// and the capture written to the USB disk behind its popup.
#include "Source/screens/media/AuxSheet.h"

#include "Lib_cpp/image/Image.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/models/VideoInModel.h"
#include "platform/base/Text.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/io/FreeSpace.h"
#include "tests/wren/screens/media/DeviceSwitch.h"
#include "tests/wren/screens/media/VideoInputFixture.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using movietest::SetUnitDevice;

inline constexpr const char* kAuxFolders[] = {"Basic", "etc", "Multi media", "DVD"};

class AuxSheetTest : public videoinputtest::VideoInputFixture {
protected:
    AuxSheetTest() : VideoInputFixture(kAuxFolders) {}

    void ShowAux()
    {
        screen = dynamic_cast<CAuxSheet*>(ShowFromTable(FID_AUX));
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetModel(), nullptr);
        ASSERT_TRUE(screen->GetModel()->IsDeviceReady());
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
    void Drive(BOOL blocked)
    {
        ASSERT_TRUE(SetUnitDevice(DEVNO_PARK, blocked));
        Act(ACMD_PARKBRAKE, AEV_DEFAULT, blocked);
        Repaint();
    }
    void Disk(BOOL in)
    {
        ASSERT_TRUE(SetUnitDevice(DEVNO_USB, in));
        Act(IXA_DEVICEEVENT, in ? AEV_DEFAULT : AEV_DETACH, DEVNO_USB);
        Repaint();
    }
    // Another source taken: the screen goes and the input is let go.
    void Leave()
    {
        DWORD granted = 0;
        screen->GetModel()->ReleaseSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        Hide(FID_AUX);
    }
    bool Visible(int id) { return VideoInputFixture::Visible(screen, id); }
    std::vector<fs::path> Captures() const { return FilesIn(fs::path("HDD") / "CAPTURE"); }

    CAuxSheet* screen = nullptr;
};

TEST_F(AuxSheetTest, WithoutAPictureTheTitlePageStands)
{
    ShowAux();
    Repaint();
    EXPECT_EQ(screen->GetActivePageId(), AUX_TITLEPAGE);
    EXPECT_FALSE(Visible(AUX_DRIVEPICTURE));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The connection driver's video switch while the screen shows, and after.
    EXPECT_EQ(connection->VideoControl(), 1);
    Hide(FID_AUX);
    EXPECT_EQ(connection->VideoControl(), 0);
}

TEST_F(AuxSheetTest, ThePictureShowsThroughTheColourKeyWhenItComes)
{
    ShowAux();
    Signal(1);
    ShowStillPicture();
    EXPECT_EQ(screen->GetActivePageId(), AUX_VIDEOVIEW);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Panel"));
    // The panel goes after 5 s untouched: the picture alone.
    Wait(5000);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Alone"));
    // The picture goes: the title page again.
    Signal(0);
    EXPECT_EQ(screen->GetActivePageId(), AUX_TITLEPAGE);
}

TEST_F(AuxSheetTest, WhileTheUnitBlocksVideoThePictureGivesWayToTheDrivePicture)
{
    ShowAux();
    Drive(TRUE);
    // No picture: nothing to block.
    EXPECT_FALSE(Visible(AUX_DRIVEPICTURE));
    Signal(1);
    ShowStillPicture();
    EXPECT_EQ(screen->GetActivePageId(), AUX_TITLEPAGE);
    EXPECT_TRUE(Visible(AUX_DRIVEPICTURE));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Drive(FALSE);
    EXPECT_FALSE(Visible(AUX_DRIVEPICTURE));
    EXPECT_EQ(screen->GetActivePageId(), AUX_VIDEOVIEW);
    Drive(TRUE);
    EXPECT_TRUE(Visible(AUX_DRIVEPICTURE));
    // The picture goes: so does the drive picture.
    Signal(0);
    EXPECT_FALSE(Visible(AUX_DRIVEPICTURE));
}

// The capture needs the picture, the disk and 100 MB free on it.
TEST_F(AuxSheetTest, TheCaptureButtonShowsOnlyWhileACaptureCanBeMade)
{
    ShowAux();
    fs::create_directories(fs::path(unit.Root()) / "HDD");
    // The disk's free space as set here holds for this test alone.
    struct FreeSpaceSet {
        ~FreeSpaceSet() { platform::ClearFreeSpace(); }
    } set;
    struct Case {
        BOOL video;
        BOOL disk;
        ULONGLONG freeMegabytes;
        bool shown;
    };
    for (const Case& c : {Case{FALSE, FALSE, 100, false}, Case{FALSE, TRUE, 100, false}, Case{TRUE, FALSE, 100, false},
                          Case{TRUE, TRUE, 100, true}, Case{TRUE, TRUE, 99, false}, Case{FALSE, TRUE, 99, false},
                          Case{TRUE, FALSE, 99, false}}) {
        SCOPED_TRACE(std::to_string(c.video) + " " + std::to_string(c.disk) + " " + std::to_string(c.freeMegabytes));
        ASSERT_TRUE(platform::SetFreeSpace(u"\\HDD", c.freeMegabytes << 20));
        Disk(c.disk);
        Signal(c.video);
        EXPECT_EQ(screen->CanCapture(), c.shown);
        EXPECT_EQ(Visible(AUX_CAPTURE), c.shown);
        // A press when none can be made does nothing.
        Act(AUX_CAPTURE);
        EXPECT_EQ(IsLayerShown(AUX_CAPTUREPOPUP), c.shown);
        Wait(200);
    }
    // Pulling the disk hides the button at once.
    Disk(FALSE);
    EXPECT_FALSE(Visible(AUX_CAPTURE));
}

TEST_F(AuxSheetTest, TheCaptureWritesAJpegToTheDiskBehindItsPopup)
{
    ShowAux();
    Disk(TRUE);
    Signal(1);
    ShowStillPicture();
    ASSERT_TRUE(Visible(AUX_CAPTURE));
    Tap(38, 113);
    ASSERT_TRUE(IsLayerShown(AUX_CAPTUREPOPUP));
    EXPECT_TRUE(Captures().empty());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Wait(100);
    EXPECT_FALSE(IsLayerShown(AUX_CAPTUREPOPUP));
    const std::vector<fs::path> written = Captures();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].filename().string().rfind("CAPTURE_", 0), 0u);
    EXPECT_EQ(written[0].extension(), ".jpg");
    // It decodes: the frame the input sent.
    ExpectCaptureSized(screen->GetLastCapture().Text());
    EXPECT_EQ(platform::ToUtf8(screen->GetLastCapture().Text()).rfind("\\HDD\\CAPTURE\\CAPTURE_", 0), 0u);
}

TEST_F(AuxSheetTest, AnotherSourceAskedForDarkensThePictureAtOnce)
{
    ShowAux();
    Signal(1);
    ShowStillPicture();
    auto* view = dynamic_cast<CAuxVideoView*>(screen->GetActivePage());
    ASSERT_NE(view, nullptr);
    Act(FID_MUSIC);
    EXPECT_TRUE(view->IsLeaving());
    const screenshot::Image shot = screenshot::CaptureScreen();
    EXPECT_EQ(shot.pixels[300 * 800 + 400] & 0xF0F0F0, 0x000000u);
}

} // namespace

// A capture port that cannot build the picture's graph: the signal comes but
// no picture does, so the screen must never show the colour key; once the
// port can, the screen shown again brings the picture.
TEST_F(AuxSheetTest, APictureThePortCannotShowLeavesNoColourKey)
{
    for (const char* step : {"capture", "connect"}) {
        SCOPED_TRACE(step);
        port->refuse = {step};
        ShowAux();
        Signal(1);
        const screenshot::Image shot = screenshot::CaptureScreen();
        int keyed = 0;
        for (std::uint32_t pixel : shot.pixels)
            keyed += (pixel & 0xF8FCF8) == 0xF800F8;
        EXPECT_EQ(keyed, 0);
        EXPECT_EQ(screen->GetActivePageId(), AUX_TITLEPAGE);
        Leave();
    }
    // The port mended, the input taken again: the picture comes.
    port->refuse.clear();
    ShowAux();
    DWORD granted = 0;
    screen->GetModel()->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    kernel->DrainQueue();
    Settle();
    Repaint();
    EXPECT_EQ(screen->GetActivePageId(), AUX_VIDEOVIEW);
}

// The port cannot build the picture's graph while the signal stands (no
// capture filter, its pins refused): the title page, and the model tries
// again while the screen stays; once the port can, the picture comes
// without the source being left.
TEST_F(AuxSheetTest, ThePictureComesOnceThePortCanShowItAgain)
{
    for (const char* step : {"capture", "connect"}) {
        SCOPED_TRACE(step);
        port->refuse = {step};
        ShowAux();
        // Shown again, the screen takes the input again.
        DWORD granted = 0;
        screen->GetModel()->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        Signal(1);
        EXPECT_EQ(screen->GetActivePageId(), AUX_TITLEPAGE);
        Wait(CVideoInModel::kPictureRetryMs);
        Settle();
        EXPECT_EQ(screen->GetActivePageId(), AUX_TITLEPAGE);
        port->refuse.clear();
        Wait(CVideoInModel::kPictureRetryMs);
        Settle();
        Repaint();
        EXPECT_EQ(screen->GetActivePageId(), AUX_VIDEOVIEW);
        EXPECT_TRUE(screen->GetModel()->ShowsVideo());
        ShowStillPicture();
        EXPECT_TRUE(screenshot::ScreenMatchesReference());
        Signal(0);
        Leave();
    }
}
