// The region tables and the tree the region list walks: a city area's
// province and siblings, the ".." row up to the provinces, a province down
// to its city areas, and an unset region.
#include "Source/screens/broadcast/RegionTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Rows(const CRegionTree& tree)
{
    std::vector<std::u16string> rows;
    for (int row = 0; row < tree.RowCount(); ++row)
        rows.emplace_back(tree.RowText(row));
    return rows;
}

TEST(RegionTables, EveryProvinceCountsItsCityAreasAndTheCodesAreTheIndexes)
{
    int total = 0;
    for (int count : g_ProvinceCityCounts)
        total += count;
    EXPECT_EQ(total, kCityAreaCount);
    for (int i = 0; i < kCityAreaCount; ++i)
        EXPECT_EQ(CityAreaTable[i].code, i);
    EXPECT_EQ(FindCityArea(-1), nullptr);
    EXPECT_EQ(FindCityArea(kCityAreaCount), nullptr);
    EXPECT_EQ(std::u16string(FindCityArea(24)->name), u"서귀포");
}

TEST(RegionTables, TheTreeWalksFromACityAreaUpToTheProvincesAndDownAgain)
{
    CRegionTree tree(13);
    EXPECT_EQ(Rows(tree), (std::vector<std::u16string>{u"..", u"광주", u"여수", u"순천", u"목포"}));
    EXPECT_EQ(tree.CurrentRow(13), 2);
    EXPECT_EQ(tree.Choose(0), -1);
    ASSERT_EQ(tree.RowCount(), kProvinceCount);
    EXPECT_EQ(std::u16string(tree.RowText(0)), u"수도권");
    EXPECT_EQ(tree.CurrentRow(13), 0);
    EXPECT_EQ(tree.Choose(7), -1); // 강원
    EXPECT_EQ(Rows(tree), (std::vector<std::u16string>{u"..", u"춘천", u"원주", u"강릉 / 속초", u"삼척 / 태백"}));
    EXPECT_EQ(tree.Choose(3), 21); // a city area: its code
    EXPECT_EQ(tree.RowCount(), 5); // the page stays as it is
}

TEST(RegionTables, AnUnsetRegionOrOneOfNoCityAreaShowsNoRows)
{
    for (int region : {-1, 25}) {
        CRegionTree tree(region);
        EXPECT_EQ(tree.RowCount(), 0) << region;
        EXPECT_EQ(tree.RowText(0), nullptr);
        EXPECT_EQ(tree.Choose(0), -1);
    }
}

} // namespace
