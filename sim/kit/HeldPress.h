// A finger's press on the screen, lifted after its hold on the board's
// clock: the release is work of the board's scheduler. Under a test's
// manual clock the press stays down until the test moves the clock past the
// hold, so the unit sees a real long press on its own thread; on the real
// clock the caller waits until the release ran, so a console answers once
// the finger is lifted. A peer's presses share one object: a press made
// while another is held lets the earlier one go first (one finger at a
// time).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace sim {

class CHeldPress {
public:
    CHeldPress() = default;
    // A release still pending is dropped (its waiter wakes). Declare the
    // object after whatever its releases use, so that it goes first.
    ~CHeldPress();
    CHeldPress(const CHeldPress&) = delete;
    CHeldPress& operator=(const CHeldPress&) = delete;

    // The press is down: release runs once holdMs passed (at once for 0).
    void Hold(std::uint32_t holdMs, std::function<void()> release);

private:
    // Runs the pending release, if any, on the calling thread.
    void ReleaseNow();

    std::mutex m_lock;
    std::condition_variable m_released;
    std::function<void()> m_release; // the pending release
    std::uint64_t m_presses = 0;     // presses held so far
    std::uint64_t m_releases = 0;    // of those, released (or dropped)
    bool m_closed = false;
};

} // namespace sim
