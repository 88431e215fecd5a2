// What the kernel frame's creation step hands the framework besides the
// unit's fonts (Source/ui/UnitFonts.h): the indicator and overlay bitmaps
// for the image preloader, and the full-screen pages in their order.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

#include <cstddef>

inline constexpr int kPreloadCount = 69;
// The pixel bytes of pictures no screen shows any more that the bitmap cache
// keeps for the next screen showing them (the volume box's, a PIP page's),
// so that a screen shown again does not load its pictures anew.
inline constexpr std::size_t kKeptPictureBytes = 2 * 1024 * 1024;
inline constexpr int kStartPageCount = 27;
// The application's start tick is taken after this many pages.
inline constexpr int kStartTickAfterPage = 8;

// The view ids of the full-screen pages, in the order they are created.
extern const ViewId g_StartPages[kStartPageCount];

// Replaces the array's contents by the preloaded bitmaps' paths, in order.
BOOL BuildPreloadList(IxStringArray* out);
