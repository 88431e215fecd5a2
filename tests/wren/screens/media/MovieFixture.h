// What the movie screen tests share: the settings fixture with the movie
// screen's pictures, the movie model over fake engines, generated movies
// (with their captions) under the first card's folder, the screen made
// through its table row and shown, and the video plane showing a known
// frame of the generated movie where the player placed its picture.
#pragma once

#include "Lib_cpp/controls/TextLabel.h"
#include "Source/devices/PendingVideo.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/MediaRecord.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/Movie.h"
#include "Source/ui/MediaViewCodes.h"
#include "platform/base/Text.h"
#include "platform/gfx/Screen.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/screens/media/DeviceSwitch.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace movietest {

inline constexpr const char* kMovieFolders[] = {"Setting", "Basic", "etc", "Multi media", "DVD", "Bluetooth"};
inline constexpr std::int64_t kMovieUs = 95LL * 1000000;
inline constexpr int kMovieWidth = 320;
inline constexpr int kMovieHeight = 180;
// Captions from the start of each movie.
inline constexpr const char* kSami = "<SAMI><BODY>\n"
                                     "<SYNC Start=0><P Class=KRCC>지금 출발하면 늦지 않을 거야.\n"
                                     "<SYNC Start=60000><P Class=KRCC>&nbsp;\n"
                                     "</BODY></SAMI>\n";

class MovieFixture : public settingstest::SettingsFixture {
protected:
    MovieFixture() : SettingsFixture(kMovieFolders) {}

    void SetUp() override
    {
        script.info.durationUs = kMovieUs;
        script.info.hasAudio = true;
        script.info.hasVideo = true;
        script.info.width = kMovieWidth;
        script.info.height = kMovieHeight;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            return engine;
        });
        SettingsFixture::SetUp();
        movie = Hold(GetMovieModel());
        ASSERT_NE(movie, nullptr);
    }
    void TearDown() override
    {
        platform::Screen::Get().RemoveVideoPlane(0);
        SettingsFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    std::filesystem::path Host(const std::string& name) const
    {
        return std::filesystem::path(unit.Root()) / "Storage Card" / "Movie" / name;
    }
    // count movies "NN Film.avi" (the first generated for real, with its
    // captions; the fake engine plays the others as they are), then the
    // card's insertion as the storage watcher reports it: the model scans
    // the card and plays the first.
    void InsertCardOfMovies(int count, int state = MMS_PLAYING)
    {
        std::filesystem::create_directories(Host(""));
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%02d Film.avi", i);
            if (i == 1) {
                platform::media::MediaWriteSpec spec;
                spec.container = "avi";
                spec.videoCodec = "mpeg4";
                spec.width = kMovieWidth;
                spec.height = kMovieHeight;
                spec.frames = 5;
                std::string error;
                ASSERT_TRUE(platform::media::WriteMedia(Host(name).string(), spec, &error)) << error;
                std::ofstream(Host("01 Film.smi")) << "\xEF\xBB\xBF" << kSami;
            } else {
                std::ofstream(Host(name)) << "x";
            }
        }
        ASSERT_TRUE(SetUnitDevice(DEVNO_SD0, TRUE));
        {
            IxBusyScope busy(frame);
            movie->DeviceStateIsChanged(DEVNO_SD0, AEV_DEFAULT);
        }
        // The scan runs on its own thread: real time, not the clock.
        WaitUntil(
            [&] {
                if (!movie->IsScanning() && movie->GetState() == state)
                    return true;
                Wait(100);
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(1));
        ASSERT_EQ(movie->GetState(), state);
        devices::ApplyPendingVideos();
        Settle();
        Repaint();
    }
    CMovieSheet* ShowMovie()
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_MOVIE, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == FID_MOVIE)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        {
            IxBusyScope busy(frame);
            EXPECT_TRUE(frame->PushLayer(page, nullptr, IXLAYER_SCREEN));
        }
        Settle();
        screen = dynamic_cast<CMovieSheet*>(page);
        return screen;
    }
    // Plays the movie of the index, lets it start and places its picture
    // as the kernel's deferred work would.
    void Play(int index)
    {
        {
            IxBusyScope busy(frame);
            movie->Targets().PlayTarget(index, TRUE);
        }
        Settle();
        devices::ApplyPendingVideos();
        Settle();
        Repaint();
    }
    // The first frame of the generated movie, scaled into the area where
    // the player put the picture, on the video plane.
    void ShowKnownFrame()
    {
        ASSERT_NE(fake, nullptr);
        const RECT area = fake->VideoArea();
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        platform::media::MediaDecoder decoder;
        ASSERT_EQ(decoder.Open(Host("01 Film.avi").string()), platform::media::OpenResult::Ok);
        while (true) {
            const platform::media::DecodeResult r = decoder.Decode();
            ASSERT_TRUE(r == platform::media::DecodeResult::Video || r == platform::media::DecodeResult::Audio);
            if (r == platform::media::DecodeResult::Video)
                break;
        }
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(w) * h);
        ASSERT_TRUE(decoder.ScaleVideo(w, h, pixels.data(), w));
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(0, area, pixels.data(), w));
        Repaint();
    }
    void Park(BOOL locked)
    {
        ASSERT_TRUE(SetUnitDevice(DEVNO_PARK, locked));
        Act(ACMD_PARKBRAKE, AEV_DEFAULT, locked);
        Repaint();
    }
    IxElement* Child(int id) { return screen->FindElement(IXFIND_ID, id, nullptr, screen, screen); }
    std::string TextOf(int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(Child(id));
        if (!label)
            return "-";
        return platform::ToUtf8(label->GetText().Text());
    }
    bool Visible(int id)
    {
        IxElement* child = Child(id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    CMovieKept Kept() const { return screen->GetKept(); }

    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    CMovieModel* movie = nullptr;
    CMovieSheet* screen = nullptr;
};

} // namespace movietest
