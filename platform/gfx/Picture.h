// Pictures in memory: the decoders for BMP, JPEG, PNG and GIF files, the
// pixel operations on decoded pictures (scale, flip, rotate, RGB565) and the
// JPEG encoder. Nothing here touches GDI; platform/gfx/Imaging.h builds the
// Imaging objects and DIB sections on top of it.
//
// Every decoder works on a byte range it is given and never reads past it.
// A truncated file, a header that lies (dimensions, offsets, palette sizes)
// or a picture above the size limit fails with a PictureStatus; the codec
// libraries' fatal errors come back through longjmp, never exit.
#pragma once

#include "platform/base/Types.h"
#include "platform/gfx/Color.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class PictureStatus {
    Ok,
    NotFound,    // the file cannot be opened or read
    Unsupported, // not a format we know, or a variant we do not decode
    Corrupt,     // truncated, inconsistent or lying data
    TooLarge,    // above kMaxPictureSide, kMaxPicturePixels or the decode's memory
    NoMemory,
};

enum class PictureFormat {
    Unknown,
    Bmp,
    Jpeg,
    Png,
    Gif,
};

inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

// Allocates pixel words without setting them: resize() leaves them as they
// are, so that a decoder writing every pixel touches each page once.
template <class T> struct UnsetAllocator : std::allocator<T> {
    UnsetAllocator() = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(static_cast<A&&>(args)...);
    }
};

using PixelWords = std::vector<std::uint32_t, UnsetAllocator<std::uint32_t>>;
// A file's bytes, and a picture's RGB565 words: written whole by whoever
// sizes them.
using FileBytes = std::vector<BYTE, UnsetAllocator<BYTE>>;
using Rgb565Words = std::vector<WORD, UnsetAllocator<WORD>>;

// A decoded picture: rows top to bottom, one 0xAARRGGBB word per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false; // some pixel may be less than opaque
    PixelWords pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    std::uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    std::uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    // Allocates width x height pixels set to `fill`; false (and an empty
    // picture) when the size is outside the limits or memory runs out.
    bool Allocate(int w, int h, std::uint32_t fill = 0xFF000000u);
    // The same for a caller that writes every pixel itself: the pixels are
    // left unset, and storage the picture already has is reused.
    bool AllocateUnset(int w, int h);
};

// What a file holds, read from its header alone.
struct PictureInfo {
    PictureFormat format = PictureFormat::Unknown;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};

// Memory one decode may take by default: its picture, and what the codec
// library keeps while it works. The whole program aims at 64 MB resident.
inline constexpr std::size_t kMaxDecodeBytes = 32u * 1024 * 1024;

struct DecodeOptions {
    bool headerOnly = false; // fill PictureInfo only; the picture stays empty
    // Smallest size the caller needs. A JPEG decodes at the smallest of 1/8,
    // 2/8 ... 7/8 of its size that still covers it (its inverse DCT scales);
    // other formats decode whole.
    int minWidth = 0;
    int minHeight = 0;
    // A full decode whose picture (or the codec's own buffers) would take
    // more fails with TooLarge before anything is allocated. A file whose
    // data is too short to hold the pixels it claims fails with Corrupt,
    // also before allocating.
    std::size_t maxBytes = kMaxDecodeBytes;
};

PictureFormat SniffPictureFormat(const BYTE* data, size_t size);

// Decodes any of the four formats (by content, not by name).
PictureStatus DecodePicture(const BYTE* data, size_t size, const DecodeOptions& options, PictureInfo& info,
                            Picture& picture);
PictureStatus DecodeBmp(const BYTE* data, size_t size, const DecodeOptions& options, PictureInfo& info,
                        Picture& picture);
// A BMP straight into 24-bit B, G, R rows, top row first, each row
// (width * 3 + 3) & ~3 bytes on from the last: a 24-bit DIB section's
// layout. `target(width, height)` gives the first row, or null to refuse
// (NoMemory). An uncompressed 24-bit file's rows are copied as they are.
// The RGB565 form (alpha dropped, rows top down) of an opaque 24-bit BMP
// of width x height, made straight from the file's rows without a decode:
// the same bits as the 565 form of DecodeBmp's picture. False, out empty,
// for any other picture, a damaged one, or when memory runs out.
bool DecodeBgr24BmpTo565(const BYTE* data, size_t size, int width, int height, Rgb565Words& out);
// Reads into `to` at most `size` bytes of a file from `offset` on; the count
// read, short only at the file's end or when the file cannot be read.
using FileBytesAt = std::function<std::size_t(BYTE* to, std::size_t size, std::uint64_t offset)>;
// The strips ReadBgr24BmpTo565 reads: every row of a picture the decoders
// take fits one.
inline constexpr std::size_t kBmpStripBytes = 64 * 1024;
static_assert(kBmpStripBytes >= 3 * static_cast<std::size_t>(kMaxPictureSide));
// The words DecodeBgr24BmpTo565 makes of a file of fileSize bytes, made
// without the file in memory: its headers and rows are read through readAt
// in strips of stripBytes into one buffer of that size. False, out empty,
// where DecodeBgr24BmpTo565 fails, for headers longer than a strip, for a
// file that reads shorter than fileSize, or when memory runs out.
bool ReadBgr24BmpTo565(const FileBytesAt& readAt, std::uint64_t fileSize, int width, int height, Rgb565Words& out,
                       std::size_t stripBytes = kBmpStripBytes);
// The same of a file of the unit, as it is now.
bool ReadBgr24BmpFileTo565(LPCWSTR unitPath, int width, int height, Rgb565Words& out);
// The same into rows of RGB565 words that are there already: picture row y
// at first + y * step. A file that fails after its headers leaves the rows
// it read.
bool ReadBgr24BmpFileTo565(LPCWSTR unitPath, int width, int height, WORD* first, std::ptrdiff_t step);
// What DecodeBmp with headerOnly gives for a file of fileSize bytes, from
// its first headSize bytes: Corrupt also when its headers and palette do not
// lie within them.
PictureStatus DecodeBmpHead(const BYTE* head, size_t headSize, std::uint64_t fileSize, PictureInfo& info);

PictureStatus DecodeBmpToBgr24(const BYTE* data, size_t size, const std::function<BYTE*(int, int)>& target);
// The size of the picture DecodeBmpToBgr24 would give for a file of
// fileSize bytes, from its first headSize bytes (its headers and palette):
// the layout is checked as a decode checks it, the rows are not read.
PictureStatus ProbeBmp(const BYTE* head, size_t headSize, std::uint64_t fileSize, int& width, int& height);
PictureStatus DecodeJpeg(const BYTE* data, size_t size, const DecodeOptions& options, PictureInfo& info,
                         Picture& picture);
PictureStatus DecodePng(const BYTE* data, size_t size, const DecodeOptions& options, PictureInfo& info,
                        Picture& picture);
PictureStatus DecodeGif(const BYTE* data, size_t size, const DecodeOptions& options, PictureInfo& info,
                        Picture& picture);

// Reads a whole file of the unit (at most 256 MiB) into `bytes`.
PictureStatus ReadPictureFile(LPCWSTR unitPath, std::vector<BYTE>& bytes);
PictureStatus ReadPictureFile(LPCWSTR unitPath, FileBytes& bytes);
// The same, except that of a BMP file longer than headLimit bytes only the
// first headLimit are read (its headers: its pixels can be read when they
// are first used). fileSize receives the file's length: bytes holds less
// only for such a BMP.
PictureStatus ReadPictureFileOrBmpHead(LPCWSTR unitPath, std::size_t headLimit, FileBytes& bytes,
                                       std::uint64_t& fileSize);
// Reads the first bytes of a file of the unit into `head` (as many as it
// holds, fewer when the file is shorter): their count in headSize, and the
// file's length.
PictureStatus ReadPictureHead(LPCWSTR unitPath, std::span<BYTE> head, std::size_t& headSize, std::uint64_t& fileSize);

// Pixel operations. Each answers false only when memory runs out or a size
// is invalid, leaving `out` empty.
// Resize to w x h: an area average where a side shrinks, bilinear where it
// grows (nearest when `smooth` is false).
bool ScalePicture(const Picture& source, int width, int height, Picture& out, bool smooth = true);
bool FlipPicture(const Picture& source, bool horizontal, bool vertical, Picture& out);
// Clockwise by 90, 180 or 270 degrees (negative multiples of 90 turn the
// other way); any other angle fails.
bool RotatePicture(const Picture& source, int degrees, Picture& out);
// Size that fits w x h into the box keeping the aspect ratio; a picture that
// already fits keeps its own size. Each side at least 1.
void FitInto(int width, int height, int boxWidth, int boxHeight, int& outWidth, int& outHeight);

// Writes `picture` as a baseline JPEG (quality 1..100).
bool EncodeJpeg(const Picture& picture, int quality, std::vector<BYTE>& out);
// Writes a frame of B,G,R (24 bits) or B,G,R,X (32 bits) rows as a JPEG file
// of the unit; `stride` is the distance between rows in bytes (negative for
// bottom-up rows when `pixels` points at the top row). The last error is
// set on failure.
bool EncodeJpegFile(LPCWSTR unitPath, const BYTE* pixels, int width, int height, int stride, int bitsPerPixel,
                    int quality);

} // namespace platform
