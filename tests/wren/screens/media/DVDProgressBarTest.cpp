// The disc progress bar over a fake source: the deck's elapsed-time report
// takes a new length (with the position while playback has started) or only
// moves the fill; the refresh notices read the model again; the user's tap
// or drag seeks once, where the finger lets go, without pausing.
#include "Source/screens/media/dvd/DVDProgressBar.h"
#include "Source/screens/media/MediaParts.h"
#include "tests/wren/ui/SourceSheetFixture.h"

namespace {

using namespace sheettest;

constexpr RECT kBarBox = MediaBox(25, 362, 467, 20);

class DVDProgressBarTest : public SourceSheetFixture {
protected:
    CDVDProgressBar* MakeBar()
    {
        MakeSheet(4000, 1000, {MSC_PROGRESS});
        auto* dvdBar = PlaceMediaElement(sheet, new CDVDProgressBar(model), MSC_PROGRESS, kBarBox);
        Push();
        return dvdBar;
    }
};

TEST_F(DVDProgressBarTest, TheElapsedReportTakesANewLengthOrOnlyMovesTheFill)
{
    CDVDProgressBar* dvdBar = MakeBar();
    struct Row {
        const char* name;
        BOOL started;
        int length, position;
        int known, range, value; // value -1: no fill
    };
    const Row rows[] = {
        {"first length while playing", TRUE, 200, 50, 200, 200, 50},
        {"same length: the position only", TRUE, 200, 80, 200, 200, 80},
        {"a new length while stopped", FALSE, 300, 10, 0, 0, -1},
        {"none known, none given", TRUE, 0, 20, 0, 0, -1},
        {"a length again", TRUE, 150, 149, 150, 150, 149},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->s.active = row.started;
        model->s.length = row.length;
        model->s.position = row.position;
        Post(CDVDProgressBar::kElapsedNotice, 0);
        EXPECT_EQ(row.known, dvdBar->GetKnownLength());
        EXPECT_EQ(row.range, dvdBar->GetRange());
        EXPECT_EQ(row.value < 0 ? dvdBar->GetMinimum() - 1 : dvdBar->ValueToPixel(row.value), dvdBar->GetPixel());
    }
}

TEST_F(DVDProgressBarTest, TheRefreshNoticesReadTheModelAgain)
{
    CDVDProgressBar* dvdBar = MakeBar();
    for (int notice : CDVDProgressBar::kRefreshNotices) {
        SCOPED_TRACE(notice);
        model->s.length = 100;
        model->s.position = notice;
        Post(notice, 0);
        EXPECT_EQ(100, dvdBar->GetRange());
        EXPECT_EQ(dvdBar->ValueToPixel(notice), dvdBar->GetPixel());
    }
}

TEST_F(DVDProgressBarTest, ATapOrADragSeeksOnceWhereTheFingerLetsGo)
{
    model->s.active = TRUE;
    model->s.length = 466;
    model->s.position = 100;
    CDVDProgressBar* dvdBar = MakeBar();
    Post(CDVDProgressBar::kElapsedNotice, 0);
    Take();
    ASSERT_EQ(466, dvdBar->GetRange());
    // One second a pixel of the bar.
    auto input = [dvdBar](int code, int x) {
        POINT at{x, 10};
        return dvdBar->OnInput(code, reinterpret_cast<LPARAM>(&at));
    };
    // The release of a press that did not move comes as a tap.
    for (int release : {IXIN_UP, IXIN_TAP}) {
        EXPECT_EQ(IXGM_TRACK, input(IXIN_DOWN, 300));
        input(release, 300);
        EXPECT_EQ(Take(), (Log{"seek 300"})) << release;
    }
    input(IXIN_DOWN, 50);
    input(IXIN_MOVE, 120);
    EXPECT_EQ(dvdBar->ValueToPixel(120), dvdBar->GetPixel());
    // The deck's reports do not move the fill under the finger.
    Post(CDVDProgressBar::kElapsedNotice, 0);
    EXPECT_EQ(dvdBar->ValueToPixel(120), dvdBar->GetPixel());
    input(IXIN_UP, 200);
    EXPECT_EQ(Take(), (Log{"seek 200"}));
}

TEST_F(DVDProgressBarTest, WithoutALengthATapSeeksNothing)
{
    CDVDProgressBar* dvdBar = MakeBar();
    Take();
    POINT at{300, 10};
    EXPECT_EQ(0, dvdBar->OnInput(IXIN_DOWN, reinterpret_cast<LPARAM>(&at)));
    dvdBar->OnInput(IXIN_UP, reinterpret_cast<LPARAM>(&at));
    EXPECT_TRUE(Take().empty());
}

} // namespace
