#include "Source/devices/media/DSMMedia.h"

#include "Source/devices/media/DeferredVideo.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/media/FrameCapture.h"

namespace devices {

namespace {

// The placement waiting for the kernel: its player (null: none waits), the
// plane state and whether the stored rectangle is applied.
struct DeferredVideo {
    XxDSMMedia* player = nullptr;
    int planeState = 0;
    bool apply = false;
};

DeferredVideo& Deferred()
{
    static DeferredVideo deferred;
    return deferred;
}

// The region mode of a deferred placement's apply.
constexpr int kDeferredApplyMode = 1;

} // namespace

XxDSMMedia::~XxDSMMedia()
{
    if (Deferred().player == this)
        Deferred() = {};
}

void XxDSMMedia::Activated(BOOL on)
{
    IxPostEvent(IXA_MODELBROADCAST, on ? AEV_ATTACH : AEV_DETACH, MODELID_MOVIE);
}

int XxDSMMedia::SetVideo(int mode, int planeState, int fitMode, int x, int y, int width, int height)
{
    if (mode == kPlaceAtOnce || mode == kPlaceRegion || mode == kPlaceNothing) {
        Deferred() = {};
        return IxDSTCC::SetVideo(mode, planeState, fitMode, x, y, width, height);
    }
    IxDSObject* graph = GraphObject();
    if (!graph)
        return kPlayerNotAvailable;
    const bool apply = width >= 1;
    if (apply)
        graph->SetVideoRect(fitMode, x, y, width, height);
    Deferred() = {this, planeState, apply};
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

BOOL HasDeferredVideo()
{
    return Deferred().player != nullptr;
}

void RunDeferredVideo()
{
    const DeferredVideo waiting = Deferred();
    Deferred() = {};
    if (waiting.player)
        waiting.player->PlaceVideo(waiting.planeState, waiting.apply, kDeferredApplyMode);
}

} // namespace devices
