// The level meter of the audio processor driver "ASP1:". A written frame
// selects the band the meter follows: the select header, then seven 32-bit
// big-endian gains, the followed band's 1.0 (1.23 fixed point) and the others
// 0. A read starts with the read header in the buffer; the driver puts the
// 32-bit big-endian level word after it and answers the word's size.
#pragma once

#include "platform/base/Types.h"

inline constexpr BYTE kMeterSelectHeader[3] = {0x00, 0x01, 0x5F};
inline constexpr BYTE kMeterReadHeader[3] = {0x01, 0x01, 0x66};
inline constexpr DWORD kMeterHeaderSize = 3;
inline constexpr DWORD kMeterBands = 7;
inline constexpr DWORD kMeterWordSize = 4;
inline constexpr DWORD kMeterSelectSize = kMeterHeaderSize + kMeterBands * kMeterWordSize; // 31
inline constexpr DWORD kMeterReadSize = kMeterHeaderSize + kMeterWordSize;                 // 7
// 1.0 in 1.23 fixed point: the gain of the followed band, and the level word of 0 dB.
inline constexpr DWORD kMeterUnity = 0x00800000;
