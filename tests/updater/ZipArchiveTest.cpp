/*
 * Tests of CZipArchive unpacking archives onto a TempUnit, whose unit paths such as \HDD\test.zip
 * name the same files as the host paths that m_unit.Host gives. Each test builds an archive with
 * WriteZip through MakeZip, opens it by its unit path (in the constructor or with Open), sets a
 * target folder and only then extracts, either all at once or entry by entry. The results are read
 * back on the host side: file bytes, folders, attributes, write times, the last error, or a Tree
 * snapshot taken before and after. Damaged, escaping, colliding or oversized entries must fail and
 * leave nothing behind.
 */
#include "updater/ZipArchive.h"

#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"
#include "tests/common/TempUnit.h"
#include "tests/updater/PackageFixture.h"
#include "tests/updater/ZipFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

using namespace updatertest;

namespace {

// gtest builds a new fixture, and so a new m_unit, for every TEST_F, so no files carry over from
// one test to the next.
class ZipArchiveTest : public ::testing::Test {
protected:
    // Every call writes the same HDD/test.zip and replaces the archive made before, which lets the
    // looping tests rebuild it once per case; an ASSERT failing here leaves only this helper, not
    // the calling test.
    void MakeZip(const std::vector<ZipEntry>& entries)
    {
        std::filesystem::create_directories(m_unit.Host("HDD"));
        ASSERT_TRUE(WriteZip(m_unit.Host("HDD/test.zip"), entries));
    }
    // Every file and folder under the root but the platform's own state.
    std::set<std::string> Tree() const
    {
        std::set<std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_unit.Root())) {
            // Host paths come back with '/' separators, so the entries compare directly with
            // strings such as "NAND/Target".
            const std::string relative = std::filesystem::relative(entry.path(), m_unit.Root()).string();
            // rfind with position 0 can match only at the start, so this is a starts-with test:
            // "run" and everything under it are left out.
            if (relative.rfind("run", 0) != 0)
                tree.insert(relative);
        }
        return tree;
    }
    // Reads the last-write time through the platform's own file calls by unit path; if GetFileTime
    // fails, the failure is recorded and a zeroed time is returned.
    FILETIME WriteTime(const WCHAR* path)
    {
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME write{};
        EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &write));
        CloseHandle(file);
        return write;
    }

    TempUnit m_unit;
};

TEST_F(ZipArchiveTest, ExtractsFilesFoldersDatesAndOnlyTheReadOnlyAttribute)
{
    const std::vector<BYTE> a = Pattern(200000, 1);
    const std::vector<BYTE> b = Pattern(10, 2);
    // Fields are name, data, DOS date, DOS time and attributes. a.txt's date is 1980+44 = 2024,
    // month 1, day 1, at 8:30:00; b.bin's is 2023-12-31 at 23:59, with the seconds field 29
    // meaning 58 because DOS keeps seconds halved. 0x10 marks the folder entry.
    MakeZip({
        {"a.txt", a, (44 << 9) | (1 << 5) | 1, (8 << 11) | (30 << 5) | 0, 0x27}, // archive, system, hidden, read-only
        {"sub/dir/b.bin", b, (43 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 0x20},
        {"empty/", {}, (43 << 9) | (1 << 5) | 1, 0, 0x10},
    });
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.IsOpen());
    // Until SetTargetFolder is called, an archive unpacks to \NAND Disk.
    EXPECT_EQ(std::u16string(u"\\NAND Disk"), zip.TargetFolder());
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND\\Wren"));
    EXPECT_EQ(3u, zip.GetFileCount());
    std::vector<std::pair<DWORD, DWORD>> progress;
    // Called once after each entry with (total, done); the folder entry counts as well, which
    // gives three calls for three entries.
    zip.SetProgressCallback([&](DWORD total, DWORD done) { progress.emplace_back(total, done); });
    ASSERT_TRUE(zip.ExtractAll(FALSE));

    EXPECT_EQ(a, ReadHostFile(m_unit.Host("NAND/Wren/a.txt")));
    EXPECT_EQ(b, ReadHostFile(m_unit.Host("NAND/Wren/sub/dir/b.bin")));
    EXPECT_TRUE(std::filesystem::is_directory(m_unit.Host("NAND/Wren/empty")));
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{3, 1}, {3, 2}, {3, 3}}), progress);
    // Of 0x27 only the read-only bit is kept; b.bin's lone archive bit 0x20 comes out as
    // FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY, GetFileAttributesW(u"\\NAND\\Wren\\a.txt"));
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(u"\\NAND\\Wren\\sub\\dir\\b.bin"));

    struct Expected {
        const WCHAR* path;
        SYSTEMTIME local;
    };
    // SYSTEMTIME fields run year, month, day of week, day, hour, minute, second, milliseconds;
    // these are the two DOS stamps above, decoded.
    const Expected dates[] = {
        {u"\\NAND\\Wren\\a.txt", {2024, 1, 0, 1, 8, 30, 0, 0}},
        {u"\\NAND\\Wren\\sub\\dir\\b.bin", {2023, 12, 0, 31, 23, 59, 58, 0}},
    };
    for (const Expected& e : dates) {
        FILETIME local{}, utc{};
        // DOS stamps hold local time while file times are kept in UTC, so the expected value is
        // converted local to UTC before it is compared.
        ASSERT_TRUE(SystemTimeToFileTime(&e.local, &local));
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        const FILETIME written = WriteTime(e.path);
        EXPECT_EQ(0, CompareFileTime(&utc, &written));
    }
}

TEST_F(ZipArchiveTest, DosDatesOutOfRangeAreRefusedWithError87)
{
    struct Case {
        WORD date;
        WORD time;
        bool ok;
    };
    // The 7-bit year field spans 1980 to 2107, so both ends are accepted. In the last case the
    // time 30 is a seconds field of 30, that is 60 seconds.
    const Case cases[] = {
        {(0 << 9) | (1 << 5) | 1, 0, true},          // 1 January 1980, midnight
        {(127 << 9) | (12 << 5) | 31, 0xBF7D, true}, // 31 December 2107, 23:59:58
        {(43 << 9) | (13 << 5) | 1, 0, false},       // month 13
        {(43 << 9) | (0 << 5) | 1, 0, false},        // month 0
        {(43 << 9) | (1 << 5) | 0, 0, false},        // day 0
        {(43 << 9) | (2 << 5) | 30, 0, false},       // 30 February
        {(43 << 9) | (1 << 5) | 1, 24 << 11, false}, // hour 24
        {(43 << 9) | (1 << 5) | 1, 60 << 5, false},  // minute 60
        {(43 << 9) | (1 << 5) | 1, 30, false},       // second 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.date << " " << c.time);
        FILETIME time{};
        // Cleared first, so the accepted cases show that success leaves the last error at 0.
        SetLastError(0);
        EXPECT_EQ(c.ok, updater::DosDateTimeToFileTime(c.date, c.time, &time));
        EXPECT_EQ(c.ok ? 0u : ERROR_INVALID_PARAMETER, GetLastError());
    }
}

TEST_F(ZipArchiveTest, AnEntryWithABadDateKeepsItsOwnTimeAndExtractionGoesOn)
{
    // next.txt takes the fixture's default date and attributes.
    MakeZip({{"bad.txt", Pattern(10, 1), (43 << 9) | (13 << 5) | 1, 0, 0x20}, {"next.txt", Pattern(5, 2)}});
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
    ASSERT_TRUE(zip.ExtractAll(FALSE));
    // A refused date is not applied, so bad.txt keeps the time it was written, which is later than
    // 2000; ExtractAll still succeeds and next.txt is written.
    FILETIME year2000{}, written = WriteTime(u"\\NAND\\bad.txt");
    const SYSTEMTIME st{2000, 1, 0, 1, 0, 0, 0, 0};
    SystemTimeToFileTime(&st, &year2000);
    EXPECT_GT(CompareFileTime(&written, &year2000), 0);
    EXPECT_TRUE(std::filesystem::exists(m_unit.Host("NAND/next.txt")));
}

// A crafted archive must not write outside the folder it is unpacked to:
// the whole archive is refused before its first entry is written.
TEST_F(ZipArchiveTest, EscapingNamesRefuseTheArchiveAndWriteNothing)
{
    // Each name tries a different way out: parent steps, a root, a drive letter, a drive-relative
    // name, a device-style name with a colon, an empty or "." component, a bare "..", and a
    // control character.
    const char* names[] = {
        "../WrenRecovery.exe",
        "a/../../Windows/WrenRecovery.exe",
        "/Windows/WrenRecovery.exe",
        "\\Windows\\WrenRecovery.exe",
        "C:/Windows/WrenRecovery.exe",
        "C:WrenRecovery.exe",
        "DSK1:",
        "a//b.txt",
        "a/./b.txt",
        "..",
        "a\x01.txt",
    };
    // Windows exists beforehand, so anything written there would show up in the Tree comparison.
    std::filesystem::create_directories(m_unit.Host("Windows"));
    std::filesystem::create_directories(m_unit.Host("NAND"));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // good.txt comes first; since the tree stays unchanged, the whole archive must be checked
        // before its first entry is written.
        MakeZip({{"good.txt", Pattern(10, 1)}, {name, Pattern(10, 2)}});
        std::set<std::string> before = Tree();
        // Target is dropped from both snapshots, so the comparison does not depend on whether
        // setting or extracting the target makes that folder.
        before.erase("NAND/Target");
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.IsOpen());
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND\\Target"));
        EXPECT_FALSE(zip.ExtractAll(FALSE));
        EXPECT_EQ(ERROR_BAD_PATHNAME, GetLastError());
        std::set<std::string> after = Tree();
        after.erase("NAND/Target");
        EXPECT_EQ(before, after);
    }
}

TEST_F(ZipArchiveTest, NamesAndPathsTooLongForTheUnitAreRefused)
{
    std::filesystem::create_directories(m_unit.Host("NAND"));
    // Each length is a single file name at the top of the target. is_empty throws for a missing
    // folder, so the check also requires NAND/Target to exist after the refusal.
    for (std::size_t length : {250u, 300u, 600u}) {
        SCOPED_TRACE(length);
        MakeZip({{std::string(length, 'n'), Pattern(10, 1)}});
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND\\Target"));
        EXPECT_FALSE(zip.ExtractAll(FALSE));
        EXPECT_TRUE(std::filesystem::is_empty(m_unit.Host("NAND/Target")));
    }
}

TEST_F(ZipArchiveTest, AFolderThatLinksOutOfTheTargetIsRefused)
{
    std::filesystem::create_directories(m_unit.Host("NAND/Target"));
    std::filesystem::create_directories(m_unit.Host("Windows"));
    // The link sits inside the target and points at the host's Windows folder, the very place the
    // entry would land if links were followed.
    std::filesystem::create_directory_symlink(m_unit.Host("Windows"), m_unit.Host("NAND/Target/link"));
    MakeZip({{"link/WrenRecovery.exe", Pattern(10, 1)}});
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND\\Target"));
    EXPECT_FALSE(zip.ExtractAll(FALSE));
    EXPECT_FALSE(std::filesystem::exists(m_unit.Host("Windows/WrenRecovery.exe")));
}

// Nothing is made through a link inside the target, not even a folder: each
// folder of an entry is looked at before it is made. A link whose own name
// an entry writes is not followed either.
TEST_F(ZipArchiveTest, NoFolderOrFileIsMadeThroughALinkInsideTheTarget)
{
    std::filesystem::create_directories(m_unit.Host("NAND/Target"));
    std::filesystem::create_directories(m_unit.Host("NAND/DATA"));
    WriteHostFile(m_unit.Host("NAND/DATA/Wren_Main.reg"), Pattern(20, 7));
    // lnk links to a folder and reg to a file, both outside the target.
    std::filesystem::create_directory_symlink(m_unit.Host("NAND/DATA"), m_unit.Host("NAND/Target/lnk"));
    std::filesystem::create_symlink(m_unit.Host("NAND/DATA/Wren_Main.reg"), m_unit.Host("NAND/Target/reg"));
    struct Case {
        const char* entry;
        const char* outside; // what must not appear (or change) outside
    } cases[] = {
        {"lnk/newdir/x", "NAND/DATA/newdir"}, {"LNK/newdir/deeper/x", "NAND/DATA/newdir"},
        {"lnk/newdir/", "NAND/DATA/newdir"},  {"lnk/x", "NAND/DATA/x"},
        {"reg", "NAND/DATA/Wren_Main.reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A trailing slash marks a folder entry, which is given no data.
        const bool folder = std::string(c.entry).back() == '/';
        MakeZip({{c.entry, folder ? std::vector<BYTE>() : Pattern(10, 1)}});
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND\\Target"));
        EXPECT_FALSE(zip.ExtractAll(FALSE));
        EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_PATHNAME), GetLastError());
        // The linked file already exists outside, so for reg the check is that its 20 bytes are
        // unchanged rather than that it is absent.
        if (std::string(c.outside) == "NAND/DATA/Wren_Main.reg")
            EXPECT_EQ(Pattern(20, 7), ReadHostFile(m_unit.Host(c.outside)));
        else
            EXPECT_FALSE(std::filesystem::exists(m_unit.Host(c.outside)));
    }
    // Folders that are really there, in any case, are used as they are.
    std::filesystem::create_directories(m_unit.Host("NAND/Target/Real"));
    // The lower-case "real" finds the existing "Real", and the new folder is made under it.
    MakeZip({{"real/new/y.txt", Pattern(5, 2)}});
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND\\Target"));
    EXPECT_TRUE(zip.ExtractAll(FALSE));
    EXPECT_EQ(Pattern(5, 2), ReadHostFile(m_unit.Host("NAND/Target/Real/new/y.txt")));
}

TEST_F(ZipArchiveTest, DataThatFailsItsCrcFailsTheEntryAndLeavesNoFile)
{
    const std::vector<BYTE> data = Pattern(1000, 3);
    // The trailing true stores the entry, so its 1000 bytes sit verbatim in the archive and can be
    // found by searching.
    MakeZip({{"first.txt", Pattern(10, 1)}, {"stored.bin", data, (43 << 9) | (1 << 5) | 1, 0, 0x20, true}});
    std::vector<BYTE> bytes = ReadHostFile(m_unit.Host("HDD/test.zip"));
    // The stored data follows its local header; flip one byte of it.
    auto at = std::search(bytes.begin(), bytes.end(), data.begin(), data.begin() + 16);
    ASSERT_NE(bytes.end(), at);
    at[500] ^= 0xFF;
    WriteHostFile(m_unit.Host("HDD/test.zip"), bytes);
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
    EXPECT_FALSE(zip.ExtractAll(FALSE));
    // The entry before the damaged one stays; the damaged one leaves no partial file.
    EXPECT_TRUE(std::filesystem::exists(m_unit.Host("NAND/first.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_unit.Host("NAND/stored.bin")));
}

// Bytes that deflate well (a phrase with a noisy byte now and then), so
// that the entries are real compressed streams, not stored blocks.
std::vector<BYTE> Compressible(std::size_t size, unsigned seed)
{
    // Byte positions 0, 97, 194 and so on keep their Pattern value, and every other position takes
    // the next character of the phrase; sizeof - 1 leaves out the closing NUL.
    static const char phrase[] = "Wren unpacks its player archive; ";
    std::vector<BYTE> bytes = Pattern(size, seed);
    for (std::size_t i = 0; i < size; ++i)
        if (i % 97 != 0)
            bytes[i] = static_cast<BYTE>(phrase[i % (sizeof(phrase) - 1)]);
    return bytes;
}

// Where an entry's data begins: after its local header (the first place
// its name stands), whose name and extra lengths are at 26 and 28.
std::size_t EntryData(const std::vector<BYTE>& zip, const std::string& name)
{
    // Local headers come before the central directory, so the first match is the name inside the
    // local header, which is 30 bytes long. For example, with an extra length of 0, "damaged.bin"
    // data would start at header + 30 + 11.
    const auto at = std::search(zip.begin(), zip.end(), name.begin(), name.end());
    const auto header = static_cast<std::size_t>(at - zip.begin()) - 30;
    return header + 30 + (zip[header + 26] | zip[header + 27] << 8) + (zip[header + 28] | zip[header + 29] << 8);
}

// Large entries are written on the writer's thread while the next piece is
// inflated, small ones in line; stored entries are copied.
TEST_F(ZipArchiveTest, LargeAndSmallDeflatedAndStoredEntriesComeOutWhole)
{
    // big, random and stored are above the 1 MiB mark noted in the damaged-data test and small is
    // below it, so both write paths are covered; none.bin is empty.
    const std::vector<BYTE> big = Compressible(5 * 1024 * 1024 + 123, 1);
    const std::vector<BYTE> random = Pattern(3 * 1024 * 1024, 2);
    const std::vector<BYTE> stored = Compressible(2 * 1024 * 1024 + 7, 3);
    const std::vector<BYTE> small = Compressible(300000, 4);
    ZipEntry storedEntry{"stored.bin", stored};
    storedEntry.store = true;
    MakeZip({{"big.bin", big}, {"random.bin", random}, storedEntry, {"small.bin", small}, {"none.bin", {}}});
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
    ASSERT_TRUE(zip.ExtractAll(FALSE));
    EXPECT_EQ(big, ReadHostFile(m_unit.Host("NAND/big.bin")));
    EXPECT_EQ(random, ReadHostFile(m_unit.Host("NAND/random.bin")));
    EXPECT_EQ(stored, ReadHostFile(m_unit.Host("NAND/stored.bin")));
    EXPECT_EQ(small, ReadHostFile(m_unit.Host("NAND/small.bin")));
    EXPECT_TRUE(ReadHostFile(m_unit.Host("NAND/none.bin")).empty());
}

// The process's count of bytes read and of read calls (every read(2) of
// every thread), from /proc/self/io.
struct ReadCounts {
    std::uint64_t bytes = 0;
    std::uint64_t calls = 0;
};
// rchar and syscr are cumulative per process and include reads by any thread, so the callers work
// with differences between two calls.
ReadCounts ReadsByTheProcess()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    ReadCounts counts;
    // Tokens are whitespace-separated, so each line gives a "name:" token followed by its number;
    // the loop ends at end of file.
    while (io >> name >> value) {
        if (name == "rchar:")
            counts.bytes = value;
        else if (name == "syscr:")
            counts.calls = value;
    }
    EXPECT_GT(counts.calls, 0u) << "no counts of reads in /proc/self/io";
    return counts;
}

// An archive of many small files is read about once whole: its central
// directory is not read again for each window of entries, nor its end
// again for each step of minizip's backward search for the end records.
TEST_F(ZipArchiveTest, ManySmallEntriesReadTheArchiveAboutOnce)
{
    std::vector<ZipEntry> entries;
    // 600 entries of 4096+i bytes each, every one with its own seed.
    for (unsigned i = 0; i < 600; ++i)
        entries.push_back({"Res/" + std::to_string(i) + ".bin", Pattern(4096 + i, i)});
    MakeZip(entries);
    const std::uint64_t archive = std::filesystem::file_size(m_unit.Host("HDD/test.zip"));
    const ReadCounts before = ReadsByTheProcess();
    {
        // The inner scope destroys the archive before the second count, so reads made while
        // closing are counted and the later ReadHostFile checks are not.
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
        ASSERT_TRUE(zip.ExtractAll(FALSE));
    }
    const ReadCounts after = ReadsByTheProcess();
    constexpr std::uint64_t kWindow = 64 * 1024;
    // For example, an archive of 2 621 440 bytes (40 windows) may cost at most 2 883 584 bytes
    // read and 56 read calls.
    EXPECT_LE(after.bytes - before.bytes, archive + 4 * kWindow);
    EXPECT_LE(after.calls - before.calls, archive / kWindow + 16);
    // Spot-checks entries 0, 97, 194 and on up to 582, seven in all.
    for (unsigned i = 0; i < 600; i += 97)
        EXPECT_EQ(entries[i].data, ReadHostFile(m_unit.Host("NAND/Res/" + std::to_string(i) + ".bin")));
}

// A file already there is replaced whole and keeps the name it had; stored
// bits it carried go with it. One that is read-only is not the archive's
// to replace: the entry fails and the file stays as it was.
TEST_F(ZipArchiveTest, AFileAlreadyThereIsReplacedUnderItsNameUnlessReadOnly)
{
    std::filesystem::create_directories(m_unit.Host("NAND/Wren"));
    // The existing 6 MiB file is larger than the new 2 MiB entry, so a partly overwritten file
    // would show an old tail; its case also differs from "wren/big.bin".
    WriteHostFile(m_unit.Host("NAND/Wren/Big.BIN"), Pattern(6 * 1024 * 1024, 9));
    WriteHostFile(m_unit.Host("NAND/Wren/small.txt"), Pattern(70000, 8));
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\Wren\\small.txt", FILE_ATTRIBUTE_HIDDEN));
    const std::vector<BYTE> big = Compressible(2 * 1024 * 1024 + 5, 1);
    const std::vector<BYTE> small = Compressible(100, 2);
    MakeZip({{"wren/big.bin", big}, {"Wren/small.txt", small}});
    {
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
        ASSERT_TRUE(zip.ExtractAll(FALSE));
    }
    EXPECT_EQ(big, ReadHostFile(m_unit.Host("NAND/Wren/Big.BIN")));
    EXPECT_EQ(small, ReadHostFile(m_unit.Host("NAND/Wren/small.txt")));
    // The listing proves no second file was added under the archive's spelling of either name.
    EXPECT_EQ((std::set<std::string>{"Big.BIN", "small.txt"}), [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_unit.Host("NAND/Wren")))
            names.insert(entry.path().filename().string());
        return names;
    }());
    // The hidden bit is gone because the file was replaced.
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(u"\\NAND\\Wren\\small.txt"));

    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\Wren\\small.txt", FILE_ATTRIBUTE_READONLY));
    MakeZip({{"Wren/small.txt", Pattern(30, 3)}});
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
    EXPECT_FALSE(zip.ExtractAll(FALSE));
    // A read-only file makes the entry fail with access denied, and the bytes from the first
    // extraction stay.
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_EQ(small, ReadHostFile(m_unit.Host("NAND/Wren/small.txt")));
}

TEST_F(ZipArchiveTest, NamesMetAgainInAnotherCaseWithinOneExtractionGoToTheEntryMadeFirst)
{
    const std::vector<BYTE> a = Compressible(300, 1), b = Compressible(200, 2), c = Compressible(100, 3);
    struct Case {
        std::vector<ZipEntry> entries;
        bool extracted;
        std::set<std::string> tree;
    };
    // Case one: RES/ONE.BIN overwrites Res/one.bin with b's bytes, and Two.bin keeps its own case
    // inside the existing Res. Cases two and three: a file entry meets a folder already made, Sub
    // on the way to x.bin or the Pics folder entry, and the whole extraction reports failure.
    const Case cases[] = {
        // A file's name again: the one file, with the last entry's bytes.
        {{{"Res/one.bin", a}, {"RES/ONE.BIN", b}, {"res/Two.bin", c}},
         true,
         {"NAND", "NAND/Res", "NAND/Res/one.bin", "NAND/Res/Two.bin"}},
        // A folder made on the way is no file's to take.
        {{{"Res/a.bin", a}, {"Res/Sub/x.bin", b}, {"res/SUB", c}},
         false,
         {"NAND", "NAND/Res", "NAND/Res/a.bin", "NAND/Res/Sub", "NAND/Res/Sub/x.bin"}},
        // A folder entry in the folder of files already made.
        {{{"Res/a.bin", a}, {"Res/Pics/", {}}, {"res/PICS", c}},
         false,
         {"NAND", "NAND/Res", "NAND/Res/a.bin", "NAND/Res/Pics"}},
    };
    for (const Case& test : cases) {
        // Each case starts from an empty NAND, so an earlier case's files cannot pass for this
        // one's.
        std::filesystem::remove_all(m_unit.Host("NAND"));
        std::filesystem::create_directories(m_unit.Host("NAND"));
        MakeZip(test.entries);
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
        EXPECT_EQ(test.extracted, zip.ExtractAll(FALSE) != FALSE) << test.entries.back().name;
        std::set<std::string> tree = Tree();
        // Tree also sees the archive itself, which is not part of the expected result.
        tree.erase("HDD");
        tree.erase("HDD/test.zip");
        EXPECT_EQ(test.tree, tree) << test.entries.back().name;
        if (test.extracted) {
            EXPECT_EQ(b, ReadHostFile(m_unit.Host("NAND/Res/one.bin")));
        }
    }
}

TEST_F(ZipArchiveTest, DeflatedDataThatIsDamagedFailsTheEntryAndLeavesNoFile)
{
    struct Case {
        std::size_t size; // from 1 MiB on, written on the writer's thread
        std::size_t flip; // the byte of the compressed data flipped
    };
    // A small entry with a byte flipped mid-stream, a large one with a byte flipped mid-stream,
    // and a large one with the very first compressed byte flipped.
    for (const Case c : {Case{200000, 300}, Case{4 * 1024 * 1024, 2000}, Case{4 * 1024 * 1024, 0}}) {
        SCOPED_TRACE(c.size);
        MakeZip({{"first.txt", Pattern(10, 1)}, {"damaged.bin", Compressible(c.size, 5)}});
        std::vector<BYTE> bytes = ReadHostFile(m_unit.Host("HDD/test.zip"));
        bytes[EntryData(bytes, "damaged.bin") + c.flip] ^= 0x5A;
        WriteHostFile(m_unit.Host("HDD/test.zip"), bytes);
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
        EXPECT_FALSE(zip.ExtractAll(FALSE));
        EXPECT_EQ(ERROR_INVALID_DATA, GetLastError());
        EXPECT_TRUE(std::filesystem::exists(m_unit.Host("NAND/first.txt")));
        EXPECT_FALSE(std::filesystem::exists(m_unit.Host("NAND/damaged.bin")));
    }
}

// An entry whose data inflate to more than the size it states is refused
// without writing past that size: an archive cannot fill the disk.
TEST_F(ZipArchiveTest, AnEntryLargerThanItsStatedSizeIsRefused)
{
    for (std::size_t size : {std::size_t{200000}, std::size_t{3 * 1024 * 1024}}) {
        SCOPED_TRACE(size);
        MakeZip({{"first.txt", Pattern(10, 1)}, {"bomb.bin", Compressible(size, 6)}});
        std::vector<BYTE> bytes = ReadHostFile(m_unit.Host("HDD/test.zip"));
        // The stated size, in the local header (at 22) and in the central
        // directory's record (at 24), both before the name.
        const std::string name = "bomb.bin";
        // Writes 1000 as four little-endian bytes at the given offset.
        const auto put = [&](std::size_t at) {
            const DWORD stated = 1000;
            for (int i = 0; i < 4; ++i)
                bytes[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(stated >> (8 * i));
        };
        auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
        // The local header's name begins at 30 and its uncompressed size at 22.
        put(static_cast<std::size_t>(at - bytes.begin()) - 30 + 22);
        // The next match after the local header is the central directory record, whose name begins
        // at 46 and whose uncompressed size is at 24.
        at = std::search(at + 1, bytes.end(), name.begin(), name.end());
        ASSERT_NE(at, bytes.end());
        put(static_cast<std::size_t>(at - bytes.begin()) - 46 + 24);
        WriteHostFile(m_unit.Host("HDD/test.zip"), bytes);
        CZipArchive zip(u"\\HDD\\test.zip");
        ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND"));
        EXPECT_FALSE(zip.ExtractAll(FALSE));
        EXPECT_FALSE(std::filesystem::exists(m_unit.Host("NAND/bomb.bin")));
    }
}

TEST_F(ZipArchiveTest, SelectionByExtensionAndDroppedPaths)
{
    // Only x/b.EXE and y/d.exe end in "exe" once case is ignored; c.exe.bak ends in "bak".
    MakeZip({{"a.txt", Pattern(1, 1)},
             {"x/b.EXE", Pattern(2, 2)},
             {"c.exe.bak", Pattern(3, 3)},
             {"y/d.exe", Pattern(4, 4)}});
    CZipArchive zip(u"\\HDD\\test.zip");
    ASSERT_TRUE(zip.SetTargetFolder(u"\\NAND\\Flat"));
    std::vector<std::string> found;
    ZipEntryInfo info;
    // Both calls skip entries with other extensions and return FALSE once no match is left.
    for (BOOL ok = zip.GoToFirstFile(u"exe"); ok; ok = zip.GoToNextFile(u"exe")) {
        ASSERT_TRUE(zip.GetCurrentFileInfo(&info));
        // Reported names use backslashes, as the expected list shows.
        found.push_back(info.name);
        // With TRUE the entry's folders are dropped, so files land directly in Flat and no x
        // folder is made.
        EXPECT_TRUE(zip.ExtractCurrentFile(nullptr, TRUE));
    }
    EXPECT_EQ((std::vector<std::string>{"x\\b.EXE", "y\\d.exe"}), found);
    EXPECT_EQ(Pattern(2, 2), ReadHostFile(m_unit.Host("NAND/Flat/b.EXE")));
    EXPECT_EQ(Pattern(4, 4), ReadHostFile(m_unit.Host("NAND/Flat/d.exe")));
    EXPECT_FALSE(std::filesystem::exists(m_unit.Host("NAND/Flat/x")));
}

// A single object survives failed opens: an empty name, a missing file and 500 non-zip bytes all
// fail, and a valid archive can still be opened afterwards.
TEST_F(ZipArchiveTest, OpenAndTargetFailures)
{
    CZipArchive zip;
    EXPECT_FALSE(zip.Open(u""));
    EXPECT_FALSE(zip.Open(u"\\HDD\\missing.zip"));
    EXPECT_FALSE(zip.ExtractAll(FALSE));
    std::filesystem::create_directories(m_unit.Host("HDD"));
    WriteHostFile(m_unit.Host("HDD/not.zip"), Pattern(500, 1));
    EXPECT_FALSE(zip.Open(u"\\HDD\\not.zip"));
    MakeZip({{"a.txt", Pattern(1, 1)}});
    ASSERT_TRUE(zip.Open(u"\\HDD\\test.zip"));
    // A target that is a file is refused.
    EXPECT_FALSE(zip.SetTargetFolder(u"\\HDD\\test.zip"));
    EXPECT_TRUE(zip.Close());
    // Close succeeds once; with nothing open it returns FALSE.
    EXPECT_FALSE(zip.Close());
}

} // namespace
