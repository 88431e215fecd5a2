/*
 * Converts a planar YUV 4:2:0 frame to 32-bit pixels of B, G, R and an unused byte. It writes them
 * either as a bitmap whose headers are built here, with rows stored bottom-up, or top-down through
 * the platform's JPEG encoder. Both writers answer IXFRAME_OK or IXFRAME_FAILED, and each deletes
 * the file it made once a later step fails.
 */
#include "Source/devices/media/FrameBitmap.h"

#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Picture.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <algorithm>
#include <vector>

namespace {

// The info header is 40 bytes, so with kBmpHeaderBytes of 54 the file header is the other 14.
constexpr DWORD kInfoHeaderBytes = 40;
constexpr WORD kBitsPerPixel = 32;
constexpr int kBytesPerPixel = 4;

// Bitmap fields are little-endian: the low byte is written first, and a 32-bit value is written as
// its low half, then its high half.
void FrameBitmapPut16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void FrameBitmapPut32(std::uint8_t* p, std::uint32_t v)
{
    FrameBitmapPut16(p, v);
    FrameBitmapPut16(p + 2, v >> 16);
}

std::uint8_t Clamp(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// A short write counts as failure.
bool WriteAll(HANDLE file, const std::uint8_t* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// Closes and deletes the half-written file, logs why, answers the failure.
int Abandon(HANDLE file, LPCWSTR path, LPCWSTR message)
{
    CloseHandle(file);
    DeleteFileW(path);
    NKDbgPrintfW(message, path, GetTickCount());
    return IXFRAME_FAILED;
}

} // namespace

// The offsets are folded into the constants: Y 16, U 128, V 128 gives 128 >> 8 = 0 for each of
// blue, green and red, a black pixel, and any result beyond a byte is clamped.
void YuvToBgrx(int y, int u, int v, std::uint8_t* out)
{
    out[0] = Clamp((298 * y + 516 * u - 70688) >> 8);
    out[1] = Clamp((298 * y - 100 * u - 208 * v + 34784) >> 8);
    out[2] = Clamp((298 * y + 409 * v - 56992) >> 8);
    out[3] = 0;
}

namespace {

// Each U and V sample serves a 2 x 2 block of pixels: with width 4, pixel (row 3, column 1) reads
// chroma index 1 * 2 + 0 = 2. Bottom-up, source row r lands at output row height - 1 - r.
void ConvertRows(const std::uint8_t* frame, int width, int height, std::uint8_t* out, bool bottomUp)
{
    const std::uint8_t* yPlane = frame;
    const std::uint8_t* uPlane = frame + static_cast<std::size_t>(width) * height;
    const std::uint8_t* vPlane = uPlane + static_cast<std::size_t>(width / 2) * (height / 2);
    for (int r = 0; r < height; ++r) {
        const int target = bottomUp ? height - 1 - r : r;
        std::uint8_t* row = out + static_cast<std::size_t>(target) * width * kBytesPerPixel;
        for (int x = 0; x < width; ++x) {
            const std::size_t c = static_cast<std::size_t>(r / 2) * (width / 2) + x / 2;
            YuvToBgrx(yPlane[static_cast<std::size_t>(r) * width + x], uPlane[c], vPlane[c], row + x * kBytesPerPixel);
        }
    }
}

} // namespace

void Yuv420ToBgrxBottomUp(const std::uint8_t* frame, int width, int height, std::uint8_t* out)
{
    ConvertRows(frame, width, height, out, true);
}

void Yuv420ToBgrxTopDown(const std::uint8_t* frame, int width, int height, std::uint8_t* out)
{
    ConvertRows(frame, width, height, out, false);
}

// The headers give the file size at byte 2 and the pixel offset 54 at byte 10, then width, a
// positive height (rows bottom-up), one plane, 32 bits and the image size, with compression left
// 0. A 2 x 2 frame gives 16 image bytes and a 70-byte file. Four bytes a pixel keep every row a
// multiple of four, so no padding is written.
int WriteBmpFromYUV420(LPCWSTR path, const std::uint8_t* frame, int width, int height)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(u"!!! warning [IxDSTCC] WriteBmpFromYUV420() : failed to open file, file=[%s], at [%ld]\r\n", path,
                     GetTickCount());
        return IXFRAME_FAILED;
    }
    const DWORD imageBytes = static_cast<DWORD>(width) * kBytesPerPixel * static_cast<DWORD>(height);
    std::uint8_t fileHeader[kBmpHeaderBytes - kInfoHeaderBytes] = {'B', 'M'};
    FrameBitmapPut32(fileHeader + 2, kBmpHeaderBytes + imageBytes);
    FrameBitmapPut32(fileHeader + 10, kBmpHeaderBytes);
    std::uint8_t info[kInfoHeaderBytes] = {};
    FrameBitmapPut32(info, kInfoHeaderBytes);
    FrameBitmapPut32(info + 4, static_cast<std::uint32_t>(width));
    FrameBitmapPut32(info + 8, static_cast<std::uint32_t>(height));
    FrameBitmapPut16(info + 12, 1);
    FrameBitmapPut16(info + 14, kBitsPerPixel);
    FrameBitmapPut32(info + 20, imageBytes);
    if (!WriteAll(file, fileHeader, sizeof fileHeader))
        return Abandon(file, path,
                       u"!!! warning [IxDSTCC] WriteBmpFromYUV420() : failed to write Header, file=[%s], at [%ld]\r\n");
    if (!WriteAll(file, info, sizeof info))
        return Abandon(
            file, path,
            u"!!! warning [IxDSTCC] WriteBmpFromYUV420() : failed to write Bitmap Header, file=[%s], at [%ld]\r\n");
    // The whole image is converted in memory and written in one call.
    std::vector<std::uint8_t> body(imageBytes);
    Yuv420ToBgrxBottomUp(frame, width, height, body.data());
    if (!WriteAll(file, body.data(), imageBytes))
        return Abandon(
            file, path,
            u"!!! warning [IxDSTCC] WriteBmpFromYUV420() : failed to write Bitmap Body, file=[%s], at [%ld]\r\n");
    CloseHandle(file);
    return IXFRAME_OK;
}

int WriteJpegFromYUV420(LPCWSTR path, const std::uint8_t* frame, int width, int height)
{
    // The file is made first, so that a folder that cannot take it is told
    // apart from a failed encoding.
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(u"!!! warning [XxDSMMedia] WriteBmpFromYUV420() : failed to open file, file=[%s], at [%ld]\r\n",
                     path, GetTickCount());
        return IXFRAME_FAILED;
    }
    // The handle is closed before encoding, and the encoder writes the file by its path.
    CloseHandle(file);
    const int stride = width * kBytesPerPixel;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    Yuv420ToBgrxTopDown(frame, width, height, pixels.data());
    // A failed encoding removes the empty file made above.
    if (!platform::EncodeJpegFile(path, pixels.data(), width, height, stride, kBitsPerPixel, kCaptureJpegQuality)) {
        DeleteFileW(path);
        NKDbgPrintfW(u"!!! warning [IxDSTCC] Capture() : failed to CreateImageEncoderToFile at [%ld]\r\n",
                     GetTickCount());
        return IXFRAME_FAILED;
    }
    return IXFRAME_OK;
}
