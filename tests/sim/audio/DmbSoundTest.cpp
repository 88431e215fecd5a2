// The DMB module's sound: when the module and the audio processor let the
// tuned service through (on air, its reception, the processor's input, mute
// and call audio), on the manual clock against the module as the unit tunes
// it and the processor as the unit drives it.
#include "sim/audio/DmbSound.h"

#include "platform/base/Clock.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/Io.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "sim/media/DmbRunTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// kDmb is the processor's main-source value for the module's input. kMedia selects another input,
// which leaves the module unheard.
constexpr int kDmb = sim::CDmbSound::kDmbInput;
constexpr int kMedia = 0;

// Each test gets its own manual clock, processor, DMB run time and private scheduler, and the
// sound is driven only when Run calls RunDue.
class DmbSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // According to the steps below, frequency index 12 with kind 0 and sub-channel 1 is heard
        // as KBS1 at level 60, and kind 1 with sub-channel 2 as FM4U at level 45. Index 0 with
        // sub-channel 3 is silent. Busan lists no ensemble, so moving there silences the sound.
        ASSERT_TRUE(module->LoadBroadcasts("region Seoul\nensemble 12\ntv 1 60 KBS1\nradio 2 45 FM4U\n"
                                           "ensemble 0\ntv 3 0 Dark\nregion Busan\n",
                                           &error))
            << error;
        // Set needs this open handle to send its ioctls, and the ASSERT ends the test if the
        // driver is missing.
        asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, asp);
    }
    void TearDown() override { CloseHandle(asp); }

    void Set(AudioIoctl code, BYTE value)
    {
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(asp, static_cast<DWORD>(code), &value, 1, nullptr, 0, &returned, nullptr));
    }
    // The unit's set channel, as the module hears it.
    void Tune(BYTE frequencyIndex, BYTE kind, BYTE subChannel)
    {
        // The leading bytes are fixed. Only the last three (frequency index, kind, sub-channel)
        // change, and the frame goes straight to the module's receive path.
        const std::vector<BYTE> frame{0x10, 0x03, 0x00, 0x04, 0, frequencyIndex, kind, subChannel};
        module->OnReceive(frame.data(), frame.size());
    }
    // Blocks queued over the next few looks.
    int Run(int looks = 3)
    {
        // With the default of three looks, RunDue runs four times while the clock moves on by 3 ×
        // kBlockMs. The result is the growth of Blocks, so any value above 0 means the sound was
        // heard.
        const int before = sound.Blocks();
        for (int i = 0; i < looks; ++i) {
            scheduler.RunDue();
            clock.Advance(sim::CDmbSound::kBlockMs);
        }
        scheduler.RunDue();
        return sound.Blocks() - before;
    }

    // Members are built in declaration order, so the clock, processor, module and scheduler all
    // exist before sound takes references to them.
    platform::ManualClock clock;
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    std::shared_ptr<sim::CDmbRunTime> module = std::make_shared<sim::CDmbRunTime>(nullptr, std::string());
    sim::CBoardScheduler scheduler; // runs only when the test says
    sim::CDmbSound sound{*module, audio, scheduler};
    HANDLE asp = INVALID_HANDLE_VALUE;
};

} // namespace

// Each step acts and then runs three looks. The test checks whether any blocks were queued and
// what Describe reports, so each state is judged only after its own step.
TEST_F(DmbSoundTest, FollowsTheModuleAndTheProcessorStepByStep)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        bool heard;
        const char* described;
    };
    const Step steps[] = {
        {"tuned to nothing", [&] { Set(AudioIoctl::MainSource, kDmb); }, false, "off"},
        {"a service, the input elsewhere",
         [&] {
             Set(AudioIoctl::MainSource, kMedia);
             Tune(12, 0, 1);
         },
         false, "off"},
        {"the module's input", [&] { Set(AudioIoctl::MainSource, kDmb); }, true, "KBS1 level 60"},
        {"weak reception", [&] { module->SetLevel("KBS1", sim::CDmbSound::kWeakLevel - 1); }, false, "off"},
        {"good again", [&] { module->SetLevel("KBS1", 60); }, true, "KBS1 level 60"},
        {"muted", [&] { Set(AudioIoctl::Mute, 1); }, false, "off"},
        {"unmuted", [&] { Set(AudioIoctl::Mute, 0); }, true, "KBS1 level 60"},
        {"a call's audio", [&] { Set(AudioIoctl::CallAudio, 1); }, false, "off"},
        {"the call over", [&] { Set(AudioIoctl::CallAudio, 0); }, true, "KBS1 level 60"},
        {"the rear view's camera audio", [&] { Set(AudioIoctl::CameraAudio, 1); }, false, "off"},
        {"the rear view gone", [&] { Set(AudioIoctl::CameraAudio, 0); }, true, "KBS1 level 60"},
        {"a radio service", [&] { Tune(12, 1, 2); }, true, "FM4U level 45"},
        {"a service off air", [&] { Tune(0, 0, 3); }, false, "off"},
        {"back", [&] { Tune(12, 0, 1); }, true, "KBS1 level 60"},
        {"the car in another region", [&] { module->MoveTo("Busan"); }, false, "off"},
        {"back in its region", [&] { module->MoveTo("Seoul"); }, true, "KBS1 level 60"},
        {"the module reset", [&] { module->Reset(); }, false, "off"},
        {"on air again, tuned to nothing",
         [&] {
             // Moving the clock by kResetMs carries the module's reset through to its end.
             clock.Advance(sim::CDmbRunTime::kResetMs);
             // The board's own thread may take the reset's end while this
             // one looks: wait for it too.
             sim::CBoardScheduler::Shared().Settle();
             // A failing ASSERT returns from this lambda only, so the loop goes on to the
             // remaining steps.
             ASSERT_EQ(module->AirState(), sim::CDmbRunTime::Air::OnAir);
         },
         false, "off"},
        {"tuned again", [&] { Tune(12, 1, 2); }, true, "FM4U level 45"},
    };
    for (const Step& step : steps) {
        step.act();
        const int blocks = Run();
        EXPECT_EQ(step.heard, blocks > 0) << step.what << ": " << blocks;
        EXPECT_EQ(step.described, sound.Describe()) << step.what;
    }
}

TEST_F(DmbSoundTest, ServicesSoundApartAndTheConsoleTellsWhatIsHeard)
{
    sim::CConsoleRegistry console;
    // The entries are held for the whole test, and Status is read while they are in place.
    const auto entries = sound.AddConsole(console);
    EXPECT_NE(std::string::npos, console.Status().find("dmb sound off\n"));
    Set(AudioIoctl::MainSource, kDmb);
    Tune(12, 1, 2);
    EXPECT_GT(Run(), 0);
    EXPECT_NE(std::string::npos, console.Status().find("dmb sound FM4U level 45\n"));

    // Builds an on-air state at level 60 for a frequency index and sub-channel and returns the
    // pitch of the station it maps to. The checks require pitch to rise with the frequency index
    // first and with the sub-channel second: (0,1) < (12,1) < (12,2) < (20,1).
    const auto pitch = [](int frequencyIndex, int subChannel) {
        sim::CDmbRunTime::OnAir tuned{frequencyIndex, subChannel, {}};
        tuned.service.level = 60;
        return sim::CStationSound(true, sim::CDmbSound::StationOf(tuned)).Pitch();
    };
    EXPECT_LT(pitch(0, 1), pitch(12, 1));
    EXPECT_LT(pitch(12, 1), pitch(12, 2));
    EXPECT_LT(pitch(12, 2), pitch(20, 1));
}
