// The iPod screen's video page over the iPod models, the board's iPod and a
// capture port, on the manual clock, driven through the kernel and compared
// pixel for pixel with its references: the film playing under its panel in
// the full and the basic layout, the panel gone after 5 s untouched, the
// drive picture while driving, the capture popup, the reading panel on the
// failures 8 and 10. Tables: the idle time restarted by a touch and by the
// repeat key; the layout by its buttons and by the full-screen key, one
// button shown at a time; the capture button by the hard disk's state; the
// connection driver's video switch; another source screen asked for; the
// hand-over between the pages when one has nothing to play; a second switch
// ignored until the page switched to has come up.
#include "Source/screens/media/IpodVideoSheet.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/IpodFlags.h"
#include "Source/screens/media/IpodBusyViews.h"
#include "Source/screens/media/IpodMusicParts.h"
#include "Source/screens/media/IpodReadingPanel.h"
#include "Source/screens/media/IpodSheet.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/ModelProgressBar.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/UnitFonts.h"
#include "platform/gfx/Screen.h"
#include "platform/media/CapturePort.h"
#include "tests/common/ActionListener.h"
#include "tests/common/Screenshot.h"
#include "tests/devices/video/RecordingPort.h"
#include "tests/wren/models/IpodFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ipodtest;
namespace fs = std::filesystem;

constexpr int kVideoSongs = 4;   // the root's list of every song
constexpr int kPicturePlane = 1; // the capture port's plane

class IpodVideoSheetTest : public IpodFixture {
protected:
    void SetUp() override
    {
        IpodFixture::SetUp();
        ResetIpodFlags();
        CopyPictures();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        port->frame = videotest::GreyFrame(720, 480);
        platform::media::RegisterCapturePort(port);
        devices = std::make_unique<IxDeviceManager>(FALSE);
        ASSERT_NE(devices->AddDevice(DEVNO_USB, u"\\HDD\\", 0, 0, 0, 0), nullptr);
        ASSERT_NE(devices->AddDevice(DEVNO_PARK, nullptr, 0, 0, 0, 0), nullptr);
        center->Devices().SetDeviceManager(devices.get());
        fs::create_directories(unit.Host("HDD"));
        musicAsked = std::make_unique<frametest::ActionListener>(FID_IPOD_MUSIC);
        videoAsked = std::make_unique<frametest::ActionListener>(FID_IPOD_VIDEO);
    }
    void TearDown() override
    {
        musicAsked.reset();
        videoAsked.reset();
        for (int layer : {int{IPV_CAPTUREPOPUP}, int{IPB_WAITVIEW}, int{IPB_LOADINGVIEW}, int{FID_IPOD}})
            if (frame->IsLayerShown(layer))
                frame->PopLayer(layer);
        Pump();
        platform::Screen::Get().RemoveVideoPlane(kPicturePlane);
        center->Devices().SetDeviceManager(nullptr);
        devices.reset();
        ResetIpodFlags();
        IpodFixture::TearDown();
        platform::media::RegisterCapturePort(nullptr);
    }
    void CopyPictures()
    {
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        for (const char* folder : {"ipod", "Basic", "Multi media", "DVD", "DMB_DAB", "etc", "Bluetooth", "PIP"}) {
            fs::create_directories(to / folder);
            for (const auto& file : fs::directory_iterator(from / folder))
                fs::copy_file(file.path(), to / folder / file.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    // The iPod plugged in, the screen made on the page the preference names
    // and shown.
    void Show(DWORD musicFirst = 0)
    {
        MakeMusic();
        MakeMovie();
        Attach();
        frame->NotifyDeviceCheck(AEV_ATTACH, DEVNO_IPOD);
        Run();
        s_fiPodAttached = musicFirst;
        sheet = new CiPodSheet;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_IPOD, 0);
        sheet->Create(&params);
        ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
        Run();
        page = sheet->GetVideoPage();
        ASSERT_NE(page, nullptr);
        view = page->GetVideoView();
        ASSERT_NE(view, nullptr);
    }
    // The films' model plays the first film with a picture on the plane.
    void PlayFilm()
    {
        center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        Run();
        CDataNode* films = movie->GetRoot()->ChildAt(0);
        ASSERT_NE(films, nullptr);
        movie->SetCurrentNode(films);
        movie->Browse().LoadNode(films);
        Run();
        ASSERT_EQ(movie->IPodSelectAndReshuffle(films, 0, TRUE), 1);
        Rest();
        ShowStillPicture();
    }
    // Four coloured quarters on the capture port's plane.
    void ShowStillPicture()
    {
        std::vector<std::uint16_t> pixels(800 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                pixels[y * 800 + x] = y < 240 ? (x < 400 ? 0xF800 : 0x07E0) : (x < 400 ? 0x001F : 0xFFE0);
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(kPicturePlane, RECT{0, 0, 800, 480}, pixels.data(), 800));
    }
    void Tick(int ms)
    {
        for (int step = 0; step < ms; step += 100) {
            clock.Advance(static_cast<std::uint64_t>(std::min(100, ms - step)));
            Drain();
        }
    }
    void Drain()
    {
        Pump();
        kernel->DrainQueue();
        Pump();
    }
    void Rest()
    {
        Run();
        Tick(CiPodVideoSheet::kHoldMs + 100);
        Run();
    }
    void Key(int code, int kind, LPARAM param = 0)
    {
        PushGlobalAction(code, kind, param);
        Drain();
    }
    // The shown play position made that of a known clock.
    void Freeze(int seconds)
    {
        page->ShowPosition(seconds);
        auto* panel = dynamic_cast<IxView*>(view->FindElement(IXFIND_ID, kIxIdlePanelId, nullptr, view, view));
        ASSERT_NE(panel, nullptr);
        auto* bar = dynamic_cast<CModelProgressBar*>(panel->ChildAt(POINT{100, 373}));
        ASSERT_NE(bar, nullptr);
        bar->ShowPosition(seconds);
    }
    void Repaint()
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    bool Visible(int id) const
    {
        IxElement* child = view->FindElement(IXFIND_ID, id, nullptr, view, view);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    bool PanelShown() const { return Visible(kIxIdlePanelId); }
    std::u16string Message() const { return std::u16string(sheet->GetReadingPanel()->GetMessage().Text()); }
    void Disk(int state)
    {
        devices->FindDevice(DEVNO_USB)->nState = state;
        Key(IXA_DEVICEEVENT, state == IXDS_MOUNTED ? AEV_DEFAULT : AEV_DETACH, DEVNO_USB);
    }
    void Park(BOOL driving)
    {
        devices->FindDevice(DEVNO_PARK)->nState = driving ? IXDS_MOUNTED : IXDS_REGISTERED;
        Key(ACMD_PARKBRAKE, AEV_DEFAULT, driving);
    }
    std::shared_ptr<videotest::Port> port = std::make_shared<videotest::Port>();
    std::unique_ptr<IxDeviceManager> devices;
    std::unique_ptr<frametest::ActionListener> musicAsked;
    std::unique_ptr<frametest::ActionListener> videoAsked;
    CiPodSheet* sheet = nullptr;
    CiPodVideoSheet* page = nullptr;
    CiPodVideoView* view = nullptr;
};

TEST_F(IpodVideoSheetTest, FilmUnderItsPanelInBothLayoutsThenAlone)
{
    Show();
    ASSERT_EQ(sheet->GetActivePage(), page);
    PlayFilm();
    Key(IPV_RESTARTIDLE, AEV_DEFAULT); // a touch
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(Visible(IPV_TOBASIC));
    EXPECT_FALSE(Visible(IPV_TOFULL));
    Freeze(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Full"));
    Key(IPV_TOBASIC, AEV_DEFAULT);
    Tick(CiPodVideoView::kLayoutOffMs);
    EXPECT_TRUE(Visible(IPV_TOFULL));
    EXPECT_FALSE(Visible(IPV_TOBASIC));
    Freeze(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Basic"));
    Key(IPV_TOFULL, AEV_DEFAULT);
    Tick(CiPodVideoView::kIdleMs);
    EXPECT_FALSE(PanelShown());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Alone"));
}

TEST_F(IpodVideoSheetTest, DrivePictureWhileDriving)
{
    Show();
    PlayFilm();
    Key(IPV_RESTARTIDLE, AEV_DEFAULT);
    Park(TRUE);
    EXPECT_TRUE(Visible(MSC_PARKBRAKE));
    Freeze(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Park(FALSE);
    EXPECT_FALSE(Visible(MSC_PARKBRAKE));
}

TEST_F(IpodVideoSheetTest, ReadingPanelOnTheFailures)
{
    Show();
    PlayFilm();
    connection->SetIpod(true);
    Key(IPV_RESTARTIDLE, AEV_DEFAULT);
    // 8: the iPod is there but cannot be read; the connection is not looked
    // at again.
    page->ShowMessage(MSG_DEVICEFAILED);
    EXPECT_EQ(Message(), u"iPod과 연결상태가 좋지 않아 정보를 읽을 수 없습니다. 다시 연결해 주세요.");
    EXPECT_FALSE(kernel->IsTimerSet(page, page->PollTimerId()));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Failed"));
    // 10: no film to play, the flag the music page reads.
    page->ShowMessage(MSG_MODELERROR);
    EXPECT_EQ(Message(), u"재생 가능한 파일을 찾을수 없습니다.");
    EXPECT_EQ(s_fiPodNoPlayableFile, 1u);
    EXPECT_EQ(s_fiPodNoMusicFile, 0u);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoPlayableFile"));
}

TEST_F(IpodVideoSheetTest, TouchAndRepeatKeyRestartTheIdleTime)
{
    Show();
    PlayFilm();
    Key(IPV_RESTARTIDLE, AEV_DEFAULT);
    ASSERT_TRUE(PanelShown());
    Tick(CiPodVideoView::kIdleMs - 1000);
    EXPECT_TRUE(PanelShown());
    Key(IPV_RESTARTIDLE, AEV_DEFAULT); // a touch
    Tick(CiPodVideoView::kIdleMs - 1000);
    EXPECT_TRUE(PanelShown());
    Tick(2000);
    EXPECT_FALSE(PanelShown());
    // The repeat key restarts the idle time and steps the repeat.
    const int repeat = movie->GetBridgeStatus(IPQ_REPEAT, 0);
    frametest::PostedActions posted({IPV_RESTARTIDLE});
    Key(MUS_KEY_REPEAT, AEV_HOLDSTART);
    Drain();
    EXPECT_EQ(posted.text, "12925/4096 ");
    EXPECT_TRUE(PanelShown());
    Run();
    EXPECT_NE(movie->GetBridgeStatus(IPQ_REPEAT, 0), repeat);
}

TEST_F(IpodVideoSheetTest, LayoutByItsButtonsAndTheFullScreenKey)
{
    Show();
    PlayFilm();
    struct Case {
        int code;
        int kind;
        int layout; // after
    };
    const Case cases[] = {
        {IPV_TOBASIC, AEV_DEFAULT, CiPodMovieModel::kLayoutWide},
        {IPV_TOFULL, AEV_DEFAULT, CiPodMovieModel::kLayoutFull},
        {KEY_REMOTE_DISPLAYHELD, AEV_SHORTEND, CiPodMovieModel::kLayoutWide},
        {KEY_REMOTE_DISPLAYHELD, AEV_LONGEND, CiPodMovieModel::kLayoutFull},
        {KEY_REMOTE_DISPLAYHELD, AEV_HOLDSTART, CiPodMovieModel::kLayoutFull}, // not a full-screen press
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.kind));
        Key(c.code, c.kind);
        Drain();
        EXPECT_EQ(movie->GetVideoLayout(), c.layout);
        const bool basic = c.layout == CiPodMovieModel::kLayoutWide;
        EXPECT_EQ(Visible(IPV_TOFULL), basic);
        EXPECT_EQ(Visible(IPV_TOBASIC), !basic);
        Tick(CiPodVideoView::kLayoutOffMs);
    }
    // Refused while the wait view shows and the hold runs: the shown button
    // stays released.
    Key(IPM_SHOWWAIT, AEV_DEFAULT);
    SetElementTimer(page, page->HoldTimerId(), CiPodVideoSheet::kHoldMs);
    SetChildPressed(view, IPV_TOBASIC, TRUE, FALSE);
    Key(KEY_REMOTE_DISPLAYHELD, AEV_SHORTEND);
    Drain();
    EXPECT_EQ(movie->GetVideoLayout(), CiPodMovieModel::kLayoutFull);
    IxElement* shown = view->FindElement(IXFIND_ID, IPV_TOBASIC, nullptr, view, view);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->HasFlag(IXF_PRESSED));
}

TEST_F(IpodVideoSheetTest, CaptureButtonByTheHardDisk)
{
    Show();
    PlayFilm();
    if (!HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes))
        GTEST_SKIP() << "the test's disk has less than 100 MB free";
    struct Case {
        int state;
        const char16_t* path;
        bool shown;
    };
    const Case cases[] = {
        {IXDS_MOUNTED, u"\\HDD\\", true},
        {IXDS_REGISTERED, u"\\HDD\\", false},
        {IXDS_MOUNTED, u"", false},
        {IXDS_MOUNTED, u"\\HDD\\", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.path[0] ? " path" : " no path"));
        devices->FindDevice(DEVNO_USB)->strPath = IxString(c.path);
        Disk(c.state);
        EXPECT_EQ(CiPodVideoSheet::CanCapture(), c.shown);
        EXPECT_EQ(Visible(IPV_CAPTURE), c.shown);
        // A press when none can be made does nothing.
        Key(IPV_CAPTURE, AEV_DEFAULT);
        EXPECT_EQ(frame->IsLayerShown(IPV_CAPTUREPOPUP) != nullptr, c.shown);
        Tick(CiPodVideoSheet::kCaptureDelayMs + 100);
        Drain();
        EXPECT_FALSE(frame->IsLayerShown(IPV_CAPTUREPOPUP));
    }
    // On the music page the disk leaves the video page's button as it is.
    Key(IPS_SHOWMUSIC, AEV_DEFAULT);
    ASSERT_EQ(sheet->GetActivePage(), sheet->GetMusicPage());
    Disk(IXDS_REGISTERED);
    IxElement* capture = page->FindElement(IXFIND_ID, IPV_CAPTURE, nullptr, page, page);
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(capture->HasFlag(IXF_HIDDEN));
}

TEST_F(IpodVideoSheetTest, CapturePopupThenTheFolderMade)
{
    Show();
    PlayFilm();
    if (!HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes))
        GTEST_SKIP() << "the test's disk has less than 100 MB free";
    Disk(IXDS_MOUNTED);
    ASSERT_FALSE(fs::exists(fs::path(unit.Root()) / "HDD" / "CAPTURE"));
    Key(IPV_RESTARTIDLE, AEV_DEFAULT);
    Key(IPV_CAPTURE, AEV_DEFAULT);
    ASSERT_TRUE(frame->IsLayerShown(IPV_CAPTUREPOPUP));
    Freeze(7);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Popup"));
    Tick(CiPodVideoSheet::kCaptureDelayMs);
    Drain();
    EXPECT_FALSE(frame->IsLayerShown(IPV_CAPTUREPOPUP));
    EXPECT_TRUE(fs::is_directory(fs::path(unit.Root()) / "HDD" / "CAPTURE"));
    EXPECT_TRUE(PanelShown());
}

TEST_F(IpodVideoSheetTest, VideoSwitchOfTheConnectionDriver)
{
    Show();
    PlayFilm();
    EXPECT_EQ(connection->VideoControl(), 1);
    Key(IPS_SHOWMUSIC, AEV_DEFAULT);
    ASSERT_EQ(sheet->GetActivePage(), sheet->GetMusicPage());
    EXPECT_EQ(connection->VideoControl(), 0);
}

TEST_F(IpodVideoSheetTest, AnotherSourceScreenDarkensTheViewAndGoesOn)
{
    Show();
    PlayFilm();
    EXPECT_FALSE(view->IsLeaving());
    for (int other : {int{FID_BLUETOOTH}, int{FID_DMB}, int{FID_DAB}, int{FID_DVD}}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(view->ActionIsInvoked(other, AEV_DEFAULT, 0), 0); // the request goes on
        EXPECT_TRUE(view->IsLeaving());
    }
    // Through the kernel: the screen takes the music page's request too.
    Key(IPS_SHOWMUSIC, AEV_DEFAULT);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetMusicPage());
    // Back on the video page the film shows again.
    s_fiPodModeChanging = 0;
    Key(IPS_SHOWVIDEO, AEV_DEFAULT);
    ASSERT_EQ(sheet->GetActivePage(), page);
    EXPECT_FALSE(view->IsLeaving());
}

TEST_F(IpodVideoSheetTest, NothingToPlayHandsOverBetweenThePages)
{
    Show(1);
    ASSERT_EQ(sheet->GetActivePage(), sheet->GetMusicPage());
    // No song to play while films play: the films' page after 1500 ms.
    sheet->GetMusicPage()->ShowMessage(MSG_MODELERROR);
    Tick(CiPodMusicSheet::kNoFileMs - 100);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetMusicPage());
    Tick(200);
    ASSERT_EQ(sheet->GetActivePage(), page);
    s_fiPodModeChanging = 0;
    // No film either: the video page stays with its message.
    page->ShowMessage(MSG_MODELERROR);
    Tick(CiPodMusicSheet::kNoFileMs + 100);
    EXPECT_EQ(sheet->GetActivePage(), page);
    EXPECT_EQ(Message(), u"재생 가능한 파일을 찾을수 없습니다.");
    // Songs again: the video page's no-file delay asks for the music page.
    s_fiPodNoMusicFile = 0;
    page->ShowMessage(MSG_MODELERROR);
    Tick(CiPodMusicSheet::kNoFileMs + 100);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetMusicPage());
}

TEST_F(IpodVideoSheetTest, SecondSwitchIgnoredUntilThePageCameUp)
{
    Show();
    PlayFilm();
    struct Case {
        DWORD changing;
        bool switched;
    };
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.changing);
        s_fiPodModeChanging = c.changing;
        Key(IPS_SHOWMUSIC, AEV_DEFAULT);
        EXPECT_EQ(sheet->GetActivePage() == sheet->GetMusicPage(), c.switched);
    }
    // The page up, the switch's text goes; so it does back on the films'
    // page, whose model was ready all along.
    Rest();
    const auto changing = [&] {
        return !sheet->GetReadingPanel()->HasFlag(IXF_HIDDEN) && Message() == u"iPod 모드를 변경하고 있습니다.";
    };
    EXPECT_FALSE(changing());
    Key(IPS_SHOWVIDEO, AEV_DEFAULT);
    EXPECT_EQ(sheet->GetActivePage(), page);
    Rest();
    EXPECT_FALSE(changing());
}

} // namespace
