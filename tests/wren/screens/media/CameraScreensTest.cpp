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
#include "Source/screens/media/MediaScreens.h"
#include "platform/base/Text.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Screen.h"
#include "platform/io/ConnectionDriver.h"
#include "platform/media/CapturePort.h"
#include "tests/wren/devices/video/RecordingPort.h"
#include "tests/wren/screens/media/DeviceSwitch.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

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

class CameraScreensTest : public settingstest::SettingsFixture {
protected:
    CameraScreensTest() : SettingsFixture(kCameraFolders) {}

    void SetUp() override
    {
        SettingsFixture::SetUp();
        fs::create_directories(unit.Host("Storage Card"));
        port->frame = videotest::GreyFrame(720, 480);
        platform::media::RegisterCapturePort(port);
    }
    void TearDown() override
    {
        platform::Screen::Get().RemoveVideoPlane(kCapturePlane);
        SettingsFixture::TearDown();
        platform::media::RegisterCapturePort(nullptr);
    }
    IxElement* ShowView(int view)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, view, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == view)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        Show(page);
        kernel->DrainQueue();
        Settle();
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
    // A still picture on the capture port's plane: four coloured quarters.
    void ShowStillPicture()
    {
        std::vector<std::uint16_t> pixels(800 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                pixels[y * 800 + x] = y < 240 ? (x < 400 ? 0xF800 : 0x07E0) : (x < 400 ? 0x001F : 0xFFE0);
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(kCapturePlane, RECT{0, 0, 800, 480}, pixels.data(), 800));
        Repaint();
    }
    void Card(BOOL in)
    {
        ASSERT_TRUE(SetUnitDevice(DEVNO_SD0, in));
        Act(IXA_DEVICEEVENT, in ? AEV_DEFAULT : AEV_DETACH, DEVNO_SD0);
        Repaint();
    }
    bool Visible(int id)
    {
        IxElement* child = screen->FindElement(IXFIND_ID, id, nullptr, screen, screen);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    std::vector<fs::path> Photos() const
    {
        std::vector<fs::path> found;
        const fs::path folder = fs::path(unit.Root()) / "Storage Card" / "Quickroute_Lumo" / "UserData" / "MyPhoto";
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                found.push_back(entry.path());
        return found;
    }

    static constexpr int kCapturePlane = 1;
    std::shared_ptr<videotest::Port> port = std::make_shared<videotest::Port>();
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
    std::vector<BYTE> bytes;
    ASSERT_EQ(platform::ReadPictureFile(view->GetLastPhoto().Text(), bytes), platform::PictureStatus::Ok);
    platform::PictureInfo info;
    platform::Picture picture;
    ASSERT_EQ(platform::DecodePicture(bytes.data(), bytes.size(), {}, info, picture), platform::PictureStatus::Ok);
    EXPECT_EQ(info.width, 720);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(platform::ToUtf8(view->GetLastPhoto().Text())
                  .rfind("\\Storage Card\\Quickroute_Lumo\\UserData\\MyPhoto\\CAPTURE_", 0),
              0u);
}

} // namespace
