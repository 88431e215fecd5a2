// The steps of the kept-file writer that the platform's own writers shape
// (the registry's injected faults, the unit-path writer's attributes and
// share check), and the hook through which a test's power-cut disk watches
// every sync.
#pragma once

#include "platform/base/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Faults of a save, for tests of power cuts: the temporary file is left
// half written, or fully written and synced but never renamed. The save
// then fails with ERROR_GEN_FAILURE.
enum class KeepFault { None, HalfWritten, BeforeRename };

struct KeepSteps {
    // Called with the temporary file written, before its sync; an error
    // ends the save.
    std::function<DWORD(int fd)> prepare;
    // Puts the temporary file in the file's place; null: rename(2). Returns
    // the error (the temporary file is removed after a failure).
    std::function<DWORD(const std::string& temp, const std::string& path)> replace;
    KeepFault fault = KeepFault::None;
};

DWORD KeepHostFile(const std::string& hostPath, std::string_view bytes, const KeepSteps& steps);

// The errors of the writer for an errno.
DWORD KeepErrorOf(int error);

// What a test puts between the platform and the medium (PowerCut.h).
class DiskHook {
public:
    virtual ~DiskHook() = default;
    // Instead of fsync(fd): true when the data is (said to be) on the medium.
    virtual bool Sync(int fd) = 0;
    // The bytes the medium holds for the open file, for a read that
    // bypasses the cache; nothing when the file is not watched.
    virtual std::optional<std::string> MediumContent(int fd) = 0;
};

// Installs (or, with null, removes) the hook; one at a time.
void SetDiskHook(DiskHook* hook);

// The bytes a read from the medium finds for the open file: the hook's,
// else nothing (the caller reads the file itself, its clean cached pages
// dropped first).
std::optional<std::string> MediumContent(int fd);

} // namespace platform
