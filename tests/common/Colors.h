// The pure colours the tests paint with. A test file takes the ones it uses
// with using-declarations, so that it names the same colours as any other
// file of its program (the programs' files are compiled many to a unit).
#pragma once

#include "platform/gfx/Color.h"

#include <cstdint>

namespace frametest {

inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);

// The same as the screen's RGB565 pixels.
inline constexpr std::uint16_t kRed565 = 0xF800;
inline constexpr std::uint16_t kGreen565 = 0x07E0;
inline constexpr std::uint16_t kBlue565 = 0x001F;

} // namespace frametest
