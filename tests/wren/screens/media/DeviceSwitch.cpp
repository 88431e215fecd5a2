/*
 * Marks a device in the model center's device manager as mounted or only registered for the screen
 * tests, adding an entry when the manager has none for that device.
 */
#include "tests/wren/screens/media/DeviceSwitch.h"

#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/models/ModelCenterBase.h"

namespace movietest {

bool SetUnitDevice(int device, BOOL mounted)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    // A missing center or device manager gives false, with nothing changed.
    IxDeviceManager* devices = center ? center->Devices().GetDeviceManager() : nullptr;
    if (!devices)
        return false;
    IxDeviceEntry* entry = devices->FindDevice(device);
    // A new entry carries only the device number; a failed add also gives false.
    if (!entry)
        entry = devices->AddDevice(device, nullptr, 0, 0, 0, 0);
    if (!entry)
        return false;
    entry->nState = mounted ? IXDS_MOUNTED : IXDS_REGISTERED;
    return true;
}

} // namespace movietest
