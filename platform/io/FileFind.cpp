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

// ---- the names of a folder ----

void FolderNames::Clear()
{
    m_names.clear();
    m_utf8.clear();
    m_wide.clear();
}

void FolderNames::Append(std::string_view name, std::u16string_view wide, unsigned char type)
{
    m_names.push_back({static_cast<std::uint32_t>(m_utf8.size()), static_cast<std::uint32_t>(name.size()),
                       static_cast<std::uint32_t>(m_wide.size()), static_cast<std::uint32_t>(wide.size()), type});
    m_utf8.append(name);
    m_utf8.push_back('\0');
    m_wide.append(wide);
}

void FolderNames::Add(std::string_view name)
{
    Append(name, FromUtf8(name), DT_UNKNOWN);
}

void FolderNames::Read(int fd, bool drivesOnly)
{
    Clear();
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
            if (entry->d_ino == 0 || !ListableName(name, &m_scratch) || (drivesOnly && !IsUnitDrive(m_scratch)))
                continue;
            Append(name, m_scratch, entry->d_type);
        }
    }
}

void FolderNames::SortByName()
{
    std::sort(m_names.begin(), m_names.end(), [this](const Name& a, const Name& b) {
        return std::string_view(m_utf8.data() + a.at8, a.size8) < std::string_view(m_utf8.data() + b.at8, b.size8);
    });
}

// ---- the attribute bits of a listing's entries ----

namespace {

// A token no other listing holds at the same time: the process and a count.
std::string NewProofToken()
{
    static std::atomic<unsigned long> count{0};
    char token[48];
    std::snprintf(token, sizeof(token), "p%ld.%lu", static_cast<long>(getpid()), ++count);
    return token;
}

DWORD StoredOf(ListingState& listing, const char* name)
{
    if (listing.plain)
        return 0;
    const DWORD stored = ReadStoredAttributesAt(listing.folderFd, listing.folder, name);
    if (stored)
        listing.provedPlain = false;
    return stored;
}

// What a names-only listing reports of an entry whatever its type.
DWORD NamesOnlyAttributes(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return attributes;
    return (attributes & kStoredAttributes) ? (attributes & kStoredAttributes) : FILE_ATTRIBUTE_NORMAL;
}

} // namespace

void ListingState::BeginProof()
{
    if (!namesOnly)
        return;
    char value[64];
    // A folder none of whose entries was ever given bits has no bits
    // marker, and a file system that keeps no extended attributes (FAT, as
    // on most cards) holds no stored bits either: every entry is plain,
    // nothing to read or prove.
    if (fgetxattr(folderFd, kBitsMarkerName, value, sizeof value) < 0 && (errno == ENODATA || errno == ENOTSUP)) {
        plain = true;
        return;
    }
    const ssize_t n = fgetxattr(folderFd, kPlainMarkerName, value, sizeof value);
    plain = n == 1 && value[0] == '1';
    if (!plain) {
        std::string token = NewProofToken();
        if (fsetxattr(folderFd, kPlainMarkerName, token.data(), token.size(), 0) == 0)
            proofToken = std::move(token);
    }
}

void ListingState::EndProof()
{
    if (proofToken.empty() || !provedPlain || folderFd < 0)
        return;
    char value[64];
    const ssize_t n = fgetxattr(folderFd, kPlainMarkerName, value, sizeof value);
    if (n == static_cast<ssize_t>(proofToken.size()) && proofToken.compare(0, proofToken.size(), value, n) == 0)
        fsetxattr(folderFd, kPlainMarkerName, "1", 1, XATTR_REPLACE);
}

bool ReadEntry(ListingState& listing, const char* name, unsigned char type, EntryFacts& facts)
{
    facts = EntryFacts{};
    if (listing.namesOnly && (type == DT_REG || type == DT_DIR)) {
        const DWORD stored = StoredOf(listing, name);
        facts.attributes = type == DT_DIR  ? FILE_ATTRIBUTE_DIRECTORY | (stored & kSettableAttributes)
            : (stored & kStoredAttributes) ? (stored & kStoredAttributes)
                                           : FILE_ATTRIBUTE_NORMAL;
        return true;
    }
    // One statx gives the type, size and times of a plain entry; only a
    // link needs more.
    struct statx sx;
    const int rc = listing.folderFd >= 0
        ? statx(listing.folderFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx)
        : statx(AT_FDCWD, Join(listing.folder, name).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &sx);
    if (rc != 0)
        return false;
    struct stat st {};
    st.st_mode = sx.stx_mode;
    st.st_size = static_cast<off_t>(sx.stx_size);
    facts.times = TimesOf(sx);
    DWORD stored = 0;
    if (S_ISLNK(st.st_mode)) {
        std::string real;
        if (!RealPath(Join(listing.folder, name), real) || !InsideDrive(real, listing.root)
            || stat(real.c_str(), &st) != 0)
            return false;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return false;
        if (!TimesOfPath(real, facts.times))
            return false;
        stored = ReadStoredAttributes(real);
    } else {
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return false;
        stored = listing.namesOnly ? StoredOf(listing, name)
                                   : ReadStoredAttributesAt(listing.folderFd, listing.folder, name);
    }
    facts.attributes = AttributesOf(st, stored);
    if (S_ISREG(st.st_mode))
        facts.size = static_cast<std::uint64_t>(st.st_size);
    if (listing.namesOnly) {
        // A looked-up entry gives what a typed one would.
        facts = EntryFacts{NamesOnlyAttributes(facts.attributes), Times{}, 0};
    }
    return true;
}

bool MatchesEverything(std::u16string_view pattern)
{
    return pattern == u"*" || pattern == u"*.*";
}

DWORD OpenListingFolder(const std::vector<std::string>& components, bool namesOnly, ListingState& listing)
{
    Resolved r;
    const DWORD error = ResolveComponents(components, true, r);
    if (error && error != ERROR_FILE_NOT_FOUND)
        return error;
    if (error || !S_ISDIR(r.st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    // The folder is opened once: its names are read from it and its
    // entries looked up in it.
    listing = ListingState{};
    listing.folderFd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing.folderFd < 0)
        return ErrorFromErrno(errno);
    listing.root = r.root;
    listing.folder = r.host;
    listing.namesOnly = namesOnly;
    listing.BeginProof();
    return ERROR_SUCCESS;
}

} // namespace platform::fileimpl

namespace platform::fileimpl {
namespace {

// ---- search ----

class FindObject : public KernelObject {
public:
    ~FindObject() override { CloseFolder(); }

    // Fills data with the next entry that still exists and is a file or a
    // folder inside the root. The folder is let go once the last entry has
    // been read, so an unclosed search keeps no descriptor.
    bool Next(WIN32_FIND_DATAW* data)
    {
        std::lock_guard guard(lock);
        bool found = false;
        while (!found && next < order.size()) {
            found = Fill(order[next++], data);
            // An entry that could not be read may carry bits.
            listing.provedPlain = listing.provedPlain && found;
        }
        if (next >= order.size()) {
            listing.EndProof();
            CloseFolder();
        }
        return found;
    }

    ListingState listing;
    FolderNames names;
    // The names that match the pattern, by index into names.
    std::vector<std::uint32_t> order;

private:
    void CloseFolder()
    {
        if (listing.folderFd >= 0)
            close(listing.folderFd);
        listing.folderFd = -1;
    }

    bool Fill(std::uint32_t i, WIN32_FIND_DATAW* data)
    {
        EntryFacts facts;
        if (!ReadEntry(listing, names.Utf8(i), names.Type(i), facts))
            return false;
        *data = WIN32_FIND_DATAW{};
        data->dwFileAttributes = facts.attributes;
        data->ftCreationTime = facts.times.creation;
        data->ftLastAccessTime = facts.times.access;
        data->ftLastWriteTime = facts.times.write;
        data->nFileSizeHigh = static_cast<DWORD>(facts.size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(facts.size);
        const std::u16string_view wide = names.Wide(i);
        std::copy_n(wide.begin(), std::min<std::size_t>(wide.size(), MAX_PATH - 1), data->cFileName);
        return true;
    }

    std::mutex lock;
    std::size_t next = 0;
};

HANDLE FindFirst(LPCWSTR pattern, WIN32_FIND_DATAW* data, bool namesOnly)
{
    if (!pattern || !data)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    ParsedPath parsed;
    if (const DWORD error = ParsePath(pattern, true, parsed))
        return Fail(error, INVALID_HANDLE_VALUE);
    auto find = std::make_shared<FindObject>();
    if (parsed.components.empty() || parsed.trailingSeparator || !HasWildcards(parsed.last)) {
        // One name (or, with a trailing '\', the folder that the path names).
        Resolved r;
        if (const DWORD error = ResolveComponents(parsed.components, true, r))
            return Fail(error, INVALID_HANDLE_VALUE);
        if (r.isRoot || (parsed.trailingSeparator && !S_ISDIR(r.st.st_mode)))
            return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
        find->listing.root = r.root;
        find->listing.folder = r.parent;
        find->listing.folderFd = open(r.parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        find->names.Add(r.leaf);
        find->order.push_back(0);
    } else {
        const std::vector<std::string> folder(parsed.components.begin(), parsed.components.end() - 1);
        if (const DWORD error = OpenListingFolder(folder, namesOnly, find->listing))
            return Fail(error, INVALID_HANDLE_VALUE);
        find->names.Read(find->listing.folderFd, folder.empty());
        find->names.SortByName();
        const bool everything = MatchesEverything(parsed.last);
        for (std::uint32_t i = 0; i < find->names.Count(); ++i) {
            if (everything || MatchesPattern(find->names.Wide(i), parsed.last))
                find->order.push_back(i);
        }
        if (find->order.size() != find->names.Count())
            find->listing.proofToken.clear(); // what was not listed was not read
    }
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
