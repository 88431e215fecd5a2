// The audio settings screen on the simulated audio processor: each control
// and the exact request "ASP1:" receives with the setting record's words it
// changes, the limits and refusals, the user memories' short and long
// presses, the record written when the screen goes and read after a
// restart, and exact screenshots of the six pages.
#include "Source/screens/settings/AudioSettingSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/ui/Sound.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

using Sheet = CAudioSettingSheet;
using Requests = std::vector<std::string>;

// Each test starts from the settings fixture; ShowSheet shows the audio sheet under FID_SET_AUDIO
// and returns it as the sheet's own type, or null.
class AudioSettingTest : public settingstest::SettingsFixture {
protected:
    Sheet* ShowSheet() { return Show<Sheet>(FID_SET_AUDIO); }
};

// One word of the setting record, found by its offset, and the value the case expects to find
// there.
struct KeptWord {
    DWORD offset;
    int value;
};

// One row of the control table. The test opens the row's page through its menu button, forgets the
// requests made so far, and only then lets the control act.
struct ControlCase {
    const char* name;
    int page;                    // shown first (its own requests are not counted)
    int code;                    // the action the control reports
    int kind;                    // its kind
    LPARAM value;                // its value (a slider's level)
    Requests calls;              // what the processor receives
    std::vector<KeptWord> words; // the record's words afterwards
};

TEST_F(AudioSettingTest, EachControlSendsItsRequestAndKeepsItsWords)
{
    // Levels travel as hexadecimal bytes. For example, "right" from the default 15/15 sends "10
    // 0F" (16, 15) and keeps 16 and 15. "key sound off" sends nothing yet still writes -1 and 3.
    const ControlCase cases[] = {
        {"right", Sheet::PAGE_BALANCE, Sheet::ID_RIGHT, AEV_DEFAULT, 0, {"C4000034 10 0F"}, {{717, 16}, {713, 15}}},
        {"left", Sheet::PAGE_BALANCE, Sheet::ID_LEFT, AEV_DEFAULT, 0, {"C4000034 0E 0F"}, {{717, 14}, {713, 15}}},
        {"up", Sheet::PAGE_BALANCE, Sheet::ID_UP, AEV_DEFAULT, 0, {"C4000034 0F 10"}, {{717, 15}, {713, 16}}},
        {"down", Sheet::PAGE_BALANCE, Sheet::ID_DOWN, AEV_DEFAULT, 0, {"C4000034 0F 0E"}, {{713, 14}}},
        {"bass", Sheet::PAGE_BALANCE, Sheet::ID_BASS, AEV_DEFAULT, 0, {"C4000088 01"}, {{769, 1}}},
        {"pop",
         Sheet::PAGE_EQPRESET,
         Sheet::ID_PRESET_FIRST + 1,
         AEV_DEFAULT,
         0,
         {"C4000060 00", "C4000040 01 08", "C4000040 02 0C", "C4000040 03 0F", "C4000040 04 0D", "C4000040 05 0F",
          "C4000040 06 0E", "C4000040 07 14"},
         {{520, 1}, {664, 0}}},
        {"band 3 to 17",
         Sheet::PAGE_EQPRESET,
         Sheet::ID_BAND_FIRST + 2,
         AEV_DEFAULT,
         17,
         {"C4000040 03 11"},
         {{520, 0}}},
        {"surround on",
         Sheet::PAGE_SURROUND,
         Sheet::ID_SURROUND_SWITCH,
         AEV_DEFAULT,
         0,
         {"C4000060 01", "C4000068 10", "C400006C 0A", "C4000070 0C", "C4000074 04", "C4000078 09", "C4000064 04"},
         {{664, 1}}},
        {"key sound 2",
         Sheet::PAGE_KEYSOUND,
         Sheet::ID_KEYSOUND_FIRST + 1,
         AEV_DEFAULT,
         0,
         {"C4000058 01"},
         {{681, 1}}},
        {"gain down", Sheet::PAGE_KEYSOUND, Sheet::ID_GAIN_DOWN, AEV_DEFAULT, 0, {"C4000084 01"}, {{677, 2}}},
        {"key sound off", Sheet::PAGE_KEYSOUND, Sheet::ID_KEYSOUND_OFF, AEV_DEFAULT, 0, {}, {{681, -1}, {677, 3}}},
        {"automatic sound", Sheet::PAGE_MENU, Sheet::ID_AUTOSOUND, AEV_DEFAULT, 0, {}, {{773, 0}}},
    };
    // Each case resets the record to its defaults and shows the sheet again, so no case sees
    // another's changes.
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettingStatus(status);
        Sheet* sheet = ShowSheet();
        ASSERT_NE(sheet, nullptr);
        // The menu button that opens each page. PAGE_MENU has no route, so the automatic sound
        // case acts on the menu as shown.
        static const std::pair<int, int> kRoutes[] = {{Sheet::PAGE_BALANCE, Sheet::ID_MENU_BALANCE},
                                                      {Sheet::PAGE_EQPRESET, Sheet::ID_MENU_EQ},
                                                      {Sheet::PAGE_SURROUND, Sheet::ID_MENU_SURROUND},
                                                      {Sheet::PAGE_KEYSOUND, Sheet::ID_MENU_KEYSOUND}};
        for (const auto& [page, button] : kRoutes)
            if (page == c.page)
                Act(button);
        // Checked before counting, so that a route that failed is not mistaken for a control that
        // sends nothing.
        EXPECT_EQ(sheet->GetActivePageId(), c.page);
        // Drops the requests sent by showing the sheet and opening the page.
        Calls();
        Act(c.code, c.kind, c.value);
        EXPECT_EQ(Calls(), c.calls);
        for (const KeptWord& w : c.words)
            EXPECT_EQ(Word(w.offset), w.value) << w.offset;
        // Hidden at the end of each case, so the next case's ShowSheet shows it anew from the
        // reset record.
        Hide(FID_SET_AUDIO);
    }
}

// The pair is set to 30 and 0. Opening the balance page sends the pair as "00 1E" together with
// the bass off; up at 30 and left at 0 then send and store nothing.
TEST_F(AudioSettingTest, LimitsSendAndStoreNothing)
{
    SettingSetLevelPair(30, 0);
    Sheet* sheet = ShowSheet();
    Act(Sheet::ID_MENU_BALANCE);
    EXPECT_EQ(Calls(), (Requests{"C4000034 00 1E", "C4000088 00"}));
    Act(Sheet::ID_UP);
    Act(Sheet::ID_LEFT);
    EXPECT_EQ(Calls(), Requests{});
    EXPECT_EQ(Word(SETTING_LEVEL1), 30);
    EXPECT_EQ(Word(SETTING_LEVEL0), 0);
    // Centre puts both levels at 15 in a single request.
    Act(Sheet::ID_CENTRE);
    EXPECT_EQ(Calls(), Requests{"C4000034 0F 0F"});
    EXPECT_EQ(sheet->GetBalance(), 15);
    EXPECT_EQ(sheet->GetFader(), 15);

    // A refused request keeps the old pair.
    GetUnitLink().m_hAudio.CloseHandleSafe();
    Act(Sheet::ID_RIGHT);
    EXPECT_EQ(sheet->GetBalance(), 15);
    EXPECT_EQ(Word(SETTING_LEVEL0), 15);
}

// The word at SETTING_SRS + 20 holds 12, above its range. While surround is off, a slider moving
// to 5 sends nothing.
TEST_F(AudioSettingTest, SurroundOffShowsFlatSlidersAndIgnoresThem)
{
    PutSettingWord(status, SETTING_SRS + 20, 12); // control 6 above its range
    ShowSheet();
    Act(Sheet::ID_MENU_SURROUND);
    EXPECT_EQ(Calls(), Requests{"C4000060 00"});
    Act(Sheet::ID_SURROUND_FIRST, AEV_DEFAULT, 5);
    EXPECT_EQ(Calls(), Requests{});
    Act(Sheet::ID_SURROUND_SWITCH);
    // Switching on sends seven requests, and the last one carries the stored 12 as 07.
    const Requests on = Calls();
    ASSERT_EQ(on.size(), 7u);
    EXPECT_EQ(on.back(), "C4000064 07"); // sent as 7
    // Once surround is on, a slider works: 18 goes out as hex 12 and is kept at SETTING_SRS + 4.
    Act(Sheet::ID_SURROUND_FIRST + 1, AEV_DEFAULT, 18);
    EXPECT_EQ(Calls(), Requests{"C400006C 12"});
    EXPECT_EQ(Word(SETTING_SRS + 4), 18);
}

// With the key sound off, neither gain button sends a request, and the gain stays at 3.
TEST_F(AudioSettingTest, KeySoundOffFreezesTheGain)
{
    Sheet* sheet = ShowSheet();
    Act(Sheet::ID_MENU_KEYSOUND);
    Act(Sheet::ID_KEYSOUND_OFF);
    Calls();
    Act(Sheet::ID_GAIN_UP);
    Act(Sheet::ID_GAIN_DOWN);
    EXPECT_EQ(Calls(), Requests{});
    EXPECT_EQ(sheet->GetGain(), 3);
}

TEST_F(AudioSettingTest, MemoriesApplyOnAShortPressAndStoreOnALongOne)
{
    Sheet* sheet = ShowSheet();
    Act(Sheet::ID_MENU_EQ);
    Act(Sheet::ID_TO_MEMORIES);
    Calls();
    // Move band 1 to 14 and keep it in memory 3 with a long press.
    Act(Sheet::ID_BAND_FIRST, AEV_DEFAULT, 14);
    // The band slider's frame is set to 14 as well, not only reported through the action.
    IxView* page = sheet->Page(Sheet::PAGE_EQUSER);
    ASSERT_NE(page, nullptr);
    SetChildProperty(page, Sheet::ID_BAND_FIRST, IXP_FRAME, 14);
    Calls();
    // A long release stores into memory 3 (index 2): it sends one request, selects user preset 2,
    // and keeps 14 as that memory's first band.
    Act(Sheet::ID_MEMORY_FIRST + 2, AEV_LONGRELEASE);
    EXPECT_EQ(Calls(), Requests{"C4000060 00"});
    EXPECT_EQ(Word(SETTING_USERPRESET), 2);
    EXPECT_EQ(Word(SettingUserBandOffset(2, 0)), 14);
    // A short press applies it: preset 5 with memory 3's bands.
    Act(Sheet::ID_MEMORY_FIRST + 2, AEV_SHORTPRESS);
    const Requests applied = Calls();
    ASSERT_EQ(applied.size(), 8u);
    EXPECT_EQ(applied[1], "C4000040 01 0E");
    EXPECT_EQ(Word(SETTING_EQMODE), 5);
}

// The preset and the balance step are changed on screen; the record is written when the sheet
// hides and is read back after RestartCenter. Preset index 3 gives mode 3, and right from 15 gives
// 16.
TEST_F(AudioSettingTest, TheRecordIsWrittenWhenTheScreenGoesAndReadAfterARestart)
{
    ShowSheet();
    Act(Sheet::ID_MENU_EQ);
    Act(Sheet::ID_PRESET_FIRST + 3);
    Act(SID_PAGEBACK);
    Act(Sheet::ID_MENU_BALANCE);
    Act(Sheet::ID_RIGHT);
    Hide(FID_SET_AUDIO);
    ASSERT_NO_FATAL_FAILURE(RestartCenter());
    EXPECT_EQ(Word(SETTING_EQMODE), 3);
    EXPECT_EQ(Word(SETTING_LEVEL0), 16);
}

// Fifteen left steps take the balance from 15 to 0. The desktop's sound mix then follows: balance
// 0, no right gain, and some left gain.
TEST_F(AudioSettingTest, TheBalanceMovesWhatTheDesktopPlays)
{
    ShowSheet();
    Act(Sheet::ID_MENU_BALANCE);
    for (int i = 0; i < 15; ++i)
        Act(Sheet::ID_LEFT);
    double left = 0;
    double right = 0;
    platform::SoundMixGains(platform::GetSoundMix(), &left, &right);
    EXPECT_EQ(platform::GetSoundMix().balance, 0);
    EXPECT_DOUBLE_EQ(right, 0.0);
    EXPECT_GT(left, 0.0);
}

// ---------------------------------------------------------------------------
// Screenshots

using AudioSettingScreenshot = AudioSettingTest;

// Each screenshot repaints and then compares the whole screen with its reference image; this one
// is the sheet as it opens.
TEST_F(AudioSettingScreenshot, SoundMenu)
{
    ShowSheet();
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// Five right steps from 15 reach 20; then one step up, and the bass is switched on.
TEST_F(AudioSettingScreenshot, BalanceMovedRightAndFront)
{
    ShowSheet();
    Act(Sheet::ID_MENU_BALANCE);
    for (int i = 0; i < 5; ++i)
        Act(Sheet::ID_RIGHT);
    Act(Sheet::ID_UP);
    Act(Sheet::ID_BASS);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(AudioSettingScreenshot, EqualiserRockPreset)
{
    ShowSheet();
    Act(Sheet::ID_MENU_EQ);
    Act(Sheet::ID_PRESET_FIRST + 2);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// Memory 2 (index 1) is given bands 4, 6, … 16 before the sheet opens, and a short press shows
// them applied.
TEST_F(AudioSettingScreenshot, EqualiserMemoryTwo)
{
    for (int band = 0; band < 7; ++band)
        PutSettingWord(status, SettingUserBandOffset(1, band), 4 + 2 * band);
    ShowSheet();
    Act(Sheet::ID_MENU_EQ);
    Act(Sheet::ID_TO_MEMORIES);
    Act(Sheet::ID_MEMORY_FIRST + 1, AEV_SHORTPRESS);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(AudioSettingScreenshot, SurroundOn)
{
    ShowSheet();
    Act(Sheet::ID_MENU_SURROUND);
    Act(Sheet::ID_SURROUND_SWITCH);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

// Key sound 2 is chosen, and gain up moves the gain from its default 3 to 4.
TEST_F(AudioSettingScreenshot, KeySoundTwoAtGainFour)
{
    ShowSheet();
    Act(Sheet::ID_MENU_KEYSOUND);
    Act(Sheet::ID_KEYSOUND_FIRST + 1);
    Act(Sheet::ID_GAIN_UP);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
