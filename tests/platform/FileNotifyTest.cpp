/*
 * Tests the unit's change-notification handles and CopyFileExW against a temporary unit whose
 * folders are changed on the host through std::filesystem. A handle from
 * FindFirstChangeNotificationW signals when names change under a watched unit folder. With
 * FILE_NOTIFY_CHANGE_CEGETINFO it also queues records that CeGetFileNotificationInfo hands out,
 * and FindNextChangeNotification re-arms it. Collect drives that read-and-re-arm loop and decodes
 * each record into a Change. CopyProbe and Record watch the progress callbacks of a copy and
 * cancel it, either by their answer or through the cancel flag.
 */
#include "platform/io/FileNotify.h"

#include "platform/base/Handle.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/os/Sync.h"

#include "tests/common/TempUnit.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every wait shares the helpers' limit, so a record that never comes fails the test instead of
// hanging it.
constexpr DWORD kGenerousMs = testwait::kLimitMs;

// One decoded record; the defaulted == lets whole vectors be compared in EXPECT_EQ.
struct Change {
    DWORD action;
    std::string name;
    bool operator==(const Change&) const = default;
};

// Used by gtest to print a Change when an expectation on it fails.
std::ostream& operator<<(std::ostream& out, const Change& c)
{
    return out << "{" << c.action << ", " << c.name << "}";
}

class FileNotifyTest : public ::testing::Test {
protected:
    // Made on the host before any handle exists, so every test can watch this folder from its
    // start.
    void SetUp() override { fs::create_directories(unit.Host("HDD/Music")); }

    void Write(const std::string& relative, std::size_t bytes = 3)
    {
        // Written on the host, not through the unit, so each record must come from watching the
        // host folder.
        std::ofstream(unit.Host(relative), std::ios::binary) << std::string(bytes, 'x');
    }

    // Reads records until count have arrived (or a generous time passed).
    std::vector<Change> Collect(HANDLE h, std::size_t count)
    {
        std::vector<Change> out;
        // A timeout ends the loop early, so fewer than count records come back and the caller's
        // comparison fails.
        while (out.size() < count && WaitForSingleObject(h, kGenerousMs) == WAIT_OBJECT_0) {
            DWORD returned = 0, available = 0;
            // A call with no buffer only reports in available how many bytes are queued.
            EXPECT_TRUE(CeGetFileNotificationInfo(h, 0, nullptr, 0, &returned, &available));
            // Sized from that report, with a little slack in case more arrived between the two
            // calls.
            std::vector<BYTE> buffer(available + 4);
            EXPECT_TRUE(CeGetFileNotificationInfo(h, 0, buffer.data(), static_cast<DWORD>(buffer.size()), &returned,
                                                  &available));
            // Each record is a 4-byte offset to the next record, a 4-byte action, a 4-byte name
            // length in bytes, then the UTF-16 name without a terminator.
            for (DWORD at = 0; at < returned;) {
                DWORD next, action, bytes;
                std::memcpy(&next, &buffer[at], 4);
                std::memcpy(&action, &buffer[at + 4], 4);
                std::memcpy(&bytes, &buffer[at + 8], 4);
                // The length counts bytes, so it holds half as many UTF-16 units; for example,
                // "a.mp3" has 10 bytes and 5 units.
                std::u16string name(bytes / 2, u'\0');
                std::memcpy(name.data(), &buffer[at + 12], bytes);
                out.push_back({action, platform::ToUtf8(name)});
                // An offset of 0 marks the last record in the buffer.
                if (!next)
                    break;
                at += next;
            }
            // Re-armed only after the queue is drained; without it the handle would stay signalled
            // and the next wait would return at once.
            FindNextChangeNotification(h);
        }
        return out;
    }

    TempUnit unit{"wren-notify"};
};

TEST_F(FileNotifyTest, ReportsAddedAndRemovedNamesOfTheKindAskedFor)
{
    // Lower case without a trailing '\' and mixed case with one both name the same folder; each
    // handle reports only the kind of name its filter asks for.
    HANDLE files = FindFirstChangeNotificationW(u"\\hdd\\music", FALSE,
                                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_CEGETINFO);
    HANDLE folders = FindFirstChangeNotificationW(u"\\HDD\\Music\\", FALSE,
                                                  FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_CEGETINFO);
    ASSERT_NE(files, INVALID_HANDLE_VALUE);
    ASSERT_NE(folders, INVALID_HANDLE_VALUE);
    Write("HDD/Music/a.mp3");
    fs::create_directory(unit.Host("HDD/Music/Album"));
    fs::remove(unit.Host("HDD/Music/a.mp3"));
    fs::remove(unit.Host("HDD/Music/Album"));

    // Each add comes before its remove, in the order the host made the changes.
    EXPECT_EQ(Collect(files, 2), (std::vector<Change>{{FILE_ACTION_ADDED, "a.mp3"}, {FILE_ACTION_REMOVED, "a.mp3"}}));
    EXPECT_EQ(Collect(folders, 2), (std::vector<Change>{{FILE_ACTION_ADDED, "Album"}, {FILE_ACTION_REMOVED, "Album"}}));
    // Everything read and re-armed: nothing signalled.
    EXPECT_EQ(WaitForSingleObject(files, 0), WAIT_TIMEOUT);
    // After closing, the handle is no longer known, so re-arming it fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_TRUE(FindCloseChangeNotification(files));
    EXPECT_TRUE(FindCloseChangeNotification(folders));
    EXPECT_FALSE(FindNextChangeNotification(files));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileNotifyTest, SubtreeNamesAreRelativeAndNewFoldersAreWatched)
{
    // A subtree watch reports names relative to the watched folder, joined with '\'.
    HANDLE h = FindFirstChangeNotificationW(
        u"\\HDD", TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_CEGETINFO);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    Write("HDD/Music/b.mp3");
    EXPECT_EQ(Collect(h, 1), (std::vector<Change>{{FILE_ACTION_ADDED, "Music\\b.mp3"}}));
    fs::create_directory(unit.Host("HDD/New"));
    // A folder made after the watch began is watched too: the file written into it next is
    // reported.
    EXPECT_EQ(Collect(h, 1), (std::vector<Change>{{FILE_ACTION_ADDED, "New"}}));
    Write("HDD/New/c.mp3");
    EXPECT_EQ(Collect(h, 1), (std::vector<Change>{{FILE_ACTION_ADDED, "New\\c.mp3"}}));
    fs::rename(unit.Host("HDD/New/c.mp3"), unit.Host("HDD/New/d.mp3"));
    // A rename gives two records, the old name first and then the new one.
    EXPECT_EQ(Collect(h, 2),
              (std::vector<Change>{{FILE_ACTION_RENAMED_OLD_NAME, "New\\c.mp3"},
                                   {FILE_ACTION_RENAMED_NEW_NAME, "New\\d.mp3"}}));
    CloseHandle(h);
}

TEST_F(FileNotifyTest, WithoutRecordsTheHandleOnlySignalsUntilReArmed)
{
    // Without FILE_NOTIFY_CHANGE_CEGETINFO the handle signals but keeps no records.
    HANDLE h = FindFirstChangeNotificationW(u"\\HDD\\Music", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // An auto-reset event that is not yet set; it shows which handle a multiple wait picked.
    HANDLE stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Write("HDD/Music/x.wav");
    const HANDLE both[2] = {stop, h};
    // Index 1 is the change handle, so the write alone woke the wait.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kGenerousMs), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // a wait does not consume it
    DWORD returned = 1, available = 1;
    EXPECT_TRUE(CeGetFileNotificationInfo(h, 0, nullptr, 0, &returned, &available));
    EXPECT_EQ(available, 0u);
    // Only re-arming clears the signal, as the next zero-time wait shows.
    EXPECT_TRUE(FindNextChangeNotification(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    SetEvent(stop);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    CloseHandle(stop);
    CloseHandle(h);
}

// Each case fails with its own error: a missing folder, a file instead of a folder, a path that
// climbs above the unit, and a filter with no name flag.
TEST_F(FileNotifyTest, RefusesWhatIsNotAFolderOfTheUnit)
{
    Write("HDD/file.txt");
    struct Case {
        LPCWSTR path;
        DWORD filter;
        DWORD error;
    } cases[] = {
        {u"\\HDD\\Missing", FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_PATH_NOT_FOUND},
        {u"\\HDD\\file.txt", FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_DIRECTORY},
        {u"\\HDD\\..\\..", FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_BAD_PATHNAME},
        {u"\\HDD", FILE_NOTIFY_CHANGE_LAST_WRITE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFirstChangeNotificationW(c.path, FALSE, c.filter), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error) << platform::ToUtf8(c.path);
    }
}

TEST_F(FileNotifyTest, SmallBufferTakesWholeRecordsOnly)
{
    HANDLE h = FindFirstChangeNotificationW(u"\\HDD\\Music", FALSE,
                                            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_CEGETINFO);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    Write("HDD/Music/one.mp3");
    Write("HDD/Music/two.mp3");
    DWORD returned = 0, available = 0;
    // Both records (12 + 14 bytes of name, padded to 28) are waiting.
    WaitUntil(
        [&] {
            WaitForSingleObject(h, kGenerousMs);
            CeGetFileNotificationInfo(h, 0, nullptr, 0, &returned, &available);
            // 56 bytes means both records are queued: 28 each, since 12 bytes of header plus 14
            // bytes of name is 26, padded to 28.
            return available >= 56;
        },
        testwait::kLimit, std::chrono::milliseconds(10));
    ASSERT_EQ(available, 56u);
    BYTE buffer[40];
    // 20 bytes cannot hold even one 28-byte record, so nothing is taken.
    EXPECT_FALSE(CeGetFileNotificationInfo(h, 0, buffer, 20, &returned, &available));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // 40 bytes hold the first record (28) but not both (56), so one record is taken and 28 bytes
    // stay queued.
    EXPECT_TRUE(CeGetFileNotificationInfo(h, 0, buffer, sizeof buffer, &returned, &available));
    EXPECT_EQ(returned, 28u);
    EXPECT_EQ(available, 28u);
    DWORD next = 1;
    std::memcpy(&next, buffer, 4);
    // The one record handed out is the last in this buffer, so its next offset is 0.
    EXPECT_EQ(next, 0u);
    CloseHandle(h);
}

// ---- CopyFileExW ----

struct CopyProbe {
    // One entry per callback: bytes transferred so far and the callback reason.
    std::vector<std::pair<LONGLONG, DWORD>> calls; // transferred, reason
    // -1 never cancels; n cancels on the callback after the first n.
    int cancelAfterChunks = -1;
    // When set, cancelling sets this flag instead, so the copy must notice the flag itself.
    BOOL* flag = nullptr; // set instead of answering cancel
};

DWORD Record(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD reason, HANDLE,
             HANDLE, LPVOID data)
{
    auto* probe = static_cast<CopyProbe*>(data);
    probe->calls.emplace_back(transferred.QuadPart, reason);
    // With cancelAfterChunks 2 the third call cancels: calls.size() is 3 after the stream switch
    // and two chunks.
    if (probe->cancelAfterChunks >= 0 && static_cast<int>(probe->calls.size()) > probe->cancelAfterChunks) {
        if (!probe->flag)
            return PROGRESS_CANCEL;
        *probe->flag = TRUE;
    }
    // Continuing is also the answer after setting the flag, so only the flag can stop that copy.
    return PROGRESS_CONTINUE;
}

TEST_F(FileNotifyTest, CopyReportsProgressAndKeepsAttributes)
{
    // 200 KiB is copied as chunks ending at 64, 128, 192 and 200 KiB, the last one short.
    Write("HDD/Music/big.bin", 200 * 1024);
    ASSERT_TRUE(SetFileAttributesW(u"\\HDD\\Music\\big.bin", FILE_ATTRIBUTE_HIDDEN));
    CopyProbe probe;
    ASSERT_TRUE(CopyFileExW(u"\\HDD\\Music\\big.bin", u"\\HDD\\copy.bin", Record, &probe, nullptr, 0));
    ASSERT_EQ(probe.calls.size(), 5u); // the stream switch, then four chunks of 64 KiB
    EXPECT_EQ(probe.calls.front(), (std::pair<LONGLONG, DWORD>{0, CALLBACK_STREAM_SWITCH}));
    EXPECT_EQ(probe.calls.back(), (std::pair<LONGLONG, DWORD>{200 * 1024, CALLBACK_CHUNK_FINISHED}));
    EXPECT_EQ(fs::file_size(unit.Host("HDD/copy.bin")), 200u * 1024);
    EXPECT_EQ(GetFileAttributesW(u"\\HDD\\copy.bin") & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
    // COPY_FILE_FAIL_IF_EXISTS refuses the target that the first copy made.
    EXPECT_FALSE(
        CopyFileExW(u"\\HDD\\Music\\big.bin", u"\\HDD\\copy.bin", nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // A target that climbs above the unit root is refused before any copying starts.
    EXPECT_FALSE(CopyFileExW(u"\\HDD\\Music\\big.bin", u"\\..\\x", nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
}

TEST_F(FileNotifyTest, CancelledCopyLeavesNoTargetAndTheOldTargetWhole)
{
    Write("HDD/Music/big.bin", 300 * 1024);
    Write("HDD/old.bin", 7);
    HANDLE h
        = FindFirstChangeNotificationW(u"\\HDD", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_CEGETINFO);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BOOL cancel = FALSE;
    struct Case {
        LPCWSTR target;
        bool byFlag;
    } cases[] = {{u"\\HDD\\new.bin", false}, {u"\\HDD\\new.bin", true}, {u"\\HDD\\old.bin", true}};
    for (const Case& c : cases) {
        // Cleared for each case, so a flag set by the previous case does not cancel this one at
        // its start.
        cancel = FALSE;
        CopyProbe probe;
        // Cancelled at 128 KiB of 300 KiB, so every copy stops while unfinished.
        probe.cancelAfterChunks = 2;
        probe.flag = c.byFlag ? &cancel : nullptr;
        // The flag is passed in every case, but only the cases with byFlag set it; the others
        // cancel through Record's answer.
        EXPECT_FALSE(CopyFileExW(u"\\HDD\\Music\\big.bin", c.target, Record, &probe, &cancel, 0));
        EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED);
    }
    EXPECT_FALSE(fs::exists(unit.Host("HDD/new.bin")));
    EXPECT_EQ(fs::file_size(unit.Host("HDD/old.bin")), 7u);
    // Only whole files took a name: the listing and the watcher saw no other.
    std::vector<std::string> names;
    // Listed on the host, so any temporary file a cancelled copy left under another name would
    // show up here.
    for (const auto& entry : fs::directory_iterator(unit.Host("HDD")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Music", "old.bin"}));
    cancel = FALSE;
    // A copy that runs to the end replaces old.bin with the whole 300 KiB.
    ASSERT_TRUE(CopyFileExW(u"\\HDD\\Music\\big.bin", u"\\HDD\\old.bin", nullptr, nullptr, &cancel, 0));
    EXPECT_EQ(fs::file_size(unit.Host("HDD/old.bin")), 300u * 1024);
    // Written last, so its record comes after any record of the copies that the queue holds.
    Write("HDD/marker");
    std::vector<Change> seen = Collect(h, 2);
    for (const Change& c : seen)
        EXPECT_TRUE(c.name == "old.bin" || c.name == "marker") << c;
    CloseHandle(h);
}

} // namespace
