// The Bluetooth audio PIP in the running shell over the simulated phone,
// driven through the board console: with the navigation program's card in
// and the phone playing, the Bluetooth music page's PIP button brings the
// map at the left and the PIP at the right, which says the music plays;
// the PIP's next button and the steering wheel's seek key each step the
// phone's player once, and the phone pausing changes the line. The PIP's
// full-screen button brings the Bluetooth screen back, whose seek key then
// steps the player once: the PIP behind it leaves the key to the screen.
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/screens/overlays/BTMusicPIP.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "sim/phone/BluetoothPhone.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The Bluetooth screen's menu bar at x 661-800 from y 75: the PIP entry
// (66 high) on top, then the dial, phonebook, music and device entries, 68
// each.
constexpr POINT kPipEntry{730, 75 + 33};
constexpr POINT kMusicEntry{730, 75 + 66 + 68 + 34};
// The PIP's next and full-screen buttons on the screen.
constexpr POINT kPipNext{PIP_X + 200 + 32, 405 + 29};
constexpr POINT kBtPipFullScreen{PIP_X + 269 + 62, 407 + 27};

class BluetoothPIPShell : public BluetoothShellFixture {
protected:
    BluetoothPIPShell() : BluetoothShellFixture("wren-btpipshell") {}
    void BeforeStart() override { ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK"); }
    std::string Phone() { return board->Phone().Status(); }
    bool PhonePlays(const std::string& title)
    {
        return Phone().find("audio playing " + title + "\n") != std::string::npos;
    }
    // The Bluetooth PIP when the layer shows it.
    CBTMusicPIP* Pip()
    {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        if (!layer || !layer->IsShown() || layer->GetPage() != FID_BLUETOOTH)
            return nullptr;
        return dynamic_cast<CBTMusicPIP*>(layer->GetActivePage());
    }
    std::u16string PipState()
    {
        CBTMusicPIP* pip = Pip();
        return pip ? Text(pip, BTPIP_STATE) : u"-";
    }
};

} // namespace

TEST_F(BluetoothPIPShell, ThePhonesMusicBesideTheMapStepsOnceAndBack)
{
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
    // The Bluetooth screen, its music page; the phone plays.
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH) && PageShown(BTP_CALL); })) << board->Run({"status"});
    ASSERT_EQ(Tap(kMusicEntry), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_MUSIC); }));
    ASSERT_EQ(board->Run({"phone", "play"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_AUDIOSTREAM) == OSDBT_STREAMING && PhonePlays("Track 1"); }))
        << Phone();

    // The PIP button: the map at the left, the PIP at the right.
    ASSERT_EQ(Tap(kPipEntry), "OK");
    ASSERT_TRUE(RunUntil([&] { return Pip() != nullptr && core->Screen().fidNavi > 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
    Run(500);
    EXPECT_EQ(PipState(), u"블루투스 뮤직 동작 중 입니다.");
    EXPECT_TRUE(MapScreenMatchesReference("PlayingBesideTheMap"));

    // The PIP's next button, then the steering wheel's seek key: one track
    // each (the module takes a command once it has answered the last).
    ASSERT_EQ(Tap(kPipNext), "OK");
    ASSERT_TRUE(RunUntil([&] { return PhonePlays("Track 2"); })) << Phone();
    Run(1000);
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return PhonePlays("Track 3"); })) << Phone();
    Run(1000);
    EXPECT_TRUE(PhonePlays("Track 3")) << Phone();

    // The phone pauses: the line says the music stands.
    ASSERT_EQ(board->Run({"phone", "pause"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return PipState() == u"블루투스 뮤직 정지 중 입니다."; })) << Phone();
    ASSERT_EQ(board->Run({"phone", "play"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return PipState() == u"블루투스 뮤직 동작 중 입니다."; })) << Phone();

    // The full-screen button: the Bluetooth screen again, whose seek key
    // steps once.
    ASSERT_EQ(Tap(kBtPipFullScreen), "OK");
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH) && core->Screen().fidNavi == 0; }))
        << board->Run({"status"}) << " navi " << core->Screen().fidNavi;
    Run(1000);
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return !PhonePlays("Track 3"); })) << Phone();
    Run(1000);
    EXPECT_TRUE(PhonePlays("Track 4")) << Phone();
}

TEST_F(BluetoothPIPShell, ACallBesideTheMapShowsItsPopupOverBothHalvesAndIsAnsweredThere)
{
    // The call popup's answer and end buttons where the screen shows them.
    constexpr POINT kAnswer{20 + 190, 97 + 221};
    constexpr POINT kEnd{20 + 430, 97 + 221};
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; })) << core->Navi().GetNaviMode();
    ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
    // The radio beside the map (its PIP button is where the Bluetooth
    // screen's PIP entry is).
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_FM); })) << board->Run({"status"});
    ASSERT_EQ(Tap(kPipEntry), "OK");
    ASSERT_TRUE(RunUntil([&] {
        COverlaySheet* layer = core->Osd().GetOsdLayer();
        return layer && layer->IsShown() && layer->GetPage() == FID_FM && core->Screen().fidNavi > 0;
    })) << board->Run({"status"})
        << " navi " << core->Screen().fidNavi;

    // The main window holds only the right half now; the popup still takes
    // its place on the screen, in front of the map and of the PIP.
    ASSERT_EQ(board->Run({"phone", "ring", "01012345678"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return frame->IsLayerShown(ACMD_BTCALLPOPUP) != nullptr; })) << Phone();
    Run(1000);
    EXPECT_TRUE(MapScreenMatchesReference("CallBesideTheMap"));

    ASSERT_EQ(Tap(kAnswer), "OK");
    ASSERT_TRUE(RunUntil([&] { return Phone().find("call active") != std::string::npos; })) << Phone();
    ASSERT_EQ(Tap(kEnd), "OK");
    ASSERT_TRUE(RunUntil([&] {
        return Phone().find("call none") != std::string::npos && !frame->IsLayerShown(ACMD_BTCALLPOPUP);
    })) << Phone();
    EXPECT_GT(core->Screen().fidNavi, 0);
}
