// The board's iPod heard: the playing track's sound, decoded from its file,
// when the audio processor lets it through (the iPod's input, mute, call
// audio), silent while the iPod is paused or pulled; on the manual clock
// against the iPod holding the demo card and the processor as the unit
// drives it.
#include "sim/audio/IpodSound.h"

#include "platform/base/Clock.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/Io.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
    void TearDown() override { CloseHandle(asp); }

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

    platform::ManualClock clock;
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    std::shared_ptr<sim::CConnectionStatus> connection = sim::CConnectionStatus::Install();
    std::shared_ptr<sim::CIpod> ipod = sim::CIpod::Install(connection, "");
    sim::CBoardScheduler scheduler; // runs only when the test says
    sim::CIpodSound sound{*ipod, audio, scheduler};
    HANDLE asp = INVALID_HANDLE_VALUE;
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
