// The movie's subtitle view bound to a movie model playing a movie the test
// writes, with its SAMI file beside it (the players' engines are fake and
// run on the manual clock): the captions follow the play position each
// second, screenshots at two cue times; pausing stops the caption timer and
// playing starts it again; a movie without captions shows nothing and runs
// no timer; in the list a touch pauses the movie and the caption lifted on
// is sought to and played.
#include "Source/ui/MovieSubtitleView.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/media/DSTCC.h"
#include "platform/base/Clock.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/FrameScreenshot.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace frametest;

enum : int { kWhite };

constexpr const char* kSami = "<SAMI><HEAD><TITLE>Coast</TITLE></HEAD><BODY>\n"
                              "<SYNC Start=2000><P Class=KRCC>지금 출발하면 늦지 않을 거야.<br>We can still make it.\n"
                              "<SYNC Start=6000><P Class=KRCC>서두르자!\n"
                              "<SYNC Start=8000><P Class=KRCC>Take the coast road; it is faster at this hour.\n"
                              "<SYNC Start=12000><P Class=KRCC>알았어. 안전벨트 매.\n"
                              "</BODY></SAMI>\n";

// The application whose main window (the frame's) takes the players'
// reports.
class TestApp : public IxApp {
public:
    explicit TestApp(LPCWSTR cls) : IxApp(cls) {}
    HWND InitInstance() override { return nullptr; }
};

// A movie model over a player with fake engines.
class TestMovieModel : public MMediaModel {
public:
    explicit TestMovieModel(devices::IxPlayer* player) : MMediaModel(MODELID_MOVIE, player, kExtensions, 1)
    {
        SetOptions(MMO_SUBTITLES);
        Video().SetRectangle(0, 0, 0, 800, 480);
    }
    static constexpr LPCWSTR kExtensions[1] = {u"avi"};
};

class MovieSubtitleViewTest : public FrameScreenshotTest {
protected:
    void SetUp() override
    {
        clock.SetSleepAdvances(true);
        ASSERT_TRUE(unit.IsOpen());
        FrameScreenshotTest::SetUp();
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        frame->GetFontTable().Add(IxFontEntry{IXFS_ANTIALIAS, -22, &kFace, RGB(255, 255, 255), nullptr});
        script.info.durationUs = 20 * 1000000LL;
        script.info.hasVideo = true;
        script.info.hasAudio = true;
        auto* target = new IxNotifyTarget(devices::kPlayerReportId);
        auto* player = new devices::IxDSTCC(
            devices::kPlayerReportId, target, nullptr,
            [this]() -> std::unique_ptr<platform::media::MediaEngine> {
                auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
                fake = engine.get();
                return engine;
            },
            TRUE);
        target->Release();
        model = new TestMovieModel(player);
        sheet = new Sheet(100, RECT{0, 0, 800, 480});
        sheet->SetFlags(IXF_LAYOUTPENDING, 0);
        sheet->Add(1, RECT{0, 0, 800, 480}, RGB(20, 24, 40));
    }
    void TearDown() override
    {
        if (!frame->IsLayerShown(sheet->GetId()))
            delete sheet;
        // The application's main window: its end deletes the object.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        window = nullptr;
        FrameScreenshotTest::TearDown();
        if (model)
            model->Release();
    }
    // A generated movie on the card, with its captions unless told.
    void PutMovie(bool captions)
    {
        const std::string folder = unit.Host("Storage Card/Movie");
        std::filesystem::create_directories(folder);
        platform::media::MediaWriteSpec movie;
        movie.container = "avi";
        movie.videoCodec = "mpeg4";
        movie.frames = 20;
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia(folder + "/coast.avi", movie, &error)) << error;
        if (captions)
            std::ofstream(folder + "/coast.smi") << "\xEF\xBB\xBF" << kSami; // UTF-8 with its mark
        IxStringArray list;
        list.AddText(u"\\Storage Card\\Movie\\coast.avi");
        model->Targets().RebuildFromFolder(list, FALSE);
        model->Targets().SetTarget(nullptr);
    }
    CMovieSubtitleView* MakeView(RECT rc, int listMode)
    {
        auto* view = new CMovieSubtitleView(model, listMode, 4, 6, 6, 6, 6, 2, RGB(0, 0, 0));
        IxElementParams params;
        params.Clear();
        params.lContentValue = 0;
        params.Set(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 2, IXF_HCENTER);
        view->Create(&params);
        sheet->AddChild(view);
        view->SetProperty(IXP_FONT, kWhite);
        if (listMode)
            view->SetCurrentColour(RGB(255, 220, 0));
        return view;
    }
    // Plays the movie from the start: prepared, opened, playing.
    void PlayMovie()
    {
        DWORD granted = 0;
        {
            IxBusyScope busy(frame);
            model->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
            ASSERT_TRUE(model->Play());
        }
        Settle();
        ASSERT_EQ(model->GetState(), MMS_PLAYING);
    }
    void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            Pump();
            IxGetKernel()->DrainQueue();
        }
    }
    // The clock moves to the second of the movie, the unit runs.
    void At(int second)
    {
        while (model->GetRawPosition() < second) {
            clock.Advance(250);
            Settle();
        }
    }

    platform::ManualClock clock;
    TempUnit unit{"wren-moviesubtitle"};
    TestApp app{u"FrameWindowTestClass"};
    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    TestMovieModel* model = nullptr;
    Sheet* sheet = nullptr;
};

TEST_F(MovieSubtitleViewTest, CaptionsFollowThePlayingMovie)
{
    ASSERT_NO_FATAL_FAILURE(PutMovie(true));
    CMovieSubtitleView* view = MakeView(RECT{40, 360, 760, 470}, 0);
    Render(sheet);
    ASSERT_NO_FATAL_FAILURE(PlayMovie());
    ASSERT_NE(model->Subtitles().GetTrack(), nullptr);
    EXPECT_TRUE(view->IsTimerRunning());
    At(3);
    EXPECT_EQ(view->CurrentCaption(), 0);
    EXPECT_TRUE(screenshot::MatchesReference(Capture(), "second3"));
    At(9);
    EXPECT_EQ(view->CurrentCaption(), 2);
    EXPECT_TRUE(screenshot::MatchesReference(Capture(), "second9"));
    // Paused: the captions stand still; played again they follow on.
    {
        IxBusyScope busy(frame);
        model->Pause(TRUE);
    }
    Settle();
    EXPECT_FALSE(view->IsTimerRunning());
    {
        IxBusyScope busy(frame);
        model->Play();
    }
    Settle();
    EXPECT_TRUE(view->IsTimerRunning());
    At(12);
    EXPECT_EQ(view->CurrentCaption(), 3);
}

TEST_F(MovieSubtitleViewTest, AMovieWithoutCaptionsShowsNothingAndRunsNoTimer)
{
    ASSERT_NO_FATAL_FAILURE(PutMovie(false));
    CMovieSubtitleView* view = MakeView(RECT{40, 360, 760, 470}, 0);
    Render(sheet);
    ASSERT_NO_FATAL_FAILURE(PlayMovie());
    At(3);
    EXPECT_EQ(model->Subtitles().GetTrack(), nullptr);
    EXPECT_FALSE(view->IsTimerRunning());
    EXPECT_EQ(view->LineCount(), 0);
}

TEST_F(MovieSubtitleViewTest, TouchingACaptionInTheListSeeksTheMovieToIt)
{
    ASSERT_NO_FATAL_FAILURE(PutMovie(true));
    CMovieSubtitleView* view = MakeView(RECT{40, 40, 760, 440}, 1);
    Render(sheet);
    ASSERT_NO_FATAL_FAILURE(PlayMovie());
    At(3);
    ASSERT_GT(view->LineCount(), 2);
    int target = -1;
    for (int line = 1; line < view->LineCount() && target < 0; ++line) {
        if (view->LineBeginsCaption(line) && view->LineStart(line) >= 8)
            target = line;
    }
    ASSERT_GE(target, 0);
    const int second = view->LineStart(target);
    // The line's middle, in view coordinates.
    POINT point{100, 6 + view->GetLineHeight() * (target - view->FirstVisibleLine()) + view->GetLineHeight() / 2};
    {
        IxBusyScope busy(frame);
        view->OnInput(IXIN_DOWN, reinterpret_cast<LPARAM>(&point));
    }
    Settle();
    EXPECT_EQ(model->GetState(), MMS_PAUSED);
    EXPECT_FALSE(view->IsTimerRunning());
    {
        IxBusyScope busy(frame);
        view->OnInput(IXIN_UP, reinterpret_cast<LPARAM>(&point));
    }
    Settle();
    EXPECT_EQ(model->GetState(), MMS_PLAYING);
    EXPECT_EQ(model->GetRawPosition(), second);
    EXPECT_TRUE(view->IsTimerRunning());
}

} // namespace
