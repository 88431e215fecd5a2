/*
 * Turns the DVD deck's output into what a video source reports. Look reads the deck's output on
 * each call. It decodes the menu picture again only when its path changes, and it builds a picture
 * word from the kind, the menu path and the outline. It remembers that word only for stills. Still
 * draws the menu picture only while a Seen's word matches the one remembered, so an older or
 * non-still Seen gets nothing.
 */
#include "sim/media/DvdVideo.h"

#include "platform/media/CapturePort.h"
#include "sim/kit/BoardFile.h"

#include <algorithm>

namespace sim {
namespace {

// A DVD menu's still: its picture over the whole area (black without
// one), the selected button's rectangle (in the deck's 720 x 480) outlined.
std::vector<std::uint32_t> DvdMenuPicture(const platform::Picture& picture, const DvdBox& outline, int width,
                                          int height)
{
    constexpr std::uint32_t kOutline = 0xFFD800;
    constexpr int kThickness = 3;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Scales by nearest pixel and drops each pixel's top byte.
    if (picture.width > 0 && picture.height > 0)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x]
                    = picture.At(x * picture.width / width, y * picture.height / height) & 0xFFFFFF;
    // A default box draws no outline.
    if (outline == DvdBox{})
        return pixels;
    // The box's inclusive edges are scaled from the deck's area to the target. Example: width 360,
    // x1 100, x2 199 give left 50 and right 99.
    const int left = outline.x1 * width / DvdMenu::kWidth, right = (outline.x2 + 1) * width / DvdMenu::kWidth - 1;
    const int top = outline.y1 * height / DvdMenu::kHeight, bottom = (outline.y2 + 1) * height / DvdMenu::kHeight - 1;
    // Clipped to the area. A pixel is outlined when it lies within kThickness of any edge, so a
    // box narrower than twice that is filled.
    for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
            if (x - left < kThickness || right - x < kThickness || y - top < kThickness || bottom - y < kThickness)
                pixels[static_cast<std::size_t>(y) * width + x] = kOutline;
    return pixels;
}

} // namespace

CDvdVideo::CDvdVideo(std::weak_ptr<CDvdDeck> dvd) : m_dvd(std::move(dvd)) {}

CDvdVideo::~CDvdVideo() = default;

bool CDvdVideo::Present() const
{
    return !m_dvd.expired();
}

CVideoSource::Seen CDvdVideo::Look()
{
    using Kind = CDvdDeck::Output::Kind;
    const std::shared_ptr<CDvdDeck> dvd = m_dvd.lock();
    const CDvdDeck::Output output = dvd ? dvd->VideoOutput() : CDvdDeck::Output{};
    // Decoding only on a change of path keeps Look from reading the file on every call.
    if (output.menu != m_menu)
        LoadMenu(output.menu);
    Seen seen;
    seen.file = output.file;
    seen.name = output.name;
    seen.positionMs = output.positionMs;
    seen.playing = output.state == DvdPlayState::Playing;
    seen.paused = output.state == DvdPlayState::Paused;
    seen.speed = output.speed;
    // The picture changes with what is shown, the menu and its outline.
    const bool still = output.kind == Kind::Menu || output.kind == Kind::Still;
    seen.picture = std::to_string(static_cast<int>(output.kind)) + " " + output.menu + " "
        + std::to_string(output.outline.x1) + " " + std::to_string(output.outline.y1) + " "
        + std::to_string(output.outline.x2) + " " + std::to_string(output.outline.y2);
    // Only stills keep their word, so Still returns nothing while a file plays.
    m_still = still ? seen.picture : std::string();
    m_outline = output.outline;
    return seen;
}

std::vector<std::uint32_t> CDvdVideo::Still(const Seen& seen, int width, int height) const
{
    // The disc's menu, or a data disc's photo: a still over the whole area.
    if (m_still.empty() || seen.picture != m_still)
        return {};
    return DvdMenuPicture(m_menuPicture, m_outline, width, height);
}

std::string CDvdVideo::Line(const Seen& seen, bool heard) const
{
    // Sound counts as heard only when the caller says so and the deck plays at normal speed.
    return "dvd output " + (seen.name.empty() ? std::string("nothing") : seen.name) + ", sound "
        + (heard && seen.playing && seen.speed == 0 ? "heard" : "off") + "\n";
}

void CDvdVideo::LoadMenu(const std::string& hostPath)
{
    m_menu = hostPath;
    m_menuPicture = platform::Picture();
    // An empty path or an unreadable file leaves the picture empty, which draws black.
    const std::optional<std::string> bytes = hostPath.empty() ? std::nullopt : ReadBoardFile(hostPath);
    if (!bytes)
        return;
    platform::PictureInfo info;
    platform::DecodeOptions options;
    options.minWidth = platform::media::kCaptureWidth;
    options.minHeight = platform::media::kCaptureHeight;
    // A failed decode also falls back to the empty picture.
    if (platform::DecodePicture(reinterpret_cast<const BYTE*>(bytes->data()), bytes->size(), options, info,
                                m_menuPicture)
        != platform::PictureStatus::Ok)
        m_menuPicture = platform::Picture();
}

} // namespace sim
