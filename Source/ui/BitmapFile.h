// Writing a DIB section as an uncompressed BMP file: the user background
// the photo screen makes from the picture shown.
//
// The file is the usual bottom-up BMP (a 14-byte file header, a 40-byte
// information header, the pixel rows from the picture's bottom row up,
// each row padded to four bytes; a 800-pixel-wide picture has no padding).
// 16-bit sections are written as 5-5-5 pixels (a 5-6-5 section is
// converted, so the top bit of every pixel is clear), 24- and 32-bit ones
// as the B, G, R(, X) bytes they hold, which is the file's own order.
#pragma once

#include "platform/base/Types.h"
#include "platform/gfx/Gdi.h"

#include <cstdint>
#include <vector>

// The log name of the writer.
inline constexpr WCHAR kBitmapFileLog[] = u"[CPhotoView]";
inline constexpr DWORD kBitmapFileHeaderSize = 14;
inline constexpr DWORD kBitmapInfoHeaderSize = 40;
inline constexpr LONG kBitmapPixelsPerMetre = 3779;

// The whole file of the bitmap (headers and pixels); false, logged, for a
// bitmap without pixel memory or of another depth than 16, 24 or 32 bits.
bool EncodeBitmapFile(HBITMAP bitmap, std::vector<std::uint8_t>& file);
// Writes the file at the unit path and reads it back; FALSE, logged, when
// the bitmap cannot be encoded or the file does not read back the same.
BOOL WriteBitmapFile(HBITMAP bitmap, LPCWSTR path);
