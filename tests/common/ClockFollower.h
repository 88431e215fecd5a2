// Moves a manual clock just as far as one thread waits on it: while the
// thread is in a timed wait or a sleep, the clock is set to that wait's
// deadline, and it stands still while the thread runs. A test that times
// what the thread does (a send that is given up after its time-out, say)
// then reads exactly the waits it made, however loaded the machine is.
#pragma once

#include "platform/base/Clock.h"

#include <atomic>
#include <optional>
#include <thread>

class ClockFollower {
public:
    // Follows the calling thread, from now until the follower goes.
    explicit ClockFollower(platform::ManualClock& clock)
        : m_followed(std::this_thread::get_id()), m_thread([this, &clock] { Run(clock); })
    {
    }
    ~ClockFollower()
    {
        m_done = true;
        m_thread.join();
    }
    ClockFollower(const ClockFollower&) = delete;
    ClockFollower& operator=(const ClockFollower&) = delete;

private:
    void Run(platform::ManualClock& clock)
    {
        while (!m_done) {
            const std::optional<std::uint64_t> deadline = platform::TimedWaitDeadline(m_followed);
            if (deadline && *deadline != UINT64_MAX && *deadline > clock.Now())
                clock.Set(*deadline);
            std::this_thread::yield();
        }
    }

    const std::thread::id m_followed;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
