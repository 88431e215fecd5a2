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
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <string>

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

class BluetoothScreenCallShell : public BluetoothShellFixture {
protected:
    BluetoothScreenCallShell() : BluetoothShellFixture("wren-btscreencall") {}
    bool Shows(int view) { return board->Run({"status"}).find("view " + std::to_string(view)) != std::string::npos; }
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
