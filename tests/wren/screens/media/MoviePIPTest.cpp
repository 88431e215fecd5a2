// The movie picture-in-picture screen in the PIP layer beside the map: the
// film in the middle of the panel under its information panel, the panel
// hidden after 5 s with the subtitles in its place, the cover while the car
// moves, the wait animation while a file is prepared and the warning of a
// film too large to show, after which the film plays on.
#include "Source/screens/media/MoviePIP.h"

#include "Source/screens/overlays/PIPMain.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/PopupParts.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/media/MovieFixture.h"

#include <filesystem>

namespace {

using movietest::MovieFixture;

// The information panel's idle time.
constexpr int kIdleMs = 5000;

class MoviePIPTest : public MovieFixture {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images" / "PIP";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images" / "PIP";
        fs::create_directories(to.parent_path());
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        MovieFixture::SetUp();
    }
    void ShowPip()
    {
        static const CScreenTable tables[] = {MediaPipPages()};
        layer = new CPIPMain(tables);
        IxElementParams params{};
        params.Clear();
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        Settle();
        layer->SetPage(2, FID_MOVIE, 0);
        Settle();
        pip = dynamic_cast<CMoviePIP*>(layer->GetActivePage());
        ASSERT_NE(pip, nullptr);
        ASSERT_TRUE(layer->IsShown());
        page = dynamic_cast<CMoviePIPPage*>(PipChild(PIP_CONTROLPAGE));
        ASSERT_NE(page, nullptr);
    }
    // The card of movies, the first playing, the PIP over it with its frame.
    void PlayInPip()
    {
        ShowPip();
        InsertCardOfMovies(3);
        devices::ApplyPendingVideos();
        Settle();
        ShowKnownFrame();
    }
    IxElement* PipChild(int id) { return pip->FindElement(IXFIND_ID, id, nullptr, pip, pip); }
    bool PipVisible(int id)
    {
        IxElement* child = PipChild(id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    void Notify(int code, LPARAM value)
    {
        IxBroadcast(static_cast<WORD>(movie->GetModelId()), static_cast<WORD>(code), value);
        Settle();
    }

    CPIPMain* layer = nullptr;
    CMoviePIP* pip = nullptr;
    CMoviePIPPage* page = nullptr;
};

TEST_F(MoviePIPTest, TheFilmInTheMiddleOfThePanelUnderItsInformation)
{
    PlayInPip();
    const RECT area = fake->VideoArea();
    EXPECT_EQ(area.left, PIP_X);
    EXPECT_EQ(area.top, PIP_MIDDLETOP);
    EXPECT_EQ(area.right, PIP_X + PIP_WIDTH);
    EXPECT_EQ(area.bottom, PIP_MIDDLETOP + PIP_MIDDLEHEIGHT);
    EXPECT_EQ(movie->GetVideoMode(), CMoviePIP::kVideoWindowMode);
    EXPECT_TRUE(PipVisible(PIP_INFOPANEL));
    EXPECT_TRUE(PipVisible(PIP_VIDEOWINDOW));
    EXPECT_FALSE(PipVisible(MOV_SUBTITLE));
    EXPECT_FALSE(PipVisible(PIP_DRIVECOVER));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(MoviePIPTest, ThePanelHidesAfter5sAndTheSubtitlesShowInItsPlace)
{
    PlayInPip();
    Wait(kIdleMs - 100);
    EXPECT_TRUE(PipVisible(PIP_INFOPANEL));
    Wait(100);
    EXPECT_FALSE(PipVisible(PIP_INFOPANEL));
    EXPECT_TRUE(PipVisible(MOV_SUBTITLE));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // A step of the steering wheel's key brings the panel back.
    Act(PIPK_SWNEXT, AEV_SHORTPRESS);
    EXPECT_TRUE(PipVisible(PIP_INFOPANEL));
    EXPECT_FALSE(PipVisible(MOV_SUBTITLE));
}

// The cover by the video and the park brake.
TEST_F(MoviePIPTest, TheCoverFollowsTheVideoAndTheParkBrake)
{
    PlayInPip();
    CPIPDrivePanel* cover = page->Cover();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->IsCoverEnabled()) << "the video was on when the page came";
    const struct {
        int notice; // 0: the park brake alone, set first
        BOOL driving;
        BOOL enabled;
        BOOL shown;
    } steps[] = {
        {0, TRUE, TRUE, TRUE},                // released while the video is on
        {0, FALSE, TRUE, FALSE},              // applied again
        {MMN_OVERLAYON, FALSE, FALSE, FALSE}, // video off
        {0, TRUE, FALSE, FALSE},              // released, no video: no cover
        {MMN_OVERLAYOFF, TRUE, TRUE, TRUE},   // video on while driving
        {MMN_OVERLAYON, TRUE, FALSE, FALSE},  // video off whatever the brake
        {MMN_OVERLAYOFF, FALSE, TRUE, FALSE}, // video on, parked
    };
    for (const auto& step : steps) {
        if (step.driving != cover->IsDriving())
            Park(step.driving);
        if (step.notice)
            Notify(step.notice, 1);
        EXPECT_EQ(cover->IsCoverEnabled(), step.enabled) << step.notice << " " << step.driving;
        EXPECT_EQ(cover->IsCoverShown(), step.shown) << step.notice << " " << step.driving;
    }
}

TEST_F(MoviePIPTest, TheCoverWhileTheCarMoves)
{
    PlayInPip();
    Park(TRUE);
    EXPECT_TRUE(PipVisible(PIP_DRIVECOVER));
    EXPECT_FALSE(PipVisible(PIP_VIDEOWINDOW)) << "no pixel lets the film through";
    Wait(kIdleMs);
    EXPECT_FALSE(PipVisible(MOV_SUBTITLE)) << "no subtitles over the cover";
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(MoviePIPTest, TheWaitAnimationWhileAFileIsPrepared)
{
    PlayInPip();
    Notify(MME_PREPARING, 1);
    EXPECT_TRUE(pip->IsWaiting());
    EXPECT_TRUE(PipVisible(MFS_WAIT));
    Notify(MMN_PLAYING, 1);
    EXPECT_FALSE(pip->IsWaiting());
    EXPECT_FALSE(PipVisible(MFS_WAIT));
    // The model's preparing without a file starts none.
    Notify(MME_PREPARING, -1);
    EXPECT_FALSE(pip->IsWaiting());
    // The storage messages take it away.
    Notify(MME_PREPARING, 1);
    Notify(MMN_NOSTORAGE, movie->GetTargetStorageId());
    EXPECT_FALSE(pip->IsWaiting());
    EXPECT_FALSE(PipVisible(MFS_WAIT));
    EXPECT_TRUE(PipVisible(PIP_REMOVEDMESSAGE));
}

TEST_F(MoviePIPTest, TheResolutionWarningInsideThePanelThenTheFilmPlaysOnce)
{
    PlayInPip();
    // The warning closes by its time-out or by a touch; either way the film
    // plays on once.
    for (const bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched" : "timed out");
        {
            IxBusyScope busy(frame);
            movie->Pause(TRUE);
        }
        Settle();
        ASSERT_NE(movie->GetPlayState(), MMS_PLAYING);
        frametest::ActionListener closed(MOV_WARNINGPOPUP);
        const int runs = fake->RunCount();
        Notify(MVN_LARGEVIDEO, 0);
        IxElement* warning = frame->FindElement(IXFIND_ID, MOV_WARNINGPOPUP, nullptr, frame, frame);
        ASSERT_NE(warning, nullptr);
        RECT box{0, 0, warning->Width(), warning->Height()};
        warning->LocalToScreenRect(&box);
        EXPECT_EQ(box.left, MOVPIP_WARNINGX);
        EXPECT_EQ(box.top, MOVPIP_WARNINGY);
        EXPECT_LE(box.right, PIP_X + PIP_WIDTH) << "inside the PIP half";
        Repaint();
        if (!touched) {
            EXPECT_TRUE(screenshot::ScreenMatchesReference());
            Wait(1500);
        } else {
            Tap((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            Settle();
        }
        ASSERT_EQ(closed.heard.size(), 1u);
        EXPECT_EQ(closed.heard[0].kind, touched ? static_cast<int>(AEV_CLICK) : static_cast<int>(PPN_CLOSED));
        EXPECT_EQ(movie->GetPlayState(), MMS_PLAYING);
        EXPECT_EQ(frame->FindElement(IXFIND_ID, MOV_WARNINGPOPUP, nullptr, frame, frame), nullptr);
        Wait(1500);
        EXPECT_EQ(closed.heard.size(), 1u) << "closed twice";
        EXPECT_EQ(movie->GetPlayState(), MMS_PLAYING);
        EXPECT_EQ(fake->RunCount(), runs + 1) << "the film asked to play more than once";
    }
}

} // namespace
