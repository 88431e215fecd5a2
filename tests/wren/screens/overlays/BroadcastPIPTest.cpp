// The DMB and DAB pages of the picture-in-picture layer over a scripted
// bridge on the manual clock: the pages as the driver sees them beside the
// map (the picture through its window, the scan's message, the DAB text,
// the reset popup, the cover while the car moves), where the picture is
// asked for, and the keys as the kernel delivers them (the channel keys
// only while no scan runs and not during the reset message, the scan key,
// the end of the reset message 12 s later and the channel tuned again).
#include "Source/screens/overlays/BroadcastPIP.h"

#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Text.h"
#include "platform/gfx/Screen.h"
#include "tests/common/Screenshot.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/models/RadioFixture.h"
#include "tests/wren/screens/overlays/BroadcastTestParts.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace broadcasttest;

std::string Utf8(const IxString& text)
{
    return platform::ToUtf8(std::u16string_view(text.Text()));
}

class BroadcastPIPTest : public BroadcastOverlayFixture {
protected:
    void SetUp() override
    {
        SetUpBroadcast({"PIP", "Basic", "DMB_DAB"});
        ASSERT_NE(devices->AddDevice(DEVNO_PARK, nullptr, 0, 0, 0, 0), nullptr);
        posted = std::make_unique<PostedActions>(std::initializer_list<int>{BTN_PREV, BTN_NEXT, BTN_BROADCAST_SCAN,
                                                                            BTN_BROADCAST_SCANCANCEL, PIPR_RESETDONE});
    }
    void TearDown() override
    {
        if (layer && frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Drain();
        platform::Screen::Get().RemoveVideoPlane(0);
        BroadcastOverlayFixture::TearDown();
    }
    // The page, tuned to MBC TV, in the layer beside the map.
    void ShowPage(bool dmb)
    {
        TuneBroadcast(dmb);
        MakeLayer(PIP_X, PIP_WIDTH, PIP_HEIGHT, 0);
        pip = dmb ? static_cast<CBroadcastPIP*>(new CDMBPIP(broadcast))
                  : static_cast<CBroadcastPIP*>(new CDABPIP(broadcast));
        BroadcastOverlayFixture::ShowPage(dmb ? FID_DMB : FID_DAB, pip, PIP_WIDTH, PIP_HEIGHT);
    }
    void Park(BOOL driving)
    {
        devices->FindDevice(DEVNO_PARK)->nState = driving ? IXDS_MOUNTED : IXDS_REGISTERED;
        Key(ACMD_PARKBRAKE, AEV_DEFAULT);
    }
    // The picture of the channel on the video plane where the model put it:
    // bands of colour, as a test card.
    void Picture()
    {
        const RECT area = pip->VideoRect();
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
        static const std::uint16_t bands[] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = bands[x * 8 / width];
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(0, area, pixels.data(), width));
        Drain();
    }
    std::string Text(int id)
    {
        IxElement* child = pip->FindElement(IXFIND_ID, id, nullptr, pip, pip);
        if (auto* label = dynamic_cast<IxTextLabel*>(child))
            return Utf8(label->GetText());
        return "(none)";
    }
    // Whether a scrolling line holds a text.
    bool Written(int id)
    {
        auto* marquee = dynamic_cast<IxMarqueeText*>(pip->FindElement(IXFIND_ID, id, nullptr, pip, pip));
        return marquee && marquee->GetTextWidth() > 0;
    }
    bool Visible(int id)
    {
        IxElement* child = pip->FindElement(IXFIND_ID, id, nullptr, pip, pip);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    bool Pressed(int id)
    {
        IxElement* child = pip->FindElement(IXFIND_ID, id, nullptr, pip, pip);
        return child && child->HasFlag(IXF_PRESSED);
    }

    CBroadcastPIP* pip = nullptr;
};

TEST_F(BroadcastPIPTest, TheWindowsOnTheScreen)
{
    ShowPage(true);
    RECT box = pip->VideoRect();
    EXPECT_EQ(box.left, 400);
    EXPECT_EQ(box.top, 90);
    EXPECT_EQ(box.right - box.left, 400);
    EXPECT_EQ(box.bottom - box.top, 300);
    // The picture is placed in the window; the full screen's size and its
    // basic rectangle stay as they were.
    const int mode = broadcast->Video().GetVideoMode();
    const RadioRect basic = broadcast->Video().GetModeRect(1);
    RadioRect asked{};
    ASSERT_TRUE(broadcast->Video().GetVideoRect(&asked));
    EXPECT_EQ(asked.left, 400);
    EXPECT_EQ(asked.top, 90);
    EXPECT_EQ(asked.right, 800);
    EXPECT_EQ(asked.bottom, 390);
    EXPECT_EQ(broadcast->Video().PlacementMode(), 0);
    EXPECT_EQ(broadcast->Video().GetVideoMode(), mode);
    EXPECT_EQ(basic.left, 80);
    EXPECT_EQ(basic.right, 720);
    pip = new CDABPIP(nullptr);
    box = pip->VideoRect();
    EXPECT_EQ(box.left, 440);
    EXPECT_EQ(box.top, 90);
    EXPECT_EQ(box.right - box.left, 320);
    EXPECT_EQ(box.bottom - box.top, 240);
    delete pip;
}

TEST_F(BroadcastPIPTest, ThePictureStartsHalfASecondAfterThePageWhenItIsNotOn)
{
    ShowPage(true);
    EXPECT_FALSE(Visible(PIP_VIDEOWINDOW));
    Wait(PIPR_VIDEODELAYMS - 1);
    Drain();
    EXPECT_EQ(broadcast->GetStatus() & MSB_VIDEOON, 0u);
    Wait(1);
    Drain();
    EXPECT_NE(broadcast->GetStatus() & MSB_VIDEOON, 0u);
    EXPECT_TRUE(Visible(PIP_VIDEOWINDOW));
    EXPECT_FALSE(Visible(PIP_VIDEOOFF));
}

TEST_F(BroadcastPIPTest, DmbWithItsPictureThroughTheWindow)
{
    ShowPage(true);
    Report(TunerReport::VideoOn);
    EXPECT_TRUE(Visible(PIP_VIDEOWINDOW));
    EXPECT_FALSE(Visible(PIP_VIDEOOFF));
    EXPECT_TRUE(Written(RVC_CHANNELNAME));
    Picture();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(BroadcastPIPTest, DmbScanning)
{
    ShowPage(true);
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    EXPECT_EQ(Heard(), "3501/4096 ");
    ASSERT_TRUE(broadcast->IsScanning());
    EXPECT_EQ(Text(PIP_REMOVEDMESSAGE), "스캔 중 입니다.");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // No channel key while it runs; the scan key cancels it.
    Key(PIPK_NEXT, AEV_SHORTPRESS);
    Key(PIPK_SWPREVIOUS, AEV_HOLDREPEAT);
    EXPECT_EQ(Heard(), "");
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    EXPECT_EQ(Heard(), "3502/4096 ");
}

TEST_F(BroadcastPIPTest, DabWithItsText)
{
    ShowPage(false);
    bridge->text = u"Seoul FM - the morning news";
    Report(TunerReport::TextChanged);
    EXPECT_TRUE(Written(PIPR_BROADCASTTEXT));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(BroadcastPIPTest, TheChannelKeysPressTheirButtonAndPost)
{
    ShowPage(true);
    struct Row {
        int code, kind;
        const char* posted;
        bool upPressed, downPressed;
    };
    const Row rows[] = {
        {PIPK_NEXT, AEV_HOLDSTART, "", true, false},        {PIPK_NEXT, AEV_SHORTPRESS, "3740/4096 ", false, false},
        {PIPK_SEEKDOWN, AEV_HOLDSTART, "", false, true},    {PIPK_SEEKDOWN, AEV_HOLDREPEAT, "3741/4096 ", false, true},
        {PIPK_SEEKDOWN, AEV_LONGRELEASE, "", false, false}, {PIPK_SWNEXT, AEV_HOLDREPEAT, "3740/4096 ", true, false},
        {PIPK_SWNEXT, AEV_LONGRELEASE, "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + "/" + std::to_string(row.kind));
        Key(row.code, row.kind);
        EXPECT_EQ(Heard(), row.posted);
        EXPECT_EQ(Pressed(BTN_PREV), row.upPressed);
        EXPECT_EQ(Pressed(BTN_NEXT), row.downPressed);
    }
}

TEST_F(BroadcastPIPTest, TheResetMessageForTwelveSecondsThen3508)
{
    ShowPage(true);
    // The module failed the tune and was reset: nothing is tuned.
    broadcast->StopTuner();
    Report(TunerReport::ModuleReset);
    ASSERT_TRUE(pip->IsResetShown());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The channel keys do nothing meanwhile.
    Key(PIPK_NEXT, AEV_SHORTPRESS);
    Key(PIPK_SWPREVIOUS, AEV_HOLDREPEAT);
    EXPECT_EQ(Heard(), "");
    Wait(PIPR_RESETMS - 100);
    Drain();
    EXPECT_TRUE(pip->IsResetShown());
    EXPECT_EQ(Heard(), "");
    Wait(100);
    Drain();
    EXPECT_FALSE(pip->IsResetShown());
    // The module came back tuned to nothing: the channel again.
    EXPECT_EQ(Heard(), "3508/4108 ");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "tune 1");
}

TEST_F(BroadcastPIPTest, TheDrivingCoverOverDmb)
{
    ShowPage(true);
    Report(TunerReport::VideoOn);
    Picture();
    Park(TRUE);
    auto* cover = dynamic_cast<CPIPDrivePanel*>(pip->FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, pip, pip));
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->IsCoverShown());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    Park(FALSE);
    EXPECT_FALSE(cover->IsCoverShown());
}

} // namespace
