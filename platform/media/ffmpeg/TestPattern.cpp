// The test pattern of the written media, in both the program that asks for
// media and the writer's module that draws it.
#include "platform/media/MediaWriter.h"

#include <cstdint>

namespace platform::media {

namespace {

// The levels run from 30 for digit 0 to 30 + 15 × 12 = 210 for digit 15, twelve apart.
constexpr int kLevelBase = 30;
constexpr int kLevelStep = 12;
constexpr int kLevels = 16;
constexpr int kQuadrantBright = 200;

int Level(int digit)
{
    return kLevelBase + digit * kLevelStep;
}

} // namespace

// The top-left quadrant holds the frame as two base-16 digits, red Level(frame % 16) and green
// Level(frame / 16 % 16): frame 37 gives red 90 and green 54, and frame 293 repeats it. The other
// quadrants stay fixed at 200: green, blue and grey.
std::uint32_t TestPatternPixel(int frame, int x, int y, int width, int height)
{
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!right && !bottom)
        return (static_cast<std::uint32_t>(Level(frame % kLevels)) << 16)
            | (static_cast<std::uint32_t>(Level((frame / kLevels) % kLevels)) << 8);
    if (right && !bottom)
        return static_cast<std::uint32_t>(kQuadrantBright) << 8;
    if (!right)
        return static_cast<std::uint32_t>(kQuadrantBright);
    return 0x010101u * kQuadrantBright;
}

// Returns the frame below frames whose top-left red and green lie nearest, by squared distance, to
// the sampled colour; a tie keeps the lower frame, and frames of 0 or less give 0.
int TestPatternFrameOf(std::uint32_t topLeftRgb, int frames)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int n = 0; n < frames; ++n) {
        std::uint32_t p = TestPatternPixel(n, 0, 0, 2, 2);
        int dr = static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((topLeftRgb >> 16) & 0xFF);
        int dg = static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((topLeftRgb >> 8) & 0xFF);
        int d = dr * dr + dg * dg;
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

} // namespace platform::media
