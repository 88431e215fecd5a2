// The radio view driven through the FM model on the scripted tuner: each
// model change in turn and what the screen then shows, the children a
// screen lacks, the buttons as tuner operations, the update interval handed
// to the model while the view is attached, and the view as the driver sees
// it while a channel scan runs.
#include "tests/wren/ui/RadioViewFixture.h"

#include <functional>

namespace {

using namespace radioviewtest;

using RadioViewTest = RadioViewFixture;

// Expected screen after one step: the three texts as the view's labels read, then four visibility
// flags; the field order must match the brace lists in the steps below.
struct Display {
    std::string frequency;
    std::string name;
    std::string position;
    bool stereo;
    bool mono;
    bool tuning;
    bool scanning;
};

// A named action and the screen it should leave. Steps run in list order, and each starts from the
// state the one before it left, so reordering them changes every later expectation.
struct Step {
    const char* what;
    std::function<void()> act;
    Display shown;
};

TEST_F(RadioViewTest, EachModelChangeShowsOnTheScreen)
{
    OpenModel();
    MakeView();
    Push();
    // Trace: the tune shows the tuning mark until Confirm clears it; a signal of 1 turns stereo on
    // and mono off; a step up moves 87.70 to 87.80 and position 3 to 4; a signal of 0 turns mono
    // back on; the scan panel shows only between the scan press and ScanComplete.
    const std::vector<Step> steps = {
        {"a tune starts", [this] { model->TuneTo(kNamed); }, {"87.70Mhz", "KBS ?FM", "3", false, true, true, false}},
        {"the tuner confirms", [this] { Confirm(); }, {"87.70Mhz", "KBS ?FM", "3", false, true, false, false}},
        {"a signal comes",
         [this] {
             // Only the third status value is set. The wait of one default update interval lets
             // the view's poll pick it up.
             tuner->status = {-1, -1, 1};
             Wait(CRadioView::kDefaultUpdateMs);
         },
         {"87.70Mhz", "KBS ?FM", "3", true, false, false, false}},
        {"a step up",
         [this] {
             // The press changes the frequency, the settle wait lets the retune go out, and
             // Confirm answers it, so the tuning mark is already gone when the checks run.
             Press(RVB_STEPUP);
             Wait(kRadioSettleMs);
             Confirm();
         },
         {"87.80Mhz", "CH 4", "4", true, false, false, false}},
        {"the signal goes",
         [this] {
             tuner->status = {-1, -1, 0};
             Wait(CRadioView::kDefaultUpdateMs);
         },
         {"87.80Mhz", "CH 4", "4", false, true, false, false}},
        {"a channel scan starts", [this] { Press(RVC_SCAN); }, {"87.80Mhz", "CH 4", "4", false, true, false, true}},
        {"the scan completes",
         [this] { Report(TunerReport::ScanComplete); },
         {"87.80Mhz", "CH 4", "4", false, true, false, false}},
    };
    // SCOPED_TRACE labels any failure with the step's name. Drain runs the queued notifications,
    // so the view has reacted before its children are read.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        Drain();
        EXPECT_EQ(TextOf(RVC_FREQUENCY), step.shown.frequency);
        EXPECT_EQ(TextOf(RVC_CHANNELNAME), step.shown.name);
        EXPECT_EQ(TextOf(RVC_CHANNELPOS), step.shown.position);
        EXPECT_EQ(Visible(RVC_STEREO), step.shown.stereo);
        EXPECT_EQ(Visible(RVC_MONO), step.shown.mono);
        EXPECT_EQ(Visible(RVC_TUNINGMARK), step.shown.tuning);
        EXPECT_EQ(Visible(kScanPanel), step.shown.scanning);
    }
    // The count text shows 20 throughout, which is also the denominator in the combined position
    // text of the next test.
    EXPECT_EQ(TextOf(RVC_CHANNELCOUNT), "20");
}

TEST_F(RadioViewTest, AScreenWithoutTheCountReadsPositionOverCount)
{
    OpenModel();
    // The ids listed are children the view is built without, so here there is no count and no mono
    // child.
    MakeView({RVC_CHANNELCOUNT, RVC_MONO});
    Push();
    model->TuneTo(kNamed);
    Drain();
    // With no count child, the position child carries both numbers, as "3/20".
    EXPECT_EQ(TextOf(RVC_CHANNELPOS), "3/20");
    // The missing-children mask also carries RVM_SIGNAL when only count and mono were left out,
    // while the frequency and position bits stay clear.
    EXPECT_EQ(view->GetMissingChildren() & (RVM_CHANNELCOUNT | RVM_MONO | RVM_SIGNAL),
              RVM_CHANNELCOUNT | RVM_MONO | RVM_SIGNAL);
    EXPECT_EQ(view->GetMissingChildren() & (RVM_FREQUENCY | RVM_CHANNELPOS), 0u);
}

TEST_F(RadioViewTest, AScreenWithoutTheFrequencyNeverFormatsOne)
{
    OpenModel();
    MakeView({RVC_FREQUENCY});
    Push();
    model->TuneTo(kNamed);
    Drain();
    // The frequency child is absent, so TextOf reads "-", while the other children are filled as
    // usual.
    EXPECT_EQ(TextOf(RVC_FREQUENCY), "-");
    EXPECT_EQ(TextOf(RVC_CHANNELNAME), "KBS ?FM");
    IxString text;
    // FormatFrequency can still be called directly. A frequency of -1 yields an empty text, and
    // 10790 yields "107.90Mhz", two decimals from a value in hundredths.
    view->FormatFrequency(-1, text);
    EXPECT_TRUE(text.IsEmpty());
    view->FormatFrequency(10790, text);
    EXPECT_EQ(std::u16string(text.Text()), u"107.90Mhz");
}

TEST_F(RadioViewTest, TheButtonsDriveTheTuner)
{
    OpenModel();
    MakeView();
    Push();
    model->TuneTo(kNamed);
    Confirm();
    Drain();
    log.clear();
    // Step down changes the model's frequency by kStep at once, before any Confirm.
    Press(RVB_STEPDOWN);
    EXPECT_EQ(model->GetFrequency(), kNamed - kStep);
    Confirm();
    Press(RVB_SEEKUP);
    EXPECT_TRUE(model->Search().IsSeeking());
    // A long release on the hold button ends the seek that the seek-up press started.
    Press(RVB_SEEKHOLDUP, AEV_LONGRELEASE);
    EXPECT_FALSE(model->Search().IsSeeking());
    Confirm();
    const int before = model->GetFrequency();
    Press(RVB_REPEATUP, AEV_LONGPRESS);
    EXPECT_TRUE(model->Search().IsRepeatStepping());
    // Three repeat periods of holding must raise the frequency above the value before the press.
    // After the release the model is still tuning, because the last step is not confirmed.
    Wait(kRadioRepeatMs * 3);
    Press(RVB_REPEATUP, AEV_LONGRELEASE);
    EXPECT_GT(model->GetFrequency(), before);
    EXPECT_TRUE(model->IsTuning());
    Press(RVC_SCAN);
    EXPECT_TRUE(model->IsScanning());
    // Starting a scan raises the view's indicator popup; the cancel button then puts the model in
    // RADIO_SCANCANCEL.
    EXPECT_EQ(view->GetScanPopupState(), RVP_INDICATOR);
    Press(RVC_SCANCANCEL);
    EXPECT_EQ(model->GetState(), RADIO_SCANCANCEL);
}

TEST_F(RadioViewTest, TheModelPollsOnlyWhileTheViewIsAttached)
{
    OpenModel();
    model->TuneTo(kNamed);
    Confirm();
    MakeView();
    // The interval is set before Push, so it is handed to the model when the view attaches, not
    // when the view is made.
    view->SetUpdateInterval(500);
    Push();
    Notices();
    tuner->status = {-1, -1, 1};
    // One 500 ms interval while attached is enough for the model to read the new signal level.
    Wait(500);
    EXPECT_EQ(model->Reception().GetSignalLevel(), 1);
    frame->EndBusy();
    frame->PopLayer(kViewId);
    frame->BeginBusy();
    view = nullptr;
    tuner->status = {-1, -1, 0};
    // After the view is popped, ten intervals with the signal gone still leave the level at 1, so
    // nothing polls once the view is detached.
    Wait(5000);
    EXPECT_EQ(model->Reception().GetSignalLevel(), 1);
}

TEST_F(RadioViewTest, ScreenWhileAScanRuns)
{
    OpenModel();
    // Built without the count child, so the reference image shows the "3/20" form of the position.
    MakeView({RVC_CHANNELCOUNT});
    Push();
    model->TuneTo(kNamed);
    Confirm();
    tuner->status = {-1, -1, 1};
    Wait(CRadioView::kDefaultUpdateMs);
    Press(RVC_SCAN);
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
