// The tuned station's sound: when the source lets it through (the tuner,
// the audio processor's input, mute and call audio), on the manual clock
// against the micom's tuner and the processor as the unit drives them; what
// the generated sound and a station's WAV file sound like.
#include "sim/audio/TunerSound.h"
#include "platform/base/Clock.h"
#include "platform/io/Io.h"
#include "platform/ui/Sound.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/StationSound.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "sim/micom/MicomTuner.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Station = sim::CMicomTuner::Station;
using TunerInputs = sim::CTunerSound::Inputs;

// kMediaInput, input 0, stands for any input other than the tuner's.
constexpr int kTunerInput = sim::CTunerSound::kTunerInput;
constexpr int kMediaInput = 0;

// A PCM WAV file of 16-bit (or 8-bit) samples, interleaved.
void WriteWave(const std::string& path, int rate, int channels, int bits, const std::vector<int>& samples)
{
    // 16-bit samples are written signed. 8-bit ones are written as given, since 8-bit PCM is
    // unsigned around 128.
    std::ofstream out(path, std::ios::binary);
    const auto le = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>(value >> (8 * i)));
    };
    // The data length in bytes; for example, 882 16-bit samples give 1764.
    const auto data = static_cast<std::uint32_t>(samples.size() * bits / 8);
    out << "RIFF";
    // The RIFF size counts the 36 header bytes that follow it plus the data.
    le(36 + data, 4);
    out << "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(static_cast<std::uint32_t>(channels), 2);
    le(static_cast<std::uint32_t>(rate), 4);
    // The byte rate is rate × channels × bytes per sample, and the next field is one frame's size.
    le(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    le(static_cast<std::uint32_t>(channels * bits / 8), 2);
    le(static_cast<std::uint32_t>(bits), 2);
    out << "data";
    le(data, 4);
    // A negative sample cast to uint32 keeps its two's-complement low bytes, so -50 in 16 bits is
    // written as its usual signed value.
    for (int sample : samples)
        le(static_cast<std::uint32_t>(sample), bits / 8);
}

// Upward zero crossings of the left channel per second.
double CrossingsPerSecond(const std::vector<std::int16_t>& samples)
{
    int crossings = 0;
    // Stepping by 2 compares successive left samples. A rise from below zero to zero or above
    // counts as one crossing.
    for (std::size_t i = 2; i < samples.size(); i += 2)
        crossings += samples[i - 2] < 0 && samples[i] >= 0;
    // Crossings are divided by the frame count and scaled by kRate. For example, 220 crossings in
    // 44100 frames gives 220 per second.
    return crossings * static_cast<double>(sim::CStationSound::kRate) / static_cast<double>(samples.size() / 2);
}

} // namespace

// Inputs are power, seeking, a band flag, the optional station, then {source, mute, call audio}.
// Only the first and last cases pass every condition; the last flips the band flag with an AM
// station and must still be heard.
TEST(TunerSound, HeardOnlyOnTheTunersInputWhileTunedToAStation)
{
    // Station fields used here are frequency 8910, level 60 and stereo; the last field is an empty
    // wave path.
    const Station station{8910, 60, true, 0, {}};
    struct Case {
        const char* what;
        TunerInputs inputs;
        bool heard;
    };
    const Case cases[] = {
        {"tuned, on the tuner's input", {true, false, true, station, {kTunerInput, false, false}}, true},
        {"tuner off", {false, false, true, station, {kTunerInput, false, false}}, false},
        {"between stations", {true, false, true, std::nullopt, {kTunerInput, false, false}}, false},
        {"seeking", {true, true, true, station, {kTunerInput, false, false}}, false},
        {"another input", {true, false, true, station, {kMediaInput, false, false}}, false},
        {"input never switched", {true, false, true, station, {-1, false, false}}, false},
        {"muted", {true, false, true, station, {kTunerInput, true, false}}, false},
        {"a call's audio", {true, false, true, station, {kTunerInput, false, true}}, false},
        {"AM", {true, false, false, Station{1602, 50, false, 0, {}}, {kTunerInput, false, false}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.heard, sim::CTunerSound::Heard(c.inputs)) << c.what;
}

namespace {

// The source between the micom's tuner and an installed audio processor,
// on the manual clock.
class TunerSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the listed frequencies are stations, so Tune(9000) later lands between stations.
        tuner.SetStations(true, {{8910, 60, true, 0, {}}, {9590, 20, false, 0, {}}});
        tuner.SetStations(false, {{1602, 50, false, 0, {}}});
        asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, asp);
    }
    void TearDown() override { CloseHandle(asp); }

    void Set(AudioIoctl code, BYTE value)
    {
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(asp, static_cast<DWORD>(code), &value, 1, nullptr, 0, &returned, nullptr));
    }
    void Tune(int frequency)
    {
        // The frame starts with 0x20, and the frequency's decimal digits fill bytes 1 to 5, least
        // significant at byte 5. For 8910 that gives 0, 8, 9, 1, 0. Only the first six bytes are
        // passed to Read, so at most five digits fit.
        std::array<BYTE, 7> frame{0x20};
        for (int i = 5, f = frequency; i >= 1; --i, f /= 10)
            frame[static_cast<std::size_t>(i)] = static_cast<BYTE>(f % 10);
        ASSERT_TRUE(tuner.Read(frame.data(), 6));
    }
    // Blocks queued over the next few looks.
    int Run(int looks = 3)
    {
        // This is the same counting as the phone test: four RunDue calls across three block
        // periods, returning only the blocks added.
        const int before = sound.Blocks();
        for (int i = 0; i < looks; ++i) {
            scheduler.RunDue();
            clock.Advance(sim::CTunerSound::kBlockMs);
        }
        scheduler.RunDue();
        return sound.Blocks() - before;
    }

    // Declaration order builds the tuner, processor and scheduler before sound, which refers to
    // them.
    platform::ManualClock clock;
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    sim::CMicomTuner tuner;
    sim::CBoardScheduler scheduler; // runs only when the test says
    sim::CTunerSound sound{tuner, audio, scheduler};
    HANDLE asp = INVALID_HANDLE_VALUE;
};

} // namespace

// Steps build on each other: each act changes one condition, and the blocks and Describe text
// after it show whether the station is heard. The processor's input, its mute, the amplifier mute,
// call audio and camera audio each silence it on their own.
TEST_F(TunerSoundTest, FollowsTheTunerAndTheProcessorStepByStep)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        bool heard;
        const char* described;
    };
    const Step steps[] = {
        {"the tuner off", [] {}, false, "off"},
        {"on, between stations", [&] { tuner.SetPower(true); }, false, "off"},
        {"on a station, the input elsewhere", [&] { Tune(8910); }, false, "off"},
        {"the tuner's input", [&] { Set(AudioIoctl::MainSource, kTunerInput); }, true, "FM 8910 tone"},
        {"muted", [&] { Set(AudioIoctl::Mute, 1); }, false, "off"},
        {"unmuted", [&] { Set(AudioIoctl::Mute, 0); }, true, "FM 8910 tone"},
        {"the amplifier muted", [&] { audio->SetAmplifierMute(true); }, false, "off"},
        {"the amplifier on", [&] { audio->SetAmplifierMute(false); }, true, "FM 8910 tone"},
        {"between stations", [&] { Tune(9000); }, false, "off"},
        {"the next station", [&] { Tune(9590); }, true, "FM 9590 tone"},
        {"a seek under way", [&] { ASSERT_TRUE(tuner.Write(std::array<BYTE, 6>{0x25}.data(), 6)); }, false, "off"},
        {"the seek stopped on its station", [&] { ASSERT_TRUE(tuner.Write(std::array<BYTE, 6>{0x2E}.data(), 6)); },
         true, "FM 8910 tone"},
        {"a call's audio", [&] { Set(AudioIoctl::CallAudio, 1); }, false, "off"},
        {"the call over", [&] { Set(AudioIoctl::CallAudio, 0); }, true, "FM 8910 tone"},
        {"the rear view's camera audio", [&] { Set(AudioIoctl::CameraAudio, 1); }, false, "off"},
        {"the rear view gone", [&] { Set(AudioIoctl::CameraAudio, 0); }, true, "FM 8910 tone"},
        {"the media input", [&] { Set(AudioIoctl::MainSource, kMediaInput); }, false, "off"},
        {"back to the tuner, AM",
         [&] {
             // The input returns to the tuner first, then the band frame switches bands before
             // tuning. 1602 is listed only as an AM station, and the step expects "AM 1602 tone".
             Set(AudioIoctl::MainSource, kTunerInput);
             std::array<BYTE, 7> band{0x28, 0, 0, 0, 0, 0, 1};
             ASSERT_TRUE(tuner.Read(band.data(), 7));
             Tune(1602);
         },
         true, "AM 1602 tone"},
        {"the tuner off again", [&] { tuner.SetPower(false); }, false, "off"},
    };
    // The step label and block count go into the message, so a failing step shows how many blocks
    // it queued.
    for (const Step& step : steps) {
        step.act();
        const int blocks = Run();
        EXPECT_EQ(step.heard, blocks > 0) << step.what << ": " << blocks;
        EXPECT_EQ(step.described, sound.Describe()) << step.what;
    }
}

TEST_F(TunerSoundTest, VolumeAndBalanceReachTheDesktopsMixWhileTheStationPlays)
{
    // The station is made audible first, so the mix is read while it plays.
    tuner.SetPower(true);
    Tune(8910);
    Set(AudioIoctl::MainSource, kTunerInput);
    Set(AudioIoctl::MainVolume, 25);
    // BalanceFader takes two bytes, unlike the one-byte Set.
    BYTE left[] = {0, 15};
    DWORD returned = 0;
    ASSERT_TRUE(
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::BalanceFader), left, 2, nullptr, 0, &returned, nullptr));
    // Run must still queue blocks after the volume and balance change.
    EXPECT_GT(Run(), 0); // a change of volume or balance does not stop the station
    // The desktop mix reports step 25 and balance 0. SoundMixGains turns it into 0.25 on the left
    // and nothing on the right.
    const platform::SoundMix mix = platform::GetSoundMix();
    EXPECT_EQ(25, mix.volumeStep);
    EXPECT_EQ(0, mix.balance);
    double l = 0;
    double r = 0;
    platform::SoundMixGains(mix, &l, &r);
    EXPECT_DOUBLE_EQ(0.25, l);
    EXPECT_DOUBLE_EQ(0.0, r);
}

TEST_F(TunerSoundTest, QueuesTheTimeGoneByAfterALeadAndTellsTheConsole)
{
    sim::CConsoleRegistry console;
    const auto entries = sound.AddConsole(console);
    // Before anything is heard, the console already reports the sound as off.
    EXPECT_NE(std::string::npos, console.Status().find("radio sound off\n"));
    tuner.SetPower(true);
    Tune(8910);
    Set(AudioIoctl::MainSource, kTunerInput);
    // The lead at the first look, then the time gone by at each.
    EXPECT_EQ(3, Run(2));
    EXPECT_EQ(sim::CTunerSound::kLeadMs + 2 * sim::CTunerSound::kBlockMs, sound.QueuedMs());
    // A long stall is not made up at once, and nothing more comes before
    // the next look is due.
    clock.Advance(10 * sim::CTunerSound::kMaxCatchUpMs);
    scheduler.RunDue();
    scheduler.RunDue();
    EXPECT_EQ(4, sound.Blocks());
    EXPECT_EQ(sim::CTunerSound::kLeadMs + 2 * sim::CTunerSound::kBlockMs + sim::CTunerSound::kMaxCatchUpMs,
              sound.QueuedMs());
    EXPECT_NE(std::string::npos, console.Status().find("radio sound FM 8910 tone\n"));
}

// PitchOf maps each band's first frequency to 220 Hz and its last to 880 Hz. A frequency below the
// band gets the low end.
TEST(StationSound, TheToneRisesWithTheFrequencyAcrossTheBand)
{
    struct Case {
        bool fm;
        int frequency;
        double pitch;
    };
    const Case cases[] = {
        {true, sim::CMicomTuner::kFmFirst, 220.0},
        {true, sim::CMicomTuner::kFmLast, 880.0},
        {true, 7600, 220.0}, // below the band: its low end
        {false, sim::CMicomTuner::kAmFirst, 220.0},
        {false, sim::CMicomTuner::kAmLast, 880.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.pitch, sim::CStationSound::PitchOf(c.fm, c.frequency)) << c.frequency;
    // Heard: a clear station's tone crosses zero once a cycle.
    for (int frequency : {sim::CMicomTuner::kFmFirst, 9590, sim::CMicomTuner::kFmLast}) {
        sim::CStationSound station(true, Station{frequency, 60, false, 0, {}});
        const double pitch = sim::CStationSound::PitchOf(true, frequency);
        // The measured crossings must come within 2% of the pitch.
        EXPECT_NEAR(pitch, CrossingsPerSecond(station.Next(1000)), pitch / 50) << frequency;
    }
}

TEST(StationSound, TheHissGrowsAsTheLevelFalls)
{
    struct Case {
        int level;
        double hiss;
    };
    // Hiss is 0 at levels 60 and up, 0.5 at 30 and 0.85 at 0. The 8750 station gives the 220 Hz
    // tone the zero-hiss check expects.
    const Case cases[] = {{127, 0.0}, {60, 0.0}, {30, 0.5}, {0, 0.85}};
    for (const Case& c : cases) {
        sim::CStationSound station(true, Station{8750, c.level, false, 0, {}});
        EXPECT_DOUBLE_EQ(c.hiss, station.Hiss()) << c.level;
        const std::vector<std::int16_t> samples = station.Next(500);
        const auto loudest
            = std::max_element(samples.begin(), samples.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
        // Hiss never pushes a sample past kPeak, and the loudest sample stays above a quarter of
        // it.
        EXPECT_LE(std::abs(*loudest), sim::CStationSound::kPeak) << c.level;
        EXPECT_GT(std::abs(*loudest), sim::CStationSound::kPeak / 4) << c.level; // it is heard
        // The hiss crosses zero far more often than the 220 Hz tone.
        if (c.hiss > 0.8) {
            EXPECT_GT(CrossingsPerSecond(samples), 1000.0) << c.level;
        } else if (c.hiss == 0) {
            EXPECT_NEAR(220.0, CrossingsPerSecond(samples), 10.0) << c.level;
        }
    }
}

TEST(StationSound, BlocksFollowOnAndAStereoStationDriftsBetweenTheSides)
{
    for (bool stereo : {false, true}) {
        sim::CStationSound whole(true, Station{9590, 40, stereo, 0, {}});
        sim::CStationSound pieces(true, Station{9590, 40, stereo, 0, {}});
        // One 1000 ms block must equal ten 100 ms blocks joined, for mono and for stereo.
        const std::vector<std::int16_t> once = whole.Next(1000);
        std::vector<std::int16_t> joined;
        for (int i = 0; i < 10; ++i) {
            const std::vector<std::int16_t> piece = pieces.Next(100);
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(once, joined) << stereo;
        // 1000 ms gives kRate frames of kChannels samples each.
        ASSERT_EQ(static_cast<std::size_t>(sim::CStationSound::kRate * sim::CStationSound::kChannels), once.size());
        bool sidesDiffer = false;
        for (std::size_t i = 0; i < once.size(); i += 2)
            sidesDiffer = sidesDiffer || once[i] != once[i + 1];
        // Left and right differ somewhere only for a stereo station.
        EXPECT_EQ(stereo, sidesDiffer);
    }
}

TEST(StationSound, AStationsWaveFilePlaysRoundAndRound)
{
    TempFolder folder;
    // 10 ms of stereo at the desktop's rate: a ramp on the left, its
    // negative on the right.
    std::vector<int> ramp;
    // 441 frames, 10 ms, each with a left of i × 50 and a right of -i × 50.
    for (int i = 0; i < 441; ++i) {
        ramp.push_back(i * 50);
        ramp.push_back(-i * 50);
    }
    const std::string stereo = folder.Path() + "/ramp.wav";
    WriteWave(stereo, sim::CStationSound::kRate, 2, 16, ramp);
    sim::CStationSound station(true, Station{8910, 60, true, 0, stereo});
    ASSERT_TRUE(station.FromWave());
    const std::vector<std::int16_t> heard = station.Next(25);
    // 25 ms is 1102.5 frames, of which 1102 are returned. That is 2204 samples, wrapping past the
    // file's 882.
    ASSERT_EQ(1102u * 2, heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(ramp[i % ramp.size()], heard[i]) << i;

    // A mono station hears both sides mixed: here, silence.
    sim::CStationSound mono(true, Station{8910, 60, false, 0, stereo});
    const std::vector<std::int16_t> mixed = mono.Next(10);
    EXPECT_TRUE(std::all_of(mixed.begin(), mixed.end(), [](std::int16_t s) { return s == 0; }));

    // 8-bit mono at half the rate: each frame twice as long, the frames
    // between halfway, the last leaning towards the first.
    const std::string half = folder.Path() + "/half.wav";
    WriteWave(half, sim::CStationSound::kRate / 2, 1, 8, {192, 64});
    // The unsigned 8-bit samples 192 and 64 become +16384 and -16384, each value on both sides.
    // Each source frame is followed by a frame halfway to the next one. After the last frame comes
    // the point halfway back to the first: (-16384 + 16384) / 2 = 0.
    const std::vector<std::int16_t> slow = sim::CStationSound::LoadWave(half, false);
    EXPECT_EQ((std::vector<std::int16_t>{16384, 16384, 0, 0, -16384, -16384, 0, 0}), slow);
}

TEST(StationSound, AWaveFileThatCannotBePlayedLeavesTheTone)
{
    TempFolder folder;
    const std::string broken = folder.Path() + "/broken.wav";
    std::ofstream(broken) << "RIFF, but nothing more";
    const std::string empty = folder.Path() + "/empty.wav";
    WriteWave(empty, sim::CStationSound::kRate, 2, 16, {});
    // These are a truncated header, a data chunk with no samples, a missing file, and a folder
    // instead of a file. Each must report no wave and keep the station's tone.
    for (const std::string& path : {broken, empty, folder.Path() + "/missing.wav", folder.Path()}) {
        sim::CStationSound station(true, Station{8910, 60, false, 0, path});
        EXPECT_FALSE(station.FromWave()) << path;
        EXPECT_NEAR(sim::CStationSound::PitchOf(true, 8910), CrossingsPerSecond(station.Next(1000)), 10.0) << path;
    }
}
