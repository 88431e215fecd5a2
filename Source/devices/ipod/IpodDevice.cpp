/*
 * Gives the bridges of one connector a single shared device record, made on demand under the
 * connector's lock and held only weakly, so it ends with its last holder.
 */
#include "Source/devices/ipod/IpodDevice.h"

namespace devices {

std::shared_ptr<IpodDevice> IpodConnector::Hold()
{
    IxLockGuard guard(m_lock);
    std::shared_ptr<IpodDevice> device = m_device.lock();
    // The last holder has gone, or none came yet: a fresh device starts with every setting at 0.
    if (!device) {
        device = std::make_shared<IpodDevice>();
        m_device = device;
    }
    return device;
}

std::shared_ptr<IpodDevice> IpodConnector::Current() const
{
    IxLockGuard guard(m_lock);
    return m_device.lock();
}

int IpodConnector::RepeatMode() const
{
    const std::shared_ptr<IpodDevice> device = Current();
    return device ? device->repeat.load() : 0;
}

int IpodConnector::ShuffleMode() const
{
    const std::shared_ptr<IpodDevice> device = Current();
    return device ? device->shuffle.load() : 0;
}

int IpodConnector::ModeEntered() const
{
    const std::shared_ptr<IpodDevice> device = Current();
    return device ? device->modeEntered.load() : 0;
}

void IpodConnector::ResetModeEntered()
{
    if (const std::shared_ptr<IpodDevice> device = Current())
        device->modeEntered = 0;
}

} // namespace devices
