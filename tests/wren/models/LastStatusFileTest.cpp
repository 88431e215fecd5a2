// Last-status record files: load, rejection (header, size), defaults, save,
// a failed save, and a power cut at every sync of a save.
#include "Source/models/LastStatusFile.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/io/PowerCut.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

constexpr const WCHAR* kPath = u"\\NAND\\DATA\\Wren_Test.reg";
constexpr DWORD kSize = 32;

Bytes Record(DWORD a, DWORD b, BYTE fill, DWORD size = kSize)
{
    Bytes r(size, fill);
    const DWORD header[4] = {16, 1, a, b};
    for (int w = 0; w < 4 && 4 * w + 4 <= static_cast<int>(size); ++w) {
        for (int i = 0; i < 4; ++i)
            r[4 * w + i] = static_cast<BYTE>(header[w] >> (8 * i));
    }
    return r;
}

// A record whose default payload is not zero, as the models' records have.
class PatternRecord : public LastStatusFile {
public:
    PatternRecord() : LastStatusFile(kSize) {}

protected:
    void DefaultPayload(BYTE* payload, DWORD size) override { std::memset(payload, 0x5D, size); }
};

class LastStatusFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
    }
    std::string Host(const char* name = "Wren_Test.reg") const { return unit.Host(std::string("NAND/DATA/") + name); }
    void Put(const Bytes& bytes, const char* name = "Wren_Test.reg") const
    {
        std::ofstream file(Host(name), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Get(const char* name = "Wren_Test.reg") const
    {
        std::ifstream file(Host(name), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    static Bytes Buffer(const LastStatusFile& r) { return Bytes(r.GetRecord(), r.GetRecord() + r.GetRecordSize()); }

    TempUnit unit{"wren-records"};
};

TEST_F(LastStatusFileTest, OnlyARecordOfItsSizeAndHeaderIsTaken)
{
    const Bytes good = Record(0, 8, 0x11);
    Bytes badVersion = good;
    badVersion[4] = 2;
    Bytes badHeaderSize = good;
    badHeaderSize[0] = 20;
    Bytes longer = good;
    longer.push_back(0);
    struct Case {
        const char* name;
        bool present;
        Bytes file;
        BOOL taken;
    } cases[] = {
        {"good", true, good, TRUE},
        {"missing", false, {}, FALSE},
        {"empty", true, {}, FALSE},
        {"one byte short", true, Bytes(good.begin(), good.end() - 1), FALSE},
        {"one byte long", true, longer, FALSE},
        {"other header words", true, Record(1, 8, 0x11), FALSE},
        {"other second word", true, Record(0, 9, 0x11), FALSE},
        {"other version", true, badVersion, FALSE},
        {"other header size", true, badHeaderSize, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Host());
        if (c.present)
            Put(c.file);
        PatternRecord record;
        EXPECT_EQ(record.Load(kPath, 0, 8), c.taken);
        EXPECT_EQ(Buffer(record), c.taken ? good : Record(0, 8, 0x5D));
        // The file on disk is not touched by a rejection.
        EXPECT_EQ(std::filesystem::exists(Host()), c.present);
        if (c.present) {
            EXPECT_EQ(Get(), c.file);
        }
        // The next save replaces it whole.
        record.GetPayload()[0] = 0x42;
        ASSERT_TRUE(record.Save());
        EXPECT_EQ(Get(), Buffer(record));
        EXPECT_FALSE(std::filesystem::exists(Host("Wren_Test.reg.tmp")));
        PatternRecord again;
        EXPECT_TRUE(again.Load(kPath, 0, 8));
        EXPECT_EQ(again.GetPayload()[0], 0x42);
    }
}

TEST_F(LastStatusFileTest, SaveWithoutALoadedBufferOrFolderFails)
{
    LastStatusFile unloaded(kSize);
    EXPECT_FALSE(unloaded.Save());
    LastStatusFile record(kSize);
    EXPECT_FALSE(record.Load(u"\\NAND\\NOFOLDER\\Wren_Test.reg", 0, 8));
    EXPECT_EQ(Buffer(record), Record(0, 8, 0));
    EXPECT_FALSE(record.Save()); // the folder is missing: nothing is created
    LastStatusFile tiny(8);
    EXPECT_FALSE(tiny.Load(kPath, 0, 8));
    EXPECT_EQ(tiny.GetRecord(), nullptr);
}

// A power cut before each sync of a save, and right after it, on a disk
// that keeps only what was synced (names too, or not): the unit finds the
// old record or the new one, the new one whenever the save had said it was
// done, and from then on the same one.
TEST_F(LastStatusFileTest, APowerCutAtAnySyncOfASaveLeavesTheOldOrTheNewRecord)
{
    using Comeback = platform::PowerCutDisk::Comeback;
    const Bytes before = Record(0, 8, 0x01);
    const Bytes after = Record(0, 8, 0x02);
    bool sawOld = false, sawNew = false;
    int cutsInside = 0;
    for (int sync = 1; sync < 10; ++sync) {
        SCOPED_TRACE(modeltest::Say("power cut at sync ", sync));
        std::filesystem::remove(Host("Wren_Test.reg.tmp"));
        Put(before);
        platform::PowerCutDisk disk({unit.Host("NAND")});
        disk.CutAtSync(sync);
        BOOL saved = FALSE;
        {
            PatternRecord record;
            ASSERT_TRUE(record.Load(kPath, 0, 8));
            std::memset(record.GetPayload(), 0x02, record.GetPayloadSize());
            saved = record.Save();
        }
        const bool inside = disk.IsCut();
        EXPECT_EQ(saved, !inside);
        for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
            SCOPED_TRACE(comeback == Comeback::SyncedOnly ? "synced names only" : "names kept");
            disk.PowerOn(comeback);
            // The unit starts again.
            PatternRecord reloaded;
            EXPECT_TRUE(reloaded.Load(kPath, 0, 8));
            const Bytes got = Buffer(reloaded);
            EXPECT_TRUE(got == before || got == after);
            if (saved) {
                EXPECT_EQ(got, after) << "a save that said it was done was lost";
            }
            sawOld |= got == before;
            sawNew |= got == after;
            // And the record is the one in place from then on.
            PatternRecord third;
            EXPECT_TRUE(third.Load(kPath, 0, 8));
            EXPECT_EQ(Buffer(third), got);
        }
        if (!inside)
            break;
        ++cutsInside;
    }
    EXPECT_EQ(cutsInside, 2); // the record's bytes, then its folder
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

TEST_F(LastStatusFileTest, AFailedSaveKeepsTheOldRecordAndTheNextSaveTriesAgain)
{
    const Bytes old = Record(0, 8, 0x33);
    Put(old);
    PatternRecord record;
    ASSERT_TRUE(record.Load(kPath, 0, 8));
    record.GetPayload()[3] = 0x44;
    // Something the writer cannot replace holds the temporary name.
    std::filesystem::create_directories(Host("Wren_Test.reg.tmp") + "/in");
    EXPECT_FALSE(record.Save());
    EXPECT_EQ(Get(), old);
    // The buffer keeps the change; the next save puts it down.
    std::filesystem::remove_all(Host("Wren_Test.reg.tmp"));
    EXPECT_TRUE(record.Save());
    EXPECT_EQ(Get()[16 + 3], 0x44);
    EXPECT_FALSE(std::filesystem::exists(Host("Wren_Test.reg.tmp")));
}

TEST_F(LastStatusFileTest, ACompleteTemporaryRecordIsTakenWhenTheRecordIsGone)
{
    // The cut fell between removing the old record and the rename.
    const Bytes fresh = Record(0, 8, 0x77);
    Put(fresh, "Wren_Test.reg.tmp");
    PatternRecord record;
    EXPECT_TRUE(record.Load(kPath, 0, 8));
    EXPECT_EQ(Buffer(record), fresh);
    EXPECT_EQ(Get(), fresh);
    EXPECT_FALSE(std::filesystem::exists(Host("Wren_Test.reg.tmp")));
    // A torn one is not.
    Put(Bytes(fresh.begin(), fresh.begin() + 20), "Wren_Test.reg.tmp");
    std::filesystem::remove(Host());
    PatternRecord torn;
    EXPECT_FALSE(torn.Load(kPath, 0, 8));
    EXPECT_EQ(Buffer(torn), Record(0, 8, 0x5D));
}

} // namespace
