// The phone's music as the desktop hears it: when the source lets it
// through (the phone streaming, the audio processor's input, mute and call
// audio), on the manual clock against the simulated phone and processor as
// the unit drives them; what a title's tune and a track's WAV file sound
// like.
#include "sim/audio/PhoneSound.h"
#include "platform/base/Clock.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "sim/phone/BluetoothPhone.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Inputs = sim::CPhoneSound::Inputs;
using Playing = sim::CBluetoothPhone::Playing;

// kModule is the phone's own input number on the audio processor; kTuner is used only as some
// other input, so the sound must stay silent on it.
constexpr int kModule = sim::CBluetoothPhone::kBluetoothInput;
constexpr int kTuner = 3;

} // namespace

// Only the first case has a track playing, MainSource on the module's input, and both the mute and
// call-audio flags clear. Each other case changes exactly one of those, so a wrong answer points
// at the one condition Heard mishandles. The inner braces are {source, mute, call audio}.
TEST(PhoneSound, HeardOnlyOnTheModulesInputWhileThePhoneStreams)
{
    // The second field is empty, so no wave file is named and the title's generated tune would
    // play.
    const Playing track{"Blue Train", {}};
    struct Case {
        const char* what;
        Inputs inputs;
        bool heard;
    };
    const Case cases[] = {
        {"streaming, on the module's input", {track, {kModule, false, false}}, true},
        {"paused", {std::nullopt, {kModule, false, false}}, false},
        {"the tuner's input", {track, {kTuner, false, false}}, false},
        {"input never switched", {track, {-1, false, false}}, false},
        {"muted", {track, {kModule, true, false}}, false},
        {"a call's audio", {track, {kModule, false, true}}, false},
    };
    // Streaming the case's label names the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(c.heard, sim::CPhoneSound::Heard(c.inputs)) << c.what;
}

// The tune depends only on the title: two players for "Blue Train" must give equal notes. A
// different title must differ in its notes or in its note length.
TEST(TrackSound, EachTitleHasATuneOfItsOwnThatFollowsOnSmoothly)
{
    sim::CTrackSound blue(Playing{"Blue Train", {}});
    sim::CTrackSound again(Playing{"Blue Train", {}});
    sim::CTrackSound other(Playing{"So What", {}});
    EXPECT_FALSE(blue.FromWave());
    EXPECT_EQ(blue.Notes(), again.Notes());
    EXPECT_TRUE(blue.Notes() != other.Notes() || blue.NoteSeconds() != other.NoteSeconds());
    // Two blocks make the same sound as one of their length, and it is heard.
    std::vector<std::int16_t> pieces = blue.Next(150);
    const std::vector<std::int16_t> second = blue.Next(250);
    pieces.insert(pieces.end(), second.begin(), second.end());
    const std::vector<std::int16_t> whole = again.Next(400);
    ASSERT_EQ(whole.size(), pieces.size());
    EXPECT_EQ(whole, pieces);
    // Only even indices are read, which is the left channel of the interleaved stereo.
    int loud = 0;
    for (std::size_t i = 0; i < whole.size(); i += 2)
        loud += std::abs(whole[i]) > sim::CTrackSound::kPeak / 10;
    // More than kRate/20 loud left samples means over 50 ms of the 400 ms block is louder than a
    // tenth of kPeak.
    EXPECT_GT(loud, sim::CTrackSound::kRate / 20);
}

TEST(TrackSound, ATrackThatNamesAWaveFilePlaysIt)
{
    // The folder gives the WAV file a fresh path for this test.
    TempFolder folder;
    const std::string wave = folder.Path() + "/jazz.wav";
    {
        // 10 ms of stereo at the desktop's rate: a ramp.
        std::ofstream out(wave, std::ios::binary);
        // Writes value little-endian in the given number of bytes, low byte first, as the RIFF
        // format requires.
        const auto le = [&out](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.put(static_cast<char>(value >> (8 * i)));
        };
        out << "RIFF";
        // The RIFF size is the 36 header bytes after this field plus the data: 441 frames of 4
        // bytes each (two channels of 16 bits).
        le(36 + 441 * 4, 4);
        out << "WAVEfmt ";
        // The fmt chunk: a 16-byte body, format 1 (PCM), 2 channels, 44100 Hz, 44100 × 4 bytes a
        // second, 4-byte frames, 16 bits.
        for (const auto& [value, bytes] : std::vector<std::pair<std::uint32_t, int>>{{16, 4},
                                                                                     {1, 2},
                                                                                     {2, 2},
                                                                                     {44100, 4},
                                                                                     {44100 * 4, 4},
                                                                                     {4, 2},
                                                                                     {16, 2}})
            le(value, bytes);
        out << "data";
        le(441 * 4, 4);
        // 882 samples (441 frames × 2 sides) with sample i = i × 30, so both sides carry one
        // interleaved ramp whose top, 881 × 30 = 26430, fits in int16.
        for (int i = 0; i < 441 * 2; ++i)
            le(static_cast<std::uint32_t>(i * 30), 2);
    }
    EXPECT_TRUE(sim::CBluetoothPhone::IsWaveLine(wave));
    // A wave line's title is the file name without its folder or extension; a plain title comes
    // back unchanged.
    EXPECT_EQ("jazz", sim::CBluetoothPhone::TitleOfLine(wave));
    EXPECT_EQ("Blue Train", sim::CBluetoothPhone::TitleOfLine("Blue Train"));
    // The second field carries the file path, which makes the player read the file instead of
    // making a tune.
    sim::CTrackSound track(Playing{"jazz", wave});
    ASSERT_TRUE(track.FromWave());
    const std::vector<std::int16_t> heard = track.Next(20); // round and round
    // 20 ms at 44100 Hz is 882 frames, or 1764 samples: twice the file's 882, so output index i
    // must equal file sample i % 882.
    ASSERT_EQ(882u * 2, heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(static_cast<std::int16_t>((i % 882) * 30), heard[i]) << i;
    // A file that cannot be read leaves the title's tune.
    EXPECT_FALSE(sim::CTrackSound(Playing{"gone", folder.Path() + "/gone.wav"}).FromWave());
}

namespace {

// The source between the simulated phone, connected and paired on its
// port as the unit holds it, and an installed audio processor, on the
// manual clock.
class PhoneSoundTest : public ::testing::Test {
protected:
    // SetUp opens the phone's serial port and the processor's device, then pairs. A fatal failure
    // here stops the test before its body.
    void SetUp() override
    {
        port = CreateFileW(u"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, port);
        asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, asp);
        ASSERT_TRUE(phone->Pair("Galaxy"));
    }
    void TearDown() override
    {
        // The handles are closed in the reverse of the order SetUp opened them.
        CloseHandle(asp);
        CloseHandle(port);
    }
    void Set(AudioIoctl code, BYTE value)
    {
        DWORD returned = 0;
        // Sends a one-byte setting with no output buffer. EXPECT, not ASSERT, so a refused setting
        // is recorded and the test goes on.
        EXPECT_TRUE(DeviceIoControl(asp, static_cast<DWORD>(code), &value, 1, nullptr, 0, &returned, nullptr));
    }
    // Blocks queued over the next few looks.
    int Run(int looks = 3)
    {
        // Counts only blocks queued during this call. With the default 3 looks, RunDue runs four
        // times across three block periods of manual time, the last at the final time.
        const int before = sound.Blocks();
        for (int i = 0; i < looks; ++i) {
            scheduler.RunDue();
            clock.Advance(sim::CPhoneSound::kBlockMs);
        }
        scheduler.RunDue();
        return sound.Blocks() - before;
    }

    // Members are built in declaration order, so the clock, processor, phone and scheduler all
    // exist before sound takes references to them.
    platform::ManualClock clock;
    std::shared_ptr<sim::CAudioProcessor> audio = sim::CAudioProcessor::Install();
    std::shared_ptr<sim::CBluetoothPhone> phone = sim::CBluetoothPhone::Install();
    sim::CBoardScheduler scheduler; // runs only when the test says
    // Declared last, sound is destroyed first, while the phone and scheduler it refers to still
    // exist.
    sim::CPhoneSound sound{*phone, audio, scheduler};
    HANDLE port = INVALID_HANDLE_VALUE;
    HANDLE asp = INVALID_HANDLE_VALUE;
};

} // namespace

// Steps build on each other: each act changes one thing from the state the previous step left. The
// check covers the queued blocks, Describe, and the console's "phone sound …" line.
TEST_F(PhoneSoundTest, FollowsThePhoneAndTheProcessorStepByStep)
{
    sim::CConsoleRegistry console;
    // The entries are held to the end of the test; once they go, the status line is no longer in
    // the registry.
    const auto entries = sound.AddConsole(console);
    // Play() with no title starts the first track, which is why the third step describes "Blue
    // Train tune".
    phone->SetTracks({"Blue Train", "So What"});
    struct Step {
        const char* what;
        std::function<void()> act;
        bool heard;
        const char* described;
    };
    const Step steps[] = {
        {"connected, not playing", [] {}, false, "off"},
        {"playing, the tuner's input", [&] { ASSERT_TRUE(phone->Play()); }, false, "off"},
        {"the module's input", [&] { Set(AudioIoctl::MainSource, kModule); }, true, "Blue Train tune"},
        {"another title", [&] { ASSERT_TRUE(phone->Play("So What")); }, true, "So What tune"},
        {"muted", [&] { Set(AudioIoctl::Mute, 1); }, false, "off"},
        {"unmuted", [&] { Set(AudioIoctl::Mute, 0); }, true, "So What tune"},
        {"a call's audio", [&] { Set(AudioIoctl::CallAudio, 1); }, false, "off"},
        {"the call over", [&] { Set(AudioIoctl::CallAudio, 0); }, true, "So What tune"},
        {"the rear view's camera audio", [&] { Set(AudioIoctl::CameraAudio, 1); }, false, "off"},
        {"the rear view gone", [&] { Set(AudioIoctl::CameraAudio, 0); }, true, "So What tune"},
        {"paused", [&] { ASSERT_TRUE(phone->Pause()); }, false, "off"},
        {"playing again", [&] { ASSERT_TRUE(phone->Play()); }, true, "So What tune"},
        {"the tuner's input again", [&] { Set(AudioIoctl::MainSource, kTuner); }, false, "off"},
    };
    for (const Step& step : steps) {
        // The act runs before Run, so its effect is judged by the blocks queued over the following
        // looks.
        step.act();
        const int blocks = Run();
        EXPECT_EQ(step.heard, blocks > 0) << step.what << ": " << blocks;
        EXPECT_EQ(step.described, sound.Describe()) << step.what;
        EXPECT_NE(std::string::npos, console.Status().find(std::string("phone sound ") + step.described + "\n"))
            << step.what;
    }
}
