// The Bluetooth screen's own pages in the running shell over the simulated
// phone, driven only through the board console: the menu's phone button
// opens the screen on its call page; the dial pad's keys and call button
// dial the simulated phone (which answers for the far end), the call page
// shows the talk and its end button hangs up; the music page's play and
// stop buttons start and stop the phone's stream, which the desktop hears
// while it plays (the screen took the unit's sound).
#include "Lib_cpp/controls/ElementApi.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "platform/io/AudioDriver.h"
#include "sim/phone/BluetoothPhone.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The menu bar's entries on the call page (dial, phonebook, music, device),
// at x 661-800 from y 75: 66 high, then 68 each.
constexpr int kPagesMenuX = 730;
constexpr int kPagesDialEntryY = 75 + 33;
constexpr int kPagesMusicEntryY = 75 + 66 + 68 + 34;

// The dial pad's keys: three to a row from (95, 197), 105 apart across and
// 60 down, each 103 x 59; '0' is the middle of the last row.
POINT DialKey(char digit)
{
    constexpr int columns[] = {95, 200, 305};
    constexpr int rows[] = {197, 257, 317, 377};
    const int index = digit == '0' ? 10 : digit - '1';
    return POINT{columns[index % 3] + 51, rows[index / 3] + 29};
}
constexpr POINT kDialCall{435 + 66, 327 + 54};
constexpr POINT kCallPageEnd{428 + 82, 286 + 31};
constexpr POINT kMusicPlayPause{213 + 57, 286 + 31};
constexpr POINT kMusicStop{333 + 57, 286 + 31};

class BluetoothPagesShell : public BluetoothShellFixture {
protected:
    BluetoothPagesShell() : BluetoothShellFixture("wren-btpages") {}
    void SetUp() override
    {
        BluetoothShellFixture::SetUp();
        ASSERT_TRUE(RunUntil([&] { return Status(BTV_SUMMARY) == BTSUM_PHONEBOOK; }));
    }
    std::string Phone() { return board->Phone().Status(); }
    // The console's line of what the desktop hears of the phone.
    std::string Heard()
    {
        const std::string status = board->Run({"status"});
        const std::size_t at = status.find("\nphone sound ");
        return at == std::string::npos ? std::string() : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    }
};

} // namespace

TEST_F(BluetoothPagesShell, TheDialPadCallsThePhoneAndTheMusicPagePlaysIt)
{
    // The menu's phone button opens the screen on its call page.
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH) && PageShown(BTP_CALL); })) << board->Run({"status"});

    // Dialled from the pad: the phone takes the number, the far end answers
    // and the call page shows the talk.
    ASSERT_EQ(Tap(POINT{kPagesMenuX, kPagesDialEntryY}), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_DIAL); }));
    for (char digit : std::string("0105550100"))
        ASSERT_EQ(Tap(DialKey(digit)), "OK");
    ASSERT_EQ(Tap(kDialCall), "OK");
    ASSERT_TRUE(RunUntil([&] { return board->Phone().Dialled() == "0105550100"; })) << Phone();
    ASSERT_EQ(board->Run({"phone", "answer"}), "OK");
    ASSERT_TRUE(RunUntil([&] {
        return board->Phone().CallState() == sim::CBluetoothPhone::Call::Active && PageShown(BTP_CALL)
            && Status(BTQ_CALLSTATE) == CALLSTATE_TALKING;
    })) << Phone();

    // The call page's end button hangs up.
    ASSERT_EQ(Tap(kCallPageEnd), "OK");
    ASSERT_TRUE(RunUntil([&] {
        return board->Phone().CallState() == sim::CBluetoothPhone::Call::None
            && Status(BTQ_CALLSTATE) == CALLSTATE_NONE;
    })) << Phone();

    // The music page: play starts the phone's stream, stop ends it (once
    // the unit has taken the stream: a tap while the bridge still runs the
    // play is refused, as every operation during a running exchange).
    ASSERT_EQ(Tap(POINT{kPagesMenuX, kPagesMusicEntryY}), "OK");
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_MUSIC); }));
    // The screen took the unit's sound for the phone: its music is what the
    // desktop hears while it plays.
    ASSERT_EQ(Tap(kMusicPlayPause), "OK");
    ASSERT_TRUE(RunUntil([&] {
        return Phone().find("audio playing") != std::string::npos && Status(BTV_AUDIOSTREAM) == 2
            && Status(BTV_PLAYING) == 1;
    })) << Phone();
    EXPECT_EQ(board->Audio().Value(AudioIoctl::MainSource), sim::CBluetoothPhone::kBluetoothInput);
    ASSERT_TRUE(RunUntil([&] { return Heard() == "phone sound Track 1 tune"; })) << board->Run({"status"});
    ASSERT_EQ(Tap(kMusicStop), "OK");
    ASSERT_TRUE(RunUntil([&] { return Phone().find("audio stopped") != std::string::npos; })) << Phone();
    ASSERT_TRUE(RunUntil([&] { return Heard() == "phone sound off"; })) << board->Run({"status"});
    EXPECT_TRUE(Shows(FID_BLUETOOTH));
}

TEST_F(BluetoothPagesShell, TheRecentCallsPageListsTheCallsMadeSinceItWasLastShown)
{
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Shows(FID_BLUETOOTH) && PageShown(BTP_CALL); })) << board->Run({"status"});

    // The phonebook's menu entry, then its recent-calls entry (each the
    // second of its bar): no call yet.
    IxElement* recent = nullptr;
    const auto showRecent = [&] {
        ASSERT_EQ(Tap(POINT{kPagesMenuX, kPagesDialEntryY + 67}), "OK");
        ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_PHONEBOOK); })) << board->Run({"status"});
        ASSERT_EQ(Tap(POINT{kPagesMenuX, kPagesDialEntryY + 67}), "OK");
        ASSERT_TRUE(RunUntil([&] {
            recent = frame->FindElement(IXFIND_ID, BTPB_RECENT, nullptr, frame, frame);
            return recent && recent->HasFlag(IXF_ACTIVE) && !recent->HasFlag(IXF_HIDDEN);
        })) << board->Run({"status"});
    };
    ASSERT_NO_FATAL_FAILURE(showRecent());
    EXPECT_TRUE(RunUntil([&] { return Text(recent, BTLC_COUNT) == u"0/0"; }));

    // One call missed (the far end gives up), one answered and ended: the
    // call page comes over the phonebook for each.
    for (bool answered : {false, true}) {
        ASSERT_EQ(board->Run({"phone", "ring", answered ? "0105550102" : "0105550101"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Status(BTQ_CALLSTATE) != CALLSTATE_NONE; })) << Phone();
        if (answered) {
            ASSERT_EQ(board->Run({"phone", "answer"}), "OK");
            ASSERT_TRUE(RunUntil([&] { return Status(BTQ_CALLSTATE) == CALLSTATE_TALKING; })) << Phone();
        }
        ASSERT_EQ(board->Run({"phone", "hangup"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return Status(BTQ_CALLSTATE) == CALLSTATE_NONE; })) << Phone();
    }

    // Back on the recent calls: both, the newest selected.
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_CALL) || PageShown(BTP_PHONEBOOK); })) << board->Run({"status"});
    if (PageShown(BTP_CALL)) {
        ASSERT_EQ(Tap(POINT{kPagesMenuX, kPagesDialEntryY + 67}), "OK");
    }
    ASSERT_TRUE(RunUntil([&] { return PageShown(BTP_PHONEBOOK); })) << board->Run({"status"});
    recent = frame->FindElement(IXFIND_ID, BTPB_RECENT, nullptr, frame, frame);
    ASSERT_NE(recent, nullptr);
    if (!recent->HasFlag(IXF_ACTIVE)) {
        ASSERT_EQ(Tap(POINT{kPagesMenuX, kPagesDialEntryY + 67}), "OK");
    }
    EXPECT_TRUE(RunUntil([&] { return Text(recent, BTLC_COUNT) == u"1/2"; }))
        << std::string(Text(recent, BTLC_COUNT).begin(), Text(recent, BTLC_COUNT).end());
}
