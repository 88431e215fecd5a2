// Calls across the unit's screens in the running shell on the simulated
// board, driven through the board console: a phone paired long after the
// start is followed as one paired at once (its call rings the popup), a
// call during the module's long start-up pause beside the navigation
// program rings at once, and a call that comes while the Bluetooth screen
// shows another page brings its call page forward.
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtCallPopup.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kNumber = "01012345678";

// The menu bar's entries on the Bluetooth pages, at x 661-800 from y 75:
// 66 high, then 68 each (dial, phonebook, music, devices).
constexpr int kMenuX = 730;
constexpr int kDialEntryY = 75 + 33;
constexpr int kMusicEntryY = 75 + 66 + 68 + 34;

class BluetoothLatePairShell : public BluetoothShellFixture {
protected:
    BluetoothLatePairShell() : BluetoothShellFixture("wren-btlate", nullptr, false) {}
};

// The navigation program's card is in at the start: the module's start-up
// pause is the long one.
class BluetoothNaviStartShell : public BluetoothShellFixture {
protected:
    BluetoothNaviStartShell() : BluetoothShellFixture("wren-btnavistart") {}
    void BeforeStart() override { ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK"); }
};

// The map shown by the AV/NAVI key, the navigation program's card in at
// the start: the call popup stands over it.
class BluetoothMapCallShell : public BluetoothNaviStartShell {
protected:
    // The screen's pixels in a box of the popup's panel (panel coordinates).
    static std::vector<std::uint32_t> Pixels(RECT box)
    {
        const screenshot::Image screen = screenshot::CaptureScreen();
        std::vector<std::uint32_t> pixels;
        for (LONG y = box.top; y < box.bottom; y += 2)
            for (LONG x = box.left; x < box.right; x += 2)
                pixels.push_back(screen.At(CBTCallPopup::kPanelBox.left + x, CBTCallPopup::kPanelBox.top + y));
        return pixels;
    }
    std::string TapPanel(int x, int y)
    {
        return Tap(POINT{CBTCallPopup::kPanelBox.left + x, CBTCallPopup::kPanelBox.top + y});
    }
};

class BluetoothScreenCallShell : public BluetoothShellFixture {
protected:
    BluetoothScreenCallShell() : BluetoothShellFixture("wren-btscreencall") {}
};

} // namespace

TEST_F(BluetoothLatePairShell, APhonePairedLongAfterTheStartIsFollowed)
{
    // The module's start-up finds nothing paired and nothing connected.
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == 0; })) << Status(BTV_SUMMARY); // connectable
    RunClock(30000);

    ASSERT_EQ(board->Run({"phone", "pair", "Galaxy"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; })) << Status(BTV_SUMMARY);
    ASSERT_EQ(board->Run({"phone", "ring", kNumber}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr && Status(BTQ_CALLSTATE) == CALLSTATE_RINGING; }));
    EXPECT_EQ(Text(Popup(), BTC_STATE), u"전화가 왔습니다.");
}

TEST_F(BluetoothNaviStartShell, ACallDuringTheStartUpPauseRingsAtOnce)
{
    auto* bridge = dynamic_cast<devices::XxBluetoothBridge*>(model->GetBridge());
    ASSERT_NE(bridge, nullptr);
    constexpr int kStartUpPause = 10;
    ASSERT_TRUE(RunUntil([&] { return bridge->State() == kStartUpPause; }));
    ASSERT_NE(FindWindowW(nullptr, u"Lumo"), nullptr) << "the navigation program runs";
    RunClock(5000);
    ASSERT_EQ(bridge->State(), kStartUpPause); // the long pause beside the navigation program

    ASSERT_EQ(board->Run({"phone", "ring", kNumber}), "OK");
    for (int ms = 0; ms < 3000 && Status(BTQ_CALLSTATE) != CALLSTATE_RINGING; ms += 100)
        Run(100);
    EXPECT_EQ(Status(BTQ_CALLSTATE), CALLSTATE_RINGING);
    EXPECT_EQ(bridge->State(), kStartUpPause); // the start-up chain still waits
}

TEST_F(BluetoothScreenCallShell, ACallBringsTheCallPageOverEveryPage)
{
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH) && PageShown(BTP_CALL); })) << board->Run({"status"});

    struct Case {
        int entryY;
        int page;
    };
    for (const Case& c : {Case{kMusicEntryY, BTP_MUSIC}, Case{kDialEntryY, BTP_DIAL}}) {
        ASSERT_EQ(Tap(POINT{kMenuX, c.entryY}), "OK");
        ASSERT_TRUE(RunUntil([&] { return PageShown(c.page); })) << c.page;
        ASSERT_EQ(board->Run({"phone", "ring", kNumber}), "OK");
        EXPECT_TRUE(RunUntil([&] { return Status(BTQ_CALLSTATE) == CALLSTATE_RINGING && PageShown(BTP_CALL); }))
            << c.page;
        EXPECT_TRUE(Shows(FID_BLUETOOTH));
        ASSERT_EQ(board->Run({"phone", "hangup"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Status(BTQ_CALLSTATE) == CALLSTATE_NONE; })) << c.page;
    }
}

// Over the map, asked for by the AV/NAVI key or by the 3D menu, the popup
// is drawn, and what it shows follows the call: the talking line and no
// answer button once answered, and the same when it is closed to its icon
// and opened again.
TEST_F(BluetoothMapCallShell, ThePopupOverTheMapIsDrawnAndFollowsTheCall)
{
    constexpr RECT kStateLine{112, 41, 112 + 398, 41 + 30};
    constexpr RECT kAnswerButton{132, 189, 132 + 115, 189 + 63};
    constexpr POINT kAnswer{132 + 57, 189 + 31};
    constexpr POINT kClose{492 + 57, 189 + 31};
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "the 3D menu's navigation button" : "the AV/NAVI key");
        if (fromMenu) {
            ASSERT_NO_FATAL_FAILURE(ToMenu());
            // What the menu queues when its navigation button is pressed.
            PushGlobalAction(ACMD_NAVIMAP, AEV_DEFAULT, 0);
        } else {
            ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        }
        ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0 && !IsWindowVisible(hwnd); }));
        Run(500);
        const std::vector<std::uint32_t> mapState = Pixels(kStateLine);

        ASSERT_EQ(board->Run({"phone", "ring", kNumber}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr && Popup()->GetLastState() == CALLSTATE_RINGING; }));
        Run(500);
        const std::vector<std::uint32_t> ringingState = Pixels(kStateLine);
        const std::vector<std::uint32_t> ringingAnswer = Pixels(kAnswerButton);
        EXPECT_NE(ringingState, mapState) << "the panel is not drawn over the map";

        ASSERT_EQ(TapPanel(kAnswer.x, kAnswer.y), "OK");
        ASSERT_TRUE(RunUntil([&] { return Status(BTQ_CALLSTATE) == CALLSTATE_TALKING; }));
        Run(1500);
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(Text(Popup(), BTC_STATE).substr(0, 6), u"통화중입니다");
        EXPECT_NE(Pixels(kStateLine), ringingState) << "the ringing line stays on the screen";
        EXPECT_NE(Pixels(kAnswerButton), ringingAnswer) << "the answer button stays on the screen";
        const std::vector<std::uint32_t> talkingAnswer = Pixels(kAnswerButton);

        // Closed to its icon and opened again: the talking panel.
        ASSERT_EQ(TapPanel(kClose.x, kClose.y), "OK");
        ASSERT_TRUE(RunUntil([&] { return Popup() == nullptr; }));
        ASSERT_EQ(Tap(POINT{CBTCallPopup::kIconBox.right / 2, CBTCallPopup::kIconBox.bottom / 2}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }));
        Run(1500);
        EXPECT_EQ(Text(Popup(), BTC_STATE).substr(0, 6), u"통화중입니다");
        EXPECT_NE(Pixels(kStateLine), ringingState);
        EXPECT_TRUE(RunUntil([&] { return Pixels(kAnswerButton) == talkingAnswer; })) << "the panel is not drawn again";

        // The call ended, the key brings the FM screen back.
        ASSERT_EQ(board->Run({"phone", "hangup"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Status(BTQ_CALLSTATE) == CALLSTATE_NONE && Popup() == nullptr; }));
        ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi == 0 && IsWindowVisible(hwnd); }));
        Run(500);
    }
}

// With no phone connected the call state is unknown; the page shows what it
// shows between calls.
TEST_F(BluetoothLatePairShell, TheCallPageWithNoPhoneConnectedOffersOnlyTheCallButton)
{
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == 0; })) << Status(BTV_SUMMARY); // connectable
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH) && PageShown(BTP_CALL); })) << board->Run({"status"});
    IxElement* page = frame->FindElement(IXFIND_ID, BTP_CALL, nullptr, frame, frame);
    ASSERT_NE(page, nullptr);
    const auto shown = [&](int id) {
        IxElement* button = page->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
        return button && !button->HasFlag(IXF_HIDDEN);
    };
    EXPECT_TRUE(shown(BTCV_CALL));
    for (int id : {BTCV_ANSWER, BTCV_END, BTCV_TOUNIT, BTCV_TOPHONE})
        EXPECT_FALSE(shown(id)) << id;
}
