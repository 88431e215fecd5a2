// The board's iPod heard: the playing track's sound, decoded from its file,
// when the audio processor lets it through (the iPod's input, mute, call
// audio), silent while the iPod is paused or pulled, and from its start
// again at every play of the same track; on the manual clock against the
// iPod holding the demo card and the processor as the unit drives it.
#include "sim/audio/IpodSound.h"

#include "platform/base/Clock.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/Io.h"
#include "platform/ui/Sound.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kIpod = sim::CIpodSound::kIpodInput;
constexpr int kIpodMedia = 0;

class IpodSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, asp);
        ASSERT_TRUE(ipod->Attach(std::string(WREN_DEMO_CARD)));
    }
    void TearDown() override
    {
        platform::SetStreamSoundTap({});
        CloseHandle(port);
        CloseHandle(asp);
    }

    void Set(AudioIoctl code, BYTE value)
    {
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(asp, static_cast<DWORD>(code), &value, 1, nullptr, 0, &returned, nullptr));
    }
    // Blocks queued over the next few looks.
    int Run(int looks = 3)
    {
        const int before = sound.Blocks();
        for (int i = 0; i < looks; ++i) {
            scheduler.RunDue();
            clock.Advance(sim::CIpodSound::kBlockMs);
        }
        scheduler.RunDue();
        return sound.Blocks() - before;
    }
    std::string Playing() const { return "PLAYING " + ipod->Current()->title; }
    // One command of the unit's Extended Interface to the iPod.
    void Command(WORD command, const std::vector<BYTE>& parameters)
    {
        const std::vector<BYTE> frame = sim::CIpod::MakeFrame(0x04, command, parameters);
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(port, frame.data(), static_cast<DWORD>(frame.size()), &done, nullptr));
    }
    // One look of the sound, then the board's clock a block on.
    void Look()
    {
        scheduler.RunDue();
        clock.Advance(sim::CIpodSound::kBlockMs);
        sim::CBoardScheduler::Shared().Settle();
    }

    platform::ManualClock clock;
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
    sim::CBoardScheduler scheduler; // runs only when the test says
    sim::CIpodSound sound{*ipod, audio, scheduler};
    HANDLE asp = INVALID_HANDLE_VALUE;
    HANDLE port = INVALID_HANDLE_VALUE;
    int loudest = 0; // the loudest sample queued since it was last cleared
};

TEST_F(IpodSoundTest, FollowsTheIpodAndTheProcessorStepByStep)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        bool heard;
    };
    const Step steps[] = {
        {"nothing plays", [&] { Set(AudioIoctl::MainSource, kIpod); }, false},
        {"a song, the input elsewhere",
         [&] {
             Set(AudioIoctl::MainSource, kIpodMedia);
             ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Toggle));
         },
         false},
        {"the iPod's input", [&] { Set(AudioIoctl::MainSource, kIpod); }, true},
        {"paused", [&] { ipod->Wheel(sim::IpodControl::Toggle); }, false},
        {"playing again", [&] { ipod->Wheel(sim::IpodControl::Toggle); }, true},
        {"muted", [&] { Set(AudioIoctl::Mute, 1); }, false},
        {"unmuted", [&] { Set(AudioIoctl::Mute, 0); }, true},
        {"a call's audio", [&] { Set(AudioIoctl::CallAudio, 1); }, false},
        {"the call over", [&] { Set(AudioIoctl::CallAudio, 0); }, true},
        {"the rear view's camera audio", [&] { Set(AudioIoctl::CameraAudio, 1); }, false},
        {"the rear view gone", [&] { Set(AudioIoctl::CameraAudio, 0); }, true},
        {"the next song", [&] { ipod->Wheel(sim::IpodControl::Next); }, true},
        {"pulled", [&] { ipod->Detach(); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        const int blocks = Run();
        EXPECT_EQ(step.heard, blocks > 0) << step.what << ": " << blocks;
        EXPECT_EQ(step.heard ? Playing() : std::string("off"), sound.Describe()) << step.what;
    }
}

// A track that comes round to itself (the one film of its list on repeat
// all, a song on repeat one) is heard again from its start, not silent past
// its file's end.
TEST_F(IpodSoundTest, EveryPlayOfTheSameTrackIsHeardFromItsStart)
{
    constexpr BYTE kAudio = 1, kVideo = 2, kRepeatOne = 1, kRepeatAll = 2;
    const struct {
        const char* what;
        BYTE hierarchy;
        BYTE repeat;
    } cases[] = {
        {"the film alone in its list on repeat all", kVideo, kRepeatAll},
        {"a song on repeat one", kAudio, kRepeatOne},
    };
    platform::StreamSoundTap tap;
    tap.queued = [this](const std::int16_t* samples, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    };
    platform::SetStreamSoundTap(tap);
    port = CreateFileW(u"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    const std::vector<BYTE> entry = sim::CIpod::MakeFrame(0x00, 0x05, {});
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(port, entry.data(), static_cast<DWORD>(entry.size()), &done, nullptr));
    ASSERT_TRUE(ipod->InExtendedMode());
    Set(AudioIoctl::MainSource, kIpod);
    constexpr int kHeard = 1000; // well above silence
    constexpr int kSecond = 1000 / static_cast<int>(sim::CIpodSound::kBlockMs);
    for (const auto& c : cases) {
        Command(0x3B, {c.hierarchy});
        Command(0x31, {c.repeat, 0xFF});
        Command(0x28, {0, 0, 0, 0});
        ASSERT_TRUE(ipod->Current().has_value()) << c.what;
        const std::size_t track = ipod->Current()->track;
        const DWORD lengthMs = ipod->Database().Library().tracks[track].lengthMs;
        ASSERT_GT(lengthMs, 0u) << c.what;
        loudest = 0;
        for (int i = 0; i < kSecond; ++i)
            Look();
        EXPECT_GT(loudest, kHeard) << c.what << ": the first play";
        // Until the play comes round: its position goes back.
        const int looks = static_cast<int>(lengthMs / sim::CIpodSound::kBlockMs) + kSecond;
        DWORD before = ipod->Current()->positionMs;
        bool round = false;
        for (int i = 0; i < looks && !round; ++i) {
            Look();
            round = ipod->Current()->positionMs < before;
            before = ipod->Current()->positionMs;
        }
        ASSERT_TRUE(round) << c.what << ": the track never came round";
        EXPECT_EQ(ipod->Current()->track, track) << c.what;
        loudest = 0;
        for (int i = 0; i < kSecond; ++i)
            Look();
        EXPECT_GT(loudest, kHeard) << c.what << ": the next play";
        EXPECT_EQ(Playing(), sound.Describe()) << c.what;
    }
}

TEST_F(IpodSoundTest, TheConsoleTellsTheSongHeard)
{
    sim::CConsoleRegistry console;
    const auto entries = sound.AddConsole(console);
    EXPECT_NE(std::string::npos, console.Status().find("ipod sound off\n"));
    Set(AudioIoctl::MainSource, kIpod);
    ASSERT_TRUE(ipod->Wheel(sim::IpodControl::Toggle));
    EXPECT_GT(Run(), 0);
    EXPECT_NE(std::string::npos, console.Status().find("ipod sound " + Playing() + "\n")) << console.Status();
    EXPECT_GE(sound.QueuedMs(), sim::CIpodSound::kLeadMs);
}

} // namespace
