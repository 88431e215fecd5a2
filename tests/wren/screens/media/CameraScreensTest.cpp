// The camera menu and the two camera views over the cameras' video input
// models and a capture port that records what it is asked: the menu's
// buttons by the cameras' last signals, the views' messages on the manual
// clock, the picture through the colour key when it comes, the shot button
// only while a photo can be made and the photo written to the first card's
// photo folder behind the save popup.
#include "Source/screens/media/CameraMenuSheet.h"
#include "Source/screens/media/CameraViewSheet.h"

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/VideoInModel.h"
#include "platform/base/Text.h"
#include "platform/io/ConnectionDriver.h"
#include "tests/wren/screens/media/DeviceSwitch.h"
#include "tests/wren/screens/media/VideoInputFixture.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using movietest::SetUnitDevice;

// The view a camera button asked for.
struct Opened : IxReceiver {
    int ActionIsInvoked(int code, int kind, LPARAM) override
    {
        if (kind == AEV_DEFAULT)
            view = code;
        return 0;
    }
    LRESULT OnEvent(int, LPARAM) override { return 0; }
    int view = 0;
};

inline constexpr const char* kCameraFolders[] = {"Basic", "etc", "Multi media", "Setting", "DVD"};

class CameraScreensTest : public videoinputtest::VideoInputFixture {
protected:
    CameraScreensTest() : VideoInputFixture(kCameraFolders) {}

    void SetUp() override
    {
        VideoInputFixture::SetUp();
        fs::create_directories(unit.Host("Storage Card"));
    }
    IxElement* ShowView(int view)
    {
        IxElement* page = ShowFromTable(view);
        EXPECT_NE(page, nullptr);
        Repaint();
        return page;
    }
    CCameraViewSheet* ShowCamera(int view)
    {
        auto* sheet = dynamic_cast<CCameraViewSheet*>(ShowView(view));
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            EXPECT_NE(sheet->GetModel(), nullptr);
        }
        screen = sheet;
        return sheet;
    }
    // The camera's signal as the main window hands it to the models.
    void Signal(int view, int state)
    {
        const BoardNotice notice
            = view == FID_FRONTCAMERA ? BoardNotice::FrontCameraSignal : BoardNotice::RearCameraSignal;
        frame->DeliverWithArgs(MLA_DEVICEEVENT, view, static_cast<LPARAM>(notice), state);
        Pump();
        kernel->DrainQueue();
        Settle();
        Repaint();
    }
    void Card(BOOL in)
    {
        ASSERT_TRUE(SetUnitDevice(DEVNO_SD0, in));
        Act(IXA_DEVICEEVENT, in ? AEV_DEFAULT : AEV_DETACH, DEVNO_SD0);
        Repaint();
    }
    bool Visible(int id) { return VideoInputFixture::Visible(screen, id); }
    std::vector<fs::path> Photos() const
    {
        return FilesIn(fs::path("Storage Card") / "Quickroute_Lumo" / "UserData" / "MyPhoto");
    }

    IxElement* screen = nullptr;
};

TEST_F(CameraScreensTest, TheMenuEnablesACameraUnlessItsLastSignalSaidNone)
{
    CUnitStateWriter::Set(UnitState::FrontCameraNoSignal, 0);
    CUnitStateWriter::Set(UnitState::RearCameraNoSignal, 0);
    auto* menu = dynamic_cast<CCameraMenuSheet*>(ShowView(FID_CAMERA_FIRST));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsFrontAvailable());
    EXPECT_TRUE(menu->IsRearAvailable());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The front camera says it has no signal while the menu shows.
    CUnitStateWriter::Set(UnitState::FrontCameraNoSignal, 1);
    Repaint();
    EXPECT_FALSE(menu->IsFrontAvailable());
    EXPECT_TRUE(menu->IsRearAvailable());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("WithoutTheFrontCamera"));
    // A disabled button opens nothing; the rear one opens the rear view.
    Opened watcher;
    kernel->Subscribe(FID_REARCAMERA, &watcher);
    kernel->Subscribe(FID_FRONTCAMERA, &watcher);
    Tap(240, 270);
    EXPECT_EQ(watcher.view, 0);
    Tap(560, 270);
    EXPECT_EQ(watcher.view, FID_REARCAMERA);
    CUnitStateWriter::Set(UnitState::FrontCameraNoSignal, 0);
    Repaint();
    Tap(240, 270);
    EXPECT_EQ(watcher.view, FID_FRONTCAMERA);
    kernel->Unsubscribe(FID_REARCAMERA, &watcher);
    kernel->Unsubscribe(FID_FRONTCAMERA, &watcher);
}

TEST_F(CameraScreensTest, AViewWaitsForTheSignalThenSaysTheCameraIsNotConnected)
{
    struct Case {
        int view;
        const WCHAR* missing;
        const char* name;
    };
    for (const Case& c : {Case{FID_FRONTCAMERA, CCameraViewSheet::kFrontMissingText, "Front"},
                          Case{FID_REARCAMERA, CCameraViewSheet::kRearMissingText, "Rear"}}) {
        SCOPED_TRACE(c.name);
        CCameraViewSheet* view = ShowCamera(c.view);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetActivePageId(), AUX_TITLEPAGE);
        EXPECT_TRUE(view->GetMessage().Equals(CCameraViewSheet::kWaitingText));
        EXPECT_TRUE(screenshot::ScreenMatchesReference(std::string(c.name) + "Waiting"));
        EXPECT_EQ(connection->VideoControl(), 1);
        // Showing the screen took the clock on by a few hundred ms already.
        Wait(4500);
        EXPECT_TRUE(view->GetMessage().Equals(CCameraViewSheet::kWaitingText));
        Wait(500);
        EXPECT_TRUE(view->GetMessage().Equals(c.missing));
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference(std::string(c.name) + "NotConnected"));
        // A picture after the check: the message goes, the picture shows.
        Signal(c.view, 1);
        ShowStillPicture();
        EXPECT_TRUE(view->GetMessage().Equals(u""));
        EXPECT_EQ(view->GetActivePageId(), AUX_VIDEOVIEW);
        EXPECT_TRUE(screenshot::ScreenMatchesReference(std::string(c.name) + "Live"));
        // Lost again: the title page says so.
        Signal(c.view, 0);
        EXPECT_EQ(view->GetActivePageId(), AUX_TITLEPAGE);
        EXPECT_TRUE(view->GetMessage().Equals(c.missing));
        Hide(c.view);
        EXPECT_EQ(connection->VideoControl(), 0);
        platform::Screen::Get().RemoveVideoPlane(kCapturePlane);
    }
}

TEST_F(CameraScreensTest, APictureBeforeTheCheckLeavesNoMessage)
{
    CCameraViewSheet* view = ShowCamera(FID_REARCAMERA);
    ASSERT_NE(view, nullptr);
    Signal(FID_REARCAMERA, 1);
    EXPECT_TRUE(view->GetMessage().Equals(u""));
    Wait(5000);
    EXPECT_TRUE(view->GetMessage().Equals(u""));
    EXPECT_EQ(view->GetActivePageId(), AUX_VIDEOVIEW);
    // The rear view has no shot button, whatever the card.
    Card(TRUE);
    EXPECT_FALSE(view->CanTakePhoto());
    EXPECT_FALSE(Visible(CAM_SHOT));
}

TEST_F(CameraScreensTest, TheShotButtonShowsOnlyWhileAPhotoCanBeMade)
{
    CCameraViewSheet* view = ShowCamera(FID_FRONTCAMERA);
    ASSERT_NE(view, nullptr);
    struct Case {
        BOOL video;
        BOOL card;
        bool shown;
    };
    for (const Case& c :
         {Case{FALSE, FALSE, false}, Case{FALSE, TRUE, false}, Case{TRUE, FALSE, false}, Case{TRUE, TRUE, true}}) {
        SCOPED_TRACE(std::to_string(c.video) + " " + std::to_string(c.card));
        Card(c.card);
        Signal(FID_FRONTCAMERA, c.video);
        EXPECT_EQ(view->CanTakePhoto(), c.shown);
        EXPECT_EQ(Visible(CAM_SHOT), c.shown);
        // A press when none can be made does nothing.
        Act(CAM_SHOT);
        EXPECT_EQ(IsLayerShown(AUX_CAPTUREPOPUP) != FALSE, c.shown);
        Wait(200);
    }
    EXPECT_EQ(Photos().size(), 1u);
    // Pulling the card hides the button at once.
    Card(FALSE);
    EXPECT_FALSE(Visible(CAM_SHOT));
}

TEST_F(CameraScreensTest, TheShotWritesAJpegToTheCardsPhotoFolderBehindItsPopup)
{
    CCameraViewSheet* view = ShowCamera(FID_FRONTCAMERA);
    ASSERT_NE(view, nullptr);
    Card(TRUE);
    Signal(FID_FRONTCAMERA, 1);
    ShowStillPicture();
    ASSERT_TRUE(Visible(CAM_SHOT));
    Tap(731, 105);
    ASSERT_TRUE(IsLayerShown(AUX_CAPTUREPOPUP));
    EXPECT_TRUE(Photos().empty());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Wait(100);
    EXPECT_FALSE(IsLayerShown(AUX_CAPTUREPOPUP));
    const std::vector<fs::path> written = Photos();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].filename().string().rfind("CAPTURE_", 0), 0u);
    EXPECT_EQ(written[0].extension(), ".jpg");
    ExpectCaptureSized(view->GetLastPhoto().Text());
    EXPECT_EQ(platform::ToUtf8(view->GetLastPhoto().Text())
                  .rfind("\\Storage Card\\Quickroute_Lumo\\UserData\\MyPhoto\\CAPTURE_", 0),
              0u);
}

// A shot whose frame cannot be grabbed writes nothing and tells nobody, but
// the picture stays: the camera's input is not stopped for it, the view
// keeps its picture and its shot button, and the next shot is taken.
TEST_F(CameraScreensTest, AShotThatFailsLeavesThePictureShown)
{
    CCameraViewSheet* view = ShowCamera(FID_FRONTCAMERA);
    ASSERT_NE(view, nullptr);
    Card(TRUE);
    Signal(FID_FRONTCAMERA, 1);
    ShowStillPicture();
    ASSERT_TRUE(Visible(CAM_SHOT));
    // The input started, as the unit's source switch leaves it.
    view->GetModel()->StartPlayback();
    Settle();
    port->refuse = {"grab"};
    port->calls.clear();
    Tap(731, 105);
    Wait(100);
    Settle();
    Repaint();
    EXPECT_TRUE(Photos().empty());
    EXPECT_TRUE(view->GetLastPhoto().IsEmpty());
    EXPECT_FALSE(IsLayerShown(AUX_CAPTUREPOPUP));
    EXPECT_TRUE(view->HasPicture());
    EXPECT_EQ(view->GetActivePageId(), AUX_VIDEOVIEW);
    EXPECT_TRUE(Visible(CAM_SHOT));
    for (const std::string& call : port->calls)
        EXPECT_TRUE(call.rfind("grab", 0) == 0 || call.rfind("region", 0) == 0 || call.rfind("plane", 0) == 0) << call;
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The port mended: the next shot is written.
    port->refuse.clear();
    Tap(731, 105);
    Wait(100);
    EXPECT_EQ(Photos().size(), 1u);
    EXPECT_FALSE(view->GetLastPhoto().IsEmpty());
}

} // namespace
