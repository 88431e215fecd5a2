// The DVD bridge's picture: the show and hide core over its video graph,
// the show that waits for the kernel's deferred work, and the capture.
#include "Source/devices/dvd/DvdBridge.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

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

// The show waiting for the deferred work, with the core's plane flag. One
// for the process.
XxWaitingPlacement<IxDVDBridge>& Pending()
{
    static XxWaitingPlacement<IxDVDBridge> pending;
    return pending;
}

} // namespace

int IxDVDBridge::SetVideo(const XxVideoPlacement& placement)
{
    if (placement.mode == kUnsupportedMode)
        return static_cast<int>(BridgeResult::NotAvailable);
    const BOOL planeFlag
        = (placement.mode >= 0 && placement.mode <= kLastPlaneMode) || placement.mode == kPictureCame ? TRUE : FALSE;
    if (placement.hideA || placement.hideB) {
        Pending().Forget();
        return ShowVideo(FALSE, planeFlag, placement);
    }
    if (m_video.Shown()) {
        // The running graph is moved after the current message. A newer
        // request replaces a waiting one, but a move that arrives before the
        // deferred work (a busy unit) keeps the waiting one's plane switch:
        // else the picture's plane would stay as it was, off on a graph
        // brought up by a move, and the colour key would show.
        XxWaitingPlacement<IxDVDBridge> next{this, planeFlag, placement};
        if (const auto& waiting = Pending(); waiting.owner == this && waiting.planeFlag && !planeFlag) {
            next.planeFlag = TRUE;
            next.placement.planeState = waiting.placement.planeState;
        }
        Pending() = next;
        RequestDeferredPlacement();
        return 0;
    }
    Pending().Forget();
    return ShowVideo(TRUE, planeFlag, placement);
}

BOOL IxDVDBridge::HasPendingVideo()
{
    return Pending().Waits();
}

void IxDVDBridge::ApplyPendingVideo()
{
    const auto pending = Pending().Take();
    if (pending.owner)
        pending.owner->ShowVideo(TRUE, pending.planeFlag, pending.placement);
}

int IxDVDBridge::ShowVideo(BOOL on, BOOL planeFlag, const XxVideoPlacement& placement)
{
    XxVideoSteps steps;
    steps.moved = [this] {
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
    };
    steps.broughtUp = [](BOOL planeOn) {
        if (planeOn)
            NKDbgPrintfW(u"[XxFilterBridge] SetVideo() : Set Video Plane 1, at [%ld]\r\n",
                         static_cast<long>(GetTickCount()));
    };
    steps.planeOff = [] {
        NKDbgPrintfW(u"[XxFilterBridge] SetVideo() : Set Video Plane 0, at [%ld]\r\n",
                     static_cast<long>(GetTickCount()));
    };
    return static_cast<int>(m_video.Show({on, planeFlag, placement.planeState, placement}, steps));
}

int IxDVDBridge::Capture(LPCWSTR file, int extraWaitMs)
{
    const DWORD wait = extraWaitMs > 0 ? static_cast<DWORD>(extraWaitMs) : 0;
    return m_video.Capture(file, 0, 0, wait) == kDone ? 1 : 0;
}

void IxDVDBridge::EndVideo()
{
    if (Pending().owner == this)
        Pending().Forget();
    LeavePendingVideo(this);
    m_video.Release(true);
}

} // namespace devices
