// The unit's own files on the host - its state files, the registry store,
// its configuration, fonts, sounds and pictures: reading them without ever
// blocking and within a bound, and the one writer of every file the unit and
// the updater keep.
//
// Reading. A file is opened only when it is a regular file, and without
// blocking: a FIFO, a device, a socket or a folder in its place is refused
// at once (ERROR_ACCESS_DENIED), never waited on. A read is bounded: a file
// larger than the reader's limit is refused by its size before a byte is
// read (ERROR_FILE_TOO_LARGE). Every reader of the unit's files comes
// through here (CreateFileW does the same for unit paths).
//
// Keeping. KeepHostFile writes a whole file under a temporary name beside it
// ("<name>.tmp"), syncs it to the medium, renames it over the old file and
// syncs the folder: a power cut at any moment leaves the old file or the new
// one, never a torn or empty one, and a save that returned success outlives
// the cut. platform::KeepFile (File.h) is the same writer for unit paths.
// Every sync of the platform goes through SyncDescriptor, which a test's
// PowerCutDisk (PowerCut.h) watches.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

namespace platform {

// Opens a regular file for reading (close-on-exec, no controlling
// terminal). -1 and *error (when given) on failure: ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED for anything that is not a
// regular file or may not be read. *status (when given) receives the open
// file's status, which spares the caller a second look.
int OpenRegularFile(const std::string& hostPath, DWORD* error = nullptr, struct stat* status = nullptr);

// Reads size bytes of an open file at offset, on through short reads and
// interruptions: the count read (fewer at the file's end or on an error).
std::size_t ReadAt(int fd, void* to, std::size_t size, std::uint64_t offset);

// Reads a whole regular file of at most maxBytes. False and *error (when
// given) when it cannot be opened (as above), is larger
// (ERROR_FILE_TOO_LARGE, nothing read) or a read fails (ERROR_READ_FAULT).
bool ReadRegularFile(const std::string& hostPath, std::size_t maxBytes, std::string* bytes, DWORD* error = nullptr);

// Reads a file the unit keeps for itself (a state block, the registry
// store), whole. check (when given) judges the bytes: null when they can be
// used, else the reason. False when the file is missing (nothing said) or
// cannot be used: then one debug line names the file and the reason, and
// the file is moved aside to "<name>.bad" (replacing an older one), so that
// the next save can take its place and the start goes on with the
// caller's defaults.
using KeptFileCheck = std::function<const char*(std::string_view bytes)>;
bool ReadKeptFile(const std::string& hostPath, std::size_t maxBytes, std::string* bytes,
                  const KeptFileCheck& check = nullptr);

// Configuration files (config/serial.conf, config/programs.conf) are read
// line by line within these bounds, whatever they hold.
inline constexpr std::size_t kMaxConfigLineBytes = 4096;
inline constexpr std::size_t kMaxConfigFileBytes = 1024 * 1024;

// Calls take(number, line) for each line of a configuration file, numbered
// from 1 (lines end at '\n' or the end of the file; a '\r' before '\n' is
// dropped); take returns false to stop. A line longer than
// kMaxConfigLineBytes is skipped, and reading stops after
// kMaxConfigFileBytes, each with one debug line naming the file: memory
// stays within the line limit. False when the file cannot be opened (see
// OpenRegularFile; a missing file says nothing, anything else one line).
bool ReadConfigLines(const std::string& hostPath, const std::function<bool(int number, std::string_view line)>& take);

// The writer of every kept file (see above). Makes a missing folder (and
// syncs its parent). Returns ERROR_SUCCESS, or the error with the old file
// untouched and no temporary file left: ERROR_DISK_FULL,
// ERROR_WRITE_PROTECT, ERROR_ACCESS_DENIED (also for a folder in the file's
// place), ERROR_WRITE_FAULT when a sync fails.
DWORD KeepHostFile(const std::string& hostPath, std::string_view bytes);

// Copies a host file to another place whole: under a temporary name beside
// the target ("<name>.part"), renamed over it once complete, so that a reader
// never sees a partial copy. False (and no temporary left) on failure.
bool CopyHostFile(const std::string& from, const std::string& to);

// The one fsync of the platform: true when the file's (or folder's) data and
// names are on the medium.
bool SyncDescriptor(int fd);
// Syncs a folder: its names (new, renamed, removed entries) reach the
// medium.
bool SyncHostFolder(const std::string& folder);

} // namespace platform
