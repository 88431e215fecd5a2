#include "platform/gfx/MemorySettle.h"

#include "platform/base/PageBuffer.h"
#include "platform/gfx/PictureBudgetInternal.h"

#include <malloc.h>

namespace platform {

namespace {
// Below this much free memory in the heap a trim would give back little:
// the walk over the free blocks is not worth it.
constexpr std::size_t kHeapTrimFrom = 512 * 1024;
} // namespace

SettledMemory SettleMemory()
{
    SettledMemory settled;
    settled.pictureBytes = PictureBudget::Get().Trim();
    settled.keptBytes = PageBuffer::GiveBackFreeKeptPages();
    if (mallinfo2().fordblks >= kHeapTrimFrom)
        settled.heapTrimmed = malloc_trim(0) != 0;
    return settled;
}

} // namespace platform
