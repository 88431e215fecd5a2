// What the pieces of the unit's file API share: the checked and resolved
// unit path, the stored attribute bits, file times, the open file object
// with its share modes, and the copy of a resolved file.
#pragma once

#include "platform/base/Error.h"
#include "platform/base/Types.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform::fileimpl {

constexpr const char* kAttributeName = "user.wren.attributes";
// On a folder: set before any of its entries is given stored bits (by
// whatever gives them: a write of the bits, a create with them, a move or a
// copy that brings them). A folder without it holds no entry with bits, so
// a names-only listing reads no entry's kAttributeName there: a fresh card
// is listed at the speed of its names. Never removed: a folder that once
// had an entry with bits is read per entry until a listing proves it plain
// (kPlainMarkerName below).
constexpr const char* kBitsMarkerName = "user.wren.bits";
// On a folder with the bits marker: "1" when a listing proved that none of
// its entries (links aside) carries kAttributeName any more, which spares
// later listings that read per entry. Anything that gives an entry stored
// bits removes it from the entry's folder once the entry with its bits is
// in place, so an absent marker there means "read each entry". While a listing proves a folder, the marker holds that
// listing's own token instead, which only that listing turns into "1", and
// only if no writer removed it meanwhile. An extended attribute, not a
// name: no unit path reaches or lists it.
constexpr const char* kPlainMarkerName = "user.wren.plain";
constexpr DWORD kStoredAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kSettableAttributes = kStoredAttributes | FILE_ATTRIBUTE_READONLY;
constexpr DWORD kGenericAll = 0x10000000;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kCopyChunk = 64 * 1024;
constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kEpochDelta = 11644473600; // seconds from 1601-01-01 to 1970-01-01
constexpr std::int64_t kEpochDays = 134774;       // days between the same dates

template <class T> T Fail(DWORD error, T result)
{
    SetLastError(error);
    return result;
}

// ---- names ----

// Whether the name matches the pattern ('*' any run, '?' one character,
// without case); a pattern ending in ".*" also matches names without that
// extension.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern);
bool HasWildcards(std::u16string_view text);

struct ParsedPath {
    std::vector<std::string> components; // UTF-8
    std::u16string last;                 // the last component as given
    bool trailingSeparator = false;
};

bool ListableName(std::string_view name, std::u16string* wide = nullptr);
bool IsUnitDrive(std::u16string_view name);
DWORD ParsePath(LPCWSTR path, bool wildcardLast, ParsedPath& out);

// ---- host paths ----

std::string Join(const std::string& folder, const std::string& name);
bool RealPath(const std::string& path, std::string& real);
bool InsideDrive(const std::string& path, const std::string& root);

struct Resolved {
    std::string root;   // real path of the unit's root
    std::string host;   // real path; for a missing entry its folder + the name as given
    std::string parent; // real path of the folder that holds the entry
    std::string leaf;   // the entry's name there (as found, else as given)
    std::string given;  // the last component as given
    struct stat st {};  // the entry's status, links followed (when it exists)
    bool exists = false;
    bool isRoot = false;
};

DWORD ResolveComponents(const std::vector<std::string>& components, bool mustExist, Resolved& out);
DWORD Resolve(LPCWSTR path, bool mustExist, Resolved& out);

// ---- attributes ----

DWORD ReadStoredAttributes(const std::string& path);
DWORD ReadStoredAttributesAt(int folderFd, const std::string& folder, const char* name);
// Marks the folder that holds the entry at path as holding entries with
// stored bits: done before the entry gets them, so that no moment (nor a
// power cut) leaves bits in a folder that lists as plain.
void MarkFolderWithBits(const std::string& path);
void ForgetPlainFolder(const std::string& path);
bool WriteStoredAttributes(int fd, const std::string& path, DWORD bits);
DWORD AttributesOf(const struct stat& st, DWORD stored);
bool IsReadOnly(const Resolved& r);

// ---- times ----

std::uint64_t Ticks(const FILETIME& time);

struct Times {
    FILETIME creation{}, access{}, write{};
};

Times TimesOf(const struct statx& sx);
bool TimesOfPath(const std::string& path, Times& times);

// ---- folder listings ----

// The names of one folder read in one pass: each kept once, UTF-8 as on
// disk (zero-terminated) and UTF-16 as unit paths give it, in two buffers
// the next read reuses.
class FolderNames {
public:
    // Reads the listable names of the open folder (at the unit's root only
    // its drives); "." and ".." are never listed. A read that fails
    // part-way ends the list, as the end of the folder would.
    void Read(int fd, bool drivesOnly);
    // Adds one name as given (its type unknown).
    void Add(std::string_view name);
    void Clear();
    // Orders the names by their UTF-8 bytes.
    void SortByName();

    std::size_t Count() const { return m_names.size(); }
    const char* Utf8(std::size_t i) const { return m_utf8.data() + m_names[i].at8; }
    std::u16string_view Wide(std::size_t i) const
    {
        return std::u16string_view(m_wide.data() + m_names[i].at16, m_names[i].size16);
    }
    // The type the folder's listing gave (DT_REG, DT_DIR, DT_LNK, ...).
    unsigned char Type(std::size_t i) const { return m_names[i].type; }

private:
    struct Name {
        std::uint32_t at8, size8, at16, size16;
        unsigned char type;
    };
    void Append(std::string_view name, std::u16string_view wide, unsigned char type);

    std::vector<Name> m_names;
    std::string m_utf8;
    std::u16string m_wide;
    std::u16string m_scratch;
};

// What a listing of one open folder knows while it reads the attribute
// bits of its entries.
struct ListingState {
    std::string root;   // real path of the unit's root
    std::string folder; // real path of the folder
    // The folder, open: its entries are looked up by name in it rather than
    // along the whole path (-1: by path).
    int folderFd = -1;
    // Names and attribute bits only: no sizes, no times, no read-only bit
    // of a file; plain files and folders typed by the listing are not
    // looked up.
    bool namesOnly = false;
    // The folder holds no entry with stored bits (it has no bits marker, or
    // its plain marker was set): no entry's stored bits are read.
    bool plain = false;
    // This listing's token in the plain marker (empty: not proving), and
    // whether every entry so far was read and had no stored bits.
    std::string proofToken;
    bool provedPlain = true;

    // Reads the plain marker, or puts this listing's token in its place,
    // before the names are read: a writer that gives an entry bits after
    // this point removes it.
    void BeginProof();
    // Turns this listing's token into the plain marker when every entry was
    // read without stored bits, unless a writer removed the token since the
    // listing began (the replace then fails).
    void EndProof();
};

// What a search reports of one entry besides its name.
struct EntryFacts {
    DWORD attributes = 0;
    Times times;
    std::uint64_t size = 0;
};

// Whether a search pattern matches every name ("*" and "*.*").
bool MatchesEverything(std::u16string_view pattern);

// Resolves the folder of the path's components, opens it for listing into
// listing (whose previous state it drops) and, for a names-only listing,
// begins its proof. ERROR_PATH_NOT_FOUND when it is missing or not a
// folder; the resolution's or the open's error otherwise.
DWORD OpenListingFolder(const std::vector<std::string>& components, bool namesOnly, ListingState& listing);

// Reads the entry name (of the listing's type) of the listing's folder as a
// search reports it. False when it is gone, is neither a file nor a folder,
// or is a link that leads outside the drives: a search leaves it out.
bool ReadEntry(ListingState& listing, const char* name, unsigned char type, EntryFacts& facts);

// ---- open files and their share modes ----

struct FileKey {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileKey&) const = default;
};

// Guards the process's open file handles, for the share-mode checks.
extern std::mutex g_openLock;

class FileObject : public IoObject {
public:
    // key: the file's identity; none for a file the open made new with an
    // exclusive create, which no other handle can hold until its identity
    // is read (IdentifyNewFiles).
    FileObject(int fd, DWORD access, DWORD share, std::optional<FileKey> key)
        : fd(fd), access(access), share(share), key(key)
    {
    }
    ~FileObject() override;

    BOOL Read(void* buffer, DWORD size, DWORD* read) override;
    BOOL Write(const void* data, DWORD size, DWORD* written) override;
    std::int64_t Seek(std::int64_t distance, DWORD method) override;
    std::int64_t Size() override;
    BOOL SetEnd() override;
    BOOL Flush() override;

    const int fd;
    const DWORD access;
    const DWORD share;
    // Set once known, under g_openLock.
    std::optional<FileKey> key;
};

// Reads the identity of every file made new whose identity no share check
// has needed yet, and enters them among the open files. Called with
// g_openLock held, before any check that looks a file up there.
void IdentifyNewFiles();
bool HeldAgainstDelete(const struct stat& st);
std::shared_ptr<FileObject> OpenResolved(const Resolved& r, DWORD access, DWORD share, DWORD disposition,
                                         DWORD attributes);
DWORD CopyResolved(const Resolved& from, const Resolved& to, bool failIfExists);
int RenameNoReplace(const std::string& from, const std::string& to);

} // namespace platform::fileimpl
