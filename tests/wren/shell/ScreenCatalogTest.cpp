#include "Source/shell/ScreenCatalog.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/bluetooth/BluetoothMainSheet.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/shell/StartupLists.h"
#include "Source/shell/ViewGroups.h"
#include "sim/kit/BoardCommand.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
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

// The board console's help names every view its status can tell: each
// screen the unit makes, the map, the camera, the black screen and the
// colour-key cover.
TEST(ScreenCatalog, TheConsolesHelpNamesEveryViewTheStatusCanTell)
{
    std::set<int> named;
    for (const sim::BoardView& row : sim::BoardViews()) {
        EXPECT_TRUE(named.insert(row.view).second) << row.view;
        EXPECT_NE(sim::BoardViewsUsage().find(std::to_string(row.view) + " "), std::string::npos) << row.view;
    }
    std::vector<int> views{FID_NAVI, FID_CAMERAREADY, FID_SCREENOFF, FID_COLORKEYCOVER};
    for (CScreenTable table :
         {ShellScreens(), BroadcastScreens(), SettingsScreens(), MediaScreens(), BluetoothScreens()})
        for (const CScreenEntry& row : table)
            views.push_back(row.nView);
    for (int view : views)
        EXPECT_TRUE(named.count(view)) << view << " is not named";
}
