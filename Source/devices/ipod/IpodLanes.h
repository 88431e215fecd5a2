// The iPod bridge's three lanes of exchanges (the main one, the database
// navigation and the text reads): each lane's state in its table of states
// (0 idle), and the reads waited and sends made for its current command;
// with the tries of the link's opening and of the mode change and the idle
// polls. Owned by the bridge (IpodBridge.h) and used under its lock.
#pragma once

namespace devices {

enum class IpodLane { Main, Navigation, Text };

class IpodLanes {
public:
    // A lane's state, its reads waited and its sends made.
    int& State(IpodLane lane);
    int& Polls(IpodLane lane);
    int& Resends(IpodLane lane);
    // A lane's command starts afresh: no read waited, no send made.
    void ClearCounts(IpodLane lane);
    // Every count back to 0 (the states stay).
    void ClearAllCounts();
    // Every lane idle.
    void Stop() { main = nav = text = 0; }

    int main = 0;
    int nav = 0;
    int text = 0;
    int openTries = 0;
    int modeTries = 0;
    int idlePolls = 0;

private:
    int m_polls = 0, m_resends = 0;
    int m_navPolls = 0, m_navResends = 0;
    int m_textPolls = 0, m_textResends = 0;
};

} // namespace devices
