/*
 * Runs the file system's background work on worker threads: a base that posts events to a notify
 * target, a folder watcher that turns change notifications into merged notices, a media scan that
 * walks a folder tree collecting matching file paths, and a job that copies, moves or deletes
 * files one step at a time. Watchers keep their notices under a lock until TakeNotices hands them
 * over. Scans keep their results under a lock, capped at a maximum. A job is filled by Reset and
 * then AddFile or AddFolderRemoval, then run by Start; m_bEnded lets it post at most one end event
 * per Start.
 */
#include "Lib_cpp/fs/FileThreads.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Utility.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/io/FileNotify.h"
#include "platform/io/FolderListing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// How long a Stop waits for a thread to end before giving up. The watcher's Stop, a new Scan, a
// job's Start and a job's PrepareToEnd all use it.
constexpr DWORD kStopWaitMs = 3000;
// The shortest gap between two progress posts of a scan.
constexpr DWORD kScanProgressMs = 500;

// Whether needle occurs in the first length characters of text, without case.
BOOL ContainsNoCase(LPCWSTR text, int length, LPCWSTR needle, int needleLength)
{
    // When the needle is longer than the text, the loop never runs and the answer is FALSE. For a
    // length of 5 and a needle of 2, the offsets 0 to 3 are tried.
    for (int i = 0; i + needleLength <= length; ++i) {
        if (IxStartsWithNoCase(text + i, needle, needleLength))
            return TRUE;
    }
    return FALSE;
}

} // namespace

// ---------------------------------------------------------------------------

IxFsThread::IxFsThread(IxNotifyTarget* target) : IxWorkerThread(target) {}

// Posts the event with the caller's value.
BOOL IxFsThread::PostEvent(WORD event, LPARAM value) const
{
    return ReportValue(event, value);
}

BOOL IxFsThread::PostEvent(WORD event)
{
    // Posts the word of an IxWeakRef to this thread as the value. It answers FALSE without posting
    // when no notify target is set.
    return m_pNotify ? ReportValue(event, IxWeakRef<IxFsThread>(this).Word()) : FALSE;
}

// AEV_ABORT is posted whether or not the thread ended within the timeout. The return value says
// only whether it ended. A null thread posts nothing.
BOOL IxFsThread::Cancel(IxFsThread* thread, DWORD timeoutMs)
{
    if (!thread)
        return FALSE;
    const BOOL stopped = thread->Stop(timeoutMs);
    thread->PostEvent(AEV_ABORT);
    return stopped;
}

// ---------------------------------------------------------------------------
// The folder watcher.

IxFileWatcher::IxFileWatcher(IxNotifyTarget* target, LONG watchKind, BOOL subtree, BOOL detail)
    : IxFsThread(target), m_nWatchKind(watchKind), m_bSubtree(subtree), m_bDetail(detail)
{
    // An auto-reset event, created unsignalled. A null handle is tolerated: every use checks it
    // first.
    m_hStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void IxFileWatcher::PrepareToEnd()
{
    // The thread waits on the stop event, not the run event.
    Stop();
    // The event is auto-reset, so a wait it satisfied during Stop cleared it. Setting it again
    // leaves it signalled for a thread that is still waiting.
    if (m_hStopEvent)
        SetEvent(m_hStopEvent);
}

IxFileWatcher::~IxFileWatcher()
{
    // After a successful Stop the notification is already closed. The checks here cover a Stop
    // that timed out or a watcher that never started.
    if (m_hNotify != INVALID_HANDLE_VALUE)
        FindCloseChangeNotification(m_hNotify);
    if (m_hStopEvent)
        CloseHandle(m_hStopEvent);
}

BOOL IxFileWatcher::Start(LPCWSTR path, int priority)
{
    // A running watcher is not restarted.
    if (!path || IsRunning())
        return FALSE;
    // A nonzero watch kind watches folder names, zero watches file names. Detail mode also asks
    // for the per-record information that ReadDetails reads.
    const DWORD filter = (m_nWatchKind ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME)
        | (m_bDetail ? FILE_NOTIFY_CHANGE_CEGETINFO : 0);
    m_hNotify = FindFirstChangeNotificationW(path, m_bSubtree, filter);
    if (m_hNotify == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(u"!!! Warning [%s:0x%lx] : failed to initialize FILE Change Notification, path=[%s]\n", u"",
                     reinterpret_cast<UINT_PTR>(this), path);
        return FALSE;
    }
    m_strPath.Assign(path);
    // The prefix is the path with one trailing '\', so record names can be appended to it.
    m_strPrefix = IxWithSeparator(path);
    // Clears a stop signal left over from an earlier Stop; otherwise the new thread would end at
    // its first wait.
    ResetEvent(m_hStopEvent);
    // If the thread cannot start, everything set up above is undone, so the watcher is left as it
    // was.
    if (!IxThread::Start(priority)) {
        m_strPath.Release();
        m_strPrefix.Release();
        FindCloseChangeNotification(m_hNotify);
        m_hNotify = INVALID_HANDLE_VALUE;
        return FALSE;
    }
    return TRUE;
}

void IxFileWatcher::Stop()
{
    // Wakes the thread's wait so it can see the stop request.
    if (m_hStopEvent)
        SetEvent(m_hStopEvent);
    // The thread uses the notification until it has ended.
    if (!IxThread::Stop(kStopWaitMs))
        return;
    // Reached only once the thread has ended. After a timeout the handle and paths stay in place
    // for the still-running thread, and the destructor closes the handle.
    if (m_hNotify != INVALID_HANDLE_VALUE) {
        FindCloseChangeNotification(m_hNotify);
        m_hNotify = INVALID_HANDLE_VALUE;
    }
    m_strPath.Release();
    m_strPrefix.Release();
}

IxFileNoticeList IxFileWatcher::TakeNotices()
{
    // Takes the notices under the notice lock, so the thread cannot merge into the list while it
    // is handed over.
    IxLockGuard hold(m_noticeLock);
    return std::move(m_notices);
}

int IxFileWatcher::Execute()
{
    while (!IsStopRequested()) {
        const HANDLE handles[2] = {m_hStopEvent, m_hNotify};
        // Any result other than the notification at index 1 ends the loop: the stop event, a
        // failure or an abandoned handle.
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        if (m_bDetail) {
            ReadDetails();
        } else {
            IxLockGuard hold(m_noticeLock);
            // In plain mode a single coarse notice (kind 0, the watched path) stands for every
            // change until the notices are taken. Further notifications add nothing.
            if (m_notices.Count() == 0) {
                IxFileNotice notice;
                notice.nKind = 0;
                notice.nWatchKind = m_nWatchKind;
                notice.strPath = m_strPath;
                m_notices.Add(notice);
            }
        }
        // One post per notification, however many records it carried.
        PostEvent(AEV_DEFAULT);
        // Re-arms the notification for the next change.
        FindNextChangeNotification(m_hNotify);
    }
    return 0;
}

void IxFileWatcher::ReadDetails()
{
    DWORD returned = 0, available = 0;
    // The first call asks only how many bytes are waiting. A failure, or nothing waiting, leaves
    // the notices unchanged.
    if (!CeGetFileNotificationInfo(m_hNotify, 0, nullptr, 0, &returned, &available) || available == 0)
        return;
    auto* buffer = static_cast<BYTE*>(std::malloc(available));
    if (!buffer) {
        IxRecordNoMemory();
        return;
    }
    if (CeGetFileNotificationInfo(m_hNotify, 0, buffer, available, &returned, &available)) {
        IxString name;
        // Each record is the offset of the next record, an action and the name's byte count (12
        // bytes in all), followed by the name, which carries no terminator.
        for (DWORD at = 0; at + 12 <= returned;) {
            DWORD next = 0, action = 0, nameBytes = 0;
            std::memcpy(&next, buffer + at, 4);
            std::memcpy(&action, buffer + at + 4, 4);
            std::memcpy(&nameBytes, buffer + at + 8, 4);
            // Stops at a record whose name would run past the data. For example, with 40 bytes
            // returned and a record at 0, a name of 30 bytes exceeds the 28 left. Since at + 12 <=
            // returned, the subtraction cannot wrap.
            if (nameBytes > returned - at - 12)
                break;
            LONG kind = 0;
            // Additions and new names become appearances; removals and old names become
            // disappearances. Other actions, such as modifications, leave kind at 0 and are
            // skipped.
            if (action == FILE_ACTION_ADDED || action == FILE_ACTION_RENAMED_NEW_NAME)
                kind = IXFC_APPEARED;
            else if (action == FILE_ACTION_REMOVED || action == FILE_ACTION_RENAMED_OLD_NAME)
                kind = IXFC_VANISHED;
            if (kind) {
                // An odd byte count drops its last byte.
                const int chars = static_cast<int>(nameBytes / sizeof(WCHAR));
                LPWSTR text = name.AllocBuffer(chars);
                if (text) {
                    std::memcpy(text, buffer + at + 12, static_cast<std::size_t>(chars) * sizeof(WCHAR));
                    text[chars] = 0;
                    MergeNotice(kind, IxConcat(m_strPrefix.Text(), name.Text()));
                }
            }
            // An offset of 0 marks the last record.
            if (next == 0)
                break;
            at += next;
        }
    }
    std::free(buffer);
}

void IxFileWatcher::MergeNotice(LONG kind, const IxString& path)
{
    IxLockGuard hold(m_noticeLock);
    int i = m_notices.Count() - 1;
    // Searches from the newest notice back for the same path, compared without case.
    while (i >= 0 && lstrcmpiW(m_notices[i].strPath.Text(), path.Text()) != 0)
        --i;
    if (i >= 0) {
        // An appearance and a disappearance of the same path cancel.
        if (m_notices[i].nKind != kind)
            m_notices.RemoveAt(i);
    } else {
        IxFileNotice notice;
        notice.nKind = kind;
        notice.nWatchKind = m_nWatchKind;
        notice.strPath = path;
        m_notices.Add(notice);
    }
}

// ---------------------------------------------------------------------------
// The media scan.

IxScanThread::IxScanThread(int growth, IxNotifyTarget* target, DWORD attributeMask)
    : IxFsThread(target), m_dwAttributeMask(attributeMask), m_arrResults(growth > 0 ? growth : 8)
{
}

IxScanThread::~IxScanThread() = default;

void IxScanThread::SetKeyword(LPCWSTR keyword)
{
    // A null or empty keyword clears it, and Matches then skips the keyword test.
    m_strKeyword.Assign(keyword && keyword[0] ? keyword : nullptr);
    m_nKeywordLength = m_strKeyword.Length();
}

BOOL IxScanThread::Start(LPCWSTR root, const LPCWSTR* extensions, int count, int priority, int maximum)
{
    // A depth of -1 counts down away from 0, and only a depth of 0 stops the descent, so the whole
    // tree is walked.
    return Scan(root, extensions, count, -1, priority, maximum);
}

BOOL IxScanThread::Scan(LPCWSTR root, const LPCWSTR* extensions, int count, int depth, int priority, int maximum)
{
    if (!root)
        return FALSE;
    // A previous scan ends first: its thread reads the parameters.
    if (IsRunning() && !IxThread::Stop(kStopWaitMs))
        return FALSE;
    m_strRoot.Assign(root);
    m_arrExtensions.RemoveAll();
    // The extensions are copied because the scan thread reads them after the caller returns.
    // m_nExtensions stays 0 when no list is given, and every name then passes the extension test.
    for (int i = 0; extensions && i < count; ++i)
        m_arrExtensions.AddText(extensions[i]);
    m_nExtensions = extensions ? count : 0;
    m_nDepth = depth;
    // A maximum of 0 or less collects nothing: ReachedMaximum is true from the start.
    m_nMaximum = maximum;
    m_bFailed = FALSE;
    m_bAbort = FALSE;
    {
        IxLockGuard hold(m_resultLock);
        m_arrResults.RemoveAll();
    }
    // A negative priority runs the scan on the caller's thread and returns its result. Otherwise
    // the scan runs on this thread and the return value only says whether the thread started.
    if (priority >= 0) {
        m_bOnThread = TRUE;
        return IxThread::Start(priority);
    }
    m_bOnThread = FALSE;
    return RunScan();
}

int IxScanThread::Execute()
{
    RunScan();
    // The scan thread ends with its work.
    RequestStop();
    return 0;
}

BOOL IxScanThread::RunScan()
{
    // The root is given its separator so that JoinName can append names to it.
    const IxString root = IxWithSeparator(m_strRoot.Text());
    m_dwLastProgress = GetTickCount();
    if (m_bOnThread)
        PostEvent(AEV_BEGIN);
    // Folder identities are remembered per scan only.
    m_visited.Clear();
    if (m_bSorted)
        WalkSorted(nullptr, 0, root, m_nDepth, 0);
    else
        WalkUnsorted(nullptr, 0, root, m_nDepth, 0);
    // The folders are let go; the buffers stay for the next scan.
    for (auto& listing : m_listings)
        listing->CloseFolder();
    // A scan cancelled by its owner is reported by the cancel.
    if (m_bOnThread && (m_bFailed || !IsStopRequested()))
        PostEvent(AEV_COMPLETE);
    // A scan stopped by its owner still answers TRUE; only a failure answers FALSE.
    return !m_bFailed;
}

BOOL IxScanThread::ShouldGoOn() const
{
    // A stop request is checked only for a scan on its own thread; a synchronous scan has no
    // thread to stop and ends through m_bAbort.
    return !m_bAbort && !(m_bOnThread && IsStopRequested());
}

void IxScanThread::Fail()
{
    m_bFailed = TRUE;
    m_bAbort = TRUE;
    // A synchronous scan reports the failure only through RunScan's FALSE.
    if (m_bOnThread) {
        RequestStop();
        PostEvent(AEV_FAILED);
    }
}

BOOL IxScanThread::Matches(LPCWSTR name) const
{
    const LPCWSTR* extensions = nullptr;
    LPCWSTR list[64];
    int count = 0;
    if (m_nExtensions > 0) {
        // At most the first 64 extensions are tested; any beyond them are ignored.
        count = m_nExtensions < 64 ? m_nExtensions : 64;
        for (int i = 0; i < count; ++i)
            list[i] = m_arrExtensions.TextAt(i);
        extensions = list;
    }
    if (!IxMatchesExtension(name, extensions, count))
        return FALSE;
    if (m_nKeywordLength == 0)
        return TRUE;
    int titleLength = lstrlenW(name);
    // The keyword is searched in the title, which is the name up to its last '.', or the whole
    // name when it has no '.'. For "Song.Live.mp3" the title is "Song.Live": the keyword "live"
    // matches, but "mp3" does not.
    for (int i = titleLength - 1; i >= 0; --i) {
        if (name[i] == u'.') {
            titleLength = i;
            break;
        }
    }
    return ContainsNoCase(name, titleLength, m_strKeyword.Text(), m_nKeywordLength);
}

BOOL IxScanThread::ReachedMaximum()
{
    IxLockGuard hold(m_resultLock);
    return m_arrResults.Count() >= m_nMaximum;
}

void IxScanThread::AddResult(const IxString& path)
{
    IxLockGuard hold(m_resultLock);
    // The cap is checked again under the lock, so the results never exceed m_nMaximum.
    if (m_arrResults.Count() < m_nMaximum)
        m_arrResults.Add(path);
}

void IxScanThread::ThrottledProgress()
{
    if (!m_bOnThread || !m_pNotify)
        return;
    const DWORD now = GetTickCount();
    // The unsigned subtraction survives the wrap of the tick count. For a last post at 4294967000
    // and now at 300, the gap is 596, which is over 500, so a post goes out.
    if (now - m_dwLastProgress > kScanProgressMs) {
        PostEvent(AEV_DEFAULT);
        m_dwLastProgress = now;
    }
}

namespace {

// Folders a walk keeps open for opening their sub-folders relative to
// them; deeper folders are let go once read and their sub-folders opened
// by their unit paths, so a deep tree cannot use up the descriptors.
constexpr int kOpenLevels = 32;

// Whether a listing that failed so failed only for being empty: such a
// folder holds nothing to take.
BOOL IsEmptyListing(DWORD error)
{
    // Any other error makes OpenFolder fail the whole scan.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES || error == ERROR_INVALID_DATA
        || error == ERROR_INVALID_ACCESS;
}

// folder (ending in '\') followed by the name and, for a folder, a '\':
// one block, filled once.
IxString JoinName(const IxString& folder, std::u16string_view name, BOOL separator)
{
    const int length = folder.Length();
    IxString path;
    // A single allocation holds the folder, the name and the optional '\'. For example,
    // "\SD\Music\" and "Pop" with a separator give "\SD\Music\Pop\".
    LPWSTR text = path.AllocBuffer(length + static_cast<int>(name.size()) + (separator ? 1 : 0));
    if (!text)
        return path;
    std::memcpy(text, folder.Text(), static_cast<std::size_t>(length) * sizeof(WCHAR));
    std::memcpy(text + length, name.data(), name.size() * sizeof(WCHAR));
    if (separator)
        text[length + name.size()] = u'\\';
    return path;
}

} // namespace

BOOL IxScanThread::OpenFolder(platform::FolderListing& listing, const platform::FolderListing* parent,
                              std::size_t index, const IxString& folder)
{
    // A walk reads only the names and the attribute bits; unless its mask
    // tests the read-only bit, the listing need not look up each entry.
    const bool readOnly = (m_dwAttributeMask & FILE_ATTRIBUTE_READONLY) != 0;
    // A child folder is opened by its entry index in the parent's listing. The root, which has no
    // parent, is opened by its path.
    const DWORD error
        = parent ? listing.OpenChild(*parent, index, folder.Text(), readOnly) : listing.Open(folder.Text(), readOnly);
    if (error) {
        if (!IsEmptyListing(error))
            Fail();
        return FALSE;
    }
    // A folder reached again through a link is not walked twice.
    std::uint64_t device = 0, inode = 0;
    // When the listing reports no identity, the folder is walked without the revisit check.
    return !listing.Identity(device, inode) || m_visited.Enter(device, inode);
}

platform::FolderListing* IxScanThread::ListingAt(int level)
{
    try {
        // There is one listing per depth level, kept for later scans. The unique_ptr keeps each
        // listing at its address while the vector grows, so references held by outer levels of the
        // walk stay valid.
        while (static_cast<int>(m_listings.size()) <= level)
            m_listings.push_back(std::make_unique<platform::FolderListing>());
    } catch (const std::bad_alloc&) {
        // The walk that asked for the listing then fails the scan.
        IxRecordNoMemory();
        return nullptr;
    }
    return m_listings[static_cast<std::size_t>(level)].get();
}

BOOL IxScanThread::Matches(std::u16string_view name) const
{
    WCHAR text[MAX_PATH];
    // Names of MAX_PATH characters or more are cut to MAX_PATH - 1 characters before matching.
    const std::size_t length = name.size() < MAX_PATH ? name.size() : MAX_PATH - 1;
    std::memcpy(text, name.data(), length * sizeof(WCHAR));
    text[length] = 0;
    return Matches(text);
}

void IxScanThread::WalkUnsorted(const platform::FolderListing* parent, std::size_t index, const IxString& folder,
                                int depth, int level)
{
    if (!ShouldGoOn() || ReachedMaximum())
        return;
    platform::FolderListing* open = ListingAt(level);
    if (!open) {
        Fail();
        return;
    }
    platform::FolderListing& listing = *open;
    if (!OpenFolder(listing, parent, index, folder))
        return;
    std::vector<std::uint32_t> folders;
    for (std::uint32_t i = 0; i < listing.Count() && ShouldGoOn(); ++i) {
        const DWORD attributes = listing.Attributes(i);
        if (attributes & m_dwAttributeMask)
            continue;
        // Sub-folders are only remembered here. They are walked after all of this folder's files,
        // using the same listing's indices.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(i);
        } else if (Matches(listing.Name(i))) {
            AddResult(JoinName(folder, listing.Name(i), FALSE));
            // Stops reading this folder as soon as the cap is hit.
            if (ReachedMaximum())
                break;
        }
    }
    ThrottledProgress();
    // A depth of 0 takes this folder's files but none of its sub-folders.
    if (depth == 0)
        return;
    // Below kOpenLevels the folder is let go before the descent. Its names stay readable, because
    // the loop below still reads them.
    if (level >= kOpenLevels)
        listing.CloseFolder();
    for (std::size_t k = 0; k < folders.size() && ShouldGoOn() && !ReachedMaximum(); ++k)
        WalkUnsorted(&listing, folders[k], JoinName(folder, listing.Name(folders[k]), TRUE), depth - 1, level + 1);
}

void IxScanThread::WalkSorted(const platform::FolderListing* parent, std::size_t index, const IxString& folder,
                              int depth, int level)
{
    if (!ShouldGoOn() || ReachedMaximum())
        return;
    platform::FolderListing* open = ListingAt(level);
    if (!open) {
        Fail();
        return;
    }
    platform::FolderListing& listing = *open;
    if (!OpenFolder(listing, parent, index, folder))
        return;
    std::vector<std::uint32_t> files, folders;
    for (std::uint32_t i = 0; i < listing.Count() && ShouldGoOn(); ++i) {
        const DWORD attributes = listing.Attributes(i);
        if (attributes & m_dwAttributeMask)
            continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.push_back(i);
        else if (Matches(listing.Name(i)))
            files.push_back(i);
    }
    // In name order as lstrcmpW compares (UTF-16 units), equal names in
    // listing order. The listing comes in UTF-8 order, which is the same
    // unless names reach beyond U+FFFF: usually nothing moves.
    const auto byName = [&listing](std::uint32_t a, std::uint32_t b) { return listing.Name(a) < listing.Name(b); };
    // byName compares the names as UTF-16 units. The sort is skipped when the order already holds,
    // and the stable sort keeps equal names in listing order.
    if (!std::is_sorted(files.begin(), files.end(), byName))
        std::stable_sort(files.begin(), files.end(), byName);
    if (!std::is_sorted(folders.begin(), folders.end(), byName))
        std::stable_sort(folders.begin(), folders.end(), byName);
    if (!files.empty()) {
        // The matching files go in as one block under a single lock, and the loop stops at the
        // cap.
        IxLockGuard hold(m_resultLock);
        for (std::size_t k = 0; k < files.size() && m_arrResults.Count() < m_nMaximum; ++k)
            m_arrResults.Add(JoinName(folder, listing.Name(files[k]), FALSE));
    }
    ThrottledProgress();
    if (depth == 0)
        return;
    if (level >= kOpenLevels)
        listing.CloseFolder();
    for (std::size_t k = 0; k < folders.size() && ShouldGoOn() && !ReachedMaximum(); ++k)
        WalkSorted(&listing, folders[k], JoinName(folder, listing.Name(folders[k]), TRUE), depth - 1, level + 1);
}

// ---------------------------------------------------------------------------
// The copy job.

IxFileJob::IxFileJob(IxNotifyTarget* target) : IxFsThread(target) {}

void IxFileJob::PrepareToEnd()
{
    // Only a running job is cancelled. Cancel also posts the end event and refreshes the file
    // system.
    if (m_nJobState == IXJOBSTATE_RUNNING)
        Cancel(kStopWaitMs);
}

void IxFileJob::Reset(int mode)
{
    m_nMode = mode;
    m_dwError = 0;
    // Goes through atomic_ref because CopyFileExW is given the flag's address and another thread
    // may set it through Cancel.
    std::atomic_ref<BOOL>(m_bCancel).store(FALSE);
    m_nIndex = 0;
    m_ullTotal = 0;
    m_ullBefore = 0;
    m_ullDone = 0;
    m_nFiles = m_nFolders = 0;
    m_nFilesProcessed = m_nFilesDone = 0;
    m_nFoldersProcessed = m_nFoldersRemoved = 0;
    m_arrSources.RemoveAll();
    m_arrDestinations.RemoveAll();
}

BOOL IxFileJob::AddStep(LPCWSTR source, LPCWSTR destination)
{
    // Empty texts are stored as null; Step picks the step's kind from which side is empty.
    if (!m_arrSources.AddText(source && source[0] ? source : nullptr))
        return FALSE;
    if (!m_arrDestinations.AddText(destination && destination[0] ? destination : nullptr)) {
        // Keeps the two arrays the same length, so each index names one step.
        m_arrSources.RemoveAt(m_arrSources.Count() - 1);
        return FALSE;
    }
    return TRUE;
}

BOOL IxFileJob::AddFile(LPCWSTR source, LPCWSTR destination, ULONGLONG size)
{
    if (!AddStep(source, destination))
        return FALSE;
    ++m_nFiles;
    // The sizes summed here are the job's total bytes for progress.
    m_ullTotal += size;
    return TRUE;
}

BOOL IxFileJob::AddFolderRemoval(LPCWSTR folder)
{
    // A removal step has no destination. RemoveDirectoryW succeeds only on an empty folder, so a
    // folder's removal must be added after the steps that empty it.
    if (!AddStep(folder, nullptr))
        return FALSE;
    ++m_nFolders;
    return TRUE;
}

BOOL IxFileJob::Start(DWORD progressMs, int priority)
{
    // The thread of the previous job has ended, or ends now.
    if (IsRunning() && !IxThread::Stop(kStopWaitMs))
        return FALSE;
    m_dwInterval = progressMs;
    m_dwLastProgress = GetTickCount();
    std::atomic_ref<BOOL>(m_bCancel).store(FALSE);
    // Clearing m_bEnded lets this run post its own end event.
    m_bEnded = FALSE;
    m_nJobState = IXJOBSTATE_RUNNING;
    // An interval of 0 disables both the start event and every progress event.
    if (m_dwInterval)
        PostEvent(IXJOB_EV_START, Counts(m_nFiles, m_nFolders));
    if (!IxThread::Start(priority)) {
        // A job whose thread fails to start posts no end event.
        m_nJobState = IXJOBSTATE_FAILED;
        m_bEnded = TRUE;
        return FALSE;
    }
    return TRUE;
}

BOOL IxFileJob::IsCancelled() const
{
    return std::atomic_ref<BOOL>(const_cast<BOOL&>(m_bCancel)).load() != FALSE;
}

void IxFileJob::Cancel(DWORD timeoutMs)
{
    // Only the first cancel acts.
    if (IsCancelled())
        return;
    m_nJobState = IXJOBSTATE_ENDED;
    std::atomic_ref<BOOL>(m_bCancel).store(TRUE);
    // A CopyFileExW in progress sees the flag and fails. Step's End then races this End, and only
    // the first one posts.
    IxThread::Stop(timeoutMs);
    // Stopped between two steps, the thread reported nothing: the cancel
    // does, so every job ends with one end event.
    End(IXJOB_EV_CANCELLED, Counts(m_nFilesDone, m_nFoldersRemoved), IXJOBSTATE_ENDED);
    if (m_pFileSystem)
        m_pFileSystem->RefreshAfterJob();
}

LPARAM IxFileJob::Counts(int files, int folders) const
{
    // Files go in the low word and folders in the high word, each cut to 16 bits. For example, 3
    // files and 2 folders give 0x00020003, and 70000 files appear as 4464.
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(files), static_cast<WORD>(folders)));
}

void IxFileJob::End(WORD event, LPARAM value, LONG state)
{
    // exchange returns the old value, so only the first End after Start sets the state and posts.
    if (m_bEnded.exchange(TRUE))
        return;
    m_nJobState = state;
    PostEvent(event, value);
}

void IxFileJob::ThrottledProgress()
{
    if (m_dwInterval == 0)
        return;
    const DWORD now = GetTickCount();
    // Unlike the scan, a gap exactly equal to the interval already posts.
    if (now - m_dwLastProgress >= m_dwInterval) {
        m_dwLastProgress = now;
        PostEvent(IXJOB_EV_PROGRESS, Counts(m_nFilesProcessed, m_nFoldersProcessed));
    }
}

DWORD IxFileJob::Progress(ULONGLONG, ULONGLONG transferred, ULONGLONG, ULONGLONG, DWORD, DWORD, HANDLE, HANDLE,
                          LPVOID data)
{
    auto* job = static_cast<IxFileJob*>(data);
    // The bytes done are those of earlier files plus this file's. For example, 10 MB before plus 2
    // MB into this file gives 12 MB.
    job->m_ullDone = job->m_ullBefore + transferred;
    job->ThrottledProgress();
    // PROGRESS_CANCEL makes CopyFileExW stop and fail.
    return job->IsCancelled() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

int IxFileJob::Step()
{
    const int index = m_nIndex;
    const int count = m_arrSources.Count();
    if (index >= count) {
        // An empty job ends without any end event.
        if (count > 0)
            End(IXJOB_EV_COMPLETE, Counts(m_nFilesDone, m_nFoldersRemoved), IXJOBSTATE_ENDED);
        return 0;
    }
    const IxString source = m_arrSources.At(index);
    const IxString destination = m_arrDestinations.At(index);
    if (source.IsEmpty()) {
        ++m_nFoldersProcessed;
        // A folder that cannot be created, for example because it exists, is not an error. Only a
        // success is posted.
        if (CreateDirectoryW(destination.Text(), nullptr))
            PostEvent(IXJOB_EV_FOLDERMADE, Counts(m_nFilesProcessed, m_nFoldersProcessed));
    } else if (!destination.IsEmpty()) {
        PostEvent(IXJOB_EV_FILE, Counts(m_nFilesProcessed, m_nFoldersProcessed));
        // In delete mode, a file that cannot be deleted ends the job with the error.
        if (m_nMode == IXJOB_DELETE) {
            if (!DeleteFileW(source.Text())) {
                m_dwError = GetLastError();
                End(IXJOB_EV_FAILED, static_cast<LPARAM>(m_dwError.load()), IXJOBSTATE_FAILED);
                return 0;
            }
            ++m_nFilesDone;
            ThrottledProgress();
        } else {
            m_ullBefore = m_ullDone;
            // The lambda captures nothing, so it converts to the plain function pointer
            // CopyFileExW needs. This is passed as its data.
            auto routine = [](LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER streamSize,
                              LARGE_INTEGER streamTransferred, DWORD stream, DWORD reason, HANDLE from, HANDLE to,
                              LPVOID data) -> DWORD {
                return Progress(static_cast<ULONGLONG>(total.QuadPart), static_cast<ULONGLONG>(transferred.QuadPart),
                                static_cast<ULONGLONG>(streamSize.QuadPart),
                                static_cast<ULONGLONG>(streamTransferred.QuadPart), stream, reason, from, to, data);
            };
            if (!CopyFileExW(source.Text(), destination.Text(), routine, this, &m_bCancel,
                             m_bNoOverwrite ? COPY_FILE_FAIL_IF_EXISTS : 0)) {
                const DWORD error = GetLastError();
                // A copy that fails after the cancel flag was set counts as cancelled, whatever
                // the error.
                if (IsCancelled()) {
                    End(IXJOB_EV_CANCELLED, Counts(m_nFilesDone, m_nFoldersRemoved), IXJOBSTATE_ENDED);
                } else {
                    m_dwError = error;
                    End(IXJOB_EV_FAILED, static_cast<LPARAM>(error), IXJOBSTATE_FAILED);
                }
                return 0;
            }
            ++m_nFilesDone;
            // A move is a copy followed by deleting the source. A failed delete is ignored.
            if (m_nMode == IXJOB_MOVE)
                DeleteFileW(source.Text());
        }
        ++m_nFilesProcessed;
    } else {
        ++m_nFoldersProcessed;
        // A folder that cannot be removed is counted as processed but not as removed.
        if (RemoveDirectoryW(source.Text())) {
            ++m_nFoldersRemoved;
            PostEvent(IXJOB_EV_FOLDERREMOVED, Counts(m_nFilesProcessed, m_nFoldersProcessed));
        }
    }
    // A cancel that came during a step without a copy ends the job before the next step.
    if (IsCancelled()) {
        End(IXJOB_EV_CANCELLED, Counts(m_nFilesDone, m_nFoldersRemoved), IXJOBSTATE_ENDED);
        return 0;
    }
    m_nIndex = index + 1;
    // For 3 steps, finishing index 2 leaves none, so the completion is posted now rather than on
    // another call.
    if (index + 1 < count)
        return 1;
    End(IXJOB_EV_COMPLETE, Counts(m_nFilesDone, m_nFoldersRemoved), IXJOBSTATE_ENDED);
    return 0;
}

int IxFileJob::Execute()
{
    // One step runs per call. When none remain, the thread is asked to stop.
    const int more = Step();
    if (!more)
        RequestStop(); // the job's thread ends with the job
    return more;
}
