// What the picture readers share: the opening of a file, and the buffers
// they fill.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

// Opens a file of the unit for reading: never blocking on what is not a
// file. -1 when it cannot be opened; size receives its length.
int OpenPictureFile(LPCWSTR unitPath, std::uint64_t& size);

// Sizes a buffer that is about to be written whole to n elements, its
// fresh pages made in one call where the kernel can (rather than one fault
// for each page as the zero fill and then the writer touch them).
template <class Buffer> void SizeForWriting(Buffer& buffer, std::size_t n)
{
    constexpr std::size_t kPrefaultFrom = 256 * 1024;
    buffer.reserve(n);
    const std::size_t bytes = n * sizeof(typename Buffer::value_type);
    if (bytes >= kPrefaultFrom) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
        const std::uintptr_t first = (start + page - 1) / page * page, last = (start + bytes) / page * page;
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE); // a hint only
    }
    buffer.resize(n);
}

} // namespace platform
