// Searches of a folder: the names that match a pattern, with their
// attributes, times and sizes.
#include "platform/io/File.h"

#include "platform/base/Handle.h"
#include "platform/base/Text.h"
#include "platform/io/FileInternal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace platform::fileimpl;

namespace platform::fileimpl {
namespace {

// ---- search ----

class FindObject : public KernelObject {
public:
    struct Entry {
        std::string name; // UTF-8, as on disk
        std::u16string wide;
        unsigned char type = DT_UNKNOWN; // as the folder listing gave it
    };

    ~FindObject() override { CloseFolder(); }

    // Fills data with the next entry that still exists and is a file or a
    // folder inside the root. The folder is let go once the last entry has
    // been read, so an unclosed search keeps no descriptor.
    bool Next(WIN32_FIND_DATAW* data)
    {
        std::lock_guard guard(lock);
        bool found = false;
        while (!found && next < entries.size()) {
            found = Fill(entries[next++], data);
            // An entry that could not be read may carry bits.
            provedPlain = provedPlain && found;
        }
        if (next >= entries.size()) {
            if (!proofToken.empty() && provedPlain)
                ConfirmPlain();
            CloseFolder();
        }
        return found;
    }

    std::string root;
    std::string folder;
    // The folder, open: its entries are looked up by name in it rather than
    // along the whole path (-1: by path).
    int folderFd = -1;
    std::vector<Entry> entries;
    // Names and attribute bits only: no sizes, no times, no read-only bit
    // of a file; plain files and folders typed by the listing are not
    // looked up.
    bool namesOnly = false;
    // The folder's plain marker was set: no entry's stored bits are read.
    bool plain = false;
    // This listing's token in the plain marker (empty: not proving), and
    // whether every entry so far was read and had no stored bits.
    std::string proofToken;
    bool provedPlain = true;

private:
    // Turns this listing's token into the plain marker, unless a writer
    // removed the token since the listing began (the replace then fails).
    void ConfirmPlain()
    {
        char value[64];
        const ssize_t n = fgetxattr(folderFd, kPlainMarkerName, value, sizeof value);
        if (n == static_cast<ssize_t>(proofToken.size()) && proofToken.compare(0, proofToken.size(), value, n) == 0)
            fsetxattr(folderFd, kPlainMarkerName, "1", 1, XATTR_REPLACE);
    }

    void CloseFolder()
    {
        if (folderFd >= 0)
            close(folderFd);
        folderFd = -1;
    }

    DWORD StoredOf(const Entry& entry)
    {
        if (plain)
            return 0;
        const DWORD stored = ReadStoredAttributesAt(folderFd, folder, entry.name);
        if (stored)
            provedPlain = false;
        return stored;
    }

    bool Fill(const Entry& entry, WIN32_FIND_DATAW* data)
    {
        if (namesOnly && (entry.type == DT_REG || entry.type == DT_DIR)) {
            const DWORD stored = StoredOf(entry);
            *data = WIN32_FIND_DATAW{};
            if (entry.type == DT_DIR)
                data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY | (stored & kSettableAttributes);
            else
                data->dwFileAttributes
                    = (stored & kStoredAttributes) ? (stored & kStoredAttributes) : FILE_ATTRIBUTE_NORMAL;
            CopyName(entry, data);
            return true;
        }
        // One statx gives the type, size and times of a plain entry; only a
        // link needs more.
        struct statx sx;
        const int rc = folderFd >= 0
            ? statx(folderFd, entry.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx)
            : statx(AT_FDCWD, Join(folder, entry.name).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                    &sx);
        if (rc != 0)
            return false;
        struct stat st {};
        st.st_mode = sx.stx_mode;
        st.st_size = static_cast<off_t>(sx.stx_size);
        Times times = TimesOf(sx);
        DWORD stored = 0;
        if (S_ISLNK(st.st_mode)) {
            std::string real;
            if (!RealPath(Join(folder, entry.name), real) || !InsideDrive(real, root) || stat(real.c_str(), &st) != 0)
                return false;
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
                return false;
            if (!TimesOfPath(real, times))
                return false;
            stored = ReadStoredAttributes(real);
        } else {
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
                return false;
            stored = namesOnly ? StoredOf(entry) : ReadStoredAttributesAt(folderFd, folder, entry.name);
        }
        *data = WIN32_FIND_DATAW{};
        data->dwFileAttributes = AttributesOf(st, stored);
        data->ftCreationTime = times.creation;
        data->ftLastAccessTime = times.access;
        data->ftLastWriteTime = times.write;
        if (S_ISREG(st.st_mode)) {
            const auto size = static_cast<std::uint64_t>(st.st_size);
            data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data->nFileSizeLow = static_cast<DWORD>(size);
        }
        CopyName(entry, data);
        if (namesOnly) {
            // A looked-up entry gives what a typed one would.
            const DWORD attributes = data->dwFileAttributes;
            *data = WIN32_FIND_DATAW{};
            data->dwFileAttributes = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? attributes
                : (attributes & kStoredAttributes)                           ? (attributes & kStoredAttributes)
                                                                             : FILE_ATTRIBUTE_NORMAL;
            CopyName(entry, data);
        }
        return true;
    }

    static void CopyName(const Entry& entry, WIN32_FIND_DATAW* data)
    {
        const std::size_t length = std::min<std::size_t>(entry.wide.size(), MAX_PATH - 1);
        std::copy_n(entry.wide.begin(), length, data->cFileName);
    }

    std::mutex lock;
    std::size_t next = 0;
};

// Reads the names of the open folder that match the pattern ("." and "..",
// names that no unit path could open again, and at the root everything but
// the unit's drives never). A read that fails part-way ends the list, as the end of the
// folder would.
// *all tells whether every listable name matched.
void ListFolder(int fd, std::u16string_view pattern, bool drivesOnly, std::vector<FindObject::Entry>& entries,
                bool* all)
{
    *all = true;
    alignas(8) char buffer[32 * 1024];
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            std::u16string wide;
            if (entry->d_ino == 0 || !ListableName(name, &wide) || (drivesOnly && !IsUnitDrive(wide)))
                continue;
            if (MatchesPattern(wide, pattern))
                entries.push_back({std::string(name), std::move(wide), entry->d_type});
            else
                *all = false;
        }
    }
}

// A token no other listing holds at the same time: the process and a count.
std::string NewProofToken()
{
    static std::atomic<unsigned long> count{0};
    char token[48];
    std::snprintf(token, sizeof(token), "p%ld.%lu", static_cast<long>(getpid()), ++count);
    return token;
}

HANDLE FindFirst(LPCWSTR pattern, WIN32_FIND_DATAW* data, bool namesOnly)
{
    if (!pattern || !data)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    ParsedPath parsed;
    if (const DWORD error = ParsePath(pattern, true, parsed))
        return Fail(error, INVALID_HANDLE_VALUE);
    auto find = std::make_shared<FindObject>();
    Resolved r;
    if (parsed.components.empty() || parsed.trailingSeparator || !HasWildcards(parsed.last)) {
        // One name (or, with a trailing '\', the folder that the path names).
        if (const DWORD error = ResolveComponents(parsed.components, true, r))
            return Fail(error, INVALID_HANDLE_VALUE);
        if (r.isRoot || (parsed.trailingSeparator && !S_ISDIR(r.st.st_mode)))
            return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
        find->folder = r.parent;
        find->folderFd = open(r.parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        find->entries.push_back({r.leaf, FromUtf8(r.leaf)});
    } else {
        std::vector<std::string> folder(parsed.components.begin(), parsed.components.end() - 1);
        const DWORD error = ResolveComponents(folder, true, r);
        if (error && error != ERROR_FILE_NOT_FOUND)
            return Fail(error, INVALID_HANDLE_VALUE);
        if (error || !S_ISDIR(r.st.st_mode))
            return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
        // The folder is opened once: its names are read from it and its
        // entries looked up in it.
        find->folderFd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (find->folderFd < 0)
            return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
        find->namesOnly = namesOnly;
        if (namesOnly) {
            // The marker is read, or this listing's token put in its place,
            // before the names are read: a writer that gives an entry bits
            // after this point removes it.
            char value[64];
            const ssize_t n = fgetxattr(find->folderFd, kPlainMarkerName, value, sizeof value);
            find->plain = n == 1 && value[0] == '1';
            if (!find->plain) {
                std::string token = NewProofToken();
                if (fsetxattr(find->folderFd, kPlainMarkerName, token.data(), token.size(), 0) == 0)
                    find->proofToken = std::move(token);
            }
        }
        bool all = true;
        ListFolder(find->folderFd, parsed.last, folder.empty(), find->entries, &all);
        if (!all)
            find->proofToken.clear(); // what was not listed was not read
        std::sort(find->entries.begin(), find->entries.end(),
                  [](const FindObject::Entry& a, const FindObject::Entry& b) { return a.name < b.name; });
        find->folder = r.host;
    }
    find->root = r.root;
    if (!find->Next(data))
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    HANDLE handle = RegisterObject(find);
    return handle ? handle : INVALID_HANDLE_VALUE;
}

} // namespace
} // namespace platform::fileimpl

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    return FindFirst(pattern, data, false);
}

HANDLE FindFirstFileNamesW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    return FindFirst(pattern, data, true);
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data)
{
    auto object = LookupObjectAs<FindObject>(find);
    if (!object)
        return FALSE;
    if (!data)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    return object->Next(data) ? TRUE : Fail(ERROR_NO_MORE_FILES, FALSE);
}

BOOL FindClose(HANDLE find)
{
    return LookupObjectAs<FindObject>(find) ? CloseHandle(find) : FALSE;
}
