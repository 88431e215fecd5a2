// Pixel memory: zeroed whatever its size, also when a large buffer reuses
// the pages of one freed before.
#include "platform/base/PageBuffer.h"

#include "tests/common/ResidentPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

bool AllZero(const platform::PageBuffer& buffer)
{
    return std::all_of(buffer.data(), buffer.data() + buffer.size(), [](std::uint8_t b) { return b == 0; });
}

TEST(PageBufferTest, EveryBufferStartsZeroedAlsoWhenItReusesFreedPages)
{
    for (std::size_t bytes : {std::size_t{1}, std::size_t{4000}, platform::PageBuffer::kMappedFrom, std::size_t{768000},
                              std::size_t{3 * 1024 * 1024 + 5}}) {
        for (int round = 0; round < 3; ++round) {
            platform::PageBuffer buffer(bytes);
            ASSERT_EQ(buffer.size(), bytes);
            EXPECT_TRUE(AllZero(buffer)) << bytes << " round " << round;
            std::memset(buffer.data(), 0xA5, bytes);
        }
    }
    // More large buffers alive than spares are kept, freed in any order.
    {
        platform::PageBuffer a(768000), b(768000), c(768000), d(768000), e(768000), f(768000);
        std::memset(c.data(), 1, c.size());
    }
    platform::PageBuffer again(768000);
    EXPECT_TRUE(AllZero(again));
}

TEST(PageBufferTest, MovesHandOverThePixels)
{
    platform::PageBuffer first(300000);
    std::uint8_t* pixels = first.data();
    platform::PageBuffer second(std::move(first));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.data(), pixels);
    platform::PageBuffer third;
    third = std::move(second);
    EXPECT_EQ(third.data(), pixels);
    EXPECT_EQ(third.size(), 300000u);
    EXPECT_TRUE(platform::PageBuffer(0).empty());
}

using testmem::ResidentPages;

// How many of the buffer's pages are in memory.
std::size_t ResidentPages(const platform::PageBuffer& buffer)
{
    return ResidentPages(buffer.data(), buffer.size());
}

TEST(PageBufferTest, AnOnWriteBufferCostsOnlyThePagesWritten)
{
    constexpr std::size_t kBytes = 4 * 1024 * 1024;
    {
        // A populated buffer of the size, freed: kept for reuse, but never
        // handed to an on-write buffer.
        platform::PageBuffer populated(kBytes);
        EXPECT_EQ(kBytes / 4096, ResidentPages(populated));
    }
    platform::PageBuffer buffer(kBytes, platform::PageBuffer::Pages::OnWrite);
    ASSERT_EQ(kBytes, buffer.size());
    EXPECT_EQ(0u, ResidentPages(buffer));
    buffer.data()[10 * 4096 + 7] = 1;
    buffer.data()[700 * 4096] = 2;
    EXPECT_EQ(2u, ResidentPages(buffer));
    platform::PageBuffer moved = std::move(buffer);
    EXPECT_EQ(2u, ResidentPages(moved));
    EXPECT_EQ(1, std::count(moved.data(), moved.data() + kBytes, 1));
}

// Large buffers are made and freed without a mapping each: a freed one's
// place serves the next that fits, also cut shorter, always zeroed; a freed
// one made on write holds no memory, and the huge pages no populated buffer
// uses any more are given back.
TEST(PageBufferTest, FreedLargeBuffersServeTheNextOnesZeroed)
{
    for (auto pages : {platform::PageBuffer::Pages::OnWrite, platform::PageBuffer::Pages::Populated}) {
        std::set<std::uint8_t*> places;
        for (std::size_t bytes : {std::size_t{3 << 20} + 123, std::size_t{3 << 20}, std::size_t{1 << 20}}) {
            for (int round = 0; round < 5; ++round) {
                platform::PageBuffer buffer(bytes, pages);
                ASSERT_EQ(bytes, buffer.size());
                places.insert(buffer.data());
                ASSERT_TRUE(AllZero(buffer)) << bytes << " round " << round;
                std::memset(buffer.data(), 0x5A, bytes);
            }
        }
        EXPECT_LE(places.size(), 3u);
    }
    std::uint8_t* at = nullptr;
    constexpr std::size_t kBytes = 8 << 20;
    {
        platform::PageBuffer big(kBytes);
        at = big.data();
        ASSERT_EQ(kBytes / 4096, ResidentPages(at, kBytes));
    }
    // Of the freed range, every whole huge page is given back.
    EXPECT_LE(ResidentPages(at, kBytes), 2u * 512u);
}

// Screens side by side share a huge page; once the last buffers before the
// range's unused rest are freed, that page is given back as well, not kept
// for buffers that may never come.
TEST(PageBufferTest, TheLastScreensFreedGiveBackTheHugePageTheyShared)
{
    constexpr std::size_t kScreen = 768000;
    std::uint8_t* at = nullptr;
    std::size_t span = 0;
    {
        platform::PageBuffer first(kScreen), second(kScreen);
        at = std::min(first.data(), second.data());
        span = static_cast<std::size_t>(std::max(first.data(), second.data()) - at) + kScreen;
        ASSERT_EQ(span / 4096, ResidentPages(at, span - span % 4096));
    }
    EXPECT_EQ(0u, ResidentPages(at, span));
}

// A buffer kept long is written whole at once like a screen, but on pages
// of its own: freed, they serve the next such buffer, cleared, until the
// free ones are given back.
TEST(PageBufferTest, AFreedKeptBufferLeavesItsPagesForTheNextUntilTheyAreGivenBack)
{
    constexpr std::size_t kBytes = 75 * 4096;
    constexpr auto kKept = platform::PageBuffer::Pages::Kept;
    std::uint8_t* at = nullptr;
    {
        platform::PageBuffer kept(kBytes, kKept);
        at = kept.data();
        ASSERT_EQ(kBytes / 4096, ResidentPages(kept)) << "made present at once";
        std::memset(kept.data(), 0x5A, kBytes);
    }
    EXPECT_EQ(kBytes / 4096, ResidentPages(at, kBytes)) << "kept for the next";
    {
        platform::PageBuffer next(kBytes, kKept);
        EXPECT_EQ(at, next.data());
        EXPECT_TRUE(AllZero(next));
        std::memset(next.data(), 0x5A, kBytes);
    }
    EXPECT_GE(platform::PageBuffer::GiveBackFreeKeptPages(), kBytes);
    EXPECT_EQ(0u, ResidentPages(at, kBytes));
    platform::PageBuffer again(kBytes, kKept);
    EXPECT_TRUE(AllZero(again));
    EXPECT_EQ(kBytes / 4096, ResidentPages(again));
    EXPECT_FALSE(again.CanGiveBackPages()) << "its pages are in use";
}

// Pages given back: the buffer stays at its address and size, reads as zero
// and costs nothing until written again. Only a buffer made on write that is
// a mapping of its own has pages of its own to give.
TEST(PageBufferTest, AnOnWriteBufferGivesItsPagesBackAndStaysUsable)
{
    platform::PageBuffer buffer(64 * 4096, platform::PageBuffer::Pages::OnWrite);
    std::uint8_t* const at = buffer.data();
    std::memset(at, 0x5A, buffer.size());
    ASSERT_EQ(64u, ResidentPages(buffer));
    ASSERT_TRUE(buffer.GiveBackPages());
    EXPECT_EQ(at, buffer.data());
    EXPECT_EQ(0u, ResidentPages(buffer));
    at[5 * 4096] = 1;
    EXPECT_EQ(1u, ResidentPages(buffer));
    EXPECT_EQ(buffer.size() - 1, static_cast<std::size_t>(std::count(at, at + buffer.size(), 0)));

    platform::PageBuffer small(100, platform::PageBuffer::Pages::OnWrite), populated(768000), none;
    for (platform::PageBuffer* other : {&small, &populated, &none}) {
        if (!other->empty())
            std::memset(other->data(), 0x5A, other->size());
        EXPECT_FALSE(other->CanGiveBackPages());
        EXPECT_FALSE(other->GiveBackPages());
        EXPECT_EQ(other->size(),
                  static_cast<std::size_t>(std::count(other->data(), other->data() + other->size(), 0x5A)));
    }
}

} // namespace
