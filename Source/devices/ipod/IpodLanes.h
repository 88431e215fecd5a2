// The iPod bridge's three lanes of exchanges (the main one, the database
// navigation and the text reads): each lane's state in its table of states
// (0 idle), and the reads waited and sends made for its current command;
// with the tries of the link's opening and of the mode change and the idle
// polls. The lanes are the devices' common ones (Lanes.h). Owned by the
// bridge (IpodBridge.h) and used under its lock.
#pragma once

#include "Source/devices/Lanes.h"

namespace devices {

enum class IpodLane { Main, Navigation, Text, Count };

class IpodLanes : public IxLanes<IpodLane, static_cast<std::size_t>(IpodLane::Count)> {
public:
    // A lane's state, its reads waited and its sends made.
    int& State(IpodLane lane) { return (*this)[lane].action; }
    int& Polls(IpodLane lane) { return (*this)[lane].polls; }
    int& Resends(IpodLane lane) { return (*this)[lane].resends; }
    // A lane's command starts afresh: no read waited, no send made.
    void ClearCounts(IpodLane lane) { (*this)[lane].ClearCounts(); }
    // Every count back to 0 (the states stay).
    void ClearAllCounts();

    int& main = State(IpodLane::Main);
    int& nav = State(IpodLane::Navigation);
    int& text = State(IpodLane::Text);
    int openTries = 0;
    int modeTries = 0;
    int idlePolls = 0;
    // The worker waits in an idle poll's read: new work cuts it short.
    bool idleReading = false;
    // The idle polls since the idle poll asked the iPod its play status,
    // until the answer came (-1: none asked).
    int askPolls = -1;
};

} // namespace devices
