// The Bluetooth screen on a frame window: built at its first show with the
// call page in front, its pages switched by the menu bars' buttons and by
// call notices, the mode and audio buttons refused during a call with their
// messages, the first paint leaving the screen without a module or opening
// the registered-device page without a phone, the end-call key, the track
// and play keys of the phone's audio, and the model's hold flag while the
// screen is up.
#include "Source/screens/bluetooth/BluetoothMainSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using btscreentest::BluetoothScreenTest;
using Log = std::vector<std::string>;

constexpr POINT kTitleButton{669 + 62, 11 + 27};

// The centre of menu-bar entry i on the screen.
POINT MenuAt(int i)
{
    int top = 75;
    for (int k = 0; k < i; ++k)
        top += CBluetoothMenuBar::EntryHeight(k);
    return POINT{661 + 69, top + CBluetoothMenuBar::EntryHeight(i) / 2};
}

class BtMainSheetTest : public BluetoothScreenTest {
protected:
    CBluetoothMainSheet* Open()
    {
        sheet = new CBluetoothMainSheet(model);
        ShowScreen(sheet);
        return sheet;
    }
    int ActivePage() const { return sheet->GetPageSheet() ? sheet->GetPageSheet()->GetActivePageId() : 0; }

    CBluetoothMainSheet* sheet = nullptr;
};

TEST(BtMenuBarTest, EntriesAreSixtySixThenSixtyEightHighAndTheSixthSixtySeven)
{
    const int heights[] = {66, 68, 68, 68, 68, 67, 68};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(heights[i], CBluetoothMenuBar::EntryHeight(i)) << i;
}

TEST_F(BtMainSheetTest, TheCallPageComesFirstAndTheMenuBarSwitchesPages)
{
    Open();
    EXPECT_EQ(BTP_CALL, ActivePage());
    const POINT dial = MenuAt(0);
    Tap(dial.x, dial.y);
    EXPECT_EQ(BTP_DIAL, ActivePage());
    // The dial pad's title button goes back to the call page.
    Tap(kTitleButton.x, kTitleButton.y);
    EXPECT_EQ(BTP_CALL, ActivePage());
}

// Brought up by an activity change over the navigation while the phonebook
// comes down: the phonebook page comes forward; shown any other way, or
// with no download, the call page stays.
TEST_F(BtMainSheetTest, AnActivityChangeDuringADownloadOpensThePhonebook)
{
    struct Case {
        int activityEnter;
        int downloading;
        int page;
    };
    for (const Case c : {Case{1, 1, BTP_PHONEBOOK}, Case{0, 1, BTP_CALL}, Case{1, 0, BTP_CALL}}) {
        SCOPED_TRACE(c.activityEnter * 10 + c.downloading);
        info[BTV_DOWNLOADING] = c.downloading;
        CUnitStateWriter::Set(UnitState::ActivityEnter, c.activityEnter);
        Open();
        CUnitStateWriter::Set(UnitState::ActivityEnter, 0);
        Settle();
        EXPECT_EQ(c.page, ActivePage());
        frame->PopLayer(kScreenId);
        Settle();
    }
}

TEST_F(BtMainSheetTest, TheMenuBarOpensThePhonebookAndTheMusic)
{
    info[BTV_SUMMARY] = BTSUM_AUDIO;
    info[BTV_AUDIOSTREAM] = 1;
    Open();
    const POINT phonebook = MenuAt(1);
    Tap(phonebook.x, phonebook.y);
    EXPECT_EQ(BTP_PHONEBOOK, ActivePage());
    Tap(kTitleButton.x, kTitleButton.y);
    const POINT audio = MenuAt(2);
    Tap(audio.x, audio.y);
    EXPECT_EQ(BTP_MUSIC, ActivePage());
}

TEST_F(BtMainSheetTest, ThePlayKeyPlaysAndOpensTheMusic)
{
    info[BTV_SUMMARY] = BTSUM_AUDIO;
    info[BTV_AUDIOSTREAM] = 1;
    Open();
    Key(FID_EXT_BTPLAYPAUSE, AEV_DEFAULT);
    EXPECT_EQ(BTP_MUSIC, ActivePage());
    EXPECT_EQ((Log{"op 69"}), Sent());
}

TEST_F(BtMainSheetTest, ACallNoticeBringsTheCallPageForward)
{
    Open();
    Key(BTB_DIALPAGE, AEV_DEFAULT);
    ASSERT_EQ(BTP_DIAL, ActivePage());
    ModelNotice(static_cast<int>(devices::BtReport::IncomingCall));
    Settle();
    EXPECT_EQ(BTP_CALL, ActivePage());
}

TEST_F(BtMainSheetTest, ThePhoneHoldsWhileTheScreenIsUp)
{
    Open();
    EXPECT_TRUE(model->IsHold());
    frame->PopLayer(kScreenId);
    Pump();
    EXPECT_FALSE(model->IsHold());
}

TEST_F(BtMainSheetTest, DuringACallTheModeAndAudioButtonsShowTheirMessages)
{
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    Open();
    Tap(kTitleButton.x, kTitleButton.y);
    EXPECT_TRUE(frame->IsLayerShown(BTL_NOMODEINCALL));
    frame->PopLayer(BTL_NOMODEINCALL);
    const POINT audio = MenuAt(2);
    Tap(audio.x, audio.y);
    EXPECT_TRUE(frame->IsLayerShown(BTL_NOAUDIOINCALL));
    EXPECT_EQ(BTP_CALL, ActivePage());
}

TEST_F(BtMainSheetTest, OutsideACallTheModeButtonPassesOn)
{
    Open();
    frametest::ActionListener mode(FID_EXT_MODEBUTTON);
    Tap(kTitleButton.x, kTitleButton.y);
    EXPECT_FALSE(frame->IsLayerShown(BTL_NOMODEINCALL));
    int clicks = 0;
    for (const auto& h : mode.heard)
        clicks += h.kind == AEV_DEFAULT;
    EXPECT_EQ(1, clicks);
}

TEST_F(BtMainSheetTest, TheFirstPaintLeavesWithoutAModuleAndOpensTheDevicesWithoutAPhone)
{
    const struct {
        int summary;
        int action;
        LPARAM value;
    } cases[] = {{BTSUM_NOTREADY, IXA_BACK, BTP_PAGESHEET}, {BTSUM_IDLE, BTB_DEVICEPAGE, 0}};
    for (const auto& c : cases) {
        info[BTV_SUMMARY] = c.summary;
        frametest::ActionListener heard(c.action);
        Open();
        ASSERT_EQ(1u, heard.heard.size()) << c.summary;
        EXPECT_EQ(c.value, heard.heard[0].value);
        frame->PopLayer(kScreenId);
        Pump();
    }
}

TEST_F(BtMainSheetTest, TheEndCallKeyEndsOrRejectsByTheCallState)
{
    const struct {
        int state;
        Log sent;
    } cases[] = {{CALLSTATE_NONE, {}},
                 {CALLSTATE_DIALLING, {"op 96"}},
                 {CALLSTATE_RINGING, {"op 95"}},
                 {CALLSTATE_TALKING, {"op 96"}}};
    Open();
    for (const auto& c : cases) {
        info[BTQ_CALLSTATE] = c.state;
        Key(FID_EXT_ENDCALLKEY, AEV_DEFAULT);
        EXPECT_EQ(c.sent, Sent()) << c.state;
    }
}

TEST_F(BtMainSheetTest, TheAudioKeysNeedTheAudioProfileAndNoCall)
{
    const struct {
        int summary;
        int state;
        int key;
        int kind;
        Log sent;
    } cases[] = {
        {BTSUM_AUDIO, CALLSTATE_NONE, FID_EXT_BTNEXT, AEV_DEFAULT, {"op 72"}},
        {BTSUM_AUDIO, CALLSTATE_NONE, FID_EXT_BTPREVIOUS, AEV_DEFAULT, {"op 73"}},
        {BTSUM_HANDSFREE, CALLSTATE_NONE, FID_EXT_BTNEXT, AEV_DEFAULT, {}},
        {BTSUM_AUDIO, CALLSTATE_NONE, FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, {"op 72"}},
        {BTSUM_AUDIO, CALLSTATE_NONE, KEY_REMOTE_RIGHTDOWNHELD, AEV_LONGRELEASE, {"op 73"}},
        {BTSUM_AUDIO, CALLSTATE_NONE, FID_EXT_SEEKUPHELD, AEV_HOLDSTART, {}},
        {BTSUM_AUDIO, CALLSTATE_TALKING, FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, {}},
        {BTSUM_HANDSFREE, CALLSTATE_NONE, FID_EXT_SEEKDOWNHELD, AEV_SHORTPRESS, {}},
    };
    Open();
    for (const auto& c : cases) {
        info[BTV_SUMMARY] = c.summary;
        info[BTQ_CALLSTATE] = c.state;
        Key(c.key, c.kind);
        EXPECT_EQ(c.sent, Sent()) << c.key << " " << c.kind;
    }
}

TEST_F(BtMainSheetTest, ThePlayKeyDuringACallShowsTheAudioMessage)
{
    info[BTV_SUMMARY] = BTSUM_AUDIO;
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    Open();
    Key(FID_EXT_BTPLAYPAUSE, AEV_DEFAULT);
    EXPECT_TRUE(frame->IsLayerShown(BTL_NOAUDIOINCALL));
    EXPECT_TRUE(Sent().empty());
}

} // namespace
