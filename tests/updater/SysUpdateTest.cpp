/*
 * Tests CSysUpdate's writes to a simulated flash store with a small layout: the OS image into the
 * page area, the boot loader, the boot logo into region 0 and the backup image into region 1. The
 * OS and boot loader steps record progress both as log lines, read back by Steps, and in one byte
 * of a progress sector in region 0, read by ProgressStep. MakeOsImage builds random images whose
 * header words carry valid CRCs. Tests corrupt a byte, a read-back, a write or the power to see
 * what is refused, retried and left on the flash. A writer must OpenDisk before writing and Close
 * afterwards, as RunOsStep does for each OS run.
 */
#include "updater/SysUpdate.h"

#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "sim/media/FlashStore.h"
#include "tests/updater/FirmwareFixture.h"
#include "tests/updater/OsCrc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace updatertest;
using Area = sim::CFlashStore::Area;

namespace {

// One page of the OS area: 0x20000 bytes, which is 128 KiB or 256 sectors of 512 bytes.
constexpr std::size_t kPage = 0x20000;

// Stores the value little-endian at byte 4 × word; word 6, for example, is bytes 24 to 27.
void PutWord(std::vector<std::uint8_t>& image, std::size_t word, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        image[4 * word + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

// An OS image of size bytes whose header CRCs hold.
std::vector<std::uint8_t> MakeOsImage(std::size_t size, unsigned seed)
{
    // Word 6 is set before word 4, so the CRC over the first 0x8000 words, 128 KiB, is taken over
    // an image that already holds the whole-image CRC.
    std::vector<std::uint8_t> image = RandomBytes(size, seed);
    PutWord(image, 6, OsCrc(image, size / 4, true));
    PutWord(image, 4, OsCrc(image, 0x8000, false));
    return image;
}

class SysUpdateTest : public FirmwareTest {
protected:
    SysUpdateTest() : m_store(sim::CFlashStore::Install(SmallLayout())) {}
    ~SysUpdateTest() override { sim::CFlashStore::Uninstall(); }

    // Eight sectors come ahead of the 16 OS pages in the page area; the first OS test checks that
    // the image starts at sector 8 and that sector 7 is left alone.
    static sim::FlashLayout SmallLayout()
    {
        sim::FlashLayout layout;
        layout.bootSectors = 256;
        layout.pageSectors = 8 + 16 * 256; // 16 pages of the OS image
        layout.region0Sectors = 4096;
        layout.region1Sectors = 16 * 256;
        return layout;
    }

    // The steps written to the update progress sector, in order.
    static std::vector<int> Steps(const platform::DebugCapture& log)
    {
        // 19 is the length of the prefix, WriteOsUpdateInfo followed by a space and a quote; stoi
        // reads the step number after it.
        std::vector<int> steps;
        for (const std::string& line : log.Lines())
            if (line.rfind("WriteOsUpdateInfo \"", 0) == 0)
                steps.push_back(std::stoi(line.substr(19)));
        return steps;
    }
    // The step byte of the progress sector, read straight from the flash.
    int ProgressStep(const sim::CFlashStore& store) const
    {
        return store.ReadArea(Area::Region0, updater::kProgressSector, 1).at(updater::kProgressStepByte);
    }
    std::vector<std::uint8_t> OsArea(const sim::CFlashStore& store, std::size_t bytes) const
    {
        // Rounds up to whole sectors, so 1000 bytes reads 2 sectors, then trims to the byte count
        // asked for.
        std::vector<std::uint8_t> area
            = store.ReadArea(Area::Pages, updater::kOsFirstSector, static_cast<DWORD>((bytes + 511) / 512));
        area.resize(bytes);
        return area;
    }
    // A new writer for each run, opened and closed around UpdateNKBin, so no run starts with state
    // left by the last one.
    BOOL RunOsStep()
    {
        CSysUpdate writer;
        EXPECT_TRUE(writer.OpenDisk());
        const BOOL ok = writer.UpdateNKBin();
        writer.Close();
        return ok;
    }

    std::shared_ptr<sim::CFlashStore> m_store;
};

TEST_F(SysUpdateTest, OsImageIsWrittenVerifiedAndMarkedDoneWithoutStaleBytesAfterIt)
{
    // Three and a bit pages; the page area holds older bytes everywhere.
    const std::vector<std::uint8_t> image = MakeOsImage(3 * kPage + 1000, 1);
    WriteFile("_MAKE_TEMP_/_NK_.NB0.APZ", image);
    // Fills the eight leading sectors and four pages with 0xEE, so stale bytes show wherever the
    // writer leaves them.
    ASSERT_TRUE(m_store->WriteArea(Area::Pages, 0, std::vector<std::uint8_t>(8 * 512 + 4 * kPage, 0xEE)));

    platform::DebugCapture log;
    EXPECT_TRUE(RunOsStep());
    // Steps 3 to 6 are each written once, and 6 stays in the progress byte.
    EXPECT_EQ(std::vector<int>({3, 4, 5, 6}), Steps(log));
    EXPECT_EQ(6, ProgressStep(*m_store));
    EXPECT_TRUE(log.Contains("Kernel ReadOsimage_Compare Success..."));
    EXPECT_TRUE(log.Contains("CSysUpdate::UpdateNKBin OK.\r\n"));

    const std::vector<std::uint8_t> pages = m_store->ReadArea(Area::Pages, 8, 4 * 256);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), pages.begin()));
    // The fourth page holds 1000 image bytes and then zeros to its end.
    EXPECT_TRUE(std::all_of(pages.begin() + static_cast<std::ptrdiff_t>(image.size()), pages.end(),
                            [](std::uint8_t byte) { return byte == 0; }));
    // Sectors before the image are not the writer's.
    EXPECT_EQ(0xEE, m_store->ReadArea(Area::Pages, 7, 1).at(0));
}

TEST_F(SysUpdateTest, ImagesShorterThanTheFirstCheckAreCoveredAndTooShortOnesRefused)
{
    // 1000 and 28 bytes are both under the first 128 KiB check; 28 is the shortest image that
    // still holds all of word 6.
    for (const std::size_t size : {std::size_t(1000), std::size_t(28)}) {
        WriteFile("_MAKE_TEMP_/_NK_.NB0.APZ", MakeOsImage(size, 2));
        EXPECT_TRUE(RunOsStep()) << size;
        EXPECT_EQ(MakeOsImage(size, 2), OsArea(*m_store, size)) << size;
    }
    // No header: an empty file, or one without word 6.
    for (const std::size_t size : {std::size_t(0), std::size_t(27)}) {
        WriteFile("_MAKE_TEMP_/_NK_.NB0.APZ", std::vector<std::uint8_t>(size, 0));
        platform::DebugCapture log;
        EXPECT_FALSE(RunOsStep()) << size;
        // A refused image gets no further than step 3.
        EXPECT_EQ(std::vector<int>({3}), Steps(log)) << size;
    }
}

TEST_F(SysUpdateTest, ReadBackFailuresArePassesAndOnlyAVerifiedImageIsReportedGood)
{
    const std::vector<std::uint8_t> image = MakeOsImage(kPage + 512, 3);
    WriteFile("_MAKE_TEMP_/_NK_.NB0.APZ", image);
    struct Case {
        int corruptReads;
        bool ok;
        std::vector<int> steps;
    };
    // Each corrupt read-back adds one more pass and one more step 5 write; two are survived, and a
    // third fails the step.
    for (const Case& c :
         {Case{1, true, {3, 4, 5, 5, 6}}, Case{2, true, {3, 4, 5, 5, 5, 6}}, Case{3, false, {3, 4, 5, 5, 5}}}) {
        m_store->CorruptNextReads(c.corruptReads);
        platform::DebugCapture log;
        const std::uint64_t start = m_clock.Now();
        EXPECT_EQ(c.ok, RunOsStep() != FALSE) << c.corruptReads;
        EXPECT_EQ(c.steps, Steps(log)) << c.corruptReads;
        EXPECT_EQ(c.corruptReads, CountLines(log, "Kernel ReadOsimage_Compare Fail... "));
        EXPECT_EQ(c.corruptReads, CountLines(log, "Recompare CRC Check Failed ...  "));
        // Each failed compare costs 1000 on the clock.
        EXPECT_EQ(1000u * c.corruptReads, m_clock.Now() - start);
        // The flash never says done for an image that was not read back.
        EXPECT_EQ(c.ok ? 6 : 5, ProgressStep(*m_store)) << c.corruptReads;
    }
}

TEST_F(SysUpdateTest, AFailedPageWriteEndsThePassAndTheNextPassWritesAgain)
{
    const std::vector<std::uint8_t> image = MakeOsImage(2 * kPage, 4);
    WriteFile("_MAKE_TEMP_/_NK_.NB0.APZ", image);
    // Fails the first page write, which the log shows at page address 8; the next pass writes the
    // whole image again.
    m_store->FailNext(static_cast<DWORD>(RawDiskIoctl::PageWrite), ERROR_WRITE_FAULT);
    platform::DebugCapture log;
    EXPECT_TRUE(RunOsStep());
    EXPECT_TRUE(log.Contains("Nand_HDWritePage Error : pageaddr:8, buf:"));
    EXPECT_EQ(std::vector<int>({3, 4, 5, 5, 6}), Steps(log));
    EXPECT_EQ(image, OsArea(*m_store, image.size()));
}

TEST_F(SysUpdateTest, AnImageWhoseCrcsDoNotHoldIsNeverWritten)
{
    struct Case {
        std::size_t byte;
        const char* logged;
        const char* notLogged;
    };
    // Word 4 is checked first; a change past 128 KiB only breaks the CRC
    // over the whole image.
    for (const Case& c : {Case{16, "VerifyROMFile 128kbyte CRC Error \n", "Second CRC Check"},
                          Case{100, "VerifyROMFile 128kbyte CRC Error \n", "Second CRC Check"},
                          Case{kPage + 7, "VerifyROMFile FULL OS IMAGE CRC Error \n", "128kbyte"}}) {
        std::vector<std::uint8_t> image = MakeOsImage(2 * kPage, 5);
        // Flips one bit: byte 16 lies in word 4 itself, byte 100 lies inside the first 128 KiB,
        // and kPage + 7 lies past it.
        image[c.byte] ^= 1;
        WriteFile("_MAKE_TEMP_/_NK_.NB0.APZ", image);
        const std::uint64_t written = m_store->BytesWritten();
        platform::DebugCapture log;
        EXPECT_FALSE(RunOsStep());
        EXPECT_TRUE(log.Contains(c.logged)) << c.byte;
        EXPECT_FALSE(log.Contains(c.notLogged)) << c.byte;
        EXPECT_EQ(std::vector<int>({3}), Steps(log));
        // Only the step 3 write of the progress sector lands; no page of the image is written.
        EXPECT_EQ(512u, m_store->BytesWritten() - written) << "only the progress sector";
    }
}

// What a power cut leaves on the flash, as the boot loader would judge it.
enum class FlashVerdict { OldIntact, NewGood, RecoveryNeeded, Broken };

TEST_F(SysUpdateTest, APowerCutAtAnyWriteOfTheOsStepLeavesAFlashThatTellsTheTruth)
{
    const std::size_t size = 3 * kPage;
    const std::vector<std::uint8_t> oldImage = MakeOsImage(size, 6);
    const std::vector<std::uint8_t> newImage = MakeOsImage(size, 7);
    WriteFile("_MAKE_TEMP_/_NK_.NB0.APZ", newImage);

    // The writes of the step, in bytes: steps 3 and 4, three pages, step 5,
    // step 6. A cut at each boundary and half-way through each write.
    std::vector<std::uint64_t> writes = {512, 512, kPage, kPage, kPage, 512, 512};
    std::vector<std::uint64_t> cuts;
    std::uint64_t at = 0;
    for (std::uint64_t write : writes) {
        // For each write there are three cuts: before it begins, half-way through, and one byte
        // short of its end.
        cuts.push_back(at);
        cuts.push_back(at + write / 2);
        cuts.push_back(at + write - 1);
        at += write;
    }
    cuts.push_back(at); // every write landed

    std::set<FlashVerdict> seen;
    for (const std::uint64_t cut : cuts) {
        std::vector<std::uint8_t> done(512, 0);
        done[updater::kProgressStepByte] = 6;
        // Each cut starts from the old image marked done with step 6.
        ASSERT_TRUE(m_store->WriteArea(Area::Pages, updater::kOsFirstSector, oldImage));
        ASSERT_TRUE(m_store->WriteArea(Area::Region0, updater::kProgressSector, done));
        m_store->CutPowerAfter(cut);
        const bool reported = RunOsStep() != FALSE;
        // Power is lost for every cut below the total number of bytes the step writes; the last
        // cut lets every write land.
        EXPECT_EQ(cut < at, m_store->PoweredOff()) << cut;

        // Power back: a new store finds what reached the flash file.
        sim::CFlashStore after;
        const int step = ProgressStep(after);
        const std::vector<std::uint8_t> os = OsArea(after, size);
        FlashVerdict verdict = FlashVerdict::Broken;
        // Steps 3 to 5 mean the boot loader must recover. Otherwise the old image must be intact,
        // or the new one must be there with step 6; anything else is Broken.
        if (step >= 3 && step <= 5)
            verdict = FlashVerdict::RecoveryNeeded;
        else if (os == oldImage)
            verdict = FlashVerdict::OldIntact;
        else if (os == newImage && step == 6)
            verdict = FlashVerdict::NewGood;
        EXPECT_NE(FlashVerdict::Broken, verdict) << "cut after " << cut << " step " << step;
        // A run that reports success must have left the new image marked done.
        if (reported) {
            EXPECT_EQ(FlashVerdict::NewGood, verdict) << cut;
        }
        seen.insert(verdict);
        // Restores power for the next cut.
        m_store->PowerOn();
    }
    // All three verdicts other than Broken occur somewhere over the cuts.
    EXPECT_EQ(std::set<FlashVerdict>({FlashVerdict::OldIntact, FlashVerdict::NewGood, FlashVerdict::RecoveryNeeded}),
              seen);
}

TEST_F(SysUpdateTest, BootLoaderIsWrittenByTheDriverAndMarkedDoneOnlyWhenTaken)
{
    // 70000 bytes; a good run writes steps 1 and 2, and the store's boot loader then matches the
    // file.
    const std::vector<std::uint8_t> loader = RandomBytes(70000, 8);
    WriteFile("_MAKE_TEMP_/_BOOT_.NB0", loader);
    {
        platform::DebugCapture log;
        CSysUpdate writer;
        ASSERT_TRUE(writer.OpenDisk());
        EXPECT_TRUE(writer.UpdateEboot());
        EXPECT_EQ(std::vector<int>({1, 2}), Steps(log));
        EXPECT_TRUE(log.Contains("CSysUpdate::UpdateEboot OK.\r\n"));
        EXPECT_EQ(loader, m_store->BootLoader());
    }
    // With no boot loader file, only step 1 is written and it stays in the progress byte.
    std::filesystem::remove(m_unit.Host("_MAKE_TEMP_/_BOOT_.NB0"));
    platform::DebugCapture log;
    CSysUpdate writer;
    ASSERT_TRUE(writer.OpenDisk());
    EXPECT_FALSE(writer.UpdateEboot());
    EXPECT_EQ(std::vector<int>({1}), Steps(log));
    EXPECT_TRUE(log.Contains("CSysUpdate::UpdateEboot FAIL.\r\n"));
    EXPECT_EQ(1, ProgressStep(*m_store));
}

TEST_F(SysUpdateTest, LogoGoesInWholeChunksPaddedWithZerosAndNeverReachesTheProgressSector)
{
    // 4097 bytes need two chunks of 4096, the second padded with zeros.
    const std::vector<std::uint8_t> logo = RandomBytes(4097, 9);
    WriteFile("_MAKE_TEMP_/_LOGO_1.ROM", logo);
    // 0xEE over 32 sectors of region 0 shows where the logo write stops: sector 16 keeps its 0xEE.
    ASSERT_TRUE(m_store->WriteArea(Area::Region0, 0, std::vector<std::uint8_t>(32 * 512, 0xEE)));
    CSysUpdate writer;
    ASSERT_TRUE(writer.OpenDisk());
    EXPECT_TRUE(writer.UpdateBootLogo());
    const std::vector<std::uint8_t> region = m_store->ReadArea(Area::Region0, 0, 17);
    EXPECT_TRUE(std::equal(logo.begin(), logo.end(), region.begin()));
    EXPECT_TRUE(std::all_of(region.begin() + 4097, region.begin() + 8192, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(0xEE, region[16 * 512]) << "two chunks of 8 sectors";

    // The logo goes in whole chunks: 387 of them end before the progress
    // sector; a logo that needs one more is refused before anything is
    // written, and the progress sector keeps its step.
    std::vector<std::uint8_t> progress(512, 0);
    progress[updater::kProgressStepByte] = 6;
    ASSERT_TRUE(m_store->WriteArea(Area::Region0, updater::kProgressSector, progress));
    // Exactly 387 chunks, then one byte more.
    for (const std::size_t size : {std::size_t(387 * 4096), std::size_t(387 * 4096 + 1)}) {
        WriteFile("_MAKE_TEMP_/_LOGO_1.ROM", std::vector<std::uint8_t>(size, 0x11));
        const std::uint64_t written = m_store->BytesWritten();
        EXPECT_EQ(size == 387 * 4096, writer.UpdateBootLogo() != FALSE) << size;
        // An accepted logo made of whole chunks writes exactly its size; a refused one writes
        // nothing.
        EXPECT_EQ(size == 387 * 4096 ? size : 0, m_store->BytesWritten() - written);
        EXPECT_EQ(6, ProgressStep(*m_store));
    }
}

TEST_F(SysUpdateTest, BackupImageGoesToRegionOneAndAFailedChunkFailsTheStep)
{
    // kPage + 3 = 131075 bytes, or two pages, the second of them mostly zero padding.
    const std::vector<std::uint8_t> backup = RandomBytes(kPage + 3, 10);
    WriteFile("HDD/nk_backup.rom", backup);
    CSysUpdate writer;
    ASSERT_TRUE(writer.OpenDisk());
    // A writer that is already open refuses a second OpenDisk.
    EXPECT_FALSE(writer.OpenDisk()) << "already open";
    {
        platform::DebugCapture log;
        EXPECT_TRUE(writer.UpdateNKBackUp());
        EXPECT_TRUE(log.Contains("SaveBackupProgram  FileSize:131075 PageCount:2 (1 3)  \r\n"));
        EXPECT_TRUE(log.Contains("CSysUpdate::UpdateNKBackUp OK.\r\n"));
    }
    // 512 sectors are the two pages written.
    std::vector<std::uint8_t> region = m_store->ReadArea(Area::Region1, 0, 512);
    EXPECT_TRUE(std::equal(backup.begin(), backup.end(), region.begin()));
    EXPECT_TRUE(std::all_of(region.begin() + kPage + 3, region.end(), [](std::uint8_t b) { return b == 0; }));

    // The first region write fails; the log names page address 0 and the step fails.
    m_store->FailNext(static_cast<DWORD>(RawDiskIoctl::RegionWrite), ERROR_WRITE_FAULT);
    platform::DebugCapture log;
    EXPECT_FALSE(writer.UpdateNKBackUp());
    EXPECT_TRUE(log.Contains("Nand_HDWritePage Error : pageaddr:0, buf:"));
    EXPECT_TRUE(log.Contains("CSysUpdate::UpdateNKBackUp FAIL.\r\n"));
    // Close succeeds and leaves no store handle open.
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(0, m_store->OpenHandles());
}

} // namespace
