/*
 * Tests the unit's Win32-style file layer against a temporary unit root with NAND, HDD and Storage
 * Card folders. Unit paths are matched without regard to case onto host entries, kept inside the
 * drive folders, and refused when they lead elsewhere. The tests drive opening, finding, moving,
 * copying, attributes, share modes, times and free space through that layer. Each result is
 * checked both through the API and directly on the host with std::filesystem and extended
 * attributes. Small helpers wrap the API calls so tests compare plain strings and vectors. Some
 * tests also call internal pieces directly: HostPath, UnitPathOf, OpenUnitFile, CreateNewFileIn
 * and the listing state behind names-only searches.
 */
#include "platform/io/File.h"

#include "platform/base/Error.h"
#include "platform/base/Handle.h"
#include "platform/base/Text.h"
#include "platform/io/FileInternal.h"
#include "platform/io/FreeSpace.h"
#include "platform/io/Io.h"
#include "platform/unit/Unit.h"

#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test works on its own unit root with the usual top-level folders.
class FileTest : public ::testing::Test {
protected:
    // Made on the host before each test; later tests rely on exactly these three, for example the
    // root listing.
    void SetUp() override
    {
        for (const char* folder : {"NAND", "HDD", "Storage Card"})
            fs::create_directory(Host(folder));
    }

    // A host path under the root joined with '/', bypassing the unit's look-up, so tests can see
    // what really landed on disk.
    std::string Host(const std::string& relative) const { return unit.Host(relative); }

    TempUnit unit{"wren-file"};
    // Declared after unit so the reference binds to an object that is already built.
    const std::string& root = unit.Root();
};

// An open handle that closes itself.
struct File {
    // INVALID_HANDLE_VALUE when the open failed; GetLastError then holds the reason, and tests
    // read it right after construction.
    HANDLE handle;
    // The defaults read and write, share nothing and use OPEN_ALWAYS, so a bare File(path) creates
    // a missing file and shuts out every other opener while it lives.
    explicit File(LPCWSTR path, DWORD access = GENERIC_READ | GENERIC_WRITE, DWORD share = 0,
                  DWORD disposition = OPEN_ALWAYS, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
        : handle(CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr))
    {
    }
    // Only a real handle is closed, so failed opens can go out of scope; tests use braces to close
    // a handle before checking the file.
    ~File()
    {
        if (Ok())
            CloseHandle(handle);
    }
    bool Ok() const { return handle != INVALID_HANDLE_VALUE; }
};

// CREATE_ALWAYS replaces any existing file, and the attributes apply at creation; it returns true
// only when every byte was written.
bool WriteText(LPCWSTR path, const std::string& text, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    File file(path, GENERIC_WRITE, 0, CREATE_ALWAYS, attributes);
    DWORD written = 0;
    return file.Ok() && WriteFile(file.handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)
        && written == text.size();
}

// Returns nullopt when the open fails or the read is short, so a comparison against a string also
// tells a missing file from an empty one.
std::optional<std::string> ReadText(LPCWSTR path)
{
    File file(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!file.Ok())
        return std::nullopt;
    // Sized from the low 32 bits of the size, which is enough for the small files these tests
    // write.
    std::string text(GetFileSize(file.handle, nullptr), '\0');
    DWORD read = 0;
    if (!ReadFile(file.handle, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) || read != text.size())
        return std::nullopt;
    return text;
}

// Reads the host file's bytes directly, without the unit's look-up or share modes.
std::string HostText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names found by a pattern, in the order given; error code of the first call
// when nothing is found.
std::vector<std::string> List(LPCWSTR pattern, DWORD* error = nullptr)
{
    // Names keep the order the find returns, and tests compare that order; in the cases here it is
    // byte order, capitals first (B.TXT, Sub, a.txt).
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return names;
    }
    do
        names.push_back(platform::ToUtf8(data.cFileName));
    while (FindNextFileW(find, &data));
    // Enumeration must end with ERROR_NO_MORE_FILES, not with some other failure.
    EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
    EXPECT_TRUE(FindClose(find));
    return names;
}

// Only the first match's data is kept, and its handle is closed at once.
std::optional<WIN32_FIND_DATAW> FindOne(LPCWSTR path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(find);
    return data;
}

TEST_F(FileTest, LookupIgnoresCaseAndKeepsTheCreatedCase)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\DATA", nullptr));
    ASSERT_TRUE(WriteText(u"\\NAND\\DATA\\Wren_Main.reg", "first"));
    // Different case and '/' separators both find the same file.
    EXPECT_EQ("first", ReadText(u"\\nand\\data\\WREN_MAIN.REG"));
    EXPECT_EQ("first", ReadText(u"/NAND/DATA/wren_main.reg"));
    EXPECT_EQ("first", ReadText(u"nand\\Data\\Wren_Main.reg")); // no leading '\': from the root too

    // Writing through another case replaces the same file, under its name.
    ASSERT_TRUE(WriteText(u"\\NAND\\data\\wren_main.REG", "second"));
    // Writing through another case replaced the content but kept the single entry under the case
    // it was created with.
    EXPECT_EQ(std::vector<std::string>{"Wren_Main.reg"}, List(u"\\NAND\\DATA\\*"));
    EXPECT_EQ("second", HostText(Host("NAND/DATA/Wren_Main.reg")));

    ASSERT_TRUE(WriteText(u"\\NAND\\Ärger Ölfeld.txt", "latin"));
    // Case folding covers non-ASCII letters as well: Ä and ä match.
    EXPECT_EQ("latin", ReadText(u"\\nand\\äRGER öLFELD.TXT"));

    DWORD error = 0;
    // With the flag true the entry must exist; the result carries the on-disk case, whatever case
    // was asked for.
    const std::string host = platform::HostPath(u"\\nand\\data\\wren_main.reg", true, &error);
    EXPECT_EQ(Host("NAND/DATA/Wren_Main.reg"), host);
    // UnitPathOf maps back to a unit path using the on-disk names.
    EXPECT_EQ(u"\\NAND\\DATA\\Wren_Main.reg", platform::UnitPathOf(host));
    // With the flag false a missing last part is accepted and kept as written.
    EXPECT_EQ(Host("NAND/DATA/New.bin"), platform::HostPath(u"\\nand\\DATA\\New.bin", false, &error));
    // With the flag true a missing entry gives "" and sets ERROR_FILE_NOT_FOUND.
    EXPECT_EQ("", platform::HostPath(u"\\nand\\DATA\\New.bin", true, &error));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error);
    // The root itself maps to "\"; a host path outside the root gives an empty unit path.
    EXPECT_EQ(u"\\", platform::UnitPathOf(root));
    EXPECT_EQ(u"", platform::UnitPathOf("/etc/passwd"));
}

// Each look-up sees the folder as it is now: an entry renamed to another
// case, replaced by a link or removed right after a look-up by its exact
// name is found (or not) as it stands.
TEST_F(FileTest, LookupsFollowChangesAtOnce)
{
    fs::create_directories(Host("NAND/Pics"));
    ASSERT_TRUE(WriteText(u"\\NAND\\Pics\\Intro.bmp", "a"));
    EXPECT_EQ(Host("NAND/Pics/Intro.bmp"), platform::HostPath(u"\\NAND\\Pics\\Intro.bmp", true));
    // Renamed to another case on the host, the file is still found by its old spelling, which
    // shows no old name is kept.
    fs::rename(Host("NAND/Pics/Intro.bmp"), Host("NAND/Pics/INTRO.BMP"));
    EXPECT_EQ(Host("NAND/Pics/INTRO.BMP"), platform::HostPath(u"\\NAND\\Pics\\Intro.bmp", true));
    ASSERT_TRUE(WriteText(u"\\HDD\\Intro.bmp", "b"));
    fs::rename(Host("NAND/Pics"), Host("NAND/Old"));
    // A folder swapped for a link into HDD is followed at once, because the link stays inside the
    // root.
    fs::create_directory_symlink(Host("HDD"), Host("NAND/Pics"));
    EXPECT_EQ(Host("HDD/Intro.bmp"), platform::HostPath(u"\\NAND\\Pics\\Intro.bmp", true));
    EXPECT_EQ("b", ReadText(u"\\NAND\\Pics\\Intro.bmp"));
    fs::remove(Host("HDD/Intro.bmp"));
    DWORD error = 0;
    // Removed on the host, the file is gone at once for the next look-up.
    EXPECT_EQ("", platform::HostPath(u"\\NAND\\Pics\\Intro.bmp", true, &error));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error);
}

// A unit file opened for reading in one call: the file the look-up finds,
// in any case and through a link inside the drives, with its status; and
// the look-up's and the opener's refusals, a FIFO refused without a wait.
TEST_F(FileTest, OpeningAUnitFileOpensWhatTheLookupFinds)
{
    fs::create_directories(Host("NAND/Pics"));
    ASSERT_TRUE(WriteText(u"\\NAND\\Pics\\Intro.bmp", "intro"));
    ASSERT_TRUE(WriteText(u"\\HDD\\far.bmp", "far!"));
    fs::create_directory_symlink(Host("HDD"), Host("NAND/inside"));
    // A link that leads out of the root; anything reached through it is refused.
    fs::create_directory_symlink(fs::temp_directory_path(), Host("NAND/tmp"));
    // Opening a FIFO for reading would block until a writer came, so the case table shows it
    // refused outright.
    ASSERT_EQ(0, mkfifo(Host("NAND/pipe").c_str(), 0666));

    struct Case {
        const char16_t* path;
        const char* text; // null: refused with error
        DWORD error;
    };
    const Case cases[] = {
        {u"\\NAND\\Pics\\Intro.bmp", "intro", 0},
        {u"\\nand\\PICS\\intro.BMP", "intro", 0},
        {u"\\NAND\\inside\\far.bmp", "far!", 0},
        {u"\\NAND\\Pics\\Other.bmp", nullptr, ERROR_FILE_NOT_FOUND},
        {u"\\NAND\\None\\Intro.bmp", nullptr, ERROR_PATH_NOT_FOUND},
        {u"\\NAND\\Pics", nullptr, ERROR_ACCESS_DENIED},
        {u"\\NAND\\pipe", nullptr, ERROR_ACCESS_DENIED},
        {u"\\NAND\\tmp\\x.bmp", nullptr, ERROR_ACCESS_DENIED},
        {u"\\NAND\\..\\x.bmp", nullptr, ERROR_BAD_PATHNAME},
        {u"\\NAND\\bad*name", nullptr, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.path));
        DWORD error = 0;
        struct stat status {};
        // Returns an open descriptor with its stat filled in, or -1 with the look-up's error.
        const int fd = platform::OpenUnitFile(c.path, &error, &status);
        if (!c.text) {
            EXPECT_EQ(-1, fd);
            EXPECT_EQ(c.error, error);
            continue;
        }
        ASSERT_GE(fd, 0);
        // Zeroed so the bytes read form a C string; each expected text is shorter than the 16
        // bytes.
        char text[16] = {};
        EXPECT_EQ(static_cast<ssize_t>(std::strlen(c.text)), read(fd, text, sizeof text));
        EXPECT_STREQ(c.text, text);
        // The status belongs to the file that was opened, so its size matches what was read.
        EXPECT_EQ(static_cast<off_t>(std::strlen(c.text)), status.st_size);
        close(fd);
    }
}

TEST_F(FileTest, ANewFileMadeInAKnownFolderTakesNothingThatIsThere)
{
    fs::create_directories(Host("NAND/Pics"));
    ASSERT_TRUE(WriteText(u"\\NAND\\Pics\\Intro.bmp", "intro"));
    // A dangling link: far.bmp is never written, so only the link's name exists.
    fs::create_symlink(Host("HDD/far.bmp"), Host("NAND/Pics/link.bmp"));
    // The host folder is resolved once here and passed to each CreateNewFileIn call.
    const std::string pics = platform::HostPath(u"\\NAND\\Pics", true);
    struct Case {
        std::string folder;
        const char16_t* path;
        DWORD error; // 0: made
    };
    // An existing name or a link of that name, even a dangling one, gives ERROR_FILE_EXISTS; a
    // host folder that is not the path's folder gives ERROR_ACCESS_DENIED.
    const Case cases[] = {
        {pics, u"\\NAND\\Pics\\New.bmp", 0},
        {pics, u"\\NAND\\Pics\\Intro.bmp", ERROR_FILE_EXISTS},
        {pics, u"\\NAND\\Pics\\link.bmp", ERROR_FILE_EXISTS},
        {pics, u"\\NAND\\Pics\\bad*name", ERROR_INVALID_NAME},
        {fs::temp_directory_path().string(), u"\\NAND\\Pics\\Far.bmp", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.path));
        // Cleared so that an error from an earlier step cannot pass for this call's error.
        SetLastError(0);
        HANDLE file = platform::CreateNewFileIn(c.folder, c.path, FILE_ATTRIBUTE_NORMAL);
        // The last error is compared only where a failure is expected.
        EXPECT_EQ(c.error, c.error ? GetLastError() : 0u);
        if (file == INVALID_HANDLE_VALUE) {
            EXPECT_NE(0u, c.error);
            continue;
        }
        EXPECT_EQ(0u, c.error);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
        CloseHandle(file);
    }
    EXPECT_EQ("new", ReadText(u"\\NAND\\Pics\\New.bmp"));
    EXPECT_EQ("intro", ReadText(u"\\NAND\\Pics\\Intro.bmp"));
    // The dangling link was not followed: its target was never created.
    EXPECT_FALSE(fs::exists(Host("HDD/far.bmp")));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "Far.bmp"));
}

// A root named through a link still gives the real paths of its entries.
TEST_F(FileTest, ARootNamedThroughALinkGivesRealPaths)
{
    ASSERT_TRUE(WriteText(u"\\NAND\\a.txt", "a"));
    // A second name for the same root, made as a link beside it.
    const std::string link = root + "-link";
    fs::create_directory_symlink(root, link);
    platform::CloseUnit();
    ASSERT_TRUE(platform::OpenUnit(link));
    // Opened through the link, look-ups still give paths under the real root, both for an existing
    // entry and for a new one.
    EXPECT_EQ(Host("NAND/a.txt"), platform::HostPath(u"\\NAND\\a.txt", true));
    EXPECT_EQ(Host("NAND/b.txt"), platform::HostPath(u"\\NAND\\b.txt", false));
    EXPECT_EQ("a", ReadText(u"\\NAND\\a.txt"));
    // The link is removed and the unit reopened on the real root the fixture uses.
    platform::CloseUnit();
    fs::remove(link);
    ASSERT_TRUE(platform::OpenUnit(root));
}

TEST_F(FileTest, PathsThatLeaveTheRootAreRefused)
{
    const fs::path outside = fs::temp_directory_path();
    fs::create_directory_symlink(outside, Host("NAND/tmp"));
    fs::create_symlink(Host("NAND/nothing"), Host("NAND/dangling"));
    fs::create_directory_symlink(Host("HDD"), Host("NAND/inside"));

    struct Case {
        const char16_t* path;
        DWORD error;
    };
    // Climbing with "..", a drive letter, or a ':' in a name gives ERROR_BAD_PATHNAME; a link
    // leading out, named in any case, or a dangling link gives ERROR_ACCESS_DENIED.
    const Case cases[] = {
        {u"..\\escape.txt", ERROR_BAD_PATHNAME},
        {u"\\NAND\\..\\..\\escape.txt", ERROR_BAD_PATHNAME},
        {u"C:\\escape.txt", ERROR_BAD_PATHNAME},
        {u"\\NAND\\a:b", ERROR_BAD_PATHNAME},
        {u"\\NAND\\tmp\\wren-file-escape.txt", ERROR_ACCESS_DENIED},
        {u"\\NAND\\TMP", ERROR_ACCESS_DENIED},
        {u"\\NAND\\dangling", ERROR_ACCESS_DENIED},
        {u"\\NAND\\bad*name", ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.path));
        File file(c.path, GENERIC_WRITE, 0, CREATE_ALWAYS);
        EXPECT_FALSE(file.Ok());
        EXPECT_EQ(c.error, GetLastError());
        DWORD error = 0;
        // The look-up alone gives the same error as CreateFileW for every case.
        EXPECT_EQ("", platform::HostPath(c.path, false, &error));
        EXPECT_EQ(c.error, error);
    }
    EXPECT_FALSE(fs::exists(outside / "wren-file-escape.txt"));
    // CREATE_ALWAYS on the dangling link did not create its target.
    EXPECT_FALSE(fs::exists(Host("NAND/nothing")));
    EXPECT_FALSE(CreateDirectoryW(u"\\NAND\\tmp\\wren-file-escape", nullptr));
    WIN32_FIND_DATAW data;
    // Listing through the outward link is refused too, not just opening or creating.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW(u"\\NAND\\tmp\\*", &data));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());

    // Neither a writer nor a reader waits on a FIFO: it is no file.
    ASSERT_EQ(0, mkfifo(Host("NAND/pipe").c_str(), 0666));
    for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
        EXPECT_FALSE(File(u"\\NAND\\pipe", access, 0, OPEN_EXISTING).Ok());
        EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    }

    // A link that stays inside the root works; listings skip the other links
    // and whatever is not a file or a folder.
    ASSERT_TRUE(WriteText(u"\\NAND\\inside\\through.txt", "ok"));
    EXPECT_EQ("ok", HostText(Host("HDD/through.txt")));
    // The outward and dangling links and the FIFO are left out; only the link that stays inside
    // the root is listed.
    EXPECT_EQ(std::vector<std::string>{"inside"}, List(u"\\NAND\\*.*"));
}

// The root's own state (configuration, registry, lock) and anything else
// beside the unit's drives is out of reach of every route: by its path, in
// any case, with '/' separators, and through links inside a drive.
TEST_F(FileTest, ThePlatformsOwnStateIsOutOfReach)
{
    // The root's own state sits beside the drive folders and is written on the host, so the test
    // can show that no call below changed it.
    const char* stateFiles[] = {"config/programs.conf", "config/serial.conf", "registry/HKLM", "run/unit.lock"};
    for (const char* file : stateFiles) {
        fs::create_directories(fs::path(Host(file)).parent_path());
        std::ofstream(Host(file)) << "original";
    }
    // A link from inside a drive back to the root, and a second one straight to config.
    fs::create_directory_symlink(root, Host("NAND/up"));
    fs::create_directory_symlink(Host("config"), Host("NAND/cfg"));
    ASSERT_TRUE(WriteText(u"\\NAND\\x.txt", "x"));

    // The state paths in other cases, without a leading '\', with '/', and through both links; the
    // state folders themselves; and a new file at the root beside the drives.
    const char16_t* paths[] = {
        u"\\config\\programs.conf",
        u"\\CONFIG\\Programs.conf",
        u"config\\serial.conf",
        u"/registry/HKLM",
        u"\\run\\unit.lock",
        u"\\NAND\\up\\config\\programs.conf",
        u"\\NAND\\cfg\\serial.conf",
        u"\\run",
        u"\\config",
        u"\\NAND\\up",
        u"\\evil.txt",
    };
    WIN32_FIND_DATAW data;
    // Every call that reads, writes, lists or resolves must refuse each of these paths, whether as
    // source or as target.
    for (const char16_t* path : paths) {
        SCOPED_TRACE(platform::ToUtf8(path));
        EXPECT_FALSE(File(path, GENERIC_WRITE, 0, CREATE_ALWAYS).Ok());
        EXPECT_FALSE(File(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).Ok());
        EXPECT_FALSE(DeleteFileW(path));
        EXPECT_FALSE(RemoveDirectoryW(path));
        EXPECT_FALSE(CreateDirectoryW(path, nullptr));
        EXPECT_FALSE(MoveFileW(path, u"\\NAND\\moved"));
        EXPECT_FALSE(MoveFileW(u"\\NAND\\x.txt", path));
        EXPECT_FALSE(MoveFileExW(u"\\NAND\\x.txt", path, MOVEFILE_REPLACE_EXISTING));
        EXPECT_FALSE(CopyFileW(path, u"\\NAND\\copied", FALSE));
        EXPECT_FALSE(CopyFileW(u"\\NAND\\x.txt", path, FALSE));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path));
        EXPECT_FALSE(SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN));
        EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW(path, &data));
        EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((std::u16string(path) + u"\\*").c_str(), &data));
        EXPECT_EQ("", platform::HostPath(path, false));
    }
    for (const char* file : stateFiles)
        EXPECT_EQ("original", HostText(Host(file))) << file;
    EXPECT_FALSE(fs::exists(Host("NAND/moved")));
    EXPECT_FALSE(fs::exists(Host("NAND/copied")));
    EXPECT_FALSE(fs::exists(Host("evil.txt")));
    EXPECT_EQ("x", HostText(Host("NAND/x.txt")));
    // A host path to a state file has no unit path at all.
    EXPECT_EQ(std::u16string(), platform::UnitPathOf(Host("config/programs.conf")));

    // Listings show the drives at the top and skip the links that lead out
    // of them.
    EXPECT_EQ((std::vector<std::string>{"HDD", "NAND", "Storage Card"}), List(u"\\*"));
    EXPECT_EQ((std::vector<std::string>{"HDD", "NAND", "Storage Card"}), List(u"*.*"));
    // The links up and cfg lead out of the drives, so the NAND listing shows only x.txt.
    EXPECT_EQ(std::vector<std::string>{"x.txt"}, List(u"\\NAND\\*"));
    // The drives themselves work as before.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"\\nand"));
    EXPECT_TRUE(CopyFileW(u"\\NAND\\x.txt", u"\\Storage Card\\x.txt", FALSE));
}

// Names on disk that no unit path could open again are not listed: bytes
// that are not UTF-8 (which would read as U+FFFD, the name of another file),
// a '\\' (which would read as a separator), and characters unit names cannot
// hold. Every name listed opens the entry of exactly that name, and deleting
// it deletes that entry only.
TEST_F(FileTest, ListedNamesOpenTheSameFileAgain)
{
    // Pairs of host file name and content. Only Plain.txt and the real U+FFFD name can be named
    // again from a unit path; the others hold bytes or characters unit names cannot carry.
    const std::pair<std::string, std::string> disk[] = {
        {"\xFF.txt", "ff"}, {"\xFE.txt", "fe"},   {"\xEF\xBF\xBD.txt", "real"}, {"x\\y", "backslash"},
        {"a:b", "colon"},   {"star*", "star"},    {"q?", "question"},           {"p|q", "bar"},
        {"lt<", "less"},    {"quote\"", "quote"}, {"ctl\x01", "control"},       {"Plain.txt", "plain"},
    };
    for (const auto& [name, text] : disk)
        std::ofstream(Host("NAND/" + name)) << text;
    fs::create_directory(Host("NAND/x"));
    // Folder x holding y: the unit path \NAND\x\y names this file, not the host file whose name
    // holds a backslash.
    std::ofstream(Host("NAND/x/y")) << "nested";

    const std::vector<std::string> listed = List(u"\\NAND\\*");
    EXPECT_EQ((std::vector<std::string>{"Plain.txt", "x", "\xEF\xBF\xBD.txt"}), listed);
    for (const std::string& name : listed) {
        // x is a folder, so ReadText could not open it.
        if (name == "x")
            continue;
        const std::u16string path = u"\\NAND\\" + platform::FromUtf8(name);
        // Each listed name, read back through the unit, gives exactly the bytes of the host file
        // of that name.
        EXPECT_EQ(HostText(Host("NAND/" + name)), ReadText(path.c_str()).value_or("<none>")) << name;
    }
    // The U+FFFD name deletes the file that really has that name; the files whose bytes are not
    // UTF-8 are not touched.
    EXPECT_TRUE(DeleteFileW(u"\\NAND\\\uFFFD.txt"));
    EXPECT_FALSE(fs::exists(Host("NAND/\xEF\xBF\xBD.txt")));
    // With the real U+FFFD file gone, its name finds nothing else.
    EXPECT_FALSE(DeleteFileW(u"\\NAND\\\uFFFD.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"\\NAND\\\uFFFD.TXT"));
    // Deletes the file in folder x; the host file named with a backslash still holds "backslash",
    // as the loop below checks.
    EXPECT_TRUE(DeleteFileW(u"\\NAND\\x\\y"));
    for (const auto& [name, text] : disk) {
        // The U+FFFD file is skipped because it was deleted above.
        if (name != "\xEF\xBF\xBD.txt") {
            EXPECT_EQ(text, HostText(Host("NAND/" + name))) << name;
        }
    }
}

// One disposition, tried on a file that exists beforehand or not.
struct DispositionCase {
    DWORD disposition;
    bool existing;
    bool opens;
    // What GetLastError returns after the call, whether it opened or not.
    DWORD error;         // last error after the call
    // A nullptr means no file may exist afterwards.
    const char* content; // the file afterwards; null: no file
};

TEST_F(FileTest, DispositionsAndTheirErrors)
{
    // CREATE_ALWAYS and OPEN_ALWAYS still succeed on an existing file but set
    // ERROR_ALREADY_EXISTS; the value 7 is no defined disposition and leaves the old file
    // untouched.
    const DispositionCase cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {7, true, false, ERROR_INVALID_PARAMETER, "old"},
    };
    int index = 0;
    for (const DispositionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.existing ? " existing" : " new"));
        // Each case gets its own file, case0 to case10, so no case sees another's leftovers.
        const std::u16string path = u"\\HDD\\case" + platform::FromUtf8(std::to_string(index++));
        if (c.existing) {
            ASSERT_TRUE(WriteText(path.c_str(), "old"));
        }
        // A non-zero marker, so the cases that expect ERROR_SUCCESS show the call cleared the last
        // error, not just left it alone.
        SetLastError(12345);
        {
            // Closed at the end of this block, because it shares nothing and would block the
            // ReadText below.
            File file(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
            EXPECT_EQ(c.opens, file.Ok());
            EXPECT_EQ(c.error, GetLastError());
        }
        if (c.content) {
            EXPECT_EQ(c.content, ReadText(path.c_str()));
        } else {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
        }
    }

    struct Refusal {
        const char16_t* path;
        DWORD disposition;
        DWORD error;
    };
    // A missing parent gives ERROR_PATH_NOT_FOUND even when the call would create the file;
    // folders and the root cannot be opened as files.
    const Refusal refusals[] = {
        {u"\\HDD\\missing\\x.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"\\HDD\\missing\\x.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\NAND", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\NAND\\", OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\", OPEN_EXISTING, ERROR_ACCESS_DENIED},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(platform::ToUtf8(r.path));
        File file(r.path, GENERIC_READ, 0, r.disposition);
        EXPECT_FALSE(file.Ok());
        EXPECT_EQ(r.error, GetLastError());
    }
}

struct ShareCase {
    // The first handle's access and share mode, then the second's; secondOpens says whether the
    // second open succeeds.
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

TEST_F(FileTest, ShareModesBetweenHandles)
{
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    const ShareCase cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR, false}, // the first does not share writing
        {R, SR | SW, W, SR, true},
        {W, 0, R, SR | SW, false}, // the first shares nothing
        {R, SR, R, 0, false},      // the second would not share the first's reading
        {0, 0, R | W, 0, true},    // no data access takes no part
        {R | W, SR | SW, R | W, SR | SW, true},
    };
    ASSERT_TRUE(WriteText(u"\\NAND\\shared.bin", "content"));
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
                                        << c.secondShare);
        File first(u"\\NAND\\shared.bin", c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_TRUE(first.Ok());
        // Opened through another case, so the share check applies to the file, not to the
        // spelling.
        File second(u"\\nand\\SHARED.bin", c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(c.secondOpens, second.Ok());
        if (!c.secondOpens) {
            EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
        }
    }

    {
        // A reader that shares only reading refuses a writer, a delete and a move.
        File reader(u"\\NAND\\shared.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        // A refused CREATE_ALWAYS leaves the file as it was.
        File writer(u"\\NAND\\shared.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
        EXPECT_FALSE(writer.Ok());
        EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
        EXPECT_FALSE(DeleteFileW(u"\\NAND\\shared.bin"));
        EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
        EXPECT_FALSE(MoveFileW(u"\\NAND\\shared.bin", u"\\NAND\\moved.bin"));
        EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
    }
    // The refused CREATE_ALWAYS did not truncate the file before it failed.
    EXPECT_EQ("content", ReadText(u"\\NAND\\shared.bin"));
    {
        // With FILE_SHARE_DELETE added, the file can be deleted while it is still open.
        File reader(u"\\NAND\\shared.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
        EXPECT_TRUE(DeleteFileW(u"\\NAND\\shared.bin"));
    }
}

// A file just made by an exclusive create, by either call that makes one,
// is held by its share mode like any other open file: against a second
// open, a delete, a move, a replacement, a kept save or a copy onto it, from
// this thread or another; once closed, nothing holds it.
TEST_F(FileTest, AFileMadeNewIsHeldLikeAnyOpenFile)
{
    ASSERT_TRUE(WriteText(u"\\HDD\\other.bin", "other"));
    const std::string hdd = platform::HostPath(u"\\HDD", true);
    // Two ways to make a new file: CreateFileW with CREATE_NEW and the given share mode, and
    // CreateNewFileIn, which takes no share mode.
    const std::function<HANDLE(DWORD share)> makers[] = {
        [](DWORD share) {
            return CreateFileW(u"\\HDD\\new.bin", GENERIC_WRITE, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        },
        [&](DWORD) { return platform::CreateNewFileIn(hdd, u"\\HDD\\new.bin", FILE_ATTRIBUTE_NORMAL); },
    };
    struct Attempt {
        const char* what;
        std::function<bool()> run;
    };
    // Each attempt returns whether it succeeded; GetLastError is read right after it runs.
    const Attempt attempts[] = {
        {"open", [] { return File(u"\\hdd\\NEW.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).Ok(); }},
        {"delete", [] { return DeleteFileW(u"\\HDD\\new.bin") != FALSE; }},
        {"move", [] { return MoveFileW(u"\\HDD\\new.bin", u"\\HDD\\moved.bin") != FALSE; }},
        {"replace",
         [] { return MoveFileExW(u"\\HDD\\other.bin", u"\\HDD\\new.bin", MOVEFILE_REPLACE_EXISTING) != FALSE; }},
        {"keep", [] { return platform::KeepFile(u"\\HDD\\new.bin", "kept", 4, FILE_ATTRIBUTE_NORMAL) != FALSE; }},
        {"copy onto", [] { return CopyFileW(u"\\HDD\\other.bin", u"\\HDD\\new.bin", FALSE) != FALSE; }},
    };
    for (const auto& make : makers) {
        for (const Attempt& attempt : attempts) {
            // Every attempt also runs on another thread, so a hold on the file is not limited to
            // the thread that made it.
            for (const bool elsewhere : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << (&make - makers) << " " << attempt.what << (elsewhere ? " (thread)" : ""));
                // Clears what the previous round left (the file, or its moved copy) so each maker
                // starts fresh.
                fs::remove(Host("HDD/new.bin"));
                fs::remove(Host("HDD/moved.bin"));
                // Made with no sharing, so every attempt below must be refused.
                HANDLE file = make(0);
                ASSERT_NE(INVALID_HANDLE_VALUE, file);
                bool done = true;
                DWORD error = 0;
                auto run = [&] {
                    done = attempt.run();
                    error = GetLastError();
                };
                if (elsewhere)
                    std::thread(run).join();
                else
                    run();
                EXPECT_FALSE(done);
                EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), error);
                // The refused attempt left the new file in place and did not touch other.bin, the
                // source of replace and copy.
                EXPECT_TRUE(fs::exists(Host("HDD/new.bin")));
                EXPECT_EQ("other", HostText(Host("HDD/other.bin")));
                CloseHandle(file);
                // After closing, the same attempt goes through.
                EXPECT_TRUE(attempt.run());
                // The replacing move used up other.bin, so it is written again for the next round.
                if (!fs::exists(Host("HDD/other.bin"))) {
                    ASSERT_TRUE(WriteText(u"\\HDD\\other.bin", "other"));
                }
            }
        }
    }
    // A new file opened with a share mode lets in what the mode shares.
    fs::remove(Host("HDD/new.bin"));
    // The first maker with FILE_SHARE_READ shares reading only.
    HANDLE shared = makers[0](FILE_SHARE_READ);
    ASSERT_NE(INVALID_HANDLE_VALUE, shared);
    EXPECT_TRUE(File(u"\\HDD\\new.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING).Ok());
    // The writer is refused because the first handle does not share writing.
    EXPECT_FALSE(File(u"\\HDD\\new.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING).Ok());
    CloseHandle(shared);
}

TEST_F(FileTest, ReadWriteSeekSizeAndTruncate)
{
    File file(u"\\HDD\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(file.Ok());
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file.handle, "Hello, unit!", 12, &done, nullptr));
    EXPECT_EQ(12u, done);
    EXPECT_EQ(12u, GetFileSize(file.handle, nullptr));

    char buffer[16] = {};
    EXPECT_EQ(0u, SetFilePointer(file.handle, 0, nullptr, FILE_BEGIN));
    ASSERT_TRUE(ReadFile(file.handle, buffer, 5, &done, nullptr));
    EXPECT_EQ("Hello", std::string(buffer, done));
    // Five back from the end of the 12 bytes puts the pointer at 7, just before "unit!".
    EXPECT_EQ(7u, SetFilePointer(file.handle, -5, nullptr, FILE_END));
    ASSERT_TRUE(ReadFile(file.handle, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ("unit!", std::string(buffer, done));
    // At the end: nothing read, and success.
    EXPECT_TRUE(ReadFile(file.handle, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(0u, done);

    // From 12, moving back 20 would reach -8, so the call fails with ERROR_NEGATIVE_SEEK and the
    // pointer stays.
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file.handle, -20, nullptr, FILE_CURRENT));
    EXPECT_EQ(ERROR_NEGATIVE_SEEK, GetLastError());
    // 9 is not a move method, so the call fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file.handle, 0, nullptr, 9));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());

    // Writing past the end fills the gap with zeros.
    EXPECT_EQ(14u, SetFilePointer(file.handle, 2, nullptr, FILE_END));
    ASSERT_TRUE(WriteFile(file.handle, "!", 1, &done, nullptr));
    EXPECT_EQ(15u, GetFileSize(file.handle, nullptr));
    EXPECT_EQ(5u, SetFilePointer(file.handle, 5, nullptr, FILE_BEGIN));
    // Cuts the file at the pointer, 5 bytes, leaving "Hello".
    EXPECT_TRUE(SetEndOfFile(file.handle));
    EXPECT_EQ(5u, GetFileSize(file.handle, nullptr));
    // Flushed before the host read, so the host sees the truncated bytes.
    EXPECT_TRUE(FlushFileBuffers(file.handle));
    EXPECT_EQ("Hello", HostText(Host("HDD/data.bin")));

    // OPEN_ALWAYS creates the file; a read-only handle refuses writing and truncating, and a
    // write-only one refuses reading.
    File reader(u"\\HDD\\other.bin", GENERIC_READ, 0, OPEN_ALWAYS);
    EXPECT_FALSE(WriteFile(reader.handle, "x", 1, &done, nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_FALSE(SetEndOfFile(reader.handle));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    File writer(u"\\HDD\\third.bin", GENERIC_WRITE, 0, OPEN_ALWAYS);
    EXPECT_FALSE(ReadFile(writer.handle, buffer, 1, &done, nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
}

TEST_F(FileTest, FileTimesRoundTrip)
{
    // Fields in order: year, month, day of week, day, hour, minute, second, milliseconds; the day
    // of week given here is 0 and plays no part.
    SYSTEMTIME when{2011, 7, 0, 15, 9, 30, 15, 250};
    FILETIME written;
    ASSERT_TRUE(SystemTimeToFileTime(&when, &written));
    {
        File file(u"\\HDD\\timed.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_TRUE(SetFileTime(file.handle, nullptr, nullptr, &written));
        FILETIME creation, access, write;
        ASSERT_TRUE(GetFileTime(file.handle, &creation, &access, &write));
        // The time set through the handle reads back the same through that handle.
        EXPECT_EQ(0, CompareFileTime(&written, &write));
    }
    // Read by a find after the handle closed, so the time stayed with the file.
    const auto found = FindOne(u"\\HDD\\timed.txt");
    ASSERT_TRUE(found);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&found->ftLastWriteTime, &back));
    EXPECT_EQ(2011, back.wYear);
    EXPECT_EQ(15, back.wDay);
    EXPECT_EQ(30, back.wMinute);
    EXPECT_EQ(250, back.wMilliseconds);
    EXPECT_EQ(5, back.wDayOfWeek); // a Friday
}

TEST_F(FileTest, HiddenAndReadOnlyAttributes)
{
    ASSERT_TRUE(WriteText(u"\\NAND\\secret.reg", "data", FILE_ATTRIBUTE_HIDDEN));
    auto found = FindOne(u"\\NAND\\SECRET.REG");
    ASSERT_TRUE(found);
    // Exactly the hidden bit, with no archive or normal bit added.
    EXPECT_EQ(FILE_ATTRIBUTE_HIDDEN, found->dwFileAttributes);
    EXPECT_EQ(4u, found->nFileSizeLow);
    EXPECT_EQ(FILE_ATTRIBUTE_HIDDEN, GetFileAttributesW(u"\\NAND\\secret.reg"));

    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\secret.reg", FILE_ATTRIBUTE_NORMAL));
    // With every bit cleared, FILE_ATTRIBUTE_NORMAL is reported alone.
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, FindOne(u"\\NAND\\secret.reg")->dwFileAttributes);

    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\secret.reg", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, GetFileAttributesW(u"\\NAND\\secret.reg"));
    // Read-only refuses opening for writing and deleting with ERROR_ACCESS_DENIED, but reading
    // still works.
    EXPECT_FALSE(File(u"\\NAND\\secret.reg", GENERIC_WRITE, 0, OPEN_EXISTING).Ok());
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_FALSE(DeleteFileW(u"\\NAND\\secret.reg"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_EQ("data", ReadText(u"\\NAND\\secret.reg"));
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\secret.reg", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"\\NAND\\secret.reg"));

    // Read-only on creation binds later opens, not the creating handle.
    {
        // A read-only bit given at creation does not stop the creating handle from writing.
        File file(u"\\NAND\\fixed.bin", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(file.handle, "x", 1, &done, nullptr));
    }
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, GetFileAttributesW(u"\\NAND\\fixed.bin"));

    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\Hidden Folder", nullptr));
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\Hidden Folder", FILE_ATTRIBUTE_HIDDEN));
    // A folder reports the directory bit along with its own bits, found through another case.
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, FindOne(u"\\NAND\\hidden folder")->dwFileAttributes);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"\\NAND\\none"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

struct PatternCase {
    const char16_t* pattern;
    std::vector<std::string> names;
    // The error of the first find call when no name matches; 0 when names are found.
    DWORD error; // when nothing is found
};

TEST_F(FileTest, FindPatterns)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\Dir", nullptr));
    for (const char16_t* name : {u"\\NAND\\Dir\\a.txt", u"\\NAND\\Dir\\B.TXT", u"\\NAND\\Dir\\c.doc",
                                 u"\\NAND\\Dir\\noext", u"\\NAND\\Dir\\abc.tx"})
        ASSERT_TRUE(WriteText(name, "12345"));
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\Dir\\Sub", nullptr));

    const std::vector<std::string> all = {"B.TXT", "Sub", "a.txt", "abc.tx", "c.doc", "noext"};
    // '?' takes exactly one character, so "*.tx?" misses abc.tx; ".*" also matches a name with no
    // dot; a trailing '\' finds a folder itself but nothing under a file; a missing folder gives
    // ERROR_PATH_NOT_FOUND.
    const PatternCase cases[] = {
        {u"\\NAND\\Dir\\*.*", all, 0},
        {u"\\NAND\\dir\\*", all, 0},
        {u"\\NAND\\Dir\\*.txt", {"B.TXT", "a.txt"}, 0},
        {u"\\NAND\\Dir\\?.TXT", {"B.TXT", "a.txt"}, 0},
        {u"\\NAND\\Dir\\a*", {"a.txt", "abc.tx"}, 0},
        {u"\\NAND\\Dir\\*.tx?", {"B.TXT", "a.txt"}, 0},
        {u"\\NAND\\Dir\\noext.*", {"noext"}, 0},
        {u"\\NAND\\Dir\\A.txt", {"a.txt"}, 0},
        {u"\\NAND\\Dir\\", {"Dir"}, 0}, // a trailing '\' finds the folder itself
        {u"\\Storage Card\\", {"Storage Card"}, 0},
        {u"\\NAND\\Dir\\zz*", {}, ERROR_FILE_NOT_FOUND},
        {u"\\NAND\\Dir\\zz", {}, ERROR_FILE_NOT_FOUND},
        {u"\\NAND\\Dir\\a.txt\\", {}, ERROR_FILE_NOT_FOUND},
        {u"\\NAND\\None\\*", {}, ERROR_PATH_NOT_FOUND},
        {u"\\NAND\\None\\x.txt", {}, ERROR_PATH_NOT_FOUND},
    };
    // The same count before and after shows that every find, failed or listed to the end, leaves
    // no handle open.
    const std::size_t handles = platform::OpenHandleCount();
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.pattern));
        DWORD error = 0;
        EXPECT_EQ(c.names, List(c.pattern, &error));
        EXPECT_EQ(c.error, error);
    }
    EXPECT_EQ(handles, platform::OpenHandleCount());

    const auto file = FindOne(u"\\NAND\\Dir\\a.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, file->dwFileAttributes);
    EXPECT_EQ(5u, file->nFileSizeLow);
    EXPECT_EQ(0u, file->nFileSizeHigh);
    FILETIME now;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    now = platform::FileTimeFromTimespec(ts);
    // Joins the two halves into one 64-bit count of 100-nanosecond ticks.
    const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    EXPECT_LE(ticks(file->ftLastWriteTime), ticks(now));
    // Written within the last 600 seconds, which is 600 × 10,000,000 ticks.
    EXPECT_GT(ticks(file->ftLastWriteTime), ticks(now) - 600ull * 10000000);
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, FindOne(u"\\NAND\\Dir\\Sub")->dwFileAttributes);

    // Closing an invalid find handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

struct Listed {
    std::string name;
    DWORD attributes;
    // The low 32 bits of the size; the names-only search leaves it 0.
    DWORD size;
    bool operator==(const Listed&) const = default;
};

// Names and attribute bits of a pattern, read to the end, through the full
// or the names-only search.
std::vector<Listed> ListBits(LPCWSTR pattern, bool namesOnly)
{
    std::vector<Listed> found;
    WIN32_FIND_DATAW data;
    // Both searches are read to the end with FindNextFileW and closed the same way.
    HANDLE find = namesOnly ? FindFirstFileNamesW(pattern, &data) : FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return found;
    do
        found.push_back({platform::ToUtf8(data.cFileName), data.dwFileAttributes, data.nFileSizeLow});
    while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

// What the names-only search gives for entries of the full one.
std::vector<Listed> NamesOnlyView(std::vector<Listed> full)
{
    // Example: fixed.mp3 with read-only and archive becomes archive alone; a file with only
    // read-only would drop to 0 and so be shown as normal. A folder keeps its read-only bit.
    for (Listed& entry : full) {
        // No sizes, and no read-only bit of a file.
        entry.size = 0;
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            entry.attributes &= ~FILE_ATTRIBUTE_READONLY;
        if (!entry.attributes)
            entry.attributes = FILE_ATTRIBUTE_NORMAL;
    }
    return full;
}

// A marker of a host folder ("" when it has none).
std::string FolderMarker(const std::string& folder, const char* name)
{
    char value[64];
    // Reads at most 64 bytes; a missing attribute, an error or an empty value all give "".
    const ssize_t n = getxattr(folder.c_str(), name, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

std::string PlainMarker(const std::string& folder)
{
    return FolderMarker(folder, "user.wren.plain");
}

std::string BitsMarker(const std::string& folder)
{
    return FolderMarker(folder, "user.wren.bits");
}

TEST_F(FileTest, NamesOnlySearchGivesTheNamesAndBitsOfTheFullOne)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\Mix", nullptr));
    ASSERT_TRUE(WriteText(u"\\NAND\\Mix\\plain.mp3", "123"));
    ASSERT_TRUE(WriteText(u"\\NAND\\Mix\\hidden.mp3", "123", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteText(u"\\NAND\\Mix\\fixed.mp3", "123", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\Mix\\Sys", nullptr));
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\Mix\\Sys", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
    // A link inside the folder to hidden.mp3, which both searches list as an entry.
    fs::create_symlink("hidden.mp3", Host("NAND/Mix/link.mp3"));
    // Bits stored on the host before any listing, in a folder that holds
    // bits, are read.
    std::ofstream(Host("NAND/Mix/old.mp3")) << "123";
    // Stored on the host with no unit call, so only reading the entry's bits can reveal it; the
    // expectation below reads it as hidden.
    ASSERT_EQ(0, setxattr(Host("NAND/Mix/old.mp3").c_str(), "user.wren.attributes", "2", 1, 0));

    const std::vector<Listed> full = ListBits(u"\\NAND\\Mix\\*.*", false);
    // In byte order: Sys, fixed.mp3, hidden.mp3, link.mp3, old.mp3, plain.mp3, so index 1 is
    // fixed.mp3 and index 4 is old.mp3.
    ASSERT_EQ(6u, full.size());
    const std::vector<Listed> expected = NamesOnlyView(full);
    EXPECT_EQ(expected[1], (Listed{"fixed.mp3", FILE_ATTRIBUTE_ARCHIVE, 0}));
    EXPECT_EQ(expected[4], (Listed{"old.mp3", FILE_ATTRIBUTE_HIDDEN, 0}));
    // The names-only search gives exactly what NamesOnlyView derives from the full one, entry by
    // entry.
    EXPECT_EQ(expected, ListBits(u"\\NAND\\Mix\\*.*", true));
    EXPECT_EQ(expected, ListBits(u"\\NAND\\Mix\\*.*", true)); // no marker here: read again
    EXPECT_EQ("p", PlainMarker(Host("NAND/Mix")).substr(0, 1));
}

// Whatever gives an entry bits marks its folder as holding bits (a folder
// without that mark is listed without reading any entry's bits) and drops
// its plain mark, so the next listing reads them. In a folder that had
// bits, a complete names-only listing that finds none marks it plain; a
// listing of part of the folder, or one during which a writer struck,
// marks nothing; a mark other than the plain one is not trusted.
TEST_F(FileTest, PlainMarkerComesFromACompleteListingAndGoesWithEveryWriterOfBits)
{
    ASSERT_TRUE(WriteText(u"\\HDD\\hidden.mp3", "x", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteText(u"\\HDD\\source.mp3", "x", FILE_ATTRIBUTE_HIDDEN));
    struct Case {
        const char* name;
        std::function<bool()> write;
        Listed expected;
    };
    // Each case gives an entry bits in its own way: setting them on a file or a folder, creating a
    // file with them, or moving or copying in a file that has them.
    const Case cases[] = {
        {"set on a file",
         [] { return SetFileAttributesW(u"\\NAND\\P\\a.mp3", FILE_ATTRIBUTE_HIDDEN) != 0; },
         {"a.mp3", FILE_ATTRIBUTE_HIDDEN, 0}},
        {"set on a folder",
         [] { return SetFileAttributesW(u"\\NAND\\P\\Sub", FILE_ATTRIBUTE_SYSTEM) != 0; },
         {"Sub", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM, 0}},
        {"created with bits",
         [] { return WriteText(u"\\NAND\\P\\a.mp3", "y", FILE_ATTRIBUTE_SYSTEM); },
         {"a.mp3", FILE_ATTRIBUTE_SYSTEM, 0}},
        {"moved in",
         [] { return MoveFileW(u"\\HDD\\hidden.mp3", u"\\NAND\\P\\c.mp3") != 0; },
         {"c.mp3", FILE_ATTRIBUTE_HIDDEN, 0}},
        {"copied in",
         [] { return CopyFileW(u"\\HDD\\source.mp3", u"\\NAND\\P\\d.mp3", TRUE) != 0; },
         {"d.mp3", FILE_ATTRIBUTE_HIDDEN, 0}},
    };
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\P", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\P\\Sub", nullptr));
    const std::string host = Host("NAND/P");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to plain entries only, in a folder whose entries never had
        // bits.
        for (const char16_t* name : {u"\\NAND\\P\\c.mp3", u"\\NAND\\P\\d.mp3"})
            DeleteFileW(name);
        ASSERT_TRUE(WriteText(u"\\NAND\\P\\a.mp3", "x"));
        ASSERT_TRUE(WriteText(u"\\NAND\\P\\b.mp3", "x"));
        ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\P\\Sub", FILE_ATTRIBUTE_NORMAL));
        // Clears the bits mark on the host, so only the write under test can set it again.
        removexattr(host.c_str(), "user.wren.bits");
        ASSERT_TRUE(c.write());
        // The write marked the folder as holding bits and removed its plain mark.
        EXPECT_EQ("1", BitsMarker(host));
        EXPECT_EQ("", PlainMarker(host));
        const auto after = ListBits(u"\\NAND\\P\\*.*", true);
        // The names-only listing shows the bits the write gave.
        EXPECT_NE(std::find(after.begin(), after.end(), c.expected), after.end());
        // It also still agrees with the full listing on every entry.
        EXPECT_EQ(NamesOnlyView(ListBits(u"\\NAND\\P\\*.*", false)), after);
    }
    // The bits gone again: a complete listing proves the folder plain, a
    // listing of part of it does not.
    for (const char16_t* name : {u"\\NAND\\P\\c.mp3", u"\\NAND\\P\\d.mp3"})
        DeleteFileW(name);
    ASSERT_TRUE(WriteText(u"\\NAND\\P\\a.mp3", "x"));
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\P\\Sub", FILE_ATTRIBUTE_NORMAL));
    // A pattern that leaves out Sub lists only part of the folder, so it does not prove the folder
    // plain.
    ListBits(u"\\NAND\\P\\*.mp3", true);
    EXPECT_NE("1", PlainMarker(host));
    // A complete names-only listing with no bits found marks the folder plain.
    ListBits(u"\\NAND\\P\\*.*", true);
    EXPECT_EQ("1", PlainMarker(host));

    // A writer during a listing: the bits go on an entry already given out,
    // in a folder that had bits and is not proved plain.
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\Q", nullptr));
    // Giving a.mp3 bits marks Q as holding bits; clearing them again below does not remove that
    // mark.
    ASSERT_TRUE(WriteText(u"\\NAND\\Q\\a.mp3", "x", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteText(u"\\NAND\\Q\\b.mp3", "x"));
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\Q\\a.mp3", FILE_ATTRIBUTE_NORMAL));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileNamesW(u"\\NAND\\Q\\*", &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    // a.mp3 is handed out as normal before the change below.
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, data.dwFileAttributes);
    // The bits change while the listing is open, on an entry it has already handed out.
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\Q\\a.mp3", FILE_ATTRIBUTE_HIDDEN));
    while (FindNextFileW(find, &data)) {}
    FindClose(find);
    // A listing during which a writer struck does not mark the folder plain.
    EXPECT_NE("1", PlainMarker(Host("NAND/Q")));
    // The next listing reads the new bits of a.mp3.
    EXPECT_EQ((Listed{"a.mp3", FILE_ATTRIBUTE_HIDDEN, 0}), ListBits(u"\\NAND\\Q\\*", true).front());

    // Bits stored on the host behind a stale token are still read.
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\Q\\a.mp3", FILE_ATTRIBUTE_NORMAL));
    // A plain mark that no listing here wrote is not trusted.
    ASSERT_EQ(0, setxattr(Host("NAND/Q").c_str(), "user.wren.plain", "p1.1", 4, 0));
    ASSERT_EQ(0, setxattr(Host("NAND/Q/b.mp3").c_str(), "user.wren.attributes", "4", 1, 0));
    // The host-stored value on b.mp3 is still read, and the expectation reads it as the system
    // bit.
    EXPECT_EQ((Listed{"b.mp3", FILE_ATTRIBUTE_SYSTEM, 0}), ListBits(u"\\NAND\\Q\\*", true).back());
}

// A folder the unit makes is plain from the start: its first names-only
// listing reads no entry's stored bits, and bits given to an entry later
// drop the mark as ever.
TEST_F(FileTest, AFolderMadeHereIsPlainUntilAnEntryGetsBits)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\New", nullptr));
    // CreateDirectoryW marks the new folder plain at once.
    EXPECT_EQ("1", PlainMarker(Host("NAND/New")));
    ASSERT_TRUE(WriteText(u"\\NAND\\New\\a.mp3", "x"));
    EXPECT_EQ((std::vector<Listed>{{"a.mp3", FILE_ATTRIBUTE_NORMAL, 0}}), ListBits(u"\\NAND\\New\\*.*", true));
    ASSERT_TRUE(SetFileAttributesW(u"\\NAND\\New\\a.mp3", FILE_ATTRIBUTE_HIDDEN));
    // Giving an entry bits drops the mark at once.
    EXPECT_EQ("", PlainMarker(Host("NAND/New")));
    EXPECT_EQ((std::vector<Listed>{{"a.mp3", FILE_ATTRIBUTE_HIDDEN, 0}}), ListBits(u"\\NAND\\New\\*.*", true));
}

// A folder on a file system that keeps no extended attributes (FAT, as on
// most cards; the process file system refuses them alike), or one whose
// entries were never given bits (a fresh card's), is plain at once: no
// proof is begun, no entry's bits are read. One whose entries were given
// bits and that no listing proved plain since is not.
TEST_F(FileTest, AFolderWithoutExtendedAttributesOrBitsIsPlainAtOnce)
{
    using platform::fileimpl::ListingState;
    fs::create_directories(Host("HDD/Card/Music"));
    std::ofstream(Host("HDD/Card/Music/a.mp3")) << "x";
    fs::create_directories(Host("HDD/Had"));
    ASSERT_EQ(0, setxattr(Host("HDD/Had").c_str(), "user.wren.bits", "1", 1, 0));
    const struct {
        std::string folder;
        bool plain;
    } cases[] = {{"/proc/self", true}, {Host("HDD/Card/Music"), true}, {Host("HDD/Had"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The test opens the folder and closes it itself after EndProof.
        const int fd = open(c.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ListingState listing;
        listing.folderFd = fd;
        listing.folder = c.folder;
        listing.namesOnly = true;
        // Decides from the folder alone whether it is plain; a folder that is not plain gets a
        // token for the proof the listing would carry out.
        listing.BeginProof();
        EXPECT_EQ(c.plain, listing.plain);
        // A plain folder starts no proof, so its token stays empty.
        EXPECT_EQ(c.plain, listing.proofToken.empty());
        listing.EndProof();
        close(fd);
    }
}

TEST_F(FileTest, DirectoryCreationAndRemoval)
{
    EXPECT_TRUE(CreateDirectoryW(u"\\HDD\\A", nullptr));
    // A folder of the same name in another case already exists.
    EXPECT_FALSE(CreateDirectoryW(u"\\hdd\\a", nullptr));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    // Missing parents are not created, so the call fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryW(u"\\HDD\\X\\Y", nullptr));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
    // A trailing '\' is accepted when creating.
    EXPECT_TRUE(CreateDirectoryW(u"\\HDD\\A\\B\\", nullptr));
    EXPECT_TRUE(fs::is_directory(Host("HDD/A/B")));
    ASSERT_TRUE(WriteText(u"\\HDD\\A\\file.txt", "x"));

    struct Case {
        BOOL (*call)(LPCWSTR);
        const char16_t* path;
        DWORD error;
    };
    // Removing a folder that is not empty, a file, a missing entry or the root each fails with its
    // own error; DeleteFileW refuses a folder and tells a missing file from a missing parent.
    const Case failures[] = {
        {RemoveDirectoryW, u"\\HDD\\A", ERROR_DIR_NOT_EMPTY},
        {RemoveDirectoryW, u"\\HDD\\A\\file.txt", ERROR_DIRECTORY},
        {RemoveDirectoryW, u"\\HDD\\none", ERROR_FILE_NOT_FOUND},
        {RemoveDirectoryW, u"\\", ERROR_ACCESS_DENIED},
        {DeleteFileW, u"\\HDD\\A\\B", ERROR_ACCESS_DENIED},
        {DeleteFileW, u"\\HDD\\A\\none.txt", ERROR_FILE_NOT_FOUND},
        {DeleteFileW, u"\\HDD\\none\\none.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(platform::ToUtf8(c.path));
        EXPECT_FALSE(c.call(c.path));
        EXPECT_EQ(c.error, GetLastError());
    }
    // Removed innermost first, through other cases and a trailing '\'.
    EXPECT_TRUE(DeleteFileW(u"\\hdd\\a\\FILE.TXT"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\HDD\\A\\B"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\HDD\\A\\"));
    EXPECT_FALSE(fs::exists(Host("HDD/A")));
}

TEST_F(FileTest, MoveAndCopy)
{
    ASSERT_TRUE(WriteText(u"\\NAND\\a.txt", "alpha", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteText(u"\\HDD\\taken.txt", "taken"));

    // Moves across drives and through another case; the hidden bit goes with the file, as the copy
    // below shows.
    EXPECT_TRUE(MoveFileW(u"\\nand\\A.TXT", u"\\HDD\\b.txt"));
    EXPECT_FALSE(fs::exists(Host("NAND/a.txt")));
    EXPECT_EQ("alpha", ReadText(u"\\HDD\\b.txt"));
    // A plain move onto an existing name, even in another case, is refused with
    // ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(MoveFileW(u"\\HDD\\b.txt", u"\\HDD\\TAKEN.TXT"));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_EQ("taken", ReadText(u"\\HDD\\taken.txt"));
    EXPECT_FALSE(MoveFileW(u"\\HDD\\none.txt", u"\\HDD\\c.txt"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    // A change of case renames the same file.
    EXPECT_TRUE(MoveFileW(u"\\HDD\\b.txt", u"\\HDD\\B.TXT"));
    // The case change renamed the one file, with no second entry.
    EXPECT_EQ((std::vector<std::string>{"B.TXT", "taken.txt"}), List(u"\\HDD\\*"));
    // Folders move with their contents.
    ASSERT_TRUE(CreateDirectoryW(u"\\HDD\\Folder", nullptr));
    ASSERT_TRUE(WriteText(u"\\HDD\\Folder\\inner.txt", "inner"));
    EXPECT_TRUE(MoveFileW(u"\\HDD\\Folder", u"\\Storage Card\\Moved"));
    EXPECT_EQ("inner", ReadText(u"\\Storage Card\\Moved\\inner.txt"));
    // A folder cannot be moved into itself.
    EXPECT_FALSE(MoveFileW(u"\\Storage Card\\Moved", u"\\Storage Card\\Moved\\Inside"));

    // The copy takes the source's hidden bit.
    EXPECT_TRUE(CopyFileW(u"\\HDD\\B.TXT", u"\\NAND\\copy.txt", TRUE));
    EXPECT_EQ("alpha", ReadText(u"\\NAND\\copy.txt"));
    EXPECT_EQ(FILE_ATTRIBUTE_HIDDEN, GetFileAttributesW(u"\\NAND\\copy.txt"));
    // When the copy is told to fail if the target exists, a target named in another case still
    // counts as existing.
    EXPECT_FALSE(CopyFileW(u"\\HDD\\taken.txt", u"\\NAND\\COPY.TXT", TRUE));
    EXPECT_EQ(ERROR_FILE_EXISTS, GetLastError());
    // An overwriting copy takes the new source's bits, so the hidden bit is gone.
    EXPECT_TRUE(CopyFileW(u"\\HDD\\taken.txt", u"\\NAND\\COPY.TXT", FALSE));
    EXPECT_EQ("taken", ReadText(u"\\NAND\\copy.txt"));
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(u"\\NAND\\copy.txt"));

    struct Refusal {
        const char16_t* from;
        const char16_t* to;
        DWORD error;
    };
    // A copy onto the same file in another case is a sharing violation; a folder cannot be copied.
    const Refusal refusals[] = {
        {u"\\NAND\\copy.txt", u"\\nand\\copy.txt", ERROR_SHARING_VIOLATION}, // onto itself
        {u"\\NAND", u"\\HDD\\nand", ERROR_ACCESS_DENIED},
        {u"\\NAND\\copy.txt", u"\\HDD\\none\\copy.txt", ERROR_PATH_NOT_FOUND},
        {u"\\NAND\\none.txt", u"\\HDD\\none.txt", ERROR_FILE_NOT_FOUND},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(platform::ToUtf8(r.from));
        EXPECT_FALSE(CopyFileW(r.from, r.to, FALSE));
        EXPECT_EQ(r.error, GetLastError());
    }
    // None of the refused copies touched copy.txt.
    EXPECT_EQ("taken", ReadText(u"\\NAND\\copy.txt"));
}

// A replacing move swaps the file in one step and refuses what is not a
// plain writable file.
TEST_F(FileTest, ReplacingMoveSwapsTheFile)
{
    ASSERT_TRUE(WriteText(u"\\NAND\\new.jpg", "new"));
    ASSERT_TRUE(WriteText(u"\\NAND\\old.jpg", "old"));
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused.
    EXPECT_FALSE(MoveFileExW(u"\\NAND\\new.jpg", u"\\NAND\\old.jpg", 0));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_TRUE(MoveFileExW(u"\\NAND\\new.jpg", u"\\nand\\OLD.JPG", MOVEFILE_REPLACE_EXISTING));
    // The target named in another case is replaced, and the entry keeps the target's spelling,
    // old.jpg.
    EXPECT_EQ((std::vector<std::string>{"old.jpg"}), List(u"\\NAND\\*"));
    EXPECT_EQ("new", ReadText(u"\\NAND\\old.jpg"));
    // Without a target it is a plain move.
    EXPECT_TRUE(MoveFileExW(u"\\NAND\\old.jpg", u"\\NAND\\moved.jpg", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ("new", ReadText(u"\\NAND\\moved.jpg"));

    ASSERT_TRUE(CreateDirectoryW(u"\\NAND\\Folder", nullptr));
    ASSERT_TRUE(WriteText(u"\\NAND\\locked.jpg", "locked", FILE_ATTRIBUTE_READONLY));
    // A folder or a read-only file cannot be replaced; both files stay as they were.
    for (const char16_t* target : {u"\\NAND\\Folder", u"\\NAND\\locked.jpg"}) {
        SCOPED_TRACE(platform::ToUtf8(target));
        EXPECT_FALSE(MoveFileExW(u"\\NAND\\moved.jpg", target, MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    }
    EXPECT_EQ("new", ReadText(u"\\NAND\\moved.jpg"));
    EXPECT_EQ("locked", ReadText(u"\\NAND\\locked.jpg"));
}

// The file-size limit stands in for a full disk: writes stop where it is.
TEST_F(FileTest, FullDiskGivesAShortWriteAndNoPartialCopy)
{
    const std::string big(8192, 'x');
    ASSERT_TRUE(WriteText(u"\\HDD\\big.bin", big));
    rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // Ignored so that going past the limit makes the write fail instead of the signal ending the
    // process.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 4096 bytes, half of the 8192-byte text.
    limited.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));

    DWORD written = 0, error = 0;
    BOOL ok;
    {
        File file(u"\\HDD\\full.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
        ok = WriteFile(file.handle, big.data(), static_cast<DWORD>(big.size()), &written, nullptr);
        // Read before the handle closes at the end of this block.
        error = GetLastError();
    }
    const BOOL copied = CopyFileW(u"\\HDD\\big.bin", u"\\HDD\\copy.bin", FALSE);
    const DWORD copyError = GetLastError();
    // Limit and handler are restored right after the two calls, before any check, so only those
    // two calls run under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    // The write stops at the limit: 4096 of 8192 bytes written, and the call fails with
    // ERROR_DISK_FULL.
    EXPECT_EQ(4096u, written);
    EXPECT_EQ(ERROR_DISK_FULL, error);
    EXPECT_FALSE(copied);
    EXPECT_EQ(ERROR_DISK_FULL, copyError);
    // The failed copy removed its partial target.
    EXPECT_FALSE(fs::exists(Host("HDD/copy.bin")));
}

TEST_F(FileTest, DiskFreeSpace)
{
    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\Storage Card", &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    // Available never exceeds free, and free never exceeds total.
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    // A null path is accepted, and the other outputs may be null.
    EXPECT_TRUE(GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr));
    // A name that only starts with a drive's name is no drive.
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"\\Storage Card2", &available, &total, &free));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
}

// A drive's free space set by a test holds for the folder and below it,
// not beside it, until cleared.
TEST_F(FileTest, DiskFreeSpaceSetForAFolder)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card\\Full", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card\\Full\\Below", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card\\Fuller", nullptr));
    // A folder that does not exist cannot be given a free space.
    EXPECT_FALSE(platform::SetFreeSpace(u"\\Storage Card\\None", 1));
    // 99 << 20 bytes is 99 MiB, 103,809,024 bytes.
    ASSERT_TRUE(platform::SetFreeSpace(u"\\Storage Card\\Full", 99ull << 20));
    ULARGE_INTEGER available, total, free;
    for (const char16_t* folder : {u"\\Storage Card\\Full", u"\\Storage Card\\Full\\Below"}) {
        ASSERT_TRUE(GetDiskFreeSpaceExW(folder, &available, &total, &free));
        EXPECT_EQ(available.QuadPart, 99ull << 20);
        EXPECT_EQ(free.QuadPart, 99ull << 20);
    }
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\Storage Card\\Fuller", &available, &total, &free));
    // Fuller starts with the same letters as Full but is beside it, so the setting does not apply
    // to it.
    EXPECT_NE(free.QuadPart, 99ull << 20);
    platform::ClearFreeSpace();
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\Storage Card\\Full", &available, &total, &free));
    // After clearing, Full reports the real free space again.
    EXPECT_NE(free.QuadPart, 99ull << 20);
}

TEST(FileTimeTest, CalendarConversions)
{
    const SYSTEMTIME leap{2024, 2, 0, 29, 23, 59, 58, 999};
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&leap, &time));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&time, &back));
    EXPECT_EQ(2024, back.wYear);
    EXPECT_EQ(2, back.wMonth);
    EXPECT_EQ(29, back.wDay);
    // The day of week is worked out from the date; the 0 given in the input is not used.
    EXPECT_EQ(4, back.wDayOfWeek); // a Thursday
    EXPECT_EQ(23, back.wHour);
    EXPECT_EQ(59, back.wMinute);
    EXPECT_EQ(58, back.wSecond);
    EXPECT_EQ(999, back.wMilliseconds);

    const SYSTEMTIME epoch{1601, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &time));
    // 1601-01-01 00:00 is tick zero.
    EXPECT_EQ(0u, time.dwLowDateTime | time.dwHighDateTime);
    const FILETIME unixEpoch = platform::FileTimeFromTimespec(timespec{0, 0});
    // The Unix epoch lies 11,644,473,600 seconds after 1601, that is this many 100-nanosecond
    // ticks.
    EXPECT_EQ(116444736000000000ull, (std::uint64_t{unixEpoch.dwHighDateTime} << 32) | unixEpoch.dwLowDateTime);
    // 500 nanoseconds is less than one 100-nanosecond tick, yet the seconds survive the round
    // trip.
    EXPECT_EQ(1234, platform::TimespecFromFileTime(platform::FileTimeFromTimespec(timespec{1234, 500})).tv_sec);

    // In order: 29 February of a year that is not a leap year, month 13, a date before 1601, and
    // hour 24.
    for (const SYSTEMTIME& bad : {SYSTEMTIME{2023, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{2023, 13, 0, 1, 0, 0, 0, 0},
                                  SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0}, SYSTEMTIME{2023, 1, 0, 1, 24, 0, 0, 0}}) {
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&bad, &time));
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
}

TEST(FileTimeTest, LocalTimeFollowsTheTimeZone)
{
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    // POSIX TZ "KST-9" is nine hours ahead of UTC, since the sign is reversed in TZ strings.
    setenv("TZ", "KST-9", 1);
    tzset();
    const SYSTEMTIME utc{2020, 12, 0, 31, 20, 0, 0, 0};
    FILETIME time, local, again;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &time));
    ASSERT_TRUE(FileTimeToLocalFileTime(&time, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &again));
    // The previous TZ is put back, or unset if there was none, before the checks below.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    SYSTEMTIME shown;
    ASSERT_TRUE(FileTimeToSystemTime(&local, &shown));
    EXPECT_EQ(2021, shown.wYear);
    EXPECT_EQ(1, shown.wMonth);
    EXPECT_EQ(1, shown.wDay);
    // 20:00 UTC on 31 December 2020 plus nine hours is 05:00 on 1 January 2021.
    EXPECT_EQ(5, shown.wHour);
    // Converting local time back gives exactly the original UTC time.
    EXPECT_EQ(0, CompareFileTime(&time, &again));
}

} // namespace
