// Files of the unit: opening them with their share modes, folders, deletes
// and moves, kept (crash-safe) files, syncs and free space.
#include "platform/io/File.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Handle.h"
#include "platform/base/Text.h"
#include "platform/io/FileInternal.h"
#include "platform/io/FreeSpace.h"
#include "platform/io/HostFile.h"
#include "platform/io/HostFileInternal.h"
#include "platform/unit/Unit.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace platform;
using namespace platform::fileimpl;

namespace platform::fileimpl {

// Open file handles of the process by file, for the share-mode checks.
std::mutex g_openLock;
std::map<FileKey, std::vector<const FileObject*>> g_openFiles;
// Open handles of files made new whose identity no check has needed yet:
// most such files (an archive's, a copy's) are written and closed before
// any other open or delete looks, and are never looked up at all.
std::vector<FileObject*> g_newFiles;

FileObject::~FileObject()
{
    {
        std::lock_guard guard(g_openLock);
        if (!key) {
            std::erase(g_newFiles, this);
        } else if (auto found = g_openFiles.find(*key); found != g_openFiles.end()) {
            std::erase(found->second, this);
            if (found->second.empty())
                g_openFiles.erase(found);
        }
    }
    close(fd);
}

BOOL FileObject::Read(void* buffer, DWORD size, DWORD* read)
{
    *read = 0;
    if (!(access & GENERIC_READ))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *read = done;
            return Fail(ErrorFromErrno(errno), FALSE);
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    *read = done;
    return TRUE;
}

BOOL FileObject::Write(const void* data, DWORD size, DWORD* written)
{
    *written = 0;
    if (!(access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A short write reports what did reach the file.
            *written = done;
            return Fail(n == 0 ? ERROR_DISK_FULL : ErrorFromErrno(errno), FALSE);
        }
        done += static_cast<DWORD>(n);
    }
    *written = done;
    return TRUE;
}

std::int64_t FileObject::Seek(std::int64_t distance, DWORD method)
{
    std::int64_t base;
    if (method == FILE_BEGIN) {
        base = 0;
    } else if (method == FILE_CURRENT) {
        base = lseek(fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = fstat(fd, &st) == 0 ? st.st_size : -1;
    } else {
        return Fail(ERROR_INVALID_PARAMETER, std::int64_t{-1});
    }
    if (base < 0)
        return Fail(ErrorFromErrno(errno), std::int64_t{-1});
    if (distance < -base)
        return Fail(ERROR_NEGATIVE_SEEK, std::int64_t{-1});
    if (distance > INT64_MAX - base)
        return Fail(ERROR_INVALID_PARAMETER, std::int64_t{-1});
    const off_t position = lseek(fd, base + distance, SEEK_SET);
    if (position < 0)
        return Fail(ErrorFromErrno(errno), std::int64_t{-1});
    return position;
}

std::int64_t FileObject::Size()
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return Fail(ErrorFromErrno(errno), std::int64_t{-1});
    return st.st_size;
}

BOOL FileObject::SetEnd()
{
    if (!(access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL FileObject::Flush()
{
    if (!(access & GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    errno = 0;
    if (!SyncDescriptor(fd))
        return Fail(errno ? ErrorFromErrno(errno) : ERROR_WRITE_FAULT, FALSE);
    return TRUE;
}

bool HasDataAccess(DWORD access)
{
    return (access & (GENERIC_READ | GENERIC_WRITE)) != 0;
}

// Whether an open with access and share may not coexist with an open
// handle. Opens without data access take part in no share check.
bool Conflicts(DWORD access, DWORD share, const FileObject& open)
{
    if (!HasDataAccess(access) || !HasDataAccess(open.access))
        return false;
    return ((access & GENERIC_READ) && !(open.share & FILE_SHARE_READ))
        || ((access & GENERIC_WRITE) && !(open.share & FILE_SHARE_WRITE))
        || ((open.access & GENERIC_READ) && !(share & FILE_SHARE_READ))
        || ((open.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE));
}

void IdentifyNewFiles()
{
    // A descriptor's status fails only on a failing medium: such a file is
    // tried again at the next check.
    std::erase_if(g_newFiles, [](FileObject* file) {
        struct stat st;
        if (fstat(file->fd, &st) != 0)
            return false;
        file->key = FileKey{st.st_dev, st.st_ino};
        g_openFiles[*file->key].push_back(file);
        return true;
    });
}

// Whether a handle holds the file open without FILE_SHARE_DELETE. Called
// with g_openLock held.
bool HeldAgainstDelete(const struct stat& st)
{
    IdentifyNewFiles();
    auto found = g_openFiles.find(FileKey{st.st_dev, st.st_ino});
    if (found == g_openFiles.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [](const FileObject* open) { return !(open->share & FILE_SHARE_DELETE); });
}

namespace {

// The error that refuses an open of the entry with the access and the
// disposition before anything is touched, or ERROR_SUCCESS.
DWORD OpenRefusal(const Resolved& r, DWORD access, DWORD disposition)
{
    if (r.exists) {
        if (!S_ISREG(r.st.st_mode))
            return ERROR_ACCESS_DENIED; // folders and anything that is not a file
        if (disposition == CREATE_NEW)
            return ERROR_FILE_EXISTS;
        if (IsReadOnly(r)
            && ((access & GENERIC_WRITE) || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING))
            return ERROR_ACCESS_DENIED;
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}

// Turns fd into a read from the medium; false (fd closed) when the medium's
// bytes cannot be handed out.
bool ReadFromMedium(int& fd)
{
    // A read from the medium: the clean pages of the file leave the
    // cache (what was synced is then read from the medium), or a test's
    // power-cut disk tells what the medium holds.
    if (std::optional<std::string> medium = MediumContent(fd)) {
        const int copy = memfd_create("wren-medium", MFD_CLOEXEC);
        if (copy < 0 || write(copy, medium->data(), medium->size()) != static_cast<ssize_t>(medium->size())
            || lseek(copy, 0, SEEK_SET) != 0) {
            if (copy >= 0)
                close(copy);
            close(fd);
            return false;
        }
        close(fd);
        fd = copy;
    } else {
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    return true;
}

} // namespace

std::shared_ptr<FileObject> OpenResolved(const Resolved& r, DWORD access, DWORD share, DWORD disposition,
                                         DWORD attributes)
{
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (access & kGenericAll)
        access |= GENERIC_READ | GENERIC_WRITE;
    const bool existed = r.exists;
    if (const DWORD error = OpenRefusal(r, access, disposition))
        return Fail(error, nullptr);

    // O_NONBLOCK keeps a FIFO put under the root from blocking the open; it
    // is refused below like any other entry that is not a file.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        flags |= O_RDWR;
    else if (access & GENERIC_WRITE)
        flags |= O_WRONLY;
    if (!existed)
        flags |= disposition == CREATE_NEW ? O_CREAT | O_EXCL : O_CREAT;
    int fd;
    while ((fd = open(r.host.c_str(), flags, 0666)) < 0 && errno == EINTR) {}
    if (fd < 0) {
        const int e = errno;
        return Fail(e == EEXIST ? ERROR_FILE_EXISTS : e == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(e), nullptr);
    }
    const bool fromMedium = (attributes & FILE_FLAG_NO_BUFFERING) && !(access & GENERIC_WRITE);
    // A file made by the exclusive create is a new regular file (O_EXCL
    // refuses whatever was there, a link included) that no other handle
    // holds: it can conflict with none, and its identity is read only once
    // a check needs it. A read-only one needs its mode here, and one read
    // from the medium its identity before the descriptor is replaced.
    const bool madeNew = (flags & O_EXCL) && !fromMedium && !(attributes & FILE_ATTRIBUTE_READONLY);
    struct stat st {};
    if (!madeNew && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return Fail(ERROR_ACCESS_DENIED, nullptr);
    }
    // O_NONBLOCK stays: reads and writes of a regular file do not heed it.
    if (fromMedium && !ReadFromMedium(fd))
        return Fail(ERROR_READ_FAULT, nullptr);

    std::optional<FileKey> key;
    if (!madeNew)
        key = FileKey{st.st_dev, st.st_ino};
    std::unique_lock guard(g_openLock);
    auto failClosed = [&](DWORD error) {
        guard.unlock();
        close(fd);
        return Fail(error, std::shared_ptr<FileObject>());
    };
    if (key)
        IdentifyNewFiles();
    if (auto found = key ? g_openFiles.find(*key) : g_openFiles.end(); found != g_openFiles.end()) {
        for (const FileObject* open : found->second) {
            if (Conflicts(access, share, *open))
                return failClosed(ERROR_SHARING_VIOLATION);
        }
    }
    // Truncation comes after the share check, so that a refused open leaves
    // the file as it was.
    if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
        const int result = (access & GENERIC_WRITE) ? ftruncate(fd, 0) : truncate(r.host.c_str(), 0);
        if (result != 0)
            return failClosed(ErrorFromErrno(errno));
    }
    if (!existed || disposition == CREATE_ALWAYS) {
        // The attribute first: a file that is already read-only may refuse it.
        const DWORD stored = attributes & kStoredAttributes;
        if (stored || existed)
            WriteStoredAttributes(fd, r.host, stored);
        if (attributes & FILE_ATTRIBUTE_READONLY)
            fchmod(fd, st.st_mode & 07555);
    }
    auto object = std::make_shared<FileObject>(fd, access, share, key);
    if (key)
        g_openFiles[*key].push_back(object.get());
    else
        g_newFiles.push_back(object.get());
    guard.unlock();
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return object;
}

int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    // A file system without the flag (or a folder moved into itself, which
    // rename refuses again).
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

} // namespace platform::fileimpl

namespace platform {

std::shared_ptr<IoObject> OpenFileObject(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD attributes)
{
    Resolved r;
    if (const DWORD error = Resolve(path, false, r))
        return Fail(error, nullptr);
    return OpenResolved(r, access, share, disposition, attributes);
}

HANDLE CreateNewFileIn(const std::string& hostFolder, LPCWSTR unitPath, DWORD attributes)
{
    using namespace fileimpl;
    ParsedPath parsed;
    if (const DWORD error = ParsePath(unitPath, false, parsed))
        return Fail(error, INVALID_HANDLE_VALUE);
    if (parsed.components.size() < 2 || parsed.trailingSeparator)
        return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
    Resolved r;
    r.root = UnitRoot();
    if (!InsideDrive(hostFolder, r.root) && (!RealPath(r.root, r.root) || !InsideDrive(hostFolder, r.root)))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    r.parent = hostFolder;
    r.leaf = r.given = parsed.components.back();
    r.host = Join(hostFolder, r.leaf);
    // O_EXCL and O_NOFOLLOW refuse whatever is there under the exact name,
    // a link included.
    std::shared_ptr<IoObject> object = OpenResolved(r, GENERIC_WRITE, 0, CREATE_NEW, attributes);
    if (!object)
        return INVALID_HANDLE_VALUE;
    HANDLE handle = RegisterObject(object);
    return handle ? handle : INVALID_HANDLE_VALUE;
}

} // namespace platform

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*)
{
    Resolved r;
    if (const DWORD error = Resolve(path, false, r))
        return Fail(error, FALSE);
    if (r.exists)
        return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (mkdir(r.host.c_str(), 0777) != 0) {
        const int e = errno;
        return Fail(e == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(e), FALSE);
    }
    // A new folder holds nothing with stored bits: it is plain from the
    // start, and its first listing reads no entry's attributes (a file
    // system without extended attributes refuses the mark, which costs
    // nothing there).
    setxattr(r.host.c_str(), kPlainMarkerName, "1", 1, 0);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    Resolved r;
    if (const DWORD error = Resolve(path, true, r))
        return Fail(error, FALSE);
    if (r.isRoot || IsReadOnly(r))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!S_ISDIR(r.st.st_mode))
        return Fail(ERROR_DIRECTORY, FALSE);
    if (rmdir(Join(r.parent, r.leaf).c_str()) != 0) {
        const int e = errno;
        return Fail(e == EEXIST || e == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY
                        : e == ENOTDIR            ? ERROR_DIRECTORY
                                                  : ErrorFromErrno(e),
                    FALSE);
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    Resolved r;
    if (const DWORD error = Resolve(path, true, r))
        return Fail(error, FALSE);
    if (r.isRoot || S_ISDIR(r.st.st_mode) || IsReadOnly(r))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    std::lock_guard guard(g_openLock);
    if (HeldAgainstDelete(r.st))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    if (unlink(Join(r.parent, r.leaf).c_str()) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to)
{
    Resolved source, target;
    if (const DWORD error = Resolve(from, true, source))
        return Fail(error, FALSE);
    if (const DWORD error = Resolve(to, false, target))
        return Fail(error, FALSE);
    if (source.isRoot)
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    const std::string sourceEntry = Join(source.parent, source.leaf);
    const std::string targetEntry = Join(target.parent, target.given);
    // The same entry under another case of its name is a rename of the case.
    const bool caseChange = target.exists && target.parent == source.parent && target.leaf == source.leaf;
    if (target.exists && !caseChange)
        return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (caseChange && target.given == source.leaf)
        return TRUE;
    {
        std::lock_guard guard(g_openLock);
        if (S_ISREG(source.st.st_mode) && HeldAgainstDelete(source.st))
            return Fail(ERROR_SHARING_VIOLATION, FALSE);
        if (ReadStoredAttributes(sourceEntry))
            MarkFolderWithBits(targetEntry);
        const int result
            = caseChange ? rename(sourceEntry.c_str(), targetEntry.c_str()) : RenameNoReplace(sourceEntry, targetEntry);
        if (result == 0) {
            // The entry may bring its stored bits into the target folder.
            ForgetPlainFolder(targetEntry);
            return TRUE;
        }
        const int e = errno;
        if (e != EXDEV || !S_ISREG(source.st.st_mode)) {
            return Fail(e == EEXIST || e == ENOTEMPTY ? ERROR_ALREADY_EXISTS
                            : e == EINVAL             ? ERROR_ACCESS_DENIED
                                                      : ErrorFromErrno(e),
                        FALSE);
        }
    }
    // Another file system: copy the file, then remove the original.
    if (const DWORD error = CopyResolved(source, target, true))
        return Fail(error, FALSE);
    if (unlink(sourceEntry.c_str()) != 0) {
        const DWORD error = ErrorFromErrno(errno);
        unlink(target.host.c_str());
        return Fail(error, FALSE);
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (!(flags & MOVEFILE_REPLACE_EXISTING))
        return MoveFileW(from, to);
    Resolved source, target;
    if (const DWORD error = Resolve(from, true, source))
        return Fail(error, FALSE);
    if (const DWORD error = Resolve(to, false, target))
        return Fail(error, FALSE);
    if (!target.exists)
        return MoveFileW(from, to);
    if (source.isRoot || target.isRoot || !S_ISREG(source.st.st_mode) || !S_ISREG(target.st.st_mode)
        || IsReadOnly(target))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    std::lock_guard guard(g_openLock);
    if (HeldAgainstDelete(source.st) || HeldAgainstDelete(target.st))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    // rename(2) swaps the entry in one step.
    if (rename(Join(source.parent, source.leaf).c_str(), Join(target.parent, target.leaf).c_str()) != 0)
        return Fail(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrorFromErrno(errno), FALSE);
    return TRUE;
}

namespace platform {

BOOL KeepFile(LPCWSTR unitPath, const void* data, DWORD size, DWORD attributes)
{
    if (!data && size)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    Resolved r;
    if (const DWORD error = Resolve(unitPath, false, r))
        return Fail(error, FALSE);
    if (r.isRoot || (r.exists && (!S_ISREG(r.st.st_mode) || IsReadOnly(r))))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    // A link to a file inside the drives keeps leading to it.
    const std::string path = r.host;
    const DWORD stored = attributes & kStoredAttributes;
    KeepSteps steps;
    steps.prepare = [&](int fd) -> DWORD {
        if (stored && !WriteStoredAttributes(fd, path, stored))
            return ErrorFromErrno(errno);
        if ((attributes & FILE_ATTRIBUTE_READONLY) && fchmod(fd, 0444) != 0)
            return ErrorFromErrno(errno);
        return ERROR_SUCCESS;
    };
    steps.replace = [](const std::string& temp, const std::string& target) -> DWORD {
        // As a delete would: a handle that holds the old file without
        // FILE_SHARE_DELETE keeps it.
        std::lock_guard guard(g_openLock);
        struct stat st;
        if (stat(target.c_str(), &st) == 0 && HeldAgainstDelete(st))
            return ERROR_SHARING_VIOLATION;
        return rename(temp.c_str(), target.c_str()) == 0 ? ERROR_SUCCESS : KeepErrorOf(errno);
    };
    if (const DWORD error = KeepHostFile(path, std::string_view(static_cast<const char*>(data), size), steps))
        return Fail(error, FALSE);
    if (stored)
        ForgetPlainFolder(path);
    return TRUE;
}

} // namespace platform

namespace platform::fileimpl {
namespace {

// Syncs every file and folder below the folder (links not followed), then
// the folder; false at the first that fails.
bool SyncFolderTree(const std::string& folder, int depth)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
            && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            entries.emplace_back(name, S_ISDIR(st.st_mode));
    }
    bool ok = true;
    for (const auto& [name, isFolder] : entries) {
        if (!ok)
            break;
        if (isFolder) {
            ok = depth < 64 && SyncFolderTree(Join(folder, name), depth + 1);
            continue;
        }
        const int file = openat(dirfd(dir), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (file < 0)
            continue; // gone meanwhile
        ok = SyncDescriptor(file);
        close(file);
    }
    ok = ok && SyncDescriptor(dirfd(dir));
    closedir(dir);
    return ok;
}

} // namespace
} // namespace platform::fileimpl

namespace platform {

BOOL SyncTree(LPCWSTR unitFolder)
{
    Resolved r;
    if (const DWORD error = Resolve(unitFolder, true, r))
        return Fail(error, FALSE);
    if (!S_ISDIR(r.st.st_mode))
        return Fail(ERROR_DIRECTORY, FALSE);
    // The folder's own name is in its parent.
    if (!SyncFolderTree(r.host, 0) || (!r.isRoot && !SyncHostFolder(r.parent)))
        return Fail(ERROR_WRITE_FAULT, FALSE);
    return TRUE;
}

BOOL SyncFolder(LPCWSTR unitFolder)
{
    Resolved r;
    if (const DWORD error = Resolve(unitFolder, true, r))
        return Fail(error, FALSE);
    if (!S_ISDIR(r.st.st_mode))
        return Fail(ERROR_DIRECTORY, FALSE);
    return SyncHostFolder(r.host) ? TRUE : Fail(ERROR_WRITE_FAULT, FALSE);
}

namespace {

// The free space set for folders (their real paths) and the trees below.
std::mutex g_freeSpaceLock;
std::map<std::string, std::uint64_t> g_freeSpace;

// The free space set for the real path, or for the nearest folder above it.
bool SetFreeSpaceOf(const std::string& host, std::uint64_t* bytes)
{
    std::lock_guard<std::mutex> lock(g_freeSpaceLock);
    const std::pair<const std::string, std::uint64_t>* nearest = nullptr;
    for (const auto& entry : g_freeSpace)
        if (host.compare(0, entry.first.size(), entry.first) == 0
            && (host.size() == entry.first.size() || host[entry.first.size()] == '/')
            && (!nearest || entry.first.size() > nearest->first.size()))
            nearest = &entry;
    if (nearest)
        *bytes = nearest->second;
    return nearest != nullptr;
}

} // namespace

BOOL SetFreeSpace(LPCWSTR unitFolder, ULONGLONG freeBytes)
{
    Resolved r;
    if (const DWORD error = Resolve(unitFolder, true, r))
        return Fail(error, FALSE);
    if (!S_ISDIR(r.st.st_mode))
        return Fail(ERROR_DIRECTORY, FALSE);
    std::lock_guard<std::mutex> lock(g_freeSpaceLock);
    g_freeSpace[r.host] = freeBytes;
    return TRUE;
}

void ClearFreeSpace()
{
    std::lock_guard<std::mutex> lock(g_freeSpaceLock);
    g_freeSpace.clear();
}

} // namespace platform

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total, ULARGE_INTEGER* totalFree)
{
    Resolved r;
    if (const DWORD error = Resolve(folder ? folder : u"\\", true, r))
        return Fail(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error, FALSE);
    struct statvfs vfs;
    if (statvfs(r.host.c_str(), &vfs) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (freeToCaller)
        freeToCaller->QuadPart = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    if (total)
        total->QuadPart = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
    if (totalFree)
        totalFree->QuadPart = static_cast<std::uint64_t>(vfs.f_bfree) * unit;
    std::uint64_t set = 0;
    if (platform::SetFreeSpaceOf(r.host, &set)) {
        if (freeToCaller)
            freeToCaller->QuadPart = set;
        if (totalFree)
            totalFree->QuadPart = set;
    }
    return TRUE;
}
