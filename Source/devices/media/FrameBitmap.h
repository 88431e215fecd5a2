// A captured video frame (planar YUV 4:2:0: the Y plane of width x height
// bytes, then the U and the V plane of (width / 2) x (height / 2) bytes)
// written as a 32-bit bitmap file or a JPEG picture, with the integer video-range
// conversion of ITU-R BT.601.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

// Results of the frame writers.
enum : int {
    IXFRAME_OK = 0,
    IXFRAME_FAILED = 2, // the file could not be made or written (none is left behind)
};

// Size of the bitmap's two headers: the pixels start here.
inline constexpr DWORD kBmpHeaderBytes = 54;

// One pixel: bytes B, G, R and an unused fourth to out.
void YuvToBgrx(int y, int u, int v, std::uint8_t* out);

// The whole frame as 32-bit pixels, rows bottom-up as a bitmap keeps them.
void Yuv420ToBgrxBottomUp(const std::uint8_t* frame, int width, int height, std::uint8_t* out);

// The whole frame as 32-bit pixels, rows top down.
void Yuv420ToBgrxTopDown(const std::uint8_t* frame, int width, int height, std::uint8_t* out);

// Quality of the captured JPEG pictures.
inline constexpr int kCaptureJpegQuality = 90;

int WriteBmpFromYUV420(LPCWSTR file, const std::uint8_t* frame, int width, int height);

// The frame as a baseline JPEG file; a failed encoding leaves no file.
int WriteJpegFromYUV420(LPCWSTR file, const std::uint8_t* frame, int width, int height);
