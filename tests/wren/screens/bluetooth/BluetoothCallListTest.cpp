// The recent-calls page on a frame window: the position "a/b", dialling the
// selected call by button and call key in each connection and call state,
// deleting one call (the next one selected, nothing without a selection) and
// every call; the page reached from the phonebook frame; exact screenshots.
#include "Source/screens/bluetooth/BluetoothCallList.h"

#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/screens/bluetooth/BluetoothPhonebook.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using btscreentest::BluetoothScreenTest;
using devices::BtNode;
using Log = std::vector<std::string>;

class BtCallListTest : public BluetoothScreenTest {
protected:
    CBluetoothCallListView* Open()
    {
        page = new CBluetoothCallListView(model);
        ShowScreen(page);
        return page;
    }
    // Calls from the oldest to the newest (the newest is first in the list).
    void AddCalls(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::u16string number = u"010-2000-" + std::u16string(1, char16_t(u'A' + i)) + u"00";
            calls->AddChildFront(
                new CDataNode(static_cast<int>(i % 2 ? BtNode::Dialled : BtNode::Received), number.c_str()));
        }
    }
    void TapMenu(int entry) { Tap(661 + 69, 75 + (entry == 0 ? 33 : 66 + 68 * (entry - 1) + 34)); }
    void TapDelete() { TapMenu(0); }
    void TapDeleteAll() { TapMenu(1); }
    void TapCall() { TapMenu(2); }
    std::u16string Position() { return Text(page, BTLC_COUNT); }

    CBluetoothCallListView* page = nullptr;
};

TEST_F(BtCallListTest, TheSelectedCallIsDialledOnlyWhileAPhoneCanCall)
{
    const struct {
        int summary;
        int call;
        Log sent;
    } cases[] = {
        {BTSUM_HANDSFREE, CALLSTATE_NONE, {"play 010-2000-B00", "op 99"}},
        {BTSUM_PHONEBOOK, CALLSTATE_RINGING, {"play 010-2000-B00", "op 99"}},
        {BTSUM_IDLE, CALLSTATE_NONE, {}},
        {BTSUM_AUDIOONLY, CALLSTATE_NONE, {}},
        {BTSUM_HANDSFREE, CALLSTATE_TALKING, {}},
    };
    AddCalls(3);
    Open();
    page->SelectIndex(1);
    for (const auto& c : cases) {
        info[BTV_SUMMARY] = c.summary;
        info[BTQ_CALLSTATE] = c.call;
        TapCall();
        EXPECT_EQ(c.sent, Sent()) << c.summary << " " << c.call;
        Key(FID_EXT_PHONEOFFHELD, AEV_SHORTEND);
        EXPECT_EQ(c.sent, Sent()) << c.summary << " " << c.call;
    }
}

TEST_F(BtCallListTest, DeletingOneSelectsTheNextAndDeletingAllLeavesNothingToDial)
{
    AddCalls(3);
    Open();
    EXPECT_EQ(u"1/3", Position());
    page->SelectIndex(1);
    TapDelete();
    EXPECT_EQ(2, calls->GetChildCount());
    EXPECT_EQ(u"2/2", Position());
    EXPECT_EQ(u"010-2000-A00", std::u16string(page->GetCurrentItem()->GetName().Text()));
    TapDelete(); // the last one: the one before it is selected
    EXPECT_EQ(u"1/1", Position());
    TapDeleteAll();
    EXPECT_EQ(0, calls->GetChildCount());
    EXPECT_EQ(u"0/0", Position());
    TapDelete();
    Key(FID_EXT_PHONEOFFHELD, AEV_SHORTEND);
    TapCall();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BtCallListTest, ACallDialledAndThenDeletedLeavesTheDialledNumber)
{
    AddCalls(2);
    Open();
    TapCall();
    EXPECT_EQ((Log{"play 010-2000-B00", "op 99"}), Sent());
    TapDelete();
    EXPECT_EQ(1, calls->GetChildCount());
    EXPECT_EQ(u"1/1", Position());
}

TEST_F(BtCallListTest, ThePhonebookFrameShowsThePage)
{
    auto* frameView = new CBluetoothPhonebookFrame(model);
    ShowScreen(frameView);
    Key(BTPB_SHOWRECENT, AEV_DEFAULT);
    ASSERT_NE(nullptr, frameView->GetActivePage());
    EXPECT_EQ(BTPB_RECENT, frameView->GetActivePage()->GetId());
    NewestCall(u"010-1111");
    Repaint();
    TapDeleteAll();
    EXPECT_EQ(0, calls->GetChildCount());
    Key(BTPB_SHOWMAIN, AEV_DEFAULT);
    EXPECT_EQ(BTPB_MAIN, frameView->GetActivePage()->GetId());
}

TEST_F(BtCallListTest, Screenshots)
{
    AddCalls(8);
    Open();
    Tap(85 + 276, 154 + 2 * 50 + 25); // the third call
    EXPECT_EQ(u"3/8", Position());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("List"));
}

} // namespace
