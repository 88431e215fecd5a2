#include "Source/devices/ipod/IpodSession.h"

namespace devices {

void IpodSession::Close()
{
    if (!link)
        return;
    link->Close();
    XxExDeviceiPod::Release();
    link = nullptr;
}

} // namespace devices
