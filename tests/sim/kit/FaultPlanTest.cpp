// The fault plan every peer of the board misbehaves by: when a rule fires,
// how often, and in which order rules for the same event take their turns.
#include "sim/kit/FaultPlan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::CFaultPlan;
using sim::FaultRule;
using sim::FaultWhat;
using sim::FaultWhen;

// What the plan answers at the next count events of (when, key): one
// letter per event, "-" for no fault.
std::string Answers(CFaultPlan& plan, FaultWhen when, DWORD key, int count)
{
    std::string answers;
    for (int i = 0; i < count; ++i) {
        const auto fault = plan.Next(when, key);
        answers += !fault                       ? '-'
            : fault->what == FaultWhat::Refuse  ? 'R'
            : fault->what == FaultWhat::Silence ? 'S'
            : fault->what == FaultWhat::Garble  ? 'G'
                                                : 'D';
    }
    return answers;
}

TEST(FaultPlan, RulesFireFromTheirNthEventForTheirTimesInTheOrderAdded)
{
    CFaultPlan plan;
    plan.Add({FaultWhen::Call, 7, 3, 2, FaultWhat::Refuse, 5});
    EXPECT_EQ("--RR--", Answers(plan, FaultWhen::Call, 7, 6));

    // Two rules queued for one frame: the first takes its turns, then the
    // second; other keys and kinds are not counted.
    plan.Add({FaultWhen::Frame, 2, 1, 2, FaultWhat::Garble, 0});
    plan.Add({FaultWhen::Frame, 2, 1, 1, FaultWhat::Silence, 0});
    EXPECT_EQ("---", Answers(plan, FaultWhen::Frame, 3, 3));
    EXPECT_EQ("---", Answers(plan, FaultWhen::Stage, 2, 3));
    EXPECT_EQ("GGS-", Answers(plan, FaultWhen::Frame, 2, 4));

    // A rule for every key, until removed.
    plan.Add({FaultWhen::Call, FaultRule::kAnyKey, 2, FaultRule::kForever, FaultWhat::Delay, 10});
    EXPECT_EQ("-D", Answers(plan, FaultWhen::Call, 1, 2));
    EXPECT_EQ("DD", Answers(plan, FaultWhen::Call, 9, 2));
    EXPECT_TRUE(plan.Holds(FaultWhen::Call, FaultRule::kAnyKey, FaultWhat::Delay));
    const auto found = plan.Find(FaultWhen::Call, FaultRule::kAnyKey, FaultWhat::Delay);
    ASSERT_TRUE(found);
    EXPECT_EQ(10u, found->detail);
    EXPECT_FALSE(plan.Find(FaultWhen::Call, FaultRule::kAnyKey, FaultWhat::Garble));
    plan.Remove(FaultWhen::Call, FaultRule::kAnyKey, FaultWhat::Delay);
    EXPECT_EQ("--", Answers(plan, FaultWhen::Call, 9, 2));
    const auto refused = (plan.Add({FaultWhen::Stage, 1, 1, 1, FaultWhat::Refuse, 21}), plan.Next(FaultWhen::Stage, 1));
    ASSERT_TRUE(refused);
    EXPECT_EQ(21u, refused->detail);
}

TEST(FaultPlan, ARepeatingRuleFiresEveryPeriodUntilRemovedAndWaitsForAnEventAnEarlierRuleTook)
{
    const struct {
        int nth;
        int every;
        int times;
        const char* answers;
    } cases[] = {
        {3, 3, FaultRule::kForever, "--S--S--S--S"}, // every third, on and on
        {2, 4, 2, "-S---S------"},                   // twice, four apart
        {1, 1, FaultRule::kForever, "SSSSSSSSSSSS"}, // from the first on
        {5, 1, FaultRule::kForever, "----SSSSSSSS"}, // from the fifth on
    };
    for (const auto& c : cases) {
        CFaultPlan plan;
        plan.Add({FaultWhen::Frame, 4, c.nth, c.times, FaultWhat::Silence, 0, c.every});
        EXPECT_EQ(c.answers, Answers(plan, FaultWhen::Frame, 4, 12)) << c.nth << " every " << c.every;
    }

    // Every second frame lost and every third garbled: where both fall due
    // the loss comes first and the garbling takes the next frame; its later
    // turns stay where they were (the 9th, the 12th, ...).
    CFaultPlan plan;
    plan.Add({FaultWhen::Frame, FaultRule::kAnyKey, 2, FaultRule::kForever, FaultWhat::Silence, 0, 2});
    plan.Add({FaultWhen::Frame, FaultRule::kAnyKey, 3, FaultRule::kForever, FaultWhat::Garble, 0, 3});
    EXPECT_EQ("-SGS-SGSGS", Answers(plan, FaultWhen::Frame, 1, 10));
    plan.Remove(FaultWhen::Frame, FaultRule::kAnyKey, FaultWhat::Silence);
    EXPECT_EQ("-G--G", Answers(plan, FaultWhen::Frame, 1, 5));
}

} // namespace
