// The device bridges' lanes of waiting work (the DVD deck's, the iPod's).
// A lane holds what waits in it (0 nothing): an action to send or, once
// sent, what it waits for; with the action a re-send repeats, the tries
// left, when it was sent and how long it waits before a re-send, and the
// reads waited and the sends made for its current exchange. A bridge names
// its lanes by an enum counted from 0 and keeps them under its own lock.
#pragma once

#include "platform/base/Types.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace devices {

struct XxLane {
    int action = 0;
    int repeat = 0;
    int retries = 0;
    DWORD tick = 0;
    DWORD interval = 0;
    int polls = 0;
    int resends = 0;

    // Holds sent from now on and repeats it as again every interval,
    // times times.
    void Retry(int sent, int again, DWORD every, int times);
    template <typename Action> void Retry(Action sent, Action again, DWORD every, int times)
    {
        Retry(static_cast<int>(sent), static_cast<int>(again), every, times);
    }
    // The exchange starts afresh: no read waited, no send made.
    void ClearCounts() { polls = resends = 0; }
};

template <typename Id, std::size_t Count> class IxLanes {
public:
    IxLanes() = default;
    // A bridge's lanes are its own (the named lanes refer into them).
    IxLanes(const IxLanes&) = delete;
    IxLanes& operator=(const IxLanes&) = delete;

    XxLane& operator[](Id id) { return m_lanes[static_cast<std::size_t>(id)]; }
    const XxLane& operator[](Id id) const { return m_lanes[static_cast<std::size_t>(id)]; }
    // Whether a lane holds work.
    bool Busy() const
    {
        return std::any_of(m_lanes.begin(), m_lanes.end(), [](const XxLane& lane) { return lane.action != 0; });
    }
    // Every lane idle (the counts stay).
    void Stop()
    {
        for (XxLane& lane : m_lanes)
            lane.action = 0;
    }
    // Every lane's counts back to 0 (the actions stay).
    void ClearCounts()
    {
        for (XxLane& lane : m_lanes)
            lane.ClearCounts();
    }

private:
    std::array<XxLane, Count> m_lanes{};
};

} // namespace devices
