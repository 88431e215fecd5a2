// The board's one clock-driven thread: peers that act on their own after a
// time (a packet sent again, a link message repeated, an answer held back)
// hand that work here instead of each running a thread of its own. Work
// runs on the platform clock: under the manual clock of a test it falls due
// when the test moves the clock (RunDue runs it at once on the test's
// thread; the shared scheduler's thread also runs it, in short real-time
// slices), and on the real clock when its time comes.
//
// Each owner (a peer) has at most one piece of work pending: a new one
// replaces it. Work runs without the scheduler's lock held, so it may take
// its peer's lock and schedule again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

class CBoardScheduler {
public:
    CBoardScheduler() = default;
    ~CBoardScheduler();
    CBoardScheduler(const CBoardScheduler&) = delete;
    CBoardScheduler& operator=(const CBoardScheduler&) = delete;

    // The board's scheduler; its thread starts with the first work.
    static CBoardScheduler& Shared();

    // The owner's work, to run once the platform clock reaches dueMs
    // (replacing work the owner had pending).
    void At(const void* owner, std::uint64_t dueMs, std::function<void()> work);
    // Drops the owner's pending work and waits while the owner's work runs
    // on another thread, dropping what that work handed in: nothing of the
    // owner's is left. Not to be called with a lock the work takes.
    void Cancel(const void* owner);
    // Drops the owner's pending work without waiting: work of the owner that
    // already runs goes on (it may be waiting for the caller's lock), so it
    // must find for itself that it has nothing left to do.
    void Drop(const void* owner);
    // Waits while work runs on another thread (returns at once on the
    // scheduler's own thread).
    void WaitForRunningWork();
    // Runs the work due now on the calling thread; how many ran.
    int RunDue();
    // As RunDue, and waits for the work another thread runs meanwhile (and
    // runs what it made due): a test that moved the clock sees the board
    // settled.
    int Settle();
    // When the board's next work falls due: the earliest pending work's
    // time, or now while work runs (what it hands in may fall due at once);
    // nothing when no work is pending or running. A test that moves the
    // clock on its own stops there, so that no work runs late.
    std::optional<std::uint64_t> NextDueMs();

private:
    void Run();
    void EnsureThread(); // m_lock held

    std::mutex m_lock;
    std::condition_variable_any m_changed;
    struct Pending {
        std::uint64_t dueMs;
        std::function<void()> work;
    };
    std::map<const void*, Pending> m_pending;
    const void* m_running = nullptr;
    std::thread::id m_runningThread;
    std::thread m_thread;
    bool m_stop = false;
    std::uint64_t m_generation = 0; // counts the work handed in
};

} // namespace sim
