// The DVD bridge's picture: the show and hide core over its video graph,
// the show that waits for the kernel's deferred work, and the capture.
#include "Source/devices/dvd/DvdBridge.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/devices/video/XxFilter.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <new>

namespace devices {

namespace {

constexpr DWORD kDone = static_cast<DWORD>(BridgeResult::Done);

// Modes of SetVideo: 0 to 2 (granted, released, hidden or shown again) let
// the placement switch the plane, 3 is not supported, 4 and 5 move the
// picture. 6 is the deck's picture come: the model hands its window then,
// and on a screen that held the video before the picture came (the DVD
// screen's manager page, then the video page) it is the only placement
// there is, so it switches the plane too; without it the graph would run
// with its plane left off and the colour key would show where the film
// should.
constexpr int kLastPlaneMode = 2;
constexpr int kUnsupportedMode = 3;
constexpr int kPictureCame = 6;
// The layers a placement gives: the plane on, or off (below and above).
constexpr int kLayerBelow = -1;
constexpr int kLayerPlane = 0;
constexpr int kLayerAbove = 1;

// The show waiting for the deferred work: its bridge (null: none waits)
// and the core's arguments. One for the process.
struct PendingShow {
    IxDVDBridge* owner = nullptr;
    BOOL planeFlag = FALSE;
    XxVideoPlacement placement;
};

PendingShow& Pending()
{
    static PendingShow pending;
    return pending;
}

void DropPending()
{
    Pending().owner = nullptr;
}

} // namespace

int IxDVDBridge::SetVideo(const XxVideoPlacement& placement)
{
    if (placement.mode == kUnsupportedMode)
        return static_cast<int>(BridgeResult::NotAvailable);
    const BOOL planeFlag
        = (placement.mode >= 0 && placement.mode <= kLastPlaneMode) || placement.mode == kPictureCame ? TRUE : FALSE;
    if (placement.hideA || placement.hideB) {
        DropPending();
        return ShowVideo(FALSE, planeFlag, placement);
    }
    if (m_video) {
        // The running graph is moved after the current message. A newer
        // request replaces a waiting one, but a move that arrives before the
        // deferred work (a busy unit) keeps the waiting one's plane switch:
        // else the picture's plane would stay as it was, off on a graph
        // brought up by a move, and the colour key would show.
        PendingShow next{this, planeFlag, placement};
        if (const PendingShow& waiting = Pending(); waiting.owner == this && waiting.planeFlag && !planeFlag) {
            next.planeFlag = TRUE;
            next.placement.planeState = waiting.placement.planeState;
        }
        Pending() = next;
        if (IxKernel* kernel = IxGetKernel())
            kernel->RequestDeferredWork();
        return 0;
    }
    DropPending();
    return ShowVideo(TRUE, planeFlag, placement);
}

BOOL IxDVDBridge::HasPendingVideo()
{
    return Pending().owner != nullptr;
}

void IxDVDBridge::ApplyPendingVideo()
{
    const PendingShow pending = Pending();
    if (!pending.owner)
        return;
    DropPending();
    pending.owner->ShowVideo(TRUE, pending.planeFlag, pending.placement);
}

int IxDVDBridge::ShowVideo(BOOL on, BOOL planeFlag, const XxVideoPlacement& placement)
{
    const int layer = placement.planeState;
    if (!on) {
        if (!m_video)
            return 0;
        if (layer >= kLayerBelow && planeFlag)
            m_video->SetPlane(layer == kLayerPlane ? TRUE : FALSE);
        if (const DWORD result = m_video->TakeDown(); result != kDone)
            return static_cast<int>(result);
        m_video.reset();
        return 0;
    }
    const BOOL planeOn = layer == kLayerPlane && planeFlag ? TRUE : FALSE;
    if (m_video) {
        if (planeOn)
            m_video->SetPlane(TRUE);
        m_video->SetVideoRegion(FALSE, placement.x, placement.y, placement.width, placement.height);
        bool starting = false;
        {
            IxLockGuard hold(m_lock);
            starting = m_state == DvdState::StartUp || m_state == DvdState::DiscInfo;
        }
        if (!starting) {
            // The model lays its screen out again over the moved picture.
            PostReport(DvdReport::PlayBegun);
            PostReport(DvdReport::Refresh);
        }
    } else {
        std::unique_ptr<XxFilter> video(new (std::nothrow) XxFilter());
        if (!video) {
            IxRecordError(IXERR_NOMEMORY);
            return static_cast<int>(BridgeResult::OutOfMemory);
        }
        // A show that fails lets go of all it made, so the next show builds
        // the graph again rather than moving a picture nobody shows.
        if (const DWORD result = video->BringUp(planeOn, placement.x, placement.y, placement.width, placement.height);
            result != kDone)
            return static_cast<int>(result);
        if (planeOn)
            NKDbgPrintfW(u"[XxFilterBridge] SetVideo() : Set Video Plane 1, at [%ld]\r\n",
                         static_cast<long>(GetTickCount()));
        m_video = std::move(video);
    }
    if ((layer == kLayerBelow || layer == kLayerAbove) && planeFlag) {
        NKDbgPrintfW(u"[XxFilterBridge] SetVideo() : Set Video Plane 0, at [%ld]\r\n",
                     static_cast<long>(GetTickCount()));
        m_video->SetPlane(FALSE);
    }
    return 0;
}

int IxDVDBridge::Capture(LPCWSTR file, int extraWaitMs)
{
    if (!m_video)
        return 0;
    const DWORD wait = extraWaitMs > 0 ? static_cast<DWORD>(extraWaitMs) : 0;
    return m_video->Capture(file, 0, 0, wait) == kDone ? 1 : 0;
}

void IxDVDBridge::EndVideo()
{
    if (Pending().owner == this)
        DropPending();
    LeavePendingVideo(this);
    if (m_video) {
        m_video->TakeDown();
        m_video.reset();
    }
}

} // namespace devices
