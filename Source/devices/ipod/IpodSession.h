// The iPod bridge's hold on the link: the link while this bridge has it
// open, whether the caller runs the worker's passes itself and the read
// time-outs it asked for, and whether the iPod's settings were set up for
// this bridge since it last let the link go. Owned by the bridge
// (IpodBridge.h) and used under its lock.
#pragma once

#include "Source/devices/ipod/ExDeviceiPod.h"

namespace devices {

class IpodSession {
public:
    // Closes the link and lets the process's one go (nothing when none is
    // held).
    void Close();

    XxExDeviceiPod* link = nullptr;
    bool ownPasses = false;
    bool ownTimeouts = false;
    int readA = 0, readB = 0;
    bool initialised = false;
};

} // namespace devices
