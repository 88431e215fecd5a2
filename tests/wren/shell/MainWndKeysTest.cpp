// The main window's keys as the board sends them: every row of the micom's
// key table (down and up), every row of the remote's (press, repeat,
// release), the conditions that hold keys back, and every voice command,
// each turned into the kernel actions it stands for.
//
// Actions read "id kind value"; "hook ..." was handed to the kernel
// application object at once; "button id press" is the on-screen button a
// key shows.
#include "Source/base/ShellIds.h"
#include "Source/base/ShellQuery.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/KeyTranslators.h"
#include "Source/shell/ViewCenter.h"
#include "platform/base/Debug.h"
#include "tests/wren/shell/MainWndFixture.h"

namespace {

using namespace mainwndtest;

// Each id comes from registering a name, so it equals the id the window gets for the same name.
// The keys are sent under these three ids.
const UINT kMicomMessage = RegisterWindowMessageW(kMicomMessageName);
const UINT kRemoteMessage = RegisterWindowMessageW(kRemoteMessageName);
const UINT kVoiceMessage = RegisterWindowMessageW(kVoiceMessageName);

// U0 and U1 differ only in their value, 0 or 1. In the micom table a key going down mostly logs U1
// and going up logs U0. The remote table mostly logs U0, with U1 for a few keys: 41, 57, 73, 137,
// 217 and 249.
const std::string U0 = "10256 4096 0"; // user activity
const std::string U1 = "10256 4096 1";
const std::string KP = "13601 4096 0"; // a key went down

// Press and Release build the "id kind value" entry a held key gives, with kind 4096 for down and
// 4097 for up. For example, Press(455) gives "455 4096 0" and Release(455) gives "455 4097 0".
std::string Press(int id)
{
    return std::to_string(id) + " 4096 0";
}
std::string Release(int id)
{
    return std::to_string(id) + " 4097 0";
}
// Button(BTN_NEXT, true) gives "button <BTN_NEXT> 1" as the key goes down, and false gives " 0" as
// it comes up.
std::string Button(int id, bool press)
{
    return "button " + std::to_string(id) + (press ? " 1" : " 0");
}

// The view center's state that decides which keys pass, set by each test.
class FakeShell : public IxShellQuery {
public:
    // Only the four fields below vary between tests. Every other query answers with a fixed
    // nothing: FID_NONE, 0, FALSE or an empty span, and the two gate calls do nothing.
    ViewId LastView(BOOL) override { return FID_NONE; }
    ViewId LastSourceView(BOOL) override { return FID_NONE; }
    int NaviState() override { return navi; }
    BOOL ColorKeyCoverUp() override { return coverUp; }
    BOOL PoweredOff() override { return poweredOff; }
    BOOL CameraUp() override { return cameraUp; }
    BOOL AvOff() override { return FALSE; }
    int DeviceState(int) override { return 0; }
    int AliasState(int) override { return 0; }
    void LowerSecondGate() override {}
    void RaiseOutputGate() override {}
    std::span<const CScreenTable> ScreenTables() override { return {}; }

    // navi, when nonzero, stands for the navigation program starting, and the voice key then does
    // nothing. coverUp holds keys back and makes them log "431 4096 0" instead. poweredOff drops
    // most keys, and cameraUp lets a camera screen take some keys first.
    int navi = 0;
    BOOL coverUp = FALSE;
    BOOL poweredOff = FALSE;
    BOOL cameraUp = FALSE;
};

class MainWndKeys : public MainWndFixture {
protected:
    // The window is opened ready before this test's FakeShell is handed to it, so every key sent
    // by a test body is judged against these fields.
    void SetUp() override
    {
        MainWndFixture::SetUp();
        OpenReady();
        SetShellQuery(&shell);
    }
    // The query is cleared before the fixture's own tear-down, so nothing run there reaches this
    // fixture's FakeShell member.
    void TearDown() override
    {
        SetShellQuery(nullptr);
        MainWndFixture::TearDown();
    }
    // The micom packs the key into the high 16 bits of lParam and the state into the low bits. For
    // example, key 18 becomes 18 << 16 = 0x120000, joined with the state's value. The result is
    // whatever Take() collects after the send, in order.
    Log MicomKey(DWORD key, MicomKeyState state)
    {
        Send(kMicomMessage, static_cast<WPARAM>(MicomNotice::Key),
             static_cast<LPARAM>(key << 16 | static_cast<DWORD>(state)));
        return Take();
    }
    // Unlike the micom, the remote carries the state in wParam and the key in lParam.
    Log RemoteKey(DWORD key, RemoteKeyState state)
    {
        Send(kRemoteMessage, static_cast<WPARAM>(state), static_cast<LPARAM>(key));
        return Take();
    }

    FakeShell shell;
};

// Each row sends its key down and then up. Both logs must match entry for entry and in order. Keys
// 17/124 and 18/123 give the same volume actions, and key 22 is the only one whose down begins
// with U0.
TEST_F(MainWndKeys, EveryMicomKeyTurnsIntoItsActions)
{
    struct Case {
        DWORD key;
        Log down;
        Log up;
    } cases[] = {
        {16, {U1, KP, KP, Press(455)}, {U0, Release(455)}},
        {17, {U1, Press(482), Button(BTN_VOLDOWN, true)}, {U0, Release(482), Button(BTN_VOLDOWN, false)}},
        {18, {U1, Press(480), Button(BTN_VOLUP, true)}, {U0, Release(480), Button(BTN_VOLUP, false)}},
        // No voice program window and no card: the voice program cannot start.
        {23, {"10085 4096 0", U1, KP}, {U0}},
        {26, {U1, KP, Press(KEY_TILT)}, {U0, Release(KEY_TILT)}},
        {29, {U1, KP}, {U0}}, // its steps are 0x32 and 0x33, logged only
        {119, {U1, KP, Press(KEY_SEEKUP), Button(BTN_NEXT, true)}, {U0, Release(KEY_SEEKUP), Button(BTN_NEXT, false)}},
        {120,
         {U1, KP, Press(KEY_SEEKDOWN), Button(BTN_PREV, true)},
         {U0, Release(KEY_SEEKDOWN), Button(BTN_PREV, false)}},
        {121, {U1, KP, Press(KEY_STEERINGMODE)}, {U0, Release(KEY_STEERINGMODE)}},
        {122, {U1, KP, Press(KEY_STEERINGMUTE)}, {U0, Release(KEY_STEERINGMUTE)}},
        {123, {U1, Press(480), Button(BTN_VOLUP, true)}, {U0, Release(480), Button(BTN_VOLUP, false)}},
        {124, {U1, Press(482), Button(BTN_VOLDOWN, true)}, {U0, Release(482), Button(BTN_VOLDOWN, false)}},
        {125, {U1, KP, KP, Press(KEY_POWER)}, {U0, Release(KEY_POWER)}},
        {126, {"10085 4096 0", U1, KP}, {U0}},
        {127, {"10104 4096 0", U1, KP}, {U0}},
        {128, {U1, KP, Press(KEY_PHONEOFF)}, {U0, Release(KEY_PHONEOFF)}},
        {50, {U1, KP}, {U0}}, // not a key of the table
        // The AV/NAVI key: the alive hook, then the key; its release lets
        // the kernel's hold of it go.
        {22, {U0, KP, Press(461), "hook 10092 4096 0"}, {U0, Release(461)}},
    };
    // SCOPED_TRACE tags any failure with the key number, because all rows run against one window
    // in turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(MicomKey(c.key, MicomKeyState::Down), c.down);
        EXPECT_EQ(MicomKey(c.key, MicomKeyState::Up), c.up);
    }
}

// DebugCapture gathers the debug output written while it lives, so the four sends below must each
// have left their line. Key 119 appears in hex, as 0x77.
TEST_F(MainWndKeys, TheEncoderAndSteeringKeysLogTheirSteps)
{
    platform::DebugCapture debug;
    MicomKey(29, MicomKeyState::EncoderUp);
    MicomKey(29, MicomKeyState::EncoderDown);
    MicomKey(119, MicomKeyState::Down);
    MicomKey(18, MicomKeyState::Down);
    EXPECT_TRUE(debug.Contains("SHELL: NEC_MSG_HK_RIGHT_ENC UP\r\n"));
    EXPECT_TRUE(debug.Contains("SHELL: NEC_MSG_HK_RIGHT_ENC DOWN\r\n"));
    EXPECT_TRUE(debug.Contains("SHELL: SKey down 0x77\r\n"));
    EXPECT_TRUE(debug.Contains("NEC_MSG_HK_VOL_UP = NEC_D0_KEYDOWN\r\n"));
}

// The sections below run in order on one window. Each one resets the flag it set and releases the
// keys it held, so the next section starts clean.
TEST_F(MainWndKeys, MicomKeysWaitForTheShellAndGiveWayToPowerOffBlockingAndCameras)
{
    // Until the unit reports InitComplete, a key gives no action at all, not even user activity.
    CUnitStateWriter::Set(UnitState::InitComplete, 0);
    EXPECT_EQ(MicomKey(18, MicomKeyState::Down), Log{});
    CUnitStateWriter::Set(UnitState::InitComplete, 1);

    // While powered off, the volume key is dropped, but keys 16 and 125 still act. Key 16 is left
    // held, so pressing 125 logs Release(455) before Press(KEY_POWER): the held key is let go
    // first.
    shell.poweredOff = 1;
    EXPECT_EQ(MicomKey(18, MicomKeyState::Down), Log{});
    EXPECT_EQ(MicomKey(16, MicomKeyState::Down), (Log{U1, KP, KP, Press(455)}));
    EXPECT_EQ(MicomKey(125, MicomKeyState::Down), (Log{U1, KP, KP, Release(455), Press(KEY_POWER)}));
    shell.poweredOff = 0;
    // The power key is released so it is not still held in the next section.
    MicomKey(125, MicomKeyState::Up);

    // With the colour-key cover up, the volume key logs "431 4096 0" both going down and coming
    // up, in place of its press, release and button.
    shell.coverUp = 1;
    EXPECT_EQ(MicomKey(18, MicomKeyState::Down), (Log{U1, "431 4096 0"}));
    EXPECT_EQ(MicomKey(18, MicomKeyState::Up), (Log{U0, "431 4096 0"}));
    shell.cameraUp = 1;
    // The camera is asked first for these keys, the block first for the tilt.
    EXPECT_EQ(MicomKey(23, MicomKeyState::Down), (Log{U1, KP}));
    EXPECT_EQ(MicomKey(128, MicomKeyState::Down), (Log{U1, KP}));
    EXPECT_EQ(MicomKey(26, MicomKeyState::Down), (Log{U1, KP, "431 4096 0"}));
    shell.coverUp = 0;
    EXPECT_EQ(MicomKey(26, MicomKeyState::Down), (Log{U1, KP}));
    shell.cameraUp = 0;

    // Voice recognition is cancelled by any other key going down.
    CUnitStateWriter::Set(UnitState::VoiceActive, 1);
    // The voice cancel "10081 4096 0" comes first, ahead of the key's own user activity and press.
    EXPECT_EQ(MicomKey(17, MicomKeyState::Down), (Log{"10081 4096 0", U1, Press(482), Button(BTN_VOLDOWN, true)}));
    CUnitStateWriter::Set(UnitState::VoiceActive, 0);
    // The key is released only after VoiceActive is cleared, so the up does not log another cancel
    // and volume-down is not left held.
    MicomKey(17, MicomKeyState::Up);

    // While the navigation program starts the voice key does nothing.
    shell.navi = 1;
    // With navi set, key 23 logs only user activity and the key-down entry.
    EXPECT_EQ(MicomKey(23, MicomKeyState::Down), (Log{U1, KP}));
}

TEST_F(MainWndKeys, TheVoiceKeyStartsAndStopsRecognitionOnceTheProgramIsReady)
{
    // A window of the voice program.
    WNDCLASSW wc{};
    // The class only gives the window a procedure. Its presence under kVoiceWindowTitle is what
    // changes key 23's result: without it the table logs "10085 4096 0", and with it key 23 logs
    // "10464 4096 0".
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"VoiceControllerTest";
    RegisterClassW(&wc);
    HWND voice = CreateWindowExW(0, u"VoiceControllerTest", kVoiceWindowTitle, 0, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(MicomKey(23, MicomKeyState::Down), (Log{U1, KP, "10464 4096 0"}));
    CUnitStateWriter::Set(UnitState::VoiceReady, 1);
    // Once VoiceReady is set, key 126 hands the kernel application "10081 4096 1" at once. Once
    // VoiceActive is also set, key 23 hands "10081 4096 0".
    EXPECT_EQ(MicomKey(126, MicomKeyState::Down), (Log{U1, KP, "hook 10081 4096 1"}));
    CUnitStateWriter::Set(UnitState::VoiceActive, 1);
    EXPECT_EQ(MicomKey(23, MicomKeyState::Down), (Log{U1, KP, "hook 10081 4096 0"}));
    // The window is destroyed and its class unregistered, so later tests find no voice window and
    // can register the class name again.
    DestroyWindow(voice);
    UnregisterClassW(u"VoiceControllerTest", nullptr);
}

// Each row sends Down, then Repeat, then Up. Most remote keys log KP before user activity, the
// reverse of the micom's order. Keys 5, 37, 121 and 197 act once on press and give nothing on
// repeat or release. Only keys 89, 153 and 201 give U0 on repeat.
TEST_F(MainWndKeys, EveryRemoteKeyTurnsIntoItsActionsOnPressRepeatAndRelease)
{
    struct Case {
        DWORD key;
        Log press;
        Log repeat;
        Log release;
    } cases[] = {
        {1,
         {KP, U0, Press(KEY_REMOTE_DISPLAY), Button(BTN_DISPLAY, true)},
         {},
         {Release(KEY_REMOTE_DISPLAY), Button(BTN_DISPLAY, false)}},
        {5, {"10153 4096 0", KP, U0}, {}, {}},
        {9,
         {KP, U0, Press(KEY_REMOTE_PLAYPAUSE), Button(BTN_PLAYPAUSE, true)},
         {},
         {Release(KEY_REMOTE_PLAYPAUSE), Button(BTN_PLAYPAUSE, false)}},
        {25,
         {KP, U0, Press(KEY_REMOTE_ANGLE), Button(BTN_ANGLE, true)},
         {},
         {Release(KEY_REMOTE_ANGLE), Button(BTN_ANGLE, false)}},
        {33,
         {KP, U0, Press(KEY_REMOTE_RANDOM), Button(BTN_RANDOM, true)},
         {},
         {Release(KEY_REMOTE_RANDOM), Button(BTN_RANDOM, false)}},
        {37, {"10151 4096 0", KP, U0}, {}, {}},
        {41, {KP, U1, Press(KEY_REMOTE_UPDOWN)}, {}, {Release(KEY_REMOTE_UPDOWN)}},
        {49,
         {KP, U0, Press(KEY_REMOTE_JOGDOWN), Button(BTN_JOGDOWN, true)},
         {},
         {Release(KEY_REMOTE_JOGDOWN), Button(BTN_JOGDOWN, false)}},
        {57, {KP, U1, Press(KEY_POWER)}, {}, {Release(KEY_POWER)}},
        {65,
         {KP, U0, Press(KEY_REMOTE_ZOOM), Button(BTN_ZOOM, true)},
         {},
         {Release(KEY_REMOTE_ZOOM), Button(BTN_ZOOM, false)}},
        {69,
         {KP, U0, Press(KEY_REMOTE_REPEAT), Button(BTN_REPEAT, true)},
         {},
         {Release(KEY_REMOTE_REPEAT), Button(BTN_REPEAT, false)}},
        {73, {U1, Press(482), Button(BTN_VOLDOWN, true)}, {}, {Release(482), Button(BTN_VOLDOWN, false)}},
        // A repeat acts as a press: user activity; the kernel holds the key.
        {89,
         {KP, U0, Press(KEY_REMOTE_LEFTDOWN), Button(BTN_LEFTDOWN, true)},
         {U0},
         {Release(KEY_REMOTE_LEFTDOWN), Button(BTN_LEFTDOWN, false)}},
        {97,
         {KP, U0, Press(KEY_REMOTE_ABREPEAT), Button(BTN_ABREPEAT, true)},
         {},
         {Release(KEY_REMOTE_ABREPEAT), Button(BTN_ABREPEAT, false)}},
        {105,
         {KP, U0, Press(KEY_REMOTE_RIGHTDOWN), Button(BTN_PREV, true)},
         {},
         {Release(KEY_REMOTE_RIGHTDOWN), Button(BTN_PREV, false)}},
        {113,
         {KP, U0, Press(KEY_REMOTE_JOGRIGHT), Button(BTN_JOGRIGHT, true)},
         {},
         {Release(KEY_REMOTE_JOGRIGHT), Button(BTN_JOGRIGHT, false)}},
        {121, {"461 4096 0", KP, U0}, {}, {}},
        {129,
         {KP, U0, Press(KEY_REMOTE_SEARCH), Button(BTN_SEARCH, true)},
         {},
         {Release(KEY_REMOTE_SEARCH), Button(BTN_SEARCH, false)}},
        {137, {U1, Press(480), Button(BTN_VOLUP, true)}, {}, {Release(480), Button(BTN_VOLUP, false)}},
        {145,
         {KP, U0, Press(KEY_REMOTE_JOGLEFT), Button(BTN_JOGLEFT, true)},
         {},
         {Release(KEY_REMOTE_JOGLEFT), Button(BTN_JOGLEFT, false)}},
        {153,
         {KP, U0, Press(KEY_REMOTE_LEFTUP), Button(BTN_LEFTUP, true)},
         {U0},
         {Release(KEY_REMOTE_LEFTUP), Button(BTN_LEFTUP, false)}},
        {161,
         {KP, U0, Press(KEY_REMOTE_MENU), Button(BTN_MENU, true)},
         {},
         {Release(KEY_REMOTE_MENU), Button(BTN_MENU, false)}},
        {169,
         {KP, U0, Press(KEY_REMOTE_RIGHTUP), Button(BTN_NEXT, true)},
         {},
         {Release(KEY_REMOTE_RIGHTUP), Button(BTN_NEXT, false)}},
        {185,
         {KP, U0, Press(KEY_REMOTE_NAVI), Button(BTN_NAVI, true)},
         {},
         {Release(KEY_REMOTE_NAVI), Button(BTN_NAVI, false)}},
        {193,
         {KP, U0, Press(KEY_REMOTE_JOGCENTER), Button(BTN_JOGCENTER, true)},
         {},
         {Release(KEY_REMOTE_JOGCENTER), Button(BTN_JOGCENTER, false)}},
        {197, {KP, U0, "10427 4096 0"}, {}, {}},
        {201,
         {KP, U0, Press(KEY_REMOTE_AUDIO), Button(BTN_AUDIO, true)},
         {U0},
         {Release(KEY_REMOTE_AUDIO), Button(BTN_AUDIO, false)}},
        {209,
         {KP, U0, Press(KEY_REMOTE_JOGUP), Button(BTN_JOGUP, true)},
         {},
         {Release(KEY_REMOTE_JOGUP), Button(BTN_JOGUP, false)}},
        {217, {KP, U1, Press(KEY_REMOTE_MODE)}, {}, {Release(KEY_REMOTE_MODE)}},
        {225,
         {KP, U0, Press(KEY_REMOTE_TITLE), Button(BTN_TITLE, true)},
         {},
         {Release(KEY_REMOTE_TITLE), Button(BTN_TITLE, false)}},
        {233,
         {KP, U0, Press(KEY_REMOTE_SUBTITLE), Button(BTN_SUBTITLE, true)},
         {},
         {Release(KEY_REMOTE_SUBTITLE), Button(BTN_SUBTITLE, false)}},
        {249, {KP, U1, Press(KEY_STEERINGMUTE)}, {}, {Release(KEY_STEERINGMUTE)}},
        {2, {KP}, {}, {}}, // not a key of the table
    };
    // All three sends run for every row, so a key pressed in one row is always released before the
    // next row starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RemoteKey(c.key, RemoteKeyState::Down), c.press);
        EXPECT_EQ(RemoteKey(c.key, RemoteKeyState::Repeat), c.repeat);
        EXPECT_EQ(RemoteKey(c.key, RemoteKeyState::Up), c.release);
    }
}

// The sections run in order; each one clears the flag it set.
TEST_F(MainWndKeys, RemoteKeysWaitForTheShellAndGiveWayToPowerOffBlockingAndVoice)
{
    CUnitStateWriter::Set(UnitState::InitComplete, 0);
    EXPECT_EQ(RemoteKey(1, RemoteKeyState::Down), Log{});
    CUnitStateWriter::Set(UnitState::InitComplete, 1);
    shell.poweredOff = 1;
    // Powered off, the display key is dropped, but the power key 57 still presses and releases.
    EXPECT_EQ(RemoteKey(1, RemoteKeyState::Down), Log{});
    EXPECT_EQ(RemoteKey(57, RemoteKeyState::Down), (Log{KP, U1, Press(KEY_POWER)}));
    EXPECT_EQ(RemoteKey(57, RemoteKeyState::Up), (Log{Release(KEY_POWER)}));
    shell.poweredOff = 0;
    shell.coverUp = 1;
    // With the cover up, a display press logs KP and then "431 4096 0". A volume-up repeat logs
    // "431 4096 0" alone.
    EXPECT_EQ(RemoteKey(1, RemoteKeyState::Down), (Log{KP, "431 4096 0"}));
    EXPECT_EQ(RemoteKey(137, RemoteKeyState::Repeat), (Log{"431 4096 0"}));
    shell.coverUp = 0;
    CUnitStateWriter::Set(UnitState::VoiceActive, 1);
    // With voice active, the mode key logs the cancel "10081 4096 0" twice and the display key
    // logs it once, before their usual actions. The release gives no cancel.
    EXPECT_EQ(RemoteKey(217, RemoteKeyState::Down),
              (Log{"10081 4096 0", "10081 4096 0", KP, U1, Press(KEY_REMOTE_MODE)}));
    EXPECT_EQ(RemoteKey(217, RemoteKeyState::Up), (Log{Release(KEY_REMOTE_MODE)}));
    EXPECT_EQ(RemoteKey(1, RemoteKeyState::Down),
              (Log{"10081 4096 0", KP, U0, Press(KEY_REMOTE_DISPLAY), Button(BTN_DISPLAY, true)}));
    // A state of 3 gives nothing at all, not even a cancel, although VoiceActive is still 1.
    EXPECT_EQ(RemoteKey(1, static_cast<RemoteKeyState>(3)), Log{});
}

TEST_F(MainWndKeys, EveryVoiceCommandTurnsIntoItsActions)
{
    // The commands 20305, 20411, 20511 and 20911 log this pair of entries, in this order.
    const std::string search = "3402 4096 0";
    const std::string request = "10082 4096 1";
    struct Case {
        int code;
        Log heard; // empty: command 01, the screen to show when the voice screen hides
        // view is the pending voice view that the command leaves. It is nonzero only for rows
        // whose heard log is empty and which name a screen, such as 20401 with FID_MUSIC.
        int view;
    } cases[] = {
        {20301, {}, FID_DMB},
        {20302, {"3740 4096 0"}, 0},
        {20303, {"3741 4096 0"}, 0},
        {20304, {"10164 4108 0"}, 0},
        {20305, {search, request}, 0},
        {20306, {"5218 4096 0"}, 0},
        {20307, {"5219 4096 0"}, 0},
        {20308, {"3065 4096 0"}, 0},
        {20309, {}, 0},
        {20401, {}, FID_MUSIC},
        {20402, {"3740 4096 0"}, 0},
        {20403, {"3741 4096 0"}, 0},
        {20404, {}, 0},
        {20406, {"3731 4096 0"}, 0},
        {20407, {"3730 4096 0"}, 0},
        {20408, {"3760 4096 0"}, 0},
        {FID_EXT_VOICERANDOM, {"20409 4096 0"}, 0},
        {20410, {"3754 4096 0"}, 0},
        {20411, {search, request}, 0},
        {20412, {"3065 4096 0"}, 0},
        {20501, {}, FID_MOVIE},
        {20502, {"3740 4096 0"}, 0},
        {20503, {"3741 4096 0"}, 0},
        {20506, {"3731 4096 0"}, 0},
        {20507, {"3730 4096 0"}, 0},
        {20508, {"3760 4096 0"}, 0},
        {20509, {"20409 4096 0"}, 0},
        {20510, {"3754 4096 0"}, 0},
        {20511, {search, request}, 0},
        {20512, {"3065 4096 0"}, 0},
        {20601, {}, 0},
        {20602, {"3065 4096 0"}, 0},
        {20701, {}, FID_BLUETOOTH},
        {20702, {"12404 4096 0"}, 0},
        {20703, {"12405 4096 0"}, 0},
        {20706, {"12102 4096 0"}, 0},
        {20707, {"12103 4096 0"}, 0},
        {20708, {}, 0},
        {20709, {"12403 4096 0"}, 0},
        {20710, {"3065 4096 0"}, 0},
        {20901, {}, FID_PHOTO},
        {20902, {"3740 4096 0"}, 0},
        {20903, {"3741 4096 0"}, 0},
        {20906, {"3731 4096 0"}, 0},
        {20907, {"3730 4096 0"}, 0},
        {20911, {search, request}, 0},
        {20912, {}, 0},
        {21001, {}, FID_DVD},
        {21002, {"3740 4096 0"}, 0},
        {21003, {"3741 4096 0"}, 0},
        {21004, {"3731 4096 0"}, 0},
        {21005, {"3730 4096 0"}, 0},
        {21006, {"3760 4096 0"}, 0},
        {21007, {"20409 4096 0"}, 0},
        {21008, {"12619 4096 0"}, 0},
        {21009, {"3065 4096 0"}, 0},
        {21201, {}, FID_IPOD},
        {21202, {"3740 4096 0"}, 0},
        {21203, {"3741 4096 0"}, 0},
        {21204, {"3731 4096 0"}, 0},
        {21205, {"3730 4096 0"}, 0},
        {21206, {"10165 4108 0"}, 0},
        {21207, {"20409 4096 0"}, 0},
        {21208, {"12913 4096 0"}, 0},
        {21209, {"3065 4096 0"}, 0},
        {21501, {}, FID_FM},
        {21502, {"3740 4096 0"}, 0},
        {21503, {"3741 4096 0"}, 0},
        {21504, {"11604 4096 0"}, 0},
        {21505, {"11603 4096 0"}, 0},
        {21506, {"3831 4096 0"}, 0},
        {21507, {"3065 4096 0"}, 0},
        {21601, {}, FID_AM},
        {21602, {"3740 4096 0"}, 0},
        {21603, {"3741 4096 0"}, 0},
        {21604, {"11604 4096 0"}, 0},
        {21605, {"11603 4096 0"}, 0},
        {21606, {"3831 4096 0"}, 0},
        {21607, {"3065 4096 0"}, 0},
        {21700, {"481 4111 0"}, 0},
        {21800, {"483 4111 0"}, 0},
        {21900, {"400 4096 0"}, 0},
        {20100, {"10001 4096 0"}, 0},
        {20201, {"3062 4096 0"}, 0},
    };
    // Each code is sent as wParam and the log and pending view are checked. Then Hide is sent: it
    // always logs "10442 4096 0". If the command left a view, Hide also logs "10090 4096 <view>",
    // so 20401 adds "10090 4096 " plus FID_MUSIC. After Hide, the pending view is 0 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Send(kVoiceMessage, static_cast<WPARAM>(c.code), 0);
        EXPECT_EQ(Take(), c.heard);
        EXPECT_EQ(window->GetPendingVoiceView(), c.view);
        // The voice screen hides: the screen named by the command is shown.
        Send(kVoiceMessage, static_cast<WPARAM>(VoiceNotice::Hide), 0);
        Log hide{"10442 4096 0"};
        if (c.view)
            hide.push_back("10090 4096 " + std::to_string(c.view));
        EXPECT_EQ(Take(), hide);
        EXPECT_EQ(window->GetPendingVoiceView(), 0);
    }
    // The screen-off command waits half a second first.
    const DWORD before = GetTickCount();
    Send(kVoiceMessage, VOICE_CMD_MUTE, 0);
    EXPECT_EQ(GetTickCount() - before, 500u);
}

} // namespace

// Every key of the key tables (the bezel keys, the steering-wheel keys and
// the remote's) reaches something that handles it: the code its press hands
// on (through its key translator, when it has one) is in the shell's
// listener filters, or it shows an on-screen button that the screen takes.
TEST(KeyTables, EveryKeyReachesAHandler)
{
    // Table fills translations with the number of rows it returns, and the loop below reads no
    // further.
    int translations = 0;
    const CKeyTranslation* table = CKeyTranslator::Table(&translations);
    // A code counts as listened to if the fixed filter has it, or if any row of the kernel's
    // listener filter has it in its low 16 bits. That filter ends at its first zero row.
    auto listened = [](int code) {
        if (CListenedCodes::IsInFixedFilter(code))
            return true;
        for (const DWORD* row = CKernelObj::ListenerFilter(); *row; ++row) {
            if (static_cast<int>(*row & 0xFFFF) == code)
                return true;
        }
        return false;
    };
    // Rows with command 0 are skipped, as the comment on the skip says.
    for (const CMainWnd::KeyTableRow& row : CMainWnd::KeyTable()) {
        if (row.command == 0)
            continue; // the voice keys and the encoder: the window takes them
        int code = row.command;
        // The loop does not stop at a match, so when several translator rows share a source, the
        // last one gives the code.
        for (int i = 0; i < translations; ++i) {
            if (table[i].nSource == row.command)
                code = table[i].nEmitted;
        }
        // These four codes are excused because screens other than the shell's listeners take them.
        if (code == KEY_TILTHELD || code == FID_EXT_REMOTEPBC || code == FID_EXT_REMOTERETURN
            || code == FID_EXT_ENDCALLKEY)
            continue; // taken by the tilt device, the disc and media screens and the call's screens
        // A key passes if its code is listened to or it has an on-screen button. A failure names
        // both the key and the code it hands on.
        EXPECT_TRUE(listened(code) || row.button != 0) << "key " << row.command << " hands on " << code;
    }
}
