// What the Bluetooth bridge dials: the digit a call sends as a tone, what
// the entry chosen to dial (a call, a number, a contact) dials, and the
// number being dialled. Owned by the bridge (BluetoothBridge.h) and used
// under its lock.
#pragma once

#include "Lib_cpp/core/String.h"

namespace devices {

class BtDial {
public:
    // Nothing chosen and nothing being dialled.
    void Clear()
    {
        digit = 0;
        target = number = IxString();
    }

    int digit = 0;
    // Copied when the entry is chosen: the screens delete call entries and
    // contacts at any time, so the bridge keeps no pointer to one.
    IxString target;
    // The dial command sends it, and it enters the call list once the
    // module reports the outgoing call.
    IxString number;
};

} // namespace devices
