// IsCaptureVolumeReady (CaptureFile.h), apart from the rest of the capture
// files because the device manager's state names and the players' collide.
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/CaptureFile.h"

namespace {

// The device's path when it is mounted with one; null otherwise.
const IxString* MountedPath(int device)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    IxDeviceManager* devices = center ? center->Devices().GetDeviceManager() : nullptr;
    const IxDeviceEntry* entry = devices ? devices->FindDevice(device) : nullptr;
    return entry && entry->nState == IXDS_MOUNTED && !entry->strPath.IsEmpty() ? &entry->strPath : nullptr;
}

} // namespace

BOOL IsCaptureVolumeReady()
{
    return MountedPath(DEVNO_USB) && HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes);
}

BOOL GetReadyVolumePath(int device, IxString* path)
{
    const IxString* mounted = MountedPath(device);
    if (!mounted || !HasFreeDiskSpace(mounted->Text(), kCaptureFreeMegabytes))
        return FALSE;
    if (path)
        *path = *mounted;
    return TRUE;
}
