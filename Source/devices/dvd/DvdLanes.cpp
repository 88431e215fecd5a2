#include "Source/devices/dvd/DvdLanes.h"

#include "platform/base/Clock.h"

namespace devices {

void DvdLane::Retry(DvdAction sent, DvdAction again, DWORD every, int times)
{
    action = static_cast<int>(sent);
    repeat = static_cast<int>(again);
    interval = every;
    retries = times;
    tick = GetTickCount();
}

void DvdLanes::Clear()
{
    main = DvdLane{0, 0, kRetryLimit, 0, kRetryMs};
    setup = DvdLane{};
    list = DvdLane{};
    highlight = DvdLane{};
    query = DvdLane{};
    lastMain = 0;
}

int DvdLanes::Action(int which) const
{
    const DvdLane* lanes[] = {&main, &setup, &list, &highlight, &query, &folder};
    return which >= 0 && which < 6 ? lanes[which]->action : -1;
}

bool DvdLanes::Busy() const
{
    return main.action != 0 || setup.action != 0 || list.action != 0 || highlight.action != 0 || query.action != 0
        || folder.action != 0;
}

} // namespace devices
