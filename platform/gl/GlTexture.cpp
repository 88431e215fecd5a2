#include "platform/gl/GlTextureInternal.h"

namespace platform::gl {

bool Texture::Complete() const
{
    return format != TexelFormat::None && (minFilter == GL_NEAREST || minFilter == GL_LINEAR);
}

GLenum TexelFormatOf(GLenum format, GLenum type, TexelFormat& out, int& texelBytes)
{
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
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(texture.texelBytes);
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t stride = (rowBytes + align - 1) / align * align;
    const std::size_t pitch = static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.texelBytes);
    const auto* in = static_cast<const std::uint8_t*>(pixels);
    std::uint8_t* out = texture.data.data() + static_cast<std::size_t>(y) * pitch
        + static_cast<std::size_t>(x) * static_cast<std::size_t>(texture.texelBytes);
    for (int row = 0; row < height; ++row, in += stride, out += pitch)
        std::memcpy(out, in, rowBytes);
}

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
