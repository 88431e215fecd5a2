// The free space a test gives a drive: GetDiskFreeSpaceExW (File.h) answers
// it for the folder and everything below it in place of the file system's
// (a drive nearly full, which the host's disk cannot be made to be).
#pragma once

#include "platform/base/Types.h"

namespace platform {

// The folder must exist; FALSE with its error otherwise.
BOOL SetFreeSpace(LPCWSTR unitFolder, ULONGLONG freeBytes);
// Gives every folder the file system's own free space again.
void ClearFreeSpace();

} // namespace platform
