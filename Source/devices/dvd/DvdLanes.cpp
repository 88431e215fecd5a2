/*
 * Clears the lanes and reads a lane's waiting action by its number.
 */
#include "Source/devices/dvd/DvdLanes.h"

namespace devices {

void DvdLanes::Clear()
{
    for (DvdLane* lane : {&main, &setup, &list, &highlight, &query})
        *lane = DvdLane{};
    main.retries = kRetryLimit;
    main.interval = kRetryMs;
    lastMain = 0;
}

int DvdLanes::Action(int which) const
{
    // Any number outside the six lanes gives -1 rather than indexing past them.
    return which >= 0 && which < static_cast<int>(DvdLaneId::Count) ? (*this)[static_cast<DvdLaneId>(which)].action
                                                                    : -1;
}

} // namespace devices
