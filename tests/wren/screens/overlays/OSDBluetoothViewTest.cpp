// The Bluetooth title bar over the scripted Bluetooth bridge, in an overlay
// layer of its own: "Bluetooth Music" while the phone streams, "Bluetooth
// Phone" else, as the driver sees them; the keys step the phone's tracks
// and play or pause it only while its audio link is up.
#include "Source/screens/overlays/OSDDeviceViews.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/ui/BluetoothUiFixture.h"

#include <vector>

namespace {

using namespace bttest;

// Fixture that puts the OSD and Basic pictures into the unit's root before the base SetUp runs, so
// they are in place when the base fixture builds on the unit.
class OSDBluetoothViewTest : public BluetoothUiTest {
protected:
    void SetUp() override
    {
        unitpictures::Put(unit.Root(), {"OSD", "Basic"});
        BluetoothUiTest::SetUp();
    }
    void TearDown() override
    {
        // The layer is popped only if a test left it shown; Settle then lets the pop's pending
        // work run before the base fixture tears down.
        if (frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Settle();
        BluetoothUiTest::TearDown();
    }
    void ShowBar()
    {
        // The layer is created hidden with OSD_TIMEOUT, and the bar only becomes visible through
        // the SetPage call below.
        layer = new COverlaySheet(OSD_TIMEOUT);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        // The model gets an extra reference here, just before it is handed to the bar.
        model->AddRef();
        bar = new COSDBluetoothView(model);
        params.Clear();
        params.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, FID_BLUETOOTH, IXF_CREATEONACTIVATE);
        bar->Create(&params);
        layer->AddPage(bar);
        // Because ShowBar returns void, a failed ASSERT_TRUE here ends only this helper, not the
        // calling test.
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        layer->SetPage(2, FID_BLUETOOTH, 0);
        Settle();
    }
    void Key(int code, int kind)
    {
        // Each key is pushed as a global action with a zero parameter, then settled, so the bar
        // has acted before the caller checks what was sent.
        PushGlobalAction(code, kind, 0);
        Settle();
    }

    COverlaySheet* layer = nullptr;
    COSDBluetoothView* bar = nullptr;
};

TEST_F(OSDBluetoothViewTest, MusicWhileThePhoneStreamsElsePhone)
{
    info[OSDBT_AUDIO] = OSDBT_STREAMING;
    ShowBar();
    EXPECT_TRUE(Shown(bar, OSDBAR_BTMUSIC));
    EXPECT_FALSE(Shown(bar, OSDBAR_BTPHONE));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("BluetoothMusic"));
    // Changing the audio word alone does not update the bar; the model's notice makes it re-read
    // the word, and Repaint draws the result before the screenshot.
    info[OSDBT_AUDIO] = 1;
    ModelNotice(OSDBT_AUDIONOTE);
    Repaint();
    EXPECT_FALSE(Shown(bar, OSDBAR_BTMUSIC));
    EXPECT_TRUE(Shown(bar, OSDBAR_BTPHONE));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("BluetoothPhone"));
}

TEST_F(OSDBluetoothViewTest, TheKeysSendOnlyWhileTheLinkIsUp)
{
    struct Row {
        int code, kind;
        int sent; // 0: nothing
    };
    // Each row pairs a key and its kind with the one operation expected while the link is up; for
    // example, seek-up on a short press sends 72, while seek-up on hold-start sends nothing.
    const Row rows[] = {
        {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, 72},    {FID_EXT_SEEKUPHELD, AEV_HOLDSTART, 0},
        {FID_EXT_SEEKDOWNHELD, AEV_LONGRELEASE, 73}, {KEY_REMOTE_LEFTUPHELD, AEV_DEFAULT, 72},
        {KEY_REMOTE_RIGHTDOWNHELD, AEV_DEFAULT, 73}, {KEY_REMOTE_PLAYPAUSEHELD, AEV_SHORTPRESS, 69},
    };
    ShowBar();
    // The first pass has the link down, so every row must send nothing.
    for (const bool up : {false, true}) {
        info[OSDBT_LINK] = up ? OSDBT_LINKUP : 2;
        for (const Row& row : rows) {
            // The operations are cleared before each key, so each check sees only that key's
            // operations.
            operations.clear();
            Key(row.code, row.kind);
            // For example, with the link up, the row {FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, 72}
            // expects {72}; with the link down, it expects {}. A row whose sent value is 0 expects
            // {} in both passes.
            const std::vector<int> expected = up && row.sent ? std::vector<int>{row.sent} : std::vector<int>{};
            EXPECT_EQ(operations, expected) << row.code << " " << row.kind << " link " << up;
        }
    }
    // Playing, the play key pauses; in a call nothing is sent.
    info[OSDBT_PLAYING] = 1;
    // The link is still up from the last pass, so any change in what is sent comes from the
    // playing and call words set here.
    operations.clear();
    Key(KEY_REMOTE_PLAYPAUSEHELD, AEV_SHORTPRESS);
    EXPECT_EQ(operations, std::vector<int>{70});
    info[OSDBT_CALLSTATE] = OSDBT_CALLACTIVE;
    operations.clear();
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTPRESS);
    EXPECT_TRUE(operations.empty());
}

} // namespace
