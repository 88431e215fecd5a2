// The Bluetooth bridge's hold on the module link: the link while it is
// open, its read time-outs, whether the caller runs the worker's passes
// itself, the main window the call recorder reports to (and its extra
// word), and the counts of the exchange under way: failed sends, missed
// answers, resends, and idle reads that brought bytes but no frame. Owned
// by the bridge (BluetoothBridge.h) and used under its lock.
#pragma once

#include "Source/devices/bluetooth/ExDeviceBluetooth.h"

#include "platform/base/Types.h"

#include <memory>

namespace devices {

class BtSession {
public:
    // Every count of the exchange back to 0.
    void ClearCounts() { sendMisses = waitMisses = resends = idleDrops = 0; }

    std::unique_ptr<XxExDeviceBluetooth> link;
    int readInterval = XxExDeviceBluetooth::kReadInterval;
    int readPerByte = XxExDeviceBluetooth::kReadPerByte;
    bool ownPasses = false; // Prepare: the caller runs Execute
    DWORD window = 0;
    DWORD extra = 0;
    int sendMisses = 0;
    int waitMisses = 0;
    int resends = 0;
    int idleDrops = 0;
};

} // namespace devices
