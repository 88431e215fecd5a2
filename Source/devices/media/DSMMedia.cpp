/*
 * A movie player that tells the model when it is attached or detached, captures frames as JPEG and
 * places its video either at once or through one process-wide pending placement. SetVideo stores
 * the rectangle on the graph, records the request and asks the kernel for deferred work;
 * ApplyPendingVideo later calls PlaceVideo with the stored plane state.
 */
#include "Source/devices/media/DSMMedia.h"

#include "Source/devices/PendingVideo.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/media/FrameCapture.h"

namespace devices {

// The placement waiting for the kernel: its player (null: none waits), the
// plane state and whether the stored rectangle is applied. One for the
// process, the newest request replacing an older one.
class XxDSMMedia::Pending final : public IxPendingVideo {
public:
    XxDSMMedia* player = nullptr;
    int planeState = 0;
    bool apply = false;

    void Wait(XxDSMMedia* waiting, int state, bool applyRect)
    {
        player = waiting;
        planeState = state;
        apply = applyRect;
        JoinPendingVideo(this);
    }
    void Forget() { player = nullptr; }

    BOOL HasPendingVideo() override { return player != nullptr; }
    void ApplyPendingVideo() override
    {
        XxDSMMedia* waiting = player;
        // Cleared before the call, so the request runs once and a new Wait made during PlaceVideo
        // is kept.
        player = nullptr;
        if (waiting)
            waiting->PlaceVideo(planeState, apply, kDeferredApplyMode);
    }

private:
    // The region mode of a deferred placement's apply.
    static constexpr int kDeferredApplyMode = 1;
};

namespace {

XxDSMMedia::Pending& Deferred()
{
    static XxDSMMedia::Pending deferred;
    return deferred;
}

} // namespace

XxDSMMedia::~XxDSMMedia()
{
    // Only this player's own request is dropped, so the deferred apply never reaches a destroyed
    // player; another player's request stays.
    if (Deferred().player == this)
        Deferred().Forget();
}

void XxDSMMedia::Activated(BOOL on)
{
    IxPostEvent(IXA_MODELBROADCAST, on ? AEV_ATTACH : AEV_DETACH, MODELID_MOVIE);
}

int XxDSMMedia::SetVideo(int mode, int planeState, int fitMode, int x, int y, int width, int height)
{
    // These modes act at once through the base class and cancel any waiting placement.
    if (mode == kPlaceAtOnce || mode == kPlaceRegion || mode == kPlaceNothing) {
        Deferred().Forget();
        return IxDSTCC::SetVideo(mode, planeState, fitMode, x, y, width, height);
    }
    IxDSObject* graph = GraphObject();
    if (!graph)
        return kPlayerNotAvailable;
    // A width under 1 means no rectangle is given: the graph keeps its current one and the
    // deferred apply does not apply it.
    const bool apply = width >= 1;
    if (apply)
        graph->SetVideoRect(fitMode, x, y, width, height);
    Deferred().Wait(this, planeState, apply);
    if (IxKernel* kernel = IxGetKernel())
        kernel->RequestDeferredWork();
    return 0;
}

int XxDSMMedia::Capture(LPCWSTR file)
{
    IxDSObject* graph = GraphObject();
    if (!graph)
        return kPlayerNotAvailable;
    return CaptureFrame(*graph, file, IxCaptureFormat::Jpeg);
}

} // namespace devices
