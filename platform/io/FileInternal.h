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
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform::fileimpl {

constexpr const char* kAttributeName = "user.wren.attributes";
// On a folder: "1" when a listing proved that none of its entries (links
// aside) carries kAttributeName, which spares later listings that read per
// entry. Anything that gives an entry stored bits removes it from the
// entry's folder once the entry with its bits is in place, so an absent
// marker (the state of every folder made before it existed) means "read
// each entry". While a listing proves a folder, the marker holds that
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
DWORD ReadStoredAttributesAt(int folderFd, const std::string& folder, const std::string& name);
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
    FileObject(int fd, DWORD access, DWORD share, FileKey key) : fd(fd), access(access), share(share), key(key) {}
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
    const FileKey key;
};

bool HeldAgainstDelete(const struct stat& st);
std::shared_ptr<FileObject> OpenResolved(const Resolved& r, DWORD access, DWORD share, DWORD disposition,
                                         DWORD attributes);
DWORD CopyResolved(const Resolved& from, const Resolved& to, bool failIfExists);
int RenameNoReplace(const std::string& from, const std::string& to);

} // namespace platform::fileimpl
