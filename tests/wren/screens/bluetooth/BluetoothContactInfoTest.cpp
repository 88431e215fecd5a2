// The contact details page on a frame window: the rows of a contact (name,
// numbers, the main number's kind), the number each chosen row dials by
// button and call key, nothing dialled without a phone, during a call or for
// an empty number, a contact removed meanwhile; exact screenshots.
#include "Source/screens/bluetooth/BluetoothContactInfo.h"

#include "Lib_cpp/controls/ItemContainerView.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/bluetooth/BluetoothPhonebook.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using btscreentest::BluetoothScreenTest;
using Log = std::vector<std::string>;

// Copies the rows that RowsOf fills into strings, with a row whose text is null read as an empty
// string. So missing numbers compare equal to u"".
std::vector<std::u16string> Rows(const CDataNode* contact)
{
    IxStringArray rows;
    CBluetoothContactInfo::RowsOf(contact, &rows);
    std::vector<std::u16string> out;
    for (int i = 0; i < rows.Count(); ++i)
        out.emplace_back(rows.At(i).Text() ? rows.At(i).Text() : u"");
    return out;
}

class BtContactInfoTest : public BluetoothScreenTest {
protected:
    // Calls BtForgetSharedContacts before the base teardown, so the next test does not start with
    // this test's shared selection.
    void TearDown() override
    {
        BtForgetSharedContacts();
        BluetoothScreenTest::TearDown();
    }
    // AddContact takes only the mobile and home numbers. The office number is set on the new
    // contact's last child, which these tests treat as the office entry.
    CDataNode* NewContact(const char16_t* name, const char16_t* mobile, const char16_t* home, const char16_t* office)
    {
        AddContact(name, mobile, home);
        CDataNode* contact = phonebook->LastChild();
        contact->LastChild()->SetName(office);
        return contact;
    }
    // The page shows the contact held in the shared pSelected when it is built, so that pointer is
    // set first.
    CBluetoothContactInfo* Open(CDataNode* contact)
    {
        BtPhonebookShare().pSelected = contact;
        page = new CBluetoothContactInfo(model);
        ShowScreen(page);
        return page;
    }
    // Sets the list's selected row by index; the cases' -1 stands for no chosen row. If no list is
    // found, nothing is chosen.
    void Choose(int row)
    {
        if (auto* list = dynamic_cast<IxStringListView*>(page->FindChildDeep(BTL_LIST)))
            list->SetProperty(IXP_ITEMSELECT, row);
    }
    void TapCall() { Tap(52 + 82, 399 + 31); }

    CBluetoothContactInfo* page = nullptr;
};

// The rows are name, mobile, home, office, then the kind of the main number, which is the first
// non-empty of mobile, home and office. A contact with no number has no kind row, and a node that
// is not a contact, or null, gives no rows.
TEST_F(BtContactInfoTest, TheRowsAreTheNameTheNumbersAndTheMainNumbersKind)
{
    EXPECT_EQ((std::vector<std::u16string>{u"박민수", u"010-1111-2222", u"02-333-4444", u"031-555", u"핸드폰"}),
              Rows(NewContact(u"박민수", u"010-1111-2222", u"02-333-4444", u"031-555")));
    EXPECT_EQ((std::vector<std::u16string>{u"최집", u"", u"02-777", u"", u"집"}),
              Rows(NewContact(u"최집", u"", u"02-777", u"")));
    EXPECT_EQ((std::vector<std::u16string>{u"정회사", u"", u"", u"02-999", u"사무실"}),
              Rows(NewContact(u"정회사", u"", u"", u"02-999")));
    EXPECT_EQ((std::vector<std::u16string>{u"무번호", u"", u"", u""}), Rows(NewContact(u"무번호", u"", u"", u"")));
    EXPECT_TRUE(Rows(calls).empty()); // not a contact
    EXPECT_TRUE(Rows(nullptr).empty());
}

// Rows 1 to 3 dial the mobile, home and office numbers. No choice, the name row and the kind row
// dial the main number: 02-777 when the mobile is empty, 010-1 otherwise. A chosen empty number
// dials nothing and does not fall back.
TEST_F(BtContactInfoTest, TheChosenRowDecidesTheNumberDialled)
{
    const struct {
        const char16_t* mobile;
        const char16_t* home;
        const char16_t* office;
        int row;
        Log sent;
    } cases[] = {
        {u"", u"02-777", u"", -1, {"play 02-777", "op 99"}}, // nothing chosen: the main number
        {u"", u"02-777", u"", 0, {"play 02-777", "op 99"}},  // the name row: the main number
        {u"010-1", u"02-777", u"", 2, {"play 02-777", "op 99"}},
        {u"010-1", u"02-777", u"031-9", 3, {"play 031-9", "op 99"}},
        {u"010-1", u"02-777", u"", 4, {"play 010-1", "op 99"}}, // the kind row: the main number
        {u"010-1", u"02-777", u"", 3, {}},                      // an office number it does not have
        {u"", u"", u"", -1, {}},
    };
    for (const auto& c : cases) {
        Open(NewContact(u"이름", c.mobile, c.home, c.office));
        Choose(c.row);
        TapCall();
        EXPECT_EQ(c.sent, Sent()) << c.row;
        Key(FID_EXT_PHONEOFFHELD, AEV_SHORTEND);
        EXPECT_EQ(c.sent, Sent()) << c.row;
        // Pops the page so the next case opens a new one on its own contact.
        frame->PopLayer(kScreenId);
    }
}

TEST_F(BtContactInfoTest, NothingIsDialledWithoutAPhoneDuringACallOrForARemovedContact)
{
    Open(NewContact(u"이름", u"010-1", u"", u""));
    info[BTV_SUMMARY] = BTSUM_IDLE;
    TapCall();
    info[BTV_SUMMARY] = BTSUM_HANDSFREE;
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    TapCall();
    EXPECT_TRUE(Sent().empty());
    info[BTQ_CALLSTATE] = CALLSTATE_NONE;
    // The contact is removed from the phonebook and from the shared state while the page is still
    // open. The call button then sends nothing.
    phonebook->RemoveAllChildren();
    BtForgetSharedContacts();
    TapCall();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BtContactInfoTest, ThePhonebooksDetailsButtonShowsTheSelectedContact)
{
    auto* frameView = new CBluetoothPhonebookFrame(model);
    ShowScreen(frameView);
    // Tapping the details button on the phonebook page opens the details page with the first
    // contact as the shared selection.
    Tap(484 + 66, 207 + 24); // the phonebook page's details button
    ASSERT_NE(nullptr, frameView->GetActivePage());
    EXPECT_EQ(BTPB_DETAILS, frameView->GetActivePage()->GetId());
    EXPECT_EQ(phonebook->FirstChild(), BtPhonebookShare().pSelected);
}

TEST_F(BtContactInfoTest, Screenshots)
{
    Open(NewContact(u"홍길동", u"", u"02-555-0199", u"031-777-1234"));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("HomeAndOffice"));
    // Choosing the office row changes the highlighted row in the picture and the number that the
    // call button dials.
    Tap(235 + 250, 113 + 3 * 50 + 25); // the office row
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("OfficeChosen"));
    TapCall();
    EXPECT_EQ((Log{"play 031-777-1234", "op 99"}), Sent());
}

} // namespace
