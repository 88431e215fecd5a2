/*
 * Clears every lane's counts, then the bridge-wide tries and idle polls.
 */
#include "Source/devices/ipod/IpodLanes.h"

namespace devices {

void IpodLanes::ClearAllCounts()
{
    IxLanes::ClearCounts();
    openTries = modeTries = idlePolls = 0;
}

} // namespace devices
