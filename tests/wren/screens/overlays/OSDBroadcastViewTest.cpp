// The DMB and DAB title bars over a scripted bridge on the manual clock, in
// an overlay layer of their own whose show requests are answered as the
// shell answers them: the channel as the driver sees it on the bar, the
// channel's name in the font of the moment, the keys as the kernel delivers
// them (what the bar posts, only while no scan runs), and the reset message
// that keeps the bar up for its 12 s, then the channel for five seconds.
#include "Source/screens/overlays/OSDBroadcastView.h"

#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/ShellIds.h"
#include "Source/models/DMBModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/UnitFonts.h"
#include "platform/base/Text.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/RadioFixture.h"
#include "tests/wren/screens/overlays/BroadcastTestParts.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace radiotest;
using namespace broadcasttest;

// Writes down what the bar posts and, as the shell does, shows the layer
// when the bar asks for it.
class ShellAnswers : public PostedActions {
public:
    ShellAnswers()
        : PostedActions(
            {BTN_PREV, BTN_NEXT, BTN_BROADCAST_SCAN, BTN_BROADCAST_SCANCANCEL, PIPR_RESETDONE, ACMD_OSDSHOW})
    {
    }
    int ActionIsInvoked(int code, int kind, LPARAM param) override
    {
        if (code == ACMD_OSDSHOW && layer)
            layer->ShowLayer(param != 0);
        return PostedActions::ActionIsInvoked(code, kind, param);
    }
    COverlaySheet* layer = nullptr;
};

class OSDBroadcastViewTest : public BroadcastOverlayFixture {
protected:
    void SetUp() override
    {
        SetUpBroadcast({"OSD", "Basic"});
        auto answers = std::make_unique<ShellAnswers>();
        shell = answers.get();
        posted = std::move(answers);
    }
    // The bar, tuned to MBC TV, in its layer over the map.
    void ShowBar(bool dmb)
    {
        TuneBroadcast(dmb);
        MakeLayer(0, OSD_WIDTH, OSD_HEIGHT, OSD_TIMEOUT);
        shell->layer = layer;
        bar = dmb ? static_cast<COSDBroadcastView*>(new COSDDMBView(broadcast))
                  : static_cast<COSDBroadcastView*>(new COSDDABView(broadcast));
        ShowPage(dmb ? FID_DMB : FID_DAB, bar, OSD_WIDTH, OSD_HEIGHT);
    }
    IxTextLabel* Label(int id)
    {
        return dynamic_cast<IxTextLabel*>(bar->FindElement(IXFIND_ID, id, nullptr, bar, bar));
    }
    std::string Channel()
    {
        IxTextLabel* label = Label(RVC_CHANNELNAME);
        return label ? platform::ToUtf8(std::u16string_view(label->GetText().Text())) : "(none)";
    }
    int ChannelFont()
    {
        IxTextLabel* label = Label(RVC_CHANNELNAME);
        return label ? label->GetFont() : -1;
    }
    bool Visible(int id)
    {
        IxElement* child = bar->FindElement(IXFIND_ID, id, nullptr, bar, bar);
        return child && !child->HasFlag(IXF_HIDDEN);
    }

    ShellAnswers* shell = nullptr; // the listener of the posts
    COSDBroadcastView* bar = nullptr;
};

TEST_F(OSDBroadcastViewTest, DmbBarWithItsChannel)
{
    ShowBar(true);
    EXPECT_EQ(Channel(), "MBC TV");
    EXPECT_EQ(ChannelFont(), PopupFont(OSDBAR_FONTNORMAL));
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(OSDBroadcastViewTest, DabBarWithItsChannel)
{
    ShowBar(false);
    EXPECT_EQ(Channel(), "MBC TV");
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(OSDBroadcastViewTest, TheChannelKeysByKindAndTheNameInTheFontOfTheMoment)
{
    struct Row {
        bool dmb;
        int code, kind;
        const char* posted;
    };
    const Row rows[] = {
        {true, FID_EXT_SEEKUPHELD, AEV_SHORTEND, "3740/4096 329/4096 "},
        {true, FID_EXT_SEEKDOWNHELD, AEV_HOLDREPEAT, "3741/4096 329/4096 "},
        {true, KEY_REMOTE_LEFTUPHELD, AEV_HOLDREPEAT, "3740/4096 329/4096 "},
        {true, KEY_REMOTE_LEFTDOWNHELD, AEV_SHORTEND, "3741/4096 329/4096 "},
        {true, KEY_REMOTE_RIGHTUPHELD, AEV_SHORTEND, "3740/4096 329/4096 "},
        {true, KEY_REMOTE_RIGHTDOWNHELD, AEV_SHORTEND, "3741/4096 329/4096 "},
        {true, FID_EXT_SEEKUPHELD, AEV_HOLDSTART, ""},
        {true, FID_EXT_SEEKUPHELD, AEV_SHORTPRESS, ""},
        {true, FID_EXT_SEEKUPHELD, AEV_LONGPRESS, ""},
        {true, FID_EXT_SEEKUPHELD, AEV_LONGRELEASE, ""},
        // The DAB bar hears the remote's and the wheel's keys as plain
        // actions only, which step nothing.
        {false, FID_EXT_SEEKUPHELD, AEV_SHORTEND, "3740/4096 329/4096 "},
        {false, FID_EXT_SEEKDOWNHELD, AEV_HOLDREPEAT, "3741/4096 329/4096 "},
        {false, KEY_REMOTE_LEFTUPHELD, AEV_SHORTEND, ""},
        {false, KEY_REMOTE_RIGHTDOWNHELD, AEV_HOLDREPEAT, ""},
    };
    for (bool dmb : {true, false}) {
        ShowBar(dmb);
        for (const Row& row : rows) {
            if (row.dmb != dmb)
                continue;
            SCOPED_TRACE(std::to_string(row.code) + "/" + std::to_string(row.kind) + (dmb ? " DMB" : " DAB"));
            Key(row.code, row.kind);
            EXPECT_EQ(Heard(), row.posted);
            // The channel the key stepped to is tuned once it settled.
            if (*row.posted) {
                Wait(kRadioSettleMs);
                Drain();
                Tuned();
            }
        }
        frame->PopLayer(FID_OSD);
        Drain();
        broadcast->Release();
        broadcast = nullptr;
        layer = nullptr;
    }
}

TEST_F(OSDBroadcastViewTest, TheNameIsYellowWhileTheKeyStepsGreyWhileTheChannelIsTunedAndWhiteWhenItPlays)
{
    ShowBar(true);
    Key(KEY_REMOTE_LEFTDOWNHELD, AEV_SHORTEND);
    EXPECT_EQ(Heard(), "3741/4096 329/4096 ");
    EXPECT_EQ(ChannelFont(), PopupFont(OSDBAR_FONTHIGHLIGHT));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Stepping"));
    // The step settles and the channel is tuned.
    Wait(kRadioSettleMs);
    Drain();
    EXPECT_EQ(ChannelFont(), PopupFont(OSDBAR_FONTPENDING));
    EXPECT_EQ(log, Log{"tune 2"});
    Tuned();
    EXPECT_EQ(Channel(), "SBS TV");
    EXPECT_EQ(ChannelFont(), PopupFont(OSDBAR_FONTNORMAL));
}

TEST_F(OSDBroadcastViewTest, TheScanKeyStartsAndCancelsTheScanAndNoChannelKeyActsMeanwhile)
{
    ShowBar(true);
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    EXPECT_EQ(Heard(), "3501/4096 ");
    ASSERT_TRUE(broadcast->IsScanning());
    EXPECT_TRUE(Visible(OSDBAR_SCANTEXT));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Scanning"));
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTEND);
    Key(KEY_REMOTE_RIGHTDOWNHELD, AEV_HOLDREPEAT);
    EXPECT_EQ(Heard(), "");
    Key(FID_EXT_SCANKEY, AEV_SHORTPRESS);
    EXPECT_EQ(Heard(), "3502/4096 ");
}

TEST_F(OSDBroadcastViewTest, TheResetMessageKeepsTheBarUpTwelveSecondsThenTheChannelFive)
{
    ShowBar(true);
    ASSERT_TRUE(layer->IsShown());
    Wait(OSD_TIMEOUT);
    Drain();
    ASSERT_FALSE(layer->IsShown());
    Report(TunerReport::ModuleReset);
    ASSERT_TRUE(bar->IsResetShown());
    EXPECT_FALSE(Visible(RVC_CHANNELNAME));
    EXPECT_TRUE(layer->IsShown());
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
    // The keys do nothing meanwhile.
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTEND);
    Key(KEY_REMOTE_RIGHTDOWNHELD, AEV_HOLDREPEAT);
    EXPECT_EQ(Heard(), "329/4096 ");
    // Up every second of the message, whatever the bar's own time.
    for (int second = 1; second < PIPR_RESETMS / 1000; ++second) {
        Wait(1000);
        Drain();
        ASSERT_TRUE(layer->IsShown()) << second << " s";
        ASSERT_TRUE(bar->IsResetShown()) << second << " s";
    }
    Wait(1000);
    Drain();
    EXPECT_FALSE(bar->IsResetShown());
    EXPECT_TRUE(Visible(RVC_CHANNELNAME));
    EXPECT_EQ(Channel(), "MBC TV");
    EXPECT_TRUE(layer->IsShown());
    EXPECT_NE(Heard().find("3508/4108 329/4096 "), std::string::npos);
    Wait(OSD_TIMEOUT - 100);
    Drain();
    EXPECT_TRUE(layer->IsShown());
    Wait(100);
    Drain();
    EXPECT_FALSE(layer->IsShown());
    // The keys are the bar's again.
    Key(FID_EXT_SEEKUPHELD, AEV_SHORTEND);
    EXPECT_EQ(Heard(), "3740/4096 329/4096 ");
}

} // namespace
