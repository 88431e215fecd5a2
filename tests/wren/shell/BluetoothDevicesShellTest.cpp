// The registered-device page in the running shell over the simulated
// module, driven only through the board console (taps and phone verbs):
// phones registered up to the eight the page and the module keep, the ninth
// refused by the page's limit message (and by the module); the connected
// phone's delete refused by the page, another phone's delete carried out on
// the unit and on the module; a connection the phone turns down (a refused
// connect command) ending in the failed popup.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothDevice.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The menu bar at x 661-800 from y 75: entries 66 high, then 68 each. The
// call page's fourth entry opens the device page; the device page's are
// register, delete, disconnect and connect.
constexpr int kDevicesMenuX = 730;
constexpr int MenuY(int entry)
{
    return entry == 0 ? 75 + 33 : 75 + 66 + 68 * (entry - 1) + 34;
}
constexpr POINT kDevicePageEntry{kDevicesMenuX, MenuY(3)};
constexpr POINT kRegister{kDevicesMenuX, MenuY(0)};
constexpr POINT kDelete{kDevicesMenuX, MenuY(1)};
constexpr POINT kDisconnect{kDevicesMenuX, MenuY(2)};
constexpr POINT kConnect{kDevicesMenuX, MenuY(3)};
// The list's page buttons (66 x 75 at x 17) and its six rows, 50 high
// from (85, 154).
constexpr POINT kPageUp{17 + 33, 154 + 37};
constexpr POINT kPageDown{17 + 33, 379 + 37};
constexpr POINT Row(int row)
{
    return POINT{85 + 276, 154 + 50 * row + 25};
}
// The message popups' buttons: OK alone at x 278, the question's OK at
// 148; 245 x 52 at y 338.
constexpr POINT kOk{278 + 122, 338 + 26};
constexpr POINT kQuestionOk{148 + 122, 338 + 26};

constexpr int kPopups[]
    = {BTL_SEARCHING, BTL_DEVICELIMIT, BTL_REGISTERING,    BTL_REGISTERED,        BTL_CONNECTING,
       BTL_CONNECTED, BTL_AUDIOONLY,   BTL_DELETEQUESTION, BTL_NODELETECONNECTED, BTL_CONNECTFAILED};

class BluetoothDevicesShell : public BluetoothShellFixture {
protected:
    BluetoothDevicesShell() : BluetoothShellFixture("wren-btdevices") {}
    // The unit registered the phone paired before it starts, as it keeps
    // every phone that connected to it.
    void BeforeStart() override
    {
        const sim::CBluetoothPhone::Address address = sim::CBluetoothPhone::AddressOf("Galaxy");
        char text[32];
        std::snprintf(text, sizeof text, "%x %x %x %x %x %x", address[0], address[1], address[2], address[3],
                      address[4], address[5]);
        const std::vector<BYTE> payload
            = devices::BtEncodeStrings({u"Galaxy", std::u16string(text, text + std::strlen(text))});
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
        IxFile file;
        ASSERT_TRUE(file.WriteDataFile(devices::kBtDeviceFile, payload.data(), static_cast<DWORD>(payload.size()),
                                       devices::kBtFileType, devices::kBtFileVersion));
    }
    void SetUp() override
    {
        BluetoothShellFixture::SetUp();
        ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
    }
    bool LayerShown(int id)
    {
        const IxArray<IxLayerEntry>& layers = frame->Layers();
        for (int i = 0; i < layers.Count(); ++i)
            if (layers[i].pView && layers[i].pView->GetId() == id)
                return true;
        return false;
    }
    // The popups that are up, by layer id.
    std::vector<int> Popups()
    {
        std::vector<int> shown;
        for (int id : kPopups)
            if (LayerShown(id))
                shown.push_back(id);
        return shown;
    }
    CBluetoothDevice* Page()
    {
        return dynamic_cast<CBluetoothDevice*>(frame->FindElement(IXFIND_ID, BTP_DEVICES, nullptr, frame, frame));
    }
    // The count as the page shows it.
    std::u16string Count()
    {
        IxElement* page = Page();
        IxElement* label = page ? page->FindElement(IXFIND_ID, BTLC_COUNT, nullptr, nullptr, nullptr) : nullptr;
        IxString text;
        if (label)
            label->Query(IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }
    // The registered phones as the unit lists them.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        CDataNode* list = Page() ? Page()->GetListNode() : nullptr;
        for (CDataNode* device = list ? list->FirstChild() : nullptr; device; device = device->Next()) {
            const std::u16string name(device->GetName().Text());
            names.emplace_back(name.begin(), name.end());
        }
        return names;
    }
    // The selected phone's name; empty when the selection is no longer one
    // of the registered phones (the node may be gone: it is compared, not
    // read).
    std::string Selected()
    {
        const CDataNode* item = Page() ? Page()->GetCurrentItem() : nullptr;
        CDataNode* list = Page() ? Page()->GetListNode() : nullptr;
        for (CDataNode* device = list ? list->FirstChild() : nullptr; device; device = device->Next()) {
            if (device == item) {
                const std::u16string name(device->GetName().Text());
                return std::string(name.begin(), name.end());
            }
        }
        return std::string();
    }
    long Searches()
    {
        const std::vector<BYTE> commands = board->Phone().Commands();
        return std::count(commands.begin(), commands.end(), BYTE{0x00});
    }
    std::string Why() { return board->Phone().Status() + board->Run({"status"}); }
};

} // namespace

TEST_F(BluetoothDevicesShell, RegisterUpToTheLimitDeleteAndAFailedConnect)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_CALL); }));
    ASSERT_EQ(Tap(kDevicePageEntry), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_DEVICES) && Count() == u"1/8"; })) << Why();

    // Seven more phones: each registration searches, the phone pairs, the
    // popups run searching -> registering -> registered and the count
    // follows.
    std::vector<std::string> phones{"Galaxy"};
    for (int n = 2; n <= BTDP_MAXDEVICES; ++n) {
        const std::string name = "Phone " + std::to_string(n);
        ASSERT_EQ(Tap(kRegister), "OK");
        ASSERT_TRUE(RunUntil([&] { return LayerShown(BTL_SEARCHING); })) << name << Why();
        ASSERT_EQ(board->Run({"phone", "pair", "Phone", std::to_string(n)}), "OK");
        ASSERT_TRUE(RunUntil([&] { return LayerShown(BTL_REGISTERED); })) << name << Why();
        phones.push_back(name);
        const std::u16string count = std::u16string(1, char16_t(u'0' + n)) + u"/8";
        ASSERT_TRUE(RunUntil([&] {
            return Count() == count && Popups().empty() && Status(BTV_SUMMARY) == BTSUM_PHONEBOOK;
        })) << name
            << Why();
    }
    EXPECT_EQ(phones, Listed());
    EXPECT_EQ(phones, board->Phone().Pairings());

    // The ninth: the page refuses it with its limit message and sends no
    // search; the module would turn it down too.
    const long searches = Searches();
    ASSERT_EQ(Tap(kRegister), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popups() == std::vector<int>{BTL_DEVICELIMIT}; })) << Why();
    EXPECT_EQ(searches, Searches());
    EXPECT_EQ(board->Run({"phone", "pair", "Phone", "9"}), "ERR the module's list of phones is full");
    ASSERT_EQ(Tap(kOk), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popups().empty(); }));

    // The connected phone (the last one paired, on the second page) cannot
    // be deleted.
    ASSERT_EQ(Tap(kPageDown), "OK");
    ASSERT_EQ(Tap(Row(1)), "OK");
    ASSERT_TRUE(RunUntil([&] { return Selected() == "Phone 8"; })) << Selected();
    ASSERT_EQ(Tap(kDelete), "OK");
    ASSERT_TRUE(RunUntil([&] { return LayerShown(BTL_DELETEQUESTION); }));
    ASSERT_EQ(Tap(kQuestionOk), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popups() == std::vector<int>{BTL_NODELETECONNECTED}; })) << Why();
    ASSERT_EQ(Tap(kOk), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popups().empty(); }));
    EXPECT_EQ(phones, board->Phone().Pairings());
    EXPECT_EQ(u"8/8", Count());

    // One that is not connected goes from the list and from the module.
    ASSERT_EQ(Tap(Row(0)), "OK");
    ASSERT_TRUE(RunUntil([&] { return Selected() == "Phone 7"; })) << Selected();
    ASSERT_EQ(Tap(kDelete), "OK");
    ASSERT_TRUE(RunUntil([&] { return LayerShown(BTL_DELETEQUESTION); }));
    ASSERT_EQ(Tap(kQuestionOk), "OK");
    phones.erase(phones.begin() + 6);
    ASSERT_TRUE(RunUntil([&] { return Count() == u"7/8" && board->Phone().Pairings() == phones; })) << Why();
    EXPECT_EQ(phones, Listed());
    EXPECT_TRUE(Popups().empty());
    EXPECT_NE(Selected(), "Phone 7");

    // Disconnected, the phone turns the next connection down: the
    // connecting popup gives way to the failed one.
    ASSERT_EQ(Tap(kDisconnect), "OK");
    // (Once the unit has taken the phone's going: the module's reports of it
    // would forget a phone chosen meanwhile.)
    ASSERT_TRUE(RunUntil([&] {
        return !board->Phone().IsConnected() && Status(BTQ_CONNECTEDDEVICE) == 0 && Status(BTV_SUMMARY) < BTSUM_IDLE;
    })) << Why();
    ASSERT_EQ(board->Run({"phone", "fault", "refuse", "0F"}), "OK");
    ASSERT_EQ(Tap(kPageUp), "OK");
    ASSERT_EQ(Tap(kPageDown), "OK");
    ASSERT_EQ(Tap(Row(0)), "OK");
    ASSERT_TRUE(RunUntil([&] { return Selected() == "Phone 8"; })) << Selected();
    ASSERT_EQ(Tap(kConnect), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popups() == std::vector<int>{BTL_CONNECTFAILED}; })) << Why();
    EXPECT_FALSE(board->Phone().IsConnected());
    EXPECT_EQ(0, Status(BTQ_CONNECTEDDEVICE));
}
