// The picture-in-picture layer in the running shell, driven through the
// board's console: with the navigation program and songs on the card and
// the music playing, the music screen's PIP button brings the map at the
// left and the music PIP at the right; the steering wheel's seek key plays
// the next song and the PIP shows it; the PIP's full-screen button brings
// the music screen back. With the demo card's film playing, the movie
// screen's PIP button brings the film into the middle of the PIP beside
// the map, and the park brake released covers it; the map key gives the
// film the whole movie screen and, pressed again, brings it back into the
// PIP's box.
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/PendingVideo.h"
#include "Source/models/MovieModel.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/MoviePIP.h"
#include "Source/screens/media/MusicPIP.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "platform/base/Text.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Screen.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestPaths.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

class PIPShell : public BoardShellFixture {
protected:
    PIPShell() : BoardShellFixture("wren-pipshell") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        script.info.durationUs = 60 * 1000000LL;
        script.info.hasAudio = true;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            return engine;
        });
        platform::media::MediaWriteSpec song;
        song.container = "wav";
        song.audioCodec = "pcm_s16le";
        song.frames = 10;
        std::filesystem::create_directories(card.Path() + "/Songs");
        for (const char* name : {"1 one.wav", "2 two.wav", "3 three.wav"}) {
            std::string error;
            ASSERT_TRUE(platform::media::WriteMedia(card.Path() + "/Songs/" + name, song, &error)) << error;
        }
    }
    void TearDown() override
    {
        platform::Screen::Get().RemoveVideoPlane(0);
        BoardShellFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    // The music PIP when the layer shows it.
    CMusicPIP* Pip()
    {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        if (!layer || !layer->IsShown() || layer->GetPage() != FID_MUSIC)
            return nullptr;
        return dynamic_cast<CMusicPIP*>(layer->GetActivePage());
    }

    // The movie PIP when the layer shows it.
    CMoviePIP* MoviePip()
    {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        if (!layer || !layer->IsShown() || layer->GetPage() != FID_MOVIE)
            return nullptr;
        return dynamic_cast<CMoviePIP*>(layer->GetActivePage());
    }

    // The demo card's film playing on the movie screen (the navigation
    // program's card in sd1, the film's in sd2), then the screen's PIP
    // button: the map at the left, the film's PIP at the right.
    void ToFilmPip()
    {
        script.info.hasVideo = true;
        script.info.width = 640;
        script.info.height = 360;
        std::filesystem::copy(std::filesystem::path(WREN_DEMO_CARD) / "Movie", films.Path() + "/Movie");
        if (!subtitles)
            std::filesystem::remove(films.Path() + "/Movie/Coast Road.smi");
        ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
        // From the FM screen, the mode key's source chooser, its movie button.
        ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
        Run(500);
        ASSERT_EQ(Tap(400, 172), "OK");
        ASSERT_TRUE(RunUntil([&] { return Shows(FID_MOVIE); })) << board->Run({"status"});
        movie = GetMovieModel();
        ASSERT_NE(movie, nullptr);
        movie->Release(); // the screens and the center's list keep it
        ASSERT_EQ(board->Run({"card", "insert", "sd2", films.Path()}), "OK");
        ASSERT_TRUE(RunUntil([&] { return movie->GetState() == MMS_PLAYING && !movie->IsScanning(); }));

        ASSERT_EQ(Tap(661 + 70, 75 + 33), "OK");
        ASSERT_TRUE(RunUntil([&] { return MoviePip() != nullptr && core->Screen().fidNavi > 0; }))
            << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
        ASSERT_NE(fake, nullptr);
    }
    // The film's first frame, width x height.
    void FilmFrame(int width, int height, std::vector<std::uint16_t>& frame)
    {
        platform::media::MediaDecoder decoder;
        const std::filesystem::path film = std::filesystem::path(WREN_DEMO_CARD) / "Movie" / "Coast Road.avi";
        ASSERT_EQ(decoder.Open(film.string()), platform::media::OpenResult::Ok);
        while (true) {
            const platform::media::DecodeResult r = decoder.Decode();
            ASSERT_TRUE(r == platform::media::DecodeResult::Video || r == platform::media::DecodeResult::Audio);
            if (r == platform::media::DecodeResult::Video)
                break;
        }
        frame.assign(static_cast<std::size_t>(width) * height, 0);
        ASSERT_TRUE(decoder.ScaleVideo(width, height, frame.data(), width));
    }
    // The film on the video plane where the player shows it, as its engine
    // puts it there; none while the player hides it.
    void ShowFilmWherePlaced()
    {
        const RECT area = fake->VideoArea();
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        if (width <= 0 || height <= 0) {
            platform::Screen::Get().RemoveVideoPlane(0);
            return;
        }
        std::vector<std::uint16_t> frame;
        ASSERT_NO_FATAL_FAILURE(FilmFrame(width, height, frame));
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(0, area, frame.data(), width));
    }
    // Whether the player shows the film at x, y, width x height.
    bool FilmAt(int x, int y, int width, int height)
    {
        const RECT area = fake->VideoArea();
        return area.left == x && area.top == y && area.right - area.left == width && area.bottom - area.top == height;
    }
    // The elapsed time the film's PIP reads.
    std::string PipPosition()
    {
        CMoviePIP* pip = MoviePip();
        auto* text
            = pip ? dynamic_cast<IxTextLabel*>(pip->FindElement(IXFIND_ID, MVC_POSITION, nullptr, pip, pip)) : nullptr;
        return text ? platform::ToUtf8(text->GetText().Text()) : std::string();
    }

    TempFolder card{"wren-pipshell-card"};
    TempFolder films{"wren-pipshell-films"};
    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    CMusicModel* music = nullptr;
    CMovieModel* movie = nullptr;
    // Whether the film comes with its subtitles.
    bool subtitles = true;
};

TEST_F(PIPShell, TheMusicBesideTheMapAndBack)
{
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    // From the FM screen, the mode key's source chooser, its music button.
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    Run(500);
    ASSERT_EQ(Tap(400, 308), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MUSIC); })) << board->Run({"status"});
    music = GetMusicModel();
    ASSERT_NE(music, nullptr);
    music->Release(); // the screens and the center's list keep it
    ASSERT_TRUE(RunUntil([&] { return music->GetState() == MMS_PLAYING && !music->IsScanning(); }));
    const int first = music->Targets().GetCurrentIndex();

    // The PIP button: the map at the left, the music PIP at the right.
    ASSERT_EQ(Tap(661 + 70, 75 + 33), "OK");
    ASSERT_TRUE(RunUntil([&] { return Pip() != nullptr && core->Screen().fidNavi > 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
    // The main window stands where the layer stands, the map beside it.
    const RECT home = core->Osd().GetOsdLayer()->GetHomeRect();
    EXPECT_EQ(home.left, PIP_X);
    EXPECT_EQ(home.right - home.left, PIP_WIDTH);
    EXPECT_EQ(home.bottom - home.top, PIP_HEIGHT);

    // The steering wheel's seek key plays the next song.
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(
        RunUntil([&] { return music->Targets().GetCurrentIndex() == first + 1 && music->GetState() == MMS_PLAYING; }));
    Run(500);
    ASSERT_NE(Pip(), nullptr);
    EXPECT_EQ(music->Targets().GetCurrentIndex(), first + 1);

    // The full-screen button: the music screen again.
    ASSERT_EQ(Tap(PIP_X + 269 + 62, 407 + 27), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_MUSIC) && core->Screen().fidNavi == 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
}

// The demo card's film beside the map: in the middle of the PIP, where a
// grab of the film's first frame, put on the video plane where the player
// placed its picture, shows through the PIP unchanged; the park brake
// released covers it.
TEST_F(PIPShell, TheFilmBesideTheMapAndTheCoverWhileDriving)
{
    ASSERT_NO_FATAL_FAILURE(ToFilmPip());
    Run(200);
    const RECT area = fake->VideoArea();
    ASSERT_TRUE(FilmAt(PIP_X, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT));

    // The grab: the film's first frame at the player's size.
    std::vector<std::uint16_t> grab;
    ASSERT_NO_FATAL_FAILURE(FilmFrame(PIP_WIDTH, PIP_MIDDLEHEIGHT, grab));
    ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(0, area, grab.data(), PIP_WIDTH));
    Run(200);
    // Above the information panel (which starts 172 px down the window) and
    // right of the mute indicator, the screen is the film.
    const auto differing = [&] {
        const screenshot::Image shot = screenshot::CaptureScreen();
        int count = 0;
        for (int y = 60; y < 170; ++y)
            for (int x = 60; x < PIP_WIDTH; ++x)
                if (shot.At(area.left + x, area.top + y) != platform::Rgb565ToRgb888(grab[y * PIP_WIDTH + x]))
                    ++count;
        return count;
    };
    // (Once what the player shows over the film while it settles, as the
    // wait picture on a loaded machine, has gone.)
    EXPECT_TRUE(RunUntil([&] { return differing() == 0; })) << differing() << " pixels differ";

    // The park brake released: the cover over the film.
    ASSERT_EQ(board->Run({"park", "off"}), "OK");
    ASSERT_TRUE(RunUntil([&] {
        CMoviePIP* pip = MoviePip();
        IxElement* cover = pip ? pip->FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, pip, pip) : nullptr;
        return cover && !cover->HasFlag(IXF_HIDDEN);
    }));
    Run(200);
    EXPECT_GT(differing(), 100 * 100) << "no film shows through while driving";
    EXPECT_EQ(movie->GetState(), MMS_PLAYING) << "the sound goes on";

    // Parked again, the full-screen button: the movie screen, whose
    // placement waits for the view-activated step and runs there.
    ASSERT_EQ(board->Run({"park", "on"}), "OK");
    Run(200);
    const int placements = fake->VideoAreaCount();
    ASSERT_EQ(Tap(PIP_X + 269 + 62, 407 + 27), "OK");
    ASSERT_TRUE(RunUntil([&] {
        return Shows(FID_MOVIE) && core->Screen().fidNavi == 0 && core->GetViewActivated() == -1
            && !devices::HasAnyPendingVideo();
    })) << board->Run({"status"});
    // The film over the whole screen, through the screen's colour key.
    const RECT whole = fake->VideoArea();
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, 800);
    EXPECT_EQ(whole.bottom, 480);
    EXPECT_GT(fake->VideoAreaCount(), placements);
}

// The film's PIP left by the map key and shown again by it: the film over
// the whole movie screen, then in the PIP's box again with its time
// running (never the colour key's box with the time standing). Without
// its subtitles, whose line follows the film's time; an hour long, so
// that it still runs however long a loaded machine takes.
TEST_F(PIPShell, TheMapKeyTwiceBringsTheFilmBackIntoTheBox)
{
    subtitles = false;
    script.info.durationUs = 3600 * 1000000LL;
    ASSERT_NO_FATAL_FAILURE(ToFilmPip());
    ASSERT_TRUE(PressUntil("av-navi", [&] { return Shows(FID_MOVIE) && core->Screen().fidNavi == 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
    EXPECT_TRUE(RunUntil([&] { return FilmAt(0, 0, 800, 480); }));

    ASSERT_TRUE(PressUntil("av-navi", [&] { return MoviePip() != nullptr && core->Screen().fidNavi > 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
    EXPECT_TRUE(RunUntil([&] { return FilmAt(PIP_X, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT); }));
    const std::string position = PipPosition();
    EXPECT_TRUE(RunUntil([&] { return PipPosition() != position; })) << position;
    EXPECT_EQ(movie->GetState(), MMS_PLAYING);

    // Once the information panel hid after its idle time: the PIP's frame
    // with the film in its box.
    Run(6000);
    ASSERT_NO_FATAL_FAILURE(ShowFilmWherePlaced());
    Run(200);
    EXPECT_TRUE(MapScreenMatchesReference("FilmBesideTheMapAgain"));
}

} // namespace
