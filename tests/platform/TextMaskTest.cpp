// Text coverage mixed onto surfaces: a glyph's mask and a run's composed
// mask give, on every depth, the pixels of the plain rule - each glyph in
// turn mixes the colour over the pixel by its coverage / 255 in 8-bit
// channels - including where glyphs overlap and where a clip cuts them,
// at every vector width the processor has.
#include "platform/gfx/Color.h"
#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/TextMaskInternal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::MaskPiece;
using platform::Surface;

constexpr int kMaskW = 96, kMaskH = 40;

struct Noise {
    std::uint32_t state;
    int Next(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    }
};

// A glyph-like mask: empty margins, stretches of full coverage, edges of
// partial coverage and short gaps.
std::vector<BYTE> GlyphMask(int w, int h, Noise& noise)
{
    std::vector<BYTE> m(static_cast<std::size_t>(w) * h, 0);
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1;) {
            const int kind = noise.Next(4), length = 1 + noise.Next(7);
            for (int k = 0; k < length && x < w - 1; ++k, ++x)
                m[static_cast<std::size_t>(y) * w + x] = static_cast<BYTE>(kind == 0       ? 0
                                                                               : kind == 1 ? 255
                                                                                           : 1 + noise.Next(254));
        }
    }
    return m;
}

// A bar: long fully covered stretches (kept as fills), a row with a gap
// wider than the spans join across, a row of partial coverage.
std::vector<BYTE> BarMask(int w, int h)
{
    std::vector<BYTE> m(static_cast<std::size_t>(w) * h, 0);
    for (int x = 0; x < w; ++x) {
        m[x] = 255;
        m[static_cast<std::size_t>(w) + x] = x < 9 || x > w - 12 ? 255 : 0;
        m[static_cast<std::size_t>(w) * 2 + x] = static_cast<BYTE>(x * 37 % 256);
        m[static_cast<std::size_t>(w) * 3 + x] = x % 40 < 34 ? 255 : 90;
    }
    return m;
}

// The widths the processor has, each made the one mixing in turn (the
// widest again at the end).
std::vector<platform::MixWidth> Widths()
{
    using platform::MixWidth;
    std::vector<MixWidth> widths;
    for (MixWidth w : {MixWidth::kPlain, MixWidth::kSse2, MixWidth::kAvx2, MixWidth::kAvx512})
        if (platform::UseMixWidth(w))
            widths.push_back(w);
    platform::UseMixWidth(MixWidth::kWidest);
    return widths;
}

struct WidestAfter {
    ~WidestAfter() { platform::UseMixWidth(platform::MixWidth::kWidest); }
};

std::shared_ptr<Surface> Background(int bpp, bool rgb555)
{
    auto s = Surface::Create(kMaskW, kMaskH, bpp, true);
    s->rgb555 = rgb555;
    for (int y = 0; y < kMaskH; ++y)
        for (int x = 0; x < kMaskW; ++x)
            platform::WritePixel(
                *s, x, y,
                RGB(static_cast<BYTE>(x * 5 + y), static_cast<BYTE>(255 - y * 6), static_cast<BYTE>((x * y) & 0xFF)));
    return s;
}

BYTE Mix(int d, int c, int a)
{
    return static_cast<BYTE>(d + ((c - d) * a + (c > d ? 127 : -127)) / 255);
}

// The plain rule, pixel by pixel, piece after piece.
void Reference(Surface& s, const std::vector<MaskPiece>& pieces, int ox, int oy, const RECT& clip, COLORREF c)
{
    for (const MaskPiece& p : pieces) {
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const int a = p.coverage[y * p.width + x], sx = ox + p.left + x, sy = oy + p.top + y;
                if (a == 0 || sx < clip.left || sx >= clip.right || sy < clip.top || sy >= clip.bottom)
                    continue;
                const COLORREF d = platform::ReadPixel(s, sx, sy);
                platform::WritePixel(s, sx, sy,
                                     RGB(Mix(GetRValue(d), GetRValue(c), a), Mix(GetGValue(d), GetGValue(c), a),
                                         Mix(GetBValue(d), GetBValue(c), a)));
            }
        }
    }
}

std::vector<BYTE> MaskBytes(const Surface& s)
{
    std::vector<BYTE> out;
    for (int y = 0; y < s.height; ++y)
        out.insert(out.end(), s.Row(y), s.Row(y) + s.width * s.BytesPerPixel());
    return out;
}

struct Case {
    RECT clip;
    COLORREF colour;
    platform::MixWidth width;
};

std::vector<Case> Cases(const RECT (&clips)[3], const COLORREF (&colours)[3],
                        const std::vector<platform::MixWidth>& widths)
{
    std::vector<Case> cases;
    for (const RECT& clip : clips)
        for (COLORREF colour : colours)
            for (platform::MixWidth width : widths)
                cases.push_back(Case{clip, colour, width});
    return cases;
}

TEST(TextMaskTest, GlyphAndRunMasksMixAsThePlainRule)
{
    struct Depth {
        int bpp;
        bool rgb555;
    } depths[] = {{16, false}, {16, true}, {24, false}, {32, false}};
    struct Layout {
        int step; // pen advance between pieces: overlap below the piece width
        int count;
        bool bar = false; // a bar below the pieces
    } layouts[] = {{14, 5}, {9, 7}, {3, 6}, {0, 3}, {30, 3, true}};
    const RECT clips[] = {{0, 0, kMaskW, kMaskH}, {13, 9, 61, 27}, {40, 0, 41, kMaskH}};
    const COLORREF colours[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(200, 30, 90)};
    const std::vector<platform::MixWidth> widths = Widths();
    const WidestAfter widest;
    Noise noise{7};
    for (const Depth& depth : depths) {
        for (const Layout& layout : layouts) {
            std::vector<std::vector<BYTE>> masks;
            std::vector<MaskPiece> pieces;
            for (int i = 0; i < layout.count; ++i) {
                const int w = 10 + noise.Next(8), h = 14 + noise.Next(8);
                masks.push_back(GlyphMask(w, h, noise));
                pieces.push_back(MaskPiece{nullptr, i * layout.step - 2, -h + noise.Next(4), w, h});
            }
            if (layout.bar) {
                masks.push_back(BarMask(kMaskW - 9, 4));
                pieces.push_back(MaskPiece{nullptr, -5, 2, kMaskW - 9, 4});
            }
            for (std::size_t i = 0; i < pieces.size(); ++i)
                pieces[i].coverage = masks[i].data();
            platform::RunMask mask;
            ASSERT_TRUE(mask.Build(pieces.data(), pieces.size()));
            for (const auto& [clip, colour, width] : Cases(clips, colours, widths)) {
                ASSERT_TRUE(platform::UseMixWidth(width));
                SCOPED_TRACE(testing::Message()
                             << depth.bpp << (depth.rgb555 ? " 555" : "") << " step " << layout.step << " clip "
                             << clip.left << " colour " << colour << " width " << static_cast<int>(width));
                const int ox = 6, oy = 30;
                auto expected = Background(depth.bpp, depth.rgb555);
                Reference(*expected, pieces, ox, oy, clip, colour);
                auto composed = Background(depth.bpp, depth.rgb555);
                mask.Draw(*composed, ox, oy, clip, colour);
                EXPECT_EQ(MaskBytes(*composed), MaskBytes(*expected));
                auto oneByOne = Background(depth.bpp, depth.rgb555);
                for (const MaskPiece& p : pieces)
                    platform::BlendMask(*oneByOne, p.coverage, p.width, p.height, ox + p.left, oy + p.top, clip,
                                        colour);
                EXPECT_EQ(MaskBytes(*oneByOne), MaskBytes(*expected));
            }
        }
    }
}

// Every RGB565 channel value under every colour value and every coverage,
// at every width, over rows long enough for each width's blocks and ragged
// ends: the pixels the rule gives, exactly.
TEST(TextMaskTest, EveryWidthMixesEveryValueAsTheRule)
{
    constexpr int kRow = 64 + 7;
    const WidestAfter widest;
    for (platform::MixWidth width : Widths()) {
        ASSERT_TRUE(platform::UseMixWidth(width));
        auto s = Surface::Create(kRow, 1, 16, true);
        std::vector<WORD> before(kRow), expected(kRow);
        for (int i = 0; i < kRow; ++i)
            before[i] = static_cast<WORD>((i % 32) << 11 | (i % 64) << 5 | (i * 7 % 32));
        std::vector<BYTE> coverage(kRow);
        int wrong = 0;
        for (int v = 0; v < 256; ++v) {
            const COLORREF colour = RGB(v, 255 - v, v);
            for (int a = 0; a < 256; ++a) {
                std::fill(coverage.begin(), coverage.end(), static_cast<BYTE>(a));
                std::copy(before.begin(), before.end(), reinterpret_cast<WORD*>(s->Row(0)));
                platform::BlendMask(*s, coverage.data(), kRow, 1, 0, 0, RECT{0, 0, kRow, 1}, colour);
                for (int i = 0; i < kRow; ++i) {
                    const COLORREF d = platform::FromRgb565(before[i]);
                    const WORD want = platform::ToRgb565(RGB(Mix(GetRValue(d), GetRValue(colour), a),
                                                             Mix(GetGValue(d), GetGValue(colour), a),
                                                             Mix(GetBValue(d), GetBValue(colour), a)));
                    wrong += reinterpret_cast<const WORD*>(s->Row(0))[i] != want;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "width " << static_cast<int>(width);
    }
}

TEST(TextMaskTest, RunsTooLargeToKeepAreRefused)
{
    std::vector<BYTE> coverage(4, 255);
    const MaskPiece far[] = {{coverage.data(), 0, 0, 2, 2}, {coverage.data(), 20000, 0, 2, 2}};
    platform::RunMask mask;
    EXPECT_FALSE(mask.Build(far, 2));
    EXPECT_FALSE(mask.Built());
    // Pieces stacked deeper than the layers kept.
    std::vector<MaskPiece> stacked(40, MaskPiece{coverage.data(), 0, 0, 2, 2});
    EXPECT_FALSE(mask.Build(stacked.data(), stacked.size()));
    EXPECT_TRUE(mask.Build(stacked.data(), 3));
    EXPECT_GT(mask.Bytes(), 0u);
}

} // namespace
