/*
 * Fills a UnitFileStamp from a single resolution of a unit path. It copies the resolved entry's
 * device, inode and size, and its write and status-change times in nanoseconds; on failure the
 * stamp is left as it was.
 */
#include "platform/io/FileStamp.h"

#include "platform/base/Error.h"
#include "platform/io/FileInternal.h"

#include <ctime>

namespace platform {

namespace {

std::int64_t Nanoseconds(const timespec& time)
{
    // Whole seconds are scaled to nanoseconds before the fraction is added: tv_sec 2 and tv_nsec 5
    // give 2000000005.
    return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec;
}

} // namespace

bool StampUnitFile(LPCWSTR unitPath, UnitFileStamp& stamp)
{
    fileimpl::Resolved r;
    if (const DWORD error = fileimpl::Resolve(unitPath, true, r)) {
        SetLastError(error);
        return false;
    }
    stamp.device = static_cast<std::uint64_t>(r.st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(r.st.st_ino);
    stamp.size = static_cast<std::uint64_t>(r.st.st_size);
    stamp.writeNs = Nanoseconds(r.st.st_mtim);
    stamp.changeNs = Nanoseconds(r.st.st_ctim);
    return true;
}

} // namespace platform
