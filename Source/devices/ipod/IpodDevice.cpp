#include "Source/devices/ipod/IpodDevice.h"

#include "Lib_cpp/core/Lock.h"

namespace devices {

namespace {

// The bridges own the iPod; the connector only knows it while one does.
IxLock& ConnectorLock()
{
    static IxLock* lock = new IxLock;
    return *lock;
}

std::weak_ptr<IpodDevice>& OnTheConnector()
{
    static auto* device = new std::weak_ptr<IpodDevice>;
    return *device;
}

} // namespace

std::shared_ptr<IpodDevice> IpodDevice::Hold()
{
    IxLockGuard guard(ConnectorLock());
    std::shared_ptr<IpodDevice> device = OnTheConnector().lock();
    if (!device) {
        device = std::make_shared<IpodDevice>();
        OnTheConnector() = device;
    }
    return device;
}

std::shared_ptr<IpodDevice> IpodDevice::Current()
{
    IxLockGuard guard(ConnectorLock());
    return OnTheConnector().lock();
}

} // namespace devices
