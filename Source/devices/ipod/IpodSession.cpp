#include "Source/devices/ipod/IpodSession.h"

namespace devices {

void IpodSession::Release()
{
    link.reset();
}

} // namespace devices
