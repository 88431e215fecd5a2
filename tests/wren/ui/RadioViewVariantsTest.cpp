// The radio view's variants on the FM model with a model center: the
// on-screen display takes the main zone's audio when shown and says so as a
// picture-in-picture screen, the picture-in-picture window says so too, the
// dual-zone panel keeps its zone; and the on-screen display as the driver
// sees it.
#include "Source/ui/RadioViewVariants.h"
#include "Source/models/ModelCenterBase.h"
#include "tests/wren/ui/RadioViewFixture.h"

#include <memory>

namespace {

using namespace radioviewtest;

// Adds a model center and two listeners, one for the ordinary view-entered action and one for the
// picture-in-picture one, so a test can tell which of the two a variant sends.
class RadioViewVariantsTest : public RadioViewFixture {
protected:
    void SetUp() override
    {
        RadioViewFixture::SetUp();
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
        entered = std::make_unique<frametest::ActionListener>(IXA_VIEWENTERED);
        pipEntered = std::make_unique<frametest::ActionListener>(IXA_PIPVIEWENTERED);
    }
    void TearDown() override
    {
        // The base teardown runs first, and only then are the center's models released and the
        // center and listeners destroyed.
        RadioViewFixture::TearDown();
        center->Models().ReleaseAllModels();
        center.reset();
        entered.reset();
        pipEntered.reset();
    }
    std::unique_ptr<IxModelCenter> center;
    std::unique_ptr<frametest::ActionListener> entered;
    std::unique_ptr<frametest::ActionListener> pipEntered;
};

TEST_F(RadioViewVariantsTest, TheOnScreenDisplayTakesTheAudioWhenShown)
{
    OpenModel();
    MakeView({}, new CRadioOSDView(model));
    Push();
    // The on-screen display sends exactly one picture-in-picture entered action, carrying its
    // layer id, and no ordinary entered action.
    ASSERT_EQ(pipEntered->heard.size(), 1u);
    EXPECT_EQ(pipEntered->heard[0].value, kViewId);
    EXPECT_TRUE(entered->heard.empty());
    // Showing the display makes the FM model the owner of the main zone's source.
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_FM);
    // 87.50Mhz is the frequency the model shows right after opening, with no tune made.
    EXPECT_EQ(TextOf(RVC_FREQUENCY), "87.50Mhz");
}

TEST_F(RadioViewVariantsTest, ThePictureInPictureWindowSaysItCameUp)
{
    OpenModel();
    MakeView({}, new CRadioPIPView(model));
    Push();
    ASSERT_EQ(pipEntered->heard.size(), 1u);
    EXPECT_TRUE(entered->heard.empty());
    // The window makes the same claim on the main zone as the on-screen display does.
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_FM);
}

TEST_F(RadioViewVariantsTest, TheDualZonePanelKeepsItsZone)
{
    OpenModel();
    MakeView({}, new CZoneRadioView(ZONE_SECOND, model));
    Push();
    // The zone given to the constructor is kept, and the panel shows "CH 1" at the opening
    // frequency.
    EXPECT_EQ(view->GetZone(), ZONE_SECOND);
    EXPECT_EQ(TextOf(RVC_CHANNELNAME), "CH 1");
}

TEST_F(RadioViewVariantsTest, TheOnScreenDisplayRaisesTheScanIndicatorWhileAScanRuns)
{
    OpenModel();
    MakeView({}, new CRadioOSDView(model));
    Push();
    // The listener is made after Push, so it hears only the indicator events that the scan causes.
    frametest::ActionListener indicator(IXA_INDICATOREVENT);
    ASSERT_EQ(model->Scan().StartScan(), 1);
    // The count report raises the indicator with value 1, and completion sends a second event with
    // value 0.
    ScanReport(TunerReport::ScanCount, 20, 0);
    Drain();
    ASSERT_EQ(indicator.heard.size(), 1u);
    EXPECT_EQ(indicator.heard[0].value, 1);
    Report(TunerReport::ScanComplete);
    Drain();
    ASSERT_EQ(indicator.heard.size(), 2u);
    EXPECT_EQ(indicator.heard[1].value, 0);
}

TEST_F(RadioViewVariantsTest, OnScreenDisplayWhileTuning)
{
    OpenModel();
    // Tuned with no Confirm, so the tuning mark must still be showing in the reference image.
    MakeView({RVC_CHANNELCOUNT}, new CRadioOSDView(model));
    Push();
    model->TuneTo(kNamed);
    Drain();
    EXPECT_TRUE(Visible(RVC_TUNINGMARK));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
