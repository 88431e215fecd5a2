/*
 * Holds at most one link for this bridge, joining its readers on hold and leaving them on release.
 */
#include "Source/devices/ipod/IpodSession.h"

namespace devices {

void IpodSession::Hold(std::shared_ptr<XxExDeviceiPod> held)
{
    if (held == link)
        return;
    Release();
    link = std::move(held);
    if (link)
        link->Join(m_holder);
}

void IpodSession::Release()
{
    if (link)
        link->Leave(m_holder);
    link.reset();
}

} // namespace devices
