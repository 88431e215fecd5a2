// The channel scan's progress as the radio model tells its views: each
// report of the bridge in turn and the notice it brings, the bridge's count
// kept within its total, and reports that come when no scan runs.
#include "tests/wren/models/RadioFixture.h"

namespace {

using namespace radiotest;

using RadioScanProgressTest = RadioFixture;

struct ScanStep {
    const char* what;
    TunerReport report;
    int total;    // as the bridge tells it
    int searched; // as the bridge tells it
    Log notices;  // the model's, in order
    int keptTotal;
    int keptSearched;
};

TEST_F(RadioScanProgressTest, EachReportOfTheScanBecomesANotice)
{
    Open();
    TakeAudio();
    Confirm();
    ASSERT_EQ(model->Scan().StartScan(), 1);
    EXPECT_EQ(model->Scan().GetScanTotal(), -1);
    EXPECT_EQ(model->Scan().GetScanSearched(), -1);
    Notices();
    const ScanStep steps[] = {
        {"the scan begins", TunerReport::ScanCount, 40, 0, {"46 40"}, 40, 0},
        {"a channel searched", TunerReport::ScanChannel, 40, 1, {"49 1"}, 40, 1},
        {"half way", TunerReport::ScanChannel, 40, 20, {"49 20"}, 40, 20},
        {"a bridge that counts past its total", TunerReport::ScanChannel, 40, 45, {"49 40"}, 40, 40},
        {"a bridge that forgets its total", TunerReport::ScanChannel, -1, 40, {"49 40"}, 40, 40},
        {"the scan completes", TunerReport::ScanComplete, 40, 40, {"6 0", "47 1"}, -1, -1},
        {"a late report", TunerReport::ScanChannel, 40, 12, {}, -1, -1},
        {"a late begin", TunerReport::ScanCount, 40, 0, {}, -1, -1},
    };
    for (const ScanStep& step : steps) {
        SCOPED_TRACE(step.what);
        ScanReport(step.report, step.total, step.searched);
        EXPECT_EQ(Notices(), step.notices);
        EXPECT_EQ(model->Scan().GetScanTotal(), step.keptTotal);
        EXPECT_EQ(model->Scan().GetScanSearched(), step.keptSearched);
    }
}

TEST_F(RadioScanProgressTest, ACancelledScanForgetsItsProgressAndANewOneStartsAfresh)
{
    Open();
    TakeAudio();
    Confirm();
    ASSERT_EQ(model->Scan().StartScan(), 1);
    ScanReport(TunerReport::ScanCount, 30, 0);
    ScanReport(TunerReport::ScanChannel, 30, 7);
    ASSERT_EQ(model->Scan().CancelScan(), 1);
    // The bridge goes on until it stops: the cancel is still a scan.
    ScanReport(TunerReport::ScanChannel, 30, 8);
    EXPECT_EQ(model->Scan().GetScanSearched(), 8);
    Report(TunerReport::ScanCancelled);
    EXPECT_EQ(model->Scan().GetScanTotal(), -1);
    ASSERT_EQ(model->Scan().StartScan(), 1);
    EXPECT_EQ(model->Scan().GetScanSearched(), -1);
    Notices();
    // A bridge whose first report is a channel (its begin lost) still
    // gives the total it knows.
    ScanReport(TunerReport::ScanChannel, 12, 1);
    EXPECT_EQ(Notices(), (Log{"49 1"}));
    EXPECT_EQ(model->Scan().GetScanTotal(), 12);
}

} // namespace
