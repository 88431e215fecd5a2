/*
 * Runs the file threads on a temporary unit behind a real main window and kernel, covering a
 * watcher that merges change notices, scan threads that walk folders sorted or unsorted, copy,
 * move and delete jobs started through the file system, and the kernel frame's delayed refresh.
 * Each test starts work on a background thread, then pumps the window's message queue until the
 * recorder holds the expected actions for targets 35, 53 or 54. A manual clock drives progress and
 * delays, so throttled events come out the same on every run. The fixture's SetUp must have run
 * before any thread starts, so that the recorder is already listening.
 */
#include "Lib_cpp/fs/FileThreads.h"

#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/fs/FileChangeRefresh.h"
#include "Lib_cpp/fs/FileSystem.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/os/Thread.h"
#include "platform/ui/Window.h"

#include "tests/common/FrameWindow.h"
#include "tests/common/TempUnit.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a wide path that may be null into UTF-8, so notices and results can be compared against
// std::string literals. A null input gives the empty string.
std::string ThreadsUtf8(LPCWSTR text)
{
    return platform::ToUtf8(text ? text : u"");
}

// Its class name is the one SetUp and TearDown pass to the frame window helpers.
class ThreadsApp : public IxApp {
public:
    ThreadsApp() : IxApp(u"FsThreadsTestClass") {}
    // Makes no window of its own, because each test opens a frame window in SetUp.
    HWND InitInstance() override { return nullptr; }
};

// One delivered action. Some tests adopt its value as a weak handle, and others compare it to
// MAKELONG counts or an error code.
struct Event {
    int code;
    int kind;
    LPARAM value;
};

// Records the actions the kernel delivers to listeners.
class ThreadRecorder : public IxElement {
public:
    // Stores the event before calling the optional hook, so the hook already sees it in events.
    // Always returns 0.
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        events.push_back({code, kind, value});
        if (onAction)
            onAction(code, kind, value);
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    std::vector<Event> events;
    std::function<void(int, int, LPARAM)> onAction;
};

struct ThreadListener : IxFileListener {
    // Stores the calling thread once per batch and each change as "kind path". The copy test
    // compares the threads against its own thread id.
    void OnFileChanges(const IxFileChangeList& changes) override
    {
        threads.push_back(GetCurrentThreadId());
        for (int i = 0; i < changes.Count(); ++i)
            seen.push_back(std::to_string(changes[i].nKind) + " " + ThreadsUtf8(changes[i].strPath.Text()));
    }
    void OnFileChangesDone() override { ++done; }
    std::vector<std::string> seen;
    std::vector<DWORD> threads;
    int done = 0;
};

// A main window with the kernel, a temporary unit with \HDD, and a recorder
// listening to the file threads' targets.
class FileThreadsTest : public ::testing::Test {
protected:
    // Order matters here: HDD/Src must exist before tests write into it, and the window and kernel
    // must exist before the recorder is added. The last pump dispatches whatever opening the
    // window queued.
    void SetUp() override
    {
        fs::create_directories(unit.Host("HDD/Src"));
        IxFrameWnd* window = frametest::OpenFrameWindow(u"FsThreadsTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        kernel = IxGetKernel();
        ASSERT_NE(kernel, nullptr);
        kernel->AddListener(kFilter, &recorder);
        Pump();
    }
    void TearDown() override
    {
        // Deletes any job the test started, then closes the window that SetUp opened.
        files.DeleteJob();
        frametest::CloseFrameWindow(hwnd, u"FsThreadsTestClass");
    }

    void Pump()
    {
        // Dispatches every queued message without blocking. Kernel actions reach the recorder when
        // their messages are dispatched here.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Pumps until the condition holds or the suites' limit has passed.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // Polls every millisecond up to testwait::kLimit and pumps before each check, so the
        // condition sees freshly delivered actions. A final pump dispatches anything queued
        // alongside the last action. Returns whether the condition came true.
        const bool came = WaitUntil(
            [&] {
                Pump();
                return done();
            },
            testwait::kLimit, std::chrono::milliseconds(1));
        Pump();
        return came;
    }
    bool HasEvent(int code, int kind) const
    {
        return std::any_of(recorder.events.begin(), recorder.events.end(),
                           [&](const Event& e) { return e.code == code && e.kind == kind; });
    }
    // Returns the kinds of one target's actions in arrival order. For example, the copy test
    // expects {8, 10, 15, 10, 15, 10, 12} for target 53.
    std::vector<int> Kinds(int code) const
    {
        std::vector<int> kinds;
        for (const Event& e : recorder.events) {
            if (e.code == code)
                kinds.push_back(e.kind);
        }
        return kinds;
    }
    // Fills the file with 'x' characters after making its parent folders, 4 bytes by default. The
    // copy test picks sizes of 100, 200 and 50 so that the total is 350.
    void Write(const std::string& relative, std::size_t bytes = 4)
    {
        fs::create_directories(fs::path(unit.Host(relative)).parent_path());
        std::ofstream(unit.Host(relative), std::ios::binary) << std::string(bytes, 'x');
    }
    // A job's last action on target 53 is kind 12 after a full run, 13 after a cancel, or 14 after
    // a failure, as the job tests below show.
    bool JobEnded() const { return HasEvent(53, 12) || HasEvent(53, 13) || HasEvent(53, 14); }

    // The list is zero-terminated.
    static constexpr DWORD kFilter[] = {35, 53, 54, 0}; // the three targets, every kind
    // Host() turns a unit-relative path into the host path used by std::filesystem, while the
    // threads use the \HDD form.
    TempUnit unit{"wren-fsthreads"};
    ThreadsApp app;
    HWND hwnd = nullptr;
    IxKernel* kernel = nullptr;
    ThreadRecorder recorder;
    // The fixture's own file system, separate from the shared instance that the frame test uses.
    IxFileSystem files;
};

// ---- the watcher ----

std::multiset<std::string> Notices(IxFileWatcher& watcher)
{
    // Each take returns only the notices gathered since the previous take: after the burst has
    // been drained, the later read holds just the removal. A multiset keeps duplicates visible.
    std::multiset<std::string> out;
    const IxFileNoticeList list = watcher.TakeNotices();
    for (int i = 0; i < list.Count(); ++i)
        out.insert(std::to_string(list[i].nKind) + " " + ThreadsUtf8(list[i].strPath.Text()));
    return out;
}

TEST_F(FileThreadsTest, WatcherMergesABurstIntoOneNoticePerPath)
{
    // The target starts with one reference. Events still arrive on 35 after this reference is
    // released, so the watcher holds the target itself.
    auto* target = new IxNotifyTarget(35);
    IxFinalThread<IxFileWatcher> watcher(target, IXWATCH_FILES, FALSE, TRUE);
    target->Release();
    // Without its '\': the watcher adds it between the folder and the names.
    ASSERT_TRUE(watcher.Start(u"\\HDD\\Src", 3));
    std::multiset<std::string> expected;
    // Thirty new files, each expected as a single notice of kind 4. The tests use kind 4 for a
    // name that appeared and kind 3 for one that was removed.
    for (int i = 0; i < 30; ++i) {
        const std::string name = std::string("f") + std::to_string(i) + ".mp3";
        Write("HDD/Src/" + name);
        expected.insert("4 \\HDD\\Src\\" + name);
    }
    // Appeared and vanished before anyone read: no notice; twice: one.
    Write("HDD/Src/gone.mp3");
    fs::remove(unit.Host("HDD/Src/gone.mp3"));
    Write("HDD/Src/twice.mp3");
    fs::remove(unit.Host("HDD/Src/twice.mp3"));
    Write("HDD/Src/twice.mp3");
    expected.insert("4 \\HDD\\Src\\twice.mp3");
    fs::create_directory(unit.Host("HDD/Src/folder")); // not a file name
    Write("HDD/Src/zz.mp3");                           // the end of the burst
    expected.insert("4 \\HDD\\Src\\zz.mp3");

    // The watcher merges what it holds; a read may fall between two halves
    // of the burst, so the reads are folded: a name that appeared and then
    // vanished in a later read leaves nothing.
    std::set<std::string> seen;
    // Folds successive reads together. A kind-3 notice erases an earlier "4" for the same name, so
    // gone.mp3 seen as 4 in one read and 3 in the next leaves nothing. Reading stops once zz.mp3,
    // written last, has arrived.
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& n : Notices(watcher)) {
            const std::string name = n.substr(2);
            if (n[0] == '3' && seen.erase("4 " + name))
                continue;
            seen.insert(n);
        }
        return seen.count("4 \\HDD\\Src\\zz.mp3") > 0;
    }));
    // Compared as sets, so twice.mp3 must be present once, and gone.mp3 and the folder must be
    // absent.
    EXPECT_EQ(seen, std::set<std::string>(expected.begin(), expected.end()));
    // The notice's event is posted after the notices are kept: a read may
    // come first.
    ASSERT_TRUE(PumpUntil([&] { return HasEvent(35, AEV_DEFAULT); }));
    // The value is the watcher's weak handle.
    EXPECT_EQ(IxWeakRef<IxFileWatcher>::Adopt(recorder.events.front().value).Get(), &watcher);

    // A single removal after the burst yields exactly one kind-3 notice, with nothing left over
    // from the earlier writes.
    fs::remove(unit.Host("HDD/Src/f0.mp3"));
    std::multiset<std::string> removed;
    ASSERT_TRUE(PumpUntil([&] { return !(removed = Notices(watcher)).empty(); }));
    EXPECT_EQ(removed, (std::multiset<std::string>{"3 \\HDD\\Src\\f0.mp3"}));
    // Stopping clears the path and ends the thread.
    watcher.Stop();
    EXPECT_TRUE(watcher.GetPath().IsEmpty());
    EXPECT_FALSE(watcher.IsRunning());
}

TEST_F(FileThreadsTest, WatcherWithoutDetailReportsTheFolderAndFailsOnMissingOnes)
{
    // No target is given, so notices are read only through TakeNotices. Two new folders collapse
    // into a single kind-0 notice for the watched folder itself.
    IxFinalThread<IxFileWatcher> watcher(nullptr, IXWATCH_FOLDERS, FALSE, FALSE);
    // Start fails on a folder that does not exist. The same watcher then starts on \HDD\, and its
    // notice keeps that trailing '\'.
    EXPECT_FALSE(watcher.Start(u"\\HDD\\Missing"));
    ASSERT_TRUE(watcher.Start(u"\\HDD\\"));
    fs::create_directory(unit.Host("HDD/Card"));
    fs::create_directory(unit.Host("HDD/Card2"));
    std::multiset<std::string> seen;
    ASSERT_TRUE(PumpUntil([&] { return !(seen = Notices(watcher)).empty(); }));
    EXPECT_EQ(seen, (std::multiset<std::string>{"0 \\HDD\\"}));
}

// ---- the scan ----

class ScanTest : public FileThreadsTest {
protected:
    void SetUp() override
    {
        FileThreadsTest::SetUp();
        // Mixed case, three extensions, a hidden file and two levels of sub-folders, to exercise
        // the sort order, the extension and keyword filters, and the depth limit.
        for (const char* path :
             {"Root/b.mp3", "Root/A.mp3", "Root/c.wav", "Root/Lovely Day.MP3", "Root/glove.wav", "Root/hidden.mp3",
              "Root/Sub2/z.mp3", "Root/Sub1/y.mp3", "Root/Sub1/Deep/x.mp3", "Root/Sub1/Deep/love.txt"})
            Write(std::string("HDD/") + path);
        // The scans below pass a mask with the hidden attribute, and hidden.mp3 never appears in
        // their results.
        SetFileAttributesW(u"\\HDD\\Root\\hidden.mp3", FILE_ATTRIBUTE_HIDDEN);
    }
    std::vector<std::string> Results(IxScanThread& scan)
    {
        std::vector<std::string> out;
        IxLockGuard hold(scan.ResultLock());
        for (int i = 0; i < scan.GetResults().Count(); ++i)
            out.push_back(ThreadsUtf8(scan.GetResults().TextAt(i)).substr(9)); // without "\HDD\Root"
        return out;
    }
};

TEST_F(ScanTest, SortedAndUnsortedWalksWithKeywordMaximumAndDepth)
{
    IxFinalThread<IxScanThread> scan(100, nullptr, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    const LPCWSTR audio[] = {u"mp3", u"wav"};
    const LPCWSTR mp3[] = {u"mp3"};
    using Paths = std::vector<std::string>;
    // count is the number of entries in exts, and depth -1 walks every level, 0 only the root and
    // 1 one level below. Sorted order puts uppercase names first (A, Lovely Day, b, c, glove), and
    // a folder's files come before its sub-folders, so Sub1\y.mp3 precedes Sub1\Deep\x.mp3. The
    // keyword matches regardless of case, including inside glove.wav. The maximum spans folders: a
    // cap of 4 takes the three root mp3 files and then Sub1\y.mp3.
    struct Case {
        const char* what;
        BOOL sorted;
        LPCWSTR keyword;
        const LPCWSTR* exts;
        int count, depth, maximum;
        Paths expected;
    } cases[] = {
        {"sorted, every level",
         TRUE,
         nullptr,
         audio,
         2,
         -1,
         100,
         {"\\A.mp3", "\\Lovely Day.MP3", "\\b.mp3", "\\c.wav", "\\glove.wav", "\\Sub1\\y.mp3", "\\Sub1\\Deep\\x.mp3",
          "\\Sub2\\z.mp3"}},
        {"sorted, root only",
         TRUE,
         nullptr,
         audio,
         2,
         0,
         100,
         {"\\A.mp3", "\\Lovely Day.MP3", "\\b.mp3", "\\c.wav", "\\glove.wav"}},
        {"sorted, one level",
         TRUE,
         nullptr,
         mp3,
         1,
         1,
         100,
         {"\\A.mp3", "\\Lovely Day.MP3", "\\b.mp3", "\\Sub1\\y.mp3", "\\Sub2\\z.mp3"}},
        {"keyword", TRUE, u"LOVE", mp3, 1, -1, 100, {"\\Lovely Day.MP3"}},
        {"keyword, every extension",
         FALSE,
         u"love",
         nullptr,
         0,
         -1,
         100,
         {"\\Lovely Day.MP3", "\\glove.wav", "\\Sub1\\Deep\\love.txt"}},
        {"maximum across folders",
         TRUE,
         nullptr,
         mp3,
         1,
         -1,
         4,
         {"\\A.mp3", "\\Lovely Day.MP3", "\\b.mp3", "\\Sub1\\y.mp3"}},
        {"unsorted maximum", FALSE, nullptr, mp3, 1, -1, 2, {"\\A.mp3", "\\Lovely Day.MP3"}},
    };
    // One scan object serves every case, and each Scan replaces the previous results, since every
    // case compares its list exactly.
    for (const Case& c : cases) {
        scan.SetSorted(c.sorted);
        scan.SetKeyword(c.keyword);
        ASSERT_TRUE(scan.Scan(u"\\HDD\\Root", c.exts, c.count, c.depth, -1, c.maximum)) << c.what;
        Paths got = Results(scan);
        if (!c.sorted) { // listing order is the platform's: compare as sets
            std::sort(got.begin(), got.end());
            Paths expected = c.expected;
            std::sort(expected.begin(), expected.end());
            // An unsorted scan with a cap may return any files up to the maximum, so only the
            // count is checked.
            if (c.maximum < 100) {
                EXPECT_EQ(got.size(), static_cast<std::size_t>(c.maximum)) << c.what;
                continue;
            }
            EXPECT_EQ(got, expected) << c.what;
        } else {
            EXPECT_EQ(got, c.expected) << c.what;
        }
    }
    // A missing folder makes Scan return FALSE and leaves HasFailed set.
    EXPECT_FALSE(scan.Scan(u"\\HDD\\Missing", nullptr, 0, -1, -1));
    EXPECT_TRUE(scan.HasFailed());
}

// A folder link back to its own folder (or a parent) is walked into once at
// most: every file comes once, sorted or not, whatever the maximum.
TEST_F(FileThreadsTest, WalksNeverEnterTheSameFolderTwice)
{
    Write("HDD/Loop/song.mp3");
    Write("HDD/Loop/Sub/other.mp3");
    // "again" points at Loop itself and "up" leads from Sub back to Loop, so a walk that followed
    // links would revisit song.mp3 endlessly.
    fs::create_directory_symlink(".", unit.Host("HDD/Loop/again"));
    fs::create_directory_symlink("..", unit.Host("HDD/Loop/Sub/up"));
    const LPCWSTR mp3[] = {u"mp3"};
    for (BOOL sorted : {FALSE, TRUE}) {
        SCOPED_TRACE(sorted);
        IxFinalThread<IxScanThread> scan(100, nullptr, 0);
        scan.SetSorted(sorted);
        // A maximum of 1000 is far above the two real files, so a repeated visit would show up as
        // extra results instead of being cut off.
        ASSERT_TRUE(scan.Scan(u"\\HDD\\Loop", mp3, 1, -1, -1, 1000));
        std::multiset<std::string> found;
        {
            IxLockGuard hold(scan.ResultLock());
            for (int i = 0; i < scan.GetResults().Count(); ++i)
                found.insert(ThreadsUtf8(scan.GetResults().TextAt(i)));
        }
        EXPECT_EQ(found.size(), 2u);
        EXPECT_EQ(found.count("\\HDD\\Loop\\song.mp3"), 1u);
    }

    // A copy job over the same tree copies each file once.
    fs::create_directories(unit.Host("HDD/Dst"));
    IxStringArray folders;
    folders.AddText(u"Loop");
    // StartJob already lists the job's files, so the count is checked without ever starting the
    // job.
    ASSERT_TRUE(files.StartJob(IXJOB_COPY, u"\\HDD", &folders, nullptr, u"\\HDD\\Dst", nullptr, 0));
    EXPECT_EQ(files.GetJob()->GetFileCount(), 2);
    files.GetJob()->Reset(IXJOB_COPY);
    // And a delete job removes each file once.
    ASSERT_TRUE(files.StartJob(IXJOB_DELETE, u"\\HDD", &folders, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(files.GetJob()->GetFileCount(), 2);
    files.GetJob()->Reset(IXJOB_DELETE);
}

// The sorted walk orders names by their UTF-16 units, as lstrcmpW does,
// where that differs from the bytes on disk (a name beyond U+FFFF against
// one above U+E000), and reaches files far below the folders it keeps open.
TEST_F(FileThreadsTest, SortedWalkOrdersByUnitsAndReachesDeepFolders)
{
    Write("HDD/Names/\xEF\xBC\xA1.mp3");     // U+FF21, first on disk
    Write("HDD/Names/\xF0\x9F\x8E\xB5.mp3"); // U+1F3B5, a surrogate pair
    Write("HDD/Names/z.mp3");
    // Forty nested "d" folders put deep.mp3 forty levels below \HDD\Names.
    std::string deep = "HDD/Names";
    for (int level = 0; level < 40; ++level)
        deep += "/d";
    Write(deep + "/deep.mp3");
    const LPCWSTR mp3[] = {u"mp3"};
    for (BOOL sorted : {TRUE, FALSE}) {
        SCOPED_TRACE(sorted);
        IxFinalThread<IxScanThread> scan(100, nullptr, 0);
        scan.SetSorted(sorted);
        ASSERT_TRUE(scan.Scan(u"\\HDD\\Names", mp3, 1, -1, -1));
        std::vector<std::string> found;
        {
            IxLockGuard hold(scan.ResultLock());
            for (int i = 0; i < scan.GetResults().Count(); ++i)
                found.push_back(ThreadsUtf8(scan.GetResults().TextAt(i)));
        }
        ASSERT_EQ(found.size(), 4u);
        // Adds the leading '\' and turns '/' into '\', giving "\HDD\Names\d\...\deep.mp3".
        std::string deepest = "\\" + deep + "/deep.mp3";
        std::replace(deepest.begin(), deepest.end(), '/', '\\');
        EXPECT_EQ(found.back(), deepest); // a folder's files come before its sub-folders'
        std::vector<std::string> firstThree(found.begin(), found.begin() + 3);
        // By UTF-16 units, z (0x7A) comes first, then the surrogate pair starting at 0xD83C, then
        // U+FF21.
        const std::vector<std::string> byUnits{"\\HDD\\Names\\z.mp3", "\\HDD\\Names\\\xF0\x9F\x8E\xB5.mp3",
                                               "\\HDD\\Names\\\xEF\xBC\xA1.mp3"};
        // Orders the unsorted result by position in byUnits, so this only checks that the same
        // three names are present.
        if (!sorted) // the listing's own order: compare as sets
            std::sort(firstThree.begin(), firstThree.end(), [&](const std::string& a, const std::string& b) {
                return std::find(byUnits.begin(), byUnits.end(), a) < std::find(byUnits.begin(), byUnits.end(), b);
            });
        EXPECT_EQ(firstThree, byUnits);
    }
}

TEST_F(ScanTest, ThreadReportsBeginThrottledProgressAndCompletion)
{
    platform::ManualClock clock;
    auto* target = new IxNotifyTarget(54);
    // The value 6 is FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, the mask the first scan test
    // passes by name.
    IxFinalThread<IxScanThread> scan(100, target, 6);
    target->Release();
    scan.SetSorted(TRUE);
    const LPCWSTR mp3[] = {u"mp3"};
    // The scan waits for the result lock after its begin: the clock moves
    // meanwhile, so exactly the first folder reports progress.
    {
        IxLockGuard hold(scan.ResultLock());
        ASSERT_TRUE(scan.Start(u"\\HDD\\Root", mp3, 1, 3));
        ASSERT_TRUE(PumpUntil([&] { return HasEvent(54, AEV_BEGIN); }));
        // After this point the clock stands still, so no later folder reports again, and the kinds
        // are exactly begin, one progress and complete.
        clock.Advance(501);
    }
    ASSERT_TRUE(PumpUntil([&] { return HasEvent(54, AEV_COMPLETE); }));
    EXPECT_EQ(Kinds(54), (std::vector<int>{AEV_BEGIN, AEV_DEFAULT, AEV_COMPLETE}));
    // The value is the scan's weak handle.
    EXPECT_EQ(IxWeakRef<IxScanThread>::Adopt(recorder.events.back().value).Get(), &scan);
    // Six files: A, b, Lovely Day, y, x and z. The hidden mp3 is left out.
    EXPECT_EQ(Results(scan).size(), 6u);

    // Restarted, then cancelled by its owner: the cancel reports the stop.
    recorder.events.clear();
    {
        IxLockGuard hold(scan.ResultLock());
        ASSERT_TRUE(scan.Start(u"\\HDD\\Root", mp3, 1, 3));
        ASSERT_TRUE(PumpUntil([&] { return HasEvent(54, AEV_BEGIN); }));
        // The stop is requested while the held lock still blocks the scan. Cancel then waits with
        // a limit of 3000, and the scan ends with AEV_ABORT instead of completing.
        scan.RequestStop(); // what the cancel asks, while the scan still waits
    }
    IxFsThread::Cancel(&scan, 3000);
    ASSERT_TRUE(PumpUntil([&] { return HasEvent(54, AEV_ABORT); }));
    EXPECT_FALSE(HasEvent(54, AEV_COMPLETE));
}

// ---- copy jobs ----

TEST_F(FileThreadsTest, CopyJobReportsItsStepsAndRefreshesOnTheInterfaceThread)
{
    platform::ManualClock clock; // no progress events: the clock stands still
    Write("HDD/Src/a.mp3", 100);
    Write("HDD/Src/Album/b.mp3", 200);
    Write("HDD/Src/Album/c.txt", 300);
    Write("HDD/Src/Album/Inner/d.mp3", 50);
    fs::create_directories(unit.Host("HDD/Dst"));
    ThreadListener listener;
    files.AddListener(&listener);
    // Loads the \HDD tree four levels deep in the fixture's file system before the job is built.
    files.Expand(files.AddRoot(nullptr, u"\\HDD"), 4);

    IxStringArray folders, names;
    folders.AddText(u"Album");
    names.AddText(u"a.mp3");
    const LPCWSTR mp3[] = {u"mp3"};
    // Folders and names are relative to the source. The mp3 filter drops c.txt, which leaves a, b
    // and d: 3 files and 100+200+50 = 350 bytes. The two refresh entries are Dst\a.mp3 and
    // Dst\Album, as the listener shows afterwards.
    ASSERT_TRUE(files.StartJob(IXJOB_COPY, u"\\HDD\\Src", &folders, &names, u"\\HDD\\Dst", mp3, 1));
    IxFileJob* job = files.GetJob();
    EXPECT_EQ(job->GetFileCount(), 3);
    EXPECT_EQ(job->GetTotalBytes(), 350u);
    EXPECT_EQ(files.GetRefreshList().Count(), 2);
    ASSERT_TRUE(job->Start(100, 3));
    ASSERT_TRUE(PumpUntil([&] { return JobEnded(); }));

    // Start, then per step: folder made (15) or file (10); the end (12).
    EXPECT_EQ(Kinds(53), (std::vector<int>{8, 10, 15, 10, 15, 10, 12}));
    // The start and the end both carry MAKELONG(3, 0): three files and, as the move test's value
    // shows, no removed folders in the high word.
    EXPECT_EQ(recorder.events.front().value, MAKELONG(3, 0));
    EXPECT_EQ(recorder.events.back().value, MAKELONG(3, 0));
    EXPECT_EQ(job->GetState(), IXJOBSTATE_ENDED);
    EXPECT_EQ(fs::file_size(unit.Host("HDD/Dst/Album/Inner/d.mp3")), 50u);
    EXPECT_FALSE(fs::exists(unit.Host("HDD/Dst/Album/c.txt")));
    EXPECT_TRUE(fs::exists(unit.Host("HDD/Src/a.mp3")));
    // The tree was refreshed by the delivered action, on this thread.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"4 \\HDD\\Dst\\a.mp3", "4 \\HDD\\Dst\\Album"}));
    // A single batch on the test's own thread, although the copy ran on the job's thread. Delivery
    // also empties the refresh list.
    EXPECT_EQ(listener.threads, (std::vector<DWORD>{GetCurrentThreadId()}));
    EXPECT_EQ(files.GetRefreshList().Count(), 0);
    files.RemoveListener(&listener);
}

TEST_F(FileThreadsTest, MoveAndDeleteKeepWatchedFolders)
{
    Write("HDD/Src/Tree/a.mp3");
    Write("HDD/Src/Tree/Sub/b.mp3");
    Write("HDD/Src/Tree/Watched/c.mp3");
    fs::create_directories(unit.Host("HDD/Dst"));
    files.Expand(files.AddRoot(nullptr, u"\\HDD"), 4);
    // Watched is flagged before StartJob, and the move's steps never remove it.
    files.FindNode(u"\\HDD\\Src\\Tree\\Watched")->m_dwFlags |= IXFN_WATCHED;
    IxStringArray folders;
    folders.AddText(u"Tree");

    // Trailing '\' on the source and destination does not double the separators, as the expected
    // steps show.
    ASSERT_TRUE(files.StartJob(IXJOB_MOVE, u"\\HDD\\Src\\", &folders, nullptr, u"\\HDD\\Dst\\", nullptr, 0));
    IxFileJob* job = files.GetJob();
    // Folders are made before their files and removed after their contents.
    std::vector<std::string> steps;
    // An empty source means making the destination folder, and an empty destination means removing
    // the source folder. Sub is removed after b.mp3 has moved out, and Tree comes last.
    for (int i = 0; i < job->GetStepCount(); ++i)
        steps.push_back(ThreadsUtf8(job->GetSources().TextAt(i)) + " > "
                        + ThreadsUtf8(job->GetDestinations().TextAt(i)));
    EXPECT_EQ(steps,
              (std::vector<std::string>{
                  " > \\HDD\\Dst\\Tree\\",
                  "\\HDD\\Src\\Tree\\a.mp3 > \\HDD\\Dst\\Tree\\a.mp3",
                  " > \\HDD\\Dst\\Tree\\Sub\\",
                  "\\HDD\\Src\\Tree\\Sub\\b.mp3 > \\HDD\\Dst\\Tree\\Sub\\b.mp3",
                  "\\HDD\\Src\\Tree\\Sub\\ > ",
                  " > \\HDD\\Dst\\Tree\\Watched\\",
                  "\\HDD\\Src\\Tree\\Watched\\c.mp3 > \\HDD\\Dst\\Tree\\Watched\\c.mp3",
                  "\\HDD\\Src\\Tree\\ > ",
              }));
    ASSERT_TRUE(job->Start(0, 3));
    ASSERT_TRUE(PumpUntil([&] { return JobEnded(); }));
    // Tree still holds Watched, so it stays: its removal adds no 16, and the end value counts only
    // Sub as a removed folder.
    EXPECT_EQ(Kinds(53), (std::vector<int>{15, 10, 15, 10, 16, 15, 10, 12}));
    EXPECT_EQ(recorder.events.back().value, MAKELONG(3, 1)); // three files, one folder removed
    EXPECT_TRUE(fs::exists(unit.Host("HDD/Dst/Tree/Sub/b.mp3")));
    EXPECT_TRUE(fs::exists(unit.Host("HDD/Src/Tree/Watched")));
    EXPECT_FALSE(fs::exists(unit.Host("HDD/Src/Tree/Sub")));

    recorder.events.clear();
    ASSERT_TRUE(files.StartJob(IXJOB_DELETE, u"\\HDD\\Dst", &folders, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(files.GetJob()->Start(0, 3));
    ASSERT_TRUE(PumpUntil([&] { return JobEnded(); }));
    // The delete reports three files (10) and three folder removals (16), each folder after its
    // contents: Sub, Watched, then Tree.
    EXPECT_EQ(Kinds(53), (std::vector<int>{10, 10, 16, 10, 16, 16, 12}));
    EXPECT_FALSE(fs::exists(unit.Host("HDD/Dst/Tree")));
}

TEST_F(FileThreadsTest, CancelledCopyLeavesNoHalfWrittenTarget)
{
    fs::create_directories(unit.Host("HDD/Dst"));
    {
        std::ofstream big(unit.Host("HDD/Src/big.bin"), std::ios::binary);
        // Seeking to the last byte and writing one gives a 96 MiB file, so the cancel lands while
        // it is still being copied.
        big.seekp(96 * 1024 * 1024 - 1);
        big.put('x');
    }
    Write("HDD/Src/small.bin", 10);
    ThreadListener listener;
    files.AddListener(&listener);
    files.Expand(files.AddRoot(nullptr, u"\\HDD"), 2);
    IxStringArray names;
    names.AddText(u"big.bin");
    names.AddText(u"small.bin");
    ASSERT_TRUE(files.StartJob(IXJOB_COPY, u"\\HDD\\Src", nullptr, &names, u"\\HDD\\Dst", nullptr, 0));
    IxFileJob* job = files.GetJob();
    ASSERT_TRUE(job->Start(0, 3));
    // Spins with a zero step and no pumping until bytes flow, so the job's actions stay queued
    // until after the cancel.
    WaitUntil([&] { return job->GetBytesDone() != 0; }, testwait::kLimit, std::chrono::steady_clock::duration::zero());
    // When Cancel returns, the job has ended and neither target exists: the partly written big.bin
    // is gone and small.bin was never made.
    job->Cancel(3000);
    EXPECT_EQ(job->GetState(), IXJOBSTATE_ENDED);
    EXPECT_FALSE(job->IsRunning());
    EXPECT_FALSE(fs::exists(unit.Host("HDD/Dst/big.bin")));
    EXPECT_FALSE(fs::exists(unit.Host("HDD/Dst/small.bin")));
    EXPECT_TRUE(fs::is_empty(unit.Host("HDD/Dst")));
    EXPECT_EQ(files.GetRefreshList().Count(), 0);
    ASSERT_TRUE(PumpUntil([&] { return JobEnded(); }));
    // Only one file step comes before kind 13, and the end value counts zero files and zero
    // folders.
    EXPECT_EQ(Kinds(53), (std::vector<int>{10, 13}));
    EXPECT_EQ(recorder.events.back().value, MAKELONG(0, 0));
    files.RemoveListener(&listener);
}

TEST_F(FileThreadsTest, FailedJobClearsTheRefreshListSoNoticesWorkAgain)
{
    Write("HDD/Src/a.mp3", 10);
    Write("HDD/Dst/a.mp3", 3);
    ThreadListener listener;
    files.AddListener(&listener);
    files.Expand(files.AddRoot(nullptr, u"\\HDD"), 2);
    IxStringArray names;
    names.AddText(u"a.mp3");
    ASSERT_TRUE(files.StartJob(IXJOB_COPY, u"\\HDD\\Src", nullptr, &names, u"\\HDD\\Dst", nullptr, 0));
    // Set after StartJob and before Start. With a.mp3 already present in Dst, the copy fails, and
    // ERROR_FILE_EXISTS is also the end action's value.
    files.GetJob()->SetNoOverwrite(TRUE);
    ASSERT_TRUE(files.GetJob()->Start(0, 3));
    ASSERT_TRUE(PumpUntil([&] { return JobEnded(); }));
    EXPECT_EQ(Kinds(53), (std::vector<int>{10, 14}));
    EXPECT_EQ(recorder.events.back().value, static_cast<LPARAM>(ERROR_FILE_EXISTS));
    EXPECT_EQ(files.GetJob()->GetState(), IXJOBSTATE_FAILED);
    EXPECT_EQ(files.GetJob()->GetError(), ERROR_FILE_EXISTS);
    // The list is empty after the failure, so the notification below reaches the listener.
    EXPECT_EQ(files.GetRefreshList().Count(), 0);

    Write("HDD/Src/b.mp3");
    IxStringArray paths;
    paths.AddText(u"\\HDD\\Src");
    // The notification names the folder, and the listener receives the new file inside it.
    files.UpdateByNotification(paths);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"4 \\HDD\\Src\\b.mp3"}));
    files.RemoveListener(&listener);
}

} // namespace

namespace {

// ---- the kernel frame's refresh ----

TEST_F(FileThreadsTest, FrameRefreshesTheFileSystemOnceAfterABurstOfNotices)
{
    Write("HDD/Music/a.mp3");
    // The shared instance, which the frame's refresh updates, unlike the fixture's files.
    IxFileSystem* shared = IxFileSystem::GetInstance();
    ThreadListener listener;
    shared->AddListener(&listener);
    IxFolderNode* root = shared->AddRoot(nullptr, u"\\HDD");
    shared->Expand(root, 2);

    // The kernel's host is the frame opened in SetUp.
    auto* frame = static_cast<IxKernelFrame*>(kernel->GetHost());
    auto* target = new IxNotifyTarget(51);
    auto* watcher = new IxFinalThread<IxFileWatcher>(target, IXWATCH_FILES, FALSE, TRUE);
    target->Release();
    ASSERT_TRUE(watcher->Start(u"\\HDD\\Music"));
    IxFileChangeRefresh* refresh = IxFileChangeRefresh::Of(frame);
    ASSERT_NE(refresh, nullptr);
    // AddWatcher connects the watcher's notices to the frame's delayed refresh.
    ASSERT_TRUE(refresh->AddWatcher(watcher));

    // From here on, the frame's delay moves only when the test advances the clock.
    platform::ManualClock clock;
    Write("HDD/Music/b.mp3");
    Write("HDD/Music/c.mp3");
    // The notices start the frame's delay; nothing is refreshed before it ends.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetTimers().Count() > 0; }));
    EXPECT_TRUE(listener.seen.empty());
    // The second file's notice may come after the first delay ran out.
    ASSERT_TRUE(PumpUntil([&] {
        // Each poll advances the clock by 500 so that any started delay can run out, and polling
        // continues until both files have been seen.
        clock.Advance(500);
        return listener.seen.size() >= 2;
    }));
    // A multiset, so neither the order of the files nor how they were split into batches is
    // checked.
    std::multiset<std::string> seen(listener.seen.begin(), listener.seen.end());
    EXPECT_EQ(seen, (std::multiset<std::string>{"4 \\HDD\\Music\\b.mp3", "4 \\HDD\\Music\\c.mp3"}));
    // The refresh took the watcher's notices; on a loaded machine a write's
    // second notice (its data after its creation) may come after it.
    for (const std::string& late : Notices(*watcher))
        EXPECT_TRUE(seen.count(late) > 0) << late;

    // The shared file system outlives the test, so the listener and the root are removed here.
    shared->RemoveListener(&listener);
    shared->RemoveRoot(root);
}

} // namespace
