// Video placements that wait for the kernel's deferred work: a device that
// cannot place its picture in the middle of a message (its graph runs, a
// window is being laid out) keeps the placement and asks for the deferred
// work, which runs every waiting placement after the current message. The
// movie player and each video bridge join the one list, so a picture
// switched off by one source never stays over the next source's screen.
#pragma once

#include "Source/devices/VideoPlacement.h"
#include "platform/base/Types.h"

namespace devices {

class IxPendingVideo {
public:
    // Whether a placement waits.
    virtual BOOL HasPendingVideo() = 0;
    // Runs the waiting placement and forgets it.
    virtual void ApplyPendingVideo() = 0;

protected:
    ~IxPendingVideo() = default;
};

// A placement that waits: who it waits for (null: nothing waits), whether
// it may switch the plane, and the placement. Each device keeps its own
// record, or shares one among its kind.
template <typename Owner> struct XxWaitingPlacement {
    Owner* owner = nullptr;
    BOOL planeFlag = FALSE;
    XxVideoPlacement placement;

    bool Waits() const { return owner != nullptr; }
    void Forget() { owner = nullptr; }
    // The record as it stood; nothing waits after.
    XxWaitingPlacement Take()
    {
        const XxWaitingPlacement was = *this;
        owner = nullptr;
        return was;
    }
};

// Asks the kernel to run its deferred work after the current message.
void RequestDeferredPlacement();

// Joins the list (once, however often called) and leaves it; a device
// leaves before it is destroyed.
void JoinPendingVideo(IxPendingVideo* device);
void LeavePendingVideo(IxPendingVideo* device);

// Whether any placement waits, and running every waiting one in the
// order the devices joined. User-interface thread.
BOOL HasAnyPendingVideo();
void ApplyPendingVideos();

} // namespace devices
