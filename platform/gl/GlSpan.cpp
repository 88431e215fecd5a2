#include "platform/gl/GlSpanInternal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define WREN_WIDE_SPANS 1
#include <immintrin.h>
#endif

namespace platform::gl {
namespace {

// a * b / 255, rounded, for a and b in 0..255.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t GlSpanChannel(std::uint32_t argb, int shift)
{
    return (argb >> shift) & 255;
}

// The texel index for coordinate u (texels), wrapped or clamped.
inline int Wrap(float u, int size, bool repeat)
{
    u = std::clamp(u, -1.0e9f, 1.0e9f);
    int i = static_cast<int>(u);
    if (static_cast<float>(i) > u)
        --i;
    return repeat ? (i & (size - 1)) : std::clamp(i, 0, size - 1);
}

// Bilinear mix of four texels, weights in 256ths.
inline std::uint32_t GlSpanMix(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                               std::uint32_t fx, std::uint32_t fy)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t top = GlSpanChannel(t00, shift) * (256 - fx) + GlSpanChannel(t10, shift) * fx;
        const std::uint32_t bottom = GlSpanChannel(t01, shift) * (256 - fx) + GlSpanChannel(t11, shift) * fx;
        out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
    }
    return out;
}

template <TexelFormat F> std::uint32_t Linear(const Texture& texture, float s, float t)
{
    const float u = s * static_cast<float>(texture.width) - 0.5f;
    const float v = t * static_cast<float>(texture.height) - 0.5f;
    const bool repeatS = texture.wrapS == GL_REPEAT, repeatT = texture.wrapT == GL_REPEAT;
    const int i0 = Wrap(u, texture.width, repeatS), i1 = Wrap(u + 1, texture.width, repeatS);
    const int j0 = Wrap(v, texture.height, repeatT), j1 = Wrap(v + 1, texture.height, repeatT);
    const float fu = u - std::floor(u), fv = v - std::floor(v);
    const int tiles = texture.tilesShift;
    const std::uint8_t* data = texture.data.data();
    const auto at = [&](int i, int j) {
        return Fetch<F>(
            data + TexelIndex(tiles, static_cast<std::size_t>(i), static_cast<std::size_t>(j)) * texture.texelBytes);
    };
    return GlSpanMix(at(i0, j0), at(i1, j0), at(i0, j1), at(i1, j1), static_cast<std::uint32_t>(fu * 256),
                     static_cast<std::uint32_t>(fv * 256));
}

constexpr double kUnit = 65536.0;
// Texel positions beyond this are held at it (16.16 fixed point in 64 bits).
constexpr double kLimit = 1e12;

// A span's texel position at its pixel first and its step a pixel, in 16.16
// fixed point.
struct FixedSteps {
    std::int64_t u, v, du, dv;
    // One texel a pixel along a texel row: the texture drawn at its size.
    bool AtSize() const { return du == 65536 && dv == 0; }
};

inline FixedSteps FixedStepsOf(const Texture& texture, const SpanCoords& c, int first)
{
    const double width = texture.width * kUnit, height = texture.height * kUnit;
    // Rounded down, and to the nearest with halves away from zero (as floor
    // and llround do), by truncation: within the limit a double's fraction
    // is exact, and no library call is made per span.
    const auto fixed = [](double v) {
        v = std::clamp(v, -kLimit, kLimit);
        const auto i = static_cast<std::int64_t>(v);
        return static_cast<double>(i) > v ? i - 1 : i;
    };
    const auto step = [](double v) {
        v = std::clamp(v, -kLimit, kLimit);
        const auto i = static_cast<std::int64_t>(v);
        const double fraction = v - static_cast<double>(i);
        return fraction >= 0.5 ? i + 1 : fraction <= -0.5 ? i - 1 : i;
    };
    return {fixed((static_cast<double>(c.s) + static_cast<double>(c.ds) * first) * width),
            fixed((static_cast<double>(c.t) + static_cast<double>(c.dt) * first) * height),
            step(static_cast<double>(c.ds) * width), step(static_cast<double>(c.dt) * height)};
}

// Nearest texels along a span without perspective: the texel position steps
// in 16.16 fixed point, which spares each pixel its float conversions. Texels
// go to run(k, texel, n): n texels one after the other in storage from pixel
// k on. A span that steps one texel a pixel along a texel row (an image drawn
// at its size) gives runs up to a tile's row; any other gives single texels.
// Bytes is the texel's size when the caller's format fixes it (0: the
// texture's), which makes each texel's offset a shift rather than a product.
template <std::size_t Bytes, class Run>
void NearestRuns(const Texture& texture, const FixedSteps& steps, int count, Run run)
{
    std::int64_t u = steps.u, v = steps.v;
    const std::int64_t du = steps.du, dv = steps.dv;
    const bool repeatS = texture.wrapS == GL_REPEAT, repeatT = texture.wrapT == GL_REPEAT;
    const std::int64_t maskS = texture.width - 1, maskT = texture.height - 1;
    const int tiles = texture.tilesShift;
    const std::size_t bytes = Bytes != 0 ? Bytes : static_cast<std::size_t>(texture.texelBytes);
    const std::uint8_t* data = texture.data.data();
    const auto texel = [&](std::int64_t x, std::int64_t y) {
        return data + TexelIndex(tiles, static_cast<std::size_t>(x), static_cast<std::size_t>(y)) * bytes;
    };
    if (steps.AtSize()) {
        // Pixel k takes texel column (u >> 16) + k of one row; a tile's row
        // (or a narrower texture's whole row) lies together in storage.
        const std::int64_t y = repeatT ? (v >> 16) & maskT : std::clamp<std::int64_t>(v >> 16, 0, maskT);
        std::int64_t column = u >> 16;
        constexpr std::int64_t kTileMask = kTileSide - 1;
        for (int k = 0; k < count;) {
            const std::int64_t x = repeatS ? column & maskS : column;
            int n = 1;
            if (x < 0 || x > maskS) {
                run(k, texel(std::clamp<std::int64_t>(x, 0, maskS), y), 1);
            } else {
                n = static_cast<int>(std::min<std::int64_t>({count - k, kTileSide - (x & kTileMask), maskS + 1 - x}));
                run(k, texel(x, y), n);
            }
            k += n;
            column += n;
        }
        return;
    }
    // The wrap modes chosen once for the span, not at every pixel.
    const auto walk = [&](auto wrapS, auto wrapT) {
        for (int k = 0; k < count; ++k, u += du, v += dv)
            run(k, texel(wrapS(u >> 16), wrapT(v >> 16)), 1);
    };
    const auto repeatX = [maskS](std::int64_t x) { return x & maskS; };
    const auto clampX = [maskS](std::int64_t x) { return std::clamp<std::int64_t>(x, 0, maskS); };
    const auto repeatY = [maskT](std::int64_t y) { return y & maskT; };
    const auto clampY = [maskT](std::int64_t y) { return std::clamp<std::int64_t>(y, 0, maskT); };
    if (repeatS && repeatT)
        walk(repeatX, repeatY);
    else if (repeatS)
        walk(repeatX, clampY);
    else if (repeatT)
        walk(clampX, repeatY);
    else
        walk(clampX, clampY);
}

template <std::size_t Bytes, class Run>
void NearestRuns(const Texture& texture, const SpanCoords& c, int first, int count, Run run)
{
    NearestRuns<Bytes>(texture, FixedStepsOf(texture, c, first), count, run);
}

// The same texel by texel: each texel's bytes go to take(k, texel).
template <class Take> void NearestAffine(const Texture& texture, const SpanCoords& c, int first, int count, Take take)
{
    const std::size_t bytes = static_cast<std::size_t>(texture.texelBytes);
    NearestRuns<0>(texture, c, first, count, [&](int k, const std::uint8_t* texel, int n) {
        for (int i = 0; i < n; ++i)
            take(k + i, texel + static_cast<std::size_t>(i) * bytes);
    });
}

// The span's texture coordinates at its pixel i, divided by q with
// perspective.
template <bool Perspective> inline std::pair<float, float> CoordsAt(const SpanCoords& c, int pixel)
{
    const float i = static_cast<float>(pixel);
    float s = c.s + c.ds * i, t = c.t + c.dt * i;
    if constexpr (Perspective) {
        const float w = 1.0f / (c.q + c.dq * i);
        s *= w;
        t *= w;
    }
    return {s, t};
}

// Nearest texels along a span with perspective: each texel's bytes go to
// take(k, texel).
template <class Take>
void NearestPerspective(const Texture& texture, const SpanCoords& c, int first, int count, Take take)
{
    const float width = static_cast<float>(texture.width), height = static_cast<float>(texture.height);
    const bool repeatS = texture.wrapS == GL_REPEAT, repeatT = texture.wrapT == GL_REPEAT;
    const int tiles = texture.tilesShift;
    const std::size_t bytes = static_cast<std::size_t>(texture.texelBytes);
    const std::uint8_t* data = texture.data.data();
    for (int k = 0; k < count; ++k) {
        const auto [s, t] = CoordsAt<true>(c, first + k);
        const int x = Wrap(s * width, texture.width, repeatS);
        const int y = Wrap(t * height, texture.height, repeatT);
        take(k, data + TexelIndex(tiles, static_cast<std::size_t>(x), static_cast<std::size_t>(y)) * bytes);
    }
}

template <TexelFormat F, bool Perspective>
void Sample(const Texture& texture, bool linear, const SpanCoords& c, int first, int count, std::uint32_t* out)
{
    if (!linear) {
        const auto take = [out](int k, const std::uint8_t* texel) { out[k] = Fetch<F>(texel); };
        if constexpr (Perspective)
            NearestPerspective(texture, c, first, count, take);
        else
            NearestAffine(texture, c, first, count, take);
        return;
    }
    for (int k = 0; k < count; ++k) {
        const auto [s, t] = CoordsAt<Perspective>(c, first + k);
        out[k] = Linear<F>(texture, s, t);
    }
}

template <bool Perspective>
void SampleAny(const Texture& texture, bool linear, const SpanCoords& c, int first, int count, std::uint32_t* out)
{
    switch (texture.format) {
    case TexelFormat::Rgb565:
        return Sample<TexelFormat::Rgb565, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::Rgb888:
        return Sample<TexelFormat::Rgb888, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::Rgba8888:
        return Sample<TexelFormat::Rgba8888, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::Rgba4444:
        return Sample<TexelFormat::Rgba4444, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::Rgba5551:
        return Sample<TexelFormat::Rgba5551, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::Luminance:
        return Sample<TexelFormat::Luminance, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::Alpha:
        return Sample<TexelFormat::Alpha, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::LuminanceAlpha:
        return Sample<TexelFormat::LuminanceAlpha, Perspective>(texture, linear, c, first, count, out);
    case TexelFormat::None:
        break;
    }
}

// One blending factor's four channels (0..255 each, as 0xAARRGGBB) for the
// source and destination colours.
std::uint32_t Factor(GLenum factor, std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t sa = GlSpanChannel(src, 24), da = GlSpanChannel(dst, 24);
    switch (factor) {
    case GL_ZERO:
        return 0;
    case GL_ONE:
        return 0xFFFFFFFF;
    case GL_SRC_COLOR:
        return src;
    case GL_ONE_MINUS_SRC_COLOR:
        return ~src;
    case GL_SRC_ALPHA:
        return Pack(sa, sa, sa, sa);
    case GL_ONE_MINUS_SRC_ALPHA:
        return Pack(255 - sa, 255 - sa, 255 - sa, 255 - sa);
    case GL_DST_ALPHA:
        return Pack(da, da, da, da);
    case GL_ONE_MINUS_DST_ALPHA:
        return Pack(255 - da, 255 - da, 255 - da, 255 - da);
    case GL_DST_COLOR:
        return dst;
    case GL_ONE_MINUS_DST_COLOR:
        return ~dst;
    default: { // GL_SRC_ALPHA_SATURATE
        const std::uint32_t f = std::min(sa, 255 - da);
        return Pack(f, f, f, 255);
    }
    }
}

// The two lanes of 0x00FF00FF (two channels, one in each 16-bit half) each
// divided by 255, rounded down: exact for lane values up to 65152.
inline std::uint32_t LanesDiv255(std::uint32_t lanes)
{
    return ((lanes + 0x00010001u + ((lanes >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Source over destination by the source's alpha, two channels at a time:
// each channel (src * a + dst * (255 - a) + 127) / 255.
inline std::uint32_t BlendOver(std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t a = src >> 24;
    if (a == 255)
        return src;
    const std::uint32_t ia = 255 - a;
    const std::uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia + 0x007F007Fu;
    const std::uint32_t ag = ((src >> 8) & 0x00FF00FFu) * a + ((dst >> 8) & 0x00FF00FFu) * ia + 0x007F007Fu;
    return LanesDiv255(rb) | (LanesDiv255(ag) << 8);
}

// The source's colour weighted by its alpha added to the destination, each
// channel held at 255.
inline std::uint32_t BlendAdd(std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t a = src >> 24;
    // Each lane a * b / 255 rounded: (x + (x >> 8)) >> 8 with x = a * b + 128.
    const auto weigh = [a](std::uint32_t lanes) {
        const std::uint32_t x = lanes * a + 0x00800080u;
        return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    const auto saturate = [](std::uint32_t sum) {
        const std::uint32_t over = (sum >> 8) & 0x00010001u; // a lane beyond 255
        return (sum | (over * 255)) & 0x00FF00FFu;
    };
    const std::uint32_t rb = saturate((dst & 0x00FF00FFu) + weigh(src & 0x00FF00FFu));
    const std::uint32_t ag = saturate(((dst >> 8) & 0x00FF00FFu) + weigh((src >> 8) & 0x00FF00FFu));
    return rb | (ag << 8);
}

inline std::uint32_t BlendFactors(const Shading& shading, std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t fs = Factor(shading.blendSrc, src, dst), fd = Factor(shading.blendDst, src, dst);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = Mul255(GlSpanChannel(src, shift), GlSpanChannel(fs, shift))
            + Mul255(GlSpanChannel(dst, shift), GlSpanChannel(fd, shift));
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

// The blending the span's fragments get, chosen once per span.
enum class BlendKind { None, Over, Add, Factors };

BlendKind KindOf(const Shading& shading)
{
    if (!shading.blend)
        return BlendKind::None;
    if (shading.blendSrc == GL_SRC_ALPHA && shading.blendDst == GL_ONE_MINUS_SRC_ALPHA)
        return BlendKind::Over;
    if (shading.blendSrc == GL_SRC_ALPHA && shading.blendDst == GL_ONE)
        return BlendKind::Add;
    return BlendKind::Factors;
}

template <BlendKind K, class Pixel, class Load, class Store>
void WriteAs(const Shading& shading, Pixel* row, int count, const std::uint32_t* in, Load load, Store store)
{
    for (int k = 0; k < count; ++k) {
        const std::uint32_t src = in[k];
        if constexpr (K == BlendKind::None) {
            row[k] = store(src);
        } else if constexpr (K == BlendKind::Factors) {
            row[k] = store(BlendFactors(shading, src, load(row[k])));
        } else {
            // With these factors a fragment of alpha 0 leaves the pixel as it is.
            if ((src >> 24) == 0)
                continue;
            if constexpr (K == BlendKind::Over)
                row[k] = store(BlendOver(src, load(row[k])));
            else
                row[k] = store(BlendAdd(src, load(row[k])));
        }
    }
}

template <class Pixel, class Load, class Store>
void Write(const Shading& shading, Pixel* row, int count, const std::uint32_t* in, Load load, Store store)
{
    switch (KindOf(shading)) {
    case BlendKind::None:
        return WriteAs<BlendKind::None>(shading, row, count, in, load, store);
    case BlendKind::Over:
        return WriteAs<BlendKind::Over>(shading, row, count, in, load, store);
    case BlendKind::Add:
        return WriteAs<BlendKind::Add>(shading, row, count, in, load, store);
    case BlendKind::Factors:
        return WriteAs<BlendKind::Factors>(shading, row, count, in, load, store);
    }
}

} // namespace

namespace {

// A channel's bits of a 565 pixel, by the channel's 8-bit value: (v * 31 +
// 127) / 255 for red and blue, (v * 63 + 127) / 255 for green, in place.
struct Narrow565 {
    std::array<std::uint16_t, 256> red, green, blue;
    constexpr Narrow565() : red(), green(), blue()
    {
        for (std::uint32_t v = 0; v < 256; ++v) {
            red[v] = static_cast<std::uint16_t>(((v * 31 + 127) / 255) << 11);
            green[v] = static_cast<std::uint16_t>(((v * 63 + 127) / 255) << 5);
            blue[v] = static_cast<std::uint16_t>((v * 31 + 127) / 255);
        }
    }
};
constexpr Narrow565 kNarrow565;

} // namespace

void MakeModulateTable(std::uint32_t color, ModulateTable& table)
{
    for (int channel = 0; channel < 4; ++channel) {
        const std::uint32_t c = GlSpanChannel(color, channel * 8);
        for (std::uint32_t v = 0; v < 256; ++v)
            table[static_cast<std::size_t>(channel * 256) + v] = static_cast<std::uint8_t>(Mul255(v, c));
    }
}

std::uint16_t To565(std::uint32_t argb)
{
    return static_cast<std::uint16_t>(kNarrow565.red[GlSpanChannel(argb, 16)] | kNarrow565.green[GlSpanChannel(argb, 8)]
                                      | kNarrow565.blue[GlSpanChannel(argb, 0)]);
}

std::uint32_t From565(std::uint16_t pixel)
{
    return Fetch<TexelFormat::Rgb565>(reinterpret_cast<const std::uint8_t*>(&pixel));
}

void ShadeSpan(const Shading& shading, const SpanCoords& coords, int first, int count, std::uint32_t* out)
{
    if (!shading.texture) {
        std::fill_n(out, count, shading.color);
        return;
    }
    if (shading.perspective)
        SampleAny<true>(*shading.texture, shading.linear, coords, first, count, out);
    else
        SampleAny<false>(*shading.texture, shading.linear, coords, first, count, out);
    if (shading.envMode == GL_REPLACE) {
        const std::uint32_t mask = (HasColour(shading.texture->format) ? 0x00FFFFFFu : 0u)
            | (HasAlpha(shading.texture->format) ? 0xFF000000u : 0u);
        for (int k = 0; k < count; ++k)
            out[k] = (out[k] & mask) | (shading.color & ~mask);
    } else if (shading.modulate) {
        const std::uint8_t* m = shading.modulate->data();
        for (int k = 0; k < count; ++k) {
            const std::uint32_t p = out[k];
            out[k] = m[p & 255] | (std::uint32_t{m[256 + ((p >> 8) & 255)]} << 8)
                | (std::uint32_t{m[512 + ((p >> 16) & 255)]} << 16) | (std::uint32_t{m[768 + (p >> 24)]} << 24);
        }
    }
}

void WriteSpan(const Shading& shading, Surface& surface, int row, int x, int count, const std::uint32_t* fragments)
{
    const std::size_t at
        = static_cast<std::size_t>(row) * static_cast<std::size_t>(surface.width) + static_cast<std::size_t>(x);
    switch (surface.config->format) {
    case BufferFormat::Rgb565:
        Write(shading, surface.pixels16.data() + at, count, fragments, From565, To565);
        break;
    case BufferFormat::Xrgb8888:
        // No alpha kept: the destination's alpha reads as 1.
        Write(
            shading, surface.pixels32.data() + at, count, fragments, [](std::uint32_t p) { return p | 0xFF000000; },
            [](std::uint32_t p) { return p | 0xFF000000; });
        break;
    case BufferFormat::Argb8888:
        Write(
            shading, surface.pixels32.data() + at, count, fragments, [](std::uint32_t p) { return p; },
            [](std::uint32_t p) { return p; });
        break;
    }
}

namespace {

// How a span's texels become fragments: as they are, by the constant
// colour's products, or (GL_REPLACE) taking what the texture lacks from the
// constant colour.
enum class Tint { AsIs, Modulate, Replace };

// A texel (0xAARRGGBB, of format F) tinted.
template <TexelFormat F, Tint T>
inline std::uint32_t Tinted(std::uint32_t color, const std::uint8_t* m, std::uint32_t p)
{
    if constexpr (T == Tint::Replace) {
        constexpr std::uint32_t mask = F == TexelFormat::Rgba8888 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        return (p & mask) | (color & ~mask);
    } else if constexpr (T == Tint::Modulate) {
        return m[p & 255] | (std::uint32_t{m[256 + ((p >> 8) & 255)]} << 8)
            | (std::uint32_t{m[512 + ((p >> 16) & 255)]} << 16) | (std::uint32_t{m[768 + (p >> 24)]} << 24);
    } else {
        return p;
    }
}

// Whether the 24- and 32-bit textures' direct spans run sixteen pixels at a
// time (AVX2): chosen once, where the processor has it.
std::atomic<bool>& WideSpans()
{
#if defined(WREN_WIDE_SPANS)
    static std::atomic<bool> wide{(__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0)};
#else
    static std::atomic<bool> wide{false};
#endif
    return wide;
}

#if defined(__SSE2__)
// The same sums as Mul255 and LanesDiv255, in eight 16-bit lanes at once:
// a * b / 255 rounded (a and b up to 255), and x / 255 rounded down (x up to
// 65152). For x up to 65152, (x + 1) * 257 >> 16 is x / 255 rounded down,
// and x * 257 >> 16 is (x + (x >> 8)) >> 8: one high product each instead
// of two shifts and two sums.
inline __m128i MulLanes(__m128i a, __m128i b)
{
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline __m128i DivLanes(__m128i x)
{
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// A 565 channel's bits widened to eight (as From565 does), and an 8-bit
// channel narrowed to `bits` (as To565 does: (v * 31 + 127) / 255 for five
// bits, (v * 63 + 127) / 255 for six), in each lane. The narrowing is one
// high product: for every v of 0..255, (v + 4) * 7971 >> 16 and
// (v + 2) * 16192 >> 16 give those.
template <int Bits> inline __m128i WidenLanes(__m128i v)
{
    return _mm_or_si128(_mm_slli_epi16(v, 8 - Bits), _mm_srli_epi16(v, 2 * Bits - 8));
}

template <int Bits> inline __m128i NarrowLanes(__m128i v)
{
    static_assert(Bits == 5 || Bits == 6);
    constexpr short kBias = Bits == 5 ? 4 : 2;
    constexpr short kScale = Bits == 5 ? 7971 : 16192;
    return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(kBias)), _mm_set1_epi16(kScale));
}

// One channel of eight 32-bit texels (two registers of four, bytes red,
// green, blue, alpha as stored) in eight 16-bit lanes.
template <int Shift> inline __m128i TexelChannel(__m128i lo, __m128i hi)
{
    const __m128i byte = _mm_set1_epi32(255);
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, Shift), byte),
                           _mm_and_si128(_mm_srli_epi32(hi, Shift), byte));
}

// Eight texels (four bytes each: red, green, blue, alpha), tinted by the
// colour's products when Modulate (tint holds its red, green, blue and alpha
// in every lane), written (K none) or blended by K (over or added) into eight
// pixels of a 565 row by their alpha: pixel for pixel what To565 of the texel,
// or of BlendOver or BlendAdd, gives, a pixel under a texel of alpha 0 left as
// it is.
template <BlendKind K, bool Modulate>
inline void Blend8(const std::uint8_t* texels, const __m128i* tint, std::uint16_t* out)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 16));
    if constexpr (K != BlendKind::None) {
        // Eight clear texels (the most of a label's or a glow's edges)
        // leave their pixels as they are, however tinted.
        const __m128i alphas = _mm_and_si128(_mm_or_si128(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())) == 0xFFFF)
            return;
    }
    __m128i r = TexelChannel<0>(lo, hi), g = TexelChannel<8>(lo, hi), b = TexelChannel<16>(lo, hi);
    if constexpr (Modulate) {
        r = MulLanes(r, tint[0]);
        g = MulLanes(g, tint[1]);
        b = MulLanes(b, tint[2]);
    }
    __m128i* at = reinterpret_cast<__m128i*>(out);
    const auto narrow = [](__m128i r8, __m128i g8, __m128i b8) {
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(NarrowLanes<5>(r8), 11), _mm_slli_epi16(NarrowLanes<6>(g8), 5)),
                            NarrowLanes<5>(b8));
    };
    if constexpr (K == BlendKind::None) {
        _mm_storeu_si128(at, narrow(r, g, b));
        return;
    }
    __m128i a = TexelChannel<24>(lo, hi);
    if constexpr (Modulate)
        a = MulLanes(a, tint[3]);
    const __m128i clear = _mm_cmpeq_epi16(a, _mm_setzero_si128());
    const int clearLanes = _mm_movemask_epi8(clear);
    if (clearLanes == 0xFFFF)
        return;
    const __m128i d = _mm_loadu_si128(at);
    const __m128i dr = WidenLanes<5>(_mm_srli_epi16(d, 11));
    const __m128i dg = WidenLanes<6>(_mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(63)));
    const __m128i db = WidenLanes<5>(_mm_and_si128(d, _mm_set1_epi16(31)));
    if constexpr (K == BlendKind::Over) {
        // Over an opaque texel the sums give the texel itself.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, _mm_set1_epi16(255))) != 0xFFFF) {
            const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
            const __m128i bias = _mm_set1_epi16(127);
            const auto over = [&](__m128i s, __m128i dc) {
                return DivLanes(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(dc, ia)), bias));
            };
            r = over(r, dr);
            g = over(g, dg);
            b = over(b, db);
        }
    } else {
        const __m128i full = _mm_set1_epi16(255);
        r = _mm_min_epi16(_mm_add_epi16(dr, MulLanes(r, a)), full);
        g = _mm_min_epi16(_mm_add_epi16(dg, MulLanes(g, a)), full);
        b = _mm_min_epi16(_mm_add_epi16(db, MulLanes(b, a)), full);
    }
    __m128i pixel = narrow(r, g, b);
    if (clearLanes != 0)
        pixel = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, pixel));
    _mm_storeu_si128(at, pixel);
}

// Fewer than eight texels (four bytes each) blended as Blend8 does, the rest
// of its group kept clear.
template <BlendKind K, bool Modulate>
inline void BlendFew(const std::uint8_t* texels, int n, const __m128i* tint, std::uint16_t* out)
{
    alignas(16) std::uint8_t group[8 * 4] = {};
    std::uint16_t rest[8] = {};
    const std::size_t left = static_cast<std::size_t>(n);
    std::memcpy(group, texels, left * 4);
    std::memcpy(rest, out, left * 2);
    Blend8<K, Modulate>(group, tint, rest);
    std::memcpy(out, rest, left * 2);
}

// n texels of three bytes one after the other widened to four bytes each
// (the fourth zero), four at a time from one 16-byte load: each texel's
// three bytes moved to their slot and masked. Only groups whose load stays
// inside the run's bytes go so; the last few are copied byte by byte.
inline void Widen888(const std::uint8_t* texel, int n, std::uint8_t* out)
{
    constexpr int kLow3 = 0x00FFFFFF;
    int i = 0;
    for (; i + 6 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texel + i * 3));
        const __m128i spread
            = _mm_or_si128(_mm_or_si128(_mm_and_si128(v, _mm_set_epi32(0, 0, 0, kLow3)),
                                        _mm_and_si128(_mm_slli_si128(v, 1), _mm_set_epi32(0, 0, kLow3, 0))),
                           _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), _mm_set_epi32(0, kLow3, 0, 0)),
                                        _mm_and_si128(_mm_slli_si128(v, 3), _mm_set_epi32(kLow3, 0, 0, 0))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), spread);
    }
    for (; i < n; ++i) {
        std::memcpy(out + i * 4, texel + i * 3, 3);
        out[i * 4 + 3] = 0;
    }
}

// The nearest texels of a span's n pixels from pixel first on (steps: its
// fixed-point position there, without perspective) into out, four bytes
// each (a 24-bit texel's fourth byte left as it was).
template <std::size_t Bytes, bool Perspective>
void GatherTexels(const Texture& texture, const SpanCoords& coords, int first, int n, const FixedSteps& steps,
                  std::uint8_t* out)
{
    if constexpr (Perspective)
        NearestPerspective(texture, coords, first, n,
                           [out](int k, const std::uint8_t* texel) { std::memcpy(out + k * 4, texel, Bytes); });
    else
        NearestRuns<Bytes>(texture, steps, n, [out](int k, const std::uint8_t* texel, int run) {
            if constexpr (Bytes == 4)
                std::memcpy(out + k * 4, texel, static_cast<std::size_t>(run) * 4);
            else
                Widen888(texel, run, out + k * 4);
        });
}

#if defined(WREN_WIDE_SPANS)
// The same sums as MulLanes, DivLanes, WidenLanes and NarrowLanes, sixteen
// lanes at a time.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i MulWide(__m256i a, __m256i b)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128)),
                              _mm256_set1_epi16(257));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i DivWide(__m256i x)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_set1_epi16(257));
}

template <int Bits> [[gnu::target("avx2"), gnu::always_inline]] inline __m256i WidenWide(__m256i v)
{
    return _mm256_or_si256(_mm256_slli_epi16(v, 8 - Bits), _mm256_srli_epi16(v, 2 * Bits - 8));
}

template <int Bits> [[gnu::target("avx2"), gnu::always_inline]] inline __m256i NarrowWide(__m256i v)
{
    constexpr short kBias = Bits == 5 ? 4 : 2;
    constexpr short kScale = Bits == 5 ? 7971 : 16192;
    return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(kBias)), _mm256_set1_epi16(kScale));
}

// The red, green, blue and alpha of sixteen texels (four bytes each, the
// first eight in first) in sixteen 16-bit lanes each, in the texels' order:
// each lane's texels sorted by channel, the halves' channels joined and
// widened.
struct WideTexels {
    __m256i r, g, b, a;
};

[[gnu::target("avx2"), gnu::always_inline]] inline WideTexels ChannelsWide(__m256i first, __m256i second)
{
    const __m256i byChannel = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, //
                                               0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Texels 0-3 and 8-11, and 4-7 and 12-15, lane by lane.
    const __m256i lo = _mm256_shuffle_epi8(_mm256_permute2x128_si256(first, second, 0x20), byChannel);
    const __m256i hi = _mm256_shuffle_epi8(_mm256_permute2x128_si256(first, second, 0x31), byChannel);
    const __m256i rg = _mm256_unpacklo_epi32(lo, hi), ba = _mm256_unpackhi_epi32(lo, hi);
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(rg, zero), _mm256_unpackhi_epi8(rg, zero), _mm256_unpacklo_epi8(ba, zero),
            _mm256_unpackhi_epi8(ba, zero)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline bool AllLanes(__m256i mask)
{
    return _mm256_movemask_epi8(mask) == -1;
}

// 8-bit red, green and blue lanes narrowed into 565 pixels.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Pack565Wide(__m256i r, __m256i g, __m256i b)
{
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi16(NarrowWide<5>(r), 11), _mm256_slli_epi16(NarrowWide<6>(g), 5)),
        NarrowWide<5>(b));
}

// A channel of the source over the destination's by alpha a (ia = 255 - a).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i OverWide(__m256i s, __m256i d, __m256i a, __m256i ia)
{
    return DivWide(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)),
                                    _mm256_set1_epi16(127)));
}

// The colour's red, green, blue and alpha, each in every lane.
struct WideTint {
    __m256i channel[4];
};

[[gnu::target("avx2"), gnu::always_inline]] inline WideTint WideTintOf(std::uint32_t color)
{
    return {{_mm256_set1_epi16(static_cast<short>(GlSpanChannel(color, 16))),
             _mm256_set1_epi16(static_cast<short>(GlSpanChannel(color, 8))),
             _mm256_set1_epi16(static_cast<short>(GlSpanChannel(color, 0))),
             _mm256_set1_epi16(static_cast<short>(GlSpanChannel(color, 24)))}};
}

// Sixteen texels (four bytes each, the first eight in first) over sixteen
// pixels d of a 565 row as Blend8 does eight: the pixels they make (d where
// all are clear; d unused when K is none).
template <BlendKind K, bool Modulate>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Blend16Of(__m256i first, __m256i second,
                                                                     const WideTint& tint, __m256i d)
{
    const WideTexels texels = ChannelsWide(first, second);
    __m256i r = texels.r, g = texels.g, b = texels.b;
    if constexpr (Modulate) {
        r = MulWide(r, tint.channel[0]);
        g = MulWide(g, tint.channel[1]);
        b = MulWide(b, tint.channel[2]);
    }
    if constexpr (K == BlendKind::None)
        return Pack565Wide(r, g, b);
    __m256i a = texels.a;
    if constexpr (Modulate)
        a = MulWide(a, tint.channel[3]);
    const __m256i clear = _mm256_cmpeq_epi16(a, _mm256_setzero_si256());
    if (AllLanes(clear))
        return d;
    const __m256i dr = WidenWide<5>(_mm256_srli_epi16(d, 11));
    const __m256i dg = WidenWide<6>(_mm256_and_si256(_mm256_srli_epi16(d, 5), _mm256_set1_epi16(63)));
    const __m256i db = WidenWide<5>(_mm256_and_si256(d, _mm256_set1_epi16(31)));
    if constexpr (K == BlendKind::Over) {
        if (!AllLanes(_mm256_cmpeq_epi16(a, _mm256_set1_epi16(255)))) {
            const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
            r = OverWide(r, dr, a, ia);
            g = OverWide(g, dg, a, ia);
            b = OverWide(b, db, a, ia);
        }
    } else {
        const __m256i full = _mm256_set1_epi16(255);
        r = _mm256_min_epi16(_mm256_add_epi16(dr, MulWide(r, a)), full);
        g = _mm256_min_epi16(_mm256_add_epi16(dg, MulWide(g, a)), full);
        b = _mm256_min_epi16(_mm256_add_epi16(db, MulWide(b, a)), full);
    }
    return _mm256_blendv_epi8(Pack565Wide(r, g, b), d, clear);
}

// Whether sixteen texels are all clear: blended, they leave their pixels as
// they are, however tinted.
[[gnu::target("avx2"), gnu::always_inline]] inline bool AllClear(__m256i first, __m256i second)
{
    return _mm256_testz_si256(_mm256_or_si256(first, second), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

template <BlendKind K, bool Modulate>
[[gnu::target("avx2"), gnu::always_inline]] inline void Blend16(const std::uint8_t* texels, const WideTint& tint,
                                                                std::uint16_t* out)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + 32));
    __m256i* at = reinterpret_cast<__m256i*>(out);
    if constexpr (K == BlendKind::None) {
        _mm256_storeu_si256(at, Blend16Of<K, Modulate>(first, second, tint, _mm256_setzero_si256()));
    } else if (!AllClear(first, second)) {
        _mm256_storeu_si256(at, Blend16Of<K, Modulate>(first, second, tint, _mm256_loadu_si256(at)));
    }
}

// Fewer than sixteen texels (four bytes each) blended as Blend16 does, the
// rest of the group read as clear texels: the texels and the pixels read
// and the pixels written under lane masks, the pixels in pairs and an odd
// last one alone.
template <BlendKind K, bool Modulate>
[[gnu::target("avx2"), gnu::always_inline]] inline void BlendFew16(const std::uint8_t* texels, int n,
                                                                   const WideTint& tint, std::uint16_t* out)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i first
        = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane));
    const __m256i second = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + 32),
                                                 _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), lane));
    if (K != BlendKind::None && AllClear(first, second))
        return;
    int* pairs = reinterpret_cast<int*>(out);
    const __m256i pairLanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n / 2), lane);
    const bool odd = (n & 1) != 0;
    __m256i d = _mm256_setzero_si256();
    if constexpr (K != BlendKind::None) {
        d = _mm256_maskload_epi32(pairs, pairLanes);
        if (odd)
            d = _mm256_blendv_epi8(
                d, _mm256_set1_epi16(static_cast<short>(out[n - 1])),
                _mm256_cmpeq_epi16(_mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                   _mm256_set1_epi16(static_cast<short>(n - 1))));
    }
    const __m256i made = Blend16Of<K, Modulate>(first, second, tint, d);
    _mm256_maskstore_epi32(pairs, pairLanes, made);
    if (odd) {
        alignas(32) std::uint16_t pixels[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(pixels), made);
        out[n - 1] = pixels[n - 1];
    }
}

// n texels (four bytes each) one after the other blended into n pixels,
// sixteen at a time.
template <BlendKind K, bool Modulate>
[[gnu::target("avx2"), gnu::always_inline]] inline void BlendRunWide(const std::uint8_t* texels, int n,
                                                                     const WideTint& tint, std::uint16_t* out)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        Blend16<K, Modulate>(texels + i * 4, tint, out + i);
    if (i < n)
        BlendFew16<K, Modulate>(texels + i * 4, n - i, tint, out + i);
}

// n texels of three bytes one after the other written into n pixels
// (blending none): sixteen at a time, each group's 48 bytes read by four
// loads inside them and spread to four bytes a texel (the fourth zero), as
// Widen888 does; the last few widened and written as BlendRunWide does.
template <bool Modulate>
[[gnu::target("avx2"), gnu::always_inline]] inline void WriteRun888Wide(const std::uint8_t* texel, int n,
                                                                        const WideTint& tint, std::uint16_t* out)
{
    // Texels 0-3 from bytes 0-11 of a load; texels 12-15 from bytes 4-15 of
    // the load at byte 32, which ends with the group.
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i spreadLast = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                                4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const auto load = [](const std::uint8_t* at) __attribute__((target("avx2")))
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const std::uint8_t* group = texel + i * 3;
        const __m256i first = _mm256_shuffle_epi8(_mm256_set_m128i(load(group + 12), load(group)), spread);
        const __m256i second = _mm256_shuffle_epi8(_mm256_set_m128i(load(group + 32), load(group + 24)), spreadLast);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            Blend16Of<BlendKind::None, Modulate>(first, second, tint, _mm256_setzero_si256()));
    }
    if (i < n) {
        alignas(32) std::uint8_t rest[16 * 4];
        Widen888(texel + i * 3, n - i, rest);
        BlendRunWide<BlendKind::None, Modulate>(rest, n - i, tint, out + i);
    }
}

// Texel (x, y)'s index in storage (TexelIndex) in each lane, x and y
// wrapped or clamped already.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i TexelIndexWide(__m128i tilesShift, __m256i x, __m256i y)
{
    const __m256i mask = _mm256_set1_epi32(kTileSide - 1);
    const __m256i tile = _mm256_add_epi32(_mm256_sll_epi32(_mm256_srli_epi32(y, kTileShift), tilesShift),
                                          _mm256_srli_epi32(x, kTileShift));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(tile, 2 * kTileShift),
                                           _mm256_slli_epi32(_mm256_and_si256(y, mask), kTileShift)),
                           _mm256_and_si256(x, mask));
}

// The four-byte texels at the lanes' indices copied one after the other into
// out: eight loads, which the processors that have AVX2 run sooner than
// their gather.
[[gnu::target("avx2"), gnu::always_inline]] inline void GatherLanes(const std::uint8_t* data, __m256i index,
                                                                    std::uint8_t* out)
{
    alignas(32) std::uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    for (int i = 0; i < 8; ++i)
        std::memcpy(out + i * 4, data + static_cast<std::size_t>(at[i]) * 4, 4);
}

// A texel column or row in each lane wrapped (Repeat) or clamped to 0..mask.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WrapWide(__m256i i, __m256i mask, bool repeat)
{
    return repeat ? _mm256_and_si256(i, mask) : _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), mask);
}

// Whether the 16.16 positions of an affine span's n pixels stay within 32
// bits, where eight lanes can step them.
inline bool FitsLanes(const FixedSteps& steps, int n)
{
    const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    const std::int64_t last = n - 1;
    return fits(steps.u) && fits(steps.v) && fits(steps.u + steps.du * last) && fits(steps.v + steps.dv * last);
}

// The four-byte nearest texels of an affine span's n pixels gathered into
// out, eight at a time (up to seven more past n): the texels NearestRuns
// takes, the positions stepped in 32-bit lanes (FitsLanes).
[[gnu::target("avx2")]] void GatherAffine(const Texture& texture, const FixedSteps& steps, int n, std::uint8_t* out)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto low = [](std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); };
    __m256i u
        = _mm256_add_epi32(_mm256_set1_epi32(low(steps.u)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(low(steps.du))));
    __m256i v
        = _mm256_add_epi32(_mm256_set1_epi32(low(steps.v)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(low(steps.dv))));
    const __m256i du8 = _mm256_set1_epi32(low(steps.du * 8)), dv8 = _mm256_set1_epi32(low(steps.dv * 8));
    const __m256i maskS = _mm256_set1_epi32(texture.width - 1), maskT = _mm256_set1_epi32(texture.height - 1);
    const bool repeatS = texture.wrapS == GL_REPEAT, repeatT = texture.wrapT == GL_REPEAT;
    const __m128i tiles = _mm_cvtsi32_si128(texture.tilesShift);
    const std::uint8_t* data = texture.data.data();
    for (int k = 0; k < n; k += 8) {
        const __m256i x = WrapWide(_mm256_srai_epi32(u, 16), maskS, repeatS);
        const __m256i y = WrapWide(_mm256_srai_epi32(v, 16), maskT, repeatT);
        GatherLanes(data, TexelIndexWide(tiles, x, y), out + k * 4);
        u = _mm256_add_epi32(u, du8);
        v = _mm256_add_epi32(v, dv8);
    }
}

// Wrap's texel in each lane: the coordinate clamped, rounded down, then
// wrapped or clamped.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WrapCoordWide(__m256 u, __m256i mask, bool repeat)
{
    u = _mm256_min_ps(_mm256_set1_ps(1.0e9f), _mm256_max_ps(_mm256_set1_ps(-1.0e9f), u));
    const __m256i i = _mm256_cvttps_epi32(u);
    const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(i), u, _CMP_GT_OQ));
    return WrapWide(_mm256_add_epi32(i, above), mask, repeat);
}

// The four-byte nearest texels of a perspective span's n pixels from pixel
// first on gathered into out, eight at a time (up to seven more past n):
// NearestPerspective's texels, by the same single-precision sums.
[[gnu::target("avx2")]] void GatherPerspective(const Texture& texture, const SpanCoords& c, int first, int n,
                                               std::uint8_t* out)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 width = _mm256_set1_ps(static_cast<float>(texture.width));
    const __m256 height = _mm256_set1_ps(static_cast<float>(texture.height));
    const __m256i maskS = _mm256_set1_epi32(texture.width - 1), maskT = _mm256_set1_epi32(texture.height - 1);
    const bool repeatS = texture.wrapS == GL_REPEAT, repeatT = texture.wrapT == GL_REPEAT;
    const __m128i tiles = _mm_cvtsi32_si128(texture.tilesShift);
    const std::uint8_t* data = texture.data.data();
    for (int k = 0; k < n; k += 8) {
        const __m256 i = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(first + k), lane));
        const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f),
                                       _mm256_add_ps(_mm256_set1_ps(c.q), _mm256_mul_ps(_mm256_set1_ps(c.dq), i)));
        const __m256 s = _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(c.s), _mm256_mul_ps(_mm256_set1_ps(c.ds), i)), w);
        const __m256 t = _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(c.t), _mm256_mul_ps(_mm256_set1_ps(c.dt), i)), w);
        const __m256i x = WrapCoordWide(_mm256_mul_ps(s, width), maskS, repeatS);
        const __m256i y = WrapCoordWide(_mm256_mul_ps(t, height), maskT, repeatT);
        GatherLanes(data, TexelIndexWide(tiles, x, y), out + k * 4);
    }
}

// BlendEights sixteen pixels at a time: the texels of a span drawn at the
// texture's size taken from storage, any other span's gathered a chunk at
// a time (a 32-bit texture's eight at a time).
template <TexelFormat F, Tint T, BlendKind K, bool Perspective>
[[gnu::target("avx2")]] void BlendSixteens(const Shading& shading, const SpanCoords& coords, int first, int count,
                                           std::uint16_t* pixels)
{
    constexpr bool kModulate = T == Tint::Modulate;
    constexpr std::size_t kBytes = F == TexelFormat::Rgba8888 ? 4 : 3;
    const WideTint tint = WideTintOf(shading.color);
    const Texture& texture = *shading.texture;
    FixedSteps steps{};
    if constexpr (!Perspective) {
        steps = FixedStepsOf(texture, coords, first);
        if (steps.AtSize()) {
            NearestRuns<kBytes>(
                texture, steps, count, [&](int k, const std::uint8_t* texel, int run) __attribute__((target("avx2"))) {
                    if constexpr (kBytes == 4)
                        BlendRunWide<K, kModulate>(texel, run, tint, pixels + k);
                    else
                        WriteRun888Wide<kModulate>(texel, run, tint, pixels + k);
                });
            return;
        }
    }
    alignas(32) std::uint8_t texels[(kSpanChunk + 8) * 4];
    for (int done = 0; done < count; done += kSpanChunk) {
        const int n = std::min(kSpanChunk, count - done);
        const FixedSteps at = Perspective || done == 0 ? steps : FixedStepsOf(texture, coords, first + done);
        if (kBytes == 4 && Perspective)
            GatherPerspective(texture, coords, first + done, n, texels);
        else if (kBytes == 4 && FitsLanes(at, n))
            GatherAffine(texture, at, n, texels);
        else
            GatherTexels<kBytes, Perspective>(texture, coords, first + done, n, at, texels);
        BlendRunWide<K, kModulate>(texels, n, tint, pixels + done);
    }
}
#endif

// A 24- or 32-bit texture's nearest texels, tinted by T, written or blended
// by K into a 16-bit row eight at a time: the texels gathered four bytes each
// a chunk at a time, the last few with the rest of a group of eight kept
// clear.
template <TexelFormat F, Tint T, BlendKind K, bool Perspective>
void BlendEights(const Shading& shading, const SpanCoords& coords, int first, int count, std::uint16_t* pixels)
{
#if defined(WREN_WIDE_SPANS)
    if (WideSpans().load(std::memory_order_relaxed)) {
        BlendSixteens<F, T, K, Perspective>(shading, coords, first, count, pixels);
        return;
    }
#endif
    const std::uint32_t color = shading.color;
    const __m128i tint[4] = {_mm_set1_epi16(static_cast<short>(GlSpanChannel(color, 16))),
                             _mm_set1_epi16(static_cast<short>(GlSpanChannel(color, 8))),
                             _mm_set1_epi16(static_cast<short>(GlSpanChannel(color, 0))),
                             _mm_set1_epi16(static_cast<short>(GlSpanChannel(color, 24)))};
    constexpr bool kModulate = T == Tint::Modulate;
    constexpr std::size_t kBytes = F == TexelFormat::Rgba8888 ? 4 : 3;
    // Without perspective the texel steps are worked out once for the span.
    FixedSteps steps{};
    if constexpr (!Perspective) {
        steps = FixedStepsOf(*shading.texture, coords, first);
        if (kBytes == 4 && steps.AtSize()) {
            // Drawn at its size: the texels of a run lie one after the other
            // in storage and are blended from there, eight at a time.
            NearestRuns<kBytes>(*shading.texture, steps, count, [&](int k, const std::uint8_t* texel, int run) {
                int i = 0;
                for (; i + 8 <= run; i += 8)
                    Blend8<K, kModulate>(texel + i * 4, tint, pixels + k + i);
                if (i < run)
                    BlendFew<K, kModulate>(texel + i * 4, run - i, tint, pixels + k + i);
            });
            return;
        }
    }
    alignas(16) std::uint8_t texels[(kSpanChunk + 8) * 4];
    for (int done = 0; done < count; done += kSpanChunk) {
        const int n = std::min(kSpanChunk, count - done);
        GatherTexels<kBytes, Perspective>(
            *shading.texture, coords, first + done, n,
            Perspective || done == 0 ? steps : FixedStepsOf(*shading.texture, coords, first + done), texels);
        std::uint16_t* row = pixels + done;
        int k = 0;
        for (; k + 8 <= n; k += 8)
            Blend8<K, kModulate>(texels + k * 4, tint, row + k);
        if (k < n)
            BlendFew<K, kModulate>(texels + k * 4, n - k, tint, row + k);
    }
}
#endif

// Texels of format F, tinted by T, blended by K into a 16-bit row, each
// straight into its pixel: what ShadeSpan and WriteSpan give, without the
// fragments between them and with no choice left to make per pixel.
template <TexelFormat F, Tint T, BlendKind K, bool Perspective>
void DirectRuns(const Shading& shading, const SpanCoords& coords, int first, int count, std::uint16_t* pixels)
{
#if defined(__SSE2__)
    // A 24-bit texture's texels lack alpha: written, not blended, eight at a time.
    if constexpr ((F == TexelFormat::Rgba8888 && T != Tint::Replace)
                  || (F == TexelFormat::Rgb888 && K == BlendKind::None)) {
        BlendEights<F, T, K, Perspective>(shading, coords, first, count, pixels);
        return;
    }
#endif
    constexpr std::size_t kBytes = F == TexelFormat::Rgba8888 ? 4 : F == TexelFormat::Rgb888 ? 3 : 2;
    const std::uint32_t color = shading.color;
    const std::uint8_t* m = shading.modulate ? shading.modulate->data() : nullptr;
    // A texel blended over a pixel: what the pixel becomes.
    const auto blended = [color, m](std::uint32_t texel, std::uint16_t d) -> std::uint16_t {
        const std::uint32_t src = Tinted<F, T>(color, m, texel);
        const std::uint32_t a = src >> 24;
        if (a == 0)
            return d;
        if (K == BlendKind::Over && a == 255)
            return To565(src);
        return To565(K == BlendKind::Over ? BlendOver(src, From565(d)) : BlendAdd(src, From565(d)));
    };
    // The last texel blended and its pixel: a run of one texel over one
    // colour (a shadow, a faded image over a plain ground) is tinted and
    // blended once.
    std::uint32_t lastTexel = 0;
    std::uint16_t lastDst = 0;
    std::uint16_t lastOut = K == BlendKind::None ? 0 : blended(0, 0);
    const auto run = [&](int k, const std::uint8_t* texel, int n) {
        std::uint16_t* out = pixels + k;
        if constexpr (F == TexelFormat::Rgb565 && T == Tint::AsIs && K != BlendKind::Add) {
            // Opaque and untouched: a 565 texel is its pixel.
            std::memcpy(out, texel, static_cast<std::size_t>(n) * 2);
        } else {
            for (int i = 0; i < n; ++i, texel += kBytes) {
                if constexpr (F == TexelFormat::Rgba8888 && K != BlendKind::None)
                    if (texel[3] == 0) // stays 0 however tinted: the pixel is left
                        continue;
                if constexpr (K == BlendKind::None) {
                    out[i] = To565(Tinted<F, T>(color, m, Fetch<F>(texel)));
                } else {
                    const std::uint32_t p = Fetch<F>(texel);
                    const std::uint16_t d = out[i];
                    if (p != lastTexel || d != lastDst) {
                        lastTexel = p;
                        lastDst = d;
                        lastOut = blended(p, d);
                    }
                    out[i] = lastOut;
                }
            }
        }
    };
    if constexpr (Perspective)
        NearestPerspective(*shading.texture, coords, first, count,
                           [&run](int k, const std::uint8_t* texel) { run(k, texel, 1); });
    else
        NearestRuns<kBytes>(*shading.texture, coords, first, count, run);
}

template <TexelFormat F, Tint T, BlendKind K>
void DirectSpan(const Shading& shading, const SpanCoords& coords, int first, int count, std::uint16_t* pixels)
{
    if (shading.perspective)
        DirectRuns<F, T, K, true>(shading, coords, first, count, pixels);
    else
        DirectRuns<F, T, K, false>(shading, coords, first, count, pixels);
}

template <TexelFormat F, Tint T>
bool DirectBlend(const Shading& shading, const SpanCoords& coords, int first, int count, std::uint16_t* pixels)
{
    switch (KindOf(shading)) {
    case BlendKind::None:
        DirectSpan<F, T, BlendKind::None>(shading, coords, first, count, pixels);
        return true;
    case BlendKind::Over:
        DirectSpan<F, T, BlendKind::Over>(shading, coords, first, count, pixels);
        return true;
    case BlendKind::Add:
        DirectSpan<F, T, BlendKind::Add>(shading, coords, first, count, pixels);
        return true;
    case BlendKind::Factors:
        break;
    }
    return false;
}

template <TexelFormat F>
bool DirectTint(const Shading& shading, const SpanCoords& coords, int first, int count, std::uint16_t* pixels)
{
    // A texture of every channel replaces the colour whole.
    if (shading.envMode == GL_REPLACE && F != TexelFormat::Rgba8888)
        return DirectBlend<F, Tint::Replace>(shading, coords, first, count, pixels);
    if (shading.envMode != GL_REPLACE && shading.modulate)
        return DirectBlend<F, Tint::Modulate>(shading, coords, first, count, pixels);
    return DirectBlend<F, Tint::AsIs>(shading, coords, first, count, pixels);
}

} // namespace

bool UseSpanWidth(SpanWidth width)
{
    switch (width) {
    case SpanWidth::kSse2:
#if defined(__SSE2__)
        WideSpans().store(false, std::memory_order_relaxed);
        return true;
#else
        return false;
#endif
    case SpanWidth::kAvx2:
#if defined(WREN_WIDE_SPANS)
        if (!__builtin_cpu_supports("avx2"))
            return false;
        WideSpans().store(true, std::memory_order_relaxed);
        return true;
#else
        return false;
#endif
    case SpanWidth::kWidest:
#if defined(WREN_WIDE_SPANS)
        WideSpans().store(__builtin_cpu_supports("avx2") != 0, std::memory_order_relaxed);
#endif
        return true;
    }
    return false;
}

bool CopySpan(const Shading& shading, const SpanCoords& coords, int first, int count, Surface& surface, int row, int x)
{
    const Texture* texture = shading.texture;
    if (!texture || shading.linear || surface.config->format != BufferFormat::Rgb565)
        return false;
    std::uint16_t* pixels = surface.pixels16.data()
        + static_cast<std::size_t>(row) * static_cast<std::size_t>(surface.width) + static_cast<std::size_t>(x);
    switch (texture->format) {
    case TexelFormat::Rgb565:
        return DirectTint<TexelFormat::Rgb565>(shading, coords, first, count, pixels);
    case TexelFormat::Rgb888:
        return DirectTint<TexelFormat::Rgb888>(shading, coords, first, count, pixels);
    case TexelFormat::Rgba8888:
        return DirectTint<TexelFormat::Rgba8888>(shading, coords, first, count, pixels);
    default:
        return false;
    }
}

} // namespace platform::gl
