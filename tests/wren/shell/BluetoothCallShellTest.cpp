// A Bluetooth call end to end in the running shell on the simulated board:
// the phone paired before the unit starts ("phone pair"), its phonebook a
// vCard file the test writes ("phone contacts FILE.vcf"), the first card in
// for the phonebook's file. The intro's end makes the Bluetooth model, whose
// bridge starts the module and finds the phone connected; the phonebook is
// downloaded as the phonebook page asks for it. "phone ring" then brings the
// call popup with the contact's name over the FM screen; its answer button
// takes the call (the phone talks, the call audio is on at the audio
// processor), its end button hangs up (the popup goes, the audio comes back).
#include "Lib_cpp/controls/ElementApi.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/models/BluetoothModel.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtCallPopup.h"
#include "platform/io/AudioDriver.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/wren/shell/BluetoothShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace {

constexpr const char* kCallNumber = "01012345678";
constexpr int kPhoneInput = 6; // the audio processor's input of the Bluetooth module

// Two contacts; the caller is the second, whose number the phone writes
// with dashes and whose name comes first quoted-printable (its space
// encoded, so kept).
constexpr const char* kContacts = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:Kim Minsu\r\n"
                                  "FN;CHARSET=UTF-8:Kim Minsu\r\nTEL;CELL:010-9876-5432\r\nEND:VCARD\r\n"
                                  "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                                  "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=48=6F=6E=67=20=47=69=6C=64=6F=6E=67\r\n"
                                  "N;CHARSET=UTF-8:Hong;Gildong;;;\r\nTEL;CELL:010-1234-5678\r\n"
                                  "TEL;HOME:02-555-0100\r\nEND:VCARD\r\n";

class BluetoothCallShell : public BluetoothShellFixture {
protected:
    BluetoothCallShell() : BluetoothShellFixture("wren-btcall", kContacts) {}
    // A tap on the popup's button whose left edge is at x in the panel.
    std::string TapButton(int x)
    {
        const int left = CBTCallPopup::kPanelBox.left + x + 57;
        const int top = CBTCallPopup::kPanelBox.top + 189 + 31;
        return board->Run({"tap", std::to_string(left), std::to_string(top)});
    }
    int Audio(AudioIoctl code) { return board->Audio().Value(code); }
};

} // namespace

TEST_F(BluetoothCallShell, ARingingCallIsAnsweredAndEndedFromThePopup)
{
    // The bridge's start-up has found the phone connected.
    ASSERT_TRUE(RunUntil([&] { return Status(2) == 4; })) << "connection summary " << Status(2);
    ASSERT_EQ(core->GetShownView(), FID_FM);

    // The phonebook comes down from the phone onto the card.
    ASSERT_EQ(model->SendCommand(static_cast<int>(devices::BtOperation::DownloadStart), 0), 1);
    const std::string saved = sim::CBoard::CardFolder(sim::BoardCard::Sd1) + "/PhoneBook/PhonebookList.reg";
    ASSERT_TRUE(RunUntil([&] { return Status(21) == 0 && std::filesystem::exists(saved); }));

    // The call rings: the popup names the contact over the FM screen.
    const int radioInput = Audio(AudioIoctl::MainSource);
    ASSERT_NE(radioInput, kPhoneInput);
    EXPECT_NE(Audio(AudioIoctl::CallAudio), 1); // never set yet
    ASSERT_EQ(board->Run({"phone", "ring", kCallNumber}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr && Text(Popup(), BTC_NAME) == u"Hong Gildong"; }));
    CBTCallPopup* popup = Popup();
    EXPECT_EQ(popup->GetLastState(), CALLSTATE_RINGING);
    EXPECT_EQ(Text(popup, BTC_STATE), u"전화가 왔습니다.");
    EXPECT_EQ(Text(popup, BTC_NUMBER), u"01012345678");
    EXPECT_EQ(core->GetShownView(), FID_FM);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Ringing"));

    // Answered from the popup: the phone talks, the call's audio is on.
    ASSERT_EQ(TapButton(132), "OK");
    ASSERT_TRUE(RunUntil([&] {
        return board->Phone().CallState() == sim::CBluetoothPhone::Call::Active && Status(3) == CALLSTATE_TALKING;
    }));
    ASSERT_TRUE(RunUntil([&] { return Audio(AudioIoctl::CallAudio) == 1; }));
    EXPECT_EQ(Audio(AudioIoctl::MainSource), kPhoneInput);
    EXPECT_EQ(Popup(), popup);
    EXPECT_EQ(Text(popup, BTC_STATE).substr(0, 6), u"통화중입니다");

    // Ended from the popup: the popup goes, the radio's audio comes back.
    ASSERT_EQ(TapButton(372), "OK");
    ASSERT_TRUE(
        RunUntil([&] { return board->Phone().CallState() == sim::CBluetoothPhone::Call::None && Popup() == nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return Audio(AudioIoctl::CallAudio) == 0; }));
    EXPECT_EQ(Audio(AudioIoctl::MainSource), radioInput);
    EXPECT_EQ(Status(3), CALLSTATE_NONE);
    EXPECT_EQ(core->GetShownView(), FID_FM);
}

// Over the navigation map the main window is hidden: the popup, on a window
// of its own, is drawn all the same.
TEST_F(BluetoothCallShell, TheRingingPopupIsDrawnOverTheMap)
{
    ASSERT_TRUE(RunUntil([&] { return Status(2) == 4; })) << "connection summary " << Status(2);
    core->Placement().HideMainWindow();
    Run(200);
    ASSERT_FALSE(IsWindowVisible(hwnd));
    ASSERT_EQ(board->Run({"phone", "ring", kCallNumber}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr && Popup()->GetLastState() == CALLSTATE_RINGING; }));
    Run(200);
    const screenshot::Image screen = screenshot::CaptureScreen();
    const RECT box = CBTCallPopup::kPanelBox;
    std::set<std::uint32_t> colours;
    for (LONG y = box.top; y < box.bottom; y += 4)
        for (LONG x = box.left; x < box.right; x += 4)
            colours.insert(screen.At(x, y));
    EXPECT_GT(colours.size(), 2u) << "the panel is not drawn";
}
