// The iPod on the connector as its bridges know it: its repeat and shuffle,
// whether its Extended Interface mode was entered, and the bridge that last
// had its link (and so moved its selection). The iPod audio and the iPod
// video bridge share it as they share the link (ExDeviceiPod.h): each holds
// it from its making to its end, the first making it; it goes with the last,
// so that a bridge made after that meets the iPod anew (the mode not
// entered, a new link to open).
#pragma once

#include <atomic>
#include <memory>

namespace devices {

class IpodDevice {
public:
    // The iPod the bridges alive share, one more holder; made for the first.
    static std::shared_ptr<IpodDevice> Hold();
    // The one the bridges hold now; null while no bridge is alive.
    static std::shared_ptr<IpodDevice> Current();

    std::atomic<int> repeat{0};                   // 0 off, 1 one track, 2 all
    std::atomic<int> shuffle{0};                  // 0 off, 1 tracks, 2 albums
    std::atomic<int> modeEntered{0};              // 1 entered, -1 being set up, 0 not
    std::atomic<const void*> lastHolder{nullptr}; // the bridge that last had the link
};

} // namespace devices
