// The music page on a frame window with the manual clock: the stream's
// state texts, the transport buttons as model commands only with the audio
// profile, the audio connected once on entry with its message until the
// stream reports, play asked 5 s after entry when the music is to resume
// unless the stream plays first, the track keys pressing their button and
// sending one command, the volume resent until the phone has it; an exact
// screenshot while the music plays.
#include "Source/screens/bluetooth/BluetoothMusicView.h"

#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using btscreentest::BluetoothScreenTest;
using Log = std::vector<std::string>;

// Only Now is overridden, so the view reads one fixed time on every run. The rest of the view is
// left as it is.
class TestMusicView : public CBluetoothMusicView {
public:
    using CBluetoothMusicView::CBluetoothMusicView;

protected:
    // The braces fill SYSTEMTIME in its declared order: year, month, day of week, day, hour,
    // minute, second, milliseconds.
    void Now(SYSTEMTIME* out) const override { *out = SYSTEMTIME{2027, 1, 0, 3, 13, 5, 0, 0}; }
};

// The buttons' centres on the screen.
constexpr POINT kPrevious{93 + 57, 286 + 31};
// Each centre is a button's left and top plus half of its size. The four transport buttons share
// one row, with their lefts 120 apart.
constexpr POINT kPlayPause{213 + 57, 286 + 31};
constexpr POINT kStop{333 + 57, 286 + 31};
constexpr POINT kNext{453 + 57, 286 + 31};
constexpr POINT kMusicVolumeUp{371 + 44, 398 + 29};

// Every test starts with the audio profile and stream state 1. StateText shows state 1 as the
// stopped text. A test that needs another start sets info before Open.
class BtMusicViewTest : public BluetoothScreenTest {
protected:
    void SetUp() override
    {
        BluetoothScreenTest::SetUp();
        info[BTV_SUMMARY] = BTSUM_AUDIO;
        info[BTV_AUDIOSTREAM] = 1;
    }
    void TearDown() override
    {
        // The base TearDown only pops the screen and the two in-call messages. This loop pops the
        // connecting-audio message as many times as it was pushed.
        while (frame->IsLayerShown(BTL_CONNECTINGAUDIO))
            frame->PopLayer(BTL_CONNECTINGAUDIO);
        BluetoothScreenTest::TearDown();
    }
    // With keepSent true, the log written while the screen was shown is kept. A test can then
    // check what the view sends on entry, as the op 112 case does.
    TestMusicView* Open(bool keepSent = false)
    {
        view = new TestMusicView(model);
        ShowScreen(view, keepSent);
        return view;
    }
    // The model's notice tells the view about the new state, and the view reads BTV_AUDIOSTREAM
    // again.
    void Stream(int state)
    {
        info[BTV_AUDIOSTREAM] = state;
        ModelNotice(static_cast<int>(devices::BtReport::A2dpChanged));
    }
    // Declaring Tap here hides the base class's Tap(int, int), so this overload calls it by its
    // qualified name.
    void Tap(POINT p) { BluetoothScreenTest::Tap(p.x, p.y); }

    TestMusicView* view = nullptr;
};

// States -1 and 0 share the not-connected text, 1 is stopped and 2 is playing. Anything else, here
// 3 and -2, gets null.
TEST(BtMusicStateTest, EachStreamStateHasItsText)
{
    const struct {
        int summary;
        const char16_t* text;
    } cases[] = {{-1, u"블루투스 뮤직과 연결되지 않았습니다."},
                 {0, u"블루투스 뮤직과 연결되지 않았습니다."},
                 {1, u"블루투스 뮤직 정지 중 입니다."},
                 {2, u"블루투스 뮤직 동작 중 입니다."},
                 {3, nullptr},
                 {-2, nullptr}};
    for (const auto& c : cases) {
        LPCWSTR text = CBluetoothMusicView::StateText(c.summary);
        // Null-ness is compared first, so a u16string is never built from a null pointer.
        EXPECT_EQ(c.text == nullptr, text == nullptr) << c.summary;
        if (c.text && text) {
            EXPECT_EQ(std::u16string(c.text), std::u16string(text));
        }
    }
}

// The play/pause button sends op 69 when BTV_PLAYING is 0 and op 70 when it is 1. A phonebook
// summary still lets next through, but a handsfree summary sends nothing. One page serves all the
// cases, because Sent empties the log after each one.
TEST_F(BtMusicViewTest, TheButtonsSendTheirCommandsWithTheAudioProfile)
{
    const struct {
        int summary;
        int playing;
        POINT button;
        Log sent;
    } cases[] = {
        {BTSUM_AUDIO, 0, kPlayPause, {"op 69"}}, {BTSUM_AUDIO, 1, kPlayPause, {"op 70"}},
        {BTSUM_AUDIO, 1, kPrevious, {"op 73"}},  {BTSUM_PHONEBOOK, 1, kNext, {"op 72"}},
        {BTSUM_AUDIO, 1, kStop, {"op 71"}},      {BTSUM_HANDSFREE, 0, kPlayPause, {}},
    };
    Open();
    for (const auto& c : cases) {
        info[BTV_SUMMARY] = c.summary;
        info[BTV_PLAYING] = c.playing;
        Tap(c.button);
        EXPECT_EQ(c.sent, Sent()) << c.summary << " " << c.button.x;
    }
}

// The stopped text at entry comes from the stream state 1 that SetUp sets.
TEST_F(BtMusicViewTest, TheStreamsStateChangesShowTheirTexts)
{
    Open();
    EXPECT_EQ(u"블루투스 뮤직 정지 중 입니다.", Text(view, BTMV_STATE));
    Stream(2);
    EXPECT_EQ(u"블루투스 뮤직 동작 중 입니다.", Text(view, BTMV_STATE));
    Stream(0);
    EXPECT_EQ(u"블루투스 뮤직과 연결되지 않았습니다.", Text(view, BTMV_STATE));
}

// Stream state 0 and a handsfree summary make entry send op 112 and show the connecting message.
// Once the stream reports 1, the message goes and nothing more is sent.
TEST_F(BtMusicViewTest, APhoneForCallsOnlyIsAskedOnceForItsAudio)
{
    info[BTV_SUMMARY] = BTSUM_HANDSFREE;
    info[BTV_AUDIOSTREAM] = 0;
    Open(true);
    EXPECT_EQ((Log{"op 112"}), Sent());
    EXPECT_TRUE(frame->IsLayerShown(BTL_CONNECTINGAUDIO));
    Stream(1);
    Settle();
    EXPECT_FALSE(frame->IsLayerShown(BTL_CONNECTINGAUDIO));
    EXPECT_TRUE(Sent().empty());
}

// With BTV_RESUMEMUSIC at 1, 100 ms before kResumeMs nothing has been sent. Exactly at kResumeMs,
// op 69 goes out.
TEST_F(BtMusicViewTest, MusicStoppedByACallPlaysAgainFiveSecondsLater)
{
    info[BTV_RESUMEMUSIC] = 1;
    Open();
    Tick(CBluetoothMusicView::kResumeMs - 100);
    EXPECT_TRUE(Sent().empty());
    Tick(100);
    EXPECT_EQ((Log{"op 69"}), Sent());
    // Unless the stream plays first.
    frame->PopLayer(kScreenId);
    // The first page is pumped away before a second one opens, and BTV_RESUMEMUSIC is still 1 for
    // it. Stream(2) arrives before its delay runs out, so no op 69 follows.
    Pump();
    Open();
    Stream(2);
    Tick(CBluetoothMusicView::kResumeMs);
    EXPECT_TRUE(Sent().empty());
}

// Hold start only shows the next button pressed. Over the long press and long release it is
// released again, and one op 72 is sent in all.
TEST_F(BtMusicViewTest, ATrackKeyPressesItsButtonAndSendsOneCommand)
{
    Open();
    Key(FID_EXT_SEEKUPHELD, AEV_HOLDSTART);
    EXPECT_TRUE(ChildHasFlags(view, BTMV_NEXT, IXF_PRESSED));
    Key(FID_EXT_SEEKUPHELD, AEV_LONGPRESS);
    Key(FID_EXT_SEEKUPHELD, AEV_LONGRELEASE);
    EXPECT_FALSE(ChildHasFlags(view, BTMV_NEXT, IXF_PRESSED));
    EXPECT_EQ((Log{"op 72"}), Sent());
}

// At volume 15 the up button leaves the shown volume at 15 and sends nothing. From 9 it sends on
// each kVolumeMs interval while BTV_MUSICVOLUME still reads 9.
TEST_F(BtMusicViewTest, TheVolumeIsResentUntilThePhoneHasIt)
{
    info[BTV_MUSICVOLUME] = 15;
    Open();
    Tap(kMusicVolumeUp);
    EXPECT_EQ(u"15", Text(view, BTMV_VOLUME));
    Tick(CBluetoothMusicView::kVolumeMs);
    EXPECT_TRUE(Sent().empty());
    info[BTV_MUSICVOLUME] = 9;
    Tap(kMusicVolumeUp);
    Tick(CBluetoothMusicView::kVolumeMs);
    Tick(CBluetoothMusicView::kVolumeMs);
    // The phone's volume is never moved off 9, so the same operation with the same value is logged
    // at both intervals.
    EXPECT_EQ((Log{"op 103:131087", "op 103:131087"}), Sent());
}

TEST_F(BtMusicViewTest, Screenshot)
{
    info[BTV_MUSICVOLUME] = 9;
    info[BTV_AUDIOSTREAM] = 2;
    Open();
    // The manual clock is moved on by kFirstTickMs, so the page is captured after that interval
    // rather than straight after entry.
    Tick(CBluetoothMusicView::kFirstTickMs);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Playing"));
}

} // namespace
