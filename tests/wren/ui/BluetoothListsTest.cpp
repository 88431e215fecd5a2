// The Bluetooth list view and its list control over a scripted model's data
// tree: the icon of each kind of node (the connected phone checked, a
// contact by its first number), an icon id the table has no picture for
// drawing nothing, the item query's special indices, a touched row becoming
// the current item, the list following the model's notices, and exact
// screenshots of the device list and the phonebook.
#include "Source/base/ShellIds.h"
#include "Source/ui/BluetoothListView.h"
#include "Source/ui/BtPhonebookList.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"
#include "Source/ui/BluetoothCodes.h"
#include "tests/wren/ui/BluetoothUiFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kViewId = FID_BLUETOOTH;
constexpr RECT kListBox{120, 66, 120 + 560, 66 + 348};

class BluetoothListTest : public bttest::BluetoothUiTest {
protected:
    // The view over the whole screen with its list at kListBox.
    CBluetoothListView* Open(int listKind, int listMode)
    {
        view = new CBluetoothListView(model, listKind);
        view->SetId(kViewId);
        view->SetRectNow(RECT{0, 0, 800, 480});
        view->SetBackground(new IxColorImage(RGB(10, 14, 20), 800, 480));
        list = new CBTPhonebookList(model, listMode);
        IxElementParams params{};
        params.Clear();
        params.Set(kListBox.left, kListBox.top, kListBox.right - kListBox.left, kListBox.bottom - kListBox.top,
                   BTL_LIST, 0);
        list->Create(&params);
        view->AddChild(list);
        EXPECT_TRUE(frame->PushLayer(view, nullptr, IXLAYER_SCREEN));
        Settle();
        Repaint();
        return view;
    }
    void TearDown() override
    {
        if (view)
            frame->PopLayer(kViewId);
        Pump();
        BluetoothUiTest::TearDown();
    }
    void Connect(CDataNode* device) { info[BTQ_CONNECTEDDEVICE] = static_cast<int>(reinterpret_cast<LPARAM>(device)); }
    CDataNode* Item(int index)
    {
        LPARAM value = index;
        list->Query(BTL_ITEMAT, &value);
        return reinterpret_cast<CDataNode*>(value);
    }
    // Whether the row that shows the entry draws an icon.
    bool RowShowsIcon(int row)
    {
        int i = 0;
        bool shown = false;
        for (IxElement* item : Rows()) {
            if (i++ == row)
                shown = Shown(item, BTL_ICON);
        }
        return shown;
    }
    std::vector<IxElement*> Rows()
    {
        std::vector<IxElement*> rows;
        const IxList& children = list->Children();
        for (IxListNode* node = children.Head(); node; node = node->m_pNext)
            rows.push_back(static_cast<IxElement*>(node));
        return rows;
    }

    CBluetoothListView* view = nullptr;
    CBTPhonebookList* list = nullptr;
};

TEST_F(BluetoothListTest, EachKindOfNodeHasItsIcon)
{
    Connect(phone);
    CDataNode* callDialled = new CDataNode(static_cast<int>(bttest::BtNode::Dialled), u"0212345678");
    calls->AddChild(callDialled);
    IncomingCall(u"01012345678");
    const struct {
        const CDataNode* node;
        int icon;
    } cases[] = {
        {phone, BTI_CHECKED},
        {devicesNode->FirstChild(), BTI_UNCHECKED},
        {phonebook->ChildAt(3), BTI_MOBILE},  // 홍길동: the mobile number first
        {phonebook->ChildAt(0), BTI_HOME},    // 김철수: only a home number
        {phonebook->ChildAt(1), BTI_OFFICE},  // 이영희: only an office number
        {phonebook->ChildAt(2), BTI_CONTACT}, // 이름만: no number at all
        {callDialled, BTI_DIALLED},
        {calls->FirstChild(), BTI_RECEIVED},
        {phone->FirstChild(), BTI_NONE}, // an address
        {nullptr, BTI_NONE},
    };
    int row = 0;
    for (const auto& c : cases)
        EXPECT_EQ(c.icon, CBTPhonebookList::IconOf(model, c.node)) << "row " << row++;
    Connect(nullptr);
    EXPECT_EQ(BTI_UNCHECKED, CBTPhonebookList::IconOf(model, phone));
}

TEST_F(BluetoothListTest, AnIconIdPastTheTableDrawsNothing)
{
    Open(BTLM_PHONEBOOK, BTLM_PHONEBOOK);
    EXPECT_NE(nullptr, CBTPhonebookList::IconImage(list->Images(), BTI_LAST));
    EXPECT_EQ(nullptr, CBTPhonebookList::IconImage(list->Images(), BTI_LAST + 1));
    EXPECT_EQ(nullptr, CBTPhonebookList::IconImage(list->Images(), 1000));
    EXPECT_EQ(nullptr, CBTPhonebookList::IconImage(list->Images(), BTI_NONE));
    EXPECT_EQ(nullptr, CBTPhonebookList::IconImage(list->Images(), -1));
    EXPECT_TRUE(RowShowsIcon(0));
    // A node of a kind the table has no icon for: its row shows none.
    phonebook->AddChild(new CDataNode(static_cast<int>(bttest::BtNode::Search), u"검색"));
    ModelNotice(BTNT_LISTCHANGED);
    EXPECT_FALSE(RowShowsIcon(4));
}

TEST_F(BluetoothListTest, TheItemQueryKnowsTheLastTheCurrentAndTheSelected)
{
    Connect(phone);
    Open(BTLM_DEVICES, BTLM_DEVICES);
    EXPECT_EQ(2, list->GetEntryCount());
    EXPECT_EQ(1, list->GetCurrentEntry());  // the connected phone
    EXPECT_EQ(0, list->GetSelectedEntry()); // the view's first item
    EXPECT_EQ(phone, Item(-1));
    EXPECT_EQ(phone, Item(IXLI_CURRENTITEM));
    EXPECT_EQ(devicesNode->FirstChild(), Item(IXLI_SELECTEDITEM));
    EXPECT_EQ(devicesNode->FirstChild(), Item(0));
    EXPECT_EQ(nullptr, Item(2)); // the count: nothing
}

TEST_F(BluetoothListTest, ATouchedRowBecomesTheCurrentItem)
{
    Open(BTLM_PHONEBOOK, BTLM_PHONEBOOK);
    EXPECT_EQ(phonebook, view->GetListNode());
    EXPECT_EQ(phonebook->FirstChild(), view->GetCurrentItem());
    PushGlobalAction(BTL_LIST, AEV_DEFAULT, 2);
    Settle();
    EXPECT_EQ(phonebook->ChildAt(2), view->GetCurrentItem());
    EXPECT_EQ(2, list->GetSelectedEntry());
    PushGlobalAction(BTL_LIST, AEV_DEFAULT, 9); // past the end: no item, the list's mark stays
    Settle();
    EXPECT_EQ(nullptr, view->GetCurrentItem());
    EXPECT_EQ(2, list->GetSelectedEntry());
}

TEST_F(BluetoothListTest, TheListFollowsTheModelsNotices)
{
    Open(BTLM_DEVICES, BTLM_DEVICES);
    Add(devicesNode, bttest::BtNode::Device, u"태블릿");
    ModelNotice(BTNT_CALLSTATUS); // not a list notice
    EXPECT_EQ(2, list->GetEntryCount());
    ModelNotice(BTNT_DEVICEDELETED);
    EXPECT_EQ(3, list->GetEntryCount());
}

TEST_F(BluetoothListTest, AListKindTheTreeLacksStaysEmpty)
{
    Open(77, BTLM_DEVICES);
    EXPECT_EQ(nullptr, view->GetListNode());
    EXPECT_EQ(0, list->GetEntryCount());
}

TEST_F(BluetoothListTest, DeviceListWithAConnectedPhone)
{
    Connect(phone);
    Open(BTLM_DEVICES, BTLM_DEVICES);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(BluetoothListTest, APhoneRegisteredLaterIsDrawnAndTheCheckFollowsTheConnectedPhone)
{
    Connect(phone);
    Open(BTLM_DEVICES, BTLM_DEVICES);
    // A phone registers and connects while the list is shown: its row is
    // filled after the list's layout and the other phone's check goes.
    CDataNode* added = Add(devicesNode, bttest::BtNode::Device, u"태블릿");
    Add(added, bttest::BtNode::Address, u"0 1a 2 3 4 5");
    Connect(added);
    ModelNotice(BTNT_DEVICECHANGED);
    ASSERT_EQ(3, list->GetEntryCount());
    EXPECT_TRUE(RowShowsIcon(2));
    Repaint();
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(BluetoothListTest, PhonebookWithIcons)
{
    Open(BTLM_PHONEBOOK, BTLM_PHONEBOOK);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

} // namespace
