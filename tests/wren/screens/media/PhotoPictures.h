// Pictures the photo tests write: small 24-bit BMPs of four coloured
// quarters, so that a turn or a step to another picture shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace phototest {

// A 24-bit BMP of width x height: four coloured quarters (red, green,
// blue, and the picture's own shade) so that a turn shows.
inline void WriteQuarters(const std::filesystem::path& path, int width, int height, std::uint8_t shade)
{
    const int row = (width * 3 + 3) & ~3;
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * height);
    std::vector<std::uint8_t> bytes(size, 0);
    auto put = [&](int at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom up; top = the picture's top.
            const bool top = y >= height / 2;
            const bool left = x < width / 2;
            std::uint8_t r = 0, g = 0, b = 0;
            if (top && left)
                r = 230;
            else if (top)
                g = 200;
            else if (left)
                b = 220;
            else
                r = g = b = shade;
            const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
            bytes[at] = b;
            bytes[at + 1] = g;
            bytes[at + 2] = r;
        }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace phototest
