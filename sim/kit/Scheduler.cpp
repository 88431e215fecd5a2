/*
 * One mutex guards the pending work per owner, the running owner and its thread, the stop flag and
 * a generation counter, and m_changed is notified on each change. At replaces an owner's entry and
 * starts the background thread only on the shared instance. Run sleeps until the earliest due time
 * or a change and then calls RunDue, which any caller may also run on its own thread. RunDue runs
 * one owner's work at a time with the lock released, recording the running owner so that Cancel
 * and WaitForRunningWork can wait for it; both return at once when called from that work's own
 * thread.
 */
#include "sim/kit/Scheduler.h"

#include "platform/base/Clock.h"

#include <algorithm>

namespace sim {

CBoardScheduler::~CBoardScheduler()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        // Clearing here means that a RunDue called after destruction has begun finds nothing to
        // run.
        m_pending.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

CBoardScheduler& CBoardScheduler::Shared()
{
    static CBoardScheduler scheduler;
    return scheduler;
}

void CBoardScheduler::At(const void* owner, std::uint64_t dueMs, std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending[owner] = Pending{dueMs, std::move(work)};
        // A new generation wakes Run even when the new work is due later than what it waited for,
        // so it recomputes its deadline from the new earliest time.
        ++m_generation;
        if (this == &Shared())
            EnsureThread();
    }
    m_changed.notify_all();
}

void CBoardScheduler::Cancel(const void* owner)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_pending.erase(owner);
    m_changed.wait(lock, [&] { return m_running != owner || m_runningThread == std::this_thread::get_id(); });
    // The work that ran meanwhile may have handed in its next step.
    m_pending.erase(owner);
}

void CBoardScheduler::Drop(const void* owner)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.erase(owner);
}

void CBoardScheduler::WaitForRunningWork()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_running == nullptr || m_runningThread == std::this_thread::get_id(); });
}

int CBoardScheduler::RunDue()
{
    int ran = 0;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        const std::uint64_t now = platform::NowMs();
        auto due = std::find_if(m_pending.begin(), m_pending.end(),
                                [&](const auto& entry) { return entry.second.dueMs <= now; });
        if (due == m_pending.end())
            return ran;
        // One owner's work runs on one thread at a time. The wait lets the
        // other thread change the work: look the owner up again after it.
        const void* owner = due->first;
        m_changed.wait(lock, [&] { return m_running == nullptr; });
        due = m_pending.find(owner);
        // While this thread waited, the owner's work may have been cancelled or replaced by work
        // due later; the search then starts over.
        if (due == m_pending.end() || due->second.dueMs > platform::NowMs())
            continue;
        std::function<void()> work = std::move(due->second.work);
        m_pending.erase(due);
        m_running = owner;
        m_runningThread = std::this_thread::get_id();
        lock.unlock();
        work();
        lock.lock();
        m_running = nullptr;
        m_runningThread = {};
        ++ran;
        m_changed.notify_all();
    }
}

int CBoardScheduler::Settle()
{
    int ran = 0;
    for (;;) {
        // This loops because work that ran on another thread meanwhile may have handed in work
        // that is already due.
        ran += RunDue();
        WaitForRunningWork();
        std::lock_guard<std::mutex> lock(m_lock);
        const std::uint64_t now = platform::NowMs();
        if (std::none_of(m_pending.begin(), m_pending.end(),
                         [&](const auto& entry) { return entry.second.dueMs <= now; }))
            return ran;
    }
}

std::optional<std::uint64_t> CBoardScheduler::NextDueMs()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running != nullptr)
        return platform::NowMs();
    std::optional<std::uint64_t> next;
    for (const auto& [owner, pending] : m_pending)
        next = std::min(next.value_or(pending.dueMs), pending.dueMs);
    return next;
}

void CBoardScheduler::EnsureThread()
{
    if (!m_thread.joinable() && !m_stop)
        m_thread = std::thread([this] { Run(); });
}

void CBoardScheduler::Run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // With nothing pending, UINT64_MAX makes the wait end only on a change or on stop.
            std::uint64_t next = UINT64_MAX;
            for (const auto& [owner, pending] : m_pending)
                next = std::min(next, pending.dueMs);
            const std::uint64_t generation = m_generation;
            platform::WaitUntilMs(m_changed, lock, next, [&] {
                if (m_stop || m_generation != generation)
                    return true;
                const std::uint64_t now = platform::NowMs();
                return std::any_of(m_pending.begin(), m_pending.end(),
                                   [&](const auto& entry) { return entry.second.dueMs <= now; });
            });
            if (m_stop)
                return;
        }
        RunDue();
    }
}

} // namespace sim
