// The movie model's services to the media views: its trick modes and
// storages (no preview, no A-B points), the picture mode and how the player
// fits the picture for it, and the capture of the frame shown: a JPEG file
// while a movie plays, nothing before.
#include "tests/wren/models/MediaFileFixture.h"

#include "Source/devices/PendingVideo.h"
#include "Source/models/MediaViewServices.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace mediatest;

// Fixture whose helper brings the movie model to playing on one scripted file, so each test starts
// from a movie that is up.
class MovieModelTest : public MediaFileFixture {
protected:
    // Returns nullptr after a failed EXPECT so the caller's ASSERT_NE ends the test; it takes
    // main-zone audio and video, shows the window, then reports the SD device changed so the model
    // scans and starts playing.
    CMovieModel* PlayingMovie()
    {
        // A 640 x 360 picture is what the picture-mode cases' placements are worked out from.
        script.info.hasVideo = true;
        script.info.width = 640;
        script.info.height = 360;
        PutFiles("Storage Card", {"Movie/m1.avi"});
        CMovieModel* movie = Hold(GetMovieModel());
        EXPECT_NE(movie, nullptr);
        if (!movie)
            return nullptr;
        DWORD granted = 0;
        Busy([&] { return movie->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN); });
        Busy([&] {
            movie->ShowVideoWindow();
            // Reporting the change on DEVNO_SD0 is why the views later see that device as the
            // target storage.
            movie->DeviceStateIsChanged(DEVNO_SD0, AEV_DEFAULT);
        });
        EXPECT_TRUE(ScanEnds(movie));
        EXPECT_TRUE(PumpUntil([&] { return movie->GetState() == MMS_PLAYING; }));
        return movie;
    }
};

TEST_F(MovieModelTest, OffersTheViewsItsTrickModesStoragesAndPreviewButNoABPoints)
{
    CMovieModel* movie = PlayingMovie();
    ASSERT_NE(movie, nullptr);
    // The services interface is reached by a dynamic_cast from the media model base; a null result
    // means the movie does not offer it.
    auto* services = dynamic_cast<IxMediaViewServices*>(static_cast<MMediaModel*>(movie));
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->GetTargetStorageId(), DEVNO_SD0);
    EXPECT_FALSE(services->IsScanning());
    EXPECT_FALSE(services->IsPreviewing());
    EXPECT_TRUE(Busy([&] { return services->PreviewStep(1); }));
    EXPECT_TRUE(services->IsPreviewing());
    // The preview names the only file put on the card, as a backslash path from the root.
    EXPECT_EQ(platform::ToUtf8(services->GetPreviewName().Text()), "\\Storage Card\\Movie\\m1.avi");
    EXPECT_EQ(services->GetAPoint(), -1);
    EXPECT_EQ(services->GetBPoint(), -1);
    // Starting fast search sets the MTB_FASTSEARCH bit, and a start asked with 0 reports speed 1.
    EXPECT_TRUE(Busy([&] { return services->FastSearchForward(0); }));
    EXPECT_NE(movie->TrickPlay().GetBits() & MTB_FASTSEARCH, 0u);
    EXPECT_EQ(services->GetFastSearchSpeed(), 1);
    EXPECT_FALSE(services->IsPreviewing()) << "a trick mode started ends the others";
    Busy([&] { return movie->EndTrickMode(); });
    EXPECT_EQ(movie->TrickPlay().GetBits() & MTB_FASTSEARCH, 0u);
}

TEST_F(MovieModelTest, ThePictureModeChoosesHowThePlayerFitsThePicture)
{
    CMovieModel* movie = PlayingMovie();
    ASSERT_NE(movie, nullptr);
    // Worked number for the fitted case: 640 x 360 scaled to 800 wide is 450 tall, centred in 480
    // as (480 - 450) / 2 = 15 down to 465.
    const struct {
        int mode;
        int fit;
        RECT area;
    } cases[] = {
        {0, -1, RECT{0, 15, 800, 465}}, // 640 x 360 fitted keeps 16:9
        {-1, 0, RECT{0, 0, 800, 480}},  // stretched over the screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Busy([&] { movie->SetPictureMode(c.mode); });
        // The placement waits for the kernel's deferred work, as in the shell.
        devices::ApplyPendingVideos();
        EXPECT_EQ(movie->GetVideoMode(), c.mode);
        EXPECT_EQ(movie->Video().GetDisplayMode(), c.fit);
        ASSERT_NE(fake, nullptr);
        const RECT area = fake->VideoArea();
        EXPECT_EQ(area.left, c.area.left);
        EXPECT_EQ(area.top, c.area.top);
        EXPECT_EQ(area.right, c.area.right);
        EXPECT_EQ(area.bottom, c.area.bottom);
    }
}

TEST_F(MovieModelTest, CapturesTheFrameShownOnlyWhileAMovieIsUp)
{
    // The folder exists beforehand, so a missing file can only mean the model wrote nothing.
    std::filesystem::create_directories(unit.Host("HDD/CAPTURE"));
    CMovieModel* movie = Hold(GetMovieModel());
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->CaptureFrame(u"\\HDD\\CAPTURE\\before.jpg"));
    EXPECT_FALSE(std::filesystem::exists(unit.Host("HDD/CAPTURE/before.jpg")));

    script.frame.width = 64;
    script.frame.height = 48;
    // A 4:2:0 frame holds 64 * 48 luma bytes plus half as many chroma bytes, 4608 in all.
    script.frame.yuv.assign(64 * 48 * 3 / 2, 128);
    movie = PlayingMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(Busy([&] { return movie->CaptureFrame(u"\\HDD\\CAPTURE\\shot.jpg"); }));
    ASSERT_TRUE(std::filesystem::exists(unit.Host("HDD/CAPTURE/shot.jpg")));
    EXPECT_GT(std::filesystem::file_size(unit.Host("HDD/CAPTURE/shot.jpg")), 0u);
    // A null path fails even while a movie plays.
    EXPECT_FALSE(movie->CaptureFrame(nullptr));
}

} // namespace
