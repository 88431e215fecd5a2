// The media model's play state machine on the manual clock with fake player
// engines: the notification sequences from prepare to the next file, pause
// while preparing, a file repeated by its hook, a missing file and a failed
// open, resume after release and take, hold and release, and the picture's
// rectangle for each fit mode.
#include "tests/wren/models/MediaFixture.h"

#include "Lib_cpp/core/WeakRef.h"

#include <gtest/gtest.h>

namespace {

using namespace mediatest;

// Each test starts with three one-byte files a, b and c in the card's Music folder and a model
// over fake engines whose script gives every file three seconds. The list is a, b, c with a
// current, and the main zone's audio is taken. The notices from that setup are drained, so each
// test's log begins with its own first action.
class MediaModelTest : public MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        a = WriteFile("Storage Card/Music/a.mp3");
        b = WriteFile("Storage Card/Music/b.mp3");
        c = WriteFile("Storage Card/Music/c.mp3");
        // The default factory is used, so fake points at the engine made last, and EndOfFile and
        // the engine checks act on it.
        MakeModel();
        SetTargets({a, b, c});
        DWORD granted = 0;
        model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
        Notices();
    }
    std::u16string a, b, c;
};

// Each step of a file's life and what it gives, in the order a screen hears
// it: the events delivered at once (12 preparing "0x0c", 18 stopped "0x12")
// come before the notifications queued in the same step.
TEST_F(MediaModelTest, NotificationSequenceFromPrepareToTheNextFile)
{
    // A step pairs an action with the notices it leaves and the state after it; Notices settles
    // the posted reports first, so both are read once the step has run out.
    struct Step {
        const char* what;
        std::function<void()> act;
        Log expected;
        int state;
    };
    // Worked positions: the pause comes one second in ("0x20 1"), and the end step adds 2000 ms to
    // reach 3000 ms, the script's length, so it reports 3. The second number of 0x0c, 0x10 and
    // 0x12 follows the file's index, which moves from 0 to 1 once a ends.
    const Step steps[] = {
        {"prepare, opened and started",
         [&] {
             EXPECT_TRUE(model->Play());
             EXPECT_EQ(model->GetState(), MMS_PREPARING);
         },
         {"0x0c 0", "0x0d 3", "0x20 0", "0x10 0"},
         MMS_PLAYING},
        {"a second on", [&] { clock.Advance(1000); }, {}, MMS_PLAYING},
        {"pause", [&] { EXPECT_TRUE(model->Pause(TRUE)); }, {"0x20 1", "0x14 0"}, MMS_PAUSED},
        {"resume", [&] { EXPECT_TRUE(model->Play()); }, {"0x20 1", "0x10 0"}, MMS_PLAYING},
        {"end of file, the next one prepared",
         [&] {
             // Advancing first means the engine's end is reported at the full three seconds;
             // EndOfFile alone would end the file at the last position reached.
             clock.Advance(2000);
             EndOfFile();
         },
         {"0x12 0", "0x0c 1", "0x16 3", "0x20 3", "0x0d 3", "0x20 0", "0x10 1"},
         MMS_PLAYING},
        {"stop", [&] { EXPECT_TRUE(model->Stop()); }, {"0x12 1"}, MMS_IDLE},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Notices(), step.expected) << step.what;
        EXPECT_EQ(model->GetState(), step.state) << step.what;
    }
    // Stop leaves the list on b; it does not rewind to the first file.
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 1);
    EXPECT_TRUE(model->Targets().GetCurrentTargetName().Equals(Ix(b)));
}

TEST_F(MediaModelTest, TheLastFileEndsTheListWithLoopOff)
{
    // With looping off, the end of c, the last file, brings 0x18 with index 2 in place of a new
    // prepare. The engine tests treat that code as the end of the list.
    model->Targets().SetLoop(FALSE, TRUE);
    model->Targets().PlayTarget(2, TRUE);
    Notices();
    clock.Advance(3000);
    EndOfFile();
    EXPECT_EQ(Notices(), (Log{"0x12 2", "0x16 3", "0x20 3", "0x18 2"}));
    EXPECT_EQ(model->GetState(), MMS_IDLE);
}

TEST_F(MediaModelTest, PausingWhilePreparingOpensPausedWithoutPlaying)
{
    // The pause is asked for before any settling, so it lands while the open is still pending.
    // 0x14 comes once for the request and again once the open completes, and the engine is never
    // started.
    model->Play();
    model->Pause(TRUE);
    EXPECT_EQ(Notices(), (Log{"0x0c 0", "0x14 0", "0x0d 3", "0x14 0", "0x20 0"}));
    EXPECT_EQ(model->GetState(), MMS_PAUSED);
    EXPECT_EQ(fake->State(), platform::media::EngineState::Stopped);
}

TEST_F(MediaModelTest, APlayRequestWhilePreparingOnlyClearsThePreState)
{
    // The second Play only cancels the queued pause. There is no second 0x14, and the open goes
    // straight on to start a at index 0.
    model->Play();
    model->Pause(TRUE);
    model->Play();
    EXPECT_EQ(model->GetPreState(), 0);
    EXPECT_EQ(Notices(), (Log{"0x0c 0", "0x14 0", "0x0d 3", "0x20 0", "0x10 0"}));
}

TEST_F(MediaModelTest, AnEndHandledByAHookPlaysTheSameFileAgain)
{
    model->Play();
    Notices();
    // HookComplete carries the word of the model's own player. It ends the file without the
    // 0x12/0x0c pair of EndOfFile, so index 0 is opened again and the position falls back from 3
    // to 0.
    clock.Advance(3000);
    model->ActionIsInvoked(devices::kPlayerReportId, static_cast<int>(devices::PlayerReport::HookComplete),
                           IxWeakRef<devices::IxPlayer>(player).Word());
    EXPECT_EQ(Notices(), (Log{"0x16 3", "0x20 3", "0x0d 3", "0x20 0", "0x10 0"}));
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 0);
    EXPECT_EQ(model->GetState(), MMS_PLAYING);
}

TEST_F(MediaModelTest, AMissingFileStopsWithReasonEleven)
{
    // The host file of the current target, a, is removed before the prepare, which gives 0x02 with
    // reason 11 and no 0x0c.
    std::filesystem::remove(unit.Host("Storage Card/Music/a.mp3"));
    EXPECT_FALSE(model->BridgePrepare());
    EXPECT_EQ(Notices(), (Log{"0x02 11"}));
    EXPECT_EQ(model->GetState(), MMS_STOPPED);
    // Reports are ignored once stopped.
    model->ActionIsInvoked(devices::kPlayerReportId, static_cast<int>(devices::PlayerReport::Opened),
                           IxWeakRef<devices::IxPlayer>(player).Word());
    EXPECT_EQ(model->GetState(), MMS_STOPPED);
}

TEST_F(MediaModelTest, AFailedOpenStopsWithThePlayersError)
{
    // An Unsupported open makes Play fail in the same call. The file is prepared and stopped at
    // index 0, then 0x02 carries 4, where a missing file gives 11.
    script.open = platform::media::OpenResult::Unsupported;
    EXPECT_FALSE(model->Play());
    EXPECT_EQ(Notices(), (Log{"0x0c 0", "0x12 0", "0x02 4"}));
    EXPECT_EQ(model->GetState(), MMS_STOPPED);
}

TEST_F(MediaModelTest, AForeignPlayersReportIsRefused)
{
    // A player other than the model's own: its word makes ActionIsInvoked answer 0.
    devices::XxNullBridge other(nullptr);
    EXPECT_EQ(model->ActionIsInvoked(devices::kPlayerReportId, static_cast<int>(devices::PlayerReport::Opened),
                                     IxWeakRef<devices::IxPlayer>(&other).Word()),
              0);
}

TEST_F(MediaModelTest, ReleaseAndTakeResumeTheSameFileAtTheSameSecond)
{
    // With MMO_PLAYONTAKE, TakeSource plays again. Release at 2200 ms keeps whole seconds, so the
    // resume position is 2 and the remembered target is b. The take then prepares index 1 and
    // seeks the engine to 2 000 000 µs.
    model->SetOptions(MMO_PLAYONTAKE);
    model->Targets().PlayTarget(1, TRUE);
    Settle();
    clock.Advance(2200);
    DWORD granted = 0;
    model->ReleaseSource(&granted, MRF_AUDIO, ZONE_MAIN);
    EXPECT_EQ(model->GetState(), MMS_IDLE);
    EXPECT_EQ(model->GetResumePosition(), 2);
    EXPECT_TRUE(model->GetRememberedTarget().Equals(Ix(b)));
    Notices();
    model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
    EXPECT_EQ(Notices(), (Log{"0x0c 1", "0x0d 3", "0x20 2", "0x10 1"}));
    EXPECT_EQ(model->GetState(), MMS_PLAYING);
    EXPECT_EQ(fake->PositionUs(), 2 * kSecondUs);
    EXPECT_EQ(model->GetPosition(), 2);
}

TEST_F(MediaModelTest, PositionTimerPostsWhilePlaying)
{
    // With a 500 ms refresh, one second of play ends on "0x20 1". Once paused, a further second
    // posts nothing.
    model->SetPositionRefresh(500);
    model->Play();
    Notices();
    clock.Advance(1000);
    Settle();
    EXPECT_EQ(Notices().back(), "0x20 1");
    model->Pause(TRUE);
    Notices();
    clock.Advance(1000);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(MediaModelTest, PositionByTheTickCountStopsWhilePaused)
{
    // MMO_TICKPOSITION counts from the clock: 2500 ms reads 2, five paused seconds leave it at 2,
    // SeekTo(1) sets 1, and one more second of play reads 2.
    model->SetOptions(MMO_TICKPOSITION);
    model->Play();
    Settle();
    clock.Advance(2500);
    EXPECT_EQ(model->GetPosition(), 2);
    model->Pause(TRUE);
    clock.Advance(5000);
    EXPECT_EQ(model->GetPosition(), 2);
    EXPECT_TRUE(model->SeekTo(1));
    EXPECT_EQ(model->GetPosition(), 1);
    model->Play();
    clock.Advance(1000);
    EXPECT_EQ(model->GetPosition(), 2);
}

TEST_F(MediaModelTest, TheVolumeReachesThePlayerOnlyOnceItPlays)
{
    // The volume is refused before any file plays. Once one plays, the fake engine holds 5000 less
    // kPlayerFullLevel, and PolledValue shows MRF_AUDIO until Stop clears it.
    EXPECT_FALSE(model->ApplyVolume(5000));
    model->Play();
    Settle();
    EXPECT_TRUE(model->ApplyVolume(5000));
    EXPECT_EQ(fake->Volume(), 5000 - devices::kPlayerFullLevel);
    EXPECT_EQ(model->PolledValue(), static_cast<int>(MRF_AUDIO));
    model->Stop();
    EXPECT_EQ(model->PolledValue(), 0);
}

TEST_F(MediaModelTest, ASeekBeforeAFileIsOpenStartsItThere)
{
    // A seek with no open file is kept as the start position, so the open reports "0x20 2" and the
    // engine starts at two seconds.
    EXPECT_TRUE(model->SeekTo(2));
    EXPECT_EQ(model->GetStartPosition(), 2);
    model->Play();
    EXPECT_EQ(Notices(), (Log{"0x0c 0", "0x0d 3", "0x20 2", "0x10 0"}));
    EXPECT_EQ(fake->PositionUs(), 2 * kSecondUs);
}

// Here the script is given a 320×240 picture before MakeModel makes the engine. The stored
// rectangle is 800×480, and the take asks for audio and video.
class MediaVideoTest : public MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        script.info.hasVideo = true;
        script.info.width = 320;
        script.info.height = 240;
        movie = WriteFile("Storage Card/Movie/m.mp3");
        MakeModel();
        model->SetOptions(MMO_HOLDEVENTS);
        model->Video().SetRectangle(0, 0, 0, 800, 480);
        SetTargets({movie});
        DWORD granted = 0;
        model->TakeSource(&granted, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
        Notices();
    }
    std::u16string movie;
};

TEST_F(MediaVideoTest, HoldPausesAndReleaseResumes)
{
    model->Play();
    Notices();
    // A hold sends 0x26 then the position and pauses; releasing it sends 0x25 and plays again.
    EXPECT_TRUE(model->HoldPlayback(TRUE));
    EXPECT_EQ(model->GetState(), MMS_PAUSED);
    EXPECT_EQ(Notices(), (Log{"0x26 0", "0x20 0", "0x14 0"}));
    EXPECT_TRUE(model->HoldPlayback(FALSE));
    EXPECT_EQ(model->GetState(), MMS_PLAYING);
    EXPECT_EQ(Notices(), (Log{"0x25 0", "0x20 0", "0x10 0"}));
}

TEST_F(MediaVideoTest, ControlOverlayTimerArmsAndExpiresOnceTheVideoShows)
{
    // MMO_SHOWONPREPARE adds "0x22 1" after the start. The overlay then shows at once ("0x24 1")
    // and hides exactly at 3000 ms, 2900 ms being still too early.
    model->SetOptions(MMO_SHOWONPREPARE);
    model->Play();
    EXPECT_EQ(Notices(), (Log{"0x0c 0", "0x0d 3", "0x20 0", "0x10 0", "0x22 1"}));
    {
        // Kernel timers start at the end of the handler that set them.
        IxBusyScope busy(frame);
        model->Overlay().Start(3000, TRUE);
    }
    EXPECT_EQ(Notices(), (Log{"0x24 1"}));
    EXPECT_TRUE(model->GetStatus() & MMSB_OVERLAY);
    clock.Advance(2900);
    EXPECT_TRUE(Notices().empty());
    clock.Advance(100);
    EXPECT_EQ(Notices(), (Log{"0x23 1"}));
    EXPECT_FALSE(model->GetStatus() & MMSB_OVERLAY);
}

TEST_F(MediaVideoTest, AHoldOverAPausedFileStaysPaused)
{
    model->Play();
    Settle();
    model->Pause(TRUE);
    // The pause came from the user before the hold, so releasing the hold does not resume.
    model->HoldPlayback(TRUE);
    EXPECT_TRUE(model->IsHeldPaused());
    model->HoldPlayback(FALSE);
    EXPECT_EQ(model->GetState(), MMS_PAUSED);
}

TEST_F(MediaVideoTest, PictureRectangleForEachFitMode)
{
    // Worked values: fitted scales 320×240 by 2 to 640×480, centred as 80 to 720, then moved in by
    // left 4 and right 2. Natural size centres 320×240 as 240,120 to 560,360, and all four insets
    // (4, 3, 2, 1) apply.
    model->Video().SetInsets(4, 3, 2, 1);
    struct Case {
        int mode;
        RECT expected;
    } cases[] = {
        {0, {0, 0, 800, 480}},                 // the stored rectangle
        {-1, {80 + 4, 0, 720 - 2, 480}},       // fitted: left and right edges inside
        {1, {240 + 4, 120 + 3, 560 - 2, 359}}, // natural size: every edge inside
    };
    model->Play();
    Settle();
    for (const Case& k : cases) {
        model->Video().SetDisplayMode(k.mode);
        RECT r{};
        ASSERT_TRUE(model->GetVideoRect(&r));
        EXPECT_EQ(r.left, k.expected.left) << k.mode;
        EXPECT_EQ(r.top, k.expected.top) << k.mode;
        EXPECT_EQ(r.right, k.expected.right) << k.mode;
        EXPECT_EQ(r.bottom, k.expected.bottom) << k.mode;
    }
    // Before a file plays the requested window is the answer.
    model->Stop();
    // Once stopped, the window given to SetMode is returned; only its right and bottom edges are
    // checked.
    RECT window{10, 20, 110, 220};
    model->Video().SetMode(1, &window);
    RECT r{};
    model->GetVideoRect(&r);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 220);
}

} // namespace
