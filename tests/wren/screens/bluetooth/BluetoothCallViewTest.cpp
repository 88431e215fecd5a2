// The call page on a frame window with the manual clock: the clock line
// outside a call, the caller's number or the contact who has the whole
// number, the call's state and time, the buttons as model commands for each
// state (answer, reject, end, the voice to the car or the phone, dialling
// the last number), the headset profile's one button, the call key, the
// volume sent every 200 ms until the phone reports it; exact screenshots of
// the idle, ringing and talking page.
#include "Source/screens/bluetooth/BluetoothCallView.h"

#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using btscreentest::BluetoothScreenTest;
using Log = std::vector<std::string>;

// Sunday 3 January, 00:30:15 unless a test sets another time.
class TestCallView : public CBluetoothCallView {
public:
    using CBluetoothCallView::CBluetoothCallView;
    // Public so a test can move the clock between ticks. The initialiser follows the SYSTEMTIME
    // field order: year, month, weekday, day, hour, minute, second, millisecond.
    SYSTEMTIME now{2027, 1, 0, 3, 0, 30, 15, 0};

protected:
    // Replaces the view's time source with the now field above, so every clock line the view
    // builds is repeatable. A change to now shows only when the view next reads the time, not at
    // once.
    void Now(SYSTEMTIME* out) const override { *out = now; }
};

// Tap points on the three buttons of the call row and on the two volume buttons. Tests tap through
// the screen rather than calling handlers, so the layout and hit testing are checked too.
constexpr POINT kLeftButton{68 + 82, 286 + 31};
constexpr POINT kMiddleButton{248 + 82, 286 + 31};
constexpr POINT kRightButton{428 + 82, 286 + 31};
constexpr POINT kVolumeUp{371 + 44, 398 + 29};
constexpr POINT kVolumeDown{201 + 44, 398 + 29};

class BtCallViewTest : public BluetoothScreenTest {
protected:
    // Each call builds a new view on the fixture's model and shows it as the screen layer. It
    // keeps the pointer for State and the tests' field checks.
    TestCallView* Open()
    {
        view = new TestCallView(model);
        ShowScreen(view);
        return view;
    }
    // The call state changes and the model says so.
    void CallState(int state)
    {
        // The state is written before the notice because the view reads info when it handles
        // CallStatus; the other order would show the previous state.
        info[BTQ_CALLSTATE] = state;
        ModelNotice(static_cast<int>(devices::BtReport::CallStatus));
    }
    // Declaring Tap(POINT) here hides the base Tap(x, y) by name, so the base is called
    // explicitly.
    void Tap(POINT p) { BluetoothScreenTest::Tap(p.x, p.y); }
    std::u16string State() { return Text(view, BTCV_STATE); }

    TestCallView* view = nullptr;
};

// The hour is on a 12-hour clock: 0 gives AM 12, 13 gives PM 01, 12 gives PM 12, and 11 stays AM
// 11. Month, day and hour are zero-padded to two digits.
TEST(BtClockTextTest, HourOneToTwelveWithAmOrPmAndTheWeekday)
{
    const struct {
        SYSTEMTIME time;
        const char16_t* text;
    } cases[] = {
        {{2027, 1, 0, 3, 0, 30, 0, 0}, u"01월 03일 (일) AM 12:30"},
        {{2027, 1, 0, 3, 13, 5, 0, 0}, u"01월 03일 (일) PM 01:05"},
        {{2027, 12, 6, 25, 12, 0, 0, 0}, u"12월 25일 (토) PM 12:00"},
        {{2027, 7, 3, 14, 11, 59, 0, 0}, u"07월 14일 (수) AM 11:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(c.text), std::u16string(BtClockText(c.time).Text())) << c.time.wHour;
}

TEST_F(BtCallViewTest, IdleTheLineShowsTheClockAtEachMinute)
{
    Open();
    // Runs the view's first timer so the clock line has been read once, at 00:30:15.
    Tick(CBluetoothCallView::kFirstTickMs);
    EXPECT_EQ(u"01월 03일 (일) AM 12:30", State());
    view->now.wMinute = 31;
    view->now.wSecond = 0;
    // The line changes at the minute boundary counted from the time read at the first tick, 60 −
    // 15 = 45 s later, and not when now changes. So 44 s of ticks still shows 12:30.
    Tick(44000);
    EXPECT_EQ(u"01월 03일 (일) AM 12:30", State());
    Tick(1000); // the minute's boundary: 45 s after 00:30:15
    EXPECT_EQ(u"01월 03일 (일) AM 12:31", State());
}

// The shown number counts as a contact only on a whole match. 010-1234-5678 and 010-9876 are
// named, while the shorter 010-1234 and the longer 010-9876-5555 are not, so neither a prefix nor
// an extension matches.
TEST_F(BtCallViewTest, TheCallerIsTheContactWithTheWholeNumber)
{
    const struct {
        const char16_t* number;
        bool named;
    } cases[] = {{u"010-1234-5678", true}, {u"010-1234", false}, {u"010-9876-5555", false}, {u"010-9876", true}};
    Open();
    for (const auto& c : cases) {
        view->ShowNumber(IxString(c.number));
        EXPECT_EQ(c.named, Shown(view, BTCV_NAME)) << std::string(c.number, c.number + 3);
        EXPECT_EQ(!c.named, Shown(view, BTCV_NUMBER));
        // With a name the number moves to the small field; without one it stays in the large
        // field, and the name field is hidden.
        EXPECT_EQ(std::u16string(c.number), Text(view, c.named ? BTCV_NUMBERSMALL : BTCV_NUMBER));
    }
}

TEST_F(BtCallViewTest, AnIncomingCallIsAnsweredThenEnded)
{
    Open();
    NewestCall(u"010-1234-5678");
    CallState(CALLSTATE_RINGING);
    EXPECT_EQ(u"전화가 왔습니다.", State());
    EXPECT_EQ(u"김철수", Text(view, BTCV_NAME));
    EXPECT_TRUE(Shown(view, BTCV_ANSWER));
    Tap(kLeftButton);
    EXPECT_EQ((Log{"op 94"}), Sent());
    // Stamps the call start with the current tick count before TALKING, so the time counts from
    // here. 3907000 ms is 3907 s, which is 1 h 5 min 7 s, shown as 01:05:07.
    info[BTQ_CALLSTART] = static_cast<int>(GetTickCount());
    CallState(CALLSTATE_TALKING);
    EXPECT_FALSE(Shown(view, BTCV_ANSWER));
    Tick(3907000);
    EXPECT_EQ(u"통화중입니다 01:05:07", State());
    Tap(kRightButton);
    EXPECT_EQ((Log{"op 96"}), Sent());
    // Once the call ends, the call button comes back and the end button is hidden.
    CallState(CALLSTATE_NONE);
    EXPECT_TRUE(Shown(view, BTCV_CALL));
    EXPECT_FALSE(Shown(view, BTCV_END));
}

TEST_F(BtCallViewTest, TheButtonsSendTheCommandOfTheState)
{
    const struct {
        int state;
        POINT button;
        Log sent;
    } cases[] = {
        {CALLSTATE_RINGING, kRightButton, {"op 95"}},
        {CALLSTATE_DIALLING, kRightButton, {"op 96"}},
        {CALLSTATE_TALKING, kMiddleButton, {"op 97"}},
    };
    Open();
    for (const auto& c : cases) {
        CallState(c.state);
        // Reading Sent() here discards what the state change itself sent, so the check sees only
        // the tap's command. The same step recurs in the later cases.
        Sent();
        Tap(c.button);
        EXPECT_EQ(c.sent, Sent()) << c.state;
    }
}

TEST_F(BtCallViewTest, TheCallButtonDialsTheLastNumber)
{
    NewestCall(u"02-555-0100");
    Open();
    Tap(kLeftButton);
    // With no call, the left button dials the newest call's number and shows the contact found for
    // it.
    EXPECT_EQ((Log{"play 02-555-0100", "op 99"}), Sent());
    EXPECT_EQ(u"김철수", Text(view, BTCV_NAME));
}

TEST_F(BtCallViewTest, TheCallKeyAnswersSwitchesTheVoiceOrDials)
{
    const struct {
        int state;
        Log sent;
    } cases[] = {{CALLSTATE_RINGING, {"op 94"}},
                 {CALLSTATE_TALKING, {"op 97"}},
                 {CALLSTATE_DIALLING, {}},
                 {CALLSTATE_NONE, {"play 031-1", "op 99"}}};
    NewestCall(u"031-1");
    Open();
    for (const auto& c : cases) {
        CallState(c.state);
        Sent();
        // One press is a hold start followed by a short end. The cases show that while dialling
        // nothing is sent, and with no call the key redials the newest call.
        Key(FID_EXT_PHONEOFFHELD, AEV_HOLDSTART);
        Key(FID_EXT_PHONEOFFHELD, AEV_SHORTEND);
        EXPECT_EQ(c.sent, Sent()) << c.state;
    }
}

TEST_F(BtCallViewTest, WithTheHeadsetProfileEveryCallButtonIsTheHeadsetButton)
{
    // With the headset flag set, the left button while ringing and the right button while talking
    // both send the same single command.
    info[BTV_HEADSET] = 1;
    Open();
    CallState(CALLSTATE_RINGING);
    Sent();
    Tap(kLeftButton);
    EXPECT_EQ((Log{"op 81"}), Sent());
    CallState(CALLSTATE_TALKING);
    Sent();
    Tap(kRightButton);
    EXPECT_EQ((Log{"op 81"}), Sent());
}

TEST_F(BtCallViewTest, TheVolumeIsSentEveryTwoHundredMsUntilThePhoneHasIt)
{
    info[BTV_CALLVOLUME] = 14;
    Open();
    EXPECT_EQ(u"14", Text(view, BTCV_VOLUME));
    // Two taps up from 14 show only 15, so 15 is the top. Nothing is sent on the tap itself.
    Tap(kVolumeUp);
    Tap(kVolumeUp);
    EXPECT_EQ(u"15", Text(view, BTCV_VOLUME));
    EXPECT_TRUE(Sent().empty());
    // Each kVolumeMs tick resends the volume while the phone's reported value differs from the
    // shown one. Once info reports 15, the ticks send nothing.
    Tick(CBluetoothCallView::kVolumeMs);
    Tick(CBluetoothCallView::kVolumeMs);
    EXPECT_EQ((Log{"op 103:65551", "op 103:65551"}), Sent());
    info[BTV_CALLVOLUME] = 15;
    Tick(CBluetoothCallView::kVolumeMs);
    Tick(CBluetoothCallView::kVolumeMs);
    EXPECT_TRUE(Sent().empty());
    info[BTV_CALLVOLUME] = 0;
    // Reopened with a reported volume of 0, a tap down still shows 0, so 0 is the floor.
    frame->PopLayer(kScreenId);
    Pump();
    Open();
    Tap(kVolumeDown);
    EXPECT_EQ(u"0", Text(view, BTCV_VOLUME));
}

TEST_F(BtCallViewTest, AnEndedCallOpensTheMusicWhenItIsToResume)
{
    // Counts the music-page action. Ending a talking call while the resume flag is set raises it
    // exactly once.
    frametest::ActionListener music(BTB_MUSICPAGE);
    Open();
    CallState(CALLSTATE_TALKING);
    info[BTV_RESUMEMUSIC] = 1;
    CallState(CALLSTATE_NONE);
    EXPECT_EQ(1u, music.heard.size());
}

TEST_F(BtCallViewTest, Screenshots)
{
    info[BTV_CALLVOLUME] = 7;
    Open();
    Tick(CBluetoothCallView::kFirstTickMs);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Idle"));
    NewestCall(u"010-1234-5678");
    CallState(CALLSTATE_RINGING);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Ringing"));
    info[BTQ_CALLSTART] = static_cast<int>(GetTickCount());
    CallState(CALLSTATE_TALKING);
    // 65 s of ticks fixes the talking time in the picture, so the reference stays stable.
    Tick(65000);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Talking"));
}

} // namespace
