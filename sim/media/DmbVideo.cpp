/*
 * Gives the capture port the DMB input's picture from the run-time module. Look asks the module
 * for its tuned on-air service and yields an empty Seen (black) unless that service is television
 * at or above CDmbSound::kWeakLevel; otherwise it yields the service's name and the host path of
 * its media file. Still draws a named Seen as a test card with GDI, and Line gives the status
 * text. The host path is cached in m_media and m_host between calls to Look.
 */
#include "sim/media/DmbVideo.h"

#include "platform/base/Text.h"
#include "platform/gfx/Gdi.h"
#include "platform/io/File.h"
#include "sim/audio/DmbSound.h"

#include <algorithm>

namespace sim {
namespace {

// Colour bars over a dark band that carries the service's name, width x
// height 0xRRGGBB.
std::vector<std::uint32_t> TestCard(const std::string& name, int width, int height)
{
    // Each bar is picked by x * 8 / width, so each covers an eighth of the width: at width 640, x
    // 0-79 takes the first bar and x 560-639 the last.
    static const std::uint32_t kBars[]
        = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0, 0x101010};
    // The whole picture starts in the band's colour, and the bars then cover the top two thirds:
    // at height 480, rows 0-319.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x101828);
    const int barsBottom = height * 2 / 3;
    for (int y = 0; y < barsBottom; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = kBars[x * 8 / width];
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 of bits is row 0 of pixels and neither
    // the copy in nor the read-back needs flipping.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (bitmap && bits) {
        std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        LOGFONTW font{};
        // The text is an eighth of the picture's height, never below 8: height 480 gives 60.
        font.lfHeight = std::max(8, height / 8);
        font.lfCharSet = DEFAULT_CHARSET;
        HFONT face = CreateFontIndirectW(&font);
        HGDIOBJ oldFont = face ? SelectObject(dc, face) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        SetTextAlign(dc, TA_CENTER);
        const std::u16string text = platform::FromUtf8(name);
        // Centred across under TA_CENTER and centred in the band: at height 480 with font 60, the
        // top is 320 + (160 - 60) / 2 = 370.
        ExtTextOutW(dc, width / 2, barsBottom + (height - barsBottom - font.lfHeight) / 2, 0, nullptr, text.c_str(),
                    static_cast<UINT>(text.size()), nullptr);
        if (face) {
            SelectObject(dc, oldFont);
            DeleteObject(face);
        }
        const auto* drawn = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = drawn[i] & 0xFFFFFF;
        SelectObject(dc, oldBitmap);
    }
    // When the DC or the section could not be made, the bars and band come back without the name.
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    return pixels;
}

} // namespace

CDmbVideo::CDmbVideo(std::weak_ptr<CDmbRunTime> dmb) : m_dmb(std::move(dmb)) {}

CDmbVideo::~CDmbVideo() = default;

bool CDmbVideo::Present() const
{
    // Present only while the run-time module object still lives.
    return !m_dmb.expired();
}

CVideoSource::Seen CDmbVideo::Look()
{
    const std::shared_ptr<CDmbRunTime> dmb = m_dmb.lock();
    // A module that is gone is treated like one tuned to nothing.
    const std::optional<CDmbRunTime::OnAir> tuned = dmb ? dmb->TunedOnAir() : std::nullopt;
    // Weak reception is black, as it is silent.
    if (!tuned || tuned->service.kind != DmbServiceKind::Television || tuned->service.level < CDmbSound::kWeakLevel)
        return Seen{};
    Seen seen;
    seen.picture = tuned->service.name;
    // Looked up once per file: the frames ask for it 30 times a second.
    if (tuned->service.media != m_media) {
        m_media = tuned->service.media;
        // An empty media path leaves the file empty rather than looking it up.
        m_host = m_media.empty() ? std::string() : platform::HostPath(platform::FromUtf8(m_media).c_str(), true);
    }
    seen.file = m_host;
    return seen;
}

std::vector<std::uint32_t> CDmbVideo::Still(const Seen& seen, int width, int height) const
{
    // Black (no picture name) gives no pixels.
    if (seen.picture.empty())
        return {};
    return TestCard(seen.picture, width, height);
}

std::string CDmbVideo::Line(const Seen& seen, bool) const
{
    // The heard flag does not change the line.
    return "dmb picture " + (seen.picture.empty() ? std::string("black") : seen.picture) + "\n";
}

} // namespace sim
