// A device as the model center reads it (device 102 mounted: the drive
// lock is on; a card's device mounted: its storage is present), for the
// screen tests. Apart from the fixtures because the device manager's state
// names and the players' result names collide.
#pragma once

#include "platform/base/Types.h"

namespace movietest {

// Registers the device with the center's device manager when missing and
// sets it mounted or only registered; false without a center.
bool SetUnitDevice(int device, BOOL mounted);

} // namespace movietest
