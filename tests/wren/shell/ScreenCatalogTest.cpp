#include "Source/shell/ScreenCatalog.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/bluetooth/BluetoothMainSheet.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/shell/StartupLists.h"
#include "Source/shell/ViewGroups.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<CScreenEntry> EveryRow()
{
    std::vector<CScreenEntry> rows;
    for (CScreenTable table : {ShellScreens(), BroadcastScreens(), SettingsScreens(), BluetoothScreens()})
        rows.insert(rows.end(), table.begin(), table.end());
    return rows;
}

} // namespace

// A screen registered twice, or under a group or history rule that its view
// id does not have, would be made or recorded as another screen.
TEST(ScreenCatalog, EveryRowIsItsViewsOnlyRowWithTheViewsGroupAndHistoryRule)
{
    std::set<int> seen;
    for (const CScreenEntry& row : EveryRow()) {
        SCOPED_TRACE(row.nView);
        EXPECT_TRUE(seen.insert(row.nView).second);
        EXPECT_EQ(FindScreen(row.nView)->pfnNew, row.pfnNew);
        EXPECT_NE(row.pfnNew, nullptr);
        EXPECT_EQ(row.nGroup, ViewGroupOf(row.nView));
        EXPECT_EQ(row.history, IsMenuViewId(row.nView) ? ScreenHistory::PassedOver : ScreenHistory::Kept);
    }
}

TEST(ScreenCatalog, FindsTheShellsPagesTheRadiosAndNothingForAScreenNotBuilt)
{
    for (ViewId view : {FID_GATE, FID_INTRO, FID_NAVISTART}) {
        ASSERT_NE(FindScreen(view), nullptr) << view;
        EXPECT_EQ(FindScreen(view)->nView, view);
    }
    for (ViewId view : {FID_FM, FID_AM}) {
        ASSERT_NE(FindScreen(view), nullptr) << view;
        EXPECT_EQ(FindScreen(view)->nGroup, FID_GROUP_RADIO);
    }
    ASSERT_NE(FindScreen(FID_BLUETOOTH), nullptr);
    EXPECT_EQ(FindScreen(FID_BLUETOOTH)->nGroup, FID_GROUP_BLUETOOTH);
    EXPECT_EQ(FindScreen(FID_DMB), nullptr);
    EXPECT_EQ(FindScreen(FID_NONE), nullptr);
}

// Every registered page the frame makes at start is one of its start pages,
// so no registered screen is silently never made.
TEST(ScreenCatalog, EveryRegisteredPageIsAStartPage)
{
    const std::set<int> start(g_StartPages, g_StartPages + kStartPageCount);
    for (const CScreenEntry& row : EveryRow())
        EXPECT_TRUE(start.count(row.nView)) << row.nView;
}
