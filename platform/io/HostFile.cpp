/*
 * Reads and keeps host files. Reads open only regular files, never block on a FIFO, and enforce
 * byte bounds. ReadKeptFile moves a file it refuses aside to a .bad name and logs why, and
 * ReadConfigLines hands bounded lines to a callback. KeepHostFile saves by writing a .tmp sibling,
 * syncing it, renaming it over the target and syncing the folder, with one save at a time under
 * g_keepLock. Every sync goes through SyncDescriptor, which a test DiskHook can take over.
 * g_hookLock is held shared by users of the hook and exclusively while the hook is replaced.
 */
#include "platform/io/HostFile.h"

#include "platform/base/Debug.h"
#include "platform/io/File.h"
#include "platform/io/HostFileInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kBadSuffix = ".bad";
constexpr std::size_t kChunk = 64 * 1024;

std::shared_mutex g_hookLock;
DiskHook* g_hook = nullptr;

// One save at a time: two savers of one file would share its temporary name.
std::mutex g_keepLock;

void SetError(DWORD* out, DWORD error)
{
    if (out)
        *out = error;
}

bool HostFileWriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that makes no progress is treated as a full disk, so KeepErrorOf turns it
            // into ERROR_DISK_FULL.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "a/b" gives "a", "/a" gives "/" and "a" gives ".", so a bare name's folder is the current
    // one.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes the folder and any missing folder above it; each new one's name is
// synced into its parent.
DWORD MakeFolders(const std::string& folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    if (errno != ENOENT)
        return KeepErrorOf(errno);
    const std::string parent = ParentOf(folder);
    // The recursion stops at "/" and ".", each of which is its own parent.
    if (parent != folder)
        if (const DWORD error = MakeFolders(parent))
            return error;
    // EEXIST is tolerated because the folder may appear between the stat and the mkdir.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return KeepErrorOf(errno);
    return SyncHostFolder(parent) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Moves a file that cannot be used aside; what the line says of it.
std::string MoveAside(const std::string& path)
{
    const std::string aside = path + kBadSuffix;
    std::error_code ignored;
    // A leftover from an earlier refusal, file or folder, is cleared first so the rename can take
    // its name.
    std::filesystem::remove_all(aside, ignored);
    if (rename(path.c_str(), aside.c_str()) != 0)
        return "could not be moved aside";
    SyncHostFolder(ParentOf(path));
    return "moved to " + aside;
}

} // namespace

// ---- reading ----

int OpenRegularFile(const std::string& hostPath, DWORD* error, struct stat* status)
{
    int fd;
    // O_NONBLOCK: a FIFO in the file's place must not hold the open.
    while ((fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) < 0 && errno == EINTR) {}
    if (fd < 0) {
        const int e = errno;
        SetError(error,
                 e == ENOENT        ? ERROR_FILE_NOT_FOUND
                     : e == ENOTDIR ? ERROR_PATH_NOT_FOUND
                     : e == ENXIO   ? ERROR_ACCESS_DENIED // a socket
                                    : ErrorFromErrno(e));
        return -1;
    }
    struct stat st;
    // Anything but a regular file is refused with ERROR_ACCESS_DENIED. The caller owns the
    // returned descriptor, and status is filled only on success.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetError(error, ERROR_ACCESS_DENIED);
        return -1;
    }
    // O_NONBLOCK stays: reads of a regular file do not heed it.
    if (status)
        *status = st;
    return fd;
}

std::size_t ReadAt(int fd, void* to, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<std::uint8_t*>(to);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, bytes + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or an error stops the loop, and the caller sees the short count to compare
        // with size.
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool ReadRegularFile(const std::string& hostPath, std::size_t maxBytes, std::string* bytes, DWORD* error)
{
    bytes->clear();
    struct stat st;
    const int fd = OpenRegularFile(hostPath, error, &st);
    if (fd < 0)
        return false;
    // Rejects by the stat size before a byte is read.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        SetError(error, ERROR_FILE_TOO_LARGE);
        return false;
    }
    bytes->reserve(static_cast<std::size_t>(st.st_size));
    // With a small bound the buffer holds one byte more than the bound, so a single read can show
    // it exceeded. For example, maxBytes 100 reads 101 bytes of a grown file and fails at 0 + 101
    // > 100.
    std::vector<char> chunk(maxBytes >= kChunk ? kChunk : maxBytes + 1);
    DWORD result = ERROR_SUCCESS;
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = ERROR_READ_FAULT;
            break;
        }
        if (n == 0)
            break;
        // The file may grow while it is read: the bound holds all the same.
        if (bytes->size() + static_cast<std::size_t>(n) > maxBytes) {
            result = ERROR_FILE_TOO_LARGE;
            break;
        }
        bytes->append(chunk.data(), static_cast<std::size_t>(n));
    }
    close(fd);
    if (result != ERROR_SUCCESS) {
        bytes->clear();
        SetError(error, result);
        return false;
    }
    return true;
}

bool ReadKeptFile(const std::string& hostPath, std::size_t maxBytes, std::string* bytes, const KeptFileCheck& check)
{
    DWORD error = ERROR_SUCCESS;
    std::string reason;
    if (!ReadRegularFile(hostPath, maxBytes, bytes, &error)) {
        // A missing file is not an error: the result is false with no log, and the caller uses its
        // defaults.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return false;
        reason = error == ERROR_FILE_TOO_LARGE ? "larger than " + std::to_string(maxBytes) + " bytes"
            : error == ERROR_ACCESS_DENIED     ? "not a regular file"
                                               : "unreadable";
    } else if (const char* refused = check ? check(*bytes) : nullptr) {
        reason = refused;
        bytes->clear();
    } else {
        return true;
    }
    // MoveAside runs while the arguments are evaluated, before the line is printed. A later read
    // then finds nothing at the path and returns false quietly.
    NKDbgPrintfW(u"[unit] %S refused (%S), %S; the defaults are used\r\n", hostPath, reason, MoveAside(hostPath));
    return false;
}

bool ReadConfigLines(const std::string& hostPath, const std::function<bool(int number, std::string_view line)>& take)
{
    DWORD error = ERROR_SUCCESS;
    const int fd = OpenRegularFile(hostPath, &error);
    if (fd < 0) {
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            NKDbgPrintfW(u"[unit] %S not read (%S)\r\n", hostPath,
                         error == ERROR_ACCESS_DENIED ? "not a regular file" : "unreadable");
        // Returns false only when the file cannot be opened. Once it is opened the result is true,
        // however the reading ends.
        return false;
    }
    std::vector<char> chunk(kChunk);
    std::string line;
    bool overlong = false;
    bool going = true;
    int number = 1;
    std::size_t total = 0;
    auto finish = [&]() {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Worked with a limit of 4: "abcd\r\n" buffers 5 bytes, drops the '\r' and passes 4, while
        // "abcde\n" reaches 5 and is ignored with its number.
        if (overlong || line.size() > kMaxConfigLineBytes) {
            NKDbgPrintfW(u"[unit] %S:%d: longer than %u bytes, ignored\r\n", hostPath, number,
                         static_cast<unsigned>(kMaxConfigLineBytes));
        } else {
            going = take(number, line);
        }
        line.clear();
        overlong = false;
        // Ignored lines still count, so numbers match the file's own lines.
        ++number;
    };
    while (going) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A last line without '\n' is still handed over, but a read error ends the reading
            // without it.
            if (n == 0 && (!line.empty() || overlong))
                finish();
            break;
        }
        std::size_t size = static_cast<std::size_t>(n);
        bool tooLong = false;
        if (total + size > kMaxConfigFileBytes) {
            // Only the bytes up to the file bound are scanned. A line cut by the bound is never
            // finished and is dropped.
            size = kMaxConfigFileBytes - total;
            tooLong = true;
        }
        total += size;
        for (std::size_t i = 0; i < size && going; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                finish();
            } else if (!overlong) {
                if (line.size() < kMaxConfigLineBytes + 1) // + 1: room for a '\r' before the '\n'
                    line += c;
                else
                    overlong = true;
            }
        }
        if (tooLong) {
            NKDbgPrintfW(u"[unit] %S: longer than %u bytes, the rest is ignored\r\n", hostPath,
                         static_cast<unsigned>(kMaxConfigFileBytes));
            break;
        }
    }
    close(fd);
    return true;
}

// ---- keeping ----

DWORD KeepErrorOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
        return ERROR_ACCESS_DENIED;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_GEN_FAILURE;
    }
}

bool CopyHostFile(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string temporary = to + ".part";
    // Copying to a .part sibling and then renaming means the target holds either its old content
    // or the whole copy. On any failure the .part is removed.
    if (fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec)) {
        fs::rename(temporary, to, ec);
        if (!ec)
            return true;
    }
    fs::remove(temporary, ec);
    return false;
}

DWORD KeepHostFile(const std::string& hostPath, std::string_view bytes)
{
    return KeepHostFile(hostPath, bytes, KeepSteps{});
}

DWORD KeepHostFile(const std::string& hostPath, std::string_view bytes, const KeepSteps& steps)
{
    std::lock_guard keep(g_keepLock);
    const std::string folder = ParentOf(hostPath);
    if (const DWORD error = MakeFolders(folder))
        return error;
    struct stat st;
    // lstat is used so that a link at the path is replaced by the rename rather than followed. A
    // real folder there is refused.
    if (lstat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    const std::string temp = hostPath + kTempSuffix;
    // A temporary file left by a cut is replaced; a link there is not followed.
    unlink(temp.c_str());
    // O_EXCL fails if anything, a link included, reappears at the temporary name after the unlink.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return KeepErrorOf(errno);
    // Removes the temporary file. closeFirst is false once fd has already been closed.
    auto fail = [&](DWORD error, bool closeFirst) {
        if (closeFirst)
            close(fd);
        unlink(temp.c_str());
        return error;
    };
    // A test fault: the temporary file is left half written and the target untouched, as after a
    // cut. The next save unlinks it.
    if (steps.fault == KeepFault::HalfWritten) {
        HostFileWriteAll(fd, bytes.data(), bytes.size() / 2);
        close(fd);
        return ERROR_GEN_FAILURE;
    }
    if (!HostFileWriteAll(fd, bytes.data(), bytes.size()))
        return fail(KeepErrorOf(errno), true);
    // prepare works on the complete temporary file before it is synced, so whatever it writes
    // through fd is synced too.
    if (steps.prepare)
        if (const DWORD error = steps.prepare(fd))
            return fail(error, true);
    if (!SyncDescriptor(fd))
        return fail(ERROR_WRITE_FAULT, true);
    if (close(fd) != 0)
        return fail(KeepErrorOf(errno), false);
    // A test fault: the synced temporary file stays beside the untouched target.
    if (steps.fault == KeepFault::BeforeRename)
        return ERROR_GEN_FAILURE;
    DWORD error = ERROR_SUCCESS;
    // replace, when given, stands in for rename. If it fails, the temporary file is discarded as
    // well.
    if (steps.replace)
        error = steps.replace(temp, hostPath);
    else if (rename(temp.c_str(), hostPath.c_str()) != 0)
        error = KeepErrorOf(errno);
    if (error)
        return fail(error, false);
    // The rename reaches the medium with the folder.
    return SyncHostFolder(folder) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

bool SyncDescriptor(int fd)
{
    {
        std::shared_lock lock(g_hookLock);
        // While a hook is set it answers instead of fsync. The shared lock lets syncs run side by
        // side.
        if (g_hook)
            return g_hook->Sync(fd);
    }
    while (fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool SyncHostFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = SyncDescriptor(fd);
    close(fd);
    return synced;
}

void SetDiskHook(DiskHook* hook)
{
    // The exclusive lock waits for syncs and reads still using the old hook, so none of them runs
    // once this returns. The hook is not owned here and must outlive its use.
    std::unique_lock lock(g_hookLock);
    g_hook = hook;
}

std::optional<std::string> MediumContent(int fd)
{
    std::shared_lock lock(g_hookLock);
    return g_hook ? g_hook->MediumContent(fd) : std::nullopt;
}

} // namespace platform
