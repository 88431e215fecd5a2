// Moves a manual clock just as far as one thread waits on it: while the
// thread is in a timed wait or a sleep, the clock is set to that wait's
// deadline, and it stands still while the thread runs. A test that times
// what the thread does (a send that is given up after its time-out, say)
// then reads exactly the waits it made, however loaded the machine is.
//
// Other work may fall due on the same clock while the thread waits (the
// board's peers answering after a while): given the time of the next such
// work (`nextWorkMs`, nothing when there is none), the follower stops the
// clock there until that work is done, so that it is never stepped past
// and the thread's wait sees it happen in its time.
#pragma once

#include "platform/base/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

class ClockFollower {
public:
    // Follows the calling thread, from now until the follower goes.
    explicit ClockFollower(platform::ManualClock& clock,
                           std::function<std::optional<std::uint64_t>()> nextWorkMs = nullptr)
        : m_followed(std::this_thread::get_id()), m_nextWorkMs(std::move(nextWorkMs)),
          m_thread([this, &clock] { Run(clock); })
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
            std::optional<std::uint64_t> deadline = platform::TimedWaitDeadline(m_followed);
            if (deadline && *deadline != UINT64_MAX && m_nextWorkMs) {
                if (const std::optional<std::uint64_t> work = m_nextWorkMs(); work && *work < *deadline)
                    deadline = work;
            }
            if (deadline && *deadline != UINT64_MAX && *deadline > clock.Now())
                clock.Set(*deadline);
            std::this_thread::yield();
        }
    }

    const std::thread::id m_followed;
    const std::function<std::optional<std::uint64_t>()> m_nextWorkMs;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
