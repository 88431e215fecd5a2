/*
 * Checks the unit-state link, whose subscribers hear each change that CUnitStateWriter::Set makes
 * as a (state, value) pair. A Set that repeats the current value sends no notice. A subscription
 * keeps listening after being moved. It stops hearing once destroyed or replaced, even from inside
 * its own notice.
 */
#include "Source/base/UnitLink.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One notice as the subscriber heard it; the defaulted == lets the whole list be compared with the
// expected one at once.
struct Seen {
    UnitState state;
    int value;
    bool operator==(const Seen&) const = default;
};

class UnitLinkTest : public ::testing::Test {
protected:
    // Reset runs before and after each test so a value set in one test is not the starting state
    // of another, where it would turn a Set into no change and silence its notice.
    void SetUp() override { CUnitStateWriter::Reset(); }
    void TearDown() override { CUnitStateWriter::Reset(); }
};

TEST_F(UnitLinkTest, SubscribersHearEachChangeUntilTheirSubscriptionGoes)
{
    const CUnitLink& link = GetUnitLink();
    std::vector<Seen> seen;
    {
        CUnitLink::Subscription subscription = link.Subscribe([&](UnitState s, int v) { seen.push_back({s, v}); });
        CUnitStateWriter::Set(UnitState::ParkBrake, 1);
        // Setting the value it already has gives no notice, so one ParkBrake entry is expected,
        // not two.
        CUnitStateWriter::Set(UnitState::ParkBrake, 1); // no change
        CUnitStateWriter::Set(UnitState::DiscState, 5);
        EXPECT_TRUE(link.Is(UnitState::ParkBrake));
        EXPECT_EQ(link.Get(UnitState::DiscState), 5);
        // A moved subscription keeps listening; the emptied one frees nothing.
        CUnitLink::Subscription moved = std::move(subscription);
        CUnitStateWriter::Set(UnitState::AccOn, 1);
    }
    // Both subscriptions are destroyed by here, so this change reaches no one and the expected
    // list ends with AccOn at 1.
    CUnitStateWriter::Set(UnitState::AccOn, 0);
    const std::vector<Seen> expected{{UnitState::ParkBrake, 1}, {UnitState::DiscState, 5}, {UnitState::AccOn, 1}};
    EXPECT_EQ(seen, expected);
}

TEST_F(UnitLinkTest, ANoticeMayEndItsOwnSubscription)
{
    const CUnitLink& link = GetUnitLink();
    int heard = 0;
    CUnitLink::Subscription subscription;
    subscription = link.Subscribe([&](UnitState, int) {
        ++heard;
        // Replacing the subscription inside its own notice ends it; the second Set on VoiceActive
        // is then unheard, so heard stays at 1.
        subscription = CUnitLink::Subscription();
    });
    CUnitStateWriter::Set(UnitState::VoiceActive, 1);
    CUnitStateWriter::Set(UnitState::VoiceActive, 0);
    EXPECT_EQ(heard, 1);
}

} // namespace
