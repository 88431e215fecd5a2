#include "Source/devices/ipod/IpodVideo.h"

#include "Source/devices/video/XxFilter.h"

#include <algorithm>

namespace devices {

namespace {

// The 4:3 area in the middle of the 800 x 480 screen.
constexpr XxVideoPlacement kMiddleArea = {.x = 80, .y = 0, .width = 640, .height = 480};

} // namespace

RECT IpodVideo::Rect() const
{
    IxLockGuard hold(m_lock);
    return RECT{m_area.x, m_area.y, m_area.x + m_area.width, m_area.y + m_area.height};
}

// The model shows its window with both words 0 (the show code 0: the video
// is held and a layout chosen; the zone 0: the front screen): any other
// value (released, no video held, no layout, another zone's picture)
// switches it off, as for every other video bridge.
bool IpodVideo::SwitchesOff(const XxVideoPlacement& placement)
{
    return placement.hideA != 0 || placement.hideB != 0;
}

// The kinds of placement the window takes: granted (0), released (1),
// hidden or shown again (2), moved (4, 5), and the film's picture come
// (6), which is when a page that holds the video first gets its window.
// The placement at the start of a play (3) and the picture gone (7) leave
// the window as it is.
bool IpodVideo::TakesKind(int kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == kPictureCame;
}

int IpodVideo::Set(const XxVideoPlacement& placement)
{
    const int kind = placement.mode;
    if (SwitchesOff(placement) && m_output.Shown() && kind != 5) {
        // The picture goes after the current message (the next screen is
        // laid out meanwhile).
        m_pending = {this, FALSE, placement};
        return 0;
    }
    m_pending.Forget();
    return Apply(placement);
}

void IpodVideo::ApplyPending()
{
    if (const auto taken = m_pending.Take(); taken.owner)
        Apply(taken.placement);
}

int IpodVideo::Apply(const XxVideoPlacement& placement)
{
    if (SwitchesOff(placement)) {
        SwitchOff(true);
        return 0;
    }
    {
        IxLockGuard hold(m_lock);
        // The middle area for a layout handed without a rectangle of its
        // own; a window given (the picture-in-picture's) is where the film
        // goes whatever the layout the full screen keeps.
        const bool middle = placement.layout && (placement.width <= 0 || placement.height <= 0);
        m_area = middle ? kMiddleArea : placement;
        m_on = true;
    }
    const bool first = !m_output.Shown();
    DWORD result = static_cast<DWORD>(BridgeResult::Done);
    const auto failed = [&result](DWORD r) {
        result = r;
        return r != static_cast<DWORD>(BridgeResult::Done);
    };
    if (first && failed(m_output.Make())) {
        SwitchOff(false);
        return static_cast<int>(result);
    }
    // The window's own order: the plane's switch is checked, and a step
    // that fails after it takes the plane down again with the graph.
    XxFilter* const filter = m_output.Graph();
    if (first) {
        if (failed(filter->Create()) || failed(filter->AddFilters())
            || (!filter->ConnectPins() && failed(static_cast<DWORD>(BridgeResult::Refused)))
            || failed(filter->SetCaptureFormat())) {
            SwitchOff(false);
            return static_cast<int>(result);
        }
    }
    const int kind = placement.mode;
    if ((kind == 0 || kind == 1 || kind == 2 || kind == kPictureCame) && placement.planeState == 0) {
        if (failed(filter->SetPlane(TRUE))) {
            SwitchOff(false);
            return static_cast<int>(result);
        }
        m_planeShown = true;
    }
    if (failed(filter->SetVideoRegion(first, m_area.x, m_area.y, m_area.width, m_area.height))
        || (first && failed(filter->Run()))) {
        SwitchOff(true);
        return static_cast<int>(result);
    }
    if ((placement.planeState == 1 || placement.planeState == -1) && m_planeShown) {
        filter->SetPlane(FALSE);
        m_planeShown = false;
    }
    return 0;
}

void IpodVideo::SwitchOff(bool hidePlane)
{
    {
        IxLockGuard hold(m_lock);
        m_on = false;
    }
    if (!m_output.Shown())
        return;
    if (hidePlane && m_planeShown)
        m_output.SetPlane(FALSE);
    m_planeShown = false;
    m_output.Release(true);
}

DWORD IpodVideo::Capture(LPCWSTR file, int extraWaitMs)
{
    return m_output.Capture(file, 0, 0, static_cast<DWORD>(std::max(extraWaitMs, 0)));
}

} // namespace devices
