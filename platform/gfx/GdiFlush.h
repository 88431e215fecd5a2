// The end of a thread's batch of drawing on window DCs: what they drew so
// far goes to the display at once, not only at their release.
#pragma once

#include "platform/base/Types.h"

// Presents what the calling thread's window DCs have drawn since they were
// made or last flushed; their release then presents only what comes after.
BOOL GdiFlush();
