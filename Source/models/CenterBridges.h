// What the device bridges made for one model center share, owned by the
// center and handed by the models' factory rows to each bridge they make:
// the iPod on the connector (the iPod music and movie bridges) and the
// DMB family (the DMB and DAB bridges). A second center in the same process
// has its own, so neither sees the other's iPod, its settings or scan ends.
#pragma once

#include "Source/devices/dmb/DmbFamily.h"
#include "Source/devices/ipod/IpodDevice.h"

#include <memory>

struct CenterBridges {
    // Shared: the iPod models hold it, and a model may outlive the center
    // that made it.
    const std::shared_ptr<devices::IpodConnector> ipod = std::make_shared<devices::IpodConnector>();
    // Shared: a bridge may outlive the center that made it.
    const std::shared_ptr<devices::DmbFamily> dmb = std::make_shared<devices::DmbFamily>();
};
