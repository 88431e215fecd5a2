// The settings end to end: the running shell on the simulated board,
// driven through the board console on the manual clock. From the 3D menu's
// 오디오 button the equaliser preset and the balance are changed by taps;
// the audio processor shows the requests and what the desktop plays follows
// the balance. From 화면 the bars screen saver is chosen with a one-minute
// delay: after a minute without a touch the bars are up, and a touch ends
// them.
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/ModuleVersions.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SystemPages.h"
#include "platform/ui/Sound.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SettingsConsole : public BoardShellFixture {
protected:
    SettingsConsole() : BoardShellFixture("wren-settings-console") {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        ASSERT_NO_FATAL_FAILURE(ToMenu());
    }
    std::string Console(const std::vector<std::string>& words)
    {
        const std::string reply = board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        Run(300);
        return reply;
    }
    void Tap(int x, int y) { Console({"tap", std::to_string(x), std::to_string(y)}); }
    std::string View() { return Console({"status"}); }
    // What the 3D menu queues when one of its buttons is chosen.
    void MenuButton(int view)
    {
        PushGlobalAction(view, AEV_DEFAULT, 0);
        {
            // The queue is taken out as the end of a handler takes it.
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        Run(500);
    }
};

TEST_F(SettingsConsole, AudioButtonThenPresetAndBalance)
{
    EXPECT_NE(View().find("view 3101"), std::string::npos) << View();
    MenuButton(FID_SET_AUDIO);
    EXPECT_NE(View().find("view 10044"), std::string::npos);
    Tap(266, 271); // 이퀄라이저
    Tap(206, 441); // 팝
    const std::string calls = Console({"calls", "ASP1:"});
    for (const char* band : {"0108", "020C", "030F", "040D", "050F", "060E", "0714"})
        EXPECT_NE(calls.find(std::string("0xC4000040 in ") + band + " out 0 ok"), std::string::npos) << band;
    Tap(731, 38);  // back to the sound menu
    Tap(132, 271); // 밸런스
    for (int i = 0; i < 5; ++i)
        Tap(576, 227); // left
    EXPECT_NE(Console({"calls", "ASP1:"}).find("0xC4000034 in 0A0F out 0 ok"), std::string::npos);
    // What the processor holds now, as the console shows it.
    const std::string held = Console({"settings"});
    EXPECT_NE(held.find("\nbalance fader 10 15\n"), std::string::npos) << held;
    EXPECT_NE(held.find("\neq 8 12 15 13 15 14 20\n"), std::string::npos) << held;
    EXPECT_NE(held.find("\nsrs 0 "), std::string::npos) << held;
    // What the desktop plays follows the processor: the radio the unit runs
    // after its intro is heard, the right side faded and the left full; at
    // any volume the same.
    platform::SoundMix mix = platform::GetSoundMix();
    EXPECT_EQ(mix.balance, 10);
    double left = 0;
    double right = 0;
    EXPECT_NE(Console({"status"}).find("mute off"), std::string::npos);
    platform::SoundMixGains(mix, &left, &right);
    EXPECT_LT(right, left);
    EXPECT_GT(right, 0.0);
    mix.mute = false;
    mix.volumeStep = 40;
    platform::SoundMixGains(mix, &left, &right);
    EXPECT_LT(right, left);
    EXPECT_GT(right, 0.0);
    const BYTE* setting = GetSettingStatus();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(SettingWord(setting, SETTING_EQMODE), 1);
    EXPECT_EQ(SettingWord(setting, SETTING_LEVEL0), 10);
}

TEST_F(SettingsConsole, BarsSaverAfterAMinuteIdleAndGoneOnATouch)
{
    MenuButton(FID_SET_DISPLAY);
    EXPECT_NE(View().find("view 10041"), std::string::npos);
    Tap(484, 271); // 화면 보호기
    Tap(400, 247); // 스펙트럼
    for (int i = 0; i < 3; ++i)
        Tap(497, 436); // longer: 10 -> 20 -> 30 -> 60 s
    const BYTE* setting = GetSettingStatus();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(SettingWord(setting, SETTING_SAVERTYPE), 2);
    EXPECT_EQ(SettingWord(setting, SETTING_SAVERDELAY), 60);
    Tap(597, 38); // close: the last touch, the idle minute starts
    const std::string before = View();
    RunClock(55000);
    EXPECT_EQ(View(), before); // not yet
    RunClock(6000);
    EXPECT_NE(View().find("view 10042"), std::string::npos) << View();
    Tap(400, 240);
    EXPECT_EQ(View(), before);
}

// The information page shows the Bluetooth module's version as the
// module reported it to the unit's Bluetooth link.
TEST_F(SettingsConsole, InformationShowsTheBluetoothModulesVersion)
{
    for (int ms = 0; ms < 20000 && ModuleVersionText(ModuleText::Bluetooth).IsEmpty(); ms += 100)
        Run(100);
    ASSERT_FALSE(ModuleVersionText(ModuleText::Bluetooth).IsEmpty()) << "the module never told its version";
    MenuButton(FID_SET_SYSTEM);
    EXPECT_NE(View().find("view 10045"), std::string::npos);
    Tap(338, 270); // 정보
    IxElement* page = frame->FindElement(IXFIND_ID, SYS_PAGE_INFO, nullptr, frame, frame);
    ASSERT_NE(page, nullptr);
    auto* row = dynamic_cast<IxTextLabel*>(static_cast<IxView*>(page)->ChildAt(POINT{600, 250}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::u16string(row->GetText().Text()), u": 05.01.00.12");
}

} // namespace
