/*
 * Loads the 3D menu's images into GL textures. GateReadFile reads a whole file of at most 8 MiB.
 * AddTexture resolves the path, picks the format from the file name, decodes, and passes the
 * pixels to the virtual Upload. Upload places them in the shared atlas of their depth, or in the
 * background's own atlas, while holding the GL lock with a context current. Bind maps each
 * vertex's unit u, v into the image's region on its page, and Unbind turns that state off again.
 */
#include "Source/gate/GateTexture.h"

#include "Source/gate/GateDecoder.h"
#include "Source/gate/GateGL.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include "platform/gl/EglApi.h"

namespace gate {
namespace {

// The largest file read: an uncompressed 1024x1024 image of 32 bits with
// room for its headers, or a PNG of the same.
constexpr std::size_t kMaxFileSize = 8u * 1024 * 1024;

// Relative paths are resolved below this folder.
const std::string kUnitFolder = "\\NAND\\Wren";
// Only a held path with this ending has its write time checked for a reload.
const std::string kUserBackground = "\\User_BG.bmp";

struct SharedAtlases {
    GateTextureAtlas depth16, depth24, depth32;
};

// One atlas per depth, shared by every GateTexture and built on first use.
SharedAtlases& Shared()
{
    static SharedAtlases atlases;
    return atlases;
}

// Uploads are refused unless the calling thread has an EGL context current.
bool ContextCurrent()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

} // namespace

bool GateReadFile(const std::string& unitPath, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const std::u16string wide = platform::FromUtf8(unitPath);
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // Refuses files of 4 GiB or more (high is nonzero), a failed size query, and anything over
    // kMaxFileSize.
    bool ok = high == 0 && low != INVALID_FILE_SIZE && low <= kMaxFileSize;
    if (ok) {
        bytes.resize(low);
        DWORD read = 0;
        // An empty file succeeds without a ReadFile call. A short read counts as a failure.
        ok = low == 0 || (ReadFile(file, bytes.data(), low, &read, nullptr) && read == low);
    }
    CloseHandle(file);
    if (!ok)
        bytes.clear();
    return ok;
}

GateTextureAtlas* GateTexture::Atlas(int depth)
{
    switch (depth) {
    case 16:
        return &Shared().depth16;
    case 24:
        return &Shared().depth24;
    case 32:
        return &Shared().depth32;
    default:
        return nullptr;
    }
}

void GateTexture::ResetAtlases()
{
    auto lock = GateGL::Lock();
    Shared().depth16.Reset();
    Shared().depth24.Reset();
    Shared().depth32.Reset();
}

BOOL GateTexture::AddTexture(const std::string& path, BOOL absolute)
{
    // Refused only when the path as given equals the held resolved path and lies under the unit
    // folder, for example an absolute "\NAND\Wren\a.bmp" passed twice.
    if (!m_path.empty() && m_path == path && m_path.compare(0, kUnitFolder.size(), kUnitFolder) == 0) {
        NKDbgPrintfW(u"[3dGate] Warning : already this function was called \r\n");
        return FALSE;
    }
    // A relative "menu\a.png" becomes "\NAND\Wren\menu\a.png".
    std::string resolved = absolute ? path : kUnitFolder + "\\";
    if (!absolute)
        resolved.append(path);
    // Set before any check, so that the failure logs below name this file.
    m_path = resolved;
    const std::u16string shown = platform::FromUtf8(resolved);
    bool hasDot = false;
    // The format comes from the path as given. A name with no dot fails before the format is
    // looked at.
    const GateImageFormat format = GateFormatOf(path, &hasDot);
    if (!hasDot) {
        NKDbgPrintfW(u"[3dGate] Error : Can not find dot of  Image File \r\n");
        return FALSE;
    }
    if (format == GateImageFormat::Unknown) {
        NKDbgPrintfW(u"[3dGate] Error : Unknown Image File Format \r\n");
        NKDbgPrintfW(u"[3dGate] Error : Image File Open Fail (%s) \r\n", shown);
        return FALSE;
    }
    std::vector<std::uint8_t> bytes;
    GateImageData image;
    if (!GateReadFile(resolved, bytes) || !GateDecode(format, bytes.data(), bytes.size(), image)) {
        NKDbgPrintfW(u"[3dGate] Error : Image File Open Fail (%s) \r\n", shown);
        return FALSE;
    }
    bytes.clear();
    // The depth is held only while Upload runs, so that Upload picks the atlas for the decoded
    // pixels. It is 0 again afterwards.
    m_bpp = image.bpp;
    const BOOL uploaded = Upload(image.pixels.data(), image.width, image.height);
    m_bpp = 0;
    return uploaded;
}

BOOL GateTexture::Upload(const std::uint8_t* pixels, int width, int height)
{
    GateTextureAtlas* atlas = Atlas(m_bpp);
    if (!atlas) {
        NKDbgPrintfW(u"[3Dgate Error] do not support Texture Depth\n");
        return FALSE;
    }
    // The lock covers both the context check and the placement.
    auto lock = GateGL::Lock();
    if (!ContextCurrent()) {
        NKDbgPrintfW(u"[3Dgate Error] no GL context for (%s)\n", platform::FromUtf8(m_path));
        return FALSE;
    }
    m_entry = atlas->Allocate(width, height, pixels, m_bpp);
    // Whole before another context draws with it.
    glFinish();
    return m_entry ? TRUE : FALSE;
}

void GateTexture::Bind(const float* unitCoords, int count)
{
    if (!m_entry) {
        NKDbgPrintfW(u"[3Dgate Error] No Image : (%s) \r\n", platform::FromUtf8(m_path));
        return;
    }
    // Example: an entry at x 256, 128 wide, on a 1024-wide page, with cu 0.5, gives (256 + 64) /
    // 1024 = 0.3125.
    m_coords.resize(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        const float cu = unitCoords[i * 2];
        const float cv = unitCoords[i * 2 + 1];
        m_coords[i * 2] = (static_cast<float>(m_entry->x) + static_cast<float>(m_entry->width) * cu)
            / static_cast<float>(m_entry->pageWidth);
        m_coords[i * 2 + 1] = (static_cast<float>(m_entry->y) + static_cast<float>(m_entry->height) * cv)
            / static_cast<float>(m_entry->pageHeight);
    }
    glBindTexture(GL_TEXTURE_2D, m_entry->texture);
    // GL keeps a pointer into m_coords, so the array must not change until the draw is done.
    glTexCoordPointer(2, GL_FLOAT, 0, m_coords.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GateTexture::Unbind()
{
    // Bind did nothing without a region, so there is nothing to undo.
    if (!m_entry)
        return;
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
}

BOOL GateBackgroundTexture::Upload(const std::uint8_t* pixels, int width, int height)
{
    // The background checks the depth itself because it uses its own atlas rather than the shared
    // lookup.
    if (m_bpp != 16 && m_bpp != 24 && m_bpp != 32) {
        NKDbgPrintfW(u"[3Dgate Error] do not support Texture Depth\n");
        return FALSE;
    }
    auto lock = GateGL::Lock();
    if (!ContextCurrent()) {
        NKDbgPrintfW(u"[3Dgate Error] no GL context for (%s)\n", platform::FromUtf8(m_path));
        return FALSE;
    }
    m_entry = m_atlas.Allocate(width, height, pixels, m_bpp);
    glFinish();
    return m_entry ? TRUE : FALSE;
}

BOOL GateBackgroundTexture::BackgroundChanged(const std::string& path)
{
    // A first or different path always needs loading.
    if (m_path.empty() || m_path != path)
        return TRUE;
    // The same path, when it is not the user background, is never loaded again.
    if (path.size() < kUserBackground.size()
        || path.compare(path.size() - kUserBackground.size(), kUserBackground.size(), kUserBackground) != 0)
        return FALSE;
    const std::u16string wide = platform::FromUtf8(path);
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NKDbgPrintfW(u"!!! [3d gate] warning  : failed to open file\r\n");
        return FALSE;
    }
    FILETIME written{};
    const BOOL fetched = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    // The first time the file is seen, its write time is recorded and it counts as changed, unless
    // that time could not be read.
    if (!m_seenTime) {
        if (!fetched)
            return FALSE;
        m_seenTime = true;
        m_fileTime = written;
        return TRUE;
    }
    // An unchanged or unreadable write time means no reload.
    if (!fetched || CompareFileTime(&written, &m_fileTime) == 0)
        return FALSE;
    m_fileTime = written;
    return TRUE;
}

BOOL GateBackgroundTexture::ReloadBackground(const std::string& path)
{
    if (path.empty() || !BackgroundChanged(path))
        return FALSE;
    {
        auto lock = GateGL::Lock();
        // The pages are deleted only with a context current. The entry is forgotten in either
        // case, so Bind never uses a deleted page.
        if (ContextCurrent())
            m_atlas.Reset();
        m_entry = nullptr;
    }
    // TRUE is returned once a reload has been tried, whatever AddTexture reports.
    AddTexture(path, TRUE);
    return TRUE;
}

} // namespace gate
