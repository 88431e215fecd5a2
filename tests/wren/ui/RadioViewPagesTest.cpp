// The radio view's pages and lists, driven through the FM model on the
// scripted tuner: the page buttons and the page each shows, a finger on a
// row of the station list and the tune it brings, and the model's notice
// that its views bind again when the band changes.
#include "Source/ui/PresetListCtrl.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/ui/RadioViewFixture.h"

namespace {

using namespace radioviewtest;

constexpr int kPagesRows = 5;
constexpr int kPagesRowHeight = 64;
constexpr RECT kListRect{120, 80, 680, 80 + kPagesRows* kPagesRowHeight};

class RadioViewPagesTest : public RadioViewFixture {
protected:
    // The view over the model with its control page (the frequency and
    // the station name), the station list's page (the list is 4000) and a
    // second list page; the page given is the one shown.
    void ShowPages(int shown = RVG_CONTROL)
    {
        OpenModel();
        model->TuneTo(kNamed);
        Confirm();
        view = new IndicatorRadioView(0, model);
        view->SetId(kViewId);
        view->SetRectNow(RECT{0, 0, 800, 480});
        view->SetFlags(0, IXF_PENDING);
        frametest::Sheet* control = Page(RVG_CONTROL, RGB(18, 22, 30));
        Text(control, RVC_FREQUENCY, RECT{40, 120, 760, 240}, 2, IXF_VCENTER | IXF_HCENTER);
        Text(control, RVC_CHANNELNAME, RECT{40, 250, 760, 300}, 1, IXF_VCENTER | IXF_HCENTER);
        frametest::Sheet* listPage = Page(RVG_LIST1, RGB(24, 30, 40));
        Page(RVG_LIST2, RGB(40, 30, 24));
        list = new CPresetListCtrl(model, kPagesRows, kListRect.right - kListRect.left, kPagesRowHeight, 0, 1);
        list->SetId(RVL_FIRST);
        list->SetRectNow(kListRect);
        list->SetRowImage(new IxImageRef(new IxColorImage(RGB(36, 44, 60), 560, kPagesRowHeight - 4), nullptr));
        (shown == RVG_LIST1 ? static_cast<IxView*>(view) : listPage)->AddChild(list);
        view->SetActivePage(shown == RVG_CONTROL ? control : listPage, 0, 0);
        Push();
    }
    frametest::Sheet* Page(int id, COLORREF colour)
    {
        auto* page = new frametest::Sheet(id, RECT{0, 0, 800, 480});
        page->SetBackground(new IxColorImage(colour, 800, 480));
        view->AddPage(page);
        return page;
    }
    // The centre of the list's row on the screen.
    static POINT RowAt(int row)
    {
        return POINT{(kListRect.left + kListRect.right) / 2,
                     kListRect.top + row * kPagesRowHeight + kPagesRowHeight / 2};
    }

    CPresetListCtrl* list = nullptr;
};

TEST_F(RadioViewPagesTest, EachPageButtonShowsItsPage)
{
    ShowPages();
    ASSERT_EQ(view->GetActivePageId(), RVG_CONTROL);
    struct Case {
        int button;
        int page;
    } cases[] = {
        {RVB_OPENLIST1, RVG_LIST1},    {RVB_OPENLIST1, RVG_LIST1},    {RVB_CLOSELIST1, RVG_CONTROL},
        {RVB_OPENLIST2, RVG_LIST2},    {RVB_CLOSELIST2, RVG_CONTROL}, {RVB_OPENLIST2, RVG_LIST2},
        {RVB_CLOSELIST1, RVG_CONTROL}, {RVB_CLOSELIST2, RVG_CONTROL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Press(c.button);
        EXPECT_EQ(view->GetActivePageId(), c.page);
    }
}

TEST_F(RadioViewPagesTest, ARowChosenOnTheListTunesItsStation)
{
    ShowPages(RVG_LIST1);
    ASSERT_EQ(view->GetActivePageId(), RVG_LIST1);
    ASSERT_EQ(list->GetTopIndex(), 0);
    struct Case {
        const char* what;
        int row;
        int frequency; // the band's current one after the touch
        Log calls;     // of the tuner
    } cases[] = {
        {"the first row", 0, kFirst, {"stop", "tune 8750"}},
        {"the fourth row", 3, kFirst + 3 * kStep, {"stop", "tune 8780"}},
        {"the row already playing", 3, kFirst + 3 * kStep, {}},
        {"the last row", kPagesRows - 1, kFirst + (kPagesRows - 1) * kStep, {"stop", "tune 8790"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        const POINT at = RowAt(c.row);
        Tap(at.x, at.y);
        EXPECT_EQ(model->GetFrequency(), c.frequency);
        EXPECT_EQ(log, c.calls);
        Confirm();
        Drain();
        // The list shows the station it tuned as its current row.
        EXPECT_EQ(list->GetSelectedIndex(), c.row);
    }
}

TEST_F(RadioViewPagesTest, AChoiceTheModelCannotTakeChangesNothing)
{
    ShowPages();
    log.clear();
    // The list's scroll notice shares its id; a row past the list's end has
    // no station; a scan running refuses every tune.
    PushGlobalAction(RVL_FIRST, AEV_LISTSCROLL, 0);
    Drain();
    PushGlobalAction(RVL_FIRST, AEV_CLICK, 400);
    Drain();
    ASSERT_EQ(model->Scan().StartScan(), 1);
    log.clear();
    PushGlobalAction(RVL_FIRST, AEV_CLICK, 1);
    Drain();
    // A list the screen does not have.
    PushGlobalAction(RVL_LAST, AEV_CLICK, 1);
    Drain();
    EXPECT_EQ(model->GetFrequency(), kNamed);
    EXPECT_TRUE(log.empty());
}

TEST_F(RadioViewPagesTest, ABandChangeBindsTheViewAgain)
{
    ShowPages();
    frametest::ActionListener refresh(RVB_REFRESHLIST);
    Notices();
    ASSERT_EQ(model->SelectBand(1), 1);
    Drain();
    if (model->IsTuning())
        Confirm();
    Drain();
    const Log notices = Notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), "201 1"), notices.end());
    // The band shows its frequency (its first when it had none), and the
    // lists were told to read the model again.
    ASSERT_GE(model->GetFrequency(), kFirst);
    IxString shown;
    view->FormatFrequency(model->GetFrequency(), shown);
    std::string text;
    for (const char16_t* p = shown.Text(); *p; ++p)
        text.push_back(static_cast<char>(*p));
    EXPECT_EQ(TextOf(RVC_FREQUENCY), text);
    EXPECT_EQ(refresh.heard, (std::vector<frametest::ActionListener::Heard>{{RVB_REFRESHLIST, AEV_DEFAULT, 0}}));
}

TEST_F(RadioViewPagesTest, TheStationListPage)
{
    ShowPages(RVG_LIST1);
    const POINT at = RowAt(2);
    Tap(at.x, at.y);
    Confirm();
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
