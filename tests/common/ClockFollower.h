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
//
// A thread that answers in real time (a program's window the followed
// thread sends to and waits on, up to a time-out) would find the wait over
// before it could answer: following at a real-time pace, the clock moves on
// within a wait no faster than real time passes, so such a thread answers
// within the wait as it would on the unit, however loaded the machine.
#pragma once

#include "platform/base/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

class ClockFollower {
public:
    // How the clock moves on within a wait: to its end at once, or no faster
    // than real time.
    enum class Pace { AtOnce, RealTime };

    // Follows the calling thread, from now until the follower goes.
    explicit ClockFollower(platform::ManualClock& clock,
                           std::function<std::optional<std::uint64_t>()> nextWorkMs = nullptr, Pace pace = Pace::AtOnce)
        : m_followed(std::this_thread::get_id()), m_nextWorkMs(std::move(nextWorkMs)), m_pace(pace),
          m_thread([this, &clock] { Run(clock); })
    {
    }
    ClockFollower(platform::ManualClock& clock, Pace pace) : ClockFollower(clock, nullptr, pace) {}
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
        // The wait followed at a real-time pace: its deadline (0 while none
        // is), and the clock and the real time when it was first seen.
        std::uint64_t paced = 0;
        std::uint64_t pacedFrom = 0;
        std::chrono::steady_clock::time_point pacedSince;
        while (!m_done) {
            std::optional<std::uint64_t> deadline = platform::TimedWaitDeadline(m_followed);
            if (deadline && *deadline != UINT64_MAX && m_nextWorkMs) {
                if (const std::optional<std::uint64_t> work = m_nextWorkMs(); work && *work < *deadline)
                    deadline = work;
            }
            if (deadline && *deadline != UINT64_MAX && *deadline > clock.Now()) {
                std::uint64_t to = *deadline;
                if (m_pace == Pace::RealTime) {
                    if (paced != *deadline) {
                        paced = *deadline;
                        pacedFrom = clock.Now();
                        pacedSince = std::chrono::steady_clock::now();
                    }
                    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - pacedSince);
                    to = std::min(to, pacedFrom + static_cast<std::uint64_t>(real.count()));
                }
                if (to > clock.Now())
                    clock.Set(to);
            } else {
                paced = 0;
            }
            std::this_thread::yield();
        }
    }

    const std::thread::id m_followed;
    const std::function<std::optional<std::uint64_t>()> m_nextWorkMs;
    const Pace m_pace;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
