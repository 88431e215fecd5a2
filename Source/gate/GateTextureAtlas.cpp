#include "Source/gate/GateTextureAtlas.h"

#include "platform/base/Debug.h"

#include <algorithm>

namespace gate {
namespace {

struct PixelFormat {
    GLenum format;
    GLenum type;
    GLint alignment;
};

bool FormatOf(int depth, PixelFormat& out)
{
    switch (depth) {
    case 16:
        out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
        return true;
    case 24:
        out = {GL_RGB, GL_UNSIGNED_BYTE, 1};
        return true;
    case 32:
        out = {GL_RGBA, GL_UNSIGNED_BYTE, 4};
        return true;
    default:
        return false;
    }
}

// The smallest power of two at least size, at most limit.
int PageSide(int size, int limit)
{
    int side = 1;
    while (side < size && side < limit)
        side *= 2;
    return side;
}

} // namespace

GLuint GateTextureAtlas::NewPage(int depth, int width, int height)
{
    PixelFormat format{};
    if (!FormatOf(depth, format)) {
        NKDbgPrintfW(u"[3dGate Error]  Do not Support Bitcount in texture manager \n");
        return 0;
    }
    if (m_depth == 0)
        m_depth = depth;
    else if (m_depth != depth) {
        NKDbgPrintfW(u"[3dGate Error]  unconsistent bpp management ! \n");
        return 0;
    }
    const int pageWidth = m_fitted ? PageSide(width, kPageWidth) : kPageWidth;
    const int pageHeight = m_fitted ? PageSide(height, kPageHeight) : kPageHeight;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // A new page is cleared (transparent black: the image made without
    // pixels), so that its free parts hold the same pixels on every run.
    glPixelStorei(GL_UNPACK_ALIGNMENT, format.alignment);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.format), pageWidth, pageHeight, 0, format.format,
                 format.type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_pages.push_back(texture);
    m_free.push_back(GateAtlasEntry{texture, 0, 0, pageWidth, pageHeight, pageWidth, pageHeight});
    return texture;
}

const GateAtlasEntry* GateTextureAtlas::Allocate(int width, int height, const void* pixels, int depth)
{
    PixelFormat format{};
    if (width <= 0 || height <= 0 || width > kPageWidth || height > kPageHeight || !pixels) {
        NKDbgPrintfW(u"[3dGate Error]  image of %dx%d does not fit a texture page \n", width, height);
        return nullptr;
    }
    if (!FormatOf(depth, format) || (m_depth != 0 && depth != m_depth)) {
        NKDbgPrintfW(u"[3dGate Error]  unconsistent bpp management ! \n");
        return nullptr;
    }
    // Best fit: the free rectangle that leaves the least on its shorter side
    // (then on its longer side), the first of equals in the list. Images of
    // one height fill a row, and large blocks stay whole for large images.
    auto found = m_free.end();
    long bestShort = 0, bestLong = 0;
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        if (it->width < width || it->height < height)
            continue;
        const long leftWidth = it->width - width;
        const long leftHeight = it->height - height;
        const long shortSide = std::min(leftWidth, leftHeight);
        const long longSide = std::max(leftWidth, leftHeight);
        if (found == m_free.end() || shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
            found = it;
            bestShort = shortSide;
            bestLong = longSide;
        }
    }
    if (found == m_free.end()) {
        if (NewPage(depth, width, height) == 0)
            return nullptr;
        found = std::prev(m_free.end());
    }
    const GateAtlasEntry f = *found;
    // The rest of the free rectangle: right of the image (the image's height)
    // and below it (the full width). Empty rests are not kept.
    if (f.width > width)
        m_free.insert(found,
                      GateAtlasEntry{f.texture, f.x + width, f.y, f.width - width, height, f.pageWidth, f.pageHeight});
    if (f.height > height)
        m_free.insert(
            found, GateAtlasEntry{f.texture, f.x, f.y + height, f.width, f.height - height, f.pageWidth, f.pageHeight});
    m_free.erase(found);
    m_used.push_back(GateAtlasEntry{f.texture, f.x, f.y, width, height, f.pageWidth, f.pageHeight});

    glPixelStorei(GL_UNPACK_ALIGNMENT, format.alignment);
    glBindTexture(GL_TEXTURE_2D, f.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, f.x, f.y, width, height, format.format, format.type, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return &m_used.back();
}

void GateTextureAtlas::Reset()
{
    if (!m_pages.empty())
        glDeleteTextures(static_cast<GLsizei>(m_pages.size()), m_pages.data());
    m_pages.clear();
    m_used.clear();
    m_free.clear();
    m_depth = 0;
}

} // namespace gate
