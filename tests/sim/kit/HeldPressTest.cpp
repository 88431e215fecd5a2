#include "sim/kit/HeldPress.h"

#include "platform/base/Clock.h"
#include "sim/kit/Scheduler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Under a manual clock the press stays down until the clock passes its
// hold; a second press lets the first go before it is held; a press held
// 0 ms lets go at once; a press still held when its owner goes is dropped.
TEST(HeldPress, APressIsLetGoOnTheBoardsClock)
{
    platform::ManualClock clock;
    std::string released;
    {
        sim::CHeldPress press;
        press.Hold(500, [&] { released += "a"; });
        clock.Advance(499);
        sim::CBoardScheduler::Shared().Settle();
        EXPECT_EQ(released, "");
        clock.Advance(1);
        sim::CBoardScheduler::Shared().Settle();
        EXPECT_EQ(released, "a");

        press.Hold(800, [&] { released += "b"; });
        press.Hold(800, [&] { released += "c"; });
        EXPECT_EQ(released, "ab");
        press.Hold(0, [&] { released += "d"; });
        EXPECT_EQ(released, "abcd");

        press.Hold(300, [&] { released += "e"; });
    }
    clock.Advance(300);
    sim::CBoardScheduler::Shared().Settle();
    EXPECT_EQ(released, "abcd");
}

} // namespace
