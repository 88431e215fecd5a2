// The iPod models on the application's model center against the board's
// iPod on "COM2:" holding a small library, on the manual clock, each
// bridge's passes run by the test: the attach, the connection and the
// first song played from the scan that starts at the root's first list;
// pause, play and next; report 95 stepping through the shuffle order;
// late reports after a release; the detach of a playing iPod; the second
// zone handed from the movie model to the music model on attach; the
// front zone leaving the iPod to the rear zone's films; the records and a
// paused unit coming back paused; ACC off and on, with a page's play asked
// before the take and with the rear zone on the iPod; a failed set-up set
// up again; an iPod that stopped on its own; the front zone's change
// between the songs and the films with the rear zone on the iPod, and
// back to the song the iPod went on to by itself; and the factory's two
// bridges.
#include "tests/wren/models/IpodFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace modeltest;
using namespace ipodtest;
using devices::IpodOperation;
using devices::IpodReport;

class IpodModelTest : public IpodFixture {};

TEST_F(IpodModelTest, TheFactoryGivesTheMovieModelsBridgeItsAudioFlagClear)
{
    MakeMusic();
    MakeMovie();
    EXPECT_EQ(music->GetModelId(), MODELID_IPODAUDIO);
    EXPECT_EQ(movie->GetModelId(), MODELID_IPODVIDEO);
    // The audio bridge's root holds the database's six categories, the
    // video bridge's the one list of films; each model's target starts at
    // its root's first list.
    ASSERT_NE(music->GetRoot(), nullptr);
    ASSERT_NE(movie->GetRoot(), nullptr);
    EXPECT_EQ(music->GetRoot()->GetChildCount(), 6);
    EXPECT_EQ(movie->GetRoot()->GetChildCount(), 1);
    EXPECT_EQ(music->GetTargetNode(), music->GetRoot()->FirstChild());
    EXPECT_EQ(movie->GetTargetNode(), movie->GetRoot()->FirstChild());
    CiPodMusicModel* again = GetiPodMusicModel();
    EXPECT_EQ(again, music);
    again->Release();
}

TEST_F(IpodModelTest, AttachConnectsAndPlaysTheFirstSongThenPausesPlaysAndSkips)
{
    PlayFirstSong();
    EXPECT_TRUE(music->IsIpodAttached());
    EXPECT_TRUE(music->Connection().IsConnected());
    EXPECT_EQ(State(), IpodPlayState::Playing);
    EXPECT_EQ(Playing(), 0);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(std::u16string(music->GetTitle().Text()), u"Song 0");

    music->RequestPause();
    Run();
    EXPECT_EQ(State(), IpodPlayState::Paused);
    EXPECT_EQ(music->GetPlayState(), AUXS_PAUSED);
    music->PlayCurrent();
    Run();
    EXPECT_EQ(State(), IpodPlayState::Playing);
    EXPECT_EQ(music->GetPlayState(), AUXS_PLAYING);
    music->SendCommand(static_cast<int>(IpodOperation::Next), 0);
    Run();
    EXPECT_EQ(Playing(), 1);
}

TEST_F(IpodModelTest, TheNextShuffledTrackStepsThroughTheOrderAndWraps)
{
    PlayFirstSong();
    CDataNode* songs = music->GetTargetNode();
    ASSERT_NE(songs, nullptr);
    ASSERT_EQ(songs->GetItemCount(), 8);
    music->SeedShuffle(5);
    music->IPodSetShuffle(TRUE, FALSE);
    ASSERT_EQ(music->IPodSelectAndReshuffle(songs, 3, TRUE), 1);
    Run();
    EXPECT_EQ(Playing(), 3);
    EXPECT_EQ(music->IPodGetShuffleCount(), 8);
    EXPECT_EQ(music->IPodGetShuffledTrack(0), 3);
    EXPECT_EQ(music->IPodGetShuffledTrack(-1), -1);
    EXPECT_EQ(music->IPodGetShuffledTrack(8), -1);
    EXPECT_EQ(music->IPodFindShuffledIndex(99), 8);
    const LPARAM self = IxWeakRef<IxWorkerThread>(musicBridge).Word();
    for (int step = 1; step <= 9; ++step) {
        music->ActionIsInvoked(MLA_DEVICEREPORT, static_cast<int>(IpodReport::SingleTrackChanged), self);
        Run();
        const int position = step % 8;
        EXPECT_EQ(music->IPodGetShufflePos(), position);
        EXPECT_EQ(Playing(), music->IPodGetShuffledTrack(position)) << "step " << step;
    }
    // Shuffle off drops the position; a release after the reset request
    // drops the order and starts the list again from its first track.
    music->IPodResetShuffleOnRelease();
    center->Sources().ReleaseSource(music, MRF_AUDIO, ZONE_MAIN);
    EXPECT_EQ(music->IPodGetShuffleMode(), 0);
    EXPECT_EQ(music->IPodGetShuffleCount(), 0);
    EXPECT_EQ(music->IPodGetShufflePos(), -1);
}

// Going from one iPod model to the other, what the released model's bridge
// posted before it let go of the link arrives afterwards: it must not make
// the released model play again (it would hold a film as playing while the
// iPod plays songs for the music model), nor step its shuffle order.
TEST_F(IpodModelTest, ReportsArrivingAfterTheReleaseLeaveTheReleasedModelStopped)
{
    PlayFirstSong();
    center->Sources().ReleaseSource(music, MRF_AUDIO, ZONE_MAIN);
    ASSERT_FALSE(music->IsActiveState());
    const int playing = Playing();
    const LPARAM self = IxWeakRef<IxWorkerThread>(musicBridge).Word();
    for (const auto report : {devices::BridgeReport::Playing, devices::BridgeReport::AckPlaying,
                              devices::BridgeReport::TargetStarted, devices::BridgeReport::PlayBegun}) {
        music->ActionIsInvoked(MLA_DEVICEREPORT, static_cast<int>(report), self);
        EXPECT_FALSE(music->IsActiveState()) << static_cast<int>(report);
        EXPECT_FALSE(music->IsPlaying()) << static_cast<int>(report);
    }
    music->ActionIsInvoked(MLA_DEVICEREPORT, static_cast<int>(IpodReport::SingleTrackChanged), self);
    Run();
    EXPECT_EQ(Playing(), playing);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(IpodModelTest, ADetachInTheMiddleOfAFilmStopsTheMovieModelAndClearsTheSharedState)
{
    MakeMusic();
    MakeMovie();
    Attach();
    center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_MAIN);
    Run();
    ASSERT_TRUE(movie->Connection().IsConnected());
    ASSERT_EQ(center->Bridges().ipod->ModeEntered(), 1);
    EXPECT_GT(movie->GetState(), AUXS_IDLE);
    Detach();
    Run();
    EXPECT_FALSE(movie->IsActiveState()) << movie->GetState();
    EXPECT_NE(State(), IpodPlayState::Playing);
    EXPECT_FALSE(movie->Connection().IsConnected());
    EXPECT_FALSE(movie->IsIpodAttached());
    EXPECT_FALSE(music->IsIpodAttached());
    EXPECT_EQ(center->Bridges().ipod->ModeEntered(), 0);
}

// The iPod's state is the unit's own: a unit started after one whose iPod
// attached has seen no iPod come, and its bridges meet the iPod anew.
TEST_F(IpodModelTest, TheIpodAttachedToOneUnitIsNotTakenAsAttachedByTheNext)
{
    PlayFirstSong();
    ASSERT_TRUE(music->IsIpodAttached());
    ASSERT_EQ(center->Bridges().ipod->ModeEntered(), 1);
    music->Release();
    music = nullptr;
    musicBridge = nullptr;
    center->Destroy();
    center = std::make_unique<CModelCenter>();
    center->SetInitialMute(TRUE);
    ASSERT_TRUE(center->Create());
    MakeMusic();
    EXPECT_FALSE(music->IsIpodAttached());
    EXPECT_EQ(center->Bridges().ipod->ModeEntered(), 0);
}

// The film page's upper line names the films' list, never the name the
// browse tree gives its top.
TEST_F(IpodModelTest, TheFilmsUpperLineNamesTheFilmsList)
{
    MakeMusic();
    MakeMovie();
    Attach();
    center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_MAIN);
    Run();
    ASSERT_GT(movie->GetState(), AUXS_IDLE);
    EXPECT_EQ(std::u16string(movie->GetInfoText(0).Text()), u"\uB3D9\uC601\uC0C1"); // "동영상"
}

TEST_F(IpodModelTest, TheSecondZoneFollowsTheIpodFromTheMovieModelToTheMusicModelOnAttach)
{
    MakeMusic();
    MakeMovie();
    center->Sources().RequestSource(movie, MRF_AUDIO, ZONE_SECOND);
    ASSERT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODVIDEO);
    Attach();
    Pump();
    kernel->DrainQueue();
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODAUDIO);
}

// The front zone on the iPod's songs, the rear zone on its films: the two
// models' bridges share the iPod's link. The front leaving the iPod lets
// its bridge's hold go; the rear's film model still reaches the iPod.
TEST_F(IpodModelTest, TheFrontLeavingTheIpodLeavesTheRearsFilmsTheIpod)
{
    PlayFirstSong();
    MakeMovie();
    center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    Run();
    ASSERT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODVIDEO);
    ASSERT_TRUE(movie->Connection().IsConnected());
    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
    Run();
    ASSERT_NE(center->Sources().GetSourceOwnerId(ZONE_MAIN), MODELID_IPODAUDIO);

    CDataNode* films = movie->GetTargetNode();
    ASSERT_NE(films, nullptr);
    ASSERT_EQ(movie->SelectTarget(films, 0, TRUE), 1);
    Run();
    EXPECT_EQ(Playing(), 8) << "the film did not play";
    EXPECT_EQ(State(), IpodPlayState::Playing);
    EXPECT_EQ(movie->GetState(), AUXS_PLAYING) << "error " << movieBridge->LastError();
}

TEST_F(IpodModelTest, TheRecordsKeepEachReasonAndAPausedUnitComesBackPaused)
{
    PlayFirstSong();
    music->RequestPause();
    Run();
    ASSERT_EQ(State(), IpodPlayState::Paused);
    EXPECT_EQ(music->Record().GetResumeState(), AUXS_PAUSED) << "play or pause reached";
    center->Sources().ReleaseSource(music, MRF_AUDIO, ZONE_MAIN);
    {
        CiPodRecord stored(FALSE);
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.GetResumeState(), AUXS_PAUSED) << "source given up";
    }

    // A new unit on the same root (a new model center, the iPod still
    // attached and paused): the model comes back paused on the song it
    // starts from.
    music->Release();
    music = nullptr;
    musicBridge = nullptr;
    center->Destroy();
    center = std::make_unique<CModelCenter>();
    ASSERT_TRUE(center->Create());
    center->AudioOn();
    MakeMusic();
    music->DeviceStateIsChanged(DEVNO_IPOD, AEV_ATTACH);
    center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
    Run();
    EXPECT_EQ(music->GetPlayState(), AUXS_PAUSED);
    EXPECT_EQ(State(), IpodPlayState::Paused);

    // A detach forgets the pause; the movie record keeps its layout.
    Detach();
    {
        CiPodRecord stored(FALSE);
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.GetResumeState(), 0) << "detached";
    }
    MakeMovie();
    movie->SetVideoLayout(CiPodMovieModel::kLayoutWide);
    CiPodRecord movieRecord(TRUE);
    ASSERT_TRUE(movieRecord.Load());
    EXPECT_EQ(movieRecord.GetVideoLayout(), CiPodMovieModel::kLayoutWide);
}

TEST_F(IpodModelTest, CleanUpStopsTheIpodAndTheVoiceCommandsShuffle)
{
    PlayFirstSong();
    music->ActionIsInvoked(FID_EXT_IPODSHUFFLETRACKS, AEV_DEFAULT, 0);
    Run();
    EXPECT_EQ(center->Bridges().ipod->ShuffleMode(), 1);
    music->ActionIsInvoked(FID_EXT_IPODSHUFFLEALBUMS, AEV_DEFAULT, 0);
    Run();
    EXPECT_EQ(center->Bridges().ipod->ShuffleMode(), 2);
    kernel->Broadcast(ACMD_APPCLEANUP, AEV_DEFAULT, 0);
    Run();
    EXPECT_EQ(State(), IpodPlayState::Stopped);
}

// ACC off cleans the sources up (the iPod is asked to stop) and gives them
// up (the power-off check of the bridge); ACC on takes the iPod again. The
// iPod that played goes on playing, as every other source does, whether
// the bridge's worker sent the stop before the source was given up or not.
TEST_F(IpodModelTest, TheIpodThatPlayedBeforeAccOffPlaysAgainAfterAccOn)
{
    PlayFirstSong();
    for (const bool stopSent : {true, false, true}) {
        SCOPED_TRACE(stopSent ? "the stop sent before the source went" : "the source gone before the stop was sent");
        ASSERT_EQ(State(), IpodPlayState::Playing);
        kernel->Broadcast(ACMD_APPCLEANUP, AEV_DEFAULT, 0);
        if (stopSent)
            musicBridge->Execute();
        center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
        Run();
        EXPECT_NE(State(), IpodPlayState::Playing) << "the iPod plays on while the unit is off";
        center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
        Run();
        EXPECT_EQ(State(), IpodPlayState::Playing);
        EXPECT_EQ(music->GetPlayState(), AUXS_PLAYING);
    }
}

// ACC on with the navigation program running: the iPod's page, shown again
// before the unit takes its sources again, asks its play while the model
// holds no source and its bridge is off the iPod's link. The play waits for
// the take (whether the page's ask was seen through before it or not), and
// the iPod plays again.
TEST_F(IpodModelTest, APlayAskedBeforeTheSourceIsTakenAgainAfterAccOnPlaysWhenItIsTaken)
{
    PlayFirstSong();
    for (const bool runBetween : {true, false}) {
        SCOPED_TRACE(runBetween ? "the page's play run before the take" : "the take at once after the page's play");
        ASSERT_EQ(State(), IpodPlayState::Playing);
        kernel->Broadcast(ACMD_APPCLEANUP, AEV_DEFAULT, 0);
        center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
        Run();
        ASSERT_NE(State(), IpodPlayState::Playing);
        music->PlayPendingSelection();
        music->StartPlayback();
        if (runBetween) {
            Run();
            EXPECT_FALSE(music->IsPlaying()) << "shown playing before the source is taken";
        }
        center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
        Run();
        EXPECT_EQ(State(), IpodPlayState::Playing) << "error " << musicBridge->LastError();
        EXPECT_EQ(music->GetState(), AUXS_PLAYING);
    }
}

// The rear zone on the iPod's songs, the front on another source: ACC off
// gives the front's source up and cleans up (the iPod is stopped), the rear
// keeps its source. At ACC on the rear's iPod plays again, and its keys
// reach the iPod, whether the bridge's worker read the iPod's notice of the
// stop during the off or only after ACC on.
TEST_F(IpodModelTest, TheRearZonesIpodPlaysAgainAfterAccOnAndItsKeysReachIt)
{
    MakeMusic();
    Attach();
    center->Sources().RequestSource(music, MRF_AUDIO, ZONE_SECOND);
    Run();
    ASSERT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODAUDIO);
    for (const bool noticeRead : {false, true}) {
        SCOPED_TRACE(noticeRead ? "the stop's notice read during the off" : "the stop's notice read after ACC on");
        ASSERT_EQ(State(), IpodPlayState::Playing);
        kernel->Broadcast(ACMD_APPCLEANUP, AEV_DEFAULT, 0);
        center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN);
        if (noticeRead)
            Run();
        Pump();
        kernel->DrainQueue();
        EXPECT_NE(State(), IpodPlayState::Playing) << "the iPod plays on while the unit is off";
        kernel->Broadcast(ACMD_APPPREPARE, AEV_DEFAULT, 0);
        Run();
        EXPECT_EQ(State(), IpodPlayState::Playing) << "error " << musicBridge->LastError();
        EXPECT_EQ(music->GetState(), AUXS_PLAYING);

        // The rear's keys: pause, play, next.
        music->RequestPause();
        Run();
        EXPECT_EQ(State(), IpodPlayState::Paused);
        EXPECT_EQ(music->GetPlayState(), AUXS_PAUSED);
        music->PlayCurrent();
        Run();
        EXPECT_EQ(State(), IpodPlayState::Playing);
        const int before = Playing();
        music->RequestSkip(TRUE);
        Run();
        EXPECT_EQ(Playing(), before + 1);
        EXPECT_EQ(State(), IpodPlayState::Playing);
    }
}

// The iPod's set-up fails while the model holds its source (the iPod reset
// under the unit and chosen again while the map is shown): the model sets
// it up again by itself, with no page shown, and the iPod plays.
TEST_F(IpodModelTest, AFailedSetUpStartsAgainWhileTheSourceIsHeld)
{
    PlayFirstSong();
    ipod->SetSilent(true);
    music->Playback().BridgeStop();
    center->Bridges().ipod->ResetModeEntered();
    music->Connection().Drop();
    ASSERT_TRUE(music->ConnectDevice());
    ASSERT_EQ(music->GetState(), AUXS_CONNECTING);
    for (int i = 0; i < 100 && musicBridge->LastError() == 0; ++i)
        Run(1);
    ASSERT_NE(musicBridge->LastError(), 0u) << "the set-up did not fail";
    ASSERT_TRUE(music->Connection().IsDeviceFailed());
    ipod->SetSilent(false);
    // The shell hands the models the detach the failed set-up posted.
    music->DeviceStateIsChanged(DEVNO_IPOD, AEV_DETACH);
    for (int i = 0; i < 100 && !music->IsPlaying(); ++i)
        Run(1);
    EXPECT_TRUE(music->Connection().IsConnected());
    EXPECT_TRUE(music->IsPlaying()) << music->GetState();
    EXPECT_EQ(State(), IpodPlayState::Playing);
}

// The iPod stopped on its own (its wheel, or a reset that lost the list):
// the model plays no more, so that the page shows play, not pause, and the
// play that follows plays the song again.
TEST_F(IpodModelTest, AnIpodThatStoppedIsNotShownPlayingAndPlaysAgain)
{
    PlayFirstSong();
    ASSERT_TRUE(music->IsPlaying());
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Stop));
    for (int i = 0; i < 50 && music->IsPlaying(); ++i)
        Run(1);
    EXPECT_FALSE(music->IsPlaying()) << music->GetState();
    ASSERT_EQ(State(), IpodPlayState::Stopped);
    music->PlayCurrent();
    Run();
    EXPECT_EQ(State(), IpodPlayState::Playing);
    EXPECT_TRUE(music->IsPlaying()) << music->GetState();
}

} // namespace

// The front zone on the iPod's songs and the rear on its films: one iPod
// plays one thing, the last one chosen. The other zone shows its own
// stopped (play, not pause), takes the iPod back with its play, and a zone
// that lets the iPod go leaves what the other plays from it playing.
TEST_F(IpodModelTest, TheTwoZonesOnOneIpodPlayTheLastChoiceAndLeaveEachOthersPlay)
{
    PlayFirstSong();
    const int song = Playing();
    ASSERT_GE(song, 0);
    MakeMovie();
    center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    Run();
    ASSERT_EQ(movie->SelectTarget(movie->GetTargetNode(), 0, TRUE), 1);
    Run();
    ASSERT_EQ(Playing(), 8) << "the rear's film";
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_FALSE(music->IsPlaying()) << "the front shows its song playing over the film";

    music->PlayCurrent(); // the front's play takes the iPod back
    Run();
    EXPECT_EQ(Playing(), song);
    EXPECT_EQ(State(), IpodPlayState::Playing);
    EXPECT_TRUE(music->IsPlaying()) << "error " << musicBridge->LastError();
    EXPECT_FALSE(movie->IsPlaying()) << "the rear shows its film playing over the song";

    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_SECOND); // the rear to another source
    Run();
    EXPECT_EQ(State(), IpodPlayState::Playing) << "the rear's leave stopped the front's song";
    EXPECT_EQ(Playing(), song);

    center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
    Run();
    movie->PlayCurrent();
    Run();
    ASSERT_EQ(Playing(), 8) << "error " << movieBridge->LastError();
    center->Sources().RequestSource(nullptr, MRF_ALL, ZONE_MAIN); // the front to the radio
    Run();
    EXPECT_EQ(State(), IpodPlayState::Playing) << "the front's leave stopped the rear's film";
    EXPECT_EQ(Playing(), 8);
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(musicBridge->LastError(), 0u);
    EXPECT_EQ(movieBridge->LastError(), 0u);
}

namespace {

// The front zone's change of the iPod page as the iPod screen makes it: the
// models switched, then the page shown takes the main zone.
class IpodPageChange : public IpodFixture {
protected:
    void ChangePage(BOOL video)
    {
        SwitchIpodModels(video);
        center->Sources().RequestSource(video ? static_cast<CiPodModel*>(movie) : music, MRF_AUDIO | MRF_VIDEO,
                                        ZONE_MAIN);
        Run();
    }
    // The front on the songs at song 4, after the films played once (the
    // films' model then goes on from its film rather than starting anew),
    // and the rear on the iPod with it.
    void SongWithTheRearAfterAFilm()
    {
        PlayFirstSong();
        MakeMovie();
        ChangePage(TRUE);
        ASSERT_EQ(movie->SelectTarget(movie->GetTargetNode(), 0, TRUE), 1);
        Run();
        ASSERT_EQ(Playing(), 8);
        ChangePage(FALSE);
        ASSERT_EQ(music->SelectTarget(music->GetTargetNode(), 4, TRUE), 1);
        Run();
        ASSERT_EQ(Playing(), 4);
        center->Sources().RequestSource(music, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND);
        Run();
        ASSERT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODAUDIO);
    }
    // The front on the songs at song 4, the films played once before, the
    // rear on the songs with it or not.
    void SongAfterAFilm(bool rear)
    {
        if (rear) {
            SongWithTheRearAfterAFilm();
            return;
        }
        PlayFirstSong();
        MakeMovie();
        ChangePage(TRUE);
        ASSERT_EQ(movie->SelectTarget(movie->GetTargetNode(), 0, TRUE), 1);
        Run();
        ChangePage(FALSE);
        ASSERT_EQ(music->SelectTarget(music->GetTargetNode(), 4, TRUE), 1);
        Run();
        ASSERT_EQ(Playing(), 4);
    }
    void ExpectPlaying(int track, CiPodModel* model, const char* what)
    {
        EXPECT_EQ(Playing(), track) << what;
        EXPECT_EQ(State(), IpodPlayState::Playing) << what;
        EXPECT_TRUE(model->IsPlaying()) << what << ": state " << model->GetState();
    }
};

// The front's VIDEO with the rear on the songs: both zones go to the films
// and the song stops; the rear's strip of the films (the dual-zone screen
// shown again) changes nothing; each zone's play plays the film, after a
// pause of either, and no step leaves the iPod stopped.
TEST_F(IpodPageChange, TheFrontsFilmsTakeTheRearAlongAndEitherZonesPlayPlaysTheFilm)
{
    SongWithTheRearAfterAFilm();
    ChangePage(TRUE);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODVIDEO);
    EXPECT_FALSE(music->IsActiveState()) << "the songs' model still plays beside the films' page";
    movie->PlayCurrent(); // the films' page's play
    Run();
    ExpectPlaying(8, movie, "the front's play on its films' page");

    center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_SECOND); // the rear's films strip
    Run();
    ExpectPlaying(8, movie, "the rear's strip shown");
    for (const char* zone : {"the rear's", "the front's"}) {
        movie->RequestPause();
        Run();
        ASSERT_EQ(State(), IpodPlayState::Paused) << zone;
        movie->PlayCurrent();
        Run();
        ExpectPlaying(8, movie, zone);
    }
}

// Back to the songs from the films with the rear along: the song that
// played before plays again, not the list's first.
TEST_F(IpodPageChange, TheFrontsMusicWithTheRearOnTheIpodKeepsTheSong)
{
    SongWithTheRearAfterAFilm();
    ChangePage(TRUE);
    movie->PlayCurrent();
    Run();
    ChangePage(FALSE);
    EXPECT_EQ(center->Sources().GetSourceOwnerId(ZONE_SECOND), MODELID_IPODAUDIO);
    music->PlayPendingSelection(); // the songs' page shown
    music->StartPlayback();
    Run();
    ExpectPlaying(4, music, "the songs' page");
    EXPECT_EQ(music->GetTargetNode() ? music->Browse().GetTargetIndex() : -1, 4);
}

// The songs went on by themselves (the iPod's own next key, as at a song's
// end): the model's target follows the track the iPod reports, and back
// from the films the song that played when the front left plays again,
// with the rear on the iPod and without it.
class IpodOwnSteps : public IpodPageChange, public ::testing::WithParamInterface<bool> {};

TEST_P(IpodOwnSteps, TheFrontsMusicPlaysTheSongTheIpodReachedByItself)
{
    SongAfterAFilm(GetParam());
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Next));
        Run();
    }
    ASSERT_EQ(Playing(), 6);
    EXPECT_EQ(music->Browse().GetTargetIndex(), 6) << "the target stayed at the song chosen";
    EXPECT_EQ(std::u16string(music->GetTitle().Text()), u"Song 6");
    ChangePage(TRUE);
    movie->PlayCurrent();
    Run();
    ASSERT_EQ(Playing(), 8);
    ChangePage(FALSE);
    music->PlayPendingSelection(); // the songs' page shown
    music->StartPlayback();
    Run();
    ExpectPlaying(6, music, "the songs' page");
    EXPECT_EQ(music->Browse().GetTargetIndex(), 6);
}

INSTANTIATE_TEST_SUITE_P(RearOnTheIpod, IpodOwnSteps, ::testing::Bool());

} // namespace
