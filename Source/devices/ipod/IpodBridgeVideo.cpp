// The films bridge's video window: its place on the screen, the deferred
// switch-off and the capture.
#include "Source/devices/ipod/IpodBridge.h"

namespace devices {

int XxiPodBridge::GetVideoRect(RECT* rect)
{
    if (!rect)
        return 0;
    *rect = m_video.Rect();
    return 1;
}

int XxiPodBridge::SetVideo(const XxVideoPlacement& placement)
{
    if (m_bAudio || !IpodVideo::TakesKind(placement.mode))
        return static_cast<int>(BridgeResult::NotAvailable);
    return m_video.Set(placement);
}

BOOL XxiPodBridge::HasPendingVideo()
{
    return m_video.HasPending();
}

void XxiPodBridge::ApplyPendingVideo()
{
    m_video.ApplyPending();
}

int XxiPodBridge::Capture(LPCWSTR file, int extraWaitMs)
{
    if (!m_video.Shown())
        return 0;
    const DWORD result = m_video.Capture(file, extraWaitMs);
    if (result != static_cast<DWORD>(BridgeResult::Done)) {
        m_dwError = result;
        Post(BridgeReport::Failure);
        return 0;
    }
    return 1;
}

} // namespace devices
