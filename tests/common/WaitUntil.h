// The suites' one wait: a test that waits for something to happen (a thread,
// a process, a running unit) asks for the condition it checks again and
// again until it holds, bounded by one limit for every suite. The limit is
// what a machine loaded to three times its cores, running the sanitizers'
// build, may take for one step; a step that takes longer is a fault, and the
// wait then fails instead of holding the run. A wait shorter than the limit
// is for a retry only (act, wait a little for its effect, act again), never
// for the step itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace testwait {

// The limit of every wait in the suites.
inline constexpr std::chrono::seconds kLimit{120};
// The limit in milliseconds, for the waits that take a time-out of their own
// (an event's or a process's wait).
inline constexpr std::uint32_t kLimitMs = static_cast<std::uint32_t>(std::chrono::milliseconds(kLimit).count());
// How often a condition is asked by default.
inline constexpr std::chrono::milliseconds kPoll{20};

} // namespace testwait

// Asks the condition until it holds (true) or the limit has passed (false,
// the condition asked once more at the end).
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::steady_clock::duration limit = testwait::kLimit,
               std::chrono::steady_clock::duration poll = testwait::kPoll)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(poll);
    }
    return true;
}
