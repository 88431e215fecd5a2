#include "Source/devices/ipod/IpodLanes.h"

namespace devices {

int& IpodLanes::State(IpodLane lane)
{
    return lane == IpodLane::Main ? main : lane == IpodLane::Navigation ? nav : text;
}

int& IpodLanes::Polls(IpodLane lane)
{
    return lane == IpodLane::Main ? m_polls : lane == IpodLane::Navigation ? m_navPolls : m_textPolls;
}

int& IpodLanes::Resends(IpodLane lane)
{
    return lane == IpodLane::Main ? m_resends : lane == IpodLane::Navigation ? m_navResends : m_textResends;
}

void IpodLanes::ClearCounts(IpodLane lane)
{
    Polls(lane) = 0;
    Resends(lane) = 0;
}

void IpodLanes::ClearAllCounts()
{
    m_polls = m_resends = m_navPolls = m_navResends = m_textPolls = m_textResends = 0;
    openTries = modeTries = idlePolls = 0;
}

} // namespace devices
