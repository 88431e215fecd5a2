/*
 * Holds one process-wide list of devices whose placements may wait, behind a lock. Joining and
 * leaving edit the list under the lock, while the queries walk a copy taken under it and call the
 * devices with the lock released.
 */
#include "Source/devices/PendingVideo.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/kernel/Kernel.h"

#include <algorithm>
#include <vector>

namespace devices {

namespace {

struct PendingList {
    IxLock lock;
    std::vector<IxPendingVideo*> devices;
};

PendingList& List()
{
    static PendingList list;
    return list;
}

// A copy taken under the lock: a placement may make a device join or leave.
std::vector<IxPendingVideo*> Snapshot()
{
    PendingList& list = List();
    const IxLockGuard hold(list.lock);
    return list.devices;
}

} // namespace

void JoinPendingVideo(IxPendingVideo* device)
{
    PendingList& list = List();
    const IxLockGuard hold(list.lock);
    // A null device or one already listed is ignored, so repeated joins keep a single entry.
    if (device && std::find(list.devices.begin(), list.devices.end(), device) == list.devices.end())
        list.devices.push_back(device);
}

void LeavePendingVideo(IxPendingVideo* device)
{
    PendingList& list = List();
    const IxLockGuard hold(list.lock);
    // A device not in the list leaves it unchanged.
    std::erase(list.devices, device);
}

void RequestDeferredPlacement()
{
    // With no kernel nothing is asked, and the placements keep waiting.
    if (IxKernel* kernel = IxGetKernel())
        kernel->RequestDeferredWork();
}

BOOL HasAnyPendingVideo()
{
    for (IxPendingVideo* device : Snapshot())
        if (device->HasPendingVideo())
            return TRUE;
    return FALSE;
}

void ApplyPendingVideos()
{
    for (IxPendingVideo* device : Snapshot())
        if (device->HasPendingVideo())
            device->ApplyPendingVideo();
}

} // namespace devices
