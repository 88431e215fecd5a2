/*
 * Sets the lane's held action and re-send plan, stamping the tick its interval is timed from.
 */
#include "Source/devices/Lanes.h"

#include "platform/base/Clock.h"

namespace devices {

void XxLane::Retry(int sent, int again, DWORD every, int times)
{
    action = sent;
    repeat = again;
    interval = every;
    retries = times;
    tick = GetTickCount();
}

} // namespace devices
