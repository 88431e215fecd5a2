// Capture of the frame a player shows: grabbed into a buffer sized for the
// largest video the unit plays (1280 x 720, which plays while the
// navigation program runs or the second zone is in use), then written as a
// 32-bit bitmap or a JPEG picture. A larger frame is refused whole, never
// written past the buffer.
#pragma once

#include "Source/devices/media/IxDSObject.h"
#include "platform/base/Types.h"

#include <cstddef>

inline constexpr int kCaptureMaxWidth = 1280;
inline constexpr int kCaptureMaxHeight = 720;
// One planar YUV 4:2:0 frame of the largest size.
inline constexpr std::size_t kCaptureBufferBytes = static_cast<std::size_t>(kCaptureMaxWidth) * kCaptureMaxHeight
    + 2 * static_cast<std::size_t>(kCaptureMaxWidth / 2) * (kCaptureMaxHeight / 2);

enum class IxCaptureFormat { Bitmap, Jpeg };

// IXFRAME_OK; IXFRAME_FAILED when the buffer or the file cannot be made;
// IXDS_ENGINEFAILED when no frame fits the buffer; IXDS_NOGRAPH without an
// engine. The capacity is the buffer's size (tests give smaller ones).
int CaptureFrame(const IxDSObject& graph, LPCWSTR file, IxCaptureFormat format,
                 std::size_t capacity = kCaptureBufferBytes);
