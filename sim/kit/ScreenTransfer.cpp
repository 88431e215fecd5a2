/*
 * Turns the shown screen into PNG bytes with libpng's simplified write API, and converts bytes to
 * and from base64 text. ScreenPng copies the shown 16-bit pixels, expands each to three 8-bit
 * channels and encodes them in two passes: the first asks for the size and the second writes.
 * FromBase64 accepts only text that ToBase64 would produce for some bytes.
 */
#include "sim/kit/ScreenTransfer.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Screen.h"

#include <png.h>

namespace sim {
namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kDigits: c's position in it, or -1 for any other character, the pad '=' included.
int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::vector<std::uint8_t> ScreenPng()
{
    constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight;
    std::vector<std::uint16_t> shown(static_cast<std::size_t>(kWidth) * kHeight);
    platform::Screen::Get().CopyShown(RECT{0, 0, kWidth, kHeight}, shown.data(), kWidth);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(shown.size() * 3);
    for (std::uint16_t c : shown) {
        const std::uint32_t v = platform::Rgb565ToRgb888(c);
        // The shifts take red from bits 16-23, green from 8-15 and blue from 0-7, the channel
        // order PNG_FORMAT_RGB expects.
        rgb.push_back(static_cast<std::uint8_t>(v >> 16));
        rgb.push_back(static_cast<std::uint8_t>(v >> 8));
        rgb.push_back(static_cast<std::uint8_t>(v));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A null buffer makes libpng only store the needed size in size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr))
        return {};
    png.resize(size);
    return png;
}

std::string ToBase64(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        // Each three bytes become four six-bit digits; a missing byte reads as zero and its digit
        // becomes '='. E.g. the single byte 0x4D gives chunk 0x4D0000, digits 19 and 16, then two
        // pads.
        const std::uint32_t chunk
            = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0) | (i + 2 < size ? data[i + 2] : 0);
        text += kDigits[chunk >> 18 & 63];
        text += kDigits[chunk >> 12 & 63];
        text += i + 1 < size ? kDigits[chunk >> 6 & 63] : '=';
        text += i + 2 < size ? kDigits[chunk & 63] : '=';
    }
    return text;
}

bool FromBase64(std::string_view text, std::vector<std::uint8_t>* bytes)
{
    if (text.size() % 4 != 0)
        return false;
    bytes->clear();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Pads are allowed only in the last group, as "==" or "="; a '=' in the third place
        // followed by a digit in the fourth is refused.
        const int pads = (text[i + 3] == '=') + (text[i + 2] == '=');
        if (pads > 0 && (!last || (pads == 1 && text[i + 2] == '=')))
            return false;
        std::uint32_t chunk = 0;
        for (int k = 0; k < 4 - pads; ++k) {
            const int value = DigitValue(text[i + k]);
            if (value < 0)
                return false;
            chunk |= static_cast<std::uint32_t>(value) << (18 - 6 * k);
        }
        // Bits past the last byte are zero in the one text of the bytes.
        if ((pads == 2 && (chunk & 0xFFFF) != 0) || (pads == 1 && (chunk & 0xFF) != 0))
            return false;
        bytes->push_back(static_cast<std::uint8_t>(chunk >> 16));
        if (pads < 2)
            bytes->push_back(static_cast<std::uint8_t>(chunk >> 8));
        if (pads < 1)
            bytes->push_back(static_cast<std::uint8_t>(chunk));
    }
    return true;
}

} // namespace sim
