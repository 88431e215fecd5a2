// The button light screen on the simulated micom: each button's level to
// the micom and into the record (the buttons are not in level order), the
// stored level's button selected, the close button's command, the record
// written when the screen goes, and an exact screenshot.
#include "Source/screens/settings/ButtonLightSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/io/MicomDriver.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

using LightSheet = CButtonLightSheet;

class ButtonLightTest : public settingstest::SettingsFixture {
protected:
    // The bytes of the micom's setting requests since the last look.
    std::vector<int> Sent()
    {
        std::vector<int> out;
        for (const auto& call : micom->CallsOf(static_cast<DWORD>(MicomIoctl::Setting)))
            out.push_back(call.input.empty() ? -1 : call.input[0]);
        micom->ClearRecord();
        return out;
    }
    BOOL Selected(LightSheet* sheet, int index)
    {
        return ChildHasFlags(sheet, LightSheet::ID_LEVEL_FIRST + index, IXF_SELECTED);
    }
};

TEST_F(ButtonLightTest, EachButtonSendsItsLevelAndKeepsIt)
{
    const int levels[] = {4, 7, 1, 2, 3};
    LightSheet* sheet = Show<LightSheet>(FID_SET_BUTTONLIGHT);
    ASSERT_NE(sheet, nullptr);
    Sent();
    for (int i = 0; i < 5; ++i) {
        Tap(55 + 140 * i + 65, 156 + 113);
        EXPECT_EQ(Sent(), std::vector<int>{levels[i]}) << i;
        EXPECT_EQ(status[SETTING_MICOMBYTE], levels[i]);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(Selected(sheet, j), i == j) << i << " " << j;
    }
}

TEST_F(ButtonLightTest, TheStoredLevelsButtonIsSelectedAndAnOfferedNoneIsKept)
{
    struct Case {
        BYTE stored;
        int selected; // -1: none
    };
    for (const Case c : {Case{4, 0}, Case{7, 1}, Case{3, 4}, Case{5, -1}, Case{6, -1}}) {
        status[SETTING_MICOMBYTE] = c.stored;
        LightSheet* sheet = Show<LightSheet>(FID_SET_BUTTONLIGHT);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(Selected(sheet, j), c.selected == j) << int(c.stored) << " " << j;
        EXPECT_EQ(status[SETTING_MICOMBYTE], c.stored);
        Hide(FID_SET_BUTTONLIGHT);
    }
}

TEST_F(ButtonLightTest, CloseAsksTheShellAndTheOthersDoNothing)
{
    frametest::ActionListener closes(SID_CLOSE);
    Show<LightSheet>(FID_SET_BUTTONLIGHT);
    Sent();
    Act(LightSheet::ID_UNUSED);
    Act(SID_PAGEBACK);
    EXPECT_TRUE(closes.heard.empty());
    EXPECT_TRUE(Sent().empty());
    Act(LightSheet::ID_CLOSE);
    ASSERT_EQ(closes.heard.size(), 1u);
    EXPECT_EQ(closes.heard[0].kind, AEV_DEFAULT);
}

TEST_F(ButtonLightTest, TheLevelIsWrittenWhenTheScreenGoes)
{
    Show<LightSheet>(FID_SET_BUTTONLIGHT);
    Act(LightSheet::ID_LEVEL_FIRST + 3);
    Hide(FID_SET_BUTTONLIGHT);
    ASSERT_NO_FATAL_FAILURE(RestartCenter());
    EXPECT_EQ(FindSettingModel()->GetStatus()[SETTING_MICOMBYTE], 2);
}

TEST_F(ButtonLightTest, ScreenWithTheSecondLevelChosen)
{
    status[SETTING_MICOMBYTE] = 7;
    Show<LightSheet>(FID_SET_BUTTONLIGHT);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

} // namespace
