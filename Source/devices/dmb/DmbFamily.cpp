/*
 * Adds and removes member bridges under the family's lock, the same lock that ForEach holds while
 * it tells members.
 */
#include "Source/devices/dmb/DmbFamily.h"

#include <algorithm>

namespace devices {

void DmbFamily::Join(XxDMBBridgeDevice* bridge)
{
    IxLockGuard guard(m_lock);
    m_bridges.push_back(bridge);
}

void DmbFamily::Leave(XxDMBBridgeDevice* bridge)
{
    IxLockGuard guard(m_lock);
    m_bridges.erase(std::remove(m_bridges.begin(), m_bridges.end(), bridge), m_bridges.end());
}

} // namespace devices
