/*
 * Builds and fills a texture's tiled texel storage, and maps GL upload format/type pairs to stored
 * texel formats. TexelFormatOf supplies the texel size that MakeImage and CopyIn both use.
 * MakeImage sizes a fresh page buffer to whole tiles, records the tiles-per-row shift that
 * TexelIndex needs, and marks every tile unwritten. CopyIn then copies an upload tile by tile,
 * skipping any unwritten tile whose part of the upload is all zero so that its pages are never
 * made.
 */
#include "platform/gl/GlTextureInternal.h"

#include <algorithm>

namespace platform::gl {
namespace {

// Returns the smallest shift with 1 << shift >= n: 1 gives 0, 4 gives 2, 5 gives 3.
int Log2(int n)
{
    int shift = 0;
    while ((1 << shift) < n)
        ++shift;
    return shift;
}

// Whether rows x rowBytes bytes, stride apart, are all zero.
bool AllZero(const std::uint8_t* in, std::size_t rows, std::size_t rowBytes, std::size_t stride)
{
    for (std::size_t row = 0; row < rows; ++row, in += stride)
        if (std::any_of(in, in + rowBytes, [](std::uint8_t b) { return b != 0; }))
            return false;
    return true;
}

} // namespace

bool Texture::Complete() const
{
    return format != TexelFormat::None && (minFilter == GL_NEAREST || minFilter == GL_LINEAR);
}

bool Texture::MakeImage(int imageWidth, int imageHeight, TexelFormat texel, int bytes)
{
    // At least one tile each way, so an 8 x 8 image still takes one 32 x 32 tile; a 256 x 64 image
    // gives 8 x 2 tiles.
    const int tilesX = std::max(1, imageWidth / kTileSide), tilesY = std::max(1, imageHeight / kTileSide);
    const std::size_t tiles = static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY);
    // A new buffer of the exact size, so that a smaller image gives the
    // larger one's memory back; its pages are made as tiles are written.
    PageBuffer fresh(tiles * kTileSide * kTileSide * static_cast<std::size_t>(bytes), PageBuffer::Pages::OnWrite);
    // On failure the old image and all its fields stay as they were.
    if (fresh.empty())
        return false;
    data = std::move(fresh);
    width = imageWidth;
    height = imageHeight;
    format = texel;
    texelBytes = bytes;
    // With 8 tiles a row, tilesShift is 3, which TexelIndex uses to shift the tile row.
    tilesShift = Log2(tilesX);
    // Every tile starts unwritten, matching the fresh zeroed pages.
    tileWritten.assign(tiles, false);
    return true;
}

GLenum TexelFormatOf(GLenum format, GLenum type, TexelFormat& out, int& texelBytes)
{
    // The format is checked first, so an unknown format gives GL_INVALID_ENUM whatever the type.
    switch (format) {
    case GL_RGB:
    case GL_RGBA:
    case GL_LUMINANCE:
    case GL_ALPHA:
    case GL_LUMINANCE_ALPHA:
        break;
    default:
        return GL_INVALID_ENUM;
    }
    switch (type) {
    case GL_UNSIGNED_BYTE: {
        struct {
            GLenum format;
            TexelFormat texel;
            int bytes;
        } const kBytes[] = {{GL_RGB, TexelFormat::Rgb888, 3},
                            {GL_RGBA, TexelFormat::Rgba8888, 4},
                            {GL_LUMINANCE, TexelFormat::Luminance, 1},
                            {GL_ALPHA, TexelFormat::Alpha, 1},
                            {GL_LUMINANCE_ALPHA, TexelFormat::LuminanceAlpha, 2}};
        // The format is already one of these five, so exactly one entry matches and sets out and
        // texelBytes.
        for (const auto& k : kBytes)
            if (k.format == format) {
                out = k.texel;
                texelBytes = k.bytes;
            }
        return GL_NO_ERROR;
    }
    case GL_UNSIGNED_SHORT_5_6_5:
        if (format != GL_RGB)
            return GL_INVALID_OPERATION;
        out = TexelFormat::Rgb565;
        texelBytes = 2;
        return GL_NO_ERROR;
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        if (format != GL_RGBA)
            return GL_INVALID_OPERATION;
        out = type == GL_UNSIGNED_SHORT_4_4_4_4 ? TexelFormat::Rgba4444 : TexelFormat::Rgba5551;
        texelBytes = 2;
        return GL_NO_ERROR;
    default:
        return GL_INVALID_ENUM;
    }
}

void CopyIn(Texture& texture, int x, int y, int width, int height, const void* pixels, int alignment)
{
    const std::size_t bytes = static_cast<std::size_t>(texture.texelBytes);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Rounds each source row up to the alignment: width 5 in RGB (15 bytes) with alignment 4 gives
    // a stride of 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bytes + align - 1) / align * align;
    const auto* in = static_cast<const std::uint8_t*>(pixels);
    // Tile by tile: within a tile, each row's part of the image is one run.
    for (int top = y; top < y + height; top = (top / kTileSide + 1) * kTileSide) {
        const int bottom = std::min(y + height, (top / kTileSide + 1) * kTileSide);
        for (int left = x; left < x + width; left = (left / kTileSide + 1) * kTileSide) {
            const int right = std::min(x + width, (left / kTileSide + 1) * kTileSide);
            const std::size_t runBytes = static_cast<std::size_t>(right - left) * bytes;
            const std::uint8_t* from
                = in + static_cast<std::size_t>(top - y) * stride + static_cast<std::size_t>(left - x) * bytes;
            // The tile number is TexelIndex of the run's first texel with the within-tile bits
            // shifted off.
            const std::size_t tile
                = TexelIndex(texture.tilesShift, static_cast<std::size_t>(left), static_cast<std::size_t>(top))
                >> (2 * kTileShift);
            // A tile already written is always copied into. A never-written tile whose band is all
            // zero is skipped, because it already reads as zero and stays unmapped.
            if (!texture.tileWritten[tile]) {
                if (AllZero(from, static_cast<std::size_t>(bottom - top), runBytes, stride))
                    continue;
                texture.tileWritten[tile] = true;
            }
            // Within a tile, x is the low bits of the index, so each row of the run lands
            // contiguously.
            for (int row = top; row < bottom; ++row, from += stride)
                std::memcpy(
                    texture.data.data()
                        + TexelIndex(texture.tilesShift, static_cast<std::size_t>(left), static_cast<std::size_t>(row))
                            * bytes,
                    from, runBytes);
        }
    }
}

// Only Alpha lacks colour; None counts as having it here.
bool HasColour(TexelFormat format)
{
    return format != TexelFormat::Alpha;
}

bool HasAlpha(TexelFormat format)
{
    switch (format) {
    case TexelFormat::Rgba8888:
    case TexelFormat::Rgba4444:
    case TexelFormat::Rgba5551:
    case TexelFormat::Alpha:
    case TexelFormat::LuminanceAlpha:
        return true;
    default:
        return false;
    }
}

} // namespace platform::gl
