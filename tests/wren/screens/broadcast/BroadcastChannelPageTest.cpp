// The FM screen's channel page and the region list above it: the band's
// channels in pages of six (first, last, previous round to the last, next
// round to the first), a touched row tuned, the title with the listener's
// area and the preset position, and the region list walked down to a city
// area, each as the driver sees it.
#include "tests/wren/screens/broadcast/RadioSheetFixture.h"

#include "Lib_cpp/controls/ListView.h"
#include "Source/screens/broadcast/BroadcastChannelBar.h"
#include "Source/screens/broadcast/BroadcastChannelPage.h"
#include "Source/screens/broadcast/RegionListPage.h"

#include <gtest/gtest.h>

namespace {

using namespace radiosheettest;

class BroadcastChannelPageTest : public RadioSheetFixture {
protected:
    CBroadcastChannelList* OpenChannels()
    {
        OpenFm();
        ShowSheet();
        Press(MSC_SHOWPAGEC);
        EXPECT_EQ(sheet->GetActivePageId(), BCP_CHANNELS);
        auto* page = dynamic_cast<CBroadcastChannelPage*>(sheet->GetActivePage());
        return page ? page->GetList() : nullptr;
    }
    // The centre of row i (0-5) of the list on the screen.
    static POINT RowAt(int i) { return POINT{84 + 276, 154 + 25 + 50 * i}; }
    void TapAt(POINT p) { Tap(p.x, p.y); }
    // The centres of the previous and next page buttons.
    static constexpr POINT kPrevious{50, 266};
    static constexpr POINT kNext{50, 341};
};

TEST_F(BroadcastChannelPageTest, TheChannelsPageRoundTheListAndATouchedRowIsTuned)
{
    CBroadcastChannelList* list = OpenChannels();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 206); // 87.5 to 108.0 MHz by 0.1
    EXPECT_EQ(list->GetCurrent(), 0);
    EXPECT_EQ(TextOf(BCC_PRESETPOS), "1/8");
    model->SetRegion(0);
    Drain();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ChannelPageFirst"));
    struct Step {
        int button;
        int top;
    };
    const Step steps[] = {{BCC_LASTPAGE, 204}, {BCC_PREVPAGE, 198}, {BCC_NEXTPAGE, 204},
                          {BCC_NEXTPAGE, 0},   {BCC_PREVPAGE, 204}, {BCC_FIRSTPAGE, 0}};
    for (const Step& step : steps) {
        Press(step.button);
        EXPECT_EQ(list->GetTop(), step.top) << step.button;
    }
    Press(BCC_LASTPAGE);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ChannelPageLast"));
    Press(BCC_FIRSTPAGE);
    Calls();
    const POINT third = RowAt(2);
    Tap(third.x, third.y);
    EXPECT_EQ(Calls(), (Log{"stop", "tune 8770"}));
    EXPECT_EQ(TextOf(BCC_PRESETPOS), "0/8");
    // The list keys: the next row made current, then tuned.
    Confirm();
    Drain();
    Calls();
    Press(RVA_LISTNEXT);
    EXPECT_EQ(list->GetCurrent(), 3);
    Press(RVA_LISTSELECT);
    EXPECT_EQ(Calls(), (Log{"stop", "tune 8780"}));
}

TEST_F(BroadcastChannelPageTest, ATappedPageButtonMovesOnePage)
{
    CBroadcastChannelList* list = OpenChannels();
    ASSERT_NE(list, nullptr);
    model->SetRegion(0);
    Drain();
    struct Step {
        POINT at;
        int top;
    };
    // Round the end both ways, one page a tap: 107.3 to 107.8 MHz is a page
    // of its own.
    const Step steps[] = {{kNext, 6}, {kNext, 12}, {kPrevious, 6}, {kPrevious, 0}, {kPrevious, 204}, {kPrevious, 198}};
    for (const Step& step : steps) {
        TapAt(step.at);
        EXPECT_EQ(list->GetTop(), step.top);
    }
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ChannelPageTapped"));
}

TEST_F(BroadcastChannelPageTest, EachRegionPageShowsItsOwnRowsAlone)
{
    ASSERT_NE(OpenChannels(), nullptr);
    model->SetRegion(0);
    Drain();
    Tap(730, 311); // the area search
    auto* page = dynamic_cast<CRegionListPage*>(frame->IsLayerShown(BCC_REGIONPAGE));
    ASSERT_NE(page, nullptr);
    CRegionList* list = page->GetList();
    ASSERT_NE(list, nullptr);
    TapAt(RowAt(0)); // "..": the nine provinces
    EXPECT_EQ(list->RowCount(), 9);
    TapAt(kNext);
    EXPECT_EQ(list->GetTop(), 6); // 전북, 강원, 제주 and nothing below them
    EXPECT_TRUE(screenshot::ScreenMatchesReference("RegionListProvincesLast"));
    TapAt(kNext);
    EXPECT_EQ(list->GetTop(), 0);
    TapAt(RowAt(1)); // 경남: "..", 부산, 울산, 창원 / 마산, 진주
    EXPECT_EQ(list->RowCount(), 5);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("RegionListGyeongnam"));
}

TEST_F(BroadcastChannelPageTest, TheRegionListWalksToACityAreaAndTheBandButtonsCloseIt)
{
    ASSERT_NE(OpenChannels(), nullptr);
    model->SetRegion(13);
    Press(BCC_AREASEARCH);
    auto* page = dynamic_cast<CRegionListPage*>(frame->IsLayerShown(BCC_REGIONPAGE));
    ASSERT_NE(page, nullptr);
    CRegionList* list = page->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 5); // "..", 광주, 여수, 순천, 목포
    EXPECT_EQ(list->GetCurrent(), 2);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("RegionList"));
    // The paging buttons page the region list, not the channels beneath.
    Press(BCC_LASTPAGE);
    EXPECT_EQ(list->GetCurrent(), 0);
    const POINT up = RowAt(0);
    Tap(up.x, up.y); // "..": the provinces
    EXPECT_EQ(list->RowCount(), 9);
    const POINT gangwon = RowAt(1);
    Press(BCC_NEXTPAGE);
    Tap(gangwon.x, gangwon.y); // 강원, on the second page
    EXPECT_EQ(list->RowCount(), 5);
    const POINT gangneung = RowAt(3);
    Tap(gangneung.x, gangneung.y);
    EXPECT_EQ(model->GetRegion(), 21);
    EXPECT_NE(frame->IsLayerShown(BCC_REGIONPAGE), nullptr); // the page stays
    // A band button closes the list and switches the band.
    Press(BCC_BAND1 + 1);
    EXPECT_EQ(frame->IsLayerShown(BCC_REGIONPAGE), nullptr);
    EXPECT_EQ(model->GetBandIndex(), 1);
}

TEST_F(BroadcastChannelPageTest, BackFromTheRegionListIsBackToTheChannels)
{
    ASSERT_NE(OpenChannels(), nullptr);
    Press(BCC_AREASEARCH);
    ASSERT_NE(frame->IsLayerShown(BCC_REGIONPAGE), nullptr);
    Press(MSC_VIDEOCONTROLS);
    EXPECT_EQ(frame->IsLayerShown(BCC_REGIONPAGE), nullptr);
    EXPECT_EQ(sheet->GetActivePageId(), BCP_CHANNELS);
}

} // namespace

namespace {

using namespace radiosheettest;

// The channel bar beside a screen, over the FM model's band: seven rows
// from the current channel's page, a touched row tuned.
TEST_F(BroadcastChannelPageTest, TheChannelBarListsTheBandAndATouchedRowIsTuned)
{
    OpenFm();
    model->TuneTo(8910);
    Confirm();
    auto* host = new frametest::Sheet(kViewId, RECT{0, 0, 800, 480});
    host->SetBackground(new IxColorImage(RGB(18, 22, 30), 800, 480));
    auto* bar = new CBroadcastChannelBar(FALSE, model);
    IxElementParams params{};
    params.Clear();
    params.Set(538, 75, 262, 390, 0, 0);
    bar->Create(&params);
    host->AddChild(bar);
    view = nullptr;
    frame->EndBusy();
    ASSERT_TRUE(frame->PushLayer(host, nullptr, IXLAYER_SCREEN));
    frame->BeginBusy();
    Drain();
    ASSERT_NE(bar->GetList(), nullptr);
    EXPECT_EQ(bar->GetList()->GetCurrent(), 16); // 89.1 MHz
    EXPECT_EQ(bar->GetList()->GetTop(), 14);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ChannelBar"));
    Calls();
    // The first row: 88.9 MHz.
    Tap(538 + 14 + 117, 75 + 63 + 17);
    EXPECT_EQ(Calls(), (Log{"stop", "tune 8890"}));
    // The list keys: the previous row made current (the page before it
    // shown), then tuned and remembered.
    Confirm();
    Drain();
    Calls();
    Press(RVA_LISTPREV);
    EXPECT_EQ(bar->GetList()->GetCurrent(), 13);
    EXPECT_EQ(bar->GetList()->GetTop(), 7);
    Press(RVA_LISTSELECT);
    EXPECT_EQ(Calls(), (Log{"stop", "tune 8880"}));
    EXPECT_EQ(bar->Query(IXQ_LISTITEM, nullptr), 13);
    frame->PopLayer(kViewId);
    Drain();
}

} // namespace
