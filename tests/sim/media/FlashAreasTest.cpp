/*
 * Tests a simulated flash store driven through the DSK1: raw-disk device. The fixture installs the
 * store with a fixed area layout, opens the device, and turns each write or read into an encoded
 * request record passed to DeviceIoControl. The tests check that writes stay inside their area and
 * region and that the store's file keeps contents and layout for a later store. They also check
 * that a power cut lands a write only in part and refuses calls until power returns, that
 * corrupted reads leave the flash unchanged, and that the boot loader is loaded from a file under
 * the unit.
 */
#include "sim/media/FlashStore.h"

#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Area = sim::CFlashStore::Area;

class FlashAreasTest : public ::testing::Test {
protected:
    // The store is installed before DSK1: is opened; while it is powered off the same open returns
    // INVALID_HANDLE_VALUE.
    FlashAreasTest() : m_store(sim::CFlashStore::Install(Layout()))
    {
        m_disk = CreateFileW(u"DSK1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, m_disk);
    }
    ~FlashAreasTest() override
    {
        CloseHandle(m_disk);
        sim::CFlashStore::Uninstall();
    }
    // Sizes are in 512-byte sectors, so the page area holds sectors 0 to 63, region 0 holds 0 to
    // 15 and region 1 holds 0 to 31.
    static sim::FlashLayout Layout()
    {
        sim::FlashLayout layout;
        layout.bootSectors = 8;
        layout.pageSectors = 64;
        layout.region0Sectors = 16;
        layout.region1Sectors = 32;
        return layout;
    }

    // Only a region write is encoded as a region record with its own length; every other code goes
    // as a sector request. No output buffer is passed.
    BOOL Write(RawDiskIoctl code, DWORD region, DWORD start, DWORD count, BYTE* buffer)
    {
        BYTE record[kRegionRequestBytes];
        const RawDiskRequest request{region, start, count, buffer};
        if (code == RawDiskIoctl::RegionWrite)
            platform::EncodeRegionRequest(request, record);
        else
            platform::EncodeSectorRequest(request, record);
        DWORD returned = 0;
        return DeviceIoControl(m_disk, static_cast<DWORD>(code), record,
                               code == RawDiskIoctl::RegionWrite ? kRegionRequestBytes : kSectorRequestBytes, nullptr,
                               0, &returned, nullptr);
    }
    // The record goes in the output slot with no input, and it always names region 0.
    BOOL Read(DWORD start, DWORD count, BYTE* buffer)
    {
        BYTE record[kSectorRequestBytes];
        platform::EncodeSectorRequest({0, start, count, buffer}, record);
        DWORD returned = 0;
        return DeviceIoControl(m_disk, static_cast<DWORD>(RawDiskIoctl::ImageRead), nullptr, 0, record, sizeof(record),
                               &returned, nullptr);
    }

    // Declared first, so it is built before the store is installed and outlives the destructor
    // body.
    TempUnit m_unit;
    std::shared_ptr<sim::CFlashStore> m_store;
    HANDLE m_disk = INVALID_HANDLE_VALUE;
};

TEST_F(FlashAreasTest, AreasAreSeparateBoundedAndOutlastTheStore)
{
    std::vector<BYTE> pages(2 * 512, 0x11);
    std::vector<BYTE> region0(512, 0x22);
    std::vector<BYTE> region1(512, 0x33);
    // Sectors 62 and 63 end exactly at the page area's 64 sectors; starting at 63 with two would
    // reach 64 and is refused.
    EXPECT_TRUE(Write(RawDiskIoctl::PageWrite, 0, 62, 2, pages.data()));
    EXPECT_TRUE(Write(RawDiskIoctl::RegionWrite, 0, 15, 1, region0.data()));
    EXPECT_TRUE(Write(RawDiskIoctl::RegionWrite, 1, 0, 1, region1.data()));
    // Past an area, another region, no sectors, no buffer.
    EXPECT_FALSE(Write(RawDiskIoctl::PageWrite, 0, 63, 2, pages.data()));
    EXPECT_EQ(ERROR_SECTOR_NOT_FOUND, GetLastError());
    EXPECT_FALSE(Write(RawDiskIoctl::RegionWrite, 0, 16, 1, region0.data()));
    EXPECT_FALSE(Write(RawDiskIoctl::RegionWrite, 2, 0, 1, region0.data()));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_FALSE(Write(RawDiskIoctl::PageWrite, 0, 0, 0, pages.data()));
    EXPECT_FALSE(Write(RawDiskIoctl::PageWrite, 0, 0, 1, nullptr));
    // Four sectors are counted: two pages and one sector in each region. Refused writes add
    // nothing.
    EXPECT_EQ(4u * 512, m_store->BytesWritten());

    std::vector<BYTE> back(2 * 512);
    EXPECT_TRUE(Read(62, 2, back.data()));
    EXPECT_EQ(pages, back);
    EXPECT_FALSE(Read(63, 2, back.data()));

    // A new store on the same root, with other sizes asked, finds the file's.
    CloseHandle(m_disk);
    m_disk = INVALID_HANDLE_VALUE;
    ASSERT_TRUE(std::filesystem::exists(sim::CFlashStore::FlashFilePath()));
    // Default-constructed, it takes its layout from the file, so it reports 64 page sectors.
    sim::CFlashStore again;
    EXPECT_EQ(pages, again.ReadArea(Area::Pages, 62, 2));
    EXPECT_EQ(64u, again.AreaLayout().pageSectors);
    EXPECT_EQ(region0, again.ReadArea(Area::Region0, 15, 1));
    EXPECT_EQ(region1, again.ReadArea(Area::Region1, 0, 1));
    // Region 1's sector 1 was never written, and it reads as zeros.
    EXPECT_EQ(std::vector<BYTE>(512, 0), again.ReadArea(Area::Region1, 1, 1)) << "erased";
}

TEST_F(FlashAreasTest, APowerCutLandsTheWriteOnlyUpToItsByteAndStopsTheStore)
{
    std::vector<BYTE> data(512, 0x5A);
    // 612 bytes: the first 512-byte write lands whole, and the second lands only its first 100
    // bytes before the store powers off.
    m_store->CutPowerAfter(512 + 100);
    EXPECT_TRUE(Write(RawDiskIoctl::PageWrite, 0, 0, 1, data.data()));
    EXPECT_FALSE(Write(RawDiskIoctl::PageWrite, 0, 1, 1, data.data()));
    EXPECT_EQ(ERROR_NOT_READY, GetLastError());
    EXPECT_TRUE(m_store->PoweredOff());
    EXPECT_FALSE(Write(RawDiskIoctl::RegionWrite, 0, 0, 1, data.data()));
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(u"DSK1:", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr));

    m_store->PowerOn();
    // The rest of the cut sector stays zero.
    const std::vector<BYTE> second = m_store->ReadArea(Area::Pages, 1, 1);
    EXPECT_EQ(std::vector<BYTE>(100, 0x5A), std::vector<BYTE>(second.begin(), second.begin() + 100));
    EXPECT_EQ(std::vector<BYTE>(412, 0), std::vector<BYTE>(second.begin() + 100, second.end()));
    EXPECT_TRUE(Write(RawDiskIoctl::PageWrite, 0, 1, 1, data.data()));
}

TEST_F(FlashAreasTest, CorruptedReadsChangeWhatIsReturnedNotTheFlash)
{
    std::vector<BYTE> data(512, 0x42);
    ASSERT_TRUE(Write(RawDiskIoctl::PageWrite, 0, 3, 1, data.data()));
    // Only one read is corrupted, so the second read of sector 3 returns what was written.
    m_store->CorruptNextReads(1);
    std::vector<BYTE> back(512);
    EXPECT_TRUE(Read(3, 1, back.data()));
    EXPECT_NE(data, back);
    EXPECT_TRUE(Read(3, 1, back.data()));
    EXPECT_EQ(data, back);
}

TEST_F(FlashAreasTest, TheBootLoaderIsReadByTheDriverFromTheUnitPath)
{
    std::filesystem::create_directories(m_unit.Host("_MAKE_TEMP_"));
    const std::vector<BYTE> loader(3000, 0x7E);
    {
        std::ofstream out(m_unit.Host("_MAKE_TEMP_/_BOOT_.NB0"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(loader.data()), static_cast<std::streamsize>(loader.size()));
    }
    // A unit-relative path with backslashes; it names the file written through m_unit.Host above.
    const WCHAR path[] = u"\\_MAKE_TEMP_\\_BOOT_.NB0";
    BYTE record[kBootLoaderRequestBytes];
    platform::EncodeBootLoaderRequest(path, record);
    DWORD returned = 0;
    EXPECT_TRUE(DeviceIoControl(m_disk, static_cast<DWORD>(RawDiskIoctl::BootLoaderUpdate), record, sizeof(record),
                                nullptr, 0, &returned, nullptr));
    EXPECT_EQ(loader, m_store->BootLoader());

    // Larger than its area: refused, the old one stays.
    {
        std::ofstream out(m_unit.Host("_MAKE_TEMP_/_BOOT_.NB0"), std::ios::binary);
        // 4097 bytes, one more than the boot area's 8 sectors of 512.
        out << std::string(8 * 512 + 1, 'x');
    }
    EXPECT_FALSE(DeviceIoControl(m_disk, static_cast<DWORD>(RawDiskIoctl::BootLoaderUpdate), record, sizeof(record),
                                 nullptr, 0, &returned, nullptr));
    EXPECT_EQ(ERROR_DISK_FULL, GetLastError());
    EXPECT_EQ(loader, m_store->BootLoader());
}

} // namespace
