// The pixel side of platform/gl's triangles: a span of fragments shaded (the
// texture sampled and combined with the constant colour) and written into a
// row of the colour buffer (blended when asked).
#pragma once

#include "platform/gl/GlInternal.h"

#include <array>
#include <cstdint>

namespace platform::gl {

// A span's texture coordinates as planes over the window: at pixel i of the
// span (0 first) the coordinate is base + step * i; with perspective, s and t
// are sq / q and tq / q.
struct SpanCoords {
    float s, ds;
    float t, dt;
    float q, dq;
};

// A constant colour's products: at channel * 256 + v (channel 0 blue, 1
// green, 2 red, 3 alpha) the value v times the colour's channel / 255,
// rounded.
using ModulateTable = std::array<std::uint8_t, 4 * 256>;
void MakeModulateTable(std::uint32_t color, ModulateTable& table);

// What a draw call's fragments are: the texture (null when texturing is off)
// with the filter chosen for the triangle, the constant colour (with its
// products, made once for the draw call when it modulates) and the
// environment.
struct Shading {
    const Texture* texture = nullptr;
    bool linear = false;
    bool perspective = false;
    std::uint32_t color = 0xFFFFFFFF;        // 0xAARRGGBB
    const ModulateTable* modulate = nullptr; // set whenever a texture is modulated by a colour not white
    GLenum envMode = GL_MODULATE;
    bool blend = false;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
};

inline constexpr int kSpanChunk = 256;

// Shades count (at most kSpanChunk) fragments starting at the span's pixel
// first into out (0xAARRGGBB).
void ShadeSpan(const Shading& shading, const SpanCoords& coords, int first, int count, std::uint32_t* out);

// Writes count shaded fragments into the buffer row from pixel x on.
void WriteSpan(const Shading& shading, Surface& surface, int row, int x, int count, const std::uint32_t* fragments);

// Writes count fragments of a nearest 16-, 24- or 32-bit
// texture straight into a 16-bit buffer's row, each texel tinted and blended
// on its way (opaque untouched 16-bit texels copied a run at a time), when the
// blending is none, over or added; false (and nothing written) otherwise:
// ShadeSpan and WriteSpan do it, with the same result.
bool CopySpan(const Shading& shading, const SpanCoords& coords, int first, int count, Surface& surface, int row, int x);

// The vector width the direct spans of 24- and 32-bit textures run at: the
// widest the processor has unless another is asked for (every width gives
// the same pixels).
enum class SpanWidth { kWidest, kSse2, kAvx2 };
// Runs the direct spans at the given width from now on; false, changing
// nothing, when the processor lacks it.
bool UseSpanWidth(SpanWidth width);

// A colour of the buffer's format from 0xAARRGGBB, and back.
std::uint16_t To565(std::uint32_t argb);
std::uint32_t From565(std::uint16_t pixel);

} // namespace platform::gl
