// The on-screen display on the manual clock: which selections show the bar
// and for how long, the holds, the master mute with and without the map,
// a selection without a page, the shown and hidden broadcasts counted, and
// the AV-off bar and the AUX bar with the sound muted as the driver sees
// them.
#include "Source/screens/overlays/OSDMain.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/SheetCodes.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <memory>
#include <string>

namespace {

// These are the picture folders the settings fixture puts into the unit for these tests.
constexpr const char* kOverlayFolders[] = {"OSD", "Basic", "PIP"};

// The bar with the navigation state the test gives.
class TestOSD : public COSDMain {
public:
    // The test sets this field before each master-mute action; the NaviState override returns it,
    // standing in for the real navigation state.
    int naviState = 0;

protected:
    int NaviState() const override { return naviState; }
};

class OSDMainTest : public settingstest::SettingsFixture {
protected:
    OSDMainTest() : SettingsFixture(kOverlayFolders) {}
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The three listeners are created after the base SetUp and reset before the base TearDown,
        // so they never outlive the frame they listen on.
        shown = std::make_unique<frametest::ActionListener>(ACMD_OSDSHOWN);
        hidden = std::make_unique<frametest::ActionListener>(ACMD_OSDHIDDEN);
        show = std::make_unique<frametest::ActionListener>(ACMD_OSDSHOW);
        // The bar is created hidden and pushed as an overlay layer; it is shown only when a
        // selection shows it.
        osd = new TestOSD;
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_OSD, IXF_HIDDEN);
        osd->Create(&params);
        ASSERT_TRUE(frame->PushLayer(osd, nullptr, IXLAYER_OVERLAY));
        Settle();
    }
    void TearDown() override
    {
        shown.reset();
        hidden.reset();
        show.reset();
        SettingsFixture::TearDown();
    }
    void Select(int at, int page, int extra = 0)
    {
        osd->SetPage(at, page, extra);
        Settle();
    }
    // The broadcasts since the last look, as "330 331 ...".
    std::string Heard()
    {
        // The string lists every shown broadcast first and every hidden one after, whatever their
        // real order. For example, one of each gives "330 331 ". Both lists are cleared, so the
        // next call starts fresh.
        std::string out;
        for (std::size_t i = 0; i < shown->heard.size(); ++i)
            out += "330 ";
        for (std::size_t i = 0; i < hidden->heard.size(); ++i)
            out += "331 ";
        shown->heard.clear();
        hidden->heard.clear();
        return out;
    }

    std::unique_ptr<frametest::ActionListener> shown;
    std::unique_ptr<frametest::ActionListener> hidden;
    std::unique_ptr<frametest::ActionListener> show;
    TestOSD* osd = nullptr;
};

constexpr int kChange = 2; // a change neither at the start nor at a back

TEST_F(OSDMainTest, TheSamePageAgainNeitherHidesItNorExtendsItsTime)
{
    Select(kChange, FID_AVOFF);
    EXPECT_TRUE(osd->IsShown());
    EXPECT_EQ(Heard(), "330 ");
    Wait(3000);
    Select(kChange, FID_AVOFF);
    EXPECT_TRUE(osd->IsShown());
    // The bar is still up 4990 ms after the first selection and hides 10 ms later, at 5000 ms, so
    // the second selection at 3000 ms did not restart the timer.
    Wait(1990);
    EXPECT_TRUE(osd->IsShown());
    Wait(10);
    EXPECT_FALSE(osd->IsShown());
    EXPECT_EQ(Heard(), "331 ");
}

TEST_F(OSDMainTest, SelectionsThatShowAndThatHide)
{
    struct Row {
        const char* what;
        int at, page, extra;
        bool shown;
        const char* heard;
    };
    // The rows run in order on one bar, so each expected broadcast depends on the row before. For
    // example, "from the movie screen" hears 331 because the row before it showed the bar, and "at
    // the start" hears nothing because the bar is already hidden.
    const Row rows[] = {
        {"the AV-off bar", kChange, FID_AVOFF, 0, true, "330 "},
        {"from the movie screen", kChange, FID_AVOFF, OVC_MOVIEVIEW, false, "331 "},
        {"at the start", OVC_START, FID_AVOFF, 0, false, ""},
        {"the front camera: no area", kChange, FID_FRONTCAMERA, 0, false, ""},
        {"the rear camera: no area", kChange, FID_REARCAMERA, 0, false, ""},
        {"the AV-off bar again", kChange, FID_AVOFF, 0, true, "330 "},
        {"at a back", OVC_BACK, FID_AVOFF, 0, false, "331 "},
        {"no page", kChange, 0, 0, false, ""},
    };
    for (const Row& row : rows) {
        Select(row.at, row.page, row.extra);
        // IsShown returns a BOOL, so it is compared with FALSE to get a bool for the check.
        EXPECT_EQ(osd->IsShown() != FALSE, row.shown) << row.what;
        EXPECT_EQ(Heard(), row.heard) << row.what;
    }
}

TEST_F(OSDMainTest, AnIdWithoutAPageKeepsThePage)
{
    Select(kChange, FID_AVOFF);
    // This call discards the shown broadcast from the first selection.
    Heard();
    Select(kChange, FID_PHOTO);
    EXPECT_EQ(osd->GetPage(), FID_AVOFF);
    EXPECT_TRUE(osd->IsShown());
    EXPECT_EQ(Heard(), "");
    // It acts as a new selection of the page kept: the time runs on.
    Wait(OSD_TIMEOUT);
    EXPECT_FALSE(osd->IsShown());
    EXPECT_EQ(Heard(), "331 ");
}

TEST_F(OSDMainTest, HoldsOnOnOffOffThenTheTimeRuns)
{
    Select(kChange, FID_AVOFF);
    Heard();
    const struct {
        int hold;
        int count;
    } steps[] = {{1, 1}, {1, 2}, {0, 1}, {0, 0}};
    for (const auto& step : steps) {
        Act(IXA_INDICATOREVENT, AEV_DEFAULT, step.hold);
        EXPECT_EQ(osd->GetHoldCount(), step.count);
        // Multiplying by the bool gives 6000 ms while a hold is active and no wait once the count
        // reaches zero.
        Wait(6000 * (step.count > 0));
        EXPECT_TRUE(osd->IsShown()) << step.count;
    }
    // Once the count reaches zero, the full OSD_TIMEOUT runs from that moment, and the bar hides
    // exactly when it ends.
    Wait(OSD_TIMEOUT - 10);
    EXPECT_TRUE(osd->IsShown());
    Wait(10);
    EXPECT_FALSE(osd->IsShown());
    EXPECT_EQ(Heard(), "331 ");
}

TEST_F(OSDMainTest, TheMasterMuteShowsTheBarOnlyOverTheMap)
{
    Select(kChange, FID_AVOFF);
    const struct {
        int naviState;
        int kind;
        std::size_t asked;
    } rows[] = {
        {0, AEV_DEFAULT, 0},         {OVNAVI_PIPMAP, AEV_DEFAULT, 0}, {OVNAVI_MAP, AEV_DEFAULT, 1},
        {OVNAVI_MAP, AEV_ATTACH, 1}, {OVNAVI_MAP, AEV_DETACH, 1},     {OVNAVI_MAP, AEV_RELEASE, 0},
    };
    for (const auto& row : rows) {
        osd->naviState = row.naviState;
        show->heard.clear();
        Act(ACMD_MASTERMUTE, row.kind, 0);
        // ASSERT_EQ stops this test on a count mismatch, so heard[0] is read only when exactly one
        // request was expected and heard.
        ASSERT_EQ(show->heard.size(), row.asked) << row.naviState << " " << row.kind;
        if (row.asked) {
            EXPECT_EQ(show->heard[0].value, 1);
        }
    }
}

TEST_F(OSDMainTest, SuppressedItNeitherShowsNorDraws)
{
    osd->SetSuppressed(TRUE);
    // While suppressed, the selection neither shows the bar nor broadcasts; once suppression is
    // cleared, the same selection shows it.
    Select(kChange, FID_AVOFF);
    EXPECT_FALSE(osd->IsShown());
    EXPECT_EQ(Heard(), "");
    osd->SetSuppressed(FALSE);
    Select(kChange, FID_AVOFF);
    EXPECT_TRUE(osd->IsShown());
}

TEST_F(OSDMainTest, AvOffBar)
{
    Select(kChange, FID_AVOFF);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(OSDMainTest, AuxBarMuted)
{
    // The mute is set before the selection, so the AUX bar is drawn in its muted state.
    center->SetMute(TRUE, TRUE);
    Select(kChange, FID_AUX);
    // ASSERT_EQ stops the test if another page is showing, so no screenshot of the wrong page is
    // compared.
    ASSERT_EQ(osd->GetPage(), FID_AUX);
    EXPECT_TRUE(osd->IsShown());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
