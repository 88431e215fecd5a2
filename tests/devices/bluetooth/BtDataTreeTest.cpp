// The Bluetooth data tree and its three files: the branches, devices and
// calls kept across a reload, the phonebook file, lists read tolerantly,
// the call list's limits, a failed save logged and a power cut during
// each list's save.
#include "Source/devices/bluetooth/BtDataTree.h"

#include "Lib_cpp/fs/FileSystem.h"
#include "platform/base/Debug.h"
#include "platform/io/File.h"
#include "platform/io/PowerCut.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace devices;

namespace {

// Fixture for every tree test: SetUp creates the NAND/DATA and Storage Card/PhoneBook folders
// under m_unit, so loads and saves find their directories and each test starts with no list files.
class BtDataTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_unit.Host("NAND/DATA"));
        std::filesystem::create_directories(m_unit.Host("Storage Card/PhoneBook"));
    }

    // Walks FirstChild then Next, so the vector holds the direct children's names in sibling
    // order; tests compare these vectors to check both which nodes exist and their order.
    std::vector<std::u16string> Names(const CDataNode* branch) const
    {
        std::vector<std::u16string> names;
        for (const CDataNode* node = branch->FirstChild(); node; node = node->Next())
            names.emplace_back(node->GetName().Text());
        return names;
    }

    // Writes a list file with the payload as given.
    void WritePayload(LPCWSTR path, const std::vector<BYTE>& payload)
    {
        // The file gets kBtFileType and kBtFileVersion, so it passes the header checks and only
        // the payload decides what the load reads.
        IxFile file;
        ASSERT_TRUE(
            file.WriteDataFile(path, payload.data(), static_cast<DWORD>(payload.size()), kBtFileType, kBtFileVersion));
    }

    TempUnit m_unit;
};

// With no list files present, a load still succeeds and builds exactly these four branches under
// the root in this order, with an empty device branch.
TEST_F(BtDataTreeTest, BranchesInOrder)
{
    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    EXPECT_EQ((std::vector<std::u16string>{u"BTDevice", u"BTCallList", u"BTPhonebook", u"BTSearch"}),
              Names(tree.Root()));
    EXPECT_EQ(static_cast<int>(BtNode::Root), tree.Root()->GetId());
    EXPECT_EQ(static_cast<int>(BtNode::Search), tree.Search()->GetId());
    EXPECT_EQ(0, tree.Devices()->GetTotalCount());
}

TEST_F(BtDataTreeTest, DevicesAndCallsSurviveAReload)
{
    {
        XxBluetoothTree tree;
        ASSERT_TRUE(tree.DoLoadDatas());
        // The second call finds this node despite the upper-case name and address, and the reload
        // keeps the first spelling "Galaxy", so a match never renames a device.
        CDataNode* galaxy = tree.FindOrAddDevice(u"Galaxy", u"0 1a 2b 3c 4d 5e");
        EXPECT_EQ(galaxy, tree.FindOrAddDevice(u"GALAXY", u"0 1A 2B 3C 4D 5E")); // case is no difference
        tree.FindOrAddDevice(u"iPhone", u"1 2 3 4 5 6");
        tree.AddCall(BtNode::Dialled, u"0101234567");
        tree.AddCall(BtNode::Received, u"021112222");
        tree.AddCall(BtNode::Received, u"");
        tree.AddCall(BtNode::Dialled, std::u16string(40, u'9').c_str());
    }
    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    EXPECT_EQ((std::vector<std::u16string>{u"Galaxy", u"iPhone"}), Names(tree.Devices()));
    EXPECT_EQ(std::u16string(u"1 2 3 4 5 6"), XxBluetoothTree::AddressOf(tree.Devices()->LastChild()));
    EXPECT_EQ((std::vector<std::u16string>{std::u16string(32, u'9'), u"021112222", u"0101234567"}),
              Names(tree.CallList()));
    const CDataNode* first = tree.CallList()->FirstChild();
    EXPECT_EQ(static_cast<int>(BtNode::Dialled), first->GetId());
    // GetData holds 32, the stored length after the cut, not the 40 characters passed in.
    EXPECT_EQ(32u, first->GetData()); // the text length
    EXPECT_EQ(static_cast<int>(BtNode::Received), first->Next()->GetId());
}

TEST_F(BtDataTreeTest, TheCallListKeepsItsNewest)
{
    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    for (int i = 1; i <= kBtCallListMax + 1; ++i)
        tree.AddCall(BtNode::Received, std::u16string(u"0").append(std::u16string(1, char16_t(u'0' + i % 10))).c_str());
    EXPECT_EQ(kBtCallListMax, tree.CallList()->GetChildCount());
    XxBluetoothTree reloaded;
    ASSERT_TRUE(reloaded.DoLoadDatas());
    EXPECT_EQ(kBtCallListMax, reloaded.CallList()->GetChildCount());
    EXPECT_EQ(std::u16string(u"02"), reloaded.CallList()->FirstChild()->GetName().Text()); // the 102nd
    EXPECT_EQ(std::u16string(u"02"), reloaded.CallList()->LastChild()->GetName().Text());  // the 2nd; the 1st went
}

TEST_F(BtDataTreeTest, ListsReadTolerantly)
{
    struct Case {
        std::vector<BYTE> payload;
        std::vector<std::u16string> devices;
    };
    // Each device is a name string followed by an address string. Every case must load just device
    // A or nothing, and DoLoadDatas must still return true.
    const std::vector<BYTE> three = BtEncodeStrings({u"A", u"1 2 3 4 5 6", u"B"});
    std::vector<BYTE> noFinalZero = BtEncodeStrings({u"A", u"1 2 3 4 5 6"});
    // Dropping the last four bytes leaves the second pair unterminated; only the first whole pair
    // loads.
    noFinalZero.erase(noFinalZero.end() - 4, noFinalZero.end()); // neither the last zero nor the empty string
    std::vector<BYTE> odd = BtEncodeStrings({u"A", u"1 2 3 4 5 6"});
    // One stray byte after the encoded pairs does not stop the pair before it from loading.
    odd.push_back(0x41);
    const Case cases[] = {
        {three, {u"A"}}, // an odd number of strings: whole pairs only
        {noFinalZero, {u"A"}},
        {odd, {u"A"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the device file and loads a fresh tree, so no case sees devices
        // from an earlier one.
        WritePayload(kBtDeviceFile, c.payload);
        XxBluetoothTree tree;
        ASSERT_TRUE(tree.DoLoadDatas());
        EXPECT_EQ(c.devices, Names(tree.Devices()));
    }
}

TEST_F(BtDataTreeTest, MissingAndForeignFilesLeaveEmptyBranches)
{
    // The capture starts before the load so it holds the messages the load logs.
    platform::DebugCapture log;
    {
        // The call list file exists but is not a data file, while the device file is absent. Each
        // problem is logged with its own message, and neither makes DoLoadDatas fail.
        std::ofstream foreign(m_unit.Host("NAND/DATA/BTCallList.reg"), std::ios::binary);
        foreign << "not a data file at all";
    }
    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    EXPECT_EQ(0, tree.Devices()->GetChildCount());
    EXPECT_EQ(0, tree.CallList()->GetChildCount());
    EXPECT_NE(std::string::npos, log.Text().find("BTDevice.reg] file is not find"));
    EXPECT_NE(std::string::npos, log.Text().find("Bluetooth call list file load fail"));
}

TEST_F(BtDataTreeTest, AFailedSaveIsLogged)
{
    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    // Removing the data folder after the load means the device list can no longer be written.
    // SaveDevices then returns false and logs the warning.
    std::filesystem::remove_all(m_unit.Host("NAND/DATA"));
    platform::DebugCapture log;
    tree.FindOrAddDevice(u"Galaxy", u"1 2 3 4 5 6");
    EXPECT_FALSE(tree.SaveDevices());
    EXPECT_NE(std::string::npos, log.Text().find("!!! warning [XxBluetoothBridge] DoSaveToFileBTDevice()"));
}

TEST_F(BtDataTreeTest, PhonebookFileRoundTrip)
{
    const IxString root(u"\\Storage Card");
    {
        XxBluetoothTree tree;
        ASSERT_TRUE(tree.DoLoadDatas());
        tree.ClearPhonebook();
        // Each contact is a name and three numbers. The one with an empty name is refused,
        // returning nullptr. After the reload, "alice" comes before "홍길동", the reverse of the
        // order they were added.
        tree.AddContact({u"홍길동", u"0101234567", u"", u"0299998888"});
        tree.AddContact({u"alice", u"0105550000", u"021234", u""});
        EXPECT_EQ(nullptr, tree.AddContact({u"", u"1", u"", u""}));
        EXPECT_TRUE(tree.DoSaveToFileBTPhonebook(XxBluetoothTree::PhonebookPath(root)));
    }
    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    // An empty root makes the phonebook load fail.
    EXPECT_FALSE(tree.DoLoadPhonebookData(IxString()));
    ASSERT_TRUE(tree.DoLoadPhonebookData(root));
    EXPECT_EQ((std::vector<std::u16string>{u"alice", u"홍길동"}), Names(tree.Phonebook()));
    // The contact's children are its three numbers in their given order, with the empty one kept
    // in place.
    EXPECT_EQ((std::vector<std::u16string>{u"0101234567", u"", u"0299998888"}), Names(tree.Phonebook()->LastChild()));
    // Loaded once: a second load adds nothing.
    ASSERT_TRUE(tree.DoLoadPhonebookData(root));
    EXPECT_EQ(2, tree.Phonebook()->GetChildCount());
}

TEST(CDataNode, ChildrenAndCounts)
{
    // A node with no children ever added reports a total count of -1. After RemoveAllChildren it
    // reports 0.
    CDataNode root(1, u"root");
    EXPECT_EQ(-1, root.GetTotalCount());
    // Children are created with new and handed to root. This test never deletes them.
    auto* b = new CDataNode(2, u"b");
    root.AddChild(b);
    root.AddChildFront(new CDataNode(2, u"a"));
    // InsertChildBefore puts "ab" just ahead of b, giving a, ab, b, c. After b is removed, c moves
    // to index 2.
    root.InsertChildBefore(new CDataNode(2, u"ab"), b);
    root.AddChild(new CDataNode(2, u"c"));
    EXPECT_EQ(4, root.GetChildCount());
    EXPECT_EQ(4, root.GetTotalCount());
    EXPECT_EQ(&root, b->GetParent());
    EXPECT_EQ(std::u16string(u"ab"), root.ChildAt(1)->GetName().Text());
    root.RemoveChild(b);
    EXPECT_EQ(3, root.GetChildCount());
    EXPECT_EQ(3, root.GetTotalCount());
    EXPECT_EQ(std::u16string(u"c"), root.ChildAt(2)->GetName().Text());
    EXPECT_EQ(std::u16string(u"ab"), root.LastChild()->Previous()->GetName().Text());
    root.RemoveAllChildren();
    EXPECT_EQ(nullptr, root.FirstChild());
    EXPECT_EQ(0, root.GetTotalCount());
}

} // namespace

// The power goes at each sync of a save of each list in turn; the unit
// comes back with the list as it was or as saved, the saved one whenever
// the save had come to its end, and on either way a file system comes back.
TEST_F(BtDataTreeTest, APowerCutDuringEachListsSaveLeavesTheOldListOrTheNew)
{
    using Comeback = platform::PowerCutDisk::Comeback;
    const IxString card(u"\\Storage Card");
    struct Case {
        // The file name serves only as a trace label.
        const char* file;
        // Fills a freshly loaded tree with the list's first entry (and saves
        // it), or adds the second (the save under test).
        std::function<void(XxBluetoothTree&, bool second)> change;
        std::function<const CDataNode*(XxBluetoothTree&)> load;
    };
    // The device and call-list changes call no save of their own. Because the reload must see
    // "after", FindOrAddDevice and AddCall must save. The phonebook change saves explicitly.
    const Case cases[] = {
        {"BTDevice.reg",
         [](XxBluetoothTree& t, bool second) { t.FindOrAddDevice(second ? u"New" : u"Old", u"1 2 3 4 5 6"); },
         [](XxBluetoothTree& t) -> const CDataNode* { return t.DoLoadDatas() ? t.Devices() : nullptr; }},
        {"BTCallList.reg",
         [](XxBluetoothTree& t, bool second) { t.AddCall(BtNode::Dialled, second ? u"222" : u"111"); },
         [](XxBluetoothTree& t) -> const CDataNode* { return t.DoLoadDatas() ? t.CallList() : nullptr; }},
        {"PhonebookList.reg",
         [&card](XxBluetoothTree& t, bool second) {
             t.AddContact({second ? u"Lee" : u"Kim", u"010", u"", u""});
             t.DoSaveToFileBTPhonebook(XxBluetoothTree::PhonebookPath(card));
         },
         [&card](XxBluetoothTree& t) -> const CDataNode* {
             return t.DoLoadDatas() && t.DoLoadPhonebookData(card) ? t.Phonebook() : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::u16string> before, after;
        int cutsInside = 0;
        // The sync count rises from 1 until a save finishes without the cut firing. The bound of
        // 10 caps the search.
        for (int sync = 1; sync < 10; ++sync) {
            SCOPED_TRACE("power cut at sync " + std::to_string(sync));
            // Both folders are reset, so every cut starts from the same one-entry list.
            std::filesystem::remove_all(m_unit.Host("NAND/DATA"));
            std::filesystem::remove_all(m_unit.Host("Storage Card/PhoneBook"));
            std::filesystem::create_directories(m_unit.Host("NAND/DATA"));
            std::filesystem::create_directories(m_unit.Host("Storage Card/PhoneBook"));
            {
                // This tree's save runs before the PowerCutDisk exists, so it is never cut.
                XxBluetoothTree first;
                ASSERT_NE(c.load(first), nullptr);
                c.change(first, false);
            }
            // The cut covers both the NAND and Storage Card folders, since the phonebook is saved
            // to the card.
            platform::PowerCutDisk disk({m_unit.Host("NAND"), m_unit.Host("Storage Card")});
            disk.CutAtSync(sync);
            {
                XxBluetoothTree tree;
                const CDataNode* branch = c.load(tree);
                ASSERT_NE(branch, nullptr);
                before = Names(branch);
                c.change(tree, true);
                after = Names(branch);
            }
            // The change must alter the in-memory branch; otherwise the before-or-after check
            // below would prove nothing.
            ASSERT_NE(before, after);
            // inside is true when the armed sync was reached during this save.
            const bool inside = disk.IsCut();
            for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
                SCOPED_TRACE(comeback == Comeback::SyncedOnly ? "synced names only" : "names kept");
                // Both comeback modes are tried on the same cut. Each reload must find the old
                // list or the new one, never a mix or an empty branch.
                disk.PowerOn(comeback);
                XxBluetoothTree reloaded;
                const CDataNode* branch = c.load(reloaded);
                ASSERT_NE(branch, nullptr);
                const std::vector<std::u16string> got = Names(branch);
                EXPECT_TRUE(got == before || got == after);
                if (!inside) {
                    EXPECT_EQ(got, after) << "a save that came to its end was lost";
                }
            }
            // If the cut did not fire at this sync, the save has fewer syncs, so higher counts
            // cannot fire either.
            if (!inside)
                break;
            ++cutsInside;
        }
        EXPECT_EQ(cutsInside, 2); // the list's bytes, then its folder
    }
}
