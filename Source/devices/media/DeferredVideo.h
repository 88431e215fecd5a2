// The movie player's video placement that waits for the kernel (see
// XxDSMMedia): whether one waits, and running it, which places it and
// clears the record. User-interface thread only.
#pragma once

#include "platform/base/Types.h"

namespace devices {

BOOL HasDeferredVideo();
void RunDeferredVideo();

} // namespace devices
