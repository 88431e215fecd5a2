// The iPod in the running shell on the simulated board: the demo card
// plugged in as the iPod through the console, the music model takes the
// main zone and plays the iPod's first song on the audio processor's iPod
// input, the console tells the song heard, and pulling the iPod stops it.
// The iPod screen, opened from the mode popup and from the 3D menu, browses
// to an artist's song and plays it, steps to the next, tells the driver
// when the iPod is pulled or stops answering and comes back when it is
// plugged in again. Its video page shows the iPod's film in the page's
// window on the capture port's plane and captures the frame shown into
// "\HDD\CAPTURE\"; its music button brings the songs and the music page's
// video button the film again, the rear zone on the songs taken along to
// the film; the wait view of a track's start leaves the
// film at its end. With the navigation program's card in, the iPod beside
// the map: the music page's PIP button brings the map at the left and the
// iPod's PIP at the right, whose next button and the steering wheel's seek
// key step the song, and which tells the pulled iPod.
#include "Source/models/IpodModel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/IpodBusyViews.h"
#include "Source/screens/media/IpodMusicSheet.h"
#include "Source/screens/media/IpodReadingPanel.h"
#include "Source/screens/media/IpodSheet.h"
#include "Source/screens/media/IpodVideoSheet.h"
#include "Source/screens/media/IpodVideoView.h"
#include "Source/screens/overlays/IpodPIP.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/SheetCodes.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/base/Text.h"
#include "platform/gfx/Picture.h"
#include "platform/io/AudioDriver.h"
#include "sim/Board.h"
#include "tests/common/ClockFollower.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestPaths.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace {

// The colour key as the screen shows it (each RGB565 channel widened).
constexpr std::uint32_t kColourKey = 0xFF00FF;

class IpodShell : public BoardShellFixture {
protected:
    IpodShell() : BoardShellFixture("wren-ipodshell") {}
    // The page a test left the screen on is not the next test's first page.
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        ResetIpodFlags();
    }

    // Runs the unit until the condition holds, within the suites' limit of
    // real time. The iPod's bridges and the board answer in real time: the
    // unit's clock goes a step at a time, paced beside their threads, and a
    // loaded machine's late replies only take longer.
    template <class Condition> bool RunUntil(Condition condition)
    {
        return WaitUntil(
            [&] {
                if (condition())
                    return true;
                Run(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(1));
    }
    std::string Status() { return board->Run({"status"}); }
    void Console(const std::vector<std::string>& words, int ms = 500)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(ms);
    }
    void Tap(int x, int y, int ms = 1000) { Console({"tap", std::to_string(x), std::to_string(y)}, ms); }
    CiPodSheet* Screen()
    {
        return dynamic_cast<CiPodSheet*>(frame->FindElement(IXFIND_ID, FID_IPOD, nullptr, frame, frame));
    }
    std::u16string Message()
    {
        CiPodSheet* screen = Screen();
        return screen && screen->GetReadingPanel() && !screen->GetReadingPanel()->HasFlag(IXF_HIDDEN)
            ? std::u16string(screen->GetReadingPanel()->GetMessage().Text())
            : std::u16string();
    }
    // Runs the unit a step at a time, the board's and the bridges' threads
    // running beside it, until the condition holds or the suites' limit went
    // by.
    bool Await(const std::function<bool()>& done) { return BoardShellFixture::RunUntil(done); }
    // Touches the point, after the step before, until the condition holds:
    // a touch that a view on its way took, or that only brought a panel
    // back, is made again (within the suites' limit).
    bool TapUntil(int x, int y, const std::function<bool()>& done, const std::function<void()>& before = {})
    {
        return WaitUntil(
            [&] {
                if (done())
                    return true;
                if (before)
                    before();
                board->Run({"tap", std::to_string(x), std::to_string(y)});
                // Two seconds of the unit's clock, paced as RunUntil paces
                // it: the bridges' threads run in real time beside it, and a
                // clock that outran them on a loaded machine would take a
                // song's late start for a failed one.
                for (int ms = 0; ms < 2000 && !done(); ms += 50) {
                    Run(50);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return done();
            },
            testwait::kLimit, std::chrono::milliseconds(1));
    }
    // The mode popup's iPod button, the popup opened first.
    bool OpenIpodScreen()
    {
        return TapUntil(
            535, 308, [&] { return core->GetShownView() == FID_IPOD; },
            [&] {
                board->Run({"key", "sw-mode"});
                Run(500);
            });
    }
    // The video page's control panel, brought by a touch when hidden.
    void ShowPanel()
    {
        const auto shown = [&] {
            CiPodSheet* screen = Screen();
            CiPodVideoView* view = screen && screen->GetVideoPage() ? screen->GetVideoPage()->GetVideoView() : nullptr;
            return !view || view->IsPanelShown();
        };
        if (!shown())
            TapUntil(400, 240, shown);
    }
    int Page()
    {
        CiPodSheet* screen = Screen();
        return screen && screen->GetMusicPage() ? screen->GetMusicPage()->GetActivePageId() : 0;
    }
    bool OnPage(bool video)
    {
        CiPodSheet* screen = Screen();
        return screen && screen->GetActivePage()
            && screen->GetActivePage()
            == (video ? static_cast<IxElement*>(screen->GetVideoPage())
                      : static_cast<IxElement*>(screen->GetMusicPage()));
    }
    // The iPod plugged in, its screen opened from the mode popup, and the
    // music page's video button: the video page, the film playing in the
    // page's window over the whole screen.
    void ToVideoPage()
    {
        Console({"ipod", "attach", WREN_DEMO_CARD});
        ASSERT_TRUE(OpenIpodScreen()) << Status();
        ASSERT_TRUE(Await([&] { return Status().find("ipod sound PLAYING") != std::string::npos; })) << Status();
        Run(CiPodMusicSheet::kHoldMs + 500);
        ASSERT_TRUE(TapUntil(730, 175, [&] { return OnPage(true); })) << Status();
        const auto shown = [&] {
            const std::string video = board->Run({"video"});
            return video.find("input 4 ") != std::string::npos
                && video.find("region 0 0 800 480\nplane on\n") != std::string::npos
                && Status().find("ipod picture Coast Road") != std::string::npos;
        };
        ASSERT_TRUE(Await(shown)) << board->Run({"video"}) << Status();
    }
};

TEST_F(IpodShell, TheMusicModelPlaysTheFirstSongOnTheIpodInputUntilTheIpodIsPulled)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"ipod", "attach", WREN_DEMO_CARD}), "OK");
    Run(500);
    ASSERT_NE(Status().find("ipod sound off\n"), std::string::npos);

    CiPodMusicModel* music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    IxModelCenter::GetInstance()->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
    ASSERT_TRUE(RunUntil([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); }));
    EXPECT_EQ(music->Browse().GetTargetIndex(), 0) << "the first song";
    EXPECT_EQ(board->Audio().Value(AudioIoctl::MainSource), 4);
    const std::string title = platform::ToUtf8(music->GetTitle().Text());
    const std::string heard = "ipod sound PLAYING " + title + "\n";
    EXPECT_TRUE(RunUntil([&] { return Status().find(heard) != std::string::npos; })) << Status();

    // The models stop the pulled iPod on this thread, waiting out its
    // replies: the clock follows those waits.
    ClockFollower follower(clock);
    ASSERT_EQ(board->Run({"ipod", "detach"}), "OK");
    EXPECT_TRUE(RunUntil([&] { return !music->IsPlaying(); }));
    EXPECT_TRUE(RunUntil([&] { return Status().find("ipod sound off\n") != std::string::npos; }));
    EXPECT_FALSE(music->IsIpodAttached());
    music->Release();
}

TEST_F(IpodShell, TheIpodScreenBrowsesAndPlaysAndTellsThePulledIpod)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    Console({"ipod", "attach", WREN_DEMO_CARD});
    Console({"key", "sw-mode"}, 1500);
    Tap(535, 308, 3000); // the mode popup's iPod button
    ASSERT_EQ(core->GetShownView(), FID_IPOD) << Status();
    EXPECT_TRUE(RunUntil([&] { return Status().find("ipod sound PLAYING") != std::string::npos; })) << Status();
    EXPECT_EQ(Page(), IPM_PLAYPANEL);
    // The track's start done: no message, no busy view over the page.
    EXPECT_TRUE(RunUntil([&] {
        return Message().empty() && !IsLayerShown(IPB_WAITVIEW) && !IsLayerShown(IPB_LOADINGVIEW);
    })) << platform::ToUtf8(Message().c_str());

    CiPodMusicModel* music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(RunUntil([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); }));
    const std::string title = platform::ToUtf8(music->GetTitle().Text());
    EXPECT_TRUE(RunUntil([&] { return Status().find("ipod sound PLAYING " + title + "\n") != std::string::npos; }))
        << Status();

    // Next: the next song shows at once and is chosen half a second later.
    Run(CiPodMusicSheet::kHoldMs + 500);
    const int before = music->GetTrackNumber();
    Tap(516, 446, 3000);
    EXPECT_TRUE(RunUntil([&] { return music->IsPlaying() && music->GetTrackNumber() != before; }));

    // Pulled: the message; plugged in again: the music page plays again.
    Console({"ipod", "detach"}, 1000);
    EXPECT_TRUE(RunUntil([&] { return Message() == u"iPod이 연결되어 있지 않습니다."; }));
    Console({"ipod", "attach", WREN_DEMO_CARD});
    EXPECT_TRUE(RunUntil([&] { return Message().empty() && music->IsPlaying(); })) << Status();
    EXPECT_EQ(Page(), IPM_PLAYPANEL);

    // An iPod that stops answering: a message that it cannot be read.
    Console({"ipod", "fault", "silent"}, 1000);
    Tap(516, 446); // next: the iPod does not answer
    EXPECT_TRUE(RunUntil([&] {
        return Message() == u"iPod과 연결상태가 좋지 않아 정보를 읽을 수 없습니다. 다시 연결해 주세요.";
    })) << Status()
        << platform::ToUtf8(Message().c_str());
    // The unit keeps trying the iPod, which stays on its connector: never
    // "not connected".
    for (int ms = 0; ms < 5000; ms += 100) {
        Run(100);
        ASSERT_NE(Message(), u"iPod이 연결되어 있지 않습니다.") << ms;
    }
    Console({"ipod", "fault", "none"});
    music->Release();
}

TEST_F(IpodShell, TheVideoPageShowsTheFilmInItsWindowAndCapturesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    // The hard disk in: the capture's drive.
    TempFolder disk{"wren-ipodshell-hdd"};
    Console({"card", "insert", "usb", disk.Path()});
    ASSERT_TRUE(Await([] { return CiPodVideoSheet::CanCapture(); }));
    ASSERT_NO_FATAL_FAILURE(ToVideoPage());

    // The screen shows the film's picture in the window: no colour key
    // left where the film shows, and a picture that moves.
    const auto window = [] {
        const screenshot::Image screen = screenshot::CaptureScreen();
        std::vector<std::uint32_t> cut;
        for (int y = 90; y < 280; y += 4)
            for (int x = 20; x < 640; x += 4)
                cut.push_back(screen.At(x, y));
        return cut;
    };
    const auto film = [](const std::vector<std::uint32_t>& cut) {
        return std::count(cut.begin(), cut.end(), kColourKey) == 0
            && std::count(cut.begin(), cut.end(), cut.front()) < static_cast<long>(cut.size());
    };
    ASSERT_TRUE(Await([&] { return film(window()); })) << board->Run({"video"}) << Status();
    const std::vector<std::uint32_t> first = window();
    screenshot::WritePng(std::filesystem::path(WREN_SCREENSHOT_OUT_DEFAULT) / "IpodShell" / "VideoPage.png",
                         screenshot::CaptureScreen());
    EXPECT_TRUE(Await([&] { return window() != first; })) << "the film stands still";

    // The capture button on the panel a touch brings: a JPEG of the frame
    // in "\HDD\CAPTURE\", the folder made first.
    const std::filesystem::path folder = unit.Host("HDD/CAPTURE");
    ASSERT_FALSE(std::filesystem::exists(folder));
    const auto written = [&] {
        std::error_code error;
        return std::filesystem::is_directory(folder, error) && !std::filesystem::is_empty(folder, error);
    };
    ASSERT_TRUE(TapUntil(38, 113, written, [&] { ShowPanel(); })) << "nothing in " << folder;
    bool decoded = false;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().rfind("CAPTURE_", 0), 0u) << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        platform::PictureInfo info;
        platform::Picture shot;
        decoded = platform::DecodePicture(bytes.data(), bytes.size(), {}, info, shot) == platform::PictureStatus::Ok
            && shot.width == 720 && shot.height == 480;
    }
    EXPECT_TRUE(decoded) << "the capture does not decode to 720 x 480";

    // The panel's music button: the music page, the film's plane gone.
    EXPECT_TRUE(TapUntil(
        730, 175, [&] { return OnPage(false) && board->Run({"video"}).find("plane off") != std::string::npos; },
        [&] {
            if (OnPage(true))
                ShowPanel();
        }))
        << board->Run({"video"});
}

// The video page's music button: the music page, whose "changing the mode"
// text goes once a song plays, the iPod's picture black; the music page's
// video button then brings the film back.
TEST_F(IpodShell, TheMusicButtonPlaysTheSongsAndTheVideoButtonTheFilmAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    ASSERT_NO_FATAL_FAILURE(ToVideoPage());
    CiPodMusicModel* music = GetiPodMusicModel();
    CiPodMovieModel* movie = GetiPodMovieModel();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(movie, nullptr);
    music->Release(); // the screens and the center's list keep them
    movie->Release();
    const auto report = [&] {
        return Status() + board->Run({"video"}) + platform::ToUtf8(Message().c_str()) + "\nmusic "
            + (music->IsPlaying() ? "playing " : "not playing ") + platform::ToUtf8(music->GetTitle().Text())
            + ", movie " + (movie->IsPlaying() ? "playing" : "not playing");
    };

    ASSERT_TRUE(TapUntil(
        730, 175, [&] { return OnPage(false); },
        [&] {
            if (OnPage(true))
                ShowPanel();
        }))
        << report();
    const auto song = [&] {
        const std::string status = Status();
        return Message().empty() && music->IsPlaying() && !movie->IsPlaying() && !music->GetTitle().IsEmpty()
            && status.find("ipod sound PLAYING " + platform::ToUtf8(music->GetTitle().Text()) + "\n")
            != std::string::npos
            && status.find("ipod picture black\n") != std::string::npos
            && board->Run({"video"}).find("plane off") != std::string::npos;
    };
    ASSERT_TRUE(Await(song)) << report();
    EXPECT_EQ(s_fiPodModeChanging, 0);

    // Back: the film plays in the window again, the text gone.
    Run(CiPodMusicSheet::kHoldMs + 500);
    ASSERT_TRUE(TapUntil(730, 175, [&] { return OnPage(true); })) << report();
    const auto film = [&] {
        const std::string video = board->Run({"video"});
        return Message().empty() && movie->IsPlaying() && !music->IsPlaying()
            && video.find("region 0 0 800 480\nplane on\n") != std::string::npos
            && Status().find("ipod picture Coast Road") != std::string::npos;
    };
    EXPECT_TRUE(Await(film)) << report();
}

// The rear zone on the iPod's songs with the front: the front's video
// button takes the rear along to the films whole (its sound and its
// picture), so the songs' model lets the iPod go and the film plays in both.
TEST_F(IpodShell, TheVideoButtonWithTheRearOnTheSongsTakesTheRearToTheFilm)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    Console({"ipod", "attach", WREN_DEMO_CARD});
    ASSERT_TRUE(OpenIpodScreen()) << Status();
    ASSERT_TRUE(Await([&] { return Status().find("ipod sound PLAYING") != std::string::npos; })) << Status();
    CiPodMusicModel* music = GetiPodMusicModel();
    CiPodMovieModel* movie = GetiPodMovieModel();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(movie, nullptr);
    music->Release(); // the screens and the center's list keep them
    movie->Release();
    SourceArbiter& sources = IxModelCenter::GetInstance()->Sources();
    sources.RequestSource(music, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND); // as the rear's iPod strip takes it
    Run(CiPodMusicSheet::kHoldMs + 500);

    ASSERT_TRUE(TapUntil(730, 175, [&] { return OnPage(true); })) << Status();
    const auto film = [&] {
        return movie->IsPlaying() && !music->IsActiveState() && sources.GetZoneOwner(ZONE_SECOND) == movie
            && sources.GetVideoOwner(ZONE_SECOND) == movie
            && Status().find("ipod picture Coast Road") != std::string::npos;
    };
    EXPECT_TRUE(Await(film)) << Status() << "music state " << music->GetState() << ", second zone's picture "
                             << (sources.GetVideoOwner(ZONE_SECOND) ? sources.GetVideoOwner(ZONE_SECOND)->GetModelId()
                                                                    : 0);
}

// A track's start asks for the wait view twice (its start and its length)
// in one pass of the queue, and pushing the first view runs the queue
// first: still one view, which the one removal at the end of its time
// takes away from over the film.
TEST_F(IpodShell, ATrackStartsWaitViewLeavesTheFilmAtItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    ASSERT_NO_FATAL_FAILURE(ToVideoPage());
    ASSERT_TRUE(Await([&] { return !IsLayerShown(IPB_WAITVIEW); }));
    PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
    PushGlobalAction(IPM_SHOWWAIT, AEV_DEFAULT, 0);
    {
        IxBusyScope busy(frame);
        frame->DrainEventQueue();
        ASSERT_TRUE(IsLayerShown(IPB_WAITVIEW));
        PopLayer(IPB_WAITVIEW); // what the end of its time does
        EXPECT_FALSE(IsLayerShown(IPB_WAITVIEW)) << "a second wait view stays over the film";
    }
}

// The status message of a page opens (it queues the loading view) and
// closes before the queue runs, as on a change of pages when the film
// starts at once: the loading view does not come up after it, over the
// film, with nothing left to take it away.
TEST_F(IpodShell, AStatusMessageClosedBeforeItsLoadingViewCameLeavesNoViewOverTheFilm)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    ASSERT_NO_FATAL_FAILURE(ToVideoPage());
    CiPodVideoSheet* page = Screen()->GetVideoPage();
    ASSERT_TRUE(Await([&] { return !IsLayerShown(IPB_LOADINGVIEW) && page->GetPopupState() == MSU_NONE; }));
    {
        IxBusyScope busy(frame);
        page->OpenStatusPopup();
        page->CloseStatusPopup();
        frame->DrainEventQueue();
    }
    Run(200);
    EXPECT_FALSE(IsLayerShown(IPB_LOADINGVIEW)) << "the loading view stands over the film";
}

// The iPod plugged in again over its film page without a pull, twice, as a
// swapped iPod looks: each time the unit sets the iPod up again and the
// film plays on, never the poor-connection message over a silent page.
// The plug puts the iPod back in its general mode unannounced: the unit's
// set-up fails once and tells the table the iPod went, and the model's new
// set-up must tell the table it is there again (the page keeps its reading
// panel, and the next failure goes unheard, while the table holds it gone).
TEST_F(IpodShell, TheIpodPluggedAgainOverItsFilmPageSetsUpAndPlaysTheFilm)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock);
    ASSERT_NO_FATAL_FAILURE(ToVideoPage());
    for (int round = 0; round < 2; ++round) {
        Console({"ipod", "attach", WREN_DEMO_CARD});
        EXPECT_TRUE(Await([&] {
            const std::string status = Status();
            return status.find("ipod attached extended playing") != std::string::npos
                && status.find("ipod sound PLAYING") != std::string::npos && Message().empty() && OnPage(true);
        })) << round
            << ": " << Status() << platform::ToUtf8(Message().c_str());
    }
}

TEST_F(IpodShell, TheIpodBesideTheMapStepsTheSongAndTellsThePulledIpod)
{
    TempFolder card{"wren-ipodshell-card"};
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock, ClockFollower::Pace::RealTime);
    ASSERT_TRUE(Await([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    Console({"ipod", "attach", WREN_DEMO_CARD});
    ASSERT_TRUE(OpenIpodScreen()) << Status();
    CiPodMusicModel* music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screens and the center's list keep it
    ASSERT_TRUE(Await([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); })) << Status();
    Run(CiPodMusicSheet::kHoldMs + 500);

    // The music page's PIP button: the map at the left, the iPod's music
    // page at the right.
    const auto pip = [&]() -> CiPodPIP* {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        if (!layer || !layer->IsShown() || layer->GetPage() != FID_IPOD)
            return nullptr;
        return dynamic_cast<CiPodPIP*>(layer->GetActivePage());
    };
    ASSERT_TRUE(TapUntil(661 + 70, 75 + 33, [&] { return pip() && core->Screen().fidNavi > 0; }))
        << Status() << " navi " << core->Screen().fidNavi;
    EXPECT_EQ(core->Osd().GetOsdLayer()->GetHomeRect().left, PIP_X);
    EXPECT_EQ(pip()->GetActivePageId(), FID_IPOD_MUSIC);

    // The PIP's next button, then the steering wheel's seek key: each steps
    // to the next song, played half a second after the step.
    const int first = music->GetTrackNumber();
    const auto playing = [&](int track) { return music->IsPlaying() && music->GetTrackNumber() == track; };
    ASSERT_TRUE(TapUntil(PIP_X + 180 + 40, 405 + 29, [&] { return music->GetTrackNumber() != first; }));
    ASSERT_TRUE(Await([&] { return playing(first + 1); })) << music->GetTrackNumber() << " after " << first;
    Run(3500); // the name's time runs out
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    EXPECT_TRUE(Await([&] { return playing(first + 2); })) << music->GetTrackNumber() << " after " << first + 1;
    ASSERT_NE(pip(), nullptr);

    // Pulled: the PIP says so.
    Console({"ipod", "detach"}, 1000);
    const auto message = [&] {
        IxString text;
        if (CiPodPIP* page = pip())
            QueryChild(page, IPODPIP_MESSAGE, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return std::u16string(text.Text());
    };
    EXPECT_TRUE(Await([&] { return message() == u"iPod이 연결되어 있지 않습니다."; }))
        << platform::ToUtf8(message().c_str());
}

// The iPod plugged again over a plugged iPod, chosen, and at once the map:
// its set-up goes on under the map and it plays there; its page, shown
// again over the playing iPod, shows the song, never the reading message.
TEST_F(IpodShell, TheIpodSetUpUnderTheMapPlaysAndItsPageShownAgainShowsTheSong)
{
    TempFolder card{"wren-ipodshell-card"};
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ClockFollower follower(clock, ClockFollower::Pace::RealTime);
    ASSERT_TRUE(Await([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    Console({"ipod", "attach", WREN_DEMO_CARD});
    Console({"ipod", "attach", WREN_DEMO_CARD});
    ASSERT_TRUE(OpenIpodScreen()) << Status();
    ASSERT_TRUE(PressUntil("av-navi", [&] { return core->GetShownView() != FID_IPOD; })) << Status();
    CiPodMusicModel* music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screens and the center's list keep it
    EXPECT_TRUE(Await([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); })) << Status();
    ASSERT_NE(core->GetShownView(), FID_IPOD) << "the iPod played only with its page";

    // The map key again: the iPod's page, over the playing iPod.
    bool readingOverSong = false;
    EXPECT_TRUE(PressUntil("av-navi",
                           [&] {
                               readingOverSong
                                   = readingOverSong || (music->IsPlaying() && Message() == u"iPod를 읽고 있습니다.");
                               return readingOverSong || (core->GetShownView() == FID_IPOD && Message().empty());
                           }))
        << platform::ToUtf8(Message().c_str()) << " / " << Status();
    EXPECT_FALSE(readingOverSong) << "the page reads the playing iPod: " << Status();
    EXPECT_TRUE(music->IsPlaying()) << Status();
}

TEST_F(IpodShell, TheMenusIpodActionOpensTheIpodScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    // The models stop the iPod at the end on this thread, waiting out its
    // replies: the clock follows those waits.
    ClockFollower follower(clock);
    Console({"ipod", "attach", WREN_DEMO_CARD});
    PushGlobalAction(FID_IPOD, AEV_DEFAULT, 0); // what the 3D menu's iPod button queues
    EXPECT_TRUE(RunUntil([&] { return core->GetShownView() == FID_IPOD; })) << Status();
}

} // namespace
