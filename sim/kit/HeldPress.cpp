/*
 * Holds one press at a time. Hold stores the release, schedules ReleaseNow on the board scheduler
 * and, on the real clock, blocks until the release count reaches its press number. m_presses and
 * m_releases, guarded by m_lock, pair each waiter with its release.
 */
#include "sim/kit/HeldPress.h"

#include "platform/base/Clock.h"
#include "sim/kit/Scheduler.h"

namespace sim {

CHeldPress::~CHeldPress()
{
    // Cancelled first, so that no scheduled ReleaseNow runs on a destroyed object.
    CBoardScheduler::Shared().Cancel(this);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_release = nullptr;
        // Counting every press as released wakes every waiter, because each waiter's predicate now
        // holds.
        m_releases = m_presses;
        m_closed = true;
    }
    m_released.notify_all();
}

void CHeldPress::Hold(std::uint32_t holdMs, std::function<void()> release)
{
    // An earlier press still held is released before this one goes down.
    ReleaseNow();
    if (holdMs == 0) {
        release();
        return;
    }
    std::uint64_t press;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Once destruction has begun, the release is dropped without running.
        if (m_closed)
            return;
        m_release = std::move(release);
        press = ++m_presses;
    }
    CBoardScheduler::Shared().At(this, platform::NowMs() + holdMs, [this] { ReleaseNow(); });
    // Time under a manual clock is the test's to move: it lets the press go.
    if (platform::ManualClockActive())
        return;
    std::unique_lock<std::mutex> lock(m_lock);
    // For example, the second press waits until m_releases reaches 2.
    m_released.wait(lock, [&] { return m_releases >= press; });
}

void CHeldPress::ReleaseNow()
{
    std::function<void()> release;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        release = std::move(m_release);
        m_release = nullptr;
    }
    // The release runs outside the lock, so it can take time or press again.
    if (release)
        release();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only a release that actually ran is counted.
        if (release)
            ++m_releases;
    }
    m_released.notify_all();
}

} // namespace sim
