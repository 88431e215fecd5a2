// The reset and the update start of the system information page on the
// simulated board: the questions and what only their confirmation starts;
// the checks that keep the unit as it was (no updater, no package on the
// USB disk); a start that tells the micom, the Bluetooth side and the DMB
// module, stops the sources and runs the updater program with no
// arguments; and a start that fails, which says so and brings the sources
// back.
#include "Source/screens/settings/UpdateStart.h"

#include "Source/screens/settings/SystemInfoView.h"
#include "Source/screens/settings/SystemSettingSheet.h"
#include "Source/ui/PopupParts.h"
#include "platform/io/DmbDriver.h"
#include "platform/os/Process.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>

namespace {

class UpdateStartTest : public settingstest::SettingsFixture {
protected:
    UpdateStartTest() : SettingsFixture(settingstest::kSystemFolders) {}

    void TearDown() override
    {
        platform::UnregisterProgram(kUpdaterPath);
        SettingsFixture::TearDown();
    }
    void PutOnDisk(const char* name) { std::ofstream(unit.Host(std::string("HDD/") + name)) << "bytes"; }
    // The updater as a simulated program: its command line is kept.
    std::shared_future<std::u16string> RegisterUpdater()
    {
        auto started = std::make_shared<std::promise<std::u16string>>();
        platform::RegisterProgram(kUpdaterPath, [started](const std::u16string& commandLine) -> DWORD {
            started->set_value(commandLine);
            return 0;
        });
        return started->get_future().share();
    }
    BOOL Shown(int id) { return frame->IsLayerShown(id) != nullptr; }
    // Asks and confirms the upgrade from the information page.
    void ConfirmUpgrade()
    {
        Show<CSystemSettingSheet>(FID_SET_SYSTEM);
        Act(SYS_MENU_INFO);
        Act(SYS_INFO_UPGRADE);
        EXPECT_TRUE(Shown(SYS_POPUP_UPGRADEASK));
        Act(SYS_POPUP_UPGRADEASK, PPN_OK);
    }
};

TEST_F(UpdateStartTest, WithoutTheUpdaterOrThePackageThePopupSaysSoAndNothingIsTouched)
{
    struct Case {
        bool updater;
        bool package;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(std::to_string(c.updater) + std::to_string(c.package));
        std::filesystem::remove(unit.Host("HDD/WrenUpdater.exe"));
        std::filesystem::remove(unit.Host("HDD/WrenUpdate.UPD"));
        if (c.updater)
            PutOnDisk("WrenUpdater.exe");
        if (c.package)
            PutOnDisk("WrenUpdate.UPD");
        center->StartSources();
        ConfirmUpgrade();
        EXPECT_TRUE(Shown(SYS_POPUP_NOFILE));
        EXPECT_TRUE(Sent(MicomIoctl::SendAlive).empty());
        EXPECT_TRUE(dmb->CallsOf(static_cast<DWORD>(DmbIoctl::WrenUpgrade)).empty());
        EXPECT_TRUE(center->AreSourcesStarted());
        frame->PopAllLayers();
        Settle();
    }
}

TEST_F(UpdateStartTest, OnlyTheConfirmationStartsTheUpdate)
{
    PutOnDisk("WrenUpdater.exe");
    PutOnDisk("WrenUpdate.UPD");
    Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    Act(SYS_MENU_INFO);
    Act(SYS_INFO_UPGRADE);
    Act(SYS_POPUP_UPGRADEASK, PPN_CANCEL);
    Act(SYS_POPUP_UPGRADEASK, PPN_CLOSED);
    EXPECT_TRUE(Sent(MicomIoctl::SendAlive).empty());
    EXPECT_FALSE(Shown(SYS_POPUP_UPDATE));
}

TEST_F(UpdateStartTest, AConfirmedUpdateTellsThePeersStopsTheSourcesAndStartsTheUpdater)
{
    PutOnDisk("WrenUpdater.exe");
    PutOnDisk("WrenUpdate.UPD");
    const auto started = RegisterUpdater();
    frametest::ActionListener bluetooth(SYS_ACT_BTDISCONNECT);
    center->StartSources();
    ConfirmUpgrade();
    ASSERT_EQ(started.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(started.get(), u"");
    EXPECT_EQ(Sent(MicomIoctl::SendAlive), std::vector<int>{0});
    EXPECT_EQ(dmb->CallsOf(static_cast<DWORD>(DmbIoctl::WrenUpgrade)).size(), 1u);
    ASSERT_EQ(bluetooth.heard.size(), 1u);
    EXPECT_EQ(bluetooth.heard[0].kind, AEV_DEFAULT);
    EXPECT_FALSE(center->AreSourcesStarted());
    EXPECT_TRUE(Shown(SYS_POPUP_UPDATE));
    EXPECT_FALSE(Shown(SYS_POPUP_NOSTART));
}

TEST_F(UpdateStartTest, AnUpdaterThatDoesNotStartIsToldAndTheSourcesComeBack)
{
    // The file is on the disk but no program answers to it.
    PutOnDisk("WrenUpdater.exe");
    PutOnDisk("WrenUpdate.UPD");
    center->StartSources();
    ConfirmUpgrade();
    EXPECT_EQ(Sent(MicomIoctl::SendAlive), std::vector<int>{0});
    EXPECT_TRUE(Shown(SYS_POPUP_NOSTART));
    EXPECT_FALSE(Shown(SYS_POPUP_UPDATE));
    EXPECT_TRUE(center->AreSourcesStarted());
}

TEST_F(UpdateStartTest, AConfirmedResetTellsTheUserAndAsksTheShell)
{
    frametest::ActionListener shell(FID_EXT_FACTORYRESET);
    Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    Act(SYS_MENU_INFO);
    Act(SYS_INFO_RESET);
    EXPECT_TRUE(Shown(SYS_POPUP_RESETASK));
    EXPECT_TRUE(shell.heard.empty());
    Act(SYS_POPUP_RESETASK, PPN_OK);
    EXPECT_TRUE(Shown(SYS_POPUP_RESETTING));
    ASSERT_EQ(shell.heard.size(), 1u);
    EXPECT_EQ(shell.heard[0].kind, AEV_DEFAULT);
}

} // namespace
