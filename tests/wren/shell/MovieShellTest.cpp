// The movie screen in the running shell on the simulated board, driven
// through the console: the mode key's source chooser and its movie button
// open the screen (so does the 3D menu's movie button), a card of movies inserted plays the first into the
// video area, and the park brake released (`park off`) withholds the
// picture (the page dark, the park notice up) until it is set again; the
// menu opened from the screen takes the picture's plane away while the
// sound plays on. The players' engines are fake (the clock moves with every sleep of the unit).
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/PendingVideo.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/Movie.h"
#include "Source/screens/media/MoviePages.h"
#include "Source/ui/MediaViewCodes.h"
#include "platform/base/Text.h"
#include "platform/media/FakeMediaEngine.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// The colour key as the screen capture shows it where no plane lies.
constexpr std::uint32_t kKeyShown = 0xFF00FF;

class MovieShell : public BoardShellFixture {
protected:
    MovieShell() : BoardShellFixture("wren-movieshell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        script.info.durationUs = 90 * 1000000LL;
        script.info.hasAudio = true;
        script.info.hasVideo = true;
        script.info.width = 640;
        script.info.height = 360;
        script.placements = &placements;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            ++engines;
            return engine;
        });
        std::filesystem::create_directories(card.Path() + "/Movie");
        for (const char* name : {"1 coast.avi", "2 city.avi"})
            std::ofstream(card.Path() + "/Movie/" + name) << "x";
    }
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    CMovieSheet* Screen()
    {
        return dynamic_cast<CMovieSheet*>(frame->FindElement(IXFIND_ID, FID_MOVIE, nullptr, frame, frame));
    }
    bool ParkNoticeShown()
    {
        CMovieSheet* screen = Screen();
        IxElement* notice = screen ? screen->FindElement(IXFIND_ID, MVC_PARK, nullptr, screen, screen) : nullptr;
        return notice && !notice->HasFlag(IXF_HIDDEN);
    }
    // What the screen shows in the middle of the video area.
    std::uint32_t VideoAreaShows()
    {
        Run(100);
        return screenshot::CaptureScreen().At(330, 180);
    }

    TempFolder card{"wren-movieshell-card"};
    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    std::atomic<int> placements{0}; // of every engine made
    std::atomic<int> engines{0};    // made
};

TEST_F(MovieShell, TheMoviePlaysAndReleasingTheParkBrakeWithholdsThePicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(core->GetShownView(), FID_FM);
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(500);
    ASSERT_EQ(board->Run({"tap", "400", "172"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
    CMovieModel* movie = GetMovieModel();
    ASSERT_NE(movie, nullptr);
    movie->Release(); // the screen and the center's list keep it

    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return movie->GetState() == MMS_PLAYING && !movie->IsScanning(); }));
    EXPECT_EQ(movie->Targets().GetTargetList().Count(), 2);
    ASSERT_NE(fake, nullptr);
    const RECT area = fake->VideoArea();
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_GT(area.bottom - area.top, 0);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetActivePageId(), MOV_VIDEOPAGE);
    EXPECT_EQ(VideoAreaShows(), kKeyShown) << "the video area lets the plane through";
    EXPECT_FALSE(ParkNoticeShown());

    ASSERT_EQ(board->Run({"park", "off"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return ParkNoticeShown(); }));
    EXPECT_NE(VideoAreaShows(), kKeyShown) << "no pixel lets the plane through while driving";
    EXPECT_EQ(movie->GetState(), MMS_PLAYING) << "the sound goes on";

    ASSERT_EQ(board->Run({"park", "on"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return !ParkNoticeShown(); }));
    EXPECT_EQ(VideoAreaShows(), kKeyShown);

    // The menu key leaves for the menu, which gives the video back: the
    // plane goes, the sound plays on.
    PushGlobalAction(FID_EXT_GATEKEY, AEV_DEFAULT, 0);
    {
        IxBusyScope busy(frame);
        frame->DrainEventQueue();
    }
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_GATE); })) << board->Run({"status"});
    Run(200);
    EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetVideoOwner(ZONE_MAIN), nullptr);
    const RECT gone = fake->VideoArea();
    EXPECT_EQ(gone.right - gone.left, 0) << "no video plane over the menu";
    EXPECT_EQ(movie->GetState(), MMS_PLAYING);
}

// A reverse-gear cycle over a playing film gives the video back when the
// camera goes: the film plays on, its end prepares the next file, and the
// play key acts again.
TEST_F(MovieShell, AFilmPlaysOnAfterAReverseGearCycle)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(500);
    ASSERT_EQ(board->Run({"tap", "400", "172"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
    CMovieModel* movie = GetMovieModel();
    ASSERT_NE(movie, nullptr);
    movie->Release();
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return movie->GetState() == MMS_PLAYING && !movie->IsScanning(); }));
    ASSERT_EQ(movie->Targets().GetCurrentIndex(), 0);

    ASSERT_EQ(board->Run({"reverse", "on"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_CAMERAREADY); })) << board->Run({"status"});
    Run(2000);
    ASSERT_EQ(board->Run({"reverse", "off"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
    Run(500);
    EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetHideVideoCount(), 0) << "the camera gave the video back";

    // The first film ends: the second is prepared and plays.
    ASSERT_NE(fake, nullptr);
    fake->Raise({platform::media::kMediaEventComplete, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return movie->Targets().GetCurrentIndex() == 1 && movie->GetState() == MMS_PLAYING; }))
        << "target " << movie->Targets().GetCurrentIndex() << ", state " << movie->GetState();
    EXPECT_NE(fake->OpenedPath().find("2 city.avi"), std::string::npos);

    // Pause and play act on it.
    movie->Pause(TRUE);
    Run(200);
    ASSERT_EQ(movie->GetState(), MMS_PAUSED);
    EXPECT_TRUE(movie->Play());
    Run(200);
    EXPECT_EQ(movie->GetState(), MMS_PLAYING);
}

// A film that ends under the rear camera is followed when the camera goes as
// its end would be without the camera: repeat one plays it again, the
// whole list the next.
TEST_F(MovieShell, AFilmThatEndsUnderTheRearCameraIsFollowedWhenTheCameraGoes)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(500);
    ASSERT_EQ(board->Run({"tap", "400", "172"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
    CMovieModel* movie = GetMovieModel();
    ASSERT_NE(movie, nullptr);
    movie->Release();
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return movie->GetState() == MMS_PLAYING && !movie->IsScanning(); }));
    ASSERT_EQ(movie->Targets().GetCurrentIndex(), 0);

    const struct {
        bool repeatOne;
        int next;
    } kCases[] = {{true, 0}, {false, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.repeatOne ? "repeat one" : "the whole list");
        if (c.repeatOne)
            movie->Targets().SetRepeatOne(TRUE);
        else
            movie->Targets().ClearRepeat(TRUE);
        // Started again: run anew, by this engine or by one made since.
        const int made = engines;
        const int runs = fake->RunCount();
        const auto started = [&] { return engines != made || fake->RunCount() > runs; };
        ASSERT_EQ(board->Run({"reverse", "on"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_CAMERAREADY); })) << board->Run({"status"});
        fake->Raise({platform::media::kMediaEventComplete, 0, 0});
        Run(1000);
        ASSERT_EQ(board->Run({"reverse", "off"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
        EXPECT_TRUE(RunUntil([&] {
            return movie->Targets().GetCurrentIndex() == c.next && movie->GetState() == MMS_PLAYING && started();
        })) << "target "
            << movie->Targets().GetCurrentIndex() << ", state " << movie->GetState();
    }
}

// A film too large to show, met after the play panel hid itself: the panel
// comes up with the two lines that say the file cannot be played, over the
// dark video page, and the next file follows.
TEST_F(MovieShell, AFilmTooLargeToShowSaysSoOnThePanel)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(500);
    ASSERT_EQ(board->Run({"tap", "400", "172"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
    CMovieModel* movie = GetMovieModel();
    ASSERT_NE(movie, nullptr);
    movie->Release();
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return movie->GetState() == MMS_PLAYING && !movie->IsScanning(); }));
    IxElement* panel = Screen()->FindElement(IXFIND_ID, MOV_PANEL, nullptr, Screen(), Screen());
    ASSERT_NE(panel, nullptr);
    Run(6000);
    ASSERT_TRUE(panel->HasFlag(IXF_HIDDEN)) << "the panel hides when idle";

    script.info.width = 1920;
    script.info.height = 1080;
    fake->Raise({platform::media::kMediaEventComplete, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return movie->Targets().GetCurrentIndex() == 1 && Screen()->IsFailureShown(); }));
    Run(500);
    EXPECT_FALSE(panel->HasFlag(IXF_HIDDEN)) << "the message is in sight";
    auto* folder
        = dynamic_cast<IxTextLabel*>(Screen()->FindElement(IXFIND_ID, MVC_FOLDER, nullptr, Screen(), Screen()));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(platform::ToUtf8(folder->GetText().Text()), "재생 할 수 없는 파일 입니다.");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// Back to the movie screen from the radio while the film plays: its
// picture is placed once, where the screen first placed it.
TEST_F(MovieShell, ReturningToTheMovieScreenPlacesItsPictureOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
    PushGlobalAction(FID_MOVIE, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
    CMovieModel* movie = GetMovieModel();
    ASSERT_NE(movie, nullptr);
    movie->Release();
    ASSERT_TRUE(RunUntil([&] { return fake && movie->GetState() == MMS_PLAYING && !movie->IsScanning(); }));
    Run(500);
    const RECT area = fake->VideoArea();
    ASSERT_GT(area.right - area.left, 0);

    PushGlobalAction(FID_FM, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_FM) && !devices::HasAnyPendingVideo(); }));
    Run(500);
    // The film may come back on a player made anew (the one before gone):
    // the placements of every engine count.
    const int before = placements;
    PushGlobalAction(FID_MOVIE, AEV_DEFAULT, 0);
    ASSERT_TRUE(
        RunUntil([&] { return Shows(FID_MOVIE) && core->GetViewActivated() == -1 && !devices::HasAnyPendingVideo(); }));
    Run(1000);
    EXPECT_EQ(placements - before, 1);
    const RECT placed = fake->VideoArea();
    EXPECT_TRUE(placed.left == area.left && placed.top == area.top && placed.right == area.right
                && placed.bottom == area.bottom);
    EXPECT_EQ(movie->GetState(), MMS_PLAYING);
}

// The 3D menu reached from the radio by its mode button; its movie button
// queues the movie screen, which opens.
TEST_F(MovieShell, TheMenusMovieButtonOpensTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    // What the menu queues when its movie button is chosen, taken out of
    // the queue as the end of a handler takes it.
    PushGlobalAction(FID_MOVIE, AEV_DEFAULT, 0);
    {
        IxBusyScope busy(frame);
        frame->DrainEventQueue();
    }
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetActivePageId(), MOV_VIDEOPAGE);
}

} // namespace
