// The Bluetooth audio PIP beside the map over the scripted Bluetooth bridge,
// in the PIP layer: the phone's music playing, stopped, and the link down
// with a key's press shown, as the driver sees them; the state line as the
// stream reports; the keys and buttons and the commands the phone gets.
#include "Source/screens/overlays/BTMusicPIP.h"

#include "Lib_cpp/controls/TextLabel.h"
#include "Source/screens/overlays/DevicePipPages.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/ui/PIPCodes.h"
#include "platform/base/Text.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/ui/BluetoothUiFixture.h"

#include <string>
#include <vector>

namespace {

using namespace bttest;

constexpr char kPlaying[] = "블루투스 뮤직 동작 중 입니다.";
constexpr char kStopped[] = "블루투스 뮤직 정지 중 입니다.";

class BTMusicPIPTest : public BluetoothUiTest {
protected:
    void SetUp() override
    {
        // The unit's PIP and Basic pictures are placed under the unit root before the base
        // fixture's SetUp runs.
        unitpictures::Put(unit.Root(), {"PIP", "Basic"});
        BluetoothUiTest::SetUp();
        // The phone connected for its audio, no call.
        info[OSDBT_LINK] = OSDBT_LINKUP;
    }
    void TearDown() override
    {
        // The layer is popped only if it is still shown, since a test can end before ShowPip
        // pushes it. Settle then drains what the pop queued before the base fixture tears the
        // frame down.
        if (frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Settle();
        BluetoothUiTest::TearDown();
    }
    // The layer with the Bluetooth page over the test's model.
    static IxElement* NewPip(IxElementParams& params)
    {
        // The page factory is a plain function pointer and cannot reach the test object, so it
        // reads the static model. ShowPip must set that model first. AddRef gives the new page its
        // own reference to the model.
        s_model->AddRef();
        auto* page = new CBTMusicPIP(s_model);
        page->Create(&params);
        return page;
    }
    void ShowPip()
    {
        // A one-entry table maps FID_BLUETOOTH to NewPip, so the layer can build no other page.
        static constexpr CScreenEntry kPages[] = {{FID_BLUETOOTH, NewPip, FID_NONE, ScreenHistory::Kept}};
        static const CScreenTable tables[] = {kPages};
        // This must precede SetPage below, because SetPage creates the page through NewPip, which
        // reads s_model.
        s_model = model;
        layer = new CPIPMain(tables);
        IxElementParams params{};
        params.Clear();
        // The layer starts hidden at PIP_X with the PIP size. The ASSERT on IsShown at the end
        // checks that SetPage made it visible.
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        Settle();
        layer->SetPage(2, FID_BLUETOOTH, 0);
        Settle();
        // The cast fails, and the ASSERT stops the test, if the active page is anything other than
        // a CBTMusicPIP.
        pip = dynamic_cast<CBTMusicPIP*>(layer->GetActivePage());
        ASSERT_NE(pip, nullptr);
        ASSERT_TRUE(layer->IsShown());
    }
    std::string State()
    {
        auto* label = dynamic_cast<IxTextLabel*>(Child(pip, BTPIP_STATE));
        // "-" stands for a missing label. It differs from the empty text "" that the link-down
        // test expects.
        return label ? platform::ToUtf8(label->GetText().Text()) : "-";
    }
    bool Pressed(int id)
    {
        IxElement* button = Child(pip, id);
        return button && button->HasFlag(IXF_PRESSED);
    }
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Settle();
    }

    CPIPMain* layer = nullptr;
    CBTMusicPIP* pip = nullptr;
    static inline CBluetoothModel* s_model = nullptr;
};

// The loop keeps the last entry whose view is FID_BLUETOOTH. The page built through that entry's
// factory must be a CBTMusicPIP.
TEST(DevicePipPages, TheBluetoothPageIsTheBluetoothAudioPIP)
{
    const CScreenEntry* row = nullptr;
    for (const CScreenEntry& entry : DevicePipPages())
        if (entry.nView == FID_BLUETOOTH)
            row = &entry;
    ASSERT_NE(row, nullptr);
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, PIP_WIDTH, PIP_HEIGHT, FID_BLUETOOTH, IXF_CREATEONACTIVATE);
    IxElement* page = row->pfnNew(params);
    EXPECT_NE(dynamic_cast<CBTMusicPIP*>(page), nullptr);
    delete page;
}

TEST_F(BTMusicPIPTest, PlayingThenStoppedAsThePhoneReports)
{
    // Streaming with the playing flag set gives the playing line. The stopped case below needs
    // ModelNotice before State changes.
    info[OSDBT_AUDIO] = OSDBT_STREAMING;
    info[OSDBT_PLAYING] = 1;
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    EXPECT_EQ(State(), kPlaying);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Playing"));
    info[OSDBT_AUDIO] = BTPIP_STOPPED;
    info[OSDBT_PLAYING] = 0;
    ModelNotice(OSDBT_AUDIONOTE);
    Repaint();
    EXPECT_EQ(State(), kStopped);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Stopped"));
}

TEST_F(BTMusicPIPTest, TheLinkDownShowsTheKeysPressButSendsNothing)
{
    // A link value of 2 is not OSDBT_LINKUP. The key press still shows, but the state line stays
    // "" and no command is sent.
    info[OSDBT_LINK] = 2;
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Key(PIPK_SWNEXT, AEV_HOLDSTART);
    Repaint();
    EXPECT_TRUE(Pressed(BTPIP_NEXT));
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(State(), "");
    EXPECT_TRUE(screenshot::ScreenMatchesReference("LinkDownNextPressed"));
    Key(PIPK_SWNEXT, AEV_LONGRELEASE);
    EXPECT_FALSE(Pressed(BTPIP_NEXT));
    // The tap lands 32 right and 29 down into the button at page offset x 70, y 405. The button
    // test below shows that this button sends play.
    Tap(PIP_X + 70 + 32, 405 + 29); // play/pause
    EXPECT_TRUE(operations.empty());
}

TEST_F(BTMusicPIPTest, TheStreamStateWritesTheLineOrKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    // Only 0, BTPIP_STOPPED and OSDBT_STREAMING rewrite the line. Here -1 keeps the stopped line
    // and 3 keeps the playing line.
    const struct {
        int stream;
        const char* text;
    } rows[] = {
        {0, ""},       {BTPIP_STOPPED, kStopped}, {-1, kStopped}, {OSDBT_STREAMING, kPlaying},
        {3, kPlaying}, {BTPIP_STOPPED, kStopped},
    };
    for (const auto& row : rows) {
        info[OSDBT_AUDIO] = row.stream;
        ModelNotice(OSDBT_AUDIONOTE);
        EXPECT_EQ(State(), row.text) << row.stream;
    }
    // Another notice of the model leaves the line.
    info[OSDBT_AUDIO] = OSDBT_STREAMING;
    // Only OSDBT_AUDIONOTE updates the line. With any other notice the line stays stopped, even
    // though the stream now reads streaming.
    ModelNotice(OSDBT_AUDIONOTE + 1);
    EXPECT_EQ(State(), kStopped);
}

TEST_F(BTMusicPIPTest, TheKeysPressTheirButtonAndSendOneCommand)
{
    // The command codes as the rows expect them. The third button, at x 135, sends 71, which has
    // no key here.
    constexpr int kNext = 72, kPrevious = 73, kPlay = 69, kPause = 70;
    const struct {
        int code, kind;
        int link;    // status 2
        int playing; // status 16
        std::vector<int> sent;
        int button;
        bool pressed;
    } rows[] = {
        // Held, the next key sends one next as it goes down.
        {PIPK_NEXT, AEV_HOLDSTART, OSDBT_LINKUP, 0, {kNext}, BTPIP_NEXT, true},
        {PIPK_NEXT, AEV_LONGPRESS, OSDBT_LINKUP, 0, {}, BTPIP_NEXT, true},
        {PIPK_NEXT, AEV_HOLDREPEAT, OSDBT_LINKUP, 0, {}, BTPIP_NEXT, true},
        {PIPK_NEXT, AEV_LONGRELEASE, OSDBT_LINKUP, 0, {}, BTPIP_NEXT, false},
        {PIPK_SEEKUP, AEV_HOLDSTART, OSDBT_LINKUP, 0, {kNext}, BTPIP_NEXT, true},
        {PIPK_SEEKUP, AEV_SHORTPRESS, OSDBT_LINKUP, 0, {}, BTPIP_NEXT, false},
        {PIPK_SWNEXT, AEV_DEFAULT, OSDBT_LINKUP, 0, {}, BTPIP_NEXT, false},
        {PIPK_PREVIOUS, AEV_HOLDSTART, OSDBT_LINKUP, 0, {kPrevious}, BTPIP_PREVIOUS, true},
        {PIPK_SWPREVIOUS, AEV_SHORTPRESS, OSDBT_LINKUP, 0, {}, BTPIP_PREVIOUS, false},
        {PIPK_SEEKDOWN, AEV_HOLDSTART, OSDBT_LINKUP + 2, 0, {kPrevious}, BTPIP_PREVIOUS, true},
        {PIPK_SEEKDOWN, AEV_LONGRELEASE, OSDBT_LINKUP, 0, {}, BTPIP_PREVIOUS, false},
        {PIPK_PLAYPAUSE, AEV_HOLDSTART, OSDBT_LINKUP, 0, {kPlay}, BTPIP_PLAYPAUSE, true},
        {PIPK_PLAYPAUSE, AEV_SHORTPRESS, OSDBT_LINKUP, 1, {}, BTPIP_PLAYPAUSE, false},
        {PIPK_PLAYPAUSE, AEV_HOLDSTART, OSDBT_LINKUP, 1, {kPause}, BTPIP_PLAYPAUSE, true},
        {PIPK_PLAYPAUSE, AEV_SHORTPRESS, OSDBT_LINKUP, 1, {}, BTPIP_PLAYPAUSE, false},
        // The link down: the press shows, nothing goes to the phone.
        {PIPK_NEXT, AEV_HOLDSTART, OSDBT_LINKUP - 1, 0, {}, BTPIP_NEXT, true},
        {PIPK_NEXT, AEV_SHORTPRESS, OSDBT_LINKUP - 1, 0, {}, BTPIP_NEXT, false},
    };
    // Only AEV_HOLDSTART sends, once per press. Later kinds keep or release the button. The
    // playing flag picks play (69) or pause (70). A link of LINKUP + 2 still sends, while LINKUP -
    // 1 does not.
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    for (const auto& row : rows) {
        info[OSDBT_LINK] = row.link;
        info[OSDBT_PLAYING] = row.playing;
        // Clearing before each key makes every row's expected list hold that key's commands alone.
        operations.clear();
        Key(row.code, row.kind);
        EXPECT_EQ(operations, row.sent) << row.code << " kind " << row.kind << " link " << row.link;
        EXPECT_EQ(Pressed(row.button), row.pressed) << row.code << " kind " << row.kind;
    }
    // In a call nothing goes to the phone.
    info[OSDBT_LINK] = OSDBT_LINKUP;
    // With a call active, the press still shows, but no command reaches the phone.
    info[OSDBT_CALLSTATE] = OSDBT_CALLACTIVE;
    operations.clear();
    Key(PIPK_NEXT, AEV_HOLDSTART);
    EXPECT_TRUE(operations.empty());
    EXPECT_TRUE(Pressed(BTPIP_NEXT));
}

TEST_F(BTMusicPIPTest, TheButtonsSendTheirCommand)
{
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    const struct {
        int x;
        std::vector<int> sent;
    } rows[] = {{6, {73}}, {70, {69}}, {135, {71}}, {200, {72}}};
    for (const auto& row : rows) {
        operations.clear();
        Tap(PIP_X + row.x + 32, 405 + 29);
        EXPECT_EQ(operations, row.sent) << row.x;
    }
    // With the playing flag set, the same play/pause button sends pause (70) instead of play (69).
    info[OSDBT_PLAYING] = 1;
    operations.clear();
    Tap(PIP_X + 70 + 32, 405 + 29);
    EXPECT_EQ(operations, std::vector<int>{70});
}

TEST_F(BTMusicPIPTest, KeysWhileTheLayerIsHeldDownByARunningScreenAreNotItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    // While suppressed, the layer neither presses the button nor sends the command for the key.
    layer->SetSuppressed(TRUE);
    Key(PIPK_NEXT, AEV_HOLDSTART);
    EXPECT_TRUE(operations.empty());
    EXPECT_FALSE(Pressed(BTPIP_NEXT));
}

TEST_F(BTMusicPIPTest, TheDeviceFailureClosesAfterItsMessageTime)
{
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    // A device failure returns the negated kMessageTime, while a model error returns 0.
    EXPECT_EQ(pip->MessagePanel(MSG_DEVICEFAILED), -CBTMusicPIP::kMessageTime);
    EXPECT_EQ(pip->MessagePanel(MSG_MODELERROR), 0);
}

} // namespace
