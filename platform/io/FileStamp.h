// What tells, without reading it, whether a file is still the one seen
// before: the real entry (device, inode), its size, and its write and status
// change times to the nanosecond. A file written, replaced or copied over
// since (a copy keeps the write time) gets another stamp. One look-up of
// the path, for callers that check a file often (the picture cache).
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

namespace platform {

struct UnitFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t writeNs = 0;
    std::int64_t changeNs = 0;
    bool operator==(const UnitFileStamp&) const = default;
};

// The stamp of the file or folder a unit path names (links followed); false
// (last error set) when the path does not resolve.
bool StampUnitFile(LPCWSTR unitPath, UnitFileStamp& stamp);

} // namespace platform
