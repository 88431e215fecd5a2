// Textures of platform/gl: kept in the format they were uploaded in (a 5-6-5
// texture stays 2 bytes a texel), one copy only, rows in upload order (row 0
// is t = 0), and the names shared between the contexts that share them. A
// texture's texels are a mapping of their own (PageBuffer), given back whole
// when the texture goes instead of staying in a thread's malloc arena.
//
// The texels are stored in square tiles of 32 x 32 (a 32-bit tile is one
// 4 KB page), the tiles row by row, and the mapping's pages are made at
// their first write: a texture atlas page costs memory only for the tiles
// its images reach, and a tile that only ever received zero texels (the
// clear parts of the images) is never written at all: it reads as zero, as
// it was uploaded.
#pragma once

#include "platform/base/PageBuffer.h"
#include "platform/gl/Gl.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform::gl {

enum class TexelFormat {
    None,
    Rgb565,
    Rgb888,
    Rgba8888,
    Rgba4444,
    Rgba5551,
    Luminance,
    Alpha,
    LuminanceAlpha,
};

// Texels are stored in tiles of kTileSide x kTileSide, the tiles row by
// row; a texture narrower or lower than a tile is stored as one tile.
inline constexpr int kTileShift = 5;
inline constexpr int kTileSide = 1 << kTileShift;

// Where a texture's texel (x, y) is in its storage, in texels, for tilesShift
// log2 of the tiles in a row of tiles.
inline std::size_t TexelIndex(int tilesShift, std::size_t x, std::size_t y)
{
    constexpr std::size_t kMask = kTileSide - 1;
    const std::size_t tile = ((y >> kTileShift) << tilesShift) + (x >> kTileShift);
    return (tile << (2 * kTileShift)) | ((y & kMask) << kTileShift) | (x & kMask);
}

struct Texture {
    int width = 0;
    int height = 0;
    TexelFormat format = TexelFormat::None;
    GLenum glFormat = 0;
    GLenum glType = 0;
    int texelBytes = 0;
    PageBuffer data; // zeroed when made, tiled (TexelIndex)
    int tilesShift = 0;
    std::vector<bool> tileWritten; // since the image was made
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_REPEAT;
    GLenum wrapT = GL_REPEAT;

    // Has an image and a minifying filter that needs no mipmaps: otherwise
    // texturing is off for what it would draw, as for any incomplete texture.
    bool Complete() const;
    // Takes zeroed storage for an image of width x height (powers of two)
    // in the format; false, keeping nothing, when memory runs out.
    bool MakeImage(int imageWidth, int imageHeight, TexelFormat texel, int bytes);
};

// The texture names of the contexts that share them.
struct TextureSet {
    std::mutex mutex;
    GLuint next = 1;
    // A name given by glGenTextures has no object until first bound.
    std::unordered_map<GLuint, std::shared_ptr<Texture>> objects;
};

// The texel format of a format/type pair: GL_INVALID_ENUM for a format or
// type outside the set, GL_INVALID_OPERATION for a pair that does not go
// together, else GL_NO_ERROR.
GLenum TexelFormatOf(GLenum format, GLenum type, TexelFormat& out, int& texelBytes);

// Copies width x height texels laid out as GL unpacks them (each row padded to
// alignment) into the texture at (x, y). A tile not yet written whose part
// of the image is all zero bytes is left as it is (zero, never touched).
void CopyIn(Texture& texture, int x, int y, int width, int height, const void* pixels, int alignment);

// A texel as 0xAARRGGBB; a format without colour gives white, one without
// alpha gives 255.
inline std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

template <TexelFormat F> inline std::uint32_t Fetch(const std::uint8_t* texel)
{
    if constexpr (F == TexelFormat::Rgb888)
        return Pack(texel[0], texel[1], texel[2], 255);
    else if constexpr (F == TexelFormat::Rgba8888)
        return Pack(texel[0], texel[1], texel[2], texel[3]);
    else if constexpr (F == TexelFormat::Luminance)
        return Pack(texel[0], texel[0], texel[0], 255);
    else if constexpr (F == TexelFormat::Alpha)
        return Pack(255, 255, 255, texel[0]);
    else if constexpr (F == TexelFormat::LuminanceAlpha)
        return Pack(texel[0], texel[0], texel[0], texel[1]);
    else {
        std::uint16_t v;
        std::memcpy(&v, texel, 2);
        if constexpr (F == TexelFormat::Rgb565) {
            const std::uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            return Pack((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255);
        } else if constexpr (F == TexelFormat::Rgba4444) {
            return Pack((v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
        } else {
            const std::uint32_t r = v >> 11, g = (v >> 6) & 31, b = (v >> 1) & 31;
            return Pack((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2), (v & 1) ? 255 : 0);
        }
    }
}

// Whether texels of the format carry colour, and alpha (GL_REPLACE takes
// only those from the texture).
bool HasColour(TexelFormat format);
bool HasAlpha(TexelFormat format);

} // namespace platform::gl
