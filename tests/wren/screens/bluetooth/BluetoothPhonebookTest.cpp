// The phonebook page on a frame window: the position "a/b", dialling the
// selected contact, the download request for each state of the phone's
// phonebook service, with and without a card and during a call, the
// question's confirm and cancel, the service opened again after refusals on
// the manual clock, the start and end of a download as the model reports
// them (the stored contacts and every selection of one removed first), the
// download's cancel, deleting every contact; exact screenshots of the page
// at the top, after a page down and while downloading.
#include "Source/screens/bluetooth/BluetoothPhonebook.h"

#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/ui/PhonebookDownloadPopup.h"
#include "Source/ui/PopupParts.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using btscreentest::BluetoothScreenTest;
using Log = std::vector<std::string>;

// kCardRoot is the path that CardRoot writes when a test says there is a card.
constexpr WCHAR kCardRoot[] = u"\\Storage Card";

// When card is true, CardRoot writes kCardRoot and returns TRUE. When it is false, it leaves the
// path as it was and returns FALSE, which is the no-card case of the download table.
class TestPBMain : public CBluetoothPBMain {
public:
    using CBluetoothPBMain::CBluetoothPBMain;
    bool card = true;

protected:
    BOOL CardRoot(IxString* path) const override
    {
        if (card)
            *path = IxString(kCardRoot);
        return card;
    }
};

class BtPhonebookTest : public BluetoothScreenTest {
protected:
    // card is set before ShowScreen, so the page already sees it on its first show.
    TestPBMain* Open(bool card = true)
    {
        page = new TestPBMain(model);
        page->card = card;
        ShowScreen(page);
        return page;
    }
    // Every screen layer is popped first, so only the new page is up. Each case of the download
    // table starts from a fresh page.
    void Reopen(bool card)
    {
        while (frame->IsLayerShown(kScreenId))
            frame->PopLayer(kScreenId);
        Open(card);
    }
    // Each name gets letter 'A' + i % 26 and digit i / 26: i = 0 gives A0 and i = 27 gives B1. The
    // mobile numbers end in i % 10, so they repeat every ten contacts.
    void AddContacts(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::u16string name
                = u"연락처 " + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
            const std::u16string number = u"010-555-" + std::u16string(1, char16_t(u'0' + i % 10));
            AddContact(name.c_str(), number.c_str(), u"");
        }
    }
    // This pops every popup the phonebook's buttons can show, however often each was pushed. The
    // pump then lets the pops be processed before the next case or the base TearDown.
    void PopAll()
    {
        for (int layer :
             {BTL_NOCARD, BTL_QUESTION, BTL_DOWNLOAD, BTL_CHECKING, BTL_SERVICEBUSY, BTL_NOPHONEBOOKINCALL}) {
            while (frame->IsLayerShown(layer))
                frame->PopLayer(layer);
        }
        Pump();
    }
    void TearDown() override
    {
        PopAll();
        BluetoothScreenTest::TearDown();
    }
    // The third menu entry's centre is 75 + 66 + 68 + 68 / 2 = 243, with entry heights 66 and 68.
    // Delete all is the fourth entry, 68 lower.
    void TapDownload() { Tap(661 + 69, 75 + 66 + 68 + 34); }
    void TapDeleteAll() { Tap(661 + 69, 75 + 66 + 68 + 68 + 34); }
    void TapCall() { Tap(484 + 66, 346 + 54); }
    std::u16string Position() { return Text(page, BTPM_POSITION); }

    TestPBMain* page = nullptr;
};

// The fixture's two contacts give "1/2" with the first one selected. The text changes only when
// ShowPosition is called.
TEST_F(BtPhonebookTest, ThePositionIsTheSelectedContactsPlaceAndTheCount)
{
    Open();
    EXPECT_EQ(u"1/2", Position());
    page->SelectIndex(1);
    page->ShowPosition();
    EXPECT_EQ(u"2/2", Position());
    // The tree's contacts are removed first, then the page drops its own items, which brings the
    // count to 0/0.
    phonebook->RemoveAllChildren();
    page->RemoveContacts();
    page->ShowPosition();
    EXPECT_EQ(u"0/0", Position());
}

// The second contact's mobile is 010-9876. Dialling it logs a play of that number, then op 99, and
// leaves the shared pSelected on the page's current item. During a call the button sends nothing.
TEST_F(BtPhonebookTest, TheCallButtonDialsTheSelectedContactsFirstNumber)
{
    Open();
    page->SelectIndex(1);
    TapCall();
    EXPECT_EQ((Log{"play 010-9876", "op 99"}), Sent());
    EXPECT_EQ(page->GetCurrentItem(), BtPhonebookShare().pSelected);
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    TapCall();
    EXPECT_TRUE(Sent().empty());
}

// Without a card, the no-card message shows even when the service is connected. A ringing call
// gives the in-call message. A connected service gives the question. A ready service gives the
// checking message and op 113. Connecting or downloading gives the busy message. No service gives
// the no-card message. An idle summary shows nothing.
TEST_F(BtPhonebookTest, TheDownloadRequestFollowsTheServiceState)
{
    const struct {
        bool card;
        int call;
        int summary;
        int service;
        int layer;
        Log sent;
    } cases[] = {
        {false, CALLSTATE_NONE, BTSUM_PHONEBOOK, BTPBS_CONNECTED, BTL_NOCARD, {}},
        {true, CALLSTATE_RINGING, BTSUM_PHONEBOOK, BTPBS_CONNECTED, BTL_NOPHONEBOOKINCALL, {}},
        {true, CALLSTATE_NONE, BTSUM_PHONEBOOK, BTPBS_CONNECTED, BTL_QUESTION, {}},
        {true, CALLSTATE_NONE, BTSUM_HANDSFREE, BTPBS_READY, BTL_CHECKING, {"op 113"}},
        {true, CALLSTATE_NONE, BTSUM_HANDSFREE, BTPBS_CONNECTING, BTL_SERVICEBUSY, {}},
        {true, CALLSTATE_NONE, BTSUM_HANDSFREE, BTPBS_DOWNLOADING, BTL_SERVICEBUSY, {}},
        {true, CALLSTATE_NONE, BTSUM_HANDSFREE, BTPBS_NOSERVICE, BTL_NOCARD, {}},
        {true, CALLSTATE_NONE, BTSUM_IDLE, BTPBS_CONNECTED, 0, {}},
    };
    // The host folder must exist before the loop. By the end of the loop the page has made
    // PhoneBook inside it.
    std::filesystem::create_directories(unit.Host("Storage Card"));
    for (const auto& c : cases) {
        info[BTQ_CALLSTATE] = c.call;
        info[BTV_SUMMARY] = c.summary;
        info[BTV_PBSERVICE] = c.service;
        Reopen(c.card);
        TapDownload();
        // Every popup is checked in each case, and only the one expected may show. Layer 0 matches
        // none of them.
        for (int layer : {BTL_NOCARD, BTL_QUESTION, BTL_CHECKING, BTL_SERVICEBUSY, BTL_NOPHONEBOOKINCALL})
            EXPECT_EQ(layer == c.layer, frame->IsLayerShown(layer) != nullptr) << c.service << " " << layer;
        EXPECT_EQ(c.sent, Sent()) << c.service;
        PopAll();
    }
    EXPECT_TRUE(std::filesystem::is_directory(unit.Host("Storage Card/PhoneBook")));
}

// The fake bridge answers 0 for a refused operation. The tap sends op 113 without the checking
// message, and four retries bring it to five sends. After the fifth, the checking message shows.
TEST_F(BtPhonebookTest, ARefusedServiceIsOpenedAgainEachSecondFiveTimes)
{
    info[BTV_PBSERVICE] = BTPBS_READY;
    refused.insert(static_cast<int>(devices::BtOperation::ModuleOption));
    Open();
    TapDownload();
    EXPECT_FALSE(frame->IsLayerShown(BTL_CHECKING));
    for (int i = 0; i < 4; ++i)
        Tick(CBluetoothPBMain::kServiceRetryMs);
    EXPECT_EQ((Log(5, "op 113")), Sent());
    EXPECT_TRUE(frame->IsLayerShown(BTL_CHECKING));
}

// Cancelling the question sends nothing and keeps both contacts. Confirming sends op 100 and shows
// the download popup, whose cancel sends op 101.
TEST_F(BtPhonebookTest, TheQuestionConfirmedDownloadsAndItsCancelKeepsTheContacts)
{
    info[BTV_PBSERVICE] = BTPBS_CONNECTED;
    Open();
    TapDownload();
    // Key pushes the layer's id as the code and the popup notice as the kind, the action the
    // popup's button would send.
    Key(BTL_QUESTION, PPN_CANCEL);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(2, phonebook->GetChildCount());
    frame->PopLayer(BTL_QUESTION);
    TapDownload();
    Key(BTL_QUESTION, PPN_OK);
    EXPECT_EQ((Log{"op 100"}), Sent());
    EXPECT_TRUE(frame->IsLayerShown(BTL_DOWNLOAD));
    Key(BTL_DOWNLOAD, PPN_CANCEL);
    EXPECT_EQ((Log{"op 101"}), Sent());
}

// Both the shared pSelected and the shared results point at the second contact before the start
// notice. The notice clears them both, along with the tree's contacts and the page's current item.
TEST_F(BtPhonebookTest, ADownloadStartRemovesTheContactsAndEverySelectionOfOne)
{
    Open();
    page->SelectIndex(1);
    BtPhonebookShare().pSelected = page->GetCurrentItem();
    BtPhonebookShare().results.push_back(page->GetCurrentItem());
    ModelNotice(static_cast<int>(devices::BtReport::DownloadStarted));
    EXPECT_EQ(0, phonebook->GetChildCount());
    EXPECT_EQ(nullptr, page->GetCurrentItem());
    EXPECT_EQ(nullptr, BtPhonebookShare().pSelected);
    EXPECT_TRUE(BtPhonebookShare().results.empty());
    // The new contacts come in; the end of the download closes the popup.
    info[BTV_DOWNLOADING] = 1;
    Reopen(true);
    EXPECT_TRUE(frame->IsLayerShown(BTL_DOWNLOAD));
    AddContacts(3);
    info[BTV_DOWNLOADING] = 0;
    ModelNotice(static_cast<int>(devices::BtReport::DownloadFinished));
    Settle();
    EXPECT_FALSE(frame->IsLayerShown(BTL_DOWNLOAD));
    EXPECT_EQ(u"1/3", Position());
}

TEST_F(BtPhonebookTest, DeleteAllRemovesEveryContact)
{
    Open();
    BtPhonebookShare().pSelected = page->GetCurrentItem();
    TapDeleteAll();
    EXPECT_EQ(0, phonebook->GetChildCount());
    EXPECT_EQ(nullptr, BtPhonebookShare().pSelected);
    EXPECT_EQ(u"0/0", Position());
}

// The 18 added contacts and the fixture's two make twenty, more than one page shows, so the
// page-down button has rows to move to.
TEST_F(BtPhonebookTest, Screenshots)
{
    AddContacts(18);
    Open();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Top"));
    Tap(17 + 33, 379 + 37); // page down
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("PageDown"));
    info[BTV_PBSERVICE] = BTPBS_CONNECTED;
    TapDownload();
    Key(BTL_QUESTION, PPN_OK);
    auto* popup = dynamic_cast<CPhonebookDownloadPopup*>(frame->IsLayerShown(BTL_DOWNLOAD));
    ASSERT_NE(nullptr, popup);
    // Setting the step makes the popup's progress the same on every run.
    popup->SetStep(50);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Downloading"));
}

} // namespace
