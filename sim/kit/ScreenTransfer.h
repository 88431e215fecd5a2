// The screen travels to the board console as PNG bytes: the console, not
// the unit, writes the file it is asked for, so a console request never
// makes the unit write a path of the caller's choosing. The control
// socket's lines are bounded, so the picture comes in parts: the console
// asks for the part at offset 0 (the board then takes a new picture and
// keeps it under a number), and for the following offsets of that number.
// Each answer is "OK\n" NUMBER " " TOTAL " " BASE64-OF-THE-PART.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Raw bytes per part (its base64 text fits a reply line with room).
inline constexpr std::size_t kScreenshotPartBytes = 24 * 1024;

// The screen as shown, as an 8-bit RGB PNG; empty when it cannot be made.
std::vector<std::uint8_t> ScreenPng();

std::string ToBase64(const std::uint8_t* data, std::size_t size);
// False on anything but well-formed base64 (padded, no stray bits).
bool FromBase64(std::string_view text, std::vector<std::uint8_t>* bytes);

} // namespace sim
