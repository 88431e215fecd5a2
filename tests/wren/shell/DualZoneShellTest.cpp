// The dual-zone screen in the running shell on the simulated board, driven
// through the board console as a person would: what the 3D menu's dual
// button queues opens it, the second zone's volume and mute reach the audio processor's
// second zone only, the disc without a disc and multimedia while the radio
// plays are refused, AUX plays on the second zone's input 5, the DMB on
// input 1 and off gives the zone to the bare source; while a film plays in the main zone,
// multimedia is taken for the second zone on the files' input; with a disc
// in the deck the disc is taken for it on the deck's input; with the iPod on
// its connector the iPod strip plays it on the second zone's iPod input and
// its next button steps the iPod's song. The DVD screen alone: a disc
// played to its end plays again; a mixed disc's file list follows the deck
// playing on by itself, also after a data disc played in a sub-folder went
// out; the DVD chosen again after its CD was taken tells the empty slot.
#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/IpodModel.h"
#include "Source/models/MovieModel.h"
#include "Source/screens/media/DualZoneSheet.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/ModelListSheet.h"
#include "Source/ui/RadioCodes.h"
#include "Source/ui/SheetCodes.h"
#include "platform/media/FakeMediaEngine.h"
#include "sim/Board.h"
#include "tests/common/ClockFollower.h"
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
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

namespace {

class DualZoneShell : public BoardShellFixture {
protected:
    DualZoneShell() : BoardShellFixture("wren-dualzoneshell", 20) {}
    void SetUp() override
    {
        BoardShellFixture::SetUp();
        OpenAndRun();
        ToMenu();
    }
    void Tap(int x, int y)
    {
        ASSERT_EQ(board->Run({"tap", std::to_string(x), std::to_string(y)}), "OK");
        Run(100);
    }
    // The status line that starts with what.
    std::string Line(const std::string& what)
    {
        const std::string status = board->Run({"status"});
        const std::size_t at = status.find("\n" + what);
        if (at == std::string::npos)
            return "";
        return status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    }
    bool Shown(int view) const { return frame->IsLayerShown(view) != nullptr; }
};

TEST_F(DualZoneShell, TheMenusDualButtonOpensItAndItsChoicesReachTheSecondZone)
{
    // What the dual button in the menu's title bar queues (the menu's own
    // test taps it).
    PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
    {
        IxBusyScope busy(frame);
        frame->DrainEventQueue();
    }
    Run(1500);
    ASSERT_EQ(core->GetShownView(), FID_DUALZONE);
    EXPECT_EQ(Line("view "), "view 10410");

    // Volume + and mute: the second zone only.
    const std::string main = Line("volume ");
    const std::string before = Line("second zone ");
    Tap(484, 363);
    const std::string after = Line("second zone ");
    EXPECT_NE(after, before);
    EXPECT_EQ(after.find(" (silent)"), std::string::npos);
    Tap(596, 38);
    EXPECT_NE(Line("second zone ").find(" (silent)"), std::string::npos);
    EXPECT_EQ(Line("volume "), main);
    Tap(596, 38);
    EXPECT_EQ(Line("second zone "), after);

    // The disc without a disc: refused after the wait, the selection back.
    Tap(400, 141);
    EXPECT_FALSE(Shown(DZ_REFUSALPOPUP));
    Run(kDualZonePageDelayMs);
    EXPECT_TRUE(Shown(DZ_REFUSALPOPUP));
    Run(3500);
    EXPECT_FALSE(Shown(DZ_REFUSALPOPUP));

    // Multimedia while the radio plays: refused.
    Tap(190, 260);
    Run(kDualZonePageDelayMs);
    EXPECT_TRUE(Shown(DZ_REFUSALPOPUP));
    Run(5500);

    // AUX: asked for after the wait, the AUX input then plays in the
    // second zone on its input.
    Tap(610, 141);
    EXPECT_NE(Line("second zone ").rfind("second zone input 5,", 0), 0u); // not before the wait
    Run(kDualZonePageDelayMs);
    EXPECT_EQ(Line("second zone ").rfind("second zone input 5,", 0), 0u) << Line("second zone ");
    EXPECT_EQ(core->GetShownView(), FID_DUALZONE);

    // DMB/DAB: the DMB's broadcast on the second zone's input after the
    // wait, the main zone's source kept.
    const int mainOwner = IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_MAIN);
    Tap(190, 141);
    Run(kDualZonePageDelayMs);
    EXPECT_EQ(Line("second zone ").rfind("second zone input 1,", 0), 0u) << Line("second zone ");
    EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DMB);
    EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_MAIN), mainOwner);

    // Off: at once, the bare source holds the zone on its input.
    Tap(610, 260);
    EXPECT_EQ(Line("second zone ").rfind("second zone input 9,", 0), 0u) << Line("second zone ");
}

// The second zone's volume set and, in one case, muted, then the ignition
// off and on: the zone comes back at its level (and muted when it was),
// and the screen shows that level; unmuted it is heard at the level again.
TEST_F(DualZoneShell, TheSecondZonesLevelAndMuteComeBackAfterAccOffAndOn)
{
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "heard");
        PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
        Run(500);
        Tap(484, 363);
        Tap(484, 363);
        const std::string level = Line("second zone ");
        ASSERT_EQ(level.find(" (silent)"), std::string::npos) << level;
        const int step = IxModelCenter::GetInstance()->GetVolumeStep(ZONE_SECOND);
        if (muted)
            Tap(596, 38);

        ASSERT_NO_FATAL_FAILURE(AccOffAndOn());
        PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
        Run(500);
        EXPECT_EQ(IxModelCenter::GetInstance()->GetVolumeStep(ZONE_SECOND), step);
        EXPECT_EQ(IxModelCenter::GetInstance()->GetSecondMute() != 0, muted);
        IxString shown;
        QueryChild(frame->FindElement(IXFIND_ID, FID_DUALZONE, nullptr, frame, frame), DZ_VOLUMETEXT, IXQ_SHARETEXT,
                   reinterpret_cast<LPARAM*>(&shown));
        const std::u16string text = shown.Text() ? std::u16string(shown.Text()) : std::u16string();
        EXPECT_EQ(std::string(text.begin(), text.end()), (step < 10 ? "0" : "") + std::to_string(step));
        if (muted) {
            EXPECT_NE(Line("second zone ").find(" (silent)"), std::string::npos) << Line("second zone ");
            Tap(596, 38);
        }
        const std::string after = Line("second zone ");
        EXPECT_EQ(after.substr(after.find(", volume")), level.substr(level.find(", volume"))) << after;
        // The next round starts unmuted from the menu's button.
        PushGlobalAction(FID_FM, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_FM; }));
    }
}

// DMB/DAB chosen for the second zone on a unit that never scanned: the
// strip says that no channel was found where the channel's name stands.
TEST_F(DualZoneShell, TheBroadcastStripWithoutChannelsSaysSo)
{
    PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
    Run(500);
    Tap(190, 141);
    Run(kDualZonePageDelayMs);
    const auto nameShown = [&] {
        IxElement* strip = frame->FindElement(IXFIND_ID, DZ_PAGE_BROADCAST, nullptr, frame, frame);
        IxElement* panel = strip ? strip->FindElement(IXFIND_ID, FID_DMB, nullptr, nullptr, nullptr) : nullptr;
        IxString text;
        if (panel)
            QueryChild(panel, RVC_CHANNELNAME, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    };
    EXPECT_TRUE(RunUntil([&] { return nameShown() == u"검색된 채널이 없습니다."; }));
}

// The main zone plays a film from a card of movies (the players' engines
// are fake).
class DualZoneMovieShell : public DualZoneShell {
protected:
    void SetUp() override
    {
        script.info.durationUs = 90 * 1000000LL;
        script.info.hasAudio = true;
        script.info.hasVideo = true;
        script.info.width = 640;
        script.info.height = 360;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            return std::make_unique<platform::media::FakeMediaEngine>(script);
        });
        std::filesystem::create_directories(card.Path() + "/Movie");
        std::ofstream(card.Path() + "/Movie/1 coast.avi") << "x";
        BoardShellFixture::SetUp();
        OpenAndRun();
    }
    void TearDown() override
    {
        BoardShellFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    bool RunUntil(const std::function<bool()>& done) { return BoardShellFixture::RunUntil(done); }
    CDualZoneSheet* DualZone()
    {
        return dynamic_cast<CDualZoneSheet*>(frame->FindElement(IXFIND_ID, FID_DUALZONE, nullptr, frame, frame));
    }
    // The main zone plays the card's film (chosen by the mode key's source
    // chooser, its movie button), and the dual-zone screen's multimedia
    // takes it for the second zone on the files' input.
    void TakeTheFilmForTheSecondZone()
    {
        ASSERT_EQ(board->Run({"key", "sw-mode"}), "OK");
        Run(500);
        ASSERT_EQ(board->Run({"tap", "400", "172"}), "OK");
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_MOVIE; })) << board->Run({"status"});
        CMovieModel* movie = GetMovieModel();
        ASSERT_NE(movie, nullptr);
        movie->Release(); // the screen and the center's list keep it
        ASSERT_EQ(board->Run({"card", "insert", "sd1", card.Path()}), "OK");
        ASSERT_TRUE(RunUntil([&] { return movie->GetState() == MMS_PLAYING && !movie->IsScanning(); }));

        PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
        Run(500);
        Tap(190, 260);
        Run(kDualZonePageDelayMs);
        EXPECT_FALSE(Shown(DZ_REFUSALPOPUP));
        EXPECT_EQ(Line("second zone ").rfind("second zone input 0,", 0), 0u) << Line("second zone ");
        EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_MOVIE);
    }

    TempFolder card{"wren-dualzonemovie-card"};
    platform::media::FakeMediaEngine::Script script;
};

TEST_F(DualZoneMovieShell, MultimediaIsTakenWhileAFilmPlays)
{
    ASSERT_NO_FATAL_FAILURE(TakeTheFilmForTheSecondZone());
}

// A call rings and ends while both zones play the film, the dual-zone
// screen shown: the second zone keeps the film through the call and after
// it, and the screen shows multimedia chosen all along with no popup but
// the call's.
TEST_F(DualZoneMovieShell, ACallLeavesTheSecondZoneItsFilm)
{
    ASSERT_EQ(board->Run({"phone", "pair", "Demo"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Line("phone ").find(" connected ") != std::string::npos; })) << Line("phone ");
    ASSERT_NO_FATAL_FAILURE(TakeTheFilmForTheSecondZone());
    for (const char* step : {"ring", "hangup"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "ring") {
            ASSERT_EQ(board->Run({"phone", "ring", "01012345678"}), "OK");
            ASSERT_TRUE(RunUntil([&] { return Line("phone ").find(" call incoming") != std::string::npos; }));
        } else {
            ASSERT_EQ(board->Run({"phone", "hangup"}), "OK");
            ASSERT_TRUE(RunUntil([&] { return Line("phone ").find(" call none") != std::string::npos; }));
        }
        Run(2000);
        EXPECT_EQ(Line("second zone ").rfind("second zone input 0,", 0), 0u) << Line("second zone ");
        EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_MOVIE);
        EXPECT_FALSE(Shown(FID_DUALZONEPOPUP));
        EXPECT_EQ(DualZone()->GetSelected(), DZ_SRC_MULTIMEDIA);
        EXPECT_EQ(DualZone()->GetActivePageId(), DZ_PAGE_MULTIMEDIA);
    }
}

// The card pulled while both zones play its film, the dual-zone screen
// shown: the second zone stays on multimedia (the card's return resumes
// the film), and its strip shows play, not the pause over nothing.
TEST_F(DualZoneMovieShell, TheCardPulledShowsPlayOnTheSecondZonesStrip)
{
    ASSERT_NO_FATAL_FAILURE(TakeTheFilmForTheSecondZone());
    const auto shownButton = [&] {
        IxElement* target = frame->FindTarget(0, POINT{168 + 191 + 46, 413 + 33});
        return target ? target->GetId() : 0;
    };
    ASSERT_TRUE(RunUntil([&] { return shownButton() == MSC_PAUSE; })) << shownButton();
    ASSERT_EQ(board->Run({"card", "remove", "sd1"}), "OK");
    EXPECT_TRUE(RunUntil([&] { return shownButton() == MSC_PLAY; })) << shownButton();
    EXPECT_EQ(DualZone()->GetSelected(), DZ_SRC_MULTIMEDIA);
    EXPECT_EQ(core->GetShownView(), FID_DUALZONE);
}

// The main zone leaves the film for the radio while the dual-zone screen
// shows: the second zone loses it, as the popup says, and the screen shows
// the zone off at once with its source buttons to choose from; shown again
// later, with the main zone on the radio or back on the film (which does
// not give it back), it shows the zone off still.
TEST_F(DualZoneMovieShell, TheMainZoneLeavingTheFilmShowsTheSecondZoneOff)
{
    ASSERT_NO_FATAL_FAILURE(TakeTheFilmForTheSecondZone());
    // What the radio's screen asks for when the front chooses it.
    CFMRadioModel* fm = GetFMRadioModel();
    ASSERT_NE(fm, nullptr);
    IxModelCenter::GetInstance()->Sources().RequestSource(fm, MRF_AUDIO, ZONE_MAIN);
    fm->Release();
    EXPECT_TRUE(RunUntil([&] { return Shown(FID_DUALZONEPOPUP); }));
    EXPECT_EQ(Line("second zone ").rfind("second zone input 9,", 0), 0u) << Line("second zone ");
    EXPECT_EQ(core->GetShownView(), FID_DUALZONE);
    EXPECT_EQ(DualZone()->GetSelected(), DZ_SRC_OFF);
    EXPECT_EQ(DualZone()->GetActivePageId(), DZ_PAGE_OFF);
    for (const int front : {FID_FM, FID_MOVIE}) {
        SCOPED_TRACE(front);
        PushGlobalAction(front, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == front; }));
        PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; }));
        Run(500);
        EXPECT_EQ(DualZone()->GetSelected(), DZ_SRC_OFF);
        EXPECT_EQ(DualZone()->GetActivePageId(), DZ_PAGE_OFF);
        EXPECT_EQ(Line("second zone ").rfind("second zone input 9,", 0), 0u) << Line("second zone ");
    }
}

// The main zone plays a film disc from the deck, or the second zone too.
class DualZoneDiscShell : public DualZoneMovieShell {
protected:
    // A film disc of one title pushed in; the DVD model, which the screens
    // and the center's list keep.
    CDVDModel* InsertAFilmDisc(int seconds)
    {
        const std::filesystem::path disc = std::filesystem::path(card.Path()) / "disc";
        EXPECT_TRUE(WriteOneFilmDisc(disc, seconds, "kind dvd\ntitle 1 one.mpg\n"));
        EXPECT_EQ(board->Run({"disc", "insert", disc.string()}), "OK");
        CDVDModel* dvd = GetDVDModel();
        if (dvd)
            dvd->Release();
        return dvd;
    }
    // A film disc pushed in: its screen comes and plays it.
    void PlayAFilmDisc()
    {
        CDVDModel* dvd = InsertAFilmDisc(300);
        ASSERT_NE(dvd, nullptr);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DVD && dvd->IsPlaying(); }))
            << board->Run({"disc"});
    }
    // The dual-zone screen, its source button at (x, y), the page's wait.
    void ChooseForTheSecondZone(int x, int y)
    {
        PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
        ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
        Run(500);
        Tap(x, y);
        Run(kDualZonePageDelayMs);
    }
};

TEST_F(DualZoneDiscShell, TheDiscIsTakenWithADiscIn)
{
    const std::string disc = card.Path() + "/disc";
    std::filesystem::create_directories(disc);
    ASSERT_EQ(board->Run({"disc", "insert", disc}), "OK");
    ASSERT_TRUE(RunUntil([&] { return Line("disc ").find("loader loaded") != std::string::npos; })) << Line("disc ");

    PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
    Run(500);
    Tap(400, 141);
    Run(kDualZonePageDelayMs);
    EXPECT_FALSE(Shown(DZ_REFUSALPOPUP));
    EXPECT_EQ(Line("second zone ").rfind("second zone input 2,", 0), 0u) << Line("second zone ");
    EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);
}

// The second zone plays the disc, then the main zone opens the DVD screen:
// the film shows there too, never the colour key, also once the second
// zone is turned off and the DVD chosen again.
TEST_F(DualZoneDiscShell, TheDvdScreenShowsTheFilmTheSecondZonePlaysAlso)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFilmDisc());

    // The menu's DVD button, the film on the main screen.
    const auto filmShown = [&] {
        PushGlobalAction(FID_DVD, AEV_DEFAULT, 0);
        return RunUntil([&] {
            const std::string video = board->Run({"video"});
            return core->GetShownView() == FID_DVD && video.find("\nplane on") != std::string::npos
                && video.find("region none") == std::string::npos;
        });
    };
    ASSERT_TRUE(filmShown()) << board->Run({"video"});

    // The second zone takes the disc too; the main screen still shows it.
    ASSERT_NO_FATAL_FAILURE(ChooseForTheSecondZone(400, 141));
    ASSERT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);
    EXPECT_TRUE(filmShown()) << board->Run({"video"});

    // The second zone off: the main screen shows it still.
    ASSERT_NO_FATAL_FAILURE(ChooseForTheSecondZone(610, 260));
    EXPECT_NE(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);
    EXPECT_TRUE(filmShown()) << board->Run({"video"});
}

// The second zone's DVD strip: its play/pause button shows what a touch
// does (pause while the disc plays, play while it is paused) and does it,
// and it ends a fast search, the disc playing on at normal speed.
TEST_F(DualZoneDiscShell, TheDvdStripsPlayButtonPausesPlaysAndEndsASearch)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFilmDisc());
    ASSERT_NO_FATAL_FAILURE(ChooseForTheSecondZone(400, 141));
    ASSERT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);

    // What a touch on the strip's play/pause place (168 + 191, 413) lands
    // on.
    const auto shownButton = [&] {
        IxElement* target = frame->FindTarget(0, POINT{168 + 191 + 46, 413 + 33});
        return target ? target->GetId() : 0;
    };
    const auto deckShows = [&](const std::string& text) {
        return RunUntil([&] { return board->Run({"disc"}).find(text) != std::string::npos; });
    };
    const auto playButton = [&] { Tap(168 + 191 + 46, 413 + 33); };
    EXPECT_TRUE(RunUntil([&] { return shownButton() == MSC_PAUSE; })) << shownButton();
    playButton();
    EXPECT_TRUE(deckShows(", paused")) << board->Run({"disc"});
    EXPECT_TRUE(RunUntil([&] { return shownButton() == MSC_PLAY; })) << shownButton();
    playButton();
    EXPECT_TRUE(deckShows(", playing")) << board->Run({"disc"});
    EXPECT_TRUE(RunUntil([&] { return shownButton() == MSC_PAUSE; })) << shownButton();

    // Fast forward (168 + 284, 413), then the play button: normal play.
    Tap(168 + 284 + 46, 413 + 33);
    EXPECT_TRUE(deckShows(", forward x")) << board->Run({"disc"});
    // The strip knows the search once the deck's reply reached the bridge.
    CDVDModel* dvd = GetDVDModel();
    ASSERT_NE(dvd, nullptr);
    EXPECT_TRUE(RunUntil([&] { return dvd->GetBridgeStatus(static_cast<int>(devices::DvdInfo::Search), 0) > 0; }));
    dvd->Release();
    playButton();
    EXPECT_TRUE(RunUntil([&] {
        const std::string deck = board->Run({"disc"});
        return deck.find(", playing") != std::string::npos && deck.find(", forward x") == std::string::npos;
    })) << board->Run({"disc"});
}

// A disc sent out while the second zone plays it: the second zone leaves
// the deck's input, and the dual-zone screen, shown all the while, shows
// the zone off instead of the disc's strip.
TEST_F(DualZoneDiscShell, ADiscSentOutTakesTheSecondZoneOffTheDecksInput)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFilmDisc());
    ASSERT_NO_FATAL_FAILURE(ChooseForTheSecondZone(400, 141));
    ASSERT_EQ(Line("second zone ").rfind("second zone input 2,", 0), 0u) << Line("second zone ");

    CDVDModel* dvd = GetDVDModel();
    ASSERT_NE(dvd, nullptr);
    dvd->EjectDisc();
    dvd->Release();
    ASSERT_TRUE(RunUntil([&] { return Line("disc ").find("tray open") != std::string::npos; })) << Line("disc ");
    EXPECT_TRUE(RunUntil([&] { return Line("second zone ").rfind("second zone input 2,", 0) != 0; }))
        << Line("second zone ");
    ASSERT_EQ(core->GetShownView(), FID_DUALZONE);
    auto* dual = dynamic_cast<CDualZoneSheet*>(frame->FindElement(IXFIND_ID, FID_DUALZONE, nullptr, frame, frame));
    ASSERT_NE(dual, nullptr);
    EXPECT_TRUE(RunUntil([&] { return dual->GetSelected() == DZ_SRC_OFF && dual->GetActivePageId() == DZ_PAGE_OFF; }))
        << dual->GetSelected() << " " << dual->GetActivePageId();
    Run(200);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("TheZoneOffAfterTheDisc"));
}

// The same through the tilt key held, as a person sends a disc out, the
// disc then taken from the slot: the second zone leaves the deck's input
// and the dual-zone screen shows the zone off, its off page the strip. The
// slot's mechanics are quick, so that the deck's ejecting and ejected
// come in one breath and the page hears only the second.
TEST_F(DualZoneDiscShell, ADiscSentOutByTheTiltKeyTurnsTheSecondZoneOff)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFilmDisc());
    ASSERT_NO_FATAL_FAILURE(ChooseForTheSecondZone(400, 141));
    ASSERT_EQ(Line("second zone ").rfind("second zone input 2,", 0), 0u) << Line("second zone ");
    ASSERT_EQ(board->Run({"disc", "pace", "5"}), "OK");

    // Held again when the deck did not take it (a held tilt it cannot act
    // on at once is not kept).
    ASSERT_TRUE(RunUntil([&] {
        if (Line("disc ").find("tray open") == std::string::npos) {
            EXPECT_EQ(board->Run({"key", "tilt", "--hold", "1500"}), "OK");
        }
        for (int i = 0; i < 60; ++i) {
            if (Line("disc ").find("loader ejected") != std::string::npos)
                return true;
            Run(50);
        }
        return false;
    })) << Line("disc ");
    ASSERT_EQ(board->Run({"disc", "remove"}), "OK");
    EXPECT_TRUE(RunUntil([&] { return Line("second zone ").rfind("second zone input 2,", 0) != 0; }))
        << Line("second zone ");
    EXPECT_NE(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_DVD);

    PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
    auto* dual = dynamic_cast<CDualZoneSheet*>(frame->FindElement(IXFIND_ID, FID_DUALZONE, nullptr, frame, frame));
    ASSERT_NE(dual, nullptr);
    EXPECT_TRUE(RunUntil([&] { return dual->GetSelected() == DZ_SRC_OFF && dual->GetActivePageId() == DZ_PAGE_OFF; }))
        << dual->GetSelected() << " " << dual->GetActivePageId();
}

// The film disc played in the main zone, its on-screen bar left as the
// on-screen layer's page (as the map shown over the disc leaves it), then
// the main zone back on the radio; the second zone's first choice of the
// disc connects the deck for it alone: the main zone goes on with the
// radio, the disc never heard there.
TEST_F(DualZoneDiscShell, TheSecondZonesDiscLeavesTheMainZoneItsRadio)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFilmDisc());
    core->Osd().MakeLayerWhenMissing();
    core->Osd().SetOsdPage(VCAT_AV, FID_DVD);
    PushGlobalAction(FID_FM, AEV_DEFAULT, 0);
    const auto onTheRadio
        = [] { return IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_MAIN) == MODELID_FM; };
    ASSERT_TRUE(RunUntil([&] { return onTheRadio() && Line("dvd output ").find("sound heard") == std::string::npos; }))
        << Line("dvd output ");
    ASSERT_NO_FATAL_FAILURE(ChooseForTheSecondZone(400, 141));
    ASSERT_TRUE(RunUntil([&] {
        return Line("second zone ").rfind("second zone input 2,", 0) == 0
            && Line("disc ").find(", playing,") != std::string::npos;
    })) << Line("second zone ")
        << "\n"
        << Line("disc ");
    for (int ms = 0; ms < 5000; ms += 500) {
        Run(500);
        EXPECT_TRUE(onTheRadio()) << ms;
        EXPECT_EQ(Line("dvd output ").find("sound heard"), std::string::npos) << ms << " " << Line("dvd output ");
    }
    EXPECT_EQ(core->GetShownView(), FID_DUALZONE);
}

// The DVD screen alone, on a film disc of the deck.
class DiscShell : public DualZoneDiscShell {
protected:
    std::string Deck() { return board->Run({"disc"}); }
    bool DeckShows(const std::string& text)
    {
        return RunUntil([&] { return Deck().find(text) != std::string::npos; });
    }
    // Whether the DVD video page's control bar shows the button.
    bool BarShows(int button)
    {
        IxElement* page = frame->FindElement(IXFIND_ID, DVDP_VIDEO, nullptr, frame, frame);
        IxElement* child = page ? page->FindElement(IXFIND_ID, button, nullptr, nullptr, nullptr) : nullptr;
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    // Songs of 'tenths' of a second each written in the folder (made when
    // missing).
    void WriteSongs(const std::filesystem::path& folder, std::initializer_list<const char*> names, int tenths)
    {
        std::filesystem::create_directories(folder);
        for (const char* name : names) {
            std::string error;
            EXPECT_TRUE(platform::media::WriteMedia((folder / name).string(), TestSong(tenths), &error)) << error;
        }
    }
    // The data disc's file list, null before it was built.
    CModelListCtrl* FileList()
    {
        IxElement* page = frame->FindElement(IXFIND_ID, DVDP_MUSIC, nullptr, frame, frame);
        IxElement* found = page ? page->FindElement(IXFIND_ID, MLS_LIST, nullptr, nullptr, nullptr) : nullptr;
        return dynamic_cast<CModelListCtrl*>(found);
    }
    // The file list stands on the screen: it and every element above it
    // shown.
    bool FileListShown()
    {
        if (core->GetShownView() != FID_DVD)
            return false;
        for (IxElement* at = FileList(); at; at = at->GetParent()) {
            if (at == frame)
                return true;
            if (at->HasFlag(IXF_HIDDEN))
                return false;
        }
        return false;
    }
    // The list's position text ("n/m").
    std::string Position()
    {
        IxString text;
        if (CModelListCtrl* control = FileList())
            QueryChild(control->GetParent(), MLS_PAGENUMBER, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        const std::u16string shown = text.Text() ? std::u16string(text.Text()) : std::u16string();
        return std::string(shown.begin(), shown.end());
    }
    // The entry the list marks as playing (-2 without a list).
    int Marked()
    {
        CModelListCtrl* control = FileList();
        return control ? control->PlayingEntry() : -2;
    }
    // Whether the DVD model names the file as what plays.
    bool Names(const std::u16string& name)
    {
        CDVDModel* dvd = GetDVDModel();
        const IxString title = dvd ? dvd->GetTitle() : IxString();
        if (dvd)
            dvd->Release();
        return title.Text() && name == title.Text();
    }
    std::string Followed() { return "marked " + std::to_string(Marked()) + ", " + Position() + "\n" + Deck(); }
    // A disc of mixed files whose first two songs are short pushed in: the
    // file list comes with it, and as the deck plays on by itself to the
    // third song and then the film, the list's position text, its marked
    // row and the name of what plays follow the deck.
    void PushInAMixedDiscAndFollowIt()
    {
        const std::filesystem::path disc = std::filesystem::path(card.Path()) / "mixed";
        WriteSongs(disc, {"01 one.mp3", "02 two.mp3"}, 20);
        WriteSongs(disc, {"03 three.mp3"}, 30);
        std::string error;
        ASSERT_TRUE(platform::media::WriteMedia((disc / "04 coast.mpg").string(), TestPatternFilm(300), &error))
            << error;
        std::ofstream(disc / "disc.txt") << "kind data\n";
        ASSERT_EQ(board->Run({"disc", "insert", disc.string()}), "OK");

        ASSERT_TRUE(RunUntil([&] { return FileList() != nullptr; })) << Deck();
        ASSERT_TRUE(DeckShows(", file 03 three.mp3")) << Deck();
        EXPECT_TRUE(RunUntil([&] { return Position() == "3/4" && Marked() == 2 && Names(u"03 three.mp3"); }))
            << Followed();

        // On to the film: the list and the name follow it too.
        ASSERT_TRUE(DeckShows(", file 04 coast.mpg")) << Deck();
        EXPECT_TRUE(RunUntil([&] { return Position() == "4/4" && Marked() == 3 && Names(u"04 coast.mpg"); }))
            << Followed();
    }
};

// A title that ends while the unit starts the deck, and again while the
// page shows it: the deck stands, the page's key shows play and plays the
// disc again from its start, as does the remote's play key; so does the
// page chosen again after the radio.
TEST_F(DiscShell, ADiscPlayedToItsEndShowsPlayAndPlaysAgain)
{
    CDVDModel* dvd = InsertAFilmDisc(3);
    ASSERT_NE(dvd, nullptr);
    ASSERT_TRUE(DeckShows(", stopped,")) << Deck();
    const auto standsWithPlayShown = [&] {
        return RunUntil([&] {
            return core->GetShownView() == FID_DVD && !dvd->IsPlaying() && BarShows(MSC_PLAY) && !BarShows(MSC_PAUSE);
        });
    };
    const auto playedBy = [&](const std::function<void()>& press) {
        return RunUntil([&] {
            press();
            Run(1000);
            return Deck().find(", playing,") != std::string::npos && dvd->IsPlaying();
        });
    };
    const auto ended = [&] {
        // The deck's last reports have come once its time stands.
        const bool stopped = DeckShows(", stopped,");
        Run(2000);
        return stopped;
    };
    ASSERT_TRUE(standsWithPlayShown());

    // The bar's play button.
    EXPECT_TRUE(playedBy([] { PushGlobalAction(MSC_PLAY, AEV_DEFAULT, 0); })) << Deck();
    EXPECT_TRUE(RunUntil([&] { return BarShows(MSC_PAUSE); }));

    // To its end with the page shown, then the remote's play key.
    ASSERT_TRUE(ended()) << Deck();
    EXPECT_TRUE(standsWithPlayShown());
    EXPECT_TRUE(playedBy([&] { ASSERT_EQ(board->Run({"remote", "play-pause"}), "OK"); })) << Deck();

    // Ended while the radio plays, then chosen again.
    ASSERT_TRUE(ended()) << Deck();
    PushGlobalAction(FID_FM, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_FM; }));
    PushGlobalAction(FID_DVD, AEV_DEFAULT, 0);
    EXPECT_TRUE(standsWithPlayShown());
    EXPECT_TRUE(playedBy([] { PushGlobalAction(MSC_PLAY, AEV_DEFAULT, 0); })) << Deck();
}

// The DVD page's bar: its search forward touched twice searches at the
// second speed, then its play/pause key ends the search and the film plays
// on at normal speed; the deck's answer to the end of the search coming
// between the touch's press and its release pauses nothing.
TEST_F(DiscShell, TheBarsPlayKeyEndsAFastSearch)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFilmDisc());
    const auto hit = [&](int x, int y) {
        IxElement* target = frame->FindTarget(0, POINT{x, y});
        return target ? target->GetId() : 0;
    };
    // A touch on the film brings the bar's key, the key the bar.
    ASSERT_TRUE(RunUntil([&] {
        if (hit(330, 446) == MSC_PAUSE)
            return true;
        if (hit(78, 36) == DVDV_SHOWALL)
            Tap(78, 36);
        else
            Tap(400, 240);
        Run(300);
        return hit(330, 446) == MSC_PAUSE;
    })) << Deck();
    Tap(422, 446);
    ASSERT_TRUE(DeckShows(", forward x2")) << Deck();
    Run(1000);
    Tap(422, 446);
    ASSERT_TRUE(DeckShows(", forward x5")) << Deck();
    // A touch as a finger gives it, resting a little on the key.
    ASSERT_EQ(board->Run({"tap", "330", "446", "--hold", "400"}), "OK");
    EXPECT_TRUE(RunUntil([&] {
        const std::string deck = Deck();
        return deck.find(", playing,") != std::string::npos && deck.find(", forward x") == std::string::npos;
    })) << Deck();
    Run(1000);
    EXPECT_NE(Deck().find(", playing,"), std::string::npos) << Deck();
}

// A disc of mixed files whose first two songs are short, shown by the file
// list that comes with it: the list follows the deck playing on by itself.
TEST_F(DiscShell, TheFileListFollowsTheDeckPlayingOnThroughAMixedDisc)
{
    ASSERT_NO_FATAL_FAILURE(PushInAMixedDiscAndFollowIt());
}

// A data disc played in its sub-folder from the file list, sent out by the
// tilt key held (the radio comes back), then the mixed disc pushed in: its
// list follows the deck as on a first disc.
TEST_F(DiscShell, TheFileListFollowsAMixedDiscPushedInAfterADataDiscsSubFolder)
{
    const std::filesystem::path data = std::filesystem::path(card.Path()) / "data";
    WriteSongs(data, {"01 root.mp3"}, 600);
    WriteSongs(data / "Sub", {"01 one.mp3", "02 two.mp3"}, 600);
    std::ofstream(data / "disc.txt") << "kind data\n";
    ASSERT_EQ(board->Run({"disc", "insert", data.string()}), "OK");
    ASSERT_TRUE(DeckShows(", file 01 root.mp3")) << Deck();

    // The music page's list button, then the sub-folder's second song.
    const auto tap = [&](int x, int y) { EXPECT_EQ(board->Run({"tap", std::to_string(x), std::to_string(y)}), "OK"); };
    ASSERT_TRUE(RunUntil([&] {
        if (!FileListShown())
            tap(730, 175);
        Run(500);
        return FileListShown();
    })) << Deck();
    const auto entries = [&] {
        CModelListCtrl* control = FileList();
        return control ? control->GetItemCount() : -1;
    };
    // The root: the sub-folder and a song; the sub-folder: the up entry and
    // two songs.
    ASSERT_TRUE(RunUntil([&] { return entries() == 2; })) << Followed();
    ASSERT_TRUE(RunUntil([&] {
        if (entries() == 2)
            tap(360, 179);
        Run(500);
        return entries() == 3;
    })) << Followed();
    // Touched again until the unit asked the deck for the song: its log's
    // record lasts, where a look at the deck between two touches may come
    // before the deck has the song or after it played on; then the song
    // (a minute of the unit's clock) at the deck.
    UnitLogSince output;
    ASSERT_TRUE(RunUntil([&] {
        if (output.Holds("title=[02 two.mp3]"))
            return true;
        tap(360, 279);
        Run(1000);
        return output.Holds("title=[02 two.mp3]");
    })) << Deck();
    ASSERT_TRUE(DeckShows(", file Sub/02 two.mp3")) << Deck();
    EXPECT_TRUE(RunUntil([&] { return Position() == "2/2" && Marked() == 1; })) << Followed();

    // The tilt key held: the disc goes out, the radio comes back.
    ASSERT_TRUE(RunUntil([&] {
        if (Deck().find("tray open") == std::string::npos) {
            EXPECT_EQ(board->Run({"key", "tilt", "--hold", "1500"}), "OK");
        }
        Run(3000);
        return Deck().find("tray open") != std::string::npos;
    })) << Deck();
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_FM; }));
    ASSERT_EQ(board->Run({"disc", "remove"}), "OK");
    Run(1000);

    ASSERT_NO_FATAL_FAILURE(PushInAMixedDiscAndFollowIt());
}

// An audio CD's page, the 3D menu opened over it by the page's mode button
// and closed by its close button: the page comes back as it stood, every
// picture, text and the level meter in its place.
TEST_F(DiscShell, TheCdPageComesBackWholeAfterTheMenu)
{
    const std::filesystem::path disc = std::filesystem::path(card.Path()) / "cd";
    WriteSongs(disc, {"track01.mp3", "track02.mp3"}, 3000);
    std::ofstream(disc / "disc.txt") << "kind cd\n";
    // The level meter stands empty, running or not.
    ASSERT_EQ(board->Run({"meter", "all", "-100"}), "OK");
    ASSERT_EQ(board->Run({"disc", "insert", disc.string()}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DVD && DeckShows(", playing,"); })) << Deck();
    // Paused, so that its time stands while the screen is compared.
    ASSERT_TRUE(RunUntil([&] {
        if (Deck().find(", paused,") == std::string::npos)
            PushGlobalAction(BTN_PAUSE, AEV_DEFAULT, 0);
        Run(1000);
        return Deck().find(", paused,") != std::string::npos;
    })) << Deck();
    const auto settled = [&] {
        screenshot::Image shown;
        EXPECT_TRUE(RunUntil([&] {
            const screenshot::Image before = screenshot::CaptureScreen();
            Run(1000);
            shown = screenshot::CaptureScreen();
            return shown == before;
        }));
        return shown;
    };
    const screenshot::Image before = settled();

    ASSERT_EQ(board->Run({"tap", "731", "38"}), "OK");
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_GATE; }));
    Run(1000);
    // What the menu's close button sends.
    PushGlobalAction(IXA_BACK, AEV_DEFAULT, FID_GATE);
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DVD; }));
    const screenshot::Image after = settled();
    // The deck's time where it paused follows the machine's pace: the page
    // is compared with itself before the menu, pixel for pixel.
    const screenshot::Difference changed = screenshot::Compare(after, before);
    EXPECT_TRUE(changed.Empty()) << changed.count << " pixels differ within (" << changed.box.left << ", "
                                 << changed.box.top << ")-(" << changed.box.right << ", " << changed.box.bottom << ")";
    if (!changed.Empty()) {
        const screenshot::Shot shot = screenshot::Shot::ForCurrentTest();
        screenshot::WritePng(shot.Actual(), after);
        screenshot::WritePng(shot.Diff(), screenshot::DiffImage(after, before));
    }
}

// An audio CD's page, the CD sent out by the tilt key held and taken from
// the slot while the radio plays, then the DVD chosen again: the screen
// tells the empty slot, as it does when chosen without a disc, and goes
// back to the radio; the CD that went never shows. Chosen once more, and
// the CD pushed in while the screen tells the empty slot: it plays.
TEST_F(DiscShell, TheDvdChosenAfterItsCdWasTakenTellsTheEmptySlot)
{
    const std::filesystem::path disc = std::filesystem::path(card.Path()) / "cd";
    WriteSongs(disc, {"track01.mp3"}, 3000);
    std::ofstream(disc / "disc.txt") << "kind cd\n";
    ASSERT_EQ(board->Run({"disc", "insert", disc.string()}), "OK");
    const auto loaderState = [] {
        CDVDModel* dvd = GetDVDModel();
        const int loader = dvd ? dvd->DiscStatus(0) : -1;
        if (dvd)
            dvd->Release();
        return loader;
    };
    const auto dvdPage = [&] {
        auto* sheet = dynamic_cast<CDVDMainSheet*>(frame->FindElement(IXFIND_ID, FID_DVD, nullptr, frame, frame));
        return core->GetShownView() == FID_DVD && sheet ? sheet->GetActivePageId() : 0;
    };
    ASSERT_TRUE(RunUntil([&] { return dvdPage() == DVDP_CD && DeckShows(", playing,"); })) << Deck();

    ASSERT_TRUE(RunUntil([&] {
        if (Deck().find("tray open") == std::string::npos) {
            EXPECT_EQ(board->Run({"key", "tilt", "--hold", "1500"}), "OK");
        }
        Run(3000);
        return Deck().find("tray open") != std::string::npos;
    })) << Deck();
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_FM; }));
    ASSERT_EQ(board->Run({"disc", "remove"}), "OK");
    ASSERT_TRUE(DeckShows("loader empty")) << Deck();
    // The unit hears the slot go from the micom, and the deck's loader
    // from the deck's answers, which may still tell the disc sticking out:
    // the DVD is chosen once both told the unit the slot is empty.
    ASSERT_TRUE(RunUntil([&] { return !GetUnitLink().IsDiscInSlot() && loaderState() == 0; })) << loaderState();

    PushGlobalAction(FID_DVD, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return dvdPage() != 0; }));
    EXPECT_EQ(DVDP_MANAGER, dvdPage());
    Run(200);
    EXPECT_TRUE(screenshot::ScreenMatchesReference("EmptySlot"));
    EXPECT_TRUE(RunUntil([&] { return core->GetShownView() == FID_FM; }));

    PushGlobalAction(FID_DVD, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return dvdPage() == DVDP_MANAGER; }));
    ASSERT_EQ(board->Run({"disc", "insert", disc.string()}), "OK");
    EXPECT_TRUE(RunUntil([&] { return dvdPage() == DVDP_CD && Line("dvd ").find("sound heard") != std::string::npos; }))
        << Deck() << Line("dvd ");
}

// Each test is a start of the unit, whose iPod connector is new.
class DualZoneIpodShell : public DualZoneMovieShell {};

TEST_F(DualZoneIpodShell, TheIpodStripPlaysTheIpodInTheSecondZoneAndStepsItsSong)
{
    // The models stop the iPod at the end on this thread, waiting out its
    // replies: the clock follows those waits.
    ClockFollower follower(clock);
    ASSERT_EQ(board->Run({"ipod", "attach", WREN_DEMO_CARD}), "OK");
    PushGlobalAction(FID_DUALZONE, AEV_DEFAULT, 0);
    ASSERT_TRUE(RunUntil([&] { return core->GetShownView() == FID_DUALZONE; })) << board->Run({"status"});
    Run(500);
    Tap(400, 260);
    Run(kDualZonePageDelayMs);
    EXPECT_FALSE(Shown(DZ_MESSAGEPOPUP));
    ASSERT_TRUE(RunUntil([&] { return Line("second zone ").rfind("second zone input 4,", 0) == 0; }))
        << Line("second zone ");
    EXPECT_EQ(IxModelCenter::GetInstance()->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODAUDIO);
    // The song the iPod plays.
    const auto track = [&] {
        const std::string list = board->Run({"ipod", "list"});
        const std::size_t at = list.find("\ntrack ");
        return at == std::string::npos ? std::string() : list.substr(at + 1, list.find('\n', at + 1) - at - 1);
    };
    ASSERT_TRUE(RunUntil([&] {
        return board->Run({"ipod", "list"}).find(" ms playing\n") != std::string::npos;
    })) << board->Run({"ipod", "list"});
    const std::string first = track();
    ASSERT_NE(first.find('"'), std::string::npos) << first;

    // The strip's next button: from x 168 + 377 at y 413, 88 x 67.
    Tap(168 + 377 + 44, 446);
    EXPECT_TRUE(RunUntil([&] { return track() != first && track().find('"') != std::string::npos; })) << track();
    EXPECT_EQ(core->GetShownView(), FID_DUALZONE);
}

} // namespace
