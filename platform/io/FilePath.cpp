// Unit paths: checking and resolving them to host paths inside the unit's
// drives, and the attribute bits stored with each entry.
#include "platform/io/File.h"

#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/FileInternal.h"
#include "platform/io/HostFile.h"
#include "platform/unit/Unit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;
using namespace platform::fileimpl;

namespace platform::fileimpl {

// ---- names ----

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// '*' any run, '?' one character; without case.
bool MatchWildcards(std::u16string_view name, std::u16string_view pattern)
{
    std::size_t n = 0, p = 0;
    std::size_t star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size()
                   && (pattern[p] == u'?' || FoldFileNameCase(pattern[p]) == FoldFileNameCase(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

// A pattern ending in ".*" also matches names without that extension, so
// that "*.*" matches every name, as on the unit.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern)
{
    if (MatchWildcards(name, pattern))
        return true;
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*"
        && MatchWildcards(name, pattern.substr(0, pattern.size() - 2));
}

bool HasWildcards(std::u16string_view text)
{
    return text.find_first_of(u"*?") != std::u16string_view::npos;
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

bool IsSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/';
}

// Checks the characters of one component: no ':', no character a unit name
// cannot hold, wildcards only when wild is set.
DWORD CheckName(std::u16string_view part, bool wild)
{
    for (std::size_t j = 0; j < part.size(); ++j) {
        const WCHAR c = part[j];
        if (c == u':')
            return ERROR_BAD_PATHNAME;
        if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|')
            return ERROR_INVALID_NAME;
        if ((c == u'*' || c == u'?') && !wild)
            return ERROR_INVALID_NAME;
        if (c >= 0xD800 && c <= 0xDBFF && j + 1 < part.size() && part[j + 1] >= 0xDC00 && part[j + 1] <= 0xDFFF)
            ++j;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return ERROR_INVALID_NAME;
    }
    return ERROR_SUCCESS;
}

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

// Whether a name on disk can be given back as a unit name that opens the
// same entry again: valid UTF-8 (an invalid byte would read as U+FFFD, the
// name of another file), no separator, nothing CheckName refuses. Other
// names are neither listed nor matched.
bool ListableName(std::string_view name, std::u16string* wide)
{
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..")
        return false;
    // Most names are plain ASCII: each byte is its own character, so the
    // checks need no conversion and the round trip cannot change the name.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (const char c : name) {
            if (c < 0x20 || std::string_view("\\/:*?<>\"|").find(c) != std::string_view::npos)
                return false;
        }
        if (wide)
            wide->assign(name.begin(), name.end());
        return true;
    }
    std::u16string text = FromUtf8(name);
    if (ToUtf8(text) != name || text.find_first_of(u"\\/") != std::u16string::npos
        || CheckName(text, false) != ERROR_SUCCESS)
        return false;
    if (wide)
        *wide = std::move(text);
    return true;
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// The unit's drives: the only top-level folders of the root that unit paths
// reach. The root also holds the platform's own state (config/, registry/,
// run/), which no unit path may name. "\_MAKE_TEMP_" is the updater's work
// folder in the object store, where it puts the parts of an update package.
constexpr std::u16string_view kUnitDrives[]
    = {u"NAND", u"HDD", u"Storage Card", u"Storage Card2", u"Windows", u"_MAKE_TEMP_"};

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

bool IsUnitDrive(std::u16string_view name)
{
    for (std::u16string_view drive : kUnitDrives) {
        if (EqualsIgnoringCase(name, drive, FoldFileNameCase))
            return true;
    }
    return false;
}

// Splits a unit path into checked components. Wildcards are allowed only in
// the last component, and only when wildcardLast is set.
DWORD ParsePath(LPCWSTR path, bool wildcardLast, ParsedPath& out)
{
    if (!path)
        return ERROR_INVALID_PARAMETER;
    const std::u16string_view text(path);
    out = ParsedPath{};
    out.trailingSeparator = !text.empty() && IsSeparator(text.back());
    std::vector<std::u16string_view> parts;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        if (i > start)
            parts.push_back(text.substr(start, i - start));
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::u16string_view part = parts[k];
        if (part == u"..")
            return ERROR_BAD_PATHNAME;
        const bool wild = wildcardLast && k + 1 == parts.size() && !out.trailingSeparator;
        if (const DWORD error = CheckName(part, wild))
            return error;
        if (part == u".")
            continue;
        std::string name = ToUtf8(part);
        if (name.size() > kMaxNameBytes)
            return ERROR_FILENAME_EXCED_RANGE;
        out.components.push_back(std::move(name));
        out.last = part;
    }
    return ERROR_SUCCESS;
}

// ---- host paths ----

std::string Join(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool RealPath(const std::string& path, std::string& real)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    real = resolved;
    std::free(resolved);
    return true;
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

bool FilePathInside(const std::string& path, const std::string& root)
{
    if (root == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

// Whether a real path lies in one of the unit's drives under the root (the
// drive folder itself included).
bool InsideDrive(const std::string& path, const std::string& root)
{
    if (!FilePathInside(path, root))
        return false;
    const std::size_t start = root == "/" ? 1 : root.size() + 1;
    if (start >= path.size())
        return false;
    const std::size_t end = path.find('/', start);
    return IsUnitDrive(FromUtf8(std::string_view(path).substr(start, end == std::string::npos ? end : end - start)));
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// The name of the folder's entry that is name: the exact one, else the
// first (in byte order) that equals it without case; empty when none. For
// the exact name *st holds its status already (links not followed) and
// *statted is set, which spares the caller a second look-up.
std::string FindEntryName(const std::string& folder, const std::string& name, struct stat* st, bool* statted)
{
    *statted = lstat(Join(folder, name).c_str(), st) == 0;
    if (*statted)
        return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    const std::u16string wanted = FromUtf8(name);
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (candidate.size() != name.size() || (!best.empty() && candidate >= best) || !ListableName(candidate))
            continue;
        if (EqualsIgnoringCase(FromUtf8(candidate), wanted, FoldFileNameCase))
            best = candidate;
    }
    closedir(dir);
    return best;
}

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

namespace {

std::atomic<bool> g_noOpenat2{false};

// Whether an absolute path is written as its real path would be: no empty,
// "." or ".." component and no trailing '/'. Such a path that leads
// somewhere without passing a link is its own real path.
bool Canonical(std::string_view path)
{
    if (path.empty() || path[0] != '/')
        return false;
    if (path == "/")
        return true;
    if (path.back() == '/')
        return false;
    for (std::size_t i = 1; i <= path.size();) {
        const std::size_t end = std::min(path.find('/', i), path.size());
        const std::string_view part = path.substr(i, end - i);
        if (part.empty() || part == "." || part == "..")
            return false;
        i = end + 1;
    }
    return true;
}

// The common case in one look-up: the root given by its real path, and
// every component named exactly as on disk, none of them (nor any folder
// of the root's path) a link; that is what the walk below finds then too.
// Opens the entry so with flags: its descriptor, or -1 when that is not so
// (or the kernel cannot tell), for the walk. host receives the path.
int OpenExact(const std::string& root, const std::vector<std::string>& components, std::uint64_t flags,
              std::string& host)
{
    if (g_noOpenat2.load(std::memory_order_relaxed) || !Canonical(root))
        return -1;
    host = root;
    for (const std::string& component : components)
        host = Join(host, component);
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd;
    while ((fd = syscall(SYS_openat2, AT_FDCWD, host.c_str(), &how, sizeof how)) < 0 && errno == EINTR) {}
    if (fd < 0 && (errno == ENOSYS || errno == EPERM))
        g_noOpenat2.store(true, std::memory_order_relaxed);
    return static_cast<int>(fd);
}

// Resolves the common case (above) without the walk; false for the walk.
bool ResolveExact(const std::string& root, const std::vector<std::string>& components, Resolved& out)
{
    std::string host;
    const int fd = OpenExact(root, components, O_PATH, host);
    if (fd < 0)
        return false;
    const bool statted = fstat(fd, &out.st) == 0;
    close(fd);
    if (!statted) {
        out.st = {};
        return false;
    }
    out.leaf = out.given = components.back();
    const std::size_t slash = host.size() - out.leaf.size() - 1;
    out.parent = slash == 0 ? std::string("/") : host.substr(0, slash);
    out.host = std::move(host);
    out.root = root;
    out.exists = true;
    return true;
}

} // namespace

DWORD ResolveComponents(const std::vector<std::string>& components, bool mustExist, Resolved& out)
{
    out = Resolved{};
    const std::string root = UnitRoot();
    if (!components.empty() && IsUnitDrive(FromUtf8(components[0])) && ResolveExact(root, components, out))
        return ERROR_SUCCESS;
    out = Resolved{};
    if (!RealPath(root, out.root))
        return ERROR_PATH_NOT_FOUND;
    std::string current = out.root;
    if (components.empty()) {
        out.host = out.parent = current;
        out.exists = out.isRoot = true;
        stat(current.c_str(), &out.st);
        return ERROR_SUCCESS;
    }
    // Only the unit's drives are reachable at the top: anything else there
    // does not exist for the unit, and nothing new can be made beside them.
    if (!IsUnitDrive(FromUtf8(components[0])))
        return components.size() > 1 ? ERROR_PATH_NOT_FOUND : mustExist ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        struct stat st;
        bool statted = false;
        const std::string name = FindEntryName(current, components[i], &st, &statted);
        if (name.empty()) {
            if (!last)
                return ERROR_PATH_NOT_FOUND;
            if (mustExist)
                return ERROR_FILE_NOT_FOUND;
            out.parent = current;
            out.leaf = out.given = components[i];
            out.host = Join(current, out.leaf);
            return ERROR_SUCCESS;
        }
        const std::string entry = Join(current, name);
        if (!statted && lstat(entry.c_str(), &st) != 0)
            return last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        std::string next = entry;
        if (S_ISLNK(st.st_mode)) {
            // A link is followed only when it stays inside the unit's drives;
            // a link that leads nowhere is refused too, since creating
            // through it would create its target.
            if (!RealPath(entry, next) || !InsideDrive(next, out.root) || stat(next.c_str(), &st) != 0)
                return ERROR_ACCESS_DENIED;
        }
        if (!last && !S_ISDIR(st.st_mode))
            return ERROR_PATH_NOT_FOUND;
        if (last) {
            out.parent = current;
            out.leaf = name;
            out.given = components[i];
            out.host = next;
            out.st = st;
            out.exists = true;
        }
        current = next;
    }
    return ERROR_SUCCESS;
}

DWORD Resolve(LPCWSTR path, bool mustExist, Resolved& out)
{
    ParsedPath parsed;
    const DWORD error = ParsePath(path, false, parsed);
    return error ? error : ResolveComponents(parsed.components, mustExist, out);
}

// ---- attributes ----

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

std::atomic<bool> g_attributesWarned{false};

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

DWORD ReadStoredAttributes(const std::string& path)
{
    char text[16];
    const ssize_t n = getxattr(path.c_str(), kAttributeName, text, sizeof text - 1);
    if (n <= 0)
        return 0;
    text[n] = 0;
    return static_cast<DWORD>(std::strtoul(text, nullptr, 10));
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// The same for the entry name of the host folder, open as folderFd. Where the kernel has getxattrat the entry is found
// by its name in that folder, which spares the walk along the whole path that dominates a folder listing; elsewhere the
// path is used.
#if defined(SYS_getxattrat)
constexpr long kGetxattrat = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || defined(__riscv)
constexpr long kGetxattrat = 464; // the same number on these architectures
#else
constexpr long kGetxattrat = -1;
#endif

struct XattrArgs {
    alignas(8) std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

std::atomic<bool> g_noGetxattrat{kGetxattrat < 0};

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

DWORD ReadStoredAttributesAt(int folderFd, const std::string& folder, const char* name)
{
    if (folderFd >= 0 && !g_noGetxattrat.load(std::memory_order_relaxed)) {
        char text[16];
        XattrArgs args{reinterpret_cast<std::uintptr_t>(text), sizeof text - 1, 0};
        const long n = syscall(kGetxattrat, folderFd, name, AT_SYMLINK_NOFOLLOW, kAttributeName, &args, sizeof args);
        if (n > 0) {
            text[n] = 0;
            return static_cast<DWORD>(std::strtoul(text, nullptr, 10));
        }
        // A kernel without the call (or a filter that refuses it): the path
        // from now on. Any other failure is an entry without the bits.
        if (n == 0 || (errno != ENOSYS && errno != EPERM))
            return 0;
        g_noGetxattrat.store(true, std::memory_order_relaxed);
    }
    return ReadStoredAttributes(Join(folder, name));
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// The folder that holds the entry at path (empty: none).
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace
} // namespace platform::fileimpl

namespace platform::fileimpl {

void MarkFolderWithBits(const std::string& path)
{
    const std::string folder = FolderOf(path);
    if (folder.empty())
        return;
    // Already there (the usual case once a folder has had bits): no write.
    char value[8];
    if (getxattr(folder.c_str(), kBitsMarkerName, value, sizeof value) >= 0)
        return;
    setxattr(folder.c_str(), kBitsMarkerName, "1", 1, 0);
}

// Removes the plain marker of the folder that holds the entry at path: the
// entry may carry stored bits now.
void ForgetPlainFolder(const std::string& path)
{
    const std::string folder = FolderOf(path);
    if (!folder.empty())
        removexattr(folder.c_str(), kPlainMarkerName);
}

// Stores the bits (0 removes them) through fd when it is open, else by path.
// A file system without user extended attributes is not an error: the bits
// are then simply not kept.
bool WriteStoredAttributes(int fd, const std::string& path, DWORD bits)
{
    int result;
    if (bits) {
        MarkFolderWithBits(path);
        const std::string text = std::to_string(bits);
        result = fd >= 0 ? fsetxattr(fd, kAttributeName, text.data(), text.size(), 0)
                         : setxattr(path.c_str(), kAttributeName, text.data(), text.size(), 0);
    } else {
        result = fd >= 0 ? fremovexattr(fd, kAttributeName) : removexattr(path.c_str(), kAttributeName);
        if (result != 0 && errno == ENODATA)
            result = 0;
    }
    if (result == 0) {
        if (bits)
            ForgetPlainFolder(path);
        return true;
    }
    if (errno == ENOTSUP) {
        if (bits && !g_attributesWarned.exchange(true))
            NKDbgPrintfW(u"[file] %S keeps no extended attributes: hidden, system and archive are not kept\r\n", path);
        return true;
    }
    return false;
}

DWORD AttributesOf(const struct stat& st, DWORD stored)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | (stored & kSettableAttributes);
    DWORD attributes = stored & kStoredAttributes;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool IsReadOnly(const Resolved& r)
{
    return (AttributesOf(r.st, S_ISDIR(r.st.st_mode) ? ReadStoredAttributes(r.host) : 0) & FILE_ATTRIBUTE_READONLY)
        != 0;
}

} // namespace platform::fileimpl

namespace platform {

// ---- public helpers ----

int OpenUnitFile(LPCWSTR unitPath, DWORD* error, struct stat* status)
{
    // The common case opens the file in its look-up: one open and one status
    // instead of a look-up's three calls and an open's two. Anything else
    // (another case, a link, a missing entry) takes the walk, which finds
    // what is there and why not.
    ParsedPath parsed;
    if (const DWORD parseError = ParsePath(unitPath, false, parsed)) {
        if (error)
            *error = parseError;
        return -1;
    }
    const std::vector<std::string>& components = parsed.components;
    std::string host;
    // O_NONBLOCK: a FIFO in the file's place must not hold the open.
    const int fd = !components.empty() && IsUnitDrive(FromUtf8(components[0]))
        ? OpenExact(UnitRoot(), components, O_RDONLY | O_NOCTTY | O_NONBLOCK, host)
        : -1;
    if (fd < 0) {
        Resolved r;
        const DWORD walkError = ResolveComponents(components, true, r);
        if (walkError) {
            if (error)
                *error = walkError;
            return -1;
        }
        return OpenRegularFile(r.host, error, status);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (error)
            *error = ERROR_ACCESS_DENIED;
        return -1;
    }
    if (status)
        *status = st;
    return fd;
}

std::string HostPath(LPCWSTR unitPath, bool mustExist, DWORD* error)
{
    Resolved r;
    const DWORD result = Resolve(unitPath, mustExist, r);
    if (error)
        *error = result;
    return result ? std::string() : r.host;
}

bool UnitFileIdentity(LPCWSTR unitPath, std::uint64_t& device, std::uint64_t& inode)
{
    Resolved r;
    if (const DWORD error = Resolve(unitPath, true, r)) {
        SetLastError(error);
        return false;
    }
    device = static_cast<std::uint64_t>(r.st.st_dev);
    inode = static_cast<std::uint64_t>(r.st.st_ino);
    return true;
}

std::u16string UnitPathOf(const std::string& hostPath)
{
    std::string root, real;
    if (!RealPath(UnitRoot(), root))
        return {};
    if (!RealPath(hostPath, real)) {
        // A name that does not exist yet: resolve its folder.
        const std::size_t slash = hostPath.find_last_of('/');
        if (slash == std::string::npos || !RealPath(slash ? hostPath.substr(0, slash) : "/", real))
            return {};
        real = Join(real, hostPath.substr(slash + 1));
    }
    if (real != root && !InsideDrive(real, root))
        return {};
    std::u16string unit = FromUtf8(real.substr(root == "/" ? 0 : root.size()));
    std::replace(unit.begin(), unit.end(), u'/', u'\\');
    return unit.empty() ? u"\\" : unit;
}

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case ENXIO:
    case EBUSY:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EIO:
        return ERROR_IO_DEVICE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD HostFileAttributes(const std::string& hostPath)
{
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0)
        return Fail(ErrorFromErrno(errno), INVALID_FILE_ATTRIBUTES);
    return AttributesOf(st, ReadStoredAttributes(hostPath));
}

} // namespace platform

DWORD GetFileAttributesW(LPCWSTR path)
{
    Resolved r;
    if (const DWORD error = Resolve(path, true, r))
        return Fail(error, INVALID_FILE_ATTRIBUTES);
    return AttributesOf(r.st, ReadStoredAttributes(r.host));
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    Resolved r;
    if (const DWORD error = Resolve(path, true, r))
        return Fail(error, FALSE);
    if (r.isRoot)
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    const DWORD wanted = attributes & kSettableAttributes;
    if (S_ISDIR(r.st.st_mode))
        return WriteStoredAttributes(-1, r.host, wanted) ? TRUE : Fail(ErrorFromErrno(errno), FALSE);
    // A read-only file may refuse its extended attribute: make it writable
    // first, and read-only again last.
    const mode_t mode = r.st.st_mode & 07777;
    if (!(mode & S_IWUSR) && chmod(r.host.c_str(), mode | S_IWUSR) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    if (!WriteStoredAttributes(-1, r.host, wanted & kStoredAttributes)) {
        const DWORD error = ErrorFromErrno(errno);
        chmod(r.host.c_str(), mode);
        return Fail(error, FALSE);
    }
    if ((wanted & FILE_ATTRIBUTE_READONLY) && chmod(r.host.c_str(), mode & 07555) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}
