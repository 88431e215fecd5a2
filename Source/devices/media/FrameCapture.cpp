/*
 * Grabs the graph's current frame into a buffer of the given capacity, then hands it to the bitmap
 * or the JPEG writer.
 */
#include "Source/devices/media/FrameCapture.h"

#include "Source/devices/media/FrameBitmap.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <memory>
#include <new>

int CaptureFrame(const IxDSObject& graph, LPCWSTR file, IxCaptureFormat format, std::size_t capacity)
{
    // The allocation does not throw, so running short of memory answers IXFRAME_FAILED.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[capacity]);
    if (!buffer) {
        NKDbgPrintfW(u"!!! warning [IxDSTCC] Capture() : failed to alloc buffer, file=[%s], at [%ld]\r\n", file,
                     GetTickCount());
        return IXFRAME_FAILED;
    }
    int width = 0, height = 0;
    const int grabbed = graph.GrabFrame(buffer.get(), capacity, &width, &height);
    // The grab's own error code is passed up unchanged.
    if (grabbed != IXDS_OK)
        return grabbed;
    return format == IxCaptureFormat::Jpeg ? WriteJpegFromYUV420(file, buffer.get(), width, height)
                                           : WriteBmpFromYUV420(file, buffer.get(), width, height);
}
