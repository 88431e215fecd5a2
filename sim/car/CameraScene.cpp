#include "sim/car/CameraScene.h"

namespace sim {
namespace {

// The scenes are drawn on a canvas of the screen's size, then taken to the
// size asked for.
constexpr int kCanvasWidth = 800;
constexpr int kCanvasHeight = 480;

std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// A wall, darker towards the ground, above the bay's asphalt; the bay lines
// widen and part towards the car.
std::uint32_t Parking(int x, int y)
{
    constexpr int kHorizon = 170;
    if (y < kHorizon)
        return Rgb(150 - y / 4, 140 - y / 4, 125 - y / 4);
    const int depth = y - kHorizon; // 0 at the horizon
    const int shade = 70 + depth * 50 / (kCanvasHeight - kHorizon);
    const int half = 160 + depth * 3 / 2, width = 3 + depth / 25;
    const int left = kCanvasWidth / 2 - half, right = kCanvasWidth / 2 + half;
    const bool line = (x >= left - width && x < left) || (x >= right && x < right + width);
    return line ? Rgb(235, 235, 225) : Rgb(shade, shade, shade + 4);
}

// The sky, a row of houses passing from right to left, the pavement and the
// road whose middle dashes come closer.
std::uint32_t Street(int x, int y, std::uint64_t ms)
{
    constexpr int kHorizon = 220;
    if (y < kHorizon) {
        // Houses 120 pixels wide, each of its own height and colour, moving
        // 60 pixels a second.
        const std::uint64_t along = static_cast<std::uint64_t>(x) + ms * 60 / 1000;
        const std::uint64_t house = along / 120;
        const int inHouse = static_cast<int>(along % 120);
        const int top = 60 + static_cast<int>(house * 37 % 90);
        if (y >= top && inHouse >= 6) {
            const int tone = static_cast<int>(house * 53 % 60);
            const bool window
                = (inHouse - 6) % 28 >= 10 && (inHouse - 6) % 28 < 22 && (y - top) % 40 >= 12 && (y - top) % 40 < 28;
            return window ? Rgb(70, 90, 120) : Rgb(150 + tone, 120 + tone / 2, 100);
        }
        return Rgb(120 + y / 4, 170 + y / 8, 230);
    }
    const int depth = y - kHorizon;
    const int half = 40 + depth * 2; // the road widens towards the car
    const int offset = x - kCanvasWidth / 2;
    if (offset < -half || offset >= half)
        return Rgb(150, 150, 140); // pavement
    // The dashes: 4 a second passing, longer as they come closer (the
    // distance along the road falls with the row's depth).
    const std::uint64_t phase = static_cast<std::uint64_t>(16000 / (depth + 40)) + ms * 240 / 1000;
    const int dash = 2 + depth / 30;
    if (offset >= -dash && offset < dash && phase % 60 < 30)
        return Rgb(240, 240, 235);
    return Rgb(60 + depth / 8, 60 + depth / 8, 65 + depth / 8);
}

} // namespace

const char* CameraSceneName(CameraScene scene)
{
    return scene == CameraScene::Street ? "street" : "parking";
}

std::optional<CameraScene> CameraSceneNamed(const std::string& name)
{
    if (name == "parking")
        return CameraScene::Parking;
    if (name == "street")
        return CameraScene::Street;
    return std::nullopt;
}

bool CameraSceneMoves(CameraScene scene)
{
    return scene == CameraScene::Street;
}

std::vector<std::uint32_t> DrawCameraScene(CameraScene scene, std::uint64_t ms, int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0));
    for (int y = 0; y < height; ++y) {
        const int cy = y * kCanvasHeight / height;
        for (int x = 0; x < width; ++x) {
            const int cx = x * kCanvasWidth / width;
            pixels[static_cast<std::size_t>(y) * width + x]
                = scene == CameraScene::Street ? Street(cx, cy, ms) : Parking(cx, cy);
        }
    }
    return pixels;
}

} // namespace sim
