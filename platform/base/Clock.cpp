/*
 * Supplies the millisecond tick, sleeping and wall-clock calls, with a manual clock that can
 * replace the monotonic one. While a ManualClock lives, NowMs and GetTickCount return a shared
 * stored value that only Advance, Set or a sleep moves. Sleep either adds its length to that value
 * (when sleeps advance and the thread is not in the wait set) or polls until another thread moves
 * the clock past its deadline. TimedWaitScope records each such deadline so TimedWaitDeadline can
 * report a thread's earliest one. Destroying the ManualClock returns to the real clock and empties
 * the wait set.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace platform {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<std::uint64_t> g_manualNow{0};
std::atomic<bool> g_sleepAdvances{false};
// The threads whose sleeps wait for the clock although sleeps move it.
std::mutex g_sleepWaitsLock;
std::set<std::thread::id> g_sleepWaits;

std::uint64_t RealNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds fold into whole milliseconds; for example, 5 s and 2,500,000 ns give
    // 5002.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void FillSystemTime(const std::tm& tm, long ms, SYSTEMTIME* st)
{
    // std::tm counts years from 1900 and months from zero, so 1900 and 1 are added back.
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ms);
}

template <class Convert> void CurrentTime(SYSTEMTIME* st, Convert convert)
{
    if (!st)
        return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    convert(&ts.tv_sec, &tm);
    FillSystemTime(tm, ts.tv_nsec / 1000000, st);
}

} // namespace

std::uint64_t NowMs()
{
    // The acquire load pairs with the release stores in ManualClock, so seeing the flag set also
    // means seeing the start value stored before it.
    return g_manual.load(std::memory_order_acquire) ? g_manualNow.load(std::memory_order_acquire) : RealNowMs();
}

bool ManualClockActive()
{
    return g_manual.load(std::memory_order_acquire);
}

namespace {

// The threads waiting for the manual clock with their deadlines, each as
// often as it waits.
std::mutex g_waitingLock;
std::multimap<std::thread::id, std::uint64_t> g_waiting;

} // namespace

// m_marked is fixed here, so the destructor removes an entry only if one was added, even if the
// manual clock ended in between.
TimedWaitScope::TimedWaitScope(std::uint64_t deadlineMs) : m_marked(ManualClockActive()), m_deadlineMs(deadlineMs)
{
    if (m_marked) {
        std::lock_guard<std::mutex> guard(g_waitingLock);
        g_waiting.emplace(std::this_thread::get_id(), deadlineMs);
    }
}

TimedWaitScope::~TimedWaitScope()
{
    if (!m_marked)
        return;
    std::lock_guard<std::mutex> guard(g_waitingLock);
    // Only one entry with this deadline is erased, so nested scopes on one thread with equal
    // deadlines each remove their own.
    auto [first, last] = g_waiting.equal_range(std::this_thread::get_id());
    for (auto it = first; it != last; ++it) {
        if (it->second == m_deadlineMs) {
            g_waiting.erase(it);
            break;
        }
    }
}

// Returns an empty optional when the thread has no registered wait.
std::optional<std::uint64_t> TimedWaitDeadline(std::thread::id thread)
{
    std::lock_guard<std::mutex> guard(g_waitingLock);
    std::optional<std::uint64_t> earliest;
    auto [first, last] = g_waiting.equal_range(thread);
    for (auto it = first; it != last; ++it)
        if (!earliest || it->second < *earliest)
            earliest = it->second;
    return earliest;
}

ManualClock::ManualClock(std::uint64_t startMs)
{
    g_manualNow.store(startMs, std::memory_order_release);
    // The start value is stored before the flag, so NowMs never reads an old value once it sees
    // the flag.
    g_manual.store(true, std::memory_order_release);
}

ManualClock::~ManualClock()
{
    g_sleepAdvances.store(false, std::memory_order_release);
    g_manual.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> guard(g_sleepWaitsLock);
    g_sleepWaits.clear();
}

void ManualClock::SetSleepAdvances(bool advances)
{
    g_sleepAdvances.store(advances, std::memory_order_release);
}

void ManualClock::SetSleepWaits(std::thread::id thread, bool waits)
{
    std::lock_guard<std::mutex> guard(g_sleepWaitsLock);
    if (waits)
        g_sleepWaits.insert(thread);
    else
        g_sleepWaits.erase(thread);
}

// Returns false when the sleep must really wait: no manual clock, advancing off, or this thread in
// the wait set; otherwise the clock moves by ms and the sleep ends at once.
bool SleepAdvancesClock(DWORD ms)
{
    if (!g_manual.load(std::memory_order_acquire) || !g_sleepAdvances.load(std::memory_order_acquire))
        return false;
    {
        std::lock_guard<std::mutex> guard(g_sleepWaitsLock);
        if (g_sleepWaits.count(std::this_thread::get_id()))
            return false;
    }
    g_manualNow.fetch_add(ms, std::memory_order_acq_rel);
    return true;
}

void ManualClock::Advance(std::uint64_t ms)
{
    g_manualNow.fetch_add(ms, std::memory_order_acq_rel);
}

void ManualClock::Set(std::uint64_t ms)
{
    g_manualNow.store(ms, std::memory_order_release);
}

std::uint64_t ManualClock::Now() const
{
    return g_manualNow.load(std::memory_order_acquire);
}

} // namespace platform

DWORD GetTickCount()
{
    // Truncated to 32 bits, so the tick wraps after 2^32 ms.
    return static_cast<DWORD>(platform::NowMs());
}

void Sleep(DWORD ms)
{
    if (!platform::ManualClockActive()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (platform::SleepAdvancesClock(ms))
        return;
    // Under a manual clock a sleeping thread wakes when another thread has
    // moved the clock past its deadline.
    std::uint64_t deadline = platform::NowMs() + ms;
    // The entry lets TimedWaitDeadline tell another thread how far to advance the clock to wake
    // this one.
    const platform::TimedWaitScope waiting(deadline);
    // The loop also ends when the manual clock is destroyed, so a sleeper never waits on a clock
    // nobody can move.
    while (platform::ManualClockActive() && platform::NowMs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GetLocalTime(SYSTEMTIME* st)
{
    platform::CurrentTime(st, [](const time_t* t, std::tm* tm) { localtime_r(t, tm); });
}

void GetSystemTime(SYSTEMTIME* st)
{
    platform::CurrentTime(st, [](const time_t* t, std::tm* tm) { gmtime_r(t, tm); });
}
