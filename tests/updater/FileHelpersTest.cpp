/*
 * Exercises the updater's file helpers on a temporary unit whose device paths, such as \NAND\T,
 * map to host folders. It covers folder creation and existence checks, counted folder deletion,
 * byte sums over buffers, files and folder trees, and copying a folder's files. Each test lays out
 * host files through Write, calls the helpers with backslash paths, and checks the results on the
 * host side through m_unit.Host. FormatNandDiskTest adds a simulated flash store, installed for
 * each test and uninstalled in its destructor, to check that formatting empties the NAND, leaves
 * one mounted partition, closes its handles and reports each failing store step.
 */
#include "updater/FileHelpers.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "platform/io/Store.h"
#include "sim/Board.h"
#include "sim/media/FlashStore.h"
#include "tests/common/TempUnit.h"
#include "tests/common/TestPaths.h"
#include "tests/common/WaitUntil.h"
#include "tests/updater/PackageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace updatertest;

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
    // Writes bytes to the host file behind a unit path given with forward slashes; "HDD/file.txt"
    // is the file the helpers see as \HDD\file.txt.
    void Write(const std::string& relative, const std::vector<BYTE>& bytes)
    {
        WriteHostFile(m_unit.Host(relative), bytes);
    }
    // Reference sum built one byte at a time in a DWORD, so it wraps modulo 2^32 just as the sum
    // under test is expected to.
    static DWORD NaiveSum(const std::vector<BYTE>& bytes)
    {
        DWORD sum = 0;
        for (BYTE b : bytes)
            sum += b;
        return sum;
    }

    TempUnit m_unit;
};

TEST_F(FileHelpersTest, CreateFolderPathMakesParentsAndDropsTrailingBlanksAndBackslashes)
{
    // An existing file, so later cases can ask for a folder where a file already stands, or for a
    // folder inside that file.
    Write("HDD/file.txt", {1});
    struct Case {
        const WCHAR* path;
        BOOL ok;
        const char* made; // host folder that must exist afterwards
    };
    const Case cases[] = {
        {u"", FALSE, nullptr},
        {u"\\", TRUE, nullptr},
        {u"\\NAND\\a\\b\\c", TRUE, "NAND/a/b/c"},
        {u"\\NAND\\x\\y \\\\  ", TRUE, "NAND/x/y"},
        {u"\\NAND\\a\\b\\c", TRUE, "NAND/a/b/c"},
        {u"\\HDD\\file.txt", FALSE, nullptr},
        {u"\\HDD\\file.txt\\sub", FALSE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.path));
        EXPECT_EQ(c.ok, CreateFolderPath(c.path));
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(m_unit.Host(c.made)));
        }
    }
    // Only the trimmed name is made; no folder keeps the trailing blank.
    EXPECT_FALSE(std::filesystem::exists(m_unit.Host("NAND/x/y ")));
    EXPECT_FALSE(CreateFolderPath(nullptr));
    EXPECT_TRUE(FileExists(u"\\HDD\\file.txt"));
    EXPECT_FALSE(FileExists(u"\\HDD\\none.txt"));
}

TEST_F(FileHelpersTest, DeleteFolderCountsWhatItRemovedAndLeavesFilesInUse)
{
    Write("NAND/T/a", {1});
    Write("NAND/T/b", {2});
    Write("NAND/T/sub/c", {3});
    Write("NAND/T/sub/deeper/d", {4});
    // Not recursive: the two files only, the folders stay.
    EXPECT_EQ(2, DeleteFolder(u"\\NAND\\T", FALSE, FALSE));
    EXPECT_TRUE(std::filesystem::exists(m_unit.Host("NAND/T/sub/c")));
    // A file held open without delete sharing stays; so does its folder.
    HANDLE held = CreateFileW(u"\\NAND\\T\\sub\\c", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // With recursion and folder removal on, the count covers folders as well as files, and a
    // trailing backslash on the path is accepted.
    EXPECT_EQ(2, DeleteFolder(u"\\NAND\\T\\", TRUE, TRUE)); // d and deeper
    EXPECT_TRUE(std::filesystem::exists(m_unit.Host("NAND/T/sub/c")));
    // Once the handle is closed nothing holds c, so the next call removes it and the now empty
    // folders above it.
    CloseHandle(held);
    EXPECT_EQ(3, DeleteFolder(u"\\NAND\\T", TRUE, TRUE)); // c, sub, T
    EXPECT_FALSE(std::filesystem::exists(m_unit.Host("NAND/T")));
    // A folder that is already gone is not an error; the count is simply zero.
    EXPECT_EQ(0, DeleteFolder(u"\\NAND\\T", TRUE, TRUE));
}

TEST_F(FileHelpersTest, ByteSumsOfBuffersFilesAndTrees)
{
    // Every length and alignment around the eight-byte steps, and a long run
    // of 0xFF that would overflow narrow lanes.
    const std::vector<BYTE> bytes = Pattern(5000, 9);
    // Offsets 1 and 7 start off an eight-byte boundary; the largest offset plus length, 7 + 4000,
    // stays inside the 5000 bytes.
    for (std::size_t offset : {0u, 1u, 7u}) {
        for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 63u, 2048u, 2049u, 4000u}) {
            const std::vector<BYTE> part(bytes.begin() + offset, bytes.begin() + offset + length);
            // The start value 5 must be carried into the result, so AddByteSum extends a running
            // sum rather than starting from zero.
            EXPECT_EQ(NaiveSum(part) + 5, updater::AddByteSum(5, part.data(), part.size())) << offset << " " << length;
        }
    }
    // 100000 × 255 = 25,500,000 fits in a DWORD, so here the reference is the exact sum.
    const std::vector<BYTE> ones(100000, 0xFF);
    EXPECT_EQ(NaiveSum(ones), updater::AddByteSum(0, ones.data(), ones.size()));

    const std::vector<BYTE> a = Pattern(70000, 1), b = Pattern(3, 2), c = Pattern(1001, 3);
    Write("NAND/S/a", a);
    Write("NAND/S/b", b);
    Write("NAND/S/sub/c", c);
    EXPECT_EQ(NaiveSum(a), SumFileBytes(u"\\NAND\\S\\a"));
    // A missing file sums to 0, the same as an empty one would.
    EXPECT_EQ(0u, SumFileBytes(u"\\NAND\\S\\missing"));
    // Without recursion, sub/c is left out of the sum.
    EXPECT_EQ(NaiveSum(a) + NaiveSum(b), SumFolderBytes(u"\\NAND\\S", FALSE));
    EXPECT_EQ(NaiveSum(a) + NaiveSum(b) + NaiveSum(c), SumFolderBytes(u"\\NAND\\S\\", TRUE));
    // A trailing backslash and a trailing \* name the same tree.
    EXPECT_EQ(NaiveSum(a) + NaiveSum(b) + NaiveSum(c), SumFolderBytes(u"\\NAND\\S\\*", TRUE));
    EXPECT_EQ(0u, SumFolderBytes(u"\\NAND\\None", TRUE));
}

TEST_F(FileHelpersTest, CopyFolderFilesCopiesTheFilesButNotTheFolders)
{
    Write("NAND/From/a", Pattern(10, 1));
    Write("NAND/From/b", Pattern(20, 2));
    Write("NAND/From/sub/c", Pattern(30, 3));
    // To/a already holds other bytes, so the copy must overwrite it.
    Write("NAND/To/a", Pattern(5, 9));
    EXPECT_TRUE(CopyFolderFiles(u"\\NAND\\From", u"\\NAND\\To"));
    EXPECT_EQ(Pattern(10, 1), ReadHostFile(m_unit.Host("NAND/To/a")));
    EXPECT_EQ(Pattern(20, 2), ReadHostFile(m_unit.Host("NAND/To/b")));
    EXPECT_FALSE(std::filesystem::exists(m_unit.Host("NAND/To/sub")));
}

class FormatNandDiskTest : public FileHelpersTest {
protected:
    FormatNandDiskTest() : m_store(sim::CFlashStore::Install()) {}
    ~FormatNandDiskTest() override { sim::CFlashStore::Uninstall(); }
    std::shared_ptr<sim::CFlashStore> m_store;
};

TEST_F(FormatNandDiskTest, FormatsTheStoreAndMakesOnePartitionOverIt)
{
    // A file left on the NAND, which the format must remove.
    Write("NAND/Wren/old.bin", {1, 2, 3});
    platform::DebugCapture log;
    EXPECT_EQ(kFormatDone, FormatNandDisk());
    EXPECT_TRUE(log.Contains("CreatePartition [OK]\r\n"));
    EXPECT_TRUE(log.Contains("Format took ["));
    EXPECT_TRUE(std::filesystem::is_empty(m_unit.Host("NAND")));
    // One partition over the default sector count, mounted, with every handle the format opened
    // closed again.
    const auto partitions = m_store->Partitions();
    ASSERT_EQ(1u, partitions.size());
    EXPECT_EQ(u"Part00", partitions[0].name);
    EXPECT_EQ(sim::CFlashStore::kDefaultSectors, partitions[0].sectors);
    EXPECT_TRUE(partitions[0].mounted);
    EXPECT_EQ(0, m_store->OpenHandles());
}

// The board's demo, installed under the unit root as the run command
// installs it, outlives the format of the NAND store an update makes: the
// AUX input routed afterwards still finds its film and is heard.
TEST_F(FormatNandDiskTest, TheBoardsDemoAuxFilmOutlivesTheFormat)
{
    // Copies the demo-board folder that sits beside WREN_DEMO_CARD into the unit root before the
    // format runs.
    std::filesystem::copy(std::filesystem::path(WREN_DEMO_CARD).parent_path() / "demo-board", m_unit.Root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(kFormatDone, FormatNandDisk());
    sim::CBoard board;
    HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, asp);
    BYTE aux = 5; // the audio processor's AUX input
    DWORD returned = 0;
    EXPECT_TRUE(
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &aux, 1, nullptr, 0, &returned, nullptr));
    // The AUX input's status line, whatever file it names.
    const auto auxLine = [&board] {
        // Splits the board's status text into lines and returns the first one that starts with
        // "aux ".
        std::istringstream status(board.Run({"status"}));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("aux ", 0) == 0)
                return line;
        // Returned when no AUX line is found, so a failure message shows that case plainly.
        return std::string("no aux line");
    };
    // WaitUntil polls until the line ends in sound heard; on a timeout the last line seen is
    // printed.
    EXPECT_TRUE(WaitUntil([&] { return auxLine().ends_with(", sound heard"); })) << auxLine();
    EXPECT_EQ(auxLine(), "aux on, file board/demo/aux.mp4, sound heard");
    CloseHandle(asp);
}

TEST_F(FormatNandDiskTest, EachFailingStepIsReportedAndStops)
{
    struct Case {
        DWORD code;
        int skip; // calls of that code that succeed first
        int result;
        const char* line;
    };
    // Each case fails the first call of one store ioctl with ERROR_IO_DEVICE; only a GET_INFO
    // failure has its own result code, and the other steps give kFormatFailed.
    const Case cases[] = {
        {IOCTL_STORE_GET_INFO, 0, kFormatNoStoreInfo, "Format NAND GetStoreInfo failed !!!\r\n"},
        {IOCTL_STORE_DISMOUNT, 0, kFormatFailed, "Format NAND DismountStore failed !!!\r\n"},
        {IOCTL_STORE_FORMAT, 0, kFormatFailed, "Format NAND FormatStore failed !!!\r\n"},
        {IOCTL_STORE_CREATE_PARTITION, 0, kFormatFailed, "Format NAND CreatePartition failed !!!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh store for each case, so a failure set up for one case cannot reach the next.
        m_store = sim::CFlashStore::Install();
        m_store->FailNext(c.code, ERROR_IO_DEVICE);
        platform::DebugCapture log;
        EXPECT_EQ(c.result, FormatNandDisk());
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(log.Contains("CreatePartition [OK]"));
        // Handles are closed on the failing paths too.
        EXPECT_EQ(0, m_store->OpenHandles());
    }
    // With no store installed at all, the format fails with kFormatFailed.
    sim::CFlashStore::Uninstall();
    EXPECT_EQ(kFormatFailed, FormatNandDisk());
}

} // namespace
