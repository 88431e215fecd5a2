/*
 * Checks the Win32-style thread calls against the host: creation (suspended or not), resume
 * counts, waits, exit codes, priorities and handle lifetime. Most tests run ProbeRoutine on a
 * Probe, which records the thread's id, reported priority and host nice value, can block on an
 * event, and returns a result the test reads back as the exit code. The test thread and the
 * routine share the Probe, so the fields it polls are atomics. LiveThreadCount shows when a thread
 * whose handles are all closed has really ended.
 */
#include "platform/os/Thread.h"
#include "platform/os/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

struct Probe {
    std::atomic<bool> ran{false};
    std::atomic<DWORD> id{0};
    std::atomic<int> priority{-1};
    // Starts at -100, a value getpriority never returns (nice values run from -20 to 19), so a
    // routine that never stored it cannot pass.
    std::atomic<int> nice{-100}; // the host's nice value of the thread
    HANDLE release = nullptr;    // the routine waits for it when set
    DWORD result = 42;
};

// Stores id, priority and nice before setting ran. A test that spins on ran, such as
// StillActiveUntilTheRoutineReturns, therefore finds the other fields already filled. The routine
// then holds the thread alive on release, if set, and returns result as the exit code.
DWORD ProbeRoutine(LPVOID parameter)
{
    auto* probe = static_cast<Probe*>(parameter);
    probe->id = GetCurrentThreadId();
    probe->priority = GetThreadPriority(GetCurrentThread());
    // On Linux each thread has its own nice value, and getpriority with a thread id reads that one
    // thread rather than the process.
    probe->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    probe->ran = true;
    if (probe->release)
        WaitForSingleObject(probe->release, INFINITE);
    return probe->result;
}

// Spins until the count is exactly n, so it returns only once every thread started after n was
// taken has ended.
void AwaitLiveThreads(std::size_t n)
{
    while (platform::LiveThreadCount() != n)
        std::this_thread::yield();
}

// ResumeThread returns the previous suspend count: 1 for the creation suspension, then 0 on a
// thread that has already ended. The exit code 42 is Probe's default result.
TEST(Thread, SuspendedThreadStartsOnResume)
{
    Probe probe;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ProbeRoutine, &probe, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    // Set while suspended, the priority must already apply when the routine reads it, as checked
    // further down.
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
    EXPECT_FALSE(probe.ran);

    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.id, id);
    EXPECT_EQ(probe.priority, THREAD_PRIORITY_IDLE);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
}

// Priorities at or above normal keep the process's nice value, and each step below adds one, up to
// 4 for idle. The result is capped at 19: with a base of 17, LOWEST gives min(19, 19) = 19 and
// IDLE gives min(21, 19) = 19.
TEST(Thread, ThreadsBelowNormalRunAtAHigherNiceValue)
{
    const int base = getpriority(PRIO_PROCESS, 0);
    const struct {
        int priority;
        int nice; // above the process's
    } rows[] = {
        {THREAD_PRIORITY_HIGHEST, 0}, {THREAD_PRIORITY_NORMAL, 0},     {THREAD_PRIORITY_BELOW_NORMAL, 1},
        {THREAD_PRIORITY_LOWEST, 2},  {THREAD_PRIORITY_ABOVE_IDLE, 3}, {THREAD_PRIORITY_IDLE, 4},
    };
    for (const auto& row : rows) {
        Probe probe;
        HANDLE thread = CreateThread(nullptr, 0, ProbeRoutine, &probe, CREATE_SUSPENDED, nullptr);
        ASSERT_NE(thread, nullptr);
        EXPECT_TRUE(SetThreadPriority(thread, row.priority));
        ResumeThread(thread);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(probe.nice, std::min(base + row.nice, 19)) << row.priority;
        CloseHandle(thread);
    }
}

// A manual-reset event keeps the routine inside its call, so the thread is provably running while
// STILL_ACTIVE and WAIT_TIMEOUT are checked. Resuming a thread that is not suspended returns 0.
TEST(Thread, StillActiveUntilTheRoutineReturns)
{
    Probe probe;
    probe.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    probe.result = 7;
    HANDLE thread = CreateThread(nullptr, 0, ProbeRoutine, &probe, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    while (!probe.ran)
        std::this_thread::yield();

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(thread), 0u);

    SetEvent(probe.release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // stays signalled
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
    CloseHandle(probe.release);
}

TEST(Thread, WaitForAllThreadsToEnd)
{
    Probe probes[2];
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = CreateThread(nullptr, 0, ProbeRoutine, &probes[i], 0, nullptr);
    // With TRUE, the wait returns WAIT_OBJECT_0 only once both threads have ended.
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(probes[0].ran && probes[1].ran);
    EXPECT_NE(probes[0].id, probes[1].id);
    for (HANDLE thread : threads)
        CloseHandle(thread);
}

// Closing the only handle makes the handle invalid at once but does not stop the thread: the live
// count stays one higher until the event lets the routine return.
TEST(Thread, EndsCleanlyWhenEveryHandleIsClosed)
{
    std::size_t live = platform::LiveThreadCount();
    Probe probe;
    probe.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, ProbeRoutine, &probe, 0, nullptr);
    ASSERT_TRUE(CloseHandle(thread));
    EXPECT_EQ(GetExitCodeThread(thread, nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(platform::LiveThreadCount(), live + 1);
    SetEvent(probe.release);
    AwaitLiveThreads(live);
    CloseHandle(probe.release);

    // A suspended thread whose handle is closed never runs.
    Probe idle;
    HANDLE suspended = CreateThread(nullptr, 0, ProbeRoutine, &idle, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(CloseHandle(suspended));
    // The closed handle is rejected, so the suspended thread is never resumed through it.
    EXPECT_EQ(ResumeThread(suspended), 0xFFFFFFFFu);
    EXPECT_FALSE(idle.ran);
}

TEST(Thread, IdsAreStableAndDistinct)
{
    DWORD main = GetCurrentThreadId();
    EXPECT_NE(main, 0u);
    EXPECT_EQ(GetCurrentThreadId(), main);
    DWORD other = 0;
    // A thread started outside CreateThread still gets a nonzero id of its own.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, main);
}

TEST(Thread, PrioritiesAreStoredAndReported)
{
    HANDLE self = GetCurrentThread();
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
    for (int priority : {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_NORMAL}) {
        EXPECT_TRUE(SetThreadPriority(self, priority));
        EXPECT_EQ(GetThreadPriority(self), priority);
    }
    // Values outside the accepted set are refused with ERROR_INVALID_PARAMETER and leave the
    // stored priority as it was.
    for (int priority : {-1, 8}) {
        SetLastError(0);
        EXPECT_FALSE(SetThreadPriority(self, priority));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(CloseHandle(self)); // the pseudo handle needs no closing

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN); // not a thread
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // ResumeThread on a handle that is not a thread fails with 0xFFFFFFFF.
    EXPECT_EQ(ResumeThread(event), 0xFFFFFFFFu);
    CloseHandle(event);
}

TEST(Thread, RejectsMissingRoutine)
{
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
