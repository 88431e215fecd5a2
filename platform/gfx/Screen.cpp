/*
 * Keeps the one screen: an RGB565 framebuffer that the windows draw into, video planes sorted by
 * number that show through pixels holding the colour key, and inverted rectangles laid over both.
 * None of these is merged into the framebuffer. Pixel and CopyShown compose them on reading, in
 * the order drawing, then planes under key runs, then inversion, while the backend's Present gets
 * the bare framebuffer and a dirty rectangle. Methods that change planes or inversion update them
 * under the recursive lock, release it, then present each affected rectangle. Input has a mutex of
 * its own, so queuing an event never waits for the screen lock.
 */
#include "platform/gfx/Screen.h"

#include "platform/base/Error.h"
#include "platform/base/Rect.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Injected events beyond this are refused rather than piling up.
constexpr std::size_t kMaxQueuedInput = 4096;
// ReadPng refuses anything larger (it reads test screenshots).
constexpr png_uint_32 kMaxReadPixels = 64u * 1024u * 1024u;

// Shows nothing and never delivers input. The screen starts with it, and SetBackend falls back to
// it when given null.
class HeadlessBackend final : public ScreenBackend {
public:
    void Present(const std::uint16_t*, int, int, const RECT&) override {}
    bool PollInput(InputEvent&) override { return false; }
};

// Clamps each edge on its own, so a rectangle wholly off screen comes out empty rather than moved.
// For example {900, 0, 1000, 10} gives {900, 0, 800, 10}, which IsEmptyRect then rejects.
RECT ClipToScreen(const RECT& r)
{
    return RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, kScreenWidth),
                std::min<LONG>(r.bottom, kScreenHeight)};
}

bool IsEmptyRect(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// Maps errno to the codes callers read through SetLastError. Anything other than a missing path or
// lack of memory, errno 0 included, is reported as access denied.
DWORD ScreenErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// A plane's place and pixels (its area's width per row), as composition
// reads them.
struct PlaneView {
    RECT area;
    // Points into the plane's own buffer, so it is valid only while the lock is held and the plane
    // is not changed.
    const std::uint16_t* pixels;
};

// Fills row[x, end), a run of the colour key on row y, from the planes
// crossing that row (lowest first): each span from the top plane there,
// black where none lies (the key makes the windows transparent, and the
// display's background is black).
void ComposeRun(const std::vector<PlaneView>& crossing, LONG y, LONG x, LONG end, std::uint16_t* row)
{
    // Precondition: every plane in crossing spans row y, since y - r.top indexes its rows
    // unchecked.
    while (x < end) {
        // The top plane at x, and how far it stays the top one.
        const PlaneView* top = nullptr;
        LONG until = end;
        // m_planes is sorted by number, so walking backwards meets the highest plane first, and
        // the first one containing x is the one on top.
        for (auto it = crossing.rbegin(); it != crossing.rend(); ++it) {
            const RECT& r = it->area;
            if (x >= r.left && x < r.right) {
                top = &*it;
                until = std::min(until, r.right);
                break;
            }
            // A higher plane starting right of x takes over from its left edge, so the current
            // span ends there. Example: a lower plane [0, 100), a higher one [50, 80) and a run
            // [10, 120) give [10, 50) from the lower plane, [50, 80) from the higher, [80, 100)
            // from the lower and [100, 120) black.
            if (r.left > x)
                until = std::min(until, r.left);
        }
        if (top) {
            const RECT& r = top->area;
            const std::uint16_t* from = top->pixels
                + static_cast<std::size_t>(y - r.top) * static_cast<std::size_t>(r.right - r.left)
                + static_cast<std::size_t>(x - r.left);
            std::copy_n(from, until - x, row + x);
        } else {
            std::fill(row + x, row + until, std::uint16_t{0});
        }
        x = until;
    }
}

} // namespace

// A function-local static, built on the first call; the language makes that construction
// thread-safe.
Screen& Screen::Get()
{
    static Screen screen;
    return screen;
}

// m_pixels is taken from m_buffer. This works because m_buffer is declared, and so initialised,
// before it.
Screen::Screen()
    : m_buffer(kPixelCount * sizeof(std::uint16_t)), m_pixels(reinterpret_cast<std::uint16_t*>(m_buffer.data())),
      m_backend(std::make_unique<HeadlessBackend>())
{
}

std::uint16_t Screen::Pixel(int x, int y) const
{
    // Positions outside the screen give 0 without taking the lock.
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight)
        return 0;
    auto lock = Lock();
    std::uint16_t p = Composed(x, y, m_pixels[static_cast<std::size_t>(y) * kScreenWidth + x]);
    // Each covering rectangle flips the pixel again, so two overlapping ones cancel where they
    // overlap.
    for (const RECT& r : m_inverted)
        if (RectContains(r, POINT{x, y}))
            p = static_cast<std::uint16_t>(~p);
    return p;
}

void Screen::SetInverted(std::vector<RECT> rects)
{
    std::vector<RECT> changed;
    {
        auto lock = Lock();
        std::vector<RECT> kept;
        for (const RECT& r : rects)
            if (RECT c = ClipToScreen(r); !IsEmptyRect(c))
                kept.push_back(c);
        // The comparison is in order, so the same rectangles given in another order count as a
        // change and are presented again.
        if (kept.size() == m_inverted.size()
            && std::equal(kept.begin(), kept.end(), m_inverted.begin(), [](const RECT& a, const RECT& b) {
                   return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
               }))
            return;
        // Both the old and the new rectangles are presented: the old to show their pixels
        // uncovered, the new to show them inverted.
        changed = m_inverted;
        changed.insert(changed.end(), kept.begin(), kept.end());
        m_inverted = std::move(kept);
    }
    // Presents after the lock scope has ended; Present takes the lock again by itself.
    for (const RECT& r : changed)
        Present(r);
}

std::vector<RECT> Screen::Inverted() const
{
    auto lock = Lock();
    return m_inverted;
}

void Screen::CopyShown(const RECT& area, std::uint16_t* out, int outStride) const
{
    // Only the clipped part is written, but out stays indexed from the corner of the unclipped
    // area.
    const RECT a = ClipToScreen(area);
    if (IsEmptyRect(a) || !out)
        return;
    auto lock = Lock();
    std::vector<PlaneView> crossing; // the planes over the row, lowest first
    for (LONG y = a.top; y < a.bottom; ++y) {
        const std::uint16_t* in = m_pixels + static_cast<std::size_t>(y) * kScreenWidth;
        // row is shifted back by area.left so that row[x] is the output for screen column x.
        std::uint16_t* row = out + static_cast<std::ptrdiff_t>(y - area.top) * outStride - area.left;
        std::copy(in + a.left, in + a.right, row + a.left);
        if (m_planes.empty())
            continue;
        crossing.clear();
        // Keeps only the planes that meet row y and overlap the copied columns, still lowest first
        // as ComposeRun needs.
        for (const VideoPlane& plane : m_planes)
            if (y >= plane.area.top && y < plane.area.bottom && plane.area.left < a.right && plane.area.right > a.left)
                crossing.push_back(PlaneView{plane.area, plane.pixels.data()});
        // Each run of the colour key takes the planes beneath it, a span
        // of one plane at a time.
        for (LONG x = a.left; x < a.right;) {
            // Example: a row drawn A K K B K, where K is the key, gives the runs [1, 3) and [4,
            // 5); the drawn pixels A and B stay as copied.
            const std::uint16_t* key = std::find(row + x, row + a.right, kColorKey565);
            x = static_cast<LONG>(key - row);
            if (x >= a.right)
                break;
            const LONG runEnd = static_cast<LONG>(
                std::find_if(row + x, row + a.right, [](std::uint16_t p) { return p != kColorKey565; }) - row);
            ComposeRun(crossing, y, x, runEnd, row);
            x = runEnd;
        }
    }
    // Inversion comes after composition, so a caret over a plane inverts the plane's pixels. When
    // the intersection is empty, the loops do nothing.
    for (const RECT& r : m_inverted) {
        const RECT i{std::max(r.left, a.left), std::max(r.top, a.top), std::min(r.right, a.right),
                     std::min(r.bottom, a.bottom)};
        for (LONG y = i.top; y < i.bottom; ++y) {
            std::uint16_t* row = out + static_cast<std::ptrdiff_t>(y - area.top) * outStride;
            for (LONG x = i.left; x < i.right; ++x)
                row[x - area.left] = static_cast<std::uint16_t>(~row[x - area.left]);
        }
    }
}

std::uint16_t Screen::Composed(int x, int y, std::uint16_t drawn) const
{
    if (drawn != kColorKey565)
        return drawn;
    // Searches from the highest plane down, so where planes overlap the higher one wins, as in
    // ComposeRun.
    for (auto it = m_planes.rbegin(); it != m_planes.rend(); ++it) {
        const RECT& r = it->area;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return it->pixels[static_cast<std::size_t>(y - r.top) * static_cast<std::size_t>(r.right - r.left)
                              + static_cast<std::size_t>(x - r.left)];
    }
    // The key makes the windows transparent: with no plane beneath, the
    // display's black background shows, never the key itself.
    return 0;
}

bool Screen::SetVideoPlane(int plane, const RECT& area, const std::uint16_t* pixels, int stride)
{
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    // Checked before locking, so a refused call changes no plane.
    if (width <= 0 || height <= 0 || !pixels || stride < width) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The plane keeps its buffer from frame to frame: a film's frames of one
    // size are copied straight into it, with no allocation or clearing.
    RECT old{0, 0, 0, 0};
    // The screen presents what changed: over a plane of the same place only
    // the rectangle around the pixels that differ (in the plane's own
    // coordinates here).
    RECT changed{0, 0, 0, 0};
    {
        auto lock = Lock();
        auto it
            = std::find_if(m_planes.begin(), m_planes.end(), [&](const VideoPlane& p) { return p.number == plane; });
        if (it != m_planes.end()) {
            old = it->area;
        } else {
            // A new plane goes before the first plane with a higher number, which keeps m_planes
            // sorted by number as every reader expects.
            auto pos
                = std::find_if(m_planes.begin(), m_planes.end(), [&](const VideoPlane& p) { return p.number > plane; });
            it = m_planes.insert(pos, VideoPlane{plane, area, {}});
        }
        // For a new plane, old stays {0, 0, 0, 0}. That never equals a valid area, so the whole
        // plane is copied.
        const bool same
            = old.left == area.left && old.top == area.top && old.right == area.right && old.bottom == area.bottom;
        it->area = area;
        // Keeps the buffer when the size is unchanged. With a new size, same is false and every
        // row is copied, so no stale pixel is read.
        it->pixels.resize(static_cast<std::size_t>(width) * height);
        std::uint16_t* to = it->pixels.data();
        // Over a plane of the same place only what differs is written, and
        // only the rectangle around it is presented.
        changed = same ? RECT{width, height, 0, 0} : RECT{0, 0, width, height};
        for (LONG y = 0; y < height; ++y, to += width) {
            const std::uint16_t* from = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            if (!same) {
                std::copy_n(from, width, to);
                continue;
            }
            const auto first = std::mismatch(from, from + width, to);
            if (first.first == from + width)
                continue;
            const LONG left = static_cast<LONG>(first.first - from);
            LONG right = width;
            // Trims equal pixels off the right end, stopping at left + 1 because pixel left
            // differs. Example: width 10 with differences at 3 and 6 copies [3, 7), rewriting 4
            // and 5 with equal values.
            while (right > left + 1 && from[right - 1] == to[right - 1])
                --right;
            std::copy(from + left, from + right, to + left);
            changed = RECT{std::min(changed.left, left), std::min<LONG>(changed.top, y), std::max(changed.right, right),
                           std::max<LONG>(changed.bottom, y + 1)};
        }
    }
    // A plane that moved or changed size also presents its old area. For a new plane that area is
    // empty, and Present returns at once.
    if (old.left != area.left || old.top != area.top || old.right != area.right || old.bottom != area.bottom)
        Present(old);
    if (!IsEmptyRect(changed))
        Present(RECT{area.left + changed.left, area.top + changed.top, area.left + changed.right,
                     area.top + changed.bottom});
    return true;
}

bool Screen::HasVideoPlane(int plane) const
{
    auto lock = Lock();
    return std::any_of(m_planes.begin(), m_planes.end(), [&](const VideoPlane& p) { return p.number == plane; });
}

void Screen::RemoveVideoPlane(int plane)
{
    RECT old{0, 0, 0, 0};
    {
        auto lock = Lock();
        auto it
            = std::find_if(m_planes.begin(), m_planes.end(), [&](const VideoPlane& p) { return p.number == plane; });
        if (it == m_planes.end())
            return;
        old = it->area;
        m_planes.erase(it);
    }
    // Presents the area the plane covered, so whatever lay under it (a lower plane or black) is
    // shown.
    Present(old);
}

void Screen::Fill(std::uint16_t rgb565)
{
    auto lock = Lock();
    // Does not present; the caller presents what it wants shown.
    std::fill(m_pixels, m_pixels + kPixelCount, rgb565);
}

void Screen::Present(const RECT& dirty)
{
    const RECT clipped = ClipToScreen(dirty);
    if (IsEmptyRect(clipped))
        return;
    auto lock = Lock();
    // The backend runs under the screen lock, so its reads of the framebuffer never overlap
    // drawing by threads that hold Lock().
    m_backend->Present(m_pixels, kScreenWidth, kScreenHeight, clipped);
}

void Screen::SetBackend(std::unique_ptr<ScreenBackend> backend)
{
    auto lock = Lock();
    // The old backend is destroyed under the lock, so no Present or PollInput can be using it at
    // that moment.
    m_backend = backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
}

bool Screen::PushInput(const InputEvent& event)
{
    std::lock_guard lock(m_inputMutex);
    if (m_input.size() >= kMaxQueuedInput)
        return false;
    m_input.push_back(event);
    return true;
}

bool Screen::PollInput(InputEvent& event)
{
    {
        std::lock_guard lock(m_inputMutex);
        if (!m_input.empty()) {
            event = m_input.front();
            m_input.pop_front();
            return true;
        }
    }
    // The input mutex is released before the screen lock is taken, so this method never holds
    // both.
    auto lock = Lock();
    return m_backend->PollInput(event);
}

bool Screen::SavePng(const std::string& path) const
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    {
        std::vector<std::uint16_t> shown(kPixelCount);
        // Composes the whole screen, planes and inversion included, under CopyShown's own lock.
        CopyShown(RECT{0, 0, kScreenWidth, kScreenHeight}, shown.data(), kScreenWidth);
        std::uint8_t* out = rgb.data();
        for (std::uint16_t c : shown) {
            // Bytes are taken from bit 16 down, the order that PNG_FORMAT_RGB reads as red, green,
            // blue.
            const std::uint32_t v = Rgb565ToRgb888(c);
            *out++ = static_cast<std::uint8_t>(v >> 16);
            *out++ = static_cast<std::uint8_t>(v >> 8);
            *out++ = static_cast<std::uint8_t>(v);
        }
    }

    // The temporary file sits next to the target so that the rename stays
    // within one file system; its leading dot keeps it out of *.png globs.
    const std::size_t slash = path.rfind('/');
    // Example: "shots/a.png" gives folder "shots/", name "a.png" and temporary
    // "shots/.a.png.XXXXXX". Without a slash the temporary goes in the working folder; a path
    // ending in a slash has no name and is refused.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string temp = folder + "." + name + ".XXXXXX";
    // mkostemp replaces the XXXXXX with a unique name and creates the file exclusively, so an
    // existing file is never opened.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ScreenErrorFromErrno(errno));
        return false;
    }
    // mkostemp creates the file readable by its owner only; this opens it to the usual permissions
    // of a written file.
    fchmod(fd, 0644);
    // On success the FILE owns fd and fclose closes it; on failure fd must be closed by hand.
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        SetLastError(ScreenErrorFromErrno(errno));
        close(fd);
        unlink(temp.c_str());
        return false;
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.format = PNG_FORMAT_RGB;
    // Cleared so that the errno mapped on failure comes from the write, close or rename. If none
    // of them sets it, the failure reads as access denied.
    errno = 0;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    const bool closed = fclose(file) == 0;
    // The target is replaced only after the data was written and the file closed. On any failure
    // the temporary is removed and the target is left as it was.
    if (written && closed && rename(temp.c_str(), path.c_str()) == 0)
        return true;

    SetLastError(ScreenErrorFromErrno(errno));
    unlink(temp.c_str());
    return false;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Every failure to open the file or read its header is reported as file not found.
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // Dividing keeps the check free of overflow while holding width times height to 64 Mi pixels;
    // a height of 8192 allows widths up to 8192.
    if (image.width == 0 || image.height == 0 || image.width > kMaxReadPixels / image.height) {
        png_image_free(&image);
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    // Three bytes per pixel with rows packed, matching the stride 0 passed below.
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&image);
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // width, height and rgb are set only on success.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgb.resize(static_cast<std::size_t>(image.width) * image.height);
    const std::uint8_t* in = buffer.data();
    for (std::uint32_t& pixel : rgb) {
        pixel = (static_cast<std::uint32_t>(in[0]) << 16) | (static_cast<std::uint32_t>(in[1]) << 8) | in[2];
        in += 3;
    }
    return true;
}

} // namespace platform
