// The iPod bridge's hold on the link: the link while this bridge holds it
// (its port open; the port closes with the link's last holder), whether
// the caller runs the worker's passes itself and the read time-outs it
// asked for, and whether the iPod's settings were set up for this bridge
// since it last let the link go. Owned by the bridge (IpodBridge.h) and
// used under its lock; a use of the link outside the lock holds a copy of
// it, so that the worker giving the link up meanwhile frees nothing that
// use still reaches.
#pragma once

#include "Source/devices/ipod/ExDeviceiPod.h"

#include <memory>

namespace devices {

class IpodSession {
public:
    explicit IpodSession(IpodHolder holder) : m_holder(holder) {}

    // This bridge holds the link: it joins the link's readers.
    void Hold(std::shared_ptr<XxExDeviceiPod> held);
    // Lets this bridge's hold on the link go (nothing when none is held):
    // it leaves the link's readers. The port stays open while the other
    // bridge holds the link: it closes with the link's last holder.
    void Release();
    IpodHolder Holder() const { return m_holder; }

    std::shared_ptr<XxExDeviceiPod> link;
    bool ownPasses = false;
    bool ownTimeouts = false;
    int readA = 0, readB = 0;
    bool initialised = false;

private:
    const IpodHolder m_holder;
};

} // namespace devices
