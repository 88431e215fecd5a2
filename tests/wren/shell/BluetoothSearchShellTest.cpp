// The phonebook's name search in the running shell over the simulated
// phone, driven through the board console: the phone's phonebook (Korean
// names) comes down onto the card, the Bluetooth screen's phonebook opens its
// search menu and the name search, the Korean keys compose a syllable
// through the main window's own soft keyboard and Hangul automaton, the
// result lists the contact, and its details show it.
#include "Lib_cpp/controls/ElementApi.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kSearchContacts = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:김민수\r\n"
                                        "FN;CHARSET=UTF-8:김민수\r\nTEL;CELL:010-9876-5432\r\nEND:VCARD\r\n"
                                        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:홍길동\r\n"
                                        "FN;CHARSET=UTF-8:홍길동\r\nTEL;CELL:010-1234-5678\r\n"
                                        "TEL;HOME:02-555-0100\r\nEND:VCARD\r\n";

// The menu bar's phonebook entry on the call page, the phonebook's search
// entry, the search menu's name search.
constexpr POINT kPhonebookEntry{730, 75 + 66 + 34};
constexpr POINT kSearchEntry{730, 75 + 33};
constexpr POINT kNameSearch{130 + 125, 170 + 110};
// The Korean keys ㅎ, ㅗ and ㅇ on their page at (312, 84), the first
// result row and the details button.
constexpr POINT kKeyH{312 + 67 + 32, 84 + 186 + 30};
constexpr POINT kKeyO{312 + 348 + 32, 84 + 62 + 30};
constexpr POINT kKeyNg{312 + 201 + 32, 84 + 62 + 30};
constexpr POINT kFirstResult{73 + 100, 135 + 28};
constexpr POINT kDetails{588 + 45, 400 + 33};

class BluetoothSearchShell : public BluetoothShellFixture {
protected:
    BluetoothSearchShell() : BluetoothShellFixture("wren-btsearch", kSearchContacts) {}
    void SetUp() override
    {
        BluetoothShellFixture::SetUp();
        ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
    }
    std::u16string Text(int id)
    {
        IxElement* child = frame->FindElement(IXFIND_ID, id, nullptr, frame, frame);
        IxString text;
        if (child)
            child->Query(IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }
    std::vector<std::u16string> Results()
    {
        std::vector<std::u16string> out;
        CDataNode* root = model->GetRoot();
        for (CDataNode* list = root ? root->FirstChild() : nullptr; list; list = list->Next()) {
            if (list->GetId() != static_cast<int>(devices::BtNode::Search))
                continue;
            for (CDataNode* row = list->FirstChild(); row; row = row->Next())
                out.emplace_back(row->GetName().Text());
        }
        return out;
    }
};

} // namespace

TEST_F(BluetoothSearchShell, AKoreanNameTypedOnTheSearchKeyboardFindsTheContact)
{
    ASSERT_EQ(model->SendCommand(static_cast<int>(devices::BtOperation::DownloadStart), 0), 1);
    const std::string saved = sim::CBoard::CardFolder(sim::BoardCard::Sd1) + "/PhoneBook/PhonebookList.reg";
    ASSERT_TRUE(
        RunUntil([&] { return model->GetBridgeStatus(BTV_DOWNLOADING, 0) == 0 && std::filesystem::exists(saved); }));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_CALL); }));

    ASSERT_EQ(Tap(kPhonebookEntry), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTPB_MAIN); }));
    ASSERT_TRUE(RunUntil([&] { return Text(BTPM_POSITION) == u"1/2"; })) << "the phonebook came down";
    ASSERT_EQ(Tap(kSearchEntry), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTPB_SEARCHMENU); }));
    ASSERT_EQ(Tap(kNameSearch), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTPB_NAMESEARCH); }));

    // ㅎ alone finds the contact by its initial; ㅎ ㅗ ㅇ compose "홍".
    ASSERT_EQ(Tap(kKeyH), "OK");
    ASSERT_TRUE(RunUntil([&] { return Results() == std::vector<std::u16string>{u"홍길동"}; }));
    ASSERT_EQ(Tap(kKeyO), "OK");
    ASSERT_EQ(Tap(kKeyNg), "OK");
    ASSERT_TRUE(RunUntil([&] { return Text(BTSR_NAMEFIELD) == u"홍"; })) << Results().size();
    EXPECT_EQ(std::vector<std::u16string>{u"홍길동"}, Results());

    // The result's details.
    ASSERT_EQ(Tap(kFirstResult), "OK");
    ASSERT_TRUE(RunUntil([&] { return Text(BTSR_POSITION) == u"1/1"; }));
    ASSERT_EQ(Tap(kDetails), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTPB_DETAILS); }));
    EXPECT_TRUE(Results().empty());
}
