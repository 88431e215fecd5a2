// How many of the pages of a stretch of memory are in memory now: what a
// buffer costs, for the tests of memory that is made on write or given back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <sys/mman.h>
#include <vector>

namespace testmem {

// at: the start of a page. ~0 when the stretch is not mapped.
inline std::size_t ResidentPages(const void* at, std::size_t bytes)
{
    std::vector<unsigned char> resident((bytes + 4095) / 4096);
    if (mincore(const_cast<void*>(at), bytes, resident.data()) != 0)
        return ~std::size_t{0};
    return static_cast<std::size_t>(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

} // namespace testmem
