// The iPod's video on the screen for the iPod video model's bridge: the
// video graph on the capture port's iPod input, made on the first show and
// let go on a switch-off, the rectangle it stands in and the plane's state;
// a switch-off asked for while the graph runs waits for the kernel's
// deferred work (PendingVideo.h) as the pending placement. The graph and the
// placements belong to the user-interface thread; the rectangle is guarded
// by the bridge's lock, which the bridge hands in.
#pragma once

#include "Source/devices/DeviceBridge.h"
#include "Source/devices/PendingVideo.h"
#include "Source/devices/video/VideoOutput.h"

#include "Lib_cpp/core/Lock.h"
#include "platform/base/Types.h"

namespace devices {

class IpodVideo {
public:
    // The placement the model hands when the film's picture came (the
    // window's first show on a page that holds the video).
    static constexpr int kPictureCame = 6;

    explicit IpodVideo(IxLock& lock) : m_lock(lock) {}

    // Whether the window takes a placement of this kind.
    static bool TakesKind(int kind);
    // The rectangle the video stands in.
    RECT Rect() const;
    // Places, shows or switches off the video: a switch-off while the graph
    // runs waits (0); 0, or the failing step's result.
    int Set(const XxVideoPlacement& placement);
    bool HasPending() const { return m_pending.Waits(); }
    void ApplyPending();
    // Takes the graph down; hidePlane hides the plane it showed.
    void SwitchOff(bool hidePlane);
    // Whether the graph stands, and its current frame into a JPEG file
    // (the graph's result).
    bool Shown() const { return m_output.Shown(); }
    DWORD Capture(LPCWSTR file, int extraWaitMs);

private:
    static bool SwitchesOff(const XxVideoPlacement& placement);
    int Apply(const XxVideoPlacement& placement);

    IxLock& m_lock;
    XxVideoOutput m_output;
    bool m_on = false;
    bool m_planeShown = false;
    XxVideoPlacement m_area; // the rectangle the video stands in
    XxWaitingPlacement<IpodVideo> m_pending;
};

} // namespace devices
