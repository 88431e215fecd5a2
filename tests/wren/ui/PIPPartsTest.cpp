// What the picture-in-picture screens share: the key mapping (event and
// kind to the player's action), the keys that repaint, and the driving
// cover by the video's reports and the parking brake.
#include "Source/ui/PIPParts.h"
#include "Source/ui/PIPDrivePanel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/models/MediaCodes.h"

#include <gtest/gtest.h>

namespace {

// Checks the shared picture-in-picture helpers without a frame window. PipKeyAction maps a key
// event, its kind and whether playback runs to a CPipAction, whose nCode is 0 when nothing is
// posted. IsPipPlaying sorts media states, and PipKeyRepaints picks the key and kind pairs that
// repaint. A CPIPDrivePanel subclass with a settable IsDriving drives the cover through
// VideoReported and ShowCover. Each table row carries its inputs and expected result, and every
// failure message names the row.
TEST(PIPKeyMapping, EventAndKindToTheAction)
{
    const struct {
        int event;
        int kind;
        BOOL playing;
        int code; // 0: nothing posted
        int postedKind;
    } rows[] = {
        {PIPK_NEXT, AEV_DEFAULT, FALSE, PIP_NEXT, AEV_DEFAULT},
        {PIPK_NEXT, AEV_HOLDSTART, FALSE, PIP_NEXT, AEV_HOLDSTART},
        {PIPK_NEXT, AEV_SHORTPRESS, TRUE, PIP_NEXT, AEV_SHORTPRESS},
        {PIPK_NEXT, AEV_LONGPRESS, FALSE, PIP_NEXT, AEV_LONGPRESS},
        {PIPK_NEXT, AEV_HOLDREPEAT, FALSE, PIP_NEXT, AEV_HOLDREPEAT},
        {PIPK_NEXT, AEV_LONGRELEASE, FALSE, PIP_NEXT, AEV_LONGRELEASE},
        {PIPK_NEXT, AEV_RELEASE, FALSE, 0, 0},
        {PIPK_SWNEXT, AEV_SHORTPRESS, FALSE, PIP_NEXT, AEV_SHORTPRESS},
        {PIPK_SWNEXT, AEV_SHORTEND, FALSE, 0, 0},
        {PIPK_PREVIOUS, AEV_SHORTPRESS, FALSE, PIP_PREVIOUS, AEV_SHORTPRESS},
        {PIPK_SWPREVIOUS, AEV_LONGPRESS, FALSE, PIP_PREVIOUS, AEV_LONGPRESS},
        {PIPK_SWPREVIOUS, AEV_LONGEND, FALSE, 0, 0},
        {PIPK_PLAYPAUSE, AEV_SHORTPRESS, TRUE, PIP_PAUSE, AEV_SHORTPRESS},
        {PIPK_PLAYPAUSE, AEV_SHORTPRESS, FALSE, PIP_PLAY, AEV_SHORTPRESS},
        {PIPK_PLAYPAUSE, AEV_DEFAULT, TRUE, 0, 0},
        {PIPK_PLAYPAUSE, AEV_LONGPRESS, FALSE, 0, 0},
        {PIPK_CALLENDED, AEV_DEFAULT, TRUE, PIP_PLAY, AEV_DEFAULT},
        {PIPK_CALLENDED, AEV_RELEASE, FALSE, 0, 0},
        {PIPK_SEEKUP, AEV_SHORTPRESS, FALSE, 0, 0},
        {PIPK_CALLIN, AEV_DEFAULT, FALSE, 0, 0},
    };
    for (const auto& row : rows) {
        // Among the rows, only PIPK_PLAYPAUSE depends on the playing flag: a short press gives
        // PIP_PAUSE when playing and PIP_PLAY when not. PIPK_NEXT with a short press gives
        // PIP_NEXT even with playing TRUE.
        const CPipAction action = PipKeyAction(row.event, row.kind, row.playing);
        EXPECT_EQ(action.nCode, row.code) << row.event << " kind " << row.kind << " playing " << row.playing;
        // The posted kind is compared only when something is posted; rows with code 0 put 0 in
        // postedKind only as filler.
        if (row.code != 0) {
            EXPECT_EQ(action.nKind, row.postedKind) << row.event << " kind " << row.kind;
        }
    }
}

TEST(PIPKeyMapping, PlayingStatesAndTheKeysThatRepaint)
{
    EXPECT_TRUE(IsPipPlaying(MMS_PLAYING));
    EXPECT_TRUE(IsPipPlaying(MMS_SEARCHPLAYING));
    EXPECT_TRUE(IsPipPlaying(MMS_STEPPLAYING));
    EXPECT_FALSE(IsPipPlaying(MMS_PAUSED));
    EXPECT_FALSE(IsPipPlaying(MMS_PREPARING));
    EXPECT_FALSE(IsPipPlaying(MMS_STOPPED));
    EXPECT_TRUE(PipKeyRepaints(PIPK_SEEKUP, AEV_DEFAULT));
    // The kind decides as well as the key: PIPK_SWNEXT repaints on AEV_HOLDSTART but not on
    // AEV_SHORTPRESS.
    EXPECT_TRUE(PipKeyRepaints(PIPK_SWNEXT, AEV_HOLDSTART));
    EXPECT_TRUE(PipKeyRepaints(PIPK_PLAYPAUSE, AEV_LONGPRESS));
    EXPECT_FALSE(PipKeyRepaints(PIPK_SWNEXT, AEV_SHORTPRESS));
    EXPECT_FALSE(PipKeyRepaints(PIPK_NEXT, AEV_DEFAULT));
}

// The cover with the parking brake the test sets.
class TestCover : public CPIPDrivePanel {
public:
    explicit TestCover(BOOL upper) : CPIPDrivePanel(upper) {}
    BOOL driving = FALSE;
    // Each row sets driving before VideoReported, so the cover reads the row's parking-brake state
    // through this override.
    BOOL IsDriving() const override { return driving; }
};

TEST(PIPDriveCover, VideoReportsByTheParkingBrake)
{
    const struct {
        const char* what;
        BOOL on;
        BOOL driving;
        bool enabled;
        bool shown;
    } rows[] = {
        {"video on, parked", TRUE, FALSE, true, false},      {"video off, parked", FALSE, FALSE, false, false},
        {"video on, driving", TRUE, TRUE, true, true},       {"video off, driving", FALSE, TRUE, false, false},
        {"video on, driving again", TRUE, TRUE, true, true}, {"video off after parking", FALSE, FALSE, false, false},
    };
    // The upper cover and the full-height one run the same rows; the upper one takes PIP_MIDDLETOP
    // and PIP_MIDDLEHEIGHT in Set, the other 0 and PIP_HEIGHT.
    for (BOOL upper : {FALSE, TRUE}) {
        TestCover cover(upper);
        IxElementParams params{};
        params.Clear();
        params.Set(0, upper ? PIP_MIDDLETOP : 0, PIP_WIDTH, upper ? PIP_MIDDLEHEIGHT : PIP_HEIGHT, PIP_DRIVECOVER, 0);
        cover.Create(&params);
        EXPECT_FALSE(cover.IsCoverShown());
        EXPECT_FALSE(cover.IsCoverEnabled());
        // Shown by the shell's cover operation only while enabled.
        cover.ShowCover(TRUE);
        EXPECT_FALSE(cover.IsCoverShown());
        // The rows run in order on one cover, so each starts from the state the previous row left.
        // By the table, enabled follows the reported video alone, while shown needs the video on
        // and the car driving; e.g. "video off, driving" gives neither.
        for (const auto& row : rows) {
            cover.driving = row.driving;
            cover.VideoReported(row.on);
            EXPECT_EQ(cover.IsCoverEnabled() != FALSE, row.enabled) << row.what;
            EXPECT_EQ(cover.IsCoverShown() != FALSE, row.shown) << row.what;
        }
        // After the last row (video off, parked), reporting the video enables the cover without
        // showing it. ShowCover then shows and hides it on its own, with the brake off.
        cover.VideoReported(TRUE);
        cover.ShowCover(TRUE);
        EXPECT_TRUE(cover.IsCoverShown());
        cover.ShowCover(FALSE);
        EXPECT_FALSE(cover.IsCoverShown());
    }
}

} // namespace
