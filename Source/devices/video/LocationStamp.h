// The GPS stamp of a capture: when the navigation program reports where the
// car is, the last captured JPEG gets an Exif block with the position in
// front of its picture, so that the navigation program can place the photo
// on its map.
//
// The block (180 bytes) is a whole APP1 segment right after the start of
// image: "Exif" and a little-endian TIFF part (offsets counted from byte
// 12) with IFD0 {Make "TELECHIPS", Model "TELECHIPS TCCXXX", the GPS IFD
// pointer} and the GPS IFD {GPSLatitude, GPSLongitude}, each three
// rationals (degrees, minutes, seconds over 1). The capture's own APP1
// gives way to it; the rest of the capture (from its first segment after
// the APP1) follows unchanged.
//
// A position value is degrees x 1,000,000 + minutes x 10,000, the minutes'
// four decimals as the last four digits.
#pragma once

#include "platform/base/Types.h"

#include <array>
#include <cstddef>

namespace devices {

inline constexpr std::size_t kLocationBlockBytes = 180;
// Where the latitude's and the longitude's rationals stand in the block.
inline constexpr std::size_t kLocationLatitudeAt = 132;
inline constexpr std::size_t kLocationLongitudeAt = 156;

struct XxDegrees {
    DWORD degrees = 0;
    DWORD minutes = 0;
    DWORD seconds = 0;
};

// Whole seconds, rounded up when their fraction is above 0.45; 60 seconds
// carry into the minutes, 60 minutes into the degrees.
XxDegrees ToDegrees(DWORD value);

using XxLocationBlock = std::array<BYTE, kLocationBlockBytes>;
XxLocationBlock BuildLocationBlock(DWORD latitude, DWORD longitude);

// Where the picture of a JPEG starts behind its start of image and its
// APP1 (the first segment after the start of image when there is no APP1),
// from the file's first six bytes and its size; -1 when the head is not a
// JPEG's or the APP1 runs past the end.
long PictureStart(const BYTE* head, std::size_t headBytes, std::size_t fileBytes);

// Results of StampLocation.
enum class StampResult {
    Stamped,
    NotFound,     // the capture file is not there
    OpenFailed,   // the capture or the new file could not be opened
    NotJpeg,      // the capture is not a JPEG the block can go into
    WriteFailed,  // writing the new file failed
    SeekFailed,   // the capture could not be positioned
    ReadFailed,   // reading the capture failed
    ReplaceFailed // the new file could not take the capture's place (or
                  // the folder's names could not be synced: the capture is
                  // then the old or the stamped one)
};

// Writes the stamped picture to "<capture>_", syncs it and lets it take the
// capture's name in one step, then syncs the folder: a power cut leaves
// the old capture or the stamped one. On a failure the capture is
// untouched and the new file removed. Logs each failure.
StampResult StampLocation(LPCWSTR capture, DWORD latitude, DWORD longitude);

} // namespace devices
