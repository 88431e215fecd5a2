// The radio search view over a radio view, driven through the FM model on
// the scripted tuner: each report of the channel scan and what the driver
// then sees (the count, the bar, the view gone at the end), a view that
// comes while the scan runs, the cancel button under a finger, and the
// screen half way through the scan.
#include "Source/ui/RadioSearchView.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/ui/RadioViewFixture.h"

#include <functional>

namespace {

using namespace radioviewtest;

class RadioSearchViewTest : public RadioViewFixture {
protected:
    void SetUp() override
    {
        unitpictures::Put(unit.Root(), {"Radio", "DMB_DAB"});
        RadioViewFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
    }
    // The FM model tuned to the named station, under a main screen's radio
    // view whose scan popup is the search view.
    void ShowView()
    {
        OpenModel();
        model->TuneTo(kNamed);
        Confirm();
        MakeView({}, new CRadioView(0, model));
        Push();
    }
    CRadioSearchView* Search() { return dynamic_cast<CRadioSearchView*>(Child(RVC_SEARCHVIEW)); }
    std::string Count()
    {
        CRadioSearchView* search = Search();
        if (!search)
            return "-";
        std::string out;
        for (const char16_t* p = search->CountText().Text(); *p; ++p)
            out.push_back(static_cast<char>(*p));
        return out;
    }
};

struct SearchStep {
    const char* what;
    std::function<void()> act;
    bool shown;
    std::string count;
    int bar;
};

TEST_F(RadioSearchViewTest, TheViewFollowsEachReportOfTheScan)
{
    ShowView();
    const std::vector<SearchStep> steps = {
        {"the scan button", [this] { Press(RVC_SCAN); }, true, "", 0},
        {"the scan begins", [this] { ScanReport(TunerReport::ScanCount, 20, 0); }, true, "0 / 20", 0},
        {"five channels searched", [this] { ScanReport(TunerReport::ScanChannel, 20, 5); }, true, "5 / 20", 93},
        {"the last channel", [this] { ScanReport(TunerReport::ScanChannel, 20, 20); }, true, "20 / 20",
         CRadioSearchView::kBarWidth},
        {"the scan completes", [this] { Report(TunerReport::ScanComplete); }, false, "-", 0},
    };
    for (const SearchStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        Drain();
        EXPECT_EQ(Search() != nullptr, step.shown);
        EXPECT_EQ(view->GetScanPopupState(), step.shown ? RVP_SHOWN : RVP_NONE);
        EXPECT_EQ(Count(), step.count);
        if (Search()) {
            EXPECT_EQ(Search()->BarWidth(), step.bar);
        }
    }
}

TEST_F(RadioSearchViewTest, AViewThatComesWhileTheScanRunsReadsWhereItStands)
{
    OpenModel();
    ASSERT_EQ(model->Scan().StartScan(), 1);
    ScanReport(TunerReport::ScanCount, 20, 0);
    ScanReport(TunerReport::ScanChannel, 20, 8);
    Notices();
    MakeView({}, new CRadioView(0, model));
    Push();
    ASSERT_NE(Search(), nullptr);
    EXPECT_TRUE(Search()->KnewSearchAtAttach());
    EXPECT_EQ(Count(), "8 / 20");
    // A second begin of the same scan does not change the total it knows.
    ScanReport(TunerReport::ScanCount, 30, 9);
    Drain();
    EXPECT_EQ(Search()->GetTotal(), 20);
    ScanReport(TunerReport::ScanChannel, 30, 10);
    Drain();
    EXPECT_EQ(Count(), "10 / 20");
}

TEST_F(RadioSearchViewTest, TheCancelButtonCancelsTheScan)
{
    ShowView();
    Press(RVC_SCAN);
    ScanReport(TunerReport::ScanCount, 20, 0);
    Drain();
    log.clear();
    // The cancel button: right of the bar on the panel at the screen's foot.
    Tap(79 + 468 + 135 / 2, 349 + 36 + 53 / 2);
    EXPECT_EQ(model->GetState(), RADIO_SCANCANCEL);
    EXPECT_EQ(log, (Log{"cancel 8202"}));
    // The view stays until the tuner says the scan ended.
    EXPECT_NE(Search(), nullptr);
    Report(TunerReport::ScanCancelled);
    Drain();
    EXPECT_EQ(Search(), nullptr);
}

TEST_F(RadioSearchViewTest, ScreenHalfWayThroughTheScan)
{
    ShowView();
    Press(RVC_SCAN);
    ScanReport(TunerReport::ScanCount, 20, 0);
    ScanReport(TunerReport::ScanChannel, 20, 10);
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
