// The system settings screen on the simulated board: the menu's buttons
// and back, a page asked for twice, the menu again after a hide, the
// navigation start switch, the camera flags, the amplifier type to the
// micom, the background choice with its preview (a missing picture and
// the user's picture without a card change nothing), the 12-hour clock,
// the record written when the screen goes, and an exact screenshot of
// each page.
#include "Source/screens/settings/SystemSettingSheet.h"

#include "Lib_cpp/controls/TextLabel.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/screens/settings/SystemInfoView.h"
#include "Source/screens/settings/SystemPages.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Fixture for the system settings sheet. It puts the kSystemFolders pictures, including DVD and
// 3Dgate, in place of the default set.
class SystemSheetTest : public settingstest::SettingsFixture {
protected:
    SystemSheetTest() : SettingsFixture(settingstest::kSystemFolders) {}

    // This is false both when the sheet has not built that page (Page returns null) and when the
    // button is unselected.
    BOOL Selected(CSystemSettingSheet* sheet, int page, int id)
    {
        IxElement* view = sheet->Page(page);
        return view && ChildHasFlags(view, id, IXF_SELECTED);
    }
    // A menu button of 0 leaves the sheet on its menu, as the menu screenshot needs.
    CSystemSettingSheet* ShowPage(int menuButton)
    {
        CSystemSettingSheet* sheet = Show<CSystemSettingSheet>(FID_SET_SYSTEM);
        if (sheet && menuButton)
            Act(menuButton);
        return sheet;
    }
};

TEST_F(SystemSheetTest, TheMenuLeadsToEachPageAndBackReturnsToIt)
{
    struct Case {
        int button;
        int page;
    };
    CSystemSettingSheet* sheet = Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActivePageId(), SYS_PAGE_MENU);
    // Every step starts from the menu, so SYS_REMOTE_USER leads straight from the menu to the
    // learn page, and back from there returns to the menu.
    for (const Case c : {Case{SYS_MENU_CAMAMP, SYS_PAGE_CAMAMP}, Case{SYS_MENU_BACKGROUND, SYS_PAGE_BACKGROUND},
                         Case{SYS_MENU_INFO, SYS_PAGE_INFO}, Case{SYS_MENU_CLOCK, SYS_PAGE_CLOCK},
                         Case{SYS_MENU_REMOTE, SYS_PAGE_REMOTETYPE}, Case{SYS_REMOTE_USER, SYS_PAGE_REMOTELEARN}}) {
        Act(c.button);
        EXPECT_EQ(sheet->GetActivePageId(), c.page) << c.button;
        Act(SID_PAGEBACK);
        EXPECT_EQ(sheet->GetActivePageId(), SYS_PAGE_MENU);
    }
}

TEST_F(SystemSheetTest, APageAskedForAgainIsKeptAndTheScreenOpensOnItsMenu)
{
    CSystemSettingSheet* sheet = Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    Act(SYS_MENU_INFO);
    IxElement* info = sheet->Page(SYS_PAGE_INFO);
    Act(SYS_MENU_INFO);
    // Asking again returns the same page object and keeps it active.
    EXPECT_EQ(sheet->Page(SYS_PAGE_INFO), info);
    EXPECT_EQ(sheet->GetActivePageId(), SYS_PAGE_INFO);
    Hide(FID_SET_SYSTEM); // the screen goes with its pages
    sheet = Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    // The sheet reopens on its menu although the info page was active when it was hidden.
    EXPECT_EQ(sheet->GetActivePageId(), SYS_PAGE_MENU);
}

TEST_F(SystemSheetTest, TheNavigationStartSwitchesAndIsWrittenWhenTheScreenGoes)
{
    CSystemSettingSheet* sheet = Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_MENU, SYS_MENU_NAVIRUN));
    Act(SYS_MENU_NAVIRUN);
    // The toggle changes the status word at once, before any record is written.
    EXPECT_EQ(Word(SETTING_NAVIEXECUTE), 0);
    EXPECT_FALSE(Selected(sheet, SYS_PAGE_MENU, SYS_MENU_NAVIRUN));
    Hide(FID_SET_SYSTEM);
    // RestartCenter asserts inside, hence the wrapper. The new center reads the records afresh, so
    // a 0 here shows the hide wrote it.
    ASSERT_NO_FATAL_FAILURE(RestartCenter());
    EXPECT_EQ(Word(SETTING_NAVIEXECUTE), 0);
    sheet = Show<CSystemSettingSheet>(FID_SET_SYSTEM);
    EXPECT_FALSE(Selected(sheet, SYS_PAGE_MENU, SYS_MENU_NAVIRUN));
    Act(SYS_MENU_NAVIRUN);
    EXPECT_EQ(Word(SETTING_NAVIEXECUTE), 1);
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_MENU, SYS_MENU_NAVIRUN));
}

TEST_F(SystemSheetTest, TheCameraSwitchesSetTheirFlagsAndTheAmplifierGoesToTheMicom)
{
    CSystemSettingSheet* sheet = ShowPage(SYS_MENU_CAMAMP);
    // The defaults: the rear camera on, the front off, the internal amplifier.
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_CAMAMP, SYS_CAM_REAR));
    EXPECT_FALSE(Selected(sheet, SYS_PAGE_CAMAMP, SYS_CAM_FRONT));
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_CAMAMP, SYS_AMP_INTERNAL));
    // Each act toggles its camera: the front word goes to 1 and the rear word to 0.
    Act(SYS_CAM_FRONT);
    Act(SYS_CAM_REAR);
    EXPECT_EQ(Word(SETTING_OPTION1), 1);
    EXPECT_EQ(Word(SETTING_OPTION0), 0);
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_CAMAMP, SYS_CAM_FRONT));
    EXPECT_FALSE(Selected(sheet, SYS_PAGE_CAMAMP, SYS_CAM_REAR));
    Act(SYS_AMP_ANALOG);
    EXPECT_EQ(Word(SETTING_INTROMICOM), 0);
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_CAMAMP, SYS_AMP_ANALOG));
    EXPECT_FALSE(Selected(sheet, SYS_PAGE_CAMAMP, SYS_AMP_INTERNAL));
    Act(SYS_AMP_INTERNAL);
    EXPECT_EQ(Word(SETTING_INTROMICOM), 1);
    // The bytes sent run 1 then 0 while the stored word went 0 then 1, so the micom byte is the
    // opposite of SETTING_INTROMICOM.
    EXPECT_EQ(Sent(MicomIoctl::AmpInfo), (std::vector<int>{1, 0}));
    // A refused request is logged; the stored type stays changed.
    micom->FailNext(static_cast<DWORD>(MicomIoctl::AmpInfo), ERROR_GEN_FAILURE);
    Act(SYS_AMP_ANALOG);
    // Even with the micom call failing, the stored word follows the choice.
    EXPECT_EQ(Word(SETTING_INTROMICOM), 0);
}

TEST_F(SystemSheetTest, ABackgroundIsChosenOnlyWhenItsPictureIsThere)
{
    namespace fs = std::filesystem;
    CSystemSettingSheet* sheet = ShowPage(SYS_MENU_BACKGROUND);
    auto* page = dynamic_cast<CBackgroundView*>(sheet->Page(SYS_PAGE_BACKGROUND));
    ASSERT_NE(page, nullptr);
    // With no stored choice, the third built-in button is the selected one.
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_BACKGROUND, SYS_BG_FIRST + 2));
    EXPECT_TRUE(ChildHasFlags(page, SYS_BG_USER, IXF_DISABLED)); // no card
    Act(SYS_BG_FIRST);
    // One choice sets both the preview path and the gate background.
    EXPECT_TRUE(page->GetPreviewPath().Equals(kBuiltInBackgroundFiles[0]));
    EXPECT_TRUE(SysGetGateBackground().Equals(kBuiltInBackgroundFiles[0]));
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_BACKGROUND, SYS_BG_FIRST));
    EXPECT_FALSE(Selected(sheet, SYS_PAGE_BACKGROUND, SYS_BG_FIRST + 2));
    // A missing picture and the user's without its card change nothing.
    fs::remove(unit.Host("NAND/Wren/Images/3Dgate/type06.bmp"));
    // With the picture removed and no card, both acts must leave the first picture chosen.
    Act(SYS_BG_FIRST + 1);
    Act(SYS_BG_USER);
    EXPECT_TRUE(SysGetGateBackground().Equals(kBuiltInBackgroundFiles[0]));
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_BACKGROUND, SYS_BG_FIRST));
}

TEST_F(SystemSheetTest, AStoredPathOfNoBuiltInPictureSelectsTheUsersButton)
{
    // A built-in picture is copied under a name that no built-in entry has.
    const std::string other = unit.Host("NAND/Wren/Images/3Dgate/mine.bmp");
    std::filesystem::copy_file(unit.Host("NAND/Wren/Images/3Dgate/type01.bmp"), other);
    ASSERT_TRUE(SysSetGateBackground(u"\\NAND\\Wren\\Images\\3Dgate\\mine.bmp"));
    CSystemSettingSheet* sheet = ShowPage(SYS_MENU_BACKGROUND);
    EXPECT_TRUE(Selected(sheet, SYS_PAGE_BACKGROUND, SYS_BG_USER));
    // No button among the kBuiltInBackgrounds built-in ones may be selected.
    for (int i = 0; i < kBuiltInBackgrounds; ++i)
        EXPECT_FALSE(Selected(sheet, SYS_PAGE_BACKGROUND, SYS_BG_FIRST + i));
}

TEST_F(SystemSheetTest, TheClockShowsTwelveHourTime)
{
    struct Case {
        int hour;
        int minute;
        int second;
        const char16_t* time;
        const char16_t* am;
        const char16_t* pm;
        int nextMs;
    };
    CSystemSettingSheet* sheet = ShowPage(SYS_MENU_CLOCK);
    auto* page = dynamic_cast<CClockView*>(sheet->Page(SYS_PAGE_CLOCK));
    ASSERT_NE(page, nullptr);
    // Hour 0 reads 12 AM, 12 reads 12 PM and 13 reads 01 PM. nextMs is the time to the next
    // minute: 12:05:30 gives 30000 and 13:05:59 gives 1000.
    const Case cases[] = {{0, 5, 0, u"12:05", u"AM", u"", 60000},
                          {12, 5, 30, u"12:05", u"", u"PM", 30000},
                          {13, 5, 59, u"01:05", u"", u"PM", 1000},
                          {11, 59, 1, u"11:59", u"AM", u"", 59000},
                          {23, 0, 0, u"11:00", u"", u"PM", 60000}};
    for (const Case& c : cases) {
        SYSTEMTIME at{};
        at.wYear = 2026;
        at.wMonth = 12;
        at.wDay = 11;
        at.wDayOfWeek = 5;
        at.wHour = static_cast<WORD>(c.hour);
        at.wMinute = static_cast<WORD>(c.minute);
        at.wSecond = static_cast<WORD>(c.second);
        EXPECT_EQ(page->ShowTime(at), c.nextMs) << c.hour;
        // A missing label reads "(none)", so it is told apart from the AM/PM label left empty.
        auto textOf = [&](int id) {
            auto* label = dynamic_cast<IxTextLabel*>(page->FindChildDeep(id));
            if (!label)
                return std::u16string(u"(none)");
            return std::u16string(label->GetText().IsEmpty() ? u"" : label->GetText().Text());
        };
        EXPECT_EQ(textOf(SYS_CLOCK_TIME), c.time) << c.hour;
        EXPECT_EQ(textOf(SYS_CLOCK_AM), c.am) << c.hour;
        EXPECT_EQ(textOf(SYS_CLOCK_PM), c.pm) << c.hour;
        EXPECT_EQ(textOf(SYS_CLOCK_DATE), u"2026-12-11 Fri");
    }
}

class SystemSheetScreenshot : public SystemSheetTest {};

TEST_F(SystemSheetScreenshot, MenuWithTheNavigationStartOn)
{
    ShowPage(0);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(SystemSheetScreenshot, CamerasAndAmplifierWithBothCamerasAndTheAnalogOutput)
{
    // Option flag 1 is the front camera. Type 0 is the analog amplifier, as the camera test's
    // words show. Both are set before the page is built.
    SysSetOptionFlag(1, TRUE);
    SysSetAmplifierType(0);
    ShowPage(SYS_MENU_CAMAMP);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(SystemSheetScreenshot, BackgroundWithTheFirstPictureChosen)
{
    SysSetGateBackground(kBuiltInBackgroundFiles[0]);
    ShowPage(SYS_MENU_BACKGROUND);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(SystemSheetScreenshot, SteeringWheelKeyPages)
{
    // The remote menu button opens the type page. SYS_REMOTE_USER then moves the same sheet to the
    // learning page.
    ShowPage(SYS_MENU_REMOTE);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("KeyType"));
    Act(SYS_REMOTE_USER);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("KeyLearning"));
}

} // namespace
