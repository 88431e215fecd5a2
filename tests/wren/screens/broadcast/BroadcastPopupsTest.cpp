// The broadcast popups: the search bar's width as the search goes (round
// the band's end, back at its start, a band without a step), the radio's
// search popup over the FM screen while the automatic store runs, and the
// message popups with their buttons and time-outs, each as the driver sees
// it.
#include "tests/wren/screens/broadcast/RadioSheetFixture.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/screens/broadcast/BroadcastPopups.h"
#include "tests/common/ActionListener.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace radiosheettest;

// One row of the search bar test: its trace text, the band's step, the frequency the tuner reports
// and the bar width expected for that report.
struct ProgressCase {
    const char* what;
    int step;
    int reached;
    int width;
};

TEST(SearchProgress, TheBarFollowsTheSearchRoundTheBandAndBackToItsStart)
{
    // FM 87.5 to 108.0 by 0.1 MHz: 205 steps; the search begins at 98.0.
    const ProgressCase cases[] = {
        {"the first report: nothing done", 10, 9800, 0},
        {"ten steps up", 10, 9900, 18},
        {"past the band's end: the steps to the end and from the start", 10, 8800, 191},
        {"a report of nothing", 10, 0, 0},
        {"back where it began: full", 10, 9800, CSearchProgress::kBarWidth},
    };
    // A single CSearchProgress takes every case in turn, so the order matters: 9800 reads 0 on the
    // first report and the full width once the search has moved away and come back.
    CSearchProgress progress;
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Worked number: the third case counts 100 steps from 98.0 up to 108.0 and 5 more from
        // 87.5 to 88.0, so 105 of 205 steps gives 191, where ten steps gave 18.
        EXPECT_EQ(progress.RadioReport(9800, 8750, 10800, c.step, c.reached), c.width);
    }
    // The total is (10800 - 8750) / 10.
    EXPECT_EQ(progress.GetTotalSteps(), 205);
}

TEST(SearchProgress, ABandWithoutAStepOrOfOneFrequencyCountsAsOneStep)
{
    CSearchProgress noStep;
    // A step of 0 makes the whole band count as one step, and the first report still reads 0.
    EXPECT_EQ(noStep.RadioReport(9800, 8750, 10800, 0, 9800), 0);
    EXPECT_EQ(noStep.GetTotalSteps(), 1);
    EXPECT_EQ(noStep.RadioReport(9800, 8750, 10800, 0, 9900), 0); // no division by the step
    // Even without a step, coming back to the starting frequency fills the bar.
    EXPECT_EQ(noStep.RadioReport(9800, 8750, 10800, 0, 9800), CSearchProgress::kBarWidth);
    CSearchProgress single;
    // The lowest and highest frequencies are equal here, so the band holds a single step.
    EXPECT_EQ(single.RadioReport(9800, 9800, 9800, 10, 9800), 0);
    EXPECT_EQ(single.GetTotalSteps(), 1);
    CSearchProgress channels;
    // Channel reports are a share of the channel count: 3 of 12 is a quarter of the bar, 93, and
    // an index of -1 gives 0.
    EXPECT_EQ(channels.ChannelReport(3, 12), 93);
    EXPECT_EQ(channels.ChannelReport(-1, 12), 0);
    EXPECT_EQ(channels.ChannelReport(12, 12), CSearchProgress::kBarWidth);
}

using BroadcastPopupsTest = RadioSheetFixture;

TEST_F(BroadcastPopupsTest, TheAutomaticStoresPopupStandsOverTheRadioUntilItEnds)
{
    OpenFm();
    ShowSheet();
    // The scan button starts the automatic store search, and the search popup is shown as a layer
    // under BCC_SEARCHPOPUP.
    Press(BTN_RADIO_SCAN);
    ASSERT_TRUE(model->Search().IsBsmRunning());
    auto* popup = dynamic_cast<CBroadcastSearchPopup*>(frame->IsLayerShown(BCC_SEARCHPOPUP));
    ASSERT_NE(popup, nullptr);
    // The tuner reports the stations it passes: the bar grows.
    Found({{9110, 40}}, TunerReport::StationFound);
    Drain();
    EXPECT_GT(popup->GetBarWidth(), 0);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("RadioSearchPopup"));
    Found({{10110, 40}}, TunerReport::SearchEnded); // 101.1 MHz: not a code
    Drain();
    // The end report stops the search and removes the popup in the same drain.
    EXPECT_FALSE(model->Search().IsBsmRunning());
    EXPECT_EQ(frame->IsLayerShown(BCC_SEARCHPOPUP), nullptr);
}

class BroadcastMessagePopupTest : public RadioSheetFixture {
protected:
    // The listeners are made again on each call, before the popup is pushed, so they count only
    // that popup's actions.
    void ShowPopup(int kind, int id, int timeout)
    {
        heard = std::make_unique<frametest::ActionListener>(id);
        declined = std::make_unique<frametest::ActionListener>(BCA_POPUPDECLINED);
        auto* popup = new CBroadcastMessagePopup(kind, timeout);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, id, 0);
        popup->Create(&params);
        frame->EndBusy();
        PushLayer(nullptr, popup, -1, TRUE);
        frame->BeginBusy();
        Drain();
    }
    void TearDown() override
    {
        // The listeners are released before the fixture's own teardown runs.
        heard.reset();
        declined.reset();
        RadioSheetFixture::TearDown();
    }
    std::unique_ptr<frametest::ActionListener> heard;
    std::unique_ptr<frametest::ActionListener> declined;
};

TEST_F(BroadcastMessagePopupTest, NoChannelFoundWaitsForItsOkButton)
{
    // A time-out of 0 gives no automatic close: the popup is still shown after 20 seconds.
    ShowPopup(CBroadcastMessagePopup::NoChannel, BCM_NOCHANNEL, 0);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoChannelPopup"));
    Wait(20000);
    Drain();
    EXPECT_NE(frame->IsLayerShown(BCM_NOCHANNEL), nullptr);
    Tap(400, 364);
    Drain();
    EXPECT_EQ(frame->IsLayerShown(BCM_NOCHANNEL), nullptr);
    ASSERT_EQ(heard->heard.size(), 1u);
    // The OK button reports AEV_DEFAULT under the popup's id.
    EXPECT_EQ(heard->heard[0].kind, AEV_DEFAULT);
}

TEST_F(BroadcastMessagePopupTest, SearchAgainClosesAfterFiveSecondsOrOnCancel)
{
    ShowPopup(CBroadcastMessagePopup::SearchAgain, BCM_SEARCHAGAIN, CBroadcastMessagePopup::kSearchAgainMs);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("SearchAgainPopup"));
    // Cancel is reported to the BCA_POPUPDECLINED listener, not under the popup's id.
    Tap(530, 364); // cancel
    EXPECT_EQ(frame->IsLayerShown(BCM_SEARCHAGAIN), nullptr);
    EXPECT_EQ(declined->heard.size(), 1u);
    ShowPopup(CBroadcastMessagePopup::SearchAgain, BCM_SEARCHAGAIN, CBroadcastMessagePopup::kSearchAgainMs);
    // The popup is still shown 100 ms before its time-out and gone 100 ms after it.
    Wait(CBroadcastMessagePopup::kSearchAgainMs - 100);
    Drain();
    EXPECT_NE(frame->IsLayerShown(BCM_SEARCHAGAIN), nullptr);
    Wait(200);
    Drain();
    EXPECT_EQ(frame->IsLayerShown(BCM_SEARCHAGAIN), nullptr);
    ASSERT_EQ(heard->heard.size(), 1u);
    // A popup closed by its time-out reports AEV_COMPLETE.
    EXPECT_EQ(heard->heard[0].kind, AEV_COMPLETE);
}

TEST_F(BroadcastMessagePopupTest, TheResetMessageHasNoButtonAndGoesAfterTwelveSeconds)
{
    ShowPopup(CBroadcastMessagePopup::Reset, BCM_RESET, CBroadcastMessagePopup::kResetMs);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ResetPopup"));
    Wait(CBroadcastMessagePopup::kResetMs + 100);
    Drain();
    EXPECT_EQ(frame->IsLayerShown(BCM_RESET), nullptr);
    ASSERT_EQ(heard->heard.size(), 1u);
    EXPECT_EQ(heard->heard[0].kind, AEV_COMPLETE);
}

} // namespace
