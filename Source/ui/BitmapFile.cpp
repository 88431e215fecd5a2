/*
 * Turns a DIB section into the bytes of a bottom-up BMP file and writes them to disk.
 * EncodeBitmapFile reads the section's description and sizes one zero-filled buffer for both
 * headers and the padded rows. It fills the header fields it needs and copies each row through
 * CopyRow, which rewrites 16-bit pixels. WriteBitmapFile encodes first, writes the buffer in one
 * call, flushes and closes, then checks the file through ReadsBack.
 */
#include "Source/ui/BitmapFile.h"

#include "platform/base/Debug.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <cstring>
#include <new>

namespace {

constexpr WORD kTopBit = 0x8000;

void BitmapFilePut(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 5-6-5 pixel as 5-5-5: green loses its lowest bit.
WORD To555(WORD pixel)
{
    const WORD red = static_cast<WORD>(pixel >> 11);
    // Green occupies bits 5 to 10, so shifting by 6 drops its lowest bit; for 0xFFFF, red, green
    // and blue are each 31, giving 0x7FFF.
    const WORD green = static_cast<WORD>((pixel >> 6) & 0x1F);
    const WORD blue = static_cast<WORD>(pixel & 0x1F);
    return static_cast<WORD>(red << 10 | green << 5 | blue);
}

void CopyRow(const BYTE* in, std::uint8_t* out, int width, int bytesPerPixel, bool is565)
{
    // 24- and 32-bit rows are copied as they are; only 16-bit pixels are read little-endian and
    // rewritten.
    if (bytesPerPixel != 2) {
        std::memcpy(out, in, static_cast<std::size_t>(width) * bytesPerPixel);
        return;
    }
    for (int x = 0; x < width; ++x) {
        WORD pixel = static_cast<WORD>(in[2 * x] | in[2 * x + 1] << 8);
        // A 16-bit section that is not bitfield-coded is taken as 5-5-5 already, so only its top
        // bit is cleared.
        pixel = is565 ? To555(pixel) : static_cast<WORD>(pixel & ~kTopBit);
        out[2 * x] = static_cast<std::uint8_t>(pixel);
        out[2 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
    }
}

// The file holds exactly the bytes.
bool ReadsBack(LPCWSTR path, const std::vector<std::uint8_t>& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    std::vector<std::uint8_t> back;
    bool same = high == 0 && size == bytes.size();
    if (same) {
        back.resize(size);
        DWORD read = 0;
        same = ReadFile(file, back.data(), size, &read, nullptr) && read == size && back == bytes;
    }
    CloseHandle(file);
    return same;
}

} // namespace

bool EncodeBitmapFile(HBITMAP bitmap, std::vector<std::uint8_t>& file)
{
    file.clear();
    DIBSECTION dib{};
    // A device-dependent bitmap fills only the smaller BITMAP part, so the size check and the null
    // pixel pointer both refuse it.
    if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != static_cast<int>(sizeof dib) || !dib.dsBm.bmBits) {
        NKDbgPrintfW(u"%s this Hbitmap is DFB format, Coverting! \r\n", kBitmapFileLog);
        return false;
    }
    const int bytesPerPixel = dib.dsBm.bmBitsPixel / 8;
    if (dib.dsBm.bmBitsPixel != 16 && dib.dsBm.bmBitsPixel != 24 && dib.dsBm.bmBitsPixel != 32) {
        NKDbgPrintfW(u"%s Unsupport Input Source image\r\n", kBitmapFileLog);
        return false;
    }
    const int width = dib.dsBm.bmWidth;
    const int height = dib.dsBm.bmHeight < 0 ? -dib.dsBm.bmHeight : dib.dsBm.bmHeight;
    // Row order comes from the section's own header: a negative biHeight means the first row in
    // memory is the top one.
    const bool topDown = dib.dsBmih.biHeight < 0;
    const bool is565 = bytesPerPixel == 2 && dib.dsBmih.biCompression == BI_BITFIELDS;
    // Rows are padded to a multiple of four bytes: three 24-bit pixels take 12 bytes, three 16-bit
    // ones take 6, rounded up to 8.
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~std::size_t{3};
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(height);
    const std::size_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    try {
        // The zero fill matters: compression, image size, colour counts and row padding are never
        // written and must stay zero.
        file.assign(offset + pixelBytes, 0);
    } catch (const std::bad_alloc&) {
        NKDbgPrintfW(u"%s Fail to alloc memory \r\n", kBitmapFileLog);
        return false;
    }
    file[0] = 'B';
    file[1] = 'M';
    BitmapFilePut(file, 2, static_cast<std::uint32_t>(file.size()), 4);
    BitmapFilePut(file, 10, static_cast<std::uint32_t>(offset), 4);
    BitmapFilePut(file, 14, kBitmapInfoHeaderSize, 4);
    BitmapFilePut(file, 18, static_cast<std::uint32_t>(width), 4);
    // The height is written positive, which makes the file bottom-up whatever the section's order.
    BitmapFilePut(file, 22, static_cast<std::uint32_t>(height), 4);
    BitmapFilePut(file, 26, 1, 2);
    BitmapFilePut(file, 28, static_cast<std::uint32_t>(bytesPerPixel * 8), 2);
    BitmapFilePut(file, 38, kBitmapPixelsPerMetre, 4);
    BitmapFilePut(file, 42, kBitmapPixelsPerMetre, 4);
    const BYTE* bits = static_cast<const BYTE*>(dib.dsBm.bmBits);
    for (int row = 0; row < height; ++row) {
        // The file's first row is the picture's bottom one.
        const int source = topDown ? height - 1 - row : row;
        // The source advances by the section's bmWidthBytes, the destination by the computed
        // stride.
        CopyRow(bits + static_cast<std::ptrdiff_t>(source) * dib.dsBm.bmWidthBytes,
                file.data() + offset + stride * static_cast<std::size_t>(row), width, bytesPerPixel, is565);
    }
    return true;
}

BOOL WriteBitmapFile(HBITMAP bitmap, LPCWSTR path)
{
    std::vector<std::uint8_t> bytes;
    if (!EncodeBitmapFile(bitmap, bytes))
        return FALSE;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(u"%s Unable open File \r\n", kBitmapFileLog);
        return FALSE;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size() && FlushFileBuffers(file);
    // The handle is closed even when writing failed, and a failed close also fails the write.
    ok = CloseHandle(file) && ok;
    // The file is read back and compared byte for byte; a mismatch reports failure but leaves the
    // file on disk.
    if (!ok || !ReadsBack(path, bytes)) {
        NKDbgPrintfW(u"%s Unable to write File \r\n", kBitmapFileLog);
        return FALSE;
    }
    return TRUE;
}
