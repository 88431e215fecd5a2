// The view history on its own: the ring of its capacity, the newest entry's
// drop, the group's last view, the status block's words and the screen
// table's history column.
#include "Source/shell/ViewHistory.h"

#include "Source/base/ShellIds.h"
#include "Source/models/ModelCenter.h"
#include "platform/io/RawDisk.h"

#include <gtest/gtest.h>

#include <array>

TEST(ViewHistory, KeepsTheNewestEntriesOfItsCapacity)
{
    CViewHistory history(3);
    EXPECT_TRUE(history.Record(FID_FM));
    EXPECT_FALSE(history.Record(FID_FM)); // already the newest
    EXPECT_TRUE(history.Record(FID_AM));
    EXPECT_TRUE(history.Record(FID_MUSIC));
    EXPECT_TRUE(history.Record(FID_DMB));
    ASSERT_EQ(history.Count(), 3);
    EXPECT_EQ(history.Entry(0), FID_DMB);
    EXPECT_EQ(history.Entry(2), FID_AM);
    EXPECT_EQ(history.Entry(3), FID_NONE);
    EXPECT_EQ(history.Entry(-1), FID_NONE);
    EXPECT_EQ(history.GroupLastView(FID_GROUP_RADIO), FID_AM);
    EXPECT_EQ(history.GroupLastView(FID_GROUP_FILES), FID_MUSIC);
    // Only the newest entry drops.
    EXPECT_FALSE(history.Drop(FID_AM));
    EXPECT_TRUE(history.Drop(FID_DMB));
    EXPECT_EQ(history.Newest(), FID_MUSIC);
    EXPECT_EQ(history.Count(), 2);
}

TEST(ViewHistory, WithoutCapacityOnlyTheGroupsFollow)
{
    CViewHistory history(0);
    EXPECT_FALSE(history.Record(FID_FM));
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.GroupLastView(FID_GROUP_RADIO), FID_FM);
}

TEST(ViewHistory, StatusBlockWordsRoundTripOldestFirst)
{
    std::array<BYTE, B0_VIEWHISTORY + 4 * kHistoryBlockSlots> block{};
    CViewHistory history(8);
    for (ViewId view : {FID_FILES, FID_MOVIE, FID_MUSIC, FID_FM, FID_AM, FID_DMB})
        history.Record(view);
    EXPECT_TRUE(history.StoreTo(block.data()));
    EXPECT_FALSE(history.StoreTo(block.data())); // unchanged
    EXPECT_EQ(platform::GetRawWord(block.data() + B0_VIEWHISTORY), static_cast<DWORD>(FID_MOVIE));
    EXPECT_EQ(platform::GetRawWord(block.data() + B0_VIEWHISTORY + 16), static_cast<DWORD>(FID_DMB));
    CViewHistory loaded(8);
    loaded.LoadFrom(block.data());
    ASSERT_EQ(loaded.Count(), kHistoryBlockSlots);
    EXPECT_EQ(loaded.Newest(), FID_DMB);
    EXPECT_EQ(loaded.Entry(4), FID_MOVIE);
    // An id out of range ends the words.
    platform::PutRawWord(block.data() + B0_VIEWHISTORY + 8, 0x8000);
    loaded.LoadFrom(block.data());
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Newest(), FID_MUSIC);
}

TEST(ViewHistory, ScreenTableRowsDecideWhatIsPassedOver)
{
    // Rows: the 3D menu is passed over, the intro kept, whatever the menu
    // rule says; without a row the menu rule decides.
    EXPECT_TRUE(CViewHistory::IsPassedOver(FID_GATE, false));
    EXPECT_FALSE(CViewHistory::IsPassedOver(FID_INTRO, true));
    EXPECT_FALSE(CViewHistory::IsPassedOver(FID_FM, true));
    EXPECT_TRUE(CViewHistory::IsPassedOver(FID_SCREENOFF, true));
    EXPECT_FALSE(CViewHistory::IsPassedOver(FID_SCREENOFF, false));
}
