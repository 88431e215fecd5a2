// The registered-device page on a frame window: the count "n/8" and the
// limit of eight phones, registering (the search, its cancel, the popups
// searching -> registering -> registered), deleting (the question, its
// cancel, the connected phone refused, no row selected, a deleted phone
// dropped from the selection), connecting (connecting -> connected, audio
// only, failed) and disconnecting, each against the fake bridge; exact
// screenshots of the list and of the searching popup.
#include "Source/screens/bluetooth/BluetoothDevice.h"

#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/ui/BtMessagePopup.h"
#include "Source/ui/PopupParts.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using btscreentest::BluetoothScreenTest;
using devices::BtNode;
using devices::BtReport;
using Log = std::vector<std::string>;

// Every popup layer the page can raise. PopAll clears each one, so one case's popup cannot catch
// the next case's taps or checks.
constexpr int kLayers[]
    = {BTL_SEARCHING, BTL_DEVICELIMIT, BTL_REGISTERING,    BTL_REGISTERED,        BTL_CONNECTING,
       BTL_CONNECTED, BTL_AUDIOONLY,   BTL_DELETEQUESTION, BTL_NODELETECONNECTED, BTL_CONNECTFAILED};

int N(BtReport report)
{
    return static_cast<int>(report);
}

class BtDeviceTest : public BluetoothScreenTest {
protected:
    // The registered phones are the root's first child, read after the base setup has built the
    // tree.
    void SetUp() override
    {
        BluetoothScreenTest::SetUp();
        devices = root->FirstChild();
    }
    void TearDown() override
    {
        // Popups are popped before the base teardown, so no popup layer is left over the screen.
        PopAll();
        BluetoothScreenTest::TearDown();
    }
    void PopAll()
    {
        for (int layer : kLayers) {
            // A layer is popped for as long as it is still shown, because the same layer can be
            // stacked more than once.
            while (frame->IsLayerShown(layer))
                frame->PopLayer(layer);
        }
        Pump();
    }
    CBluetoothDevice* Open()
    {
        page = new CBluetoothDevice(model);
        ShowScreen(page);
        return page;
    }
    // Registers phones until there are count of them.
    void Register(int count)
    {
        static const char16_t* const kNames[]
            = {u"Galaxy", u"iPhone 12", u"LG G7", u"Pixel 6", u"갤럭시 노트", u"Xperia", u"Moto G", u"아이폰 SE"};
        for (int i = devices->GetChildCount(); i < count; ++i)
            Add(devices, BtNode::Device, kNames[i]);
    }
    // Walks the siblings from the first phone; returns null when the index is past the last phone.
    CDataNode* DeviceAt(int index)
    {
        CDataNode* node = devices->FirstChild();
        for (int i = 0; node && i < index; ++i)
            node = node->Next();
        return node;
    }
    void Connected(CDataNode* device)
    {
        // The connected device is reported as the node's own pointer value; 0 means no phone is
        // connected.
        info[BTQ_CONNECTEDDEVICE] = device ? static_cast<int>(reinterpret_cast<LPARAM>(device)) : 0;
    }
    bool Shown(int layer) { return frame->IsLayerShown(layer) != nullptr; }
    int ShownMessage(int layer)
    {
        // Returns 0 when the layer is not shown or is not a message popup, so comparing with 0
        // checks that no message is shown.
        auto* popup = dynamic_cast<CBTMessagePopup*>(frame->IsLayerShown(layer));
        return popup ? popup->GetNumber() : 0;
    }
    // Entry 0 is tapped at y 108, and entry n at 75 + 66 + 68 × (n − 1) + 34. For example, entry 2
    // (disconnect) is at y 243 and entry 3 (connect) at 311.
    void TapMenu(int entry) { Tap(661 + 69, 75 + (entry == 0 ? 33 : 66 + 68 * (entry - 1) + 34)); }
    void TapRegister() { TapMenu(0); }
    void TapDelete() { TapMenu(1); }
    void TapDisconnect() { TapMenu(2); }
    void TapConnect() { TapMenu(3); }
    std::u16string Count() { return Text(page, BTLC_COUNT); }

    CDataNode* devices = nullptr;
    CBluetoothDevice* page = nullptr;
};

TEST_F(BtDeviceTest, RegisteringIsRefusedAtEightPhones)
{
    const struct {
        int phones;
        const char16_t* count;
        Log sent;
        bool limit;
    } cases[] = {
        {1, u"1/8", {"op 87"}, false},
        {7, u"7/8", {"op 87"}, false},
        {8, u"8/8", {}, true},
    };
    for (const auto& c : cases) {
        Register(c.phones);
        Open();
        EXPECT_EQ(c.count, Count()) << c.phones;
        TapRegister();
        EXPECT_EQ(c.sent, Sent()) << c.phones;
        // At 8 phones register sends nothing and shows the limit message. Below 8 it sends one
        // command and shows no limit popup.
        EXPECT_EQ(c.limit ? BTMSG_DEVICELIMIT : 0, ShownMessage(BTL_DEVICELIMIT)) << c.phones;
        PopAll();
        frame->PopLayer(kScreenId);
    }
}

TEST_F(BtDeviceTest, TheSearchingPopupShowsWhileNoPhoneIsConnectedAndItsCancelStopsTheSearch)
{
    info[BTV_SUMMARY] = BTSUM_IDLE;
    Open();
    // With the idle summary, opening the page shows the searching popup at once, and its cancel
    // sends one command.
    EXPECT_EQ(BTMSG_SEARCHING, ShownMessage(BTL_SEARCHING));
    Key(BTL_SEARCHING, PPN_CANCEL);
    EXPECT_EQ((Log{"op 88"}), Sent());
    PopAll();
    // A phone that starts pairing turns searching into registering, then registered.
    info[BTV_SUMMARY] = BTSUM_IDLE;
    ModelNotice(N(BtReport::SearchStarted));
    EXPECT_TRUE(Shown(BTL_SEARCHING));
    info[BTV_SUMMARY] = BTSUM_HANDSFREE;
    ModelNotice(N(BtReport::SearchEndedByConnect));
    Pump();
    // Pump and Settle let the popup swap finish before the layers are checked.
    Settle();
    EXPECT_FALSE(Shown(BTL_SEARCHING));
    EXPECT_EQ(BTMSG_REGISTERING, ShownMessage(BTL_REGISTERING));
    // The registering popup stays for BTMSG_REGISTERINGMS of ticks, then gives way to registered.
    // The whole chain sends nothing to the phone.
    Tick(BTMSG_REGISTERINGMS);
    Pump();
    Settle();
    EXPECT_FALSE(Shown(BTL_REGISTERING));
    EXPECT_EQ(BTMSG_REGISTERED, ShownMessage(BTL_REGISTERED));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BtDeviceTest, DeletingAsksFirstAndNeverDeletesTheConnectedPhone)
{
    Register(3);
    Connected(DeviceAt(0));
    Open();
    // Cancel deletes nothing.
    page->SelectIndex(2);
    TapDelete();
    EXPECT_EQ(BTMSG_DELETEQUESTION, ShownMessage(BTL_DELETEQUESTION));
    Key(BTL_DELETEQUESTION, PPN_CANCEL);
    PopAll();
    EXPECT_TRUE(Sent().empty());
    // OK deletes the phone asked about, by its index.
    TapDelete();
    page->SelectIndex(1); // a selection changed meanwhile does not change the answer
    Key(BTL_DELETEQUESTION, PPN_OK);
    PopAll();
    // The command carries index 2, the phone that was selected when the question was asked.
    EXPECT_EQ((Log{"op 91:2"}), Sent());
    // The connected phone is refused.
    page->SelectIndex(0);
    TapDelete();
    Key(BTL_DELETEQUESTION, PPN_OK);
    PopAll();
    EXPECT_TRUE(Sent().empty());
    TapDelete();
    PopAll();
    page->SelectIndex(0);
    TapDelete();
    Key(BTL_DELETEQUESTION, PPN_OK);
    // After OK on the connected phone, the refusal popup is shown in place of a delete command,
    // and all three phones stay.
    EXPECT_EQ(BTMSG_NODELETECONNECTED, ShownMessage(BTL_NODELETECONNECTED));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(3, devices->GetChildCount());
}

TEST_F(BtDeviceTest, WithoutASelectedPhoneDeleteSaysSoAndConnectDoesNothing)
{
    devices->RemoveAllChildren();
    Open();
    EXPECT_EQ(u"0/8", Count());
    TapDelete();
    // With no phones, delete reuses the question layer to show the no-selection message. Connect
    // and disconnect then send nothing and raise no connecting popup.
    EXPECT_EQ(BTMSG_NODEVICESELECTED, ShownMessage(BTL_DELETEQUESTION));
    Key(BTL_DELETEQUESTION, PPN_OK);
    PopAll();
    TapConnect();
    TapDisconnect();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Shown(BTL_CONNECTING));
}

TEST_F(BtDeviceTest, ADeletedPhoneLeavesTheSelectionAndTheCount)
{
    Register(3);
    Open();
    page->SelectIndex(2);
    devices->RemoveChild(DeviceAt(2)); // as the bridge deletes a pairing
    ModelNotice(N(BtReport::DeviceDeleted));
    EXPECT_EQ(u"2/8", Count());
    // After the selected last phone is removed and the notice arrives, the count drops to 2/8 and
    // the selection moves to the first phone.
    EXPECT_EQ(DeviceAt(0), page->GetCurrentItem());
}

TEST_F(BtDeviceTest, ConnectingShowsItsProgress)
{
    const struct {
        int summary;
        int layer;
        int message;
    } cases[] = {
        {BTSUM_HANDSFREE, BTL_CONNECTED, BTMSG_CONNECTED},
        {BTSUM_PHONEBOOK, BTL_CONNECTED, BTMSG_CONNECTED},
        {BTSUM_AUDIOONLY, BTL_AUDIOONLY, BTMSG_AUDIOONLY},
    };
    Register(2);
    Open();
    for (const auto& c : cases) {
        // The selection is set again in each case, because PopAll and the connection change can
        // move it.
        page->SelectIndex(1);
        TapConnect();
        // Connect sends the selected phone's name and shows the connecting popup. The summary
        // reported afterwards decides whether the connected or the audio-only popup replaces it.
        EXPECT_EQ((Log{"play iPhone 12"}), Sent()) << c.summary;
        EXPECT_EQ(BTMSG_CONNECTING, ShownMessage(BTL_CONNECTING)) << c.summary;
        info[BTV_SUMMARY] = c.summary;
        Connected(DeviceAt(1));
        ModelNotice(BTNT_DEVICECHANGED);
        Pump();
        Settle();
        EXPECT_FALSE(Shown(BTL_CONNECTING)) << c.summary;
        EXPECT_EQ(c.message, ShownMessage(c.layer)) << c.summary;
        PopAll();
        // Clears the connection so the next case starts with no phone connected.
        Connected(nullptr);
    }
}

TEST_F(BtDeviceTest, AFailedConnectionReplacesTheConnectingPopup)
{
    Open();
    TapConnect();
    EXPECT_TRUE(Shown(BTL_CONNECTING));
    ModelNotice(N(BtReport::ConnectFailed));
    Pump();
    Settle();
    EXPECT_FALSE(Shown(BTL_CONNECTING));
    EXPECT_EQ(BTMSG_CONNECTFAILED, ShownMessage(BTL_CONNECTFAILED));
    // A refused target shows no progress at all.
    PopAll();
    // With 0 in the fake's refused set, tapping connect shows no connecting popup. Sent() first
    // drops what the failed case left.
    refused.insert(0);
    Sent();
    TapConnect();
    EXPECT_FALSE(Shown(BTL_CONNECTING));
}

TEST_F(BtDeviceTest, DisconnectNeedsAConnectedPhone)
{
    Open();
    TapDisconnect();
    EXPECT_TRUE(Sent().empty());
    Connected(DeviceAt(0));
    // Disconnect sends a command only once a phone is reported as connected.
    TapDisconnect();
    EXPECT_EQ((Log{"op 90"}), Sent());
}

TEST_F(BtDeviceTest, Screenshots)
{
    Register(5);
    Connected(DeviceAt(1));
    Open();
    // The fourth row is 154 + 3 × 50 + 25 = 329, and the check confirms that the tap selected the
    // fourth phone.
    Tap(85 + 276, 154 + 3 * 50 + 25); // the fourth phone
    EXPECT_EQ(DeviceAt(3), page->GetCurrentItem());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("List"));
    info[BTV_SUMMARY] = BTSUM_IDLE;
    ModelNotice(N(BtReport::SearchStarted));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Searching"));
}

} // namespace
