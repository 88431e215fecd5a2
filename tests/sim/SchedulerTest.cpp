// The board's scheduler on the manual clock: work runs once its time has
// come, an owner's new work replaces its pending one, and a cancel drops it.
#include "sim/Scheduler.h"

#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
