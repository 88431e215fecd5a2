// The overlays in the running shell, driven the way the board console
// drives it: the volume box over the navigation map and over the radio,
// gone 1.5 s after the key with the map shown again where it stood, the
// layers a driver opens over the map (the tilt screen, the mode popup) seen
// over it and gone again, and the radio's bar over the map that a seek key
// brings up with the next station for five seconds; the Bluetooth bar
// over the map tells the phone's music once the phone plays; the DMB bar
// over the map that the seek key brings up with the next channel, and the
// module's reset that keeps it up for the 12 s of its message; the iPod's
// bar over the map that the seek key steps to the next song, which plays
// half a second later; a DVD pushed into the deck with the map shown plays
// on its screen, the AV/NAVI key brings the map back over it and the seek
// key steps its chapter with the disc's bar telling the title and chapter.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/tilt/ExDeviceTilt.h"
#include "Source/models/DVDModel.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/IpodModel.h"
#include "Source/screens/overlays/OSDBroadcastView.h"
#include "Source/screens/overlays/OSDDiscView.h"
#include "Source/screens/overlays/OSDiPodView.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/RadioCodes.h"
#include "platform/base/Text.h"
#include "sim/Board.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestFilm.h"
#include "tests/common/TestPaths.h"
#include "tests/wren/shell/BoardShellFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

class OverlayShell : public BoardShellFixture {
protected:
    OverlayShell() : BoardShellFixture("wren-overlayshell", 20) {}
    void SetUp() override
    {
        CExDeviceTilt::ResetState();
        BoardShellFixture::SetUp();
    }
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        CExDeviceTilt::ResetState();
    }
    // The program reports from its own thread: runs the unit until the
    // condition holds, bounded in real time.
    // The unit started with the navigation card in, the map asked for.
    void StartWithTheMap()
    {
        ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
        ASSERT_NO_FATAL_FAILURE(OpenAndRun());
        ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; }))
            << "navi-mode " << core->Navi().GetNaviMode();
        // The radio runs after the intro; the AV/NAVI key brings the map.
        ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0; }))
            << "navigation view " << core->Screen().fidNavi;
        Run(1000);
        // The radio's bar that came up with the map has gone again, and the
        // map is painted whole where it was.
        Run(OSD_TIMEOUT);
        const screenshot::Difference left = WholeMapLeft();
        ASSERT_TRUE(left.Empty()) << left.box.left << "," << left.box.top << " " << left.box.right << ","
                                  << left.box.bottom;
    }
    // A line of the console's status ("view 3001").
    std::string Status(const std::string& name)
    {
        const std::string status = board->Run({"status"});
        const std::size_t at = status.find("\n" + name + " ");
        return at == std::string::npos ? std::string() : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    }
    // Runs the unit until its clock reads that tick.
    void RunToTick(DWORD tick)
    {
        while (GetTickCount() < tick)
            Run(20);
    }
    // Whether the console's status holds that line.
    bool Hears(const std::string& line) { return board->Run({"status"}).find("\n" + line + "\n") != std::string::npos; }
    bool BoxShown() const { return frame->IsLayerShown(FID_VOLUME) != nullptr; }
    // The text of the OSD bar's child of that id.
    std::string BarText(int id)
    {
        COverlaySheet* osd = core->Osd().GetOsdLayer();
        auto* label
            = dynamic_cast<IxTextLabel*>(osd ? osd->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr) : nullptr);
        return label ? platform::ToUtf8(std::u16string_view(label->GetText().Text())) : std::string("(none)");
    }
    // Whether the OSD bar's child of that id is there and not hidden.
    bool BarShows(int id)
    {
        COverlaySheet* osd = core->Osd().GetOsdLayer();
        IxElement* child = osd ? osd->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr) : nullptr;
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // The volume key (held 100 ms): the box opens, the console tells the
    // step; it is still there 1 s after the key and gone 1.5 s after it.
    void VolumeKeyOpensTheBoxForOneAndAHalfSeconds()
    {
        ASSERT_EQ(board->Run({"key", "vol-up", "--hold", "100"}), "OK");
        // The key reaches the unit through the board's threads: waited for.
        ASSERT_TRUE(RunUntil([&] { return BoxShown(); }));
        const int step = core->GetModelCenter()->GetVolumeStep(ZONE_MAIN);
        EXPECT_EQ(Status("volume").rfind("volume " + std::to_string(step) + " ", 0), 0u) << Status("volume");
        Run(900);
        EXPECT_TRUE(BoxShown());
        Run(600);
        EXPECT_FALSE(BoxShown());
    }

    // The screen once the map is painted whole again as the reference of
    // the map after the volume box has it; what differs still when the wait
    // ran out.
    screenshot::Difference WholeMapLeft()
    {
        screenshot::Image whole;
        if (!screenshot::ReadPng(screenshot::Shot::ForCurrentTest("MapAfterTheBox", "OverlayShell").Reference(),
                                 whole)) {
            ADD_FAILURE() << "no reference of the map";
            return {};
        }
        return ScreenLeftFrom(whole);
    }

    TempFolder card{"wren-overlayshell-card"};
};

TEST_F(OverlayShell, TheVolumeBoxOverTheMapGoesAndTheMapShowsWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    ASSERT_NO_FATAL_FAILURE(VolumeKeyOpensTheBoxForOneAndAHalfSeconds());
    EXPECT_EQ(Status("view"), "view " + std::to_string(core->Screen().fidNavi));
    Run(200);
    EXPECT_TRUE(WholeMapLeft().Empty());
    EXPECT_TRUE(screenshot::ScreenMatchesReference("MapAfterTheBox"));
}

TEST_F(OverlayShell, TheVolumeBoxOverTheRadio)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_EQ(core->GetShownView(), FID_FM);
    ASSERT_NO_FATAL_FAILURE(VolumeKeyOpensTheBoxForOneAndAHalfSeconds());
    EXPECT_EQ(Status("view"), "view " + std::to_string(FID_FM));
}

TEST_F(OverlayShell, TheTiltScreenAndTheModePopupShowOverTheMap)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    const struct {
        const char* key;
        int layer;
        const char* shot;
    } rows[] = {{"tilt", FID_TILTSCREEN, "TiltOverTheMap"}, {"sw-mode", FID_MODEPOPUP, "ModePopupOverTheMap"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        ASSERT_EQ(board->Run({"key", row.key}), "OK");
        Run(600);
        ASSERT_NE(frame->IsLayerShown(row.layer), nullptr);
        EXPECT_EQ(Status("view"), "view " + std::to_string(row.layer));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_TRUE(screenshot::ScreenMatchesReference(row.shot));
        // The same key closes the tilt screen; the mode popup closes by
        // itself after five seconds.
        if (row.layer == FID_TILTSCREEN) {
            ASSERT_EQ(board->Run({"key", row.key}), "OK");
        }
        Run(6000);
        EXPECT_EQ(frame->IsLayerShown(row.layer), nullptr);
        EXPECT_EQ(Status("view"), "view " + std::to_string(core->Screen().fidNavi));
        const screenshot::Difference left = WholeMapLeft();
        EXPECT_EQ(left.count, 0u) << left.box.left << "," << left.box.top << " " << left.box.right << ","
                                  << left.box.bottom;
    }
}

TEST_F(OverlayShell, TheSeekKeyOverTheMapShowsTheNextStationOnTheRadiosBarForFiveSeconds)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    COverlaySheet* osd = core->Osd().GetOsdLayer();
    ASSERT_NE(osd, nullptr);
    ASSERT_FALSE(osd->IsShown());
    ASSERT_EQ(osd->GetPage(), FID_FM);
    auto* fm = dynamic_cast<CFmAmRadioModel*>(core->GetModelCenter()->Models().FindModel(MODELID_FM));
    ASSERT_NE(fm, nullptr);
    const int before = fm->GetFrequency();
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    Run(1000);
    EXPECT_TRUE(osd->IsShown());
    EXPECT_NE(fm->GetFrequency(), before);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("RadioBarAfterTheSeekKey"));
    Run(3500);
    EXPECT_TRUE(osd->IsShown());
    Run(1000);
    EXPECT_FALSE(osd->IsShown());
}

TEST_F(OverlayShell, ThePhoneStartingToPlayOverTheMapShowsBluetoothMusicOnItsBar)
{
    ASSERT_EQ(board->Run({"phone", "pair", "Galaxy"}), "OK");
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    // The Bluetooth screen becomes the source; back on the map its bar says
    // the phone is there but plays nothing.
    PushGlobalAction(FID_BLUETOOTH, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Status("view") == "view " + std::to_string(FID_BLUETOOTH); }));
    ASSERT_TRUE(RunUntil([&] { return Status("phone").find("connected") != std::string::npos; })) << Status("phone");
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->Osd().GetOsdLayer()->IsShown(); }));
    EXPECT_EQ(core->Osd().GetOsdLayer()->GetPage(), FID_BLUETOOTH);
    EXPECT_TRUE(BarShows(OSDBAR_BTPHONE));
    EXPECT_FALSE(BarShows(OSDBAR_BTMUSIC));

    // The phone plays: the bar says so while it is still up.
    ASSERT_EQ(board->Run({"phone", "play"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return BarShows(OSDBAR_BTMUSIC); })) << Status("phone");
    EXPECT_FALSE(BarShows(OSDBAR_BTPHONE));
    EXPECT_TRUE(core->Osd().GetOsdLayer()->IsShown());
    EXPECT_EQ(Status("view"), "view " + std::to_string(core->Screen().fidNavi));
    EXPECT_TRUE(MapScreenMatchesReference("BluetoothMusicOverTheMap"));
}

TEST_F(OverlayShell, TheSeekKeyOverTheMapStepsTheDmbChannelOnItsBarAndAResetKeepsTheBarUpForItsMessage)
{
    TempFolder store{"wren-overlayshell-dmb"};
    const std::string channels = store.Path() + "/channels.txt";
    std::ofstream(channels) << "region Seoul\nensemble 12\ntv 1 60 KBS1\ntv 2 55 MBC\n";
    ASSERT_EQ(board->Run({"dmb", "channels", channels}), "OK");
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; }))
        << "navi-mode " << core->Navi().GetNaviMode();
    // The DMB screen and its scan: the first channel plays.
    PushGlobalAction(FID_DMB, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Status("view") == "view " + std::to_string(FID_DMB); })) << Status("view");
    PushGlobalAction(BTN_BROADCAST_SCAN, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Hears("dmb sound KBS1 level 60"); })) << board->Run({"status"});
    // The map; the bar that came up with it goes again.
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0; })) << "navigation view " << core->Screen().fidNavi;
    COverlaySheet* osd = core->Osd().GetOsdLayer();
    ASSERT_NE(osd, nullptr);
    ASSERT_EQ(osd->GetPage(), FID_DMB);
    Run(OSD_TIMEOUT + 1000);
    ASSERT_FALSE(osd->IsShown());

    // The seek key: the next channel plays and the bar tells it.
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Hears("dmb sound MBC level 55"); })) << board->Run({"status"});
    Run(500);
    EXPECT_TRUE(osd->IsShown());
    auto* bar = dynamic_cast<COSDBroadcastView*>(osd->GetActivePage());
    ASSERT_NE(bar, nullptr);
    auto* name = dynamic_cast<IxTextLabel*>(bar->FindElement(IXFIND_ID, RVC_CHANNELNAME, nullptr, bar, bar));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(platform::ToUtf8(std::u16string_view(name->GetText().Text())), "[CH 11] MBC");
    EXPECT_EQ(Status("view"), "view " + std::to_string(core->Screen().fidNavi));
    EXPECT_TRUE(screenshot::ScreenMatchesReference("DmbBarAfterTheSeekKey"));
    Run(OSD_TIMEOUT);
    ASSERT_FALSE(osd->IsShown());

    // The module refuses the next channel and is reset: the bar tells it
    // and stays up for the 12 s of the message, then shows the channel for
    // its five seconds.
    ASSERT_EQ(board->Run({"dmb", "fault", "error", "channel"}), "OK");
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return bar->IsResetShown(); }));
    // The message came within the last round of the unit: its time is
    // counted from here, on the unit's clock.
    const DWORD shown = GetTickCount();
    ASSERT_EQ(board->Run({"dmb", "fault", "none"}), "OK");
    RunToTick(shown + 100);
    EXPECT_TRUE(osd->IsShown());
    for (int second = 1; second < PIPR_RESETMS / 1000; ++second) {
        RunToTick(shown + second * 1000);
        ASSERT_TRUE(osd->IsShown()) << second << " s";
        ASSERT_TRUE(bar->IsResetShown()) << second << " s";
    }
    RunToTick(shown + PIPR_RESETMS + 100);
    EXPECT_FALSE(bar->IsResetShown());
    EXPECT_TRUE(osd->IsShown());
    RunToTick(shown + PIPR_RESETMS + OSD_TIMEOUT - 200);
    EXPECT_TRUE(osd->IsShown());
    RunToTick(shown + PIPR_RESETMS + OSD_TIMEOUT + 200);
    EXPECT_FALSE(osd->IsShown());
}

TEST_F(OverlayShell, TheSeekKeyOverTheMapBrowsesTheIpodsSongsOnItsBarAndPlaysTheOneSteppedTo)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    // The board's iPod plays the demo card's first song.
    ASSERT_EQ(board->Run({"ipod", "attach", WREN_DEMO_CARD}), "OK");
    Run(500);
    CiPodMusicModel* music = GetiPodMusicModel();
    ASSERT_NE(music, nullptr);
    IxModelCenter::GetInstance()->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
    ASSERT_TRUE(RunUntil([&] { return music->IsPlaying() && !music->GetTitle().IsEmpty(); }));
    const int first = music->Browse().GetTargetIndex();
    // The bar of the iPod stands over the map, gone after its time.
    COverlaySheet* osd = core->Osd().GetOsdLayer();
    ASSERT_NE(osd, nullptr);
    osd->SetPage(2, FID_IPOD, 0);
    Run(OSD_TIMEOUT + 500);
    ASSERT_FALSE(osd->IsShown());
    auto* frameBar = dynamic_cast<COSDiPodFrame*>(osd->GetActivePage());
    ASSERT_NE(frameBar, nullptr);
    auto* side = dynamic_cast<COSDiPodView*>(frameBar->GetActivePage());
    ASSERT_NE(side, nullptr);
    ASSERT_FALSE(side->IsNameHeld());

    // The seek key: the bar comes up with the next song's name, which plays
    // half a second later.
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return side->GetBrowseIndex() >= 0; }));
    const DWORD stepped = GetTickCount();
    EXPECT_TRUE(osd->IsShown());
    EXPECT_EQ(side->GetBrowseIndex(), first + 1);
    EXPECT_EQ(Status("view"), "view " + std::to_string(core->Screen().fidNavi));
    RunToTick(stepped + OSDIPOD_SELECTMS - 100);
    EXPECT_EQ(music->Browse().GetTargetIndex(), first);
    ASSERT_TRUE(RunUntil([&] { return music->Browse().GetTargetIndex() == first + 1 && music->IsPlaying(); }));
    music->Release();
}

// A DVD pushed into the deck while the map shows: its screen comes and
// plays it, the AV/NAVI key brings the map back over it, and the seek key
// steps the chapter with the disc's bar up over the map telling the title
// counter and the chapter.
TEST_F(OverlayShell, TheSeekKeyOverTheMapStepsThePlayingDvdsChapterOnTheDiscBar)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheMap());
    const std::filesystem::path disc = std::filesystem::path(card.Path()) / "disc";
    // Chapters of two minutes: none ends by itself while a loaded unit
    // brings the map back and the bar times out.
    ASSERT_TRUE(WriteOneFilmDisc(disc, 300, "kind dvd\ntitle 1 one.mpg chapters 0:00 2:00 4:00\ntitle 2 one.mpg\n"));
    ASSERT_EQ(board->Run({"disc", "insert", disc.string()}), "OK");
    CDVDModel* dvd = GetDVDModel();
    ASSERT_NE(dvd, nullptr);
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DVD && dvd->IsPlaying(); })) << board->Run({"disc"});
    ASSERT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_DVD);

    // The map comes back over the film (a loaded unit may take the key
    // while the film's screen settles: it is pressed again then).
    const auto onTheMap = [&] { return core->Screen().fidNavi > 0; };
    for (int presses = 0; presses < 3 && !onTheMap(); ++presses) {
        ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        RunUntil(onTheMap, std::chrono::seconds(20));
    }
    ASSERT_TRUE(onTheMap()) << Status("view");
    COverlaySheet* osd = core->Osd().GetOsdLayer();
    ASSERT_NE(osd, nullptr);
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<COSDDiscView*>(osd->GetActivePage()) != nullptr; }))
        << osd->GetPage();
    Run(OSD_TIMEOUT + 500);
    ASSERT_FALSE(osd->IsShown());

    // The seek key: the second chapter plays, and the bar tells it.
    ASSERT_EQ(board->Run({"key", "sw-seek-up"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return osd->IsShown() && BarText(MSC_TRACKNUMBER) == "2/3"; }))
        << osd->IsShown() << " " << BarText(MSC_TRACKNUMBER) << "\n"
        << board->Run({"disc"});
    EXPECT_TRUE(BarShows(OSDDISC_TITLELABEL));
    EXPECT_TRUE(BarShows(OSDDISC_CHAPTERLABEL));
    EXPECT_TRUE(BarShows(OSDDISC_COUNTER));
    EXPECT_EQ(BarText(OSDDISC_COUNTER), "1/2");
    EXPECT_EQ(BarText(OSDDISC_CHAPTERLABEL), "CHAPTER:");
    EXPECT_EQ(Status("view"), "view " + std::to_string(core->Screen().fidNavi));
    dvd->Release();
}

// The map asked for during the DMB channel scan and left again before the
// scan ends: the scan's bar over the map was held up by the scan; its end
// (and the tune after it) leaves the DMB page in front. The mode key's
// chooser then stands over that page and takes its touches.
TEST_F(OverlayShell, TheMapInAndOutDuringTheDmbScanLeavesThePageInFrontAfterTheScansEnd)
{
    TempFolder store{"wren-overlayshell-dmbscan"};
    const std::string channels = store.Path() + "/channels.txt";
    std::ofstream(channels) << "region Seoul\nensemble 12\ntv 1 60 KBS1\ntv 2 55 MBC\n";
    ASSERT_EQ(board->Run({"dmb", "channels", channels}), "OK");
    ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path(), "--navi"}), "OK");
    ASSERT_NO_FATAL_FAILURE(OpenAndRun());
    ASSERT_TRUE(RunUntil([&] { return core->Navi().GetNaviMode() == NAVI_READY; }))
        << "navi-mode " << core->Navi().GetNaviMode();
    PushGlobalAction(FID_DMB, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return Status("view") == "view " + std::to_string(FID_DMB); })) << Status("view");

    // The scan (its 21 steps take four seconds), the map during it and
    // the page again a second later.
    PushGlobalAction(BTN_BROADCAST_SCAN, AEV_DEFAULT, 0);
    const auto scanning = [&] { return board->Run({"dmb", "list"}).find("not scanning") == std::string::npos; };
    ASSERT_TRUE(RunUntil(scanning)) << board->Run({"dmb", "list"});
    ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->Screen().fidNavi > 0; })) << "navigation view " << core->Screen().fidNavi;
    Run(1000);
    // Back to the page (a loaded unit may take the key while the map
    // settles: it is pressed again then).
    const auto onThePage
        = [&] { return core->Screen().fidNavi == 0 && Status("view") == "view " + std::to_string(FID_DMB); };
    for (int presses = 0; presses < 3 && !onThePage(); ++presses) {
        ASSERT_EQ(board->Run({"key", "av-navi"}), "OK");
        RunUntil(onThePage, std::chrono::seconds(20));
    }
    ASSERT_TRUE(onThePage()) << Status("view");
    ASSERT_TRUE(scanning()) << board->Run({"dmb", "list"});

    // The scan ends and the first channel plays; the page stays in front
    // long after the bar's time.
    ASSERT_TRUE(RunUntil([&] { return Hears("dmb sound KBS1 level 60"); })) << board->Run({"status"});
    Run(2 * OSD_TIMEOUT);
    EXPECT_EQ(Status("view"), "view " + std::to_string(FID_DMB));
    EXPECT_EQ(core->GetActiveView(), FID_DMB);
    EXPECT_TRUE(IsWindowVisible(hwnd));

    // The mode key's chooser over the page, and its touch taken: FM.
    ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return frame->IsLayerShown(FID_MODEPOPUP) != nullptr; }));
    EXPECT_EQ(Status("view"), "view " + std::to_string(FID_MODEPOPUP));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    ASSERT_EQ(board->Run({"tap", "130", "172", "--hold", "100"}), "OK");
    EXPECT_TRUE(RunUntil([&] { return Status("view") == "view " + std::to_string(FID_FM); })) << Status("view");
}

} // namespace
