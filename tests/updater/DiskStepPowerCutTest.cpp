// The update's disk step (keep the user's data on the medium, format the
// NAND store, put the data back) on a disk that keeps only what was synced:
// the power goes before each sync of the step and once after it, and the
// disk comes back with the synced names only, or with every name and the
// synced bytes. The user's data is always either in "\NAND\DATA" or in a
// sound copy on the medium, and the next run of the step brings it back.
// A medium that acknowledges writes it never keeps is found out before the
// store is formatted.
#include "tests/updater/UpdateSequenceFixture.h"

#include "platform/io/PowerCut.h"
#include "updater/DataBackup.h"
#include "updater/FileHelpers.h"

using namespace updatertest;

namespace {

using Comeback = platform::PowerCutDisk::Comeback;

// One run of the disk step; true when it went through.
bool DiskStep()
{
    CDataBackup backup;
    return backup.Save() && FormatNandDisk() == kFormatDone && backup.Restore();
}

TEST_F(UpdateSequenceTest, APowerCutAtAnyPointOfTheDiskStepNeverLosesTheUserData)
{
    // The unit's pictures go with the format as any other file of the
    // store, and no sync of the step is theirs: left out, each cut point
    // copies, watches and puts back the old system and the user's data
    // alone instead of the whole picture set.
    fs::remove_all(m_unit.Host("NAND/Wren/Images"));
    const std::string start = m_unit.Root() + "-start";
    fs::remove_all(start);
    fs::create_directories(start);
    for (const char* folder : {"NAND", "HDD"})
        fs::copy(m_unit.Host(folder), start + "/" + folder, fs::copy_options::recursive);
    int cutsInside = 0;
    for (int sync = 1; sync < 200; ++sync) {
        SCOPED_TRACE("power cut at sync " + std::to_string(sync));
        for (const char* folder : {"NAND", "HDD"}) {
            fs::remove_all(m_unit.Host(folder));
            fs::copy(start + "/" + folder, m_unit.Host(folder), fs::copy_options::recursive);
        }
        platform::PowerCutDisk disk({m_unit.Host("NAND"), m_unit.Host("HDD")});
        disk.CutAtSync(sync);
        const bool done = DiskStep();
        const bool inside = disk.IsCut();
        EXPECT_EQ(done, !inside);
        for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
            SCOPED_TRACE(comeback == Comeback::SyncedOnly ? "synced names only" : "names kept");
            disk.PowerOn(comeback);
            if (!inside) {
                // The step had ended: its data outlives the cut.
                EXPECT_TRUE(UserDataIntact());
                EXPECT_FALSE(Exists("HDD/_DATA_SAVE_.OK"));
            } else {
                EXPECT_TRUE(UserDataIntact() || CDataBackup().IsSaved());
            }
            // The recovery runs the step again.
            EXPECT_TRUE(DiskStep());
            EXPECT_TRUE(UserDataIntact());
        }
        if (!inside)
            break;
        ++cutsInside;
    }
    // Every file of the copy, its folders, the record, the data put back.
    EXPECT_GT(cutsInside, 10);
    fs::remove_all(start);
}

TEST_F(UpdateSequenceTest, ACopyTheMediumDidNotKeepIsFoundOutBeforeTheFormat)
{
    platform::PowerCutDisk disk({m_unit.Host("NAND"), m_unit.Host("HDD")});
    disk.LoseWritesUnder(m_unit.Host("HDD/_DATA_SAVE_"));
    CDataBackup backup;
    EXPECT_FALSE(backup.Save());
    EXPECT_FALSE(Exists("HDD/_DATA_SAVE_.OK"));
    EXPECT_EQ(0, m_store->FormatCount());
    EXPECT_TRUE(UserDataIntact());
}

} // namespace

// The new program that the update unpacks onto the NAND store is on the
// medium before the update says it is done: a power cut right after a whole
// update leaves the new system, never an empty program behind a kept flag.
TEST_F(UpdateSequenceTest, TheUnpackedSystemOutlivesAPowerCutAfterTheUpdate)
{
    BuildPackage(Parts());
    const std::string start = m_unit.Root() + "-start";
    fs::remove_all(start);
    fs::create_directories(start);
    for (const char* folder : {"NAND", "HDD", "board"})
        fs::copy(m_unit.Host(folder), start + "/" + folder, fs::copy_options::recursive);
    for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
        SCOPED_TRACE(comeback == Comeback::SyncedOnly ? "synced names only" : "names kept");
        UninstallPeers();
        for (const char* folder : {"NAND", "HDD", "board"}) {
            fs::remove_all(m_unit.Host(folder));
            fs::copy(start + "/" + folder, m_unit.Host(folder), fs::copy_options::recursive);
        }
        InstallPeers();
        platform::PowerCutDisk disk({m_unit.Host("NAND"), m_unit.Host("HDD")});
        ASSERT_TRUE(Run());
        disk.CutNow();
        disk.PowerOn(comeback);
        EXPECT_TRUE(Exists("NAND/WrenRecovery.flg"));
        EXPECT_EQ(NewProgram(), ReadHostFile(m_unit.Host("NAND/Wren/Wren.exe")));
        EXPECT_TRUE(UserDataIntact());
    }
    fs::remove_all(start);
}
