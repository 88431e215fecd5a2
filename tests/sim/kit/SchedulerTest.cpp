// The board's scheduler on the manual clock: work runs once its time has
// come, an owner's new work replaces its pending one, a cancel drops it
// (and what the owner's running work hands in meanwhile), a drop does so
// without waiting for the owner's running work, and settling waits for the
// work another thread runs.
#include "sim/kit/Scheduler.h"

#include "platform/base/Clock.h"
#include "tests/common/ClockFollower.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

TEST(BoardScheduler, RunsWorkWhenItFallsDueReplacesAndCancels)
{
    platform::ManualClock clock;
    sim::CBoardScheduler scheduler;
    std::string ran;
    int a = 0, b = 0;
    const std::uint64_t now = clock.Now();
    scheduler.At(&a, now + 100, [&] { ran += "a"; });
    scheduler.At(&b, now + 50, [&] { ran += "b"; });
    EXPECT_EQ(0, scheduler.RunDue());
    clock.Advance(50);
    EXPECT_EQ(1, scheduler.RunDue());
    EXPECT_EQ("b", ran);

    // Replaced by a later piece of work, which may schedule again.
    scheduler.At(&a, now + 200, [&] {
        ran += "A";
        scheduler.At(&a, now + 300, [&] { ran += "!"; });
    });
    clock.Advance(100);
    EXPECT_EQ(0, scheduler.RunDue());
    clock.Advance(100);
    EXPECT_EQ(1, scheduler.RunDue());
    EXPECT_EQ("bA", ran);
    scheduler.Cancel(&a);
    clock.Advance(500);
    EXPECT_EQ(0, scheduler.RunDue());
    EXPECT_EQ("bA", ran);
}

// Two threads run due work: one waits while the other runs an owner's work,
// and the runner then takes the waiting thread's pick. The waiter looks its
// pick up again instead of reading an entry that is gone (AddressSanitizer
// reports the read of the freed entry), and every piece runs once.
TEST(BoardScheduler, AThreadWaitingForItsTurnDoesNotRunWorkAnotherTook)
{
    platform::ManualClock clock;
    sim::CBoardScheduler scheduler;
    // Work not yet due keeps the map from being empty when the pick is
    // looked up again.
    int later = 0;
    scheduler.At(&later, clock.Now() + 60000, [] {});
    for (int round = 0; round < 50; ++round) {
        int a = 0, b = 0;
        std::atomic<bool> release{false}, started{false};
        std::atomic<int> ranB{0};
        const std::uint64_t now = clock.Now();
        scheduler.At(&a, now, [&] {
            started = true;
            while (!release)
                std::this_thread::yield();
        });
        std::thread runner([&] { scheduler.RunDue(); });
        while (!started)
            std::this_thread::yield();
        scheduler.At(&b, now, [&] { ++ranB; });
        std::thread waiter([&] { scheduler.RunDue(); });
        // Give the waiter time to find b due and wait for its turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        release = true;
        runner.join();
        waiter.join();
        EXPECT_EQ(1, ranB.load());
    }
}

// A peer drops its work while it holds its own lock, which its running work
// waits for: the drop returns at once (a cancel would wait for that work,
// which waits for the lock, for ever), and the pending work goes.
TEST(BoardScheduler, ADropUnderTheLockTheRunningWorkWaitsForReturns)
{
    platform::ManualClock clock;
    sim::CBoardScheduler scheduler;
    int a = 0;
    std::mutex peer;
    std::atomic<bool> started{false};
    std::atomic<int> runs{0};
    const std::uint64_t now = clock.Now();
    scheduler.At(&a, now, [&] {
        started = true;
        std::lock_guard<std::mutex> guard(peer);
        ++runs;
    });
    std::unique_lock<std::mutex> held(peer);
    std::thread runner([&] { scheduler.RunDue(); });
    while (!started)
        std::this_thread::yield();
    scheduler.At(&a, now, [&] { ++runs; });
    scheduler.Drop(&a);
    held.unlock();
    runner.join();
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(0, scheduler.RunDue());
}

// The owner's due work runs on a thread of its own, held at its start
// until 20 ms after `meanwhile` has begun on this thread: what meanwhile
// does meets that work running.
void WhileTheWorkRuns(sim::CBoardScheduler& scheduler, const void* owner, std::uint64_t due,
                      const std::function<void()>& work, const std::function<void()>& meanwhile)
{
    std::atomic<bool> started{false}, release{false};
    scheduler.At(owner, due, [&] {
        started = true;
        while (!release)
            std::this_thread::yield();
        work();
    });
    std::thread runner([&] { scheduler.RunDue(); });
    while (!started)
        std::this_thread::yield();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    meanwhile();
    releaser.join();
    runner.join();
}

// A peer cancels its work as it goes away while that work runs on another
// thread and hands in its next step: the cancel returns with nothing of
// the owner left pending, so no work runs on the peer once it is gone.
TEST(BoardScheduler, ACancelDropsWhatTheRunningWorkHandedInMeanwhile)
{
    platform::ManualClock clock;
    sim::CBoardScheduler scheduler;
    int a = 0;
    std::atomic<int> runs{0};
    const std::uint64_t now = clock.Now();
    WhileTheWorkRuns(
        scheduler, &a, now, [&] { scheduler.At(&a, now + 100, [&] { ++runs; }); }, [&] { scheduler.Cancel(&a); });
    clock.Advance(100);
    EXPECT_EQ(0, scheduler.RunDue());
    EXPECT_EQ(0, runs.load());
}

// The time the board's next work falls due: the earliest pending work's,
// now while work runs, nothing when there is none.
TEST(BoardScheduler, TellsWhenItsNextWorkFallsDue)
{
    platform::ManualClock clock;
    sim::CBoardScheduler scheduler;
    int a = 0, b = 0;
    const std::uint64_t now = clock.Now();
    EXPECT_EQ(std::nullopt, scheduler.NextDueMs());
    scheduler.At(&a, now + 100, [] {});
    std::optional<std::uint64_t> whileItRuns;
    scheduler.At(&b, now + 40, [&] { whileItRuns = scheduler.NextDueMs(); });
    EXPECT_EQ(now + 40, scheduler.NextDueMs());
    clock.Advance(60);
    EXPECT_EQ(1, scheduler.RunDue());
    EXPECT_EQ(now + 60, whileItRuns);
    EXPECT_EQ(now + 100, scheduler.NextDueMs());
    scheduler.Cancel(&a);
    EXPECT_EQ(std::nullopt, scheduler.NextDueMs());
}

// A follower of this thread's sleep that is told the board's next work
// stops the clock there until the board's thread has run it: the work
// sees its own time, not the end of the sleep.
TEST(BoardScheduler, AFollowerStopsAtTheBoardsNextWork)
{
    platform::ManualClock clock;
    sim::CBoardScheduler& board = sim::CBoardScheduler::Shared();
    int owner = 0;
    std::atomic<std::uint64_t> ranAt{0};
    const std::uint64_t now = clock.Now();
    board.At(&owner, now + 40, [&] { ranAt = platform::NowMs(); });
    {
        const ClockFollower follower(clock, [&board] { return board.NextDueMs(); });
        Sleep(100);
    }
    board.Settle();
    board.Cancel(&owner);
    EXPECT_EQ(now + 40, ranAt.load());
    EXPECT_EQ(now + 100, clock.Now());
}

// A test that moves the clock and runs what fell due sees the board
// settled, even where another thread took the work first: Settle returns
// after that work, and what it made due, has run.
TEST(BoardScheduler, SettlingWaitsForTheWorkAnotherThreadRuns)
{
    platform::ManualClock clock;
    sim::CBoardScheduler scheduler;
    int a = 0;
    std::atomic<int> steps{0};
    const std::uint64_t now = clock.Now();
    WhileTheWorkRuns(
        scheduler, &a, now,
        [&] {
            ++steps;
            scheduler.At(&a, now, [&] { ++steps; });
        },
        [&] { scheduler.Settle(); });
    EXPECT_EQ(2, steps.load());
}

} // namespace
