// The iPod models' shuffle order: every entry of the list once, the given
// first entry in front, -1 outside the table, the count for an absent
// track, an empty list, and a kept order that takes in a grown list.
#include "Source/models/IpodShuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

std::vector<int> Order(const CiPodShuffle& shuffle)
{
    std::vector<int> order;
    for (int i = 0; i < shuffle.GetCount(); ++i)
        order.push_back(shuffle.GetTrack(i));
    return order;
}

// Whether the order holds 0 … count-1, each once.
bool IsPermutation(std::vector<int> order, int count)
{
    std::vector<int> all(static_cast<std::size_t>(count));
    std::iota(all.begin(), all.end(), 0);
    std::sort(order.begin(), order.end());
    return order == all;
}

TEST(IpodShuffleTest, TheOrderHoldsEveryEntryOnceWithTheFirstInFront)
{
    struct Case {
        int count;
        int first;
        int front; // -1: any entry may lead
    };
    const Case cases[] = {
        {10, 3, 3},
        {10, 0, 0},
        {10, 9, 9},
        {1, 0, 0},
        // A first entry outside the list is not put in.
        {10, 10, -1},
        {10, -1, -1},
        {3, 7, -1},
    };
    for (const Case& c : cases) {
        CiPodShuffle shuffle;
        shuffle.Seed(7);
        shuffle.Build(c.count, TRUE, c.first);
        SCOPED_TRACE(testing::Message() << "count " << c.count << " first " << c.first);
        EXPECT_EQ(shuffle.GetCount(), c.count);
        EXPECT_TRUE(IsPermutation(Order(shuffle), c.count));
        if (c.front >= 0) {
            EXPECT_EQ(shuffle.GetTrack(0), c.front);
        }
        EXPECT_EQ(shuffle.GetPosition(), 0);
        EXPECT_EQ(shuffle.GetTrack(-1), -1);
        EXPECT_EQ(shuffle.GetTrack(c.count), -1);
        EXPECT_EQ(shuffle.FindIndex(c.count), c.count) << "an absent track";
        EXPECT_EQ(shuffle.FindIndex(shuffle.GetTrack(c.count - 1)), c.count - 1);
    }
}

TEST(IpodShuffleTest, AnEmptyListGivesAnEmptyTableAndNoPosition)
{
    CiPodShuffle shuffle;
    shuffle.Build(5, TRUE, 2);
    shuffle.Build(0, TRUE, 0);
    EXPECT_EQ(shuffle.GetCount(), 0);
    EXPECT_EQ(shuffle.GetPosition(), -1);
    EXPECT_EQ(shuffle.GetTrack(0), -1);
    EXPECT_EQ(shuffle.FindIndex(0), 0);
}

TEST(IpodShuffleTest, AKeptOrderStaysAndTakesInTheEntriesAListGained)
{
    CiPodShuffle shuffle;
    shuffle.Seed(3);
    shuffle.Build(6, TRUE, 4);
    shuffle.SetPosition(2);
    const std::vector<int> before = Order(shuffle);
    shuffle.Build(9, FALSE, -1);
    const std::vector<int> after = Order(shuffle);
    ASSERT_EQ(after.size(), 9u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(IsPermutation(after, 9));
    EXPECT_EQ(shuffle.GetPosition(), 2);
    // A shrunk list drops the entries it no longer holds.
    shuffle.Build(3, FALSE, -1);
    EXPECT_TRUE(IsPermutation(Order(shuffle), 3));
    EXPECT_EQ(shuffle.GetPosition(), 2);
}

TEST(IpodShuffleTest, ALargeListIsShuffledNotLeftInOrder)
{
    CiPodShuffle shuffle;
    shuffle.Seed(11);
    shuffle.Build(40000, TRUE, 0);
    const std::vector<int> order = Order(shuffle);
    EXPECT_TRUE(IsPermutation(order, 40000));
    int inPlace = 0;
    for (int i = 0; i < 40000; ++i)
        inPlace += order[static_cast<std::size_t>(i)] == i;
    // A random order leaves about one entry in place besides the first.
    EXPECT_LT(inPlace, 20);
}

} // namespace
