// The DMB-family bridges one maker made (the DMB television's and the DAB
// radio's), in the order they were made. One scan fills the channel stores
// of both bands, so the bridge that ends a scan tells every member. The
// maker owns the family and hands it to each bridge it makes; a bridge
// joins it when made and leaves it when deleted. Two families never see
// each other's bridges.
#pragma once

#include "Lib_cpp/core/Lock.h"

#include <vector>

namespace devices {

class XxDMBBridgeDevice;

class DmbFamily {
public:
    void Join(XxDMBBridgeDevice* bridge);
    void Leave(XxDMBBridgeDevice* bridge);
    // Calls tell(bridge) for every member in order, under the family's lock
    // (a member is not deleted meanwhile).
    template <class Tell> void ForEach(Tell tell)
    {
        IxLockGuard guard(m_lock);
        for (XxDMBBridgeDevice* bridge : m_bridges)
            tell(bridge);
    }

private:
    IxLock m_lock;
    std::vector<XxDMBBridgeDevice*> m_bridges;
};

} // namespace devices
