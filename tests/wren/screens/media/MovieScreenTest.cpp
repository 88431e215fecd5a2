// The movie screen: a generated movie's frame in the video plane under the
// play panel and with the panel hidden after the idle time; the subtitles
// at both sizes and colours as the keys choose them (kept in the record);
// a file that cannot be played with its message and the skip 5 s later;
// the capture with its popup and its file; the drive lock withholding the
// video; the picture-mode key; the storage message; the page kept across
// visits; the hard keys left to the play list; the voice program's list.
#include "tests/wren/screens/media/MovieFixture.h"

#include "Source/screens/media/PlayListPage.h"
#include "Source/ui/CaptureFile.h"
#include "platform/gfx/Screen.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using movietest::MovieFixture;

class MovieScreen : public MovieFixture {
protected:
    // The screen playing the first of three movies, the panel hidden.
    void PlayingWithoutPanel()
    {
        ShowMovie();
        ASSERT_NE(screen, nullptr);
        InsertCardOfMovies(3);
        ShowKnownFrame();
        Wait(5100); // milliseconds: not a code
        Repaint();
        ASSERT_FALSE(Visible(MOV_PANEL));
    }
    // The colour the screen shows at a point, as composed with the plane.
    std::uint32_t Shown(int x, int y) { return screenshot::CaptureScreen().At(x, y); }
};

TEST_F(MovieScreen, TheMoviePlaysInThePlaneUnderThePanelThenThePanelHides)
{
    ShowMovie();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetActivePageId(), MOV_VIDEOPAGE);
    InsertCardOfMovies(3);
    ShowKnownFrame();
    EXPECT_TRUE(Visible(MOV_PANEL));
    EXPECT_EQ(TextOf(MVC_NUMBER), "1/3");
    EXPECT_EQ(TextOf(MVC_FOLDER), "\\Storage Card\\Movie");
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PanelShown"));
    Wait(5100); // milliseconds: not a code
    Repaint();
    EXPECT_FALSE(Visible(MOV_PANEL));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PanelHidden"));
}

// Each key flips its look; the record keeps 0 for small and white.
TEST_F(MovieScreen, SubtitlesAtBothSizesAndColours)
{
    PlayingWithoutPanel();
    EXPECT_EQ(Kept().subtitleSize, 0u);
    EXPECT_EQ(Kept().subtitleColour, 0u);
    const struct {
        const char* name;
        int key;
        LPARAM selected; // what the key reports
        DWORD size, colour;
    } steps[] = {
        {"LargeWhite", MOV_SUBTITLESIZE, 0, 1, 0},
        {"LargeCyan", MOV_SUBTITLECOLOUR, 0, 1, 1},
        {"SmallCyan", MOV_SUBTITLESIZE, 1, 0, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Act(step.key, AEV_CLICK, step.selected);
        Repaint();
        EXPECT_EQ(Kept().subtitleSize, step.size);
        EXPECT_EQ(Kept().subtitleColour, step.colour);
        EXPECT_TRUE(screenshot::ScreenMatchesReference(step.name));
    }
}

// The keys start from the kept words: size 0 selected, colour 1 cleared;
// one tap on each stores size 1 and colour 0.
TEST_F(MovieScreen, TheSubtitleKeysStartFromTheRecordAndTapsFlipThem)
{
    ShowMovie();
    InsertCardOfMovies(1);
    Hide(FID_MOVIE);
    screen = nullptr;
    auto* model = static_cast<CMediaFileModel*>(movie);
    PutRecordWord(model->GetRecord().GetPayload(), MREC_RESETA, 0);
    PutRecordWord(model->GetRecord().GetPayload(), MREC_RESETB, 1);
    ShowMovie();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Child(MOV_SUBTITLESIZE)->Query(IXQ_CURFRAME, nullptr), 1);
    EXPECT_EQ(Child(MOV_SUBTITLECOLOUR)->Query(IXQ_CURFRAME, nullptr), 0);
    Tap(470 + 46, 413 + 33);
    Tap(563 + 49, 413 + 33);
    EXPECT_EQ(Kept().subtitleSize, 1u);
    EXPECT_EQ(Kept().subtitleColour, 0u);
}

TEST_F(MovieScreen, AFileThatCannotBePlayedShowsItsMessageThenTheNextPlays)
{
    ShowMovie();
    InsertCardOfMovies(3);
    {
        IxBusyScope busy(frame);
        EXPECT_FALSE(movie->CheckCodec(IxString(u"WMV1")));
    }
    Settle();
    Repaint();
    EXPECT_TRUE(screen->IsFailureShown());
    EXPECT_EQ(TextOf(MVC_FOLDER), "재생 할 수 없는 파일 입니다.");
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CannotPlay"));
    Wait(4900);
    EXPECT_EQ(movie->Targets().GetCurrentIndex(), 0);
    Wait(200);
    devices::ApplyPendingVideos();
    EXPECT_FALSE(screen->IsFailureShown());
    EXPECT_EQ(movie->Targets().GetCurrentIndex(), 1);
    EXPECT_EQ(TextOf(MVC_FOLDER), "\\Storage Card\\Movie");
}

TEST_F(MovieScreen, TheCaptureShowsItsPopupAndWritesThePicture)
{
    script.frame.width = movietest::kMovieWidth;
    script.frame.height = movietest::kMovieHeight;
    script.frame.yuv.assign(movietest::kMovieWidth * movietest::kMovieHeight * 3 / 2, 100);
    if (!HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes))
        GTEST_SKIP() << "the disk under the test's unit has less room than a capture asks for";
    ShowMovie();
    InsertCardOfMovies(1);
    ShowKnownFrame();
    ASSERT_TRUE(Visible(MOV_CAPTURE)) << "the unit's disk has room";
    Tap(5 + 33, 80 + 33);
    EXPECT_TRUE(frame->IsLayerShown(MOV_CAPTUREPOPUP));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("CapturePopup"));
    Wait(100);
    ASSERT_FALSE(screen->GetLastCapture().IsEmpty());
    const std::string name = platform::ToUtf8(screen->GetLastCapture().Text());
    EXPECT_EQ(name.rfind("\\HDD\\CAPTURE\\CAPTURE_", 0), 0u) << name;
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(unit.Host("HDD/CAPTURE")))
        written += entry.path().extension() == ".jpg" ? 1 : 0;
    EXPECT_EQ(written, 1);
    Wait(1000);
    EXPECT_FALSE(frame->IsLayerShown(MOV_CAPTUREPOPUP));
}

// While driving no pixel lets the video through: the page is dark with
// the park notice and no subtitle; the brake set again shows the video and
// its subtitles.
TEST_F(MovieScreen, TheDriveLockWithholdsTheVideo)
{
    PlayingWithoutPanel();
    const std::uint32_t video = Shown(600, 100);
    ASSERT_TRUE(Visible(MOV_SUBTITLE));
    Park(TRUE);
    EXPECT_TRUE(Visible(MVC_PARK));
    EXPECT_FALSE(Visible(MOV_SUBTITLE));
    EXPECT_NE(Shown(600, 100), video);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DriveLock"));
    Park(FALSE);
    EXPECT_FALSE(Visible(MVC_PARK));
    EXPECT_TRUE(Visible(MOV_SUBTITLE));
    EXPECT_EQ(Shown(600, 100), video);
}

TEST_F(MovieScreen, ThePictureModeKeyChangesOnceWithin700ms)
{
    ShowMovie();
    InsertCardOfMovies(1);
    EXPECT_EQ(movie->GetVideoMode(), -1);
    EXPECT_EQ(Child(MOV_PICTUREMODE)->Query(IXQ_CURFRAME, nullptr), 1);
    Act(MOV_PICTUREMODE, AEV_CLICK, 0);
    Act(MOV_PICTUREMODE, AEV_CLICK, 1);
    EXPECT_EQ(movie->GetVideoMode(), 0);
    EXPECT_EQ(Child(MOV_PICTUREMODE)->Query(IXQ_CURFRAME, nullptr), 0);
    Wait(700);
    Act(MOV_KEY_PICTUREMODE, AEV_SHORTPRESS);
    EXPECT_EQ(movie->GetVideoMode(), -1);
    EXPECT_EQ(Child(MOV_PICTUREMODE)->Query(IXQ_CURFRAME, nullptr), 1);
}

TEST_F(MovieScreen, RemovingThePlayingCardShowsItsMessage)
{
    ShowMovie();
    InsertCardOfMovies(2);
    Act(IXA_DEVICEEVENT, AEV_DETACH, DEVNO_SD0);
    EXPECT_TRUE(Visible(MUS_STORAGEMESSAGE));
    EXPECT_TRUE(Visible(MUS_CHOOSEMESSAGE));
    EXPECT_EQ(TextOf(MUS_STORAGEMESSAGE), "선택한 미디어가 빠져 있습니다.");
    // In the place of the file's lines, both whole.
    for (int id : {MVC_FOLDER, MVC_TITLE, MVC_NUMBER})
        EXPECT_FALSE(Visible(id)) << id;
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// The list page stays across a visit; there the hard keys are the list's.
TEST_F(MovieScreen, TheListPageIsKeptAndTakesTheHardKeys)
{
    ShowMovie();
    InsertCardOfMovies(3);
    Act(MSC_SHOWPAGEC);
    ASSERT_EQ(screen->GetActivePageId(), MOV_LISTPAGE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ListPage"));
    Act(MUS_KEY_SWNEXT, AEV_SHORTPRESS);
    EXPECT_EQ(movie->Targets().GetCurrentIndex(), 0);
    Hide(FID_MOVIE);
    EXPECT_EQ(movie->GetRecord().GetPayload() ? RecordWord(movie->GetRecord().GetPayload(), MREC_KEPT) : 0u,
              static_cast<DWORD>(MOV_LISTPAGE));
    ShowMovie();
    EXPECT_EQ(screen->GetActivePageId(), MOV_LISTPAGE);
    Act(MSC_VIDEOCONTROLS);
    EXPECT_EQ(screen->GetActivePageId(), MOV_VIDEOPAGE);
}

// The previous five from the second file start at the first (never before
// it), and the count is the files filled.
TEST_F(MovieScreen, TheVoiceListNeverStartsBeforeTheFirstFile)
{
    ShowMovie();
    InsertCardOfMovies(3);
    {
        IxBusyScope busy(frame);
        movie->Targets().PlayTarget(1, TRUE);
    }
    Settle();
    Act(MUS_VOICELIST, AEV_DEFAULT, VFL_PREVIOUS);
    const CVoiceFileList& list = screen->GetVoiceFileList();
    EXPECT_EQ(list.nCount, 3);
    EXPECT_FALSE(list.bHasPrevious);
    EXPECT_EQ(platform::ToUtf8(list.paths[0].Text()), "\\Storage Card\\Movie\\01 Film.avi");
    Act(MUS_VOICEPLAY, AEV_DEFAULT, 2);
    EXPECT_EQ(movie->Targets().GetCurrentIndex(), 2);
}

// A picture larger than the unit shows alone: the warning, and the play
// goes on once it closes (the capture popup, when up, gives way to it).
TEST_F(MovieScreen, ALargePictureBringsItsWarning)
{
    script.info.width = 1000;
    script.info.height = 600;
    ShowMovie();
    InsertCardOfMovies(1, MMS_HELD);
    EXPECT_TRUE(frame->IsLayerShown(MOV_WARNINGPOPUP));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("LargeVideoWarning"));
    Wait(1100);
    EXPECT_FALSE(frame->IsLayerShown(MOV_WARNINGPOPUP));
    EXPECT_EQ(movie->GetState(), MMS_PLAYING);
}

} // namespace
