#include "platform/io/FolderListing.h"

#include "platform/base/Text.h"
#include "platform/io/File.h"

#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"NAND", "HDD"})
            fs::create_directory(unit.Host(folder));
    }
    void Write(const std::string& relative)
    {
        fs::create_directories(fs::path(unit.Host(relative)).parent_path());
        std::ofstream(unit.Host(relative)) << "x";
    }

    TempUnit unit{"wren-listing"};
};

struct ListedEntry {
    std::string name;
    DWORD attributes;
    bool operator==(const ListedEntry&) const = default;
};

std::vector<ListedEntry> Entries(const platform::FolderListing& listing)
{
    std::vector<ListedEntry> out;
    for (std::size_t i = 0; i < listing.Count(); ++i)
        out.push_back({platform::ToUtf8(listing.Name(i)), listing.Attributes(i)});
    return out;
}

// What a search of the pattern gives, in its order.
std::vector<ListedEntry> Searched(LPCWSTR pattern, bool namesOnly)
{
    std::vector<ListedEntry> out;
    WIN32_FIND_DATAW data;
    HANDLE find = namesOnly ? FindFirstFileNamesW(pattern, &data) : FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do
        out.push_back({platform::ToUtf8(data.cFileName), data.dwFileAttributes});
    while (FindNextFileW(find, &data));
    FindClose(find);
    return out;
}

// A folder of every kind of entry reads as the searches read it, with and
// without the read-only bit, before and after its plain marker is set, and
// gives the identity its unit path has.
TEST_F(FolderListingTest, ReadsWhatTheSearchesRead)
{
    for (const char* name : {"Mix/b.mp3", "Mix/A.mp3", "Mix/Sub/in.mp3", "Mix/\xED\x95\x9C.mp3", "Mix/bad\x01.mp3"})
        Write(std::string("HDD/") + name);
    ASSERT_TRUE(SetFileAttributesW(u"\\HDD\\Mix\\b.mp3", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(u"\\HDD\\Mix\\Sub", FILE_ATTRIBUTE_SYSTEM));
    fs::create_symlink("A.mp3", unit.Host("HDD/Mix/link.mp3"));
    fs::create_symlink("/", unit.Host("HDD/Mix/outside"));
    for (bool withReadOnly : {false, true}) {
        SCOPED_TRACE(withReadOnly);
        const std::vector<ListedEntry> expected = Searched(u"\\HDD\\Mix\\*.*", !withReadOnly);
        ASSERT_EQ(5u, expected.size());        // no control character, nothing outside
        for (int pass = 0; pass < 2; ++pass) { // the second with the folder marked plain
            platform::FolderListing listing;
            ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), listing.Open(u"\\hdd\\mix", withReadOnly));
            EXPECT_EQ(expected, Entries(listing));
            std::uint64_t device = 0, inode = 0, unitDevice = 0, unitInode = 0;
            ASSERT_TRUE(listing.Identity(device, inode));
            ASSERT_TRUE(platform::UnitFileIdentity(u"\\HDD\\Mix", unitDevice, unitInode));
            EXPECT_EQ(std::make_pair(unitDevice, unitInode), std::make_pair(device, inode));
        }
    }
    // A folder with bits is never marked plain; one whose entries never had
    // bits needs no mark to be listed as plain.
    char marker[8] = {};
    EXPECT_NE(1, getxattr(unit.Host("HDD/Mix").c_str(), "user.wren.plain", marker, sizeof marker));
    EXPECT_EQ(1, getxattr(unit.Host("HDD/Mix").c_str(), "user.wren.bits", marker, sizeof marker));
    EXPECT_GT(0, getxattr(unit.Host("HDD/Mix/Sub").c_str(), "user.wren.bits", marker, sizeof marker));
    // The unit's root lists its drives only.
    fs::create_directory(unit.Host("config"));
    platform::FolderListing top;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), top.Open(u"\\", false));
    EXPECT_EQ(Searched(u"\\*.*", true), Entries(top));
}

TEST_F(FolderListingTest, FailsAsTheSearchDoes)
{
    fs::create_directory(unit.Host("HDD/Empty"));
    Write("HDD/file.mp3");
    struct Case {
        LPCWSTR path;
        DWORD error;
    } cases[] = {
        {u"\\HDD\\Empty", ERROR_SUCCESS},           {u"\\HDD\\Missing", ERROR_PATH_NOT_FOUND},
        {u"\\HDD\\file.mp3", ERROR_PATH_NOT_FOUND}, {u"\\HDD\\..\\config", ERROR_BAD_PATHNAME},
        {u"\\HDD\\wild*", ERROR_INVALID_NAME},      {nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        platform::FolderListing listing;
        EXPECT_EQ(c.error, listing.Open(c.path, false)) << (c.path ? platform::ToUtf8(c.path) : "null");
        EXPECT_EQ(0u, listing.Count());
    }
}

// A sub-folder is opened in its parent's open folder, a link by its unit
// path (so one leading outside the drives is refused), and a folder that a
// link replaced after the parent was read is not followed out either.
TEST_F(FolderListingTest, OpensSubFoldersInTheirParentAndLinksByTheirPath)
{
    Write("HDD/Top/Plain/a.mp3");
    Write("HDD/Top/Gone/b.mp3");
    Write("NAND/Target/c.mp3");
    fs::create_directory_symlink(unit.Host("NAND/Target"), unit.Host("HDD/Top/Inside"));
    fs::create_directory_symlink("/", unit.Host("HDD/Top/Outside"));
    platform::FolderListing top;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), top.Open(u"\\HDD\\Top", false));
    ASSERT_EQ((std::vector<ListedEntry>{{"Gone", FILE_ATTRIBUTE_DIRECTORY},
                                        {"Inside", FILE_ATTRIBUTE_DIRECTORY},
                                        {"Plain", FILE_ATTRIBUTE_DIRECTORY}}),
              Entries(top));
    fs::remove_all(unit.Host("HDD/Top/Gone"));
    fs::create_directory_symlink("/", unit.Host("HDD/Top/Gone"));

    struct Case {
        std::size_t index;
        LPCWSTR path;
        DWORD error;
        std::vector<ListedEntry> entries;
    } cases[] = {
        {0, u"\\HDD\\Top\\Gone\\", ERROR_ACCESS_DENIED, {}},
        {1, u"\\HDD\\Top\\Inside\\", ERROR_SUCCESS, {{"c.mp3", FILE_ATTRIBUTE_NORMAL}}},
        {2, u"\\HDD\\Top\\Plain\\", ERROR_SUCCESS, {{"a.mp3", FILE_ATTRIBUTE_NORMAL}}},
    };
    for (bool parentOpen : {true, false}) {
        if (!parentOpen)
            top.CloseFolder(); // the entries stay; children go by their paths
        for (const Case& c : cases) {
            SCOPED_TRACE(platform::ToUtf8(c.path) + (parentOpen ? " open" : " closed"));
            platform::FolderListing child;
            EXPECT_EQ(c.error, child.OpenChild(top, c.index, c.path, false));
            EXPECT_EQ(c.entries, Entries(child));
        }
    }
    EXPECT_EQ(3u, top.Count());
}

} // namespace
