// The DVD deck's picture-in-picture screen over the DVD model on a scripted
// bridge, in the PIP layer: the container opens on the page of the disc in
// the deck and follows a new disc, the disc-state page's texts, its giving
// up without a disc and its eject of an unreadable disc, the keys as player
// actions; and the pages as the driver sees them beside the map, the video
// pages over a test pattern in the video plane.
#include "Source/screens/media/dvd/DVDPIP.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/dvd/DVDDiscPIP.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDStatePIP.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/SheetCodes.h"
#include "platform/gfx/Screen.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/screens/media/DVDFixture.h"
#include "tests/wren/screens/media/DeviceSwitch.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using devices::DvdOperation;
using devices::DvdReport;

constexpr const char* kPipFolders[] = {"PIP", "Basic", "etc"};
constexpr int kDiscStatus = 87;
constexpr int kLoader = 0;
constexpr int kType = 1;

int Rep(DvdReport report)
{
    return static_cast<int>(report);
}

TEST(DVDPIPTables, TheDiscTypeNamesThePage)
{
    const struct {
        int type;
        int opens;  // the container's page on activation
        int number; // the disc-state page's request (12801)
    } cases[] = {
        {-1, DVDP_MANAGER, -2}, {0, DVDP_MANAGER, -1}, {1, DVDP_MANAGER, 0},  {2, DVDP_VIDEO, 1},
        {3, DVDP_VCD, 2},       {4, DVDP_CD, 3},       {5, DVDP_MUSIC, 4},    {6, DVDP_MOVIE, 5},
        {7, DVDP_PHOTO, 6},     {8, DVDP_MANAGER, 7},  {10, DVDP_MANAGER, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.opens, CDVDPIP::PageOfDiscType(c.type)) << c.type;
        if (c.type > 1) {
            EXPECT_EQ(c.number, CDVDStatePIP::PageNumber(c.type)) << c.type;
        }
    }
}

class DVDPIP : public settingstest::SettingsFixture {
protected:
    DVDPIP() : SettingsFixture(kPipFolders) {}
    void SetUp() override
    {
        SettingsFixture::SetUp();
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        bridge = new dvdtest::ScriptedDvdBridgeObject(target, &status, &sent, &captures, &playing, &sentAt);
        target->Release();
        bridge->RunRoundsByCaller();
        model = Hold(new CDVDModel(bridge, nullptr));
        Settle();
    }
    void TearDown() override
    {
        platform::Screen::Get().RemoveVideoPlane(kCapturePlane);
        SettingsFixture::TearDown();
    }
    void Disc(int type, int loader)
    {
        status[{kDiscStatus, kType}] = type;
        status[{kDiscStatus, kLoader}] = loader;
    }
    // The deck asked for, opened and connected (on its attach).
    void MakeReady()
    {
        model->Connection().ConnectDevice();
        bridge->Send(static_cast<int>(devices::BridgeReport::Opened));
        Pump();
        Settle();
        model->Connection().ConnectDevice();
        bridge->Send(static_cast<int>(devices::BridgeReport::Initialized));
        Pump();
        Settle();
        ASSERT_TRUE(model->IsDeviceReady());
    }
    // The PIP layer beside the map on a page.
    void ShowPip(int page)
    {
        static const CScreenTable tables[] = {MediaPipPages()};
        layer = new CPIPMain(tables);
        IxElementParams params{};
        params.Clear();
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        Settle();
        layer->SetPage(2, page, 0);
        Settle();
        ASSERT_TRUE(layer->IsShown());
        ASSERT_EQ(page, layer->GetActivePage()->GetId());
    }
    CDVDPIP* Container() { return dynamic_cast<CDVDPIP*>(layer->GetActivePage()); }
    int ContainerPage() { return Container() ? Container()->GetActivePageId() : 0; }
    CDVDStatePIP* StatePage()
    {
        return Container() ? dynamic_cast<CDVDStatePIP*>(Container()->GetActivePage()) : nullptr;
    }
    std::u16string StateText()
    {
        IxString text;
        QueryChild(StatePage(), DVDPIP_STATELINE, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }
    // The deck's picture: a test pattern of eight bars in the window.
    void ShowTestPattern()
    {
        static constexpr std::uint16_t kBars[] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
        std::vector<std::uint16_t> pixels(400 * 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                pixels[y * 400 + x] = y < 220 ? kBars[x / 50] : ((x / 25 + y / 20) % 2 ? 0xFFFF : 0x0000);
        ASSERT_TRUE(platform::Screen::Get().SetVideoPlane(kCapturePlane, CDVDDiscPIP::kVideoRect, pixels.data(), 400));
    }
    void SetText(IxElement* page, int id, const char16_t* text) { SetChildText(page, id, IxString(text), TRUE); }

    static constexpr int kCapturePlane = 1;
    std::map<std::pair<int, int>, int> status;
    std::vector<dvdtest::Command> sent;
    std::vector<std::u16string> captures;
    dvdtest::ScriptedTarget playing;
    std::vector<DWORD> sentAt;
    dvdtest::ScriptedDvdBridgeObject* bridge = nullptr;
    CDVDModel* model = nullptr;
    CPIPMain* layer = nullptr;
};

TEST_F(DVDPIP, TheContainerOpensOnTheDiscsPageAndFollowsANewDisc)
{
    Disc(3, 4);
    ASSERT_NO_FATAL_FAILURE(ShowPip(FID_DVD));
    EXPECT_EQ(DVDP_VCD, ContainerPage());
    const struct {
        int type;
        int page;
    } cases[] = {
        {7, DVDP_PHOTO},   {7, DVDP_PHOTO}, // already there: the page stays as it was
        {2, DVDP_VIDEO},   {9, DVDP_VIDEO}, // no page of its own: the page stays
        {1, DVDP_MANAGER}, {5, DVDP_MUSIC}, {-1, DVDP_MANAGER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        IxElement* before = Container()->GetActivePage();
        Disc(c.type, 4);
        Act(MODELID_DVD, DVDN_CONNECTION, AUXC_DETACHED);
        EXPECT_EQ(c.page, ContainerPage());
        if (before && before->GetId() == c.page) {
            EXPECT_EQ(before, Container()->GetActivePage());
        }
    }
    // The disc-state page's request shows the page of its number, 0 the
    // disc-state page whatever disc is in.
    Act(DVDPIP_SHOWPAGE, AEV_DEFAULT, 3);
    EXPECT_EQ(DVDP_CD, ContainerPage());
    Act(DVDPIP_SHOWPAGE, AEV_DEFAULT, 0);
    EXPECT_EQ(DVDP_MANAGER, ContainerPage());
}

TEST_F(DVDPIP, TheKeysBecomePlayerActionsWhenLetGo)
{
    Disc(2, 4);
    ASSERT_NO_FATAL_FAILURE(MakeReady());
    ASSERT_NO_FATAL_FAILURE(ShowPip(FID_DVD));
    const int playing = static_cast<int>(devices::BridgeReport::Playing);
    const int paused = static_cast<int>(devices::BridgeReport::PausedNow);
    const struct {
        int key;
        int kind;
        int report; // what the deck said before
        std::string posted;
    } cases[] = {
        {PIPK_SWNEXT, AEV_LONGPRESS, playing, ""},
        {PIPK_SWNEXT, AEV_HOLDSTART, playing, ""},
        {PIPK_SWNEXT, AEV_SHORTPRESS, playing, "3741/4096 12802/4096 "},
        {PIPK_NEXT, AEV_LONGRELEASE, playing, "3741/4096 12802/4096 "},
        {PIPK_SWPREVIOUS, AEV_SHORTPRESS, playing, "3740/4096 12802/4096 "},
        {PIPK_PREVIOUS, AEV_HOLDREPEAT, playing, ""},
        {PIPK_PLAYPAUSE, AEV_SHORTPRESS, playing, "3731/4096 12802/4096 "},
        {PIPK_PLAYPAUSE, AEV_SHORTPRESS, paused, "3730/4096 12802/4096 "},
        {PIPK_PLAYPAUSE, AEV_LONGPRESS, playing, ""},
        {ACMD_DVD_CANNOTSTART, AEV_DEFAULT, playing, "13173/4096 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.kind));
        bridge->Send(c.report);
        Pump();
        Settle();
        ASSERT_EQ(c.report == playing ? AUXS_PLAYING : AUXS_PAUSED, model->GetPlayState());
        frametest::PostedActions posted(
            {PIP_PLAY, PIP_PAUSE, PIP_PREVIOUS, PIP_NEXT, PIP_RESTARTIDLE, FID_EXT_TILT_DVDERROR});
        Act(c.key, c.kind, 0);
        EXPECT_EQ(c.posted, posted.text);
    }
}

TEST_F(DVDPIP, WithoutADiscTheStatePageSaysSoAndGivesUpAfterThreeSeconds)
{
    Disc(0, 0);
    frametest::PostedActions out({IXA_BACK, IXA_VIEWLEFT});
    const std::uint64_t start = clock.Now();
    ASSERT_NO_FATAL_FAILURE(ShowPip(FID_DVD));
    ASSERT_NE(StatePage(), nullptr);
    EXPECT_EQ(u"디스크가 없습니다.", StateText());
    EXPECT_TRUE(StatePage()->IsGiveUpRunning());
    // The page came up at start; the deck's connection took its pauses on
    // the clock after.
    Wait(static_cast<int>(start + CDVDStatePIP::kGiveUpMs - 10 - clock.Now()));
    EXPECT_EQ("", out.text);
    Wait(10);
    EXPECT_EQ("312/4096 201/4096 ", out.text);
    EXPECT_FALSE(StatePage()->IsGiveUpRunning());
}

TEST_F(DVDPIP, TheStatePageShowsTheDecksStatesAndEjectsAnUnreadableDisc)
{
    connection->SetDisc(BoardDiscValue::Inserted);
    Settle();
    Disc(0, 4);
    ASSERT_NO_FATAL_FAILURE(MakeReady());
    ASSERT_NO_FATAL_FAILURE(ShowPip(FID_DVD));
    ASSERT_NE(StatePage(), nullptr);
    const struct {
        const char* shot;
        int loader;
        const char16_t* text;
        bool givesUp;
        std::string posted; // the tilt's angle once the deck reads
    } cases[] = {
        {"NoDisc", 0, u"디스크가 없습니다.", true, ""},
        {"Ejected", 1, u"디스크가 배출되었습니다.", true, ""},
        {"Ejecting", 2, u"디스크를 배출합니다.", false, "13161/4096 "},
        {"Inserting", 3, u"디스크를 삽입합니다.", false, "13161/4096 "},
        {"Reading", 4, u"디스크를 읽고 있습니다.", false, "13161/4096 "},
        // A state the deck should not report reads as reading.
        {"Unknown", 7, u"디스크를 읽고 있습니다.", false, "13161/4096 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        frametest::PostedActions posted({TILTLASTANGLE, DVDPIP_SHOWPAGE});
        Disc(0, c.loader);
        Act(MODELID_DVD, Rep(DvdReport::Disc), 0);
        EXPECT_EQ(c.text, StateText());
        EXPECT_EQ(c.givesUp, StatePage()->IsGiveUpRunning() != FALSE);
        EXPECT_EQ(c.posted, posted.text);
        Repaint();
        if (c.loader <= 4) {
            EXPECT_TRUE(screenshot::ScreenMatchesReference(c.shot));
        }
    }
    // Reading a disc the deck knows: its page.
    frametest::ActionListener asked(DVDPIP_SHOWPAGE);
    Disc(6, 4);
    Act(MODELID_DVD, Rep(DvdReport::Disc), 0);
    ASSERT_EQ(1u, asked.heard.size());
    EXPECT_EQ(5, asked.heard[0].value);
    EXPECT_EQ(DVDP_MOVIE, ContainerPage());
    // A disc the deck cannot read goes out 2 s after its text.
    Disc(0, 4);
    Act(DVDPIP_SHOWPAGE, AEV_DEFAULT, 0);
    ASSERT_NE(StatePage(), nullptr);
    Act(MODELID_DVD, Rep(DvdReport::Unreadable), 0);
    EXPECT_EQ(u"디스크를 읽을 수 없습니다.", StateText());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Unreadable"));
    sent.clear();
    Wait(CDVDStatePIP::kEjectMs - 10);
    EXPECT_TRUE(sent.empty());
    Wait(10);
    const dvdtest::Command eject{static_cast<int>(DvdOperation::Loader),
                                 static_cast<int>(devices::DvdLoaderOperation::Eject)};
    EXPECT_EQ(std::vector<dvdtest::Command>{eject}, sent);
    EXPECT_FALSE(StatePage()->IsEjectRunning());
}

TEST_F(DVDPIP, TheDeckReadyTakesTheSourceAndBringsTheDiscsPage)
{
    connection->SetDisc(BoardDiscValue::Inserted);
    Settle();
    Disc(-1, 4);
    ASSERT_NO_FATAL_FAILURE(ShowPip(FID_DVD));
    ASSERT_NE(StatePage(), nullptr);
    EXPECT_EQ(u"디스크를 읽고 있습니다.", StateText());
    Disc(4, 4);
    ASSERT_NO_FATAL_FAILURE(MakeReady());
    EXPECT_EQ(DVDP_CD, ContainerPage());
    IxModelCenter* center = IxModelCenter::GetInstance();
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(MODELID_DVD, center->Sources().GetSourceOwnerId(ZONE_MAIN));
}

// The pages beside the map: the disc's fields as the model fills them,
// the video pages over the deck's picture, the cover while driving.
TEST_F(DVDPIP, ThePagesAsTheDriverSeesThem)
{
    ASSERT_NO_FATAL_FAILURE(ShowTestPattern());
    const struct {
        const char* shot;
        int page;
        std::vector<std::pair<int, const char16_t*>> fields;
    } cases[] = {
        {"DvdVideo", DVDP_VIDEO, {{MSC_POSITION, u"01:02:03"}, {MSC_TRACKNUMBER, u"12"}}},
        {"VideoCd", DVDP_VCD, {{MSC_POSITION, u"00:04:05"}, {MSC_TRACKNUMBER, u"3"}}},
        {"AudioCd", DVDP_CD, {{MSC_POSITION, u"00:02:17"}, {MSC_TRACKNUMBER, u"7"}}},
        {"DataMusic",
         DVDP_MUSIC,
         {{MSC_POSITION, u"00:01:09"},
          {MSC_LENGTH, u" / 00:03:52"},
          {MSC_INFO1, u"MUSIC"},
          {MSC_INFO2, u"03 Song of the road.mp3"}}},
        {"DataMovie",
         DVDP_MOVIE,
         {{MSC_POSITION, u"00:10:00"},
          {MSC_LENGTH, u" / 01:30:00"},
          {MSC_INFO1, u"MOVIE"},
          {MSC_INFO2, u"Holiday.avi"}}},
        {"DataPhoto", DVDP_PHOTO, {{MSC_TRACKNUMBER, u"4/20"}, {MSC_INFO1, u"PHOTO"}, {MSC_INFO2, u"Beach.jpg"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        ASSERT_NO_FATAL_FAILURE(ShowPip(c.page));
        auto* page = dynamic_cast<CDVDDiscPIP*>(layer->GetActivePage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(model, page->Dvd());
        // The deck's picture goes into the page's window.
        const devices::XxVideoPlacement& window = model->Video().GetAppliedWindow();
        EXPECT_EQ((std::vector<int>{400, 90, 400, 300}),
                  (std::vector<int>{window.x, window.y, window.width, window.height}));
        for (const auto& [id, text] : c.fields)
            SetText(page, id, text);
        Repaint();
        EXPECT_TRUE(screenshot::ScreenMatchesReference(c.shot));
        frame->PopLayer(FID_OSD);
        Settle();
    }
}

// The DVD beside the map in its container: the deck's picture goes into
// the video page's window and stays there when a screen pushed over the
// layer (the rear view) goes and the layer resumes, so that the picture
// shown again after it is beside the map; once the layer has gone, a
// screen that resumes puts the picture over the whole screen again.
TEST_F(DVDPIP, TheDecksPictureStaysInThePagesWindowWhenTheLayerResumes)
{
    const auto window = [&] {
        const devices::XxVideoPlacement& applied = model->Video().GetAppliedWindow();
        return std::vector<int>{applied.x, applied.y, applied.width, applied.height};
    };
    const std::vector<int> beside{400, 90, 400, 300};
    Disc(2, 4);
    ASSERT_NO_FATAL_FAILURE(ShowPip(FID_DVD));
    ASSERT_EQ(DVDP_VIDEO, ContainerPage());
    EXPECT_EQ(beside, window());

    auto* over = new IxView;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, FID_CAMERAREADY, 0);
    over->Create(&params);
    frame->GetKernel()->PushTopLayer(over, nullptr, 1);
    Settle();
    frame->PopLayer(FID_CAMERAREADY);
    Settle();
    EXPECT_EQ(beside, window());

    frame->PopLayer(FID_OSD);
    Settle();
    model->ResumeScreen(ZONE_MAIN);
    EXPECT_EQ((std::vector<int>{0, 0, 800, 480}), window());
}

TEST_F(DVDPIP, TheCoverHidesThePictureOnlyWhileDriving)
{
    ASSERT_NO_FATAL_FAILURE(ShowTestPattern());
    ASSERT_NO_FATAL_FAILURE(ShowPip(DVDP_VIDEO));
    auto* page = dynamic_cast<CDVDDiscPIP*>(layer->GetActivePage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetCover(), nullptr);
    ASSERT_TRUE(movietest::SetUnitDevice(DEVNO_PARK, TRUE));
    Act(ACMD_PARKBRAKE, AEV_DEFAULT, TRUE);
    EXPECT_FALSE(page->GetCover()->IsCoverShown());
    model->Video().VideoOn();
    Settle();
    ASSERT_TRUE(model->ShowsVideo());
    page->ShowVideoState(TRUE);
    EXPECT_TRUE(page->GetCover()->IsCoverShown());
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Cover"));
    ASSERT_TRUE(movietest::SetUnitDevice(DEVNO_PARK, FALSE));
    Act(ACMD_PARKBRAKE, AEV_DEFAULT, FALSE);
    EXPECT_FALSE(page->GetCover()->IsCoverShown());
}

} // namespace
