/*
 * These are the defaults for bridges without a picture: both calls answer 0.
 */
#include "Source/devices/BridgeBase.h"

namespace devices {

int IxBridgeBase::GetVideoRect(RECT*)
{
    return 0;
}

int IxBridgeBase::SetVideo(const XxVideoPlacement&)
{
    return 0;
}

} // namespace devices
