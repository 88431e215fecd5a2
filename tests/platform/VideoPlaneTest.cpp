// Video planes under the windows: they show where the windows drew the
// colour key, and nowhere else.
#include "platform/gfx/Screen.h"
#include "tests/common/Colors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using frametest::kBlue565;
using frametest::kGreen565;
using frametest::kRed565;
constexpr std::uint16_t kGrey = 0x8410;

class VideoPlane : public ::testing::Test {
protected:
    void SetUp() override { platform::Screen::Get().Fill(kGrey); }
    void TearDown() override
    {
        platform::Screen::Get().RemoveVideoPlane(0);
        platform::Screen::Get().RemoveVideoPlane(1);
        platform::Screen::Get().SetInverted({});
    }
    static void Plane(int number, RECT area, std::uint16_t color)
    {
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>((area.right - area.left) * (area.bottom - area.top)),
                                          color);
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(number, area, pixels.data(), area.right - area.left));
    }
    static void Draw(int x, int y, std::uint16_t c) { platform::Screen::Get().Pixels()[y * 800 + x] = c; }
    static std::uint16_t Shown(int x, int y)
    {
        std::uint16_t p = 0;
        platform::Screen::Get().CopyShown(RECT{x, y, x + 1, y + 1}, &p, 1);
        EXPECT_EQ(p, platform::Screen::Get().Pixel(x, y));
        return p;
    }
};

TEST_F(VideoPlane, ShowsThroughTheColourKeyOnly)
{
    Plane(0, RECT{0, 0, 400, 240}, kRed565);
    Plane(1, RECT{200, 0, 600, 240}, kGreen565);
    struct Case {
        int x, y;
        std::uint16_t drawn, shown;
    };
    const Case cases[] = {
        {10, 10, platform::kColorKey565, kRed565},    // plane 0 alone
        {300, 10, platform::kColorKey565, kGreen565}, // the higher plane above the lower one
        {500, 10, platform::kColorKey565, kGreen565},
        // No plane: the display's black background, never the key itself.
        {700, 10, platform::kColorKey565, 0},
        {10, 300, platform::kColorKey565, 0},
        {10, 20, kBlue565, kBlue565}, // any other colour covers the planes
        {300, 20, kGrey, kGrey},
    };
    for (const Case& c : cases) {
        Draw(c.x, c.y, c.drawn);
        EXPECT_EQ(Shown(c.x, c.y), c.shown) << c.x << "," << c.y;
    }
    // Carets invert what shows, plane included.
    platform::Screen::Get().SetInverted({RECT{10, 10, 11, 11}});
    EXPECT_EQ(Shown(10, 10), static_cast<std::uint16_t>(~kRed565));
    platform::Screen::Get().SetInverted({});

    // Replaced and removed.
    Plane(1, RECT{0, 0, 100, 100}, kBlue565);
    EXPECT_EQ(Shown(10, 10), kBlue565);
    EXPECT_EQ(Shown(300, 10), kRed565); // plane 0 again where the new plane 1 is not
    EXPECT_EQ(Shown(500, 10), 0);
    platform::Screen::Get().RemoveVideoPlane(1);
    EXPECT_EQ(Shown(10, 10), kRed565);
}

TEST_F(VideoPlane, RefusesEmptyAreasAndShortRows)
{
    std::vector<std::uint16_t> pixels(100, kRed565);
    auto& screen = platform::Screen::Get();
    EXPECT_FALSE(screen.SetVideoPlane(0, RECT{10, 10, 10, 20}, pixels.data(), 10));
    EXPECT_FALSE(screen.SetVideoPlane(0, RECT{0, 0, 10, 10}, nullptr, 10));
    EXPECT_FALSE(screen.SetVideoPlane(0, RECT{0, 0, 10, 10}, pixels.data(), 9));
    // A plane beyond the screen shows where it lies on it.
    ASSERT_TRUE(screen.SetVideoPlane(0, RECT{795, 475, 805, 485}, pixels.data(), 10));
    Draw(799, 479, platform::kColorKey565);
    EXPECT_EQ(Shown(799, 479), kRed565);
}

TEST_F(VideoPlane, AKeyedRowShowsEachPlaneWhereItIsTheTopOne)
{
    // Plane 1 inside plane 0's row, plane 0 ending before the screen does;
    // rows of the key broken by drawn pixels.
    Plane(0, RECT{100, 0, 500, 10}, kRed565);
    Plane(1, RECT{200, 5, 300, 10}, kGreen565);
    auto& screen = platform::Screen::Get();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 800; ++x)
            Draw(x, y, x % 97 == 3 ? kBlue565 : platform::kColorKey565);
    std::vector<std::uint16_t> shown(800 * 10);
    screen.CopyShown(RECT{0, 0, 800, 10}, shown.data(), 800);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 800; ++x) {
            const bool plane1 = y >= 5 && x >= 200 && x < 300;
            const std::uint16_t expected = x % 97 == 3 ? kBlue565
                : plane1                               ? kGreen565
                : x >= 100 && x < 500                  ? kRed565
                                                       : 0;
            ASSERT_EQ(shown[static_cast<std::size_t>(y) * 800 + x], expected) << x << "," << y;
        }
    }
}

// Notes every rectangle presented.
class PresentLog final : public platform::ScreenBackend {
public:
    explicit PresentLog(std::vector<RECT>* log) : m_log(log) {}
    void Present(const std::uint16_t*, int, int, const RECT& dirty) override { m_log->push_back(dirty); }
    bool PollInput(platform::InputEvent&) override { return false; }

private:
    std::vector<RECT>* m_log;
};

TEST_F(VideoPlane, AFrameInThePlanesPlacePresentsOnlyWhatChanged)
{
    const RECT area{100, 50, 300, 150};
    std::vector<std::uint16_t> frame(200 * 100, kRed565);
    auto& screen = platform::Screen::Get();
    ASSERT_TRUE(screen.SetVideoPlane(0, area, frame.data(), 200));
    std::vector<RECT> presented;
    screen.SetBackend(std::make_unique<PresentLog>(&presented));
    // The same frame again: nothing to present.
    ASSERT_TRUE(screen.SetVideoPlane(0, area, frame.data(), 200));
    EXPECT_TRUE(presented.empty());
    // Two pixels changed: the rectangle around them, and the plane shows them.
    frame[10 * 200 + 20] = kGreen565;
    frame[30 * 200 + 5] = kBlue565;
    ASSERT_TRUE(screen.SetVideoPlane(0, area, frame.data(), 200));
    screen.SetBackend(nullptr);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].left, 105);
    EXPECT_EQ(presented[0].top, 60);
    EXPECT_EQ(presented[0].right, 121);
    EXPECT_EQ(presented[0].bottom, 81);
    Draw(120, 60, platform::kColorKey565);
    Draw(105, 80, platform::kColorKey565);
    Draw(106, 80, platform::kColorKey565);
    EXPECT_EQ(Shown(120, 60), kGreen565);
    EXPECT_EQ(Shown(105, 80), kBlue565);
    EXPECT_EQ(Shown(106, 80), kRed565);
}

} // namespace
