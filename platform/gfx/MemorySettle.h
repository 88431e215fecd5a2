// What the unit gives back to the system once a change of screen has
// settled: the screens that went no longer need their decoded pictures, and
// what they freed on the C heap lies between blocks still in use, where the
// allocator keeps it (only the heap's top goes back at a free).
#pragma once

#include <cstddef>

namespace platform {

struct SettledMemory {
    std::size_t pictureBytes = 0; // decoded pixels given back
    std::size_t keptBytes = 0;    // pages freed pictures' RGB565 forms left
    bool heapTrimmed = false;     // free pages of the C heap given back
};

// Gives back the decoded pictures over their budget that nobody holds any
// more (the shown screen's, used last, stay), the pages their RGB565 forms
// left for the next ones (PageBuffer::Pages::Kept), then the free pages of the C
// heap when it holds enough free memory to be worth the walk over its free
// blocks (about a millisecond): it can run after every change of screen.
SettledMemory SettleMemory();

} // namespace platform
