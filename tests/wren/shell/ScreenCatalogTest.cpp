#include "Source/shell/ScreenCatalog.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/bluetooth/BluetoothMainSheet.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/settings/RemoteLearnView.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/screens/settings/UpdateStart.h"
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
        // A row without a factory is a layer its screen makes, kept for
        // the camera's rule.
        EXPECT_TRUE(row.pfnNew || row.camera != CameraRule::Stays);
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
    for (ViewId view : {FID_DMB, FID_DAB}) {
        ASSERT_NE(FindScreen(view), nullptr) << view;
        EXPECT_EQ(FindScreen(view)->nGroup, FID_GROUP_TV);
    }
    EXPECT_EQ(FindScreen(FID_NONE), nullptr);
}

// Every registered page the frame makes at start is one of its start pages,
// so no registered screen is silently never made.
TEST(ScreenCatalog, EveryRegisteredPageIsAStartPage)
{
    const std::set<int> start(g_StartPages, g_StartPages + kStartPageCount);
    for (const CScreenEntry& row : EveryRow()) {
        if (row.pfnNew) {
            EXPECT_TRUE(start.count(row.nView)) << row.nView;
        }
    }
}

// The board console's help names every view its status can tell: each
// screen the unit makes, the map, the camera, the black screen, the
// colour-key cover and the layers that stand over the map.
TEST(ScreenCatalog, TheConsolesHelpNamesEveryViewTheStatusCanTell)
{
    std::set<int> named;
    for (const sim::BoardView& row : sim::BoardViews()) {
        EXPECT_TRUE(named.insert(row.view).second) << row.view;
        EXPECT_NE(sim::BoardViewsUsage().find(std::to_string(row.view) + " "), std::string::npos) << row.view;
    }
    std::vector<int> views{FID_NAVI, FID_CAMERAREADY, FID_SCREENOFF, FID_COLORKEYCOVER, FID_MODEPOPUP, FID_TILTSCREEN};
    for (CScreenTable table :
         {ShellScreens(), BroadcastScreens(), SettingsScreens(), MediaScreens(), BluetoothScreens()})
        for (const CScreenEntry& row : table) {
            if (row.pfnNew)
                views.push_back(row.nView);
        }
    for (int view : views)
        EXPECT_TRUE(named.count(view)) << view << " is not named";
}

// The layers the rear camera's screen closes are the rows whose camera
// column says so, each in the table of the library that makes it.
TEST(ScreenCatalog, TheCameraClosesExactlyTheLayersItsColumnNames)
{
    const std::set<int> expected{
        FID_TILTSCREEN,
        FID_MODEPOPUP,
        FID_DUALZONEPOPUP,
        FID_DMB_CAPTUREPOPUP,
        BCC_WAIT,
        FID_DMB_WAIT,
        FID_DVD_CAPTUREPOPUP,
        FID_IPOD_WAITVIEW,
        FID_CAPTUREPOPUP,
        FID_BTCALLSMALL,
        ACMD_BTCALLPOPUP,
        BTL_SEARCHING,
        BTL_REGISTERING,
        BTL_REGISTERED,
        BTL_CONNECTING,
        BTL_CONNECTED,
        BTL_DOWNLOAD,
        BTL_CHECKING,
        BTL_CONNECTINGAUDIO,
        FID_LAYER12413,
        FID_NAVI_DETACH_POPUP,
        FID_SDSLOTPOPUP,
        FID_VIDEOPHOTOPOPUP,
        FID_LAYER10068,
        MUS_STORAGEBAR,
        SYS_POPUP_RESETASK,
        SYS_POPUP_UPGRADEASK,
        CRemoteLearnView::ID_POPUP,
        FID_DVD_MENUCODE,
        FID_DVD_SUBTITLECODE,
        FID_DVD_AUDIOCODE,
    };
    std::set<int> closed;
    for (CScreenTable table : AllScreenTables()) {
        for (const CScreenEntry& row : table) {
            if (row.camera != CameraRule::Stays) {
                EXPECT_TRUE(closed.insert(row.nView).second) << row.nView;
            }
        }
    }
    EXPECT_EQ(closed, expected);
    EXPECT_EQ(FindScreen(static_cast<ViewId>(FID_BTCALLSMALL))->camera, CameraRule::ClosesSmallCall);
    EXPECT_EQ(FindScreen(static_cast<ViewId>(ACMD_BTCALLPOPUP))->camera, CameraRule::ClosesLargeCall);
    EXPECT_EQ(FindScreen(static_cast<ViewId>(BTL_DOWNLOAD))->camera, CameraRule::ClosesPhonebookCall);
}
