#include "platform/media/MediaEngine.h"
#include "platform/base/Clock.h"
#include "platform/gfx/Screen.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/ui/Sound.h"
#include "tests/common/WaitUntil.h"
#include "tests/media/MediaFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace platform::media;
using namespace media_test;

namespace {

constexpr std::int64_t kMs = 1000;
const RECT kArea{100, 100, 100 + kWidth, 100 + kHeight};

// Waits (in real time, bounded) for the engine's thread to bring about what
// pred tells; the manual clock is not moved here.
template <class Pred> bool Eventually(Pred pred)
{
    return WaitUntil(pred, testwait::kLimit, std::chrono::milliseconds(2));
}

int ShownFrame()
{
    std::uint16_t p = platform::Screen::Get().Pixel(kArea.left + kWidth / 4, kArea.top + kHeight / 4);
    std::uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F;
    return TestPatternFrameOf(((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8), kFrames);
}

class MediaEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto lock = platform::Screen::Get().Lock();
        platform::Screen::Get().Fill(platform::kColorKey565);
    }
    void TearDown() override
    {
        engine.reset();
        platform::Screen::Get().RemoveVideoPlane(0);
        platform::Screen::Get().Fill(0);
    }
    void Open(const std::string& path)
    {
        ASSERT_FALSE(path.empty());
        engine = CreateFfmpegEngine();
        ASSERT_EQ(engine->Open(path), OpenResult::Ok);
        engine->SetVideoArea(0, kArea);
    }
    long NextEvent()
    {
        MediaEvent e;
        return Eventually([&] { return engine->TakeEvent(e); }) ? e.code : 0;
    }

    platform::ManualClock clock;
    std::unique_ptr<MediaEngine> engine;
};

} // namespace

TEST_F(MediaEngineTest, ShowsTheFirstFrameAtOnceThenPlaysToTheEndOnTheClock)
{
    Open(MediaFile(MovieCases()[0]));
    EXPECT_TRUE(Eventually([] { return platform::Screen::Get().HasVideoPlane(0) && ShownFrame() == 0; }));
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    ASSERT_TRUE(engine->Run());
    clock.Advance(1050);
    EXPECT_EQ(engine->PositionUs(), 1050 * kMs);
    EXPECT_TRUE(Eventually([] { return ShownFrame() == 10; })) << ShownFrame();
    clock.Advance(2000);
    EXPECT_EQ(NextEvent(), kMediaEventComplete);
    EXPECT_EQ(ShownFrame(), kFrames - 1);
    EXPECT_EQ(engine->PositionUs(), engine->Info().durationUs);
}

// Frames shown as the clock reaches them are on time; after the clock jumps
// a second ahead, every frame shown is late.
TEST_F(MediaEngineTest, CountsFramesShownAndThoseShownLate)
{
    Open(MediaFile(MovieCases()[0]));
    ASSERT_TRUE(Eventually([] { return platform::Screen::Get().HasVideoPlane(0) && ShownFrame() == 0; }));
    ASSERT_TRUE(engine->Run());
    constexpr int kOnTime = 5;
    for (int n = 1; n <= kOnTime; ++n) {
        clock.Advance(1000 / kFps);
        ASSERT_TRUE(Eventually([&] { return engine->Stats().framesShown == n; })) << n;
    }
    EXPECT_EQ(engine->Stats().framesLate, 0);
    clock.Advance(1000);
    const int due = kOnTime + 1000 / (1000 / kFps);
    ASSERT_TRUE(Eventually([&] { return engine->Stats().framesShown == due; }));
    // Late are those more than a frame period behind the clock: all but the
    // one due now and the one a period before it.
    EXPECT_EQ(engine->Stats().framesLate, due - kOnTime - 2);
}

TEST_F(MediaEngineTest, PauseHoldsThePositionAndSeekShowsTheTargetFrame)
{
    Open(MediaFile(MovieCases()[1]));
    ASSERT_TRUE(engine->Run());
    clock.Advance(500);
    ASSERT_TRUE(engine->Pause());
    clock.Advance(1000);
    EXPECT_EQ(engine->PositionUs(), 500 * kMs);
    EXPECT_EQ(engine->State(), EngineState::Paused);
    ASSERT_TRUE(engine->Seek(1300 * kMs, SeekMode::Accurate));
    EXPECT_EQ(engine->PositionUs(), 1300 * kMs);
    EXPECT_TRUE(Eventually([] { return ShownFrame() == 13; }));
    CapturedFrame frame;
    ASSERT_TRUE(engine->CaptureFrame(frame));
    EXPECT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.height, kHeight);
    EXPECT_EQ(frame.yuv.size(), static_cast<std::size_t>(kWidth * kHeight * 3 / 2));
}

TEST_F(MediaEngineTest, RateMovesTheClockFasterAndTheVideoMovesToANewPlace)
{
    Open(MediaFile(MovieCases()[2]));
    ASSERT_TRUE(engine->SetRate(2.0));
    EXPECT_FALSE(engine->SetRate(0));
    ASSERT_TRUE(engine->Run());
    clock.Advance(500);
    EXPECT_EQ(engine->PositionUs(), 1000 * kMs);
    EXPECT_TRUE(Eventually([] { return ShownFrame() == 10; })) << ShownFrame();
    const RECT moved{300, 200, 300 + kWidth * 2, 200 + kHeight * 2};
    engine->SetVideoArea(0, moved);
    std::vector<std::uint16_t> shown(static_cast<std::size_t>(kWidth) * kHeight * 4);
    platform::Screen::Get().CopyShown(moved, shown.data(), kWidth * 2);
    EXPECT_NE(shown[0], platform::kColorKey565);
}

// A hide that comes while the engine's thread scales the frame it is about
// to show wins: the plane stays gone. Each round shows the picture, lets
// the clock reach the next frame and hides the picture the moment the
// engine counts that frame, so the hide meets the frame on its way to the
// screen in many of the rounds.
TEST_F(MediaEngineTest, AHideDuringAFramesPresentLeavesNoPicture)
{
    const RECT full{0, 0, 800, 480};
    for (int pass = 0; pass < 4; ++pass) {
        engine.reset();
        Open(MediaFile(MovieCases()[0]));
        ASSERT_TRUE(engine->Run());
        for (int n = 1; n < kFrames - 1; ++n) {
            engine->SetVideoArea(0, full);
            ASSERT_TRUE(WaitUntil([] { return platform::Screen::Get().HasVideoPlane(0); }));
            // Counted before the clock moves: the engine may count the frame
            // before this thread runs again.
            const int shown = engine->Stats().framesShown;
            clock.Advance(1000 / kFps);
            // Asked without a pause, so the hide follows the count at once.
            ASSERT_TRUE(WaitUntil([&] { return engine->Stats().framesShown != shown; }, testwait::kLimit,
                                  std::chrono::steady_clock::duration::zero()));
            engine->SetVideoArea(0, RECT{});
            // Once the engine has done with the frame (a capture waits for
            // its decode and show), nothing puts the plane back.
            CapturedFrame frame;
            ASSERT_TRUE(WaitUntil([&] { return engine->CaptureFrame(frame); }));
            EXPECT_FALSE(platform::Screen::Get().HasVideoPlane(0)) << "pass " << pass << ", frame " << n;
        }
    }
}

TEST_F(MediaEngineTest, ACutShortFileEndsWithAnErrorEvent)
{
    MediaCase c{"engine-cut.avi", MovieCases()[0].spec};
    c.spec.frames = 60;
    const std::string path = CutShortFile(c);
    ASSERT_FALSE(path.empty());
    Open(path);
    ASSERT_TRUE(engine->Run());
    clock.Advance(7000);
    EXPECT_EQ(NextEvent(), kMediaEventErrorAbort);
}

// Two songs joined, the first at a high bit rate, the second at a low one:
// the duration estimated from the first one's bit rate is little more than
// two seconds, the streams run four. The clock runs past the declared
// duration to the real end, and the position answers all along.
TEST_F(MediaEngineTest, AFileLongerThanItsDeclaredDurationPlaysToItsRealEnd)
{
    Open(JoinedFile("declared-short.mp3",
                    {Mp3Song("stereo-320k.mp3", 2, 44100, 320000), Mp3Song("stereo-32k.mp3", 2, 44100, 32000)}));
    const std::int64_t declared = engine->Info().durationUs;
    ASSERT_LT(declared, 2500 * kMs);
    ASSERT_TRUE(engine->Run());
    clock.Advance(3000);
    EXPECT_EQ(engine->PositionUs(), 3000 * kMs);
    MediaEvent e;
    EXPECT_FALSE(engine->TakeEvent(e));
    clock.Advance(2000);
    EXPECT_EQ(NextEvent(), kMediaEventComplete);
    EXPECT_GT(engine->PositionUs(), declared + 1500 * kMs);
    EXPECT_LE(engine->PositionUs(), 5000 * kMs);
}

// Every input that once made the media fuzz target fail (sound that changes
// its channels, rate or format, streams longer or shorter than their
// headers declare) played by the engine: its position answers all along and
// it ends, as the end or as an error.
TEST_F(MediaEngineTest, EveryKeptFuzzInputPlaysToAnEnd)
{
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(WREN_FUZZ_DIR) + "/crashes/MediaOpen")) {
        SCOPED_TRACE(entry.path().filename().string());
        engine = CreateFfmpegEngine();
        if (engine->Open(entry.path().string()) != OpenResult::Ok)
            continue;
        ++played;
        engine->SetVideoArea(0, kArea);
        ASSERT_TRUE(engine->Run());
        for (int ms = 0; ms < 10000; ms += 100) {
            clock.Advance(100);
            EXPECT_GE(engine->PositionUs(), 0);
        }
        const long end = NextEvent();
        EXPECT_TRUE(end == kMediaEventComplete || end == kMediaEventErrorAbort) << end;
        engine.reset();
    }
    EXPECT_GE(played, 10);
}

TEST_F(MediaEngineTest, MutedEventsAreNeitherQueuedNorNotified)
{
    Open(MediaFile(MusicCases()[0]));
    int notified = 0;
    engine->SetEventNotify([&] { ++notified; });
    engine->MuteEvents();
    // A twin left as it is tells when both have played to the end.
    std::unique_ptr<MediaEngine> twin = CreateFfmpegEngine();
    ASSERT_EQ(twin->Open(MediaFile(MusicCases()[0])), OpenResult::Ok);
    ASSERT_TRUE(engine->Run());
    ASSERT_TRUE(twin->Run());
    clock.Advance(3000);
    MediaEvent e;
    ASSERT_TRUE(Eventually([&] { return twin->TakeEvent(e); }));
    EXPECT_EQ(e.code, kMediaEventComplete);
    EXPECT_FALSE(engine->TakeEvent(e));
    EXPECT_EQ(notified, 0);
}

TEST(MediaVolumeTest, GainFollowsHundredthsOfADecibel)
{
    EXPECT_DOUBLE_EQ(VolumeGain(0), 1.0);
    EXPECT_NEAR(VolumeGain(-2000), 0.1, 1e-9);
    EXPECT_NEAR(VolumeGain(-600), 0.501, 1e-3);
    EXPECT_EQ(VolumeGain(kMediaVolumeSilent), 0.0);
    EXPECT_EQ(VolumeGain(500), 1.0);
}

TEST(FakeMediaEngineTest, AnswersItsScriptAndRunsOnTheClock)
{
    platform::ManualClock clock;
    FakeMediaEngine::Script script;
    script.info.durationUs = 5000 * kMs;
    script.pauseFails = true;
    FakeMediaEngine fake(script);
    EXPECT_EQ(fake.Open("/x/y.avi"), OpenResult::Ok);
    EXPECT_EQ(fake.OpenedPath(), "/x/y.avi");
    EXPECT_FALSE(fake.Pause());
    ASSERT_TRUE(fake.Run());
    clock.Advance(6000);
    EXPECT_EQ(fake.PositionUs(), 5000 * kMs);
    int notified = 0;
    fake.SetEventNotify([&] { ++notified; });
    fake.Raise(MediaEvent{kMediaEventComplete, 7, 8});
    MediaEvent e;
    ASSERT_TRUE(fake.TakeEvent(e));
    EXPECT_EQ(e.code, kMediaEventComplete);
    EXPECT_EQ(e.param1, 7);
    EXPECT_EQ(notified, 1);
    fake.MuteEvents();
    fake.Raise(MediaEvent{kMediaEventErrorAbort});
    EXPECT_FALSE(fake.TakeEvent(e));
    EXPECT_EQ(notified, 1);
}

// A silent engine on the board's stream queues nothing there: its zeros
// would only stretch the other sounds the stream carries, each queued in
// time as it plays. Heard again, it queues its sound.
TEST_F(MediaEngineTest, ASilentEngineQueuesNothingOnTheStream)
{
    std::atomic<std::uint64_t> tapped{0};
    platform::StreamSoundTap tap;
    tap.queued = [&tapped](const std::int16_t*, std::size_t count) { tapped += count; };
    platform::SetStreamSoundTap(tap);
    engine = CreateFfmpegEngine(EngineSound::Stream);
    engine->SetVolume(kMediaVolumeSilent);
    // A film: its sound is decoded with its frames, which the engine counts.
    ASSERT_EQ(engine->Open(MediaFile(MovieCases()[0])), OpenResult::Ok);
    ASSERT_TRUE(engine->Run());
    clock.Advance(1000);
    EXPECT_TRUE(Eventually([&] { return engine->Stats().framesShown >= kFrames / 2; }));
    EXPECT_EQ(tapped, 0u);
    engine->SetVolume(0);
    clock.Advance(1000);
    EXPECT_TRUE(Eventually([&] { return tapped > 0; }));
    engine.reset();
    platform::SetStreamSoundTap({});
}

// The player's sound waits for the audio processor's player switch; an
// engine whose sound goes on the stream of the board's other sources (the
// AUX input's) is not cut by it.
TEST_F(MediaEngineTest, TheStreamsSoundIsNotCutByThePlayersSwitch)
{
    std::atomic<std::uint64_t> tapped{0};
    platform::StreamSoundTap tap;
    tap.queued = [&tapped](const std::int16_t*, std::size_t count) { tapped += count; };
    platform::SetStreamSoundTap(tap);
    platform::SoundMix mix;
    mix.playerHeard = false;
    platform::SetSoundMix(mix);
    for (EngineSound sound : {EngineSound::Player, EngineSound::Stream}) {
        tapped = 0;
        engine = CreateFfmpegEngine(sound);
        ASSERT_EQ(engine->Open(MediaFile(MusicCases()[0])), OpenResult::Ok);
        ASSERT_TRUE(engine->Run());
        const std::uint64_t offered = platform::PlayerSamplesOffered();
        clock.Advance(500);
        if (sound == EngineSound::Stream) {
            EXPECT_TRUE(Eventually([&] { return tapped > 0; }));
        } else {
            EXPECT_TRUE(Eventually([&] { return platform::PlayerSamplesOffered() > offered; }));
            EXPECT_EQ(tapped, 0u);
        }
        engine.reset();
    }
    platform::SetSoundMix(platform::SoundMix());
    platform::SetStreamSoundTap({});
}
