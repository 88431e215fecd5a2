// Copying files: the plain copy, and the copy with progress calls that
// puts the target in place only once it is whole.
#include "platform/io/File.h"

#include "platform/base/Text.h"
#include "platform/io/FileInternal.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace platform::fileimpl;

namespace platform::fileimpl {

// Copies a file; the target keeps the source's attributes and write time. A
// copy that fails part-way removes the target. Returns the error.
DWORD CopyResolved(const Resolved& from, const Resolved& to, bool failIfExists)
{
    // Only a regular file that is not the unit's root is copied; a folder or any other type is
    // refused with ERROR_ACCESS_DENIED before anything is opened.
    if (from.isRoot || !S_ISREG(from.st.st_mode))
        return ERROR_ACCESS_DENIED;
    std::shared_ptr<FileObject> source = OpenResolved(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (!source)
        return GetLastError();
    // The target's attributes combine the bits the source's mode gives with its stored bits,
    // masked to hidden, system, archive and read-only, so the create gives the target those bits
    // and no others.
    const DWORD attributes = AttributesOf(from.st, ReadStoredAttributes(from.host)) & kSettableAttributes;
    std::shared_ptr<FileObject> target
        = OpenResolved(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, attributes);
    if (!target)
        return GetLastError();
    std::vector<char> buffer(kCopyChunk);
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        DWORD got = 0, put = 0;
        // The bytes move in kCopyChunk pieces until a read returns zero; a 150 KiB source takes
        // reads of 64, 64, 22 and then 0 KiB.
        if (!source->Read(buffer.data(), kCopyChunk, &got)) {
            error = GetLastError();
            break;
        }
        if (got == 0)
            break;
        if (!target->Write(buffer.data(), got, &put)) {
            error = GetLastError();
            break;
        }
    }
    if (error == ERROR_SUCCESS) {
        // futimens takes the access time first and the write time second; its result is not
        // checked, so times that cannot be set do not fail the copy.
        const timespec times[2] = {from.st.st_atim, from.st.st_mtim};
        futimens(target->fd, times);
        return ERROR_SUCCESS;
    }
    // The target handle is released before its name is unlinked, so a copy that failed part-way
    // leaves no target behind.
    target.reset();
    unlink(to.host.c_str());
    return error;
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// The process id plus this count keeps temporary copy names apart within one process and between
// processes.
std::atomic<unsigned> g_copyCounter{0};

LARGE_INTEGER Large(std::uint64_t value)
{
    LARGE_INTEGER large;
    large.QuadPart = static_cast<LONGLONG>(value);
    return large;
}

bool Cancelled(BOOL* cancel)
{
    // The flag can be set by another thread during the copy, so it is read atomically; a null
    // pointer means the copy can never be cancelled.
    return cancel && std::atomic_ref<BOOL>(*cancel).load(std::memory_order_relaxed) != FALSE;
}

// Copies the bytes of source into fd with the progress calls. Returns the
// error (ERROR_REQUEST_ABORTED when the caller ended it).
DWORD CopyBytes(FileObject& source, int fd, std::uint64_t total, LPPROGRESS_ROUTINE progress, LPVOID data, BOOL* cancel)
{
    std::vector<char> buffer(kCopyChunk);
    std::uint64_t done = 0;
    // Each call passes the same total and done as both the file and the stream sizes, for stream
    // 1. PROGRESS_QUIET drops the routine for the rest of the copy, and both PROGRESS_CANCEL and
    // PROGRESS_STOP end it.
    auto report = [&](DWORD reason) {
        if (!progress)
            return ERROR_SUCCESS;
        const DWORD answer
            = progress(Large(total), Large(done), Large(total), Large(done), 1, reason, nullptr, nullptr, data);
        if (answer == PROGRESS_CANCEL || answer == PROGRESS_STOP)
            return ERROR_REQUEST_ABORTED;
        if (answer == PROGRESS_QUIET)
            progress = nullptr;
        return ERROR_SUCCESS;
    };
    // The stream-switch call comes before any bytes are copied, with done at 0, so the routine can
    // end the copy before it starts.
    if (const DWORD error = report(CALLBACK_STREAM_SWITCH))
        return error;
    for (;;) {
        if (Cancelled(cancel))
            return ERROR_REQUEST_ABORTED;
        DWORD got = 0;
        if (!source.Read(buffer.data(), kCopyChunk, &got))
            return GetLastError();
        if (got == 0)
            return ERROR_SUCCESS;
        // write may take only part of a chunk, so this loop repeats until every byte is written;
        // EINTR retries the same offset.
        for (DWORD put = 0; put < got;) {
            const ssize_t n = write(fd, buffer.data() + put, got - put);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return ErrorFromErrno(errno);
            }
            put += static_cast<DWORD>(n);
        }
        // done grows by whole chunks, so a 100000-byte source reports 65536 and then 100000.
        done += got;
        if (const DWORD error = report(CALLBACK_CHUNK_FINISHED))
            return error;
    }
}

std::string CopyTempName(const std::string& folder)
{
    // With pid 412 and count 3 the name is the prefix followed by "412.3", inside the given
    // folder.
    return Join(folder,
                std::string(kCopyTempPrefix) + std::to_string(getpid()) + "."
                    + std::to_string(g_copyCounter.fetch_add(1)));
}

// The error that refuses a copy onto an existing target (kept by
// failIfExists, not a writable file, the source itself, or held open
// against a delete), or ERROR_SUCCESS.
DWORD CopyTargetRefusal(const Resolved& source, const Resolved& target, bool failIfExists)
{
    // A target that does not exist is never refused here; the later link or rename checks it
    // again.
    if (target.exists) {
        if (failIfExists)
            return ERROR_FILE_EXISTS;
        if (!S_ISREG(target.st.st_mode) || IsReadOnly(target))
            return ERROR_ACCESS_DENIED;
        // The same device and inode means the target is the source under some name, and the copy
        // onto it is refused.
        if (target.st.st_dev == source.st.st_dev && target.st.st_ino == source.st.st_ino)
            return ERROR_SHARING_VIOLATION;
        // The lock is held for the open-handle check, as the shared open-file state requires.
        std::lock_guard guard(g_openLock);
        if (HeldAgainstDelete(target.st))
            return ERROR_SHARING_VIOLATION;
    }
    return ERROR_SUCCESS;
}

} // namespace
} // namespace platform::fileimpl

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists)
{
    Resolved source, target;
    if (const DWORD error = Resolve(from, true, source))
        return Fail(error, FALSE);
    if (const DWORD error = Resolve(to, false, target))
        return Fail(error, FALSE);
    if (const DWORD error = CopyResolved(source, target, failIfExists != FALSE))
        return Fail(error, FALSE);
    return TRUE;
}

BOOL CopyFileExW(LPCWSTR from, LPCWSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, BOOL* cancel, DWORD flags)
{
    Resolved source, target;
    if (const DWORD error = Resolve(from, true, source))
        return Fail(error, FALSE);
    if (const DWORD error = Resolve(to, false, target))
        return Fail(error, FALSE);
    if (source.isRoot || !S_ISREG(source.st.st_mode) || target.isRoot)
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    const bool failIfExists = (flags & COPY_FILE_FAIL_IF_EXISTS) != 0;
    if (const DWORD error = CopyTargetRefusal(source, target, failIfExists))
        return Fail(error, FALSE);
    std::shared_ptr<FileObject> input = OpenResolved(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (!input)
        return FALSE;
    // An existing target is replaced under the name found on disk; a new one gets the name as
    // given.
    const std::string targetEntry = Join(target.parent, target.exists ? target.leaf : target.given);

    // The copy is built without a name where the file system allows it, else
    // under a hidden temporary one.
    std::string tempName;
    // O_TMPFILE builds the copy with no name in the target folder. If it fails, a hidden name is
    // created with O_EXCL and O_NOFOLLOW, so an existing file or link is never reused.
    int fd = open(target.parent.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        tempName = CopyTempName(target.parent);
        fd = open(tempName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
            return Fail(ErrorFromErrno(errno), FALSE);
    }
    // discard closes the copy and removes its temporary name if it has one; an unnamed copy
    // disappears when it is closed.
    auto discard = [&](DWORD error) {
        close(fd);
        if (!tempName.empty())
            unlink(tempName.c_str());
        return Fail(error, FALSE);
    };
    DWORD error = CopyBytes(*input, fd, static_cast<std::uint64_t>(source.st.st_size), progress, data, cancel);
    input.reset();
    if (error)
        return discard(error);
    const DWORD attributes = AttributesOf(source.st, ReadStoredAttributes(source.host)) & kSettableAttributes;
    if (attributes & kStoredAttributes)
        WriteStoredAttributes(fd, targetEntry, attributes & kStoredAttributes);
    const timespec times[2] = {source.st.st_atim, source.st.st_mtim};
    futimens(fd, times);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        fchmod(fd, 0444);
    // The unnamed copy is given a name by linking its /proc/self/fd entry, which AT_SYMLINK_FOLLOW
    // resolves to the open file.
    if (tempName.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // For a missing target the copy is linked straight to the final name; a file that appeared
        // meanwhile makes linkat fail with EEXIST, which is reported as ERROR_FILE_EXISTS.
        if (!target.exists) {
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, targetEntry.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return discard(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno));
            close(fd);
            if (attributes & kStoredAttributes)
                ForgetPlainFolder(targetEntry); // now that the copy is in place
            return TRUE;
        }
        // linkat cannot replace an existing name, so an existing target is linked to a temporary
        // name first and then renamed over the target.
        tempName = CopyTempName(target.parent);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            const DWORD linkError = ErrorFromErrno(errno);
            // The link failed, so no temporary name exists, and discard must not unlink one.
            tempName.clear();
            return discard(linkError);
        }
    }
    close(fd);
    fd = -1;
    // rename replaces an existing target in one step; for a missing target RenameNoReplace is
    // used, and an EEXIST from it is reported as ERROR_FILE_EXISTS.
    const int result
        = target.exists ? rename(tempName.c_str(), targetEntry.c_str()) : RenameNoReplace(tempName, targetEntry);
    if (result != 0) {
        error = errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno);
        unlink(tempName.c_str());
        return Fail(error, FALSE);
    }
    // The folder's plain marker is forgotten only once the entry with its bits is in place, as the
    // folder markers require.
    if (attributes & kStoredAttributes)
        ForgetPlainFolder(targetEntry);
    return TRUE;
}
