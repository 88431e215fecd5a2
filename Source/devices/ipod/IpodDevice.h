// The iPod on the connector as its bridges know it: its repeat and shuffle,
// whether its Extended Interface mode was entered, and the bridge that last
// had its link (and so moved its selection). The iPod audio and the iPod
// video bridge share it as they share the link (ExDeviceiPod.h): each holds
// it from its making to its end.
//
// IpodConnector is where the bridges of one unit meet it: whoever makes the
// bridges owns one and hands each bridge Hold()'s device. The first holder
// makes the device; it goes with the last, so that a bridge made after that
// meets the iPod anew (the mode not entered, a new link to open). Two
// connectors never share a device. The connector also keeps whether an iPod
// was attached (and not detached since): the iPod models of the unit set and
// clear it on the connector's attach and detach, and it outlives the bridges.
#pragma once

#include "Lib_cpp/core/Lock.h"

#include <atomic>
#include <memory>

namespace devices {

struct IpodDevice {
    std::atomic<int> repeat{0};                   // 0 off, 1 one track, 2 all
    std::atomic<int> shuffle{0};                  // 0 off, 1 tracks, 2 albums
    std::atomic<int> modeEntered{0};              // 1 entered, -1 being set up, 0 not
    std::atomic<const void*> lastHolder{nullptr}; // the bridge that last had the link
};

class IpodConnector {
public:
    // The device the bridges alive share, one more holder; made for the first.
    std::shared_ptr<IpodDevice> Hold();

    // The settings of the device the bridges alive share (0 while none is
    // alive); the models reset the mode-entered flag.
    int RepeatMode() const;
    int ShuffleMode() const;
    int ModeEntered() const;
    void ResetModeEntered();

    // An iPod was attached to this connector and not detached since.
    bool Attached() const { return m_attached; }
    void SetAttached(bool attached) { m_attached = attached; }

private:
    std::shared_ptr<IpodDevice> Current() const;

    mutable IxLock m_lock;
    std::weak_ptr<IpodDevice> m_device;
    std::atomic<bool> m_attached{false};
};

} // namespace devices
