// IsCaptureVolumeReady (CaptureFile.h), apart from the rest of the capture
// files because the device manager's state names and the players' collide.
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/CaptureFile.h"

BOOL IsCaptureVolumeReady()
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    IxDeviceManager* devices = center ? center->GetDeviceManager() : nullptr;
    const IxDeviceEntry* entry = devices ? devices->FindDevice(DEVNO_USB) : nullptr;
    return entry && entry->nState == IXDS_MOUNTED && !entry->strPath.IsEmpty()
        && HasFreeDiskSpace(kCaptureVolume, kCaptureFreeMegabytes);
}
