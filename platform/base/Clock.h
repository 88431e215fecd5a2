// The unit's time: the 32-bit millisecond tick, sleeping, local time, and the
// clock behind them. Message waits, timers and timed waits on kernel objects
// all read this clock, so a test that installs a ManualClock drives every
// timer-driven behaviour instantly and deterministically.
#pragma once

#include "platform/base/Types.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Milliseconds of the current clock, truncated to 32 bits: it wraps after
// about 49.7 days, as on the unit.
DWORD GetTickCount();
void Sleep(DWORD ms);
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);

namespace platform {

// Milliseconds of the current clock, not truncated. Deadlines are kept in
// this unit so that they survive the 32-bit wrap of GetTickCount.
std::uint64_t NowMs();

// A clock that only moves when told to. While one exists it replaces the
// real clock for the whole process (tests create one per test case).
class ManualClock {
public:
    explicit ManualClock(std::uint64_t startMs = 1000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(std::uint64_t ms);
    void Set(std::uint64_t ms);
    std::uint64_t Now() const;
    // While set, a Sleep moves this clock on by its own length and returns
    // at once, instead of waiting for another thread to move the clock: code
    // that waits only by sleeping runs through its waits instantly, and the
    // clock then tells how long they would have taken.
    void SetSleepAdvances(bool advances);
    // The thread's sleeps wait for the clock even while sleeps move it: a
    // worker the test moves the clock for step by step (it would otherwise
    // jump the clock under the test's feet). False undoes it; the clock's
    // end undoes every one.
    void SetSleepWaits(std::thread::id thread, bool waits);
};

bool ManualClockActive();

// Under a manual clock, marks the calling thread as waiting for the clock to
// reach deadlineMs (a timed wait or a sleep) while it lives, so that a test
// can move the clock just as far as the thread it drives waits.
class TimedWaitScope {
public:
    explicit TimedWaitScope(std::uint64_t deadlineMs);
    ~TimedWaitScope();
    TimedWaitScope(const TimedWaitScope&) = delete;
    TimedWaitScope& operator=(const TimedWaitScope&) = delete;

private:
    bool m_marked;
    std::uint64_t m_deadlineMs;
};
// The earliest deadline the thread waits for on the manual clock now, if it
// waits; a wait without limit (for an object, not for the clock) shows as
// UINT64_MAX.
std::optional<std::uint64_t> TimedWaitDeadline(std::thread::id thread);

// Waits on cv until pred holds or the clock reaches deadlineMs
// (UINT64_MAX = no limit). Returns pred's final value. Under a manual clock
// a timed wait re-checks in short real-time slices, because the clock can be
// moved by another thread without notifying cv.
template <class Lock, class Pred>
bool WaitUntilMs(std::condition_variable_any& cv, Lock& lock, std::uint64_t deadlineMs, Pred pred)
{
    std::optional<TimedWaitScope> waiting;
    while (!pred()) {
        if (!waiting)
            waiting.emplace(deadlineMs);
        if (deadlineMs == UINT64_MAX) {
            cv.wait(lock);
            continue;
        }
        std::uint64_t now = NowMs();
        if (now >= deadlineMs)
            return pred();
        if (ManualClockActive())
            cv.wait_for(lock, std::chrono::milliseconds(1));
        else
            cv.wait_for(lock, std::chrono::milliseconds(deadlineMs - now));
    }
    return true;
}

// Deadline for a time-out in milliseconds given as the platform's DWORD
// (INFINITE = no limit).
inline std::uint64_t DeadlineAfter(DWORD timeoutMs)
{
    return timeoutMs == INFINITE ? UINT64_MAX : NowMs() + timeoutMs;
}

} // namespace platform
