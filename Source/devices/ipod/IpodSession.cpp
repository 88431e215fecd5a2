#include "Source/devices/ipod/IpodSession.h"

namespace devices {

void IpodSession::Close()
{
    if (!link)
        return;
    link->Close();
    link.reset();
}

} // namespace devices
