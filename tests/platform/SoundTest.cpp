// The unit's sounds: which WAV files are taken (every size checked against
// the file), and what sndPlaySoundW keeps of each sound it starts.
#include "platform/ui/Sound.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/WaveFile.h"
#include "tests/common/Sanitized.h"
#include "tests/common/StderrCapture.h"
#include "tests/common/TempUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Append16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Chunk(Bytes& out, const char* id, const Bytes& body, std::uint32_t claimed)
{
    out.insert(out.end(), id, id + 4);
    Append32(out, claimed);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
}

struct WaveSpec {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::uint16_t blockAlign = 2;  // 0: channels * bits / 8
    std::size_t dataBytes = 44100; // one second of 16-bit mono at 22050
    std::int64_t dataClaim = -1;   // the data chunk's size field; -1: the bytes
    std::int64_t riffClaim = -1;   // the RIFF size field; -1: the form's
    std::uint32_t formatLength = 16;
    bool listFirst = false;    // an odd-sized chunk before "fmt "
    std::size_t listBytes = 5; // its size
    std::size_t trailing = 0;  // bytes after the form
};

Bytes Wave(const WaveSpec& spec)
{
    Bytes form;
    if (spec.listFirst)
        Chunk(form, "LIST", Bytes(spec.listBytes, 'x'), static_cast<std::uint32_t>(spec.listBytes));
    Bytes format;
    Append16(format, spec.format);
    Append16(format, spec.channels);
    Append32(format, spec.rate);
    Append32(format, spec.rate * spec.blockAlign);
    Append16(format, spec.blockAlign);
    Append16(format, spec.bits);
    format.resize(spec.formatLength, 0);
    Chunk(form, "fmt ", format, spec.formatLength);
    Bytes samples(spec.dataBytes, 0x40);
    Chunk(form, "data", samples,
          spec.dataClaim < 0 ? static_cast<std::uint32_t>(spec.dataBytes) : static_cast<std::uint32_t>(spec.dataClaim));
    Bytes file{'R', 'I', 'F', 'F'};
    Append32(file,
             spec.riffClaim < 0 ? static_cast<std::uint32_t>(form.size() + 4)
                                : static_cast<std::uint32_t>(spec.riffClaim));
    file.insert(file.end(), {'W', 'A', 'V', 'E'});
    file.insert(file.end(), form.begin(), form.end());
    file.resize(file.size() + spec.trailing, 0xEE);
    return file;
}

struct WaveCase {
    const char* what;
    WaveSpec spec;
    bool taken;
    std::size_t samples;
    DWORD durationMs;
};

std::vector<WaveCase> WaveCases()
{
    return {
        {"16-bit mono", {}, true, 44100, 2000 / 2},
        {"8-bit stereo", {1, 2, 11025, 8, 2, 11025 * 2}, true, 11025 * 2, 1000},
        {"a chunk of odd size before the format", {.listFirst = true}, true, 44100, 1000},
        {"a partial last frame is dropped", {.dataBytes = 101}, true, 100, 2},
        {"the format chunk may be longer", {.formatLength = 18}, true, 44100, 1000},
        {"trailing bytes after the form", {.dataBytes = 40, .trailing = 7}, true, 40, 0},
        {"a form that ends inside its data", {.riffClaim = 4 + 8 + 16 + 8 + 40}, false, 0, 0},
        {"data claiming more than the file", {.dataClaim = 44102}, false, 0, 0},
        {"data claiming 4 GB", {.dataClaim = 0xFFFFFFFF}, false, 0, 0},
        {"form claiming more than the file", {.riffClaim = 1000000}, false, 0, 0},
        {"not PCM", {.format = 3}, false, 0, 0},
        {"three channels", {.channels = 3, .blockAlign = 6}, false, 0, 0},
        {"24 bits", {.bits = 24, .blockAlign = 3}, false, 0, 0},
        {"a frame size that does not fit", {.blockAlign = 4}, false, 0, 0},
        {"a rate of 0", {.rate = 0}, false, 0, 0},
        {"a format chunk too short", {.formatLength = 14}, false, 0, 0},
        {"a chunk longer than a page before the format", {.listFirst = true, .listBytes = 5001}, true, 44100, 1000},
    };
}

TEST(WaveFile, TakesPcmFilesWhoseChunksLieInsideTheFile)
{
    for (const WaveCase& c : WaveCases()) {
        Bytes file = Wave(c.spec);
        platform::WaveSound sound;
        EXPECT_EQ(platform::ParseWave(file.data(), file.size(), &sound), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(sound.samples.size(), c.samples) << c.what;
            EXPECT_EQ(sound.DurationMs(), c.durationMs) << c.what;
        }
    }
    // Not a RIFF WAVE form at all, or cut short anywhere.
    Bytes good = Wave({});
    platform::WaveSound sound;
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{20}, std::size_t{43}, good.size() - 1})
        EXPECT_FALSE(platform::ParseWave(good.data(), cut, &sound)) << "cut at " << cut;
    Bytes avi = good;
    avi[8] = 'A';
    EXPECT_FALSE(platform::ParseWave(avi.data(), avi.size(), &sound));
}

// Headless, a sound's samples are not read (nothing hears them): the
// files taken and their playing times are all the same those of the WAV
// reader, and a file cut anywhere is refused.
TEST(Sound, TakesTheFilesOfTheWaveReaderFromTheirChunksHeadersAlone)
{
    TempUnit unit("wren-sound-files");
    std::filesystem::create_directories(unit.Host("NAND/Wren/wav"));
    auto play = [&](const Bytes& file) {
        std::ofstream(unit.Host("NAND/Wren/wav/a.wav"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        platform::ClearPlayedSounds();
        SetLastError(0);
        return sndPlaySoundW(u"\\NAND\\Wren\\wav\\a.wav", SND_ASYNC) != FALSE;
    };
    for (const WaveCase& c : WaveCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(play(Wave(c.spec)), c.taken);
        const std::vector<platform::PlayedSound> played = platform::PlayedSounds();
        ASSERT_EQ(played.size(), c.taken ? 1u : 0u);
        if (c.taken)
            EXPECT_EQ(played[0].durationMs, c.durationMs);
        else
            EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
    }
    const Bytes good = Wave({});
    for (std::size_t cut : {std::size_t{11}, std::size_t{40}, good.size() - 1})
        EXPECT_FALSE(play(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
}

TEST(Sound, KeepsWhatWasPlayedAndWhen)
{
    TempUnit unit("wren-sound");
    platform::ManualClock clock(5000);
    std::filesystem::create_directories(unit.Host("NAND/Wren/wav"));
    Bytes chime = Wave({.dataBytes = 70560}); // 1.6 s
    std::ofstream(unit.Host("NAND/Wren/wav/Intro.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(chime.data()), static_cast<std::streamsize>(chime.size()));
    std::ofstream(unit.Host("NAND/Wren/wav/Broken.wav")) << "RIFF, but nothing more";
    platform::ClearPlayedSounds();

    EXPECT_TRUE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\Intro.wav", SND_ASYNC));
    clock.Advance(250);
    EXPECT_TRUE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\Intro.wav", SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(sndPlaySoundW(nullptr, SND_ASYNC)); // stops what plays

    EXPECT_FALSE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\Missing.wav", SND_ASYNC));
    EXPECT_FALSE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\Broken.wav", SND_ASYNC));
    EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
    EXPECT_FALSE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\Intro.wav", 0)); // only asynchronous play
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    const std::vector<platform::PlayedSound> played = platform::PlayedSounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].path, u"\\NAND\\Wren\\wav\\Intro.wav");
    EXPECT_EQ(played[0].tick, 5000u);
    EXPECT_EQ(played[0].durationMs, 1600u);
    EXPECT_EQ(played[1].tick, 5250u);
    platform::ClearPlayedSounds();
    EXPECT_TRUE(platform::PlayedSounds().empty());
}

// With the desktop's output on, sounds go through SDL's audio: here its
// dummy driver, which takes them like a device would.
TEST(Sound, PlaysThroughTheDesktopOutputWhenItIsOn)
{
    TempUnit unit("wren-sound-out");
    std::filesystem::create_directories(unit.Host("NAND/Wren/wav"));
    for (const auto& [name, spec] :
         {std::pair{"a.wav", WaveSpec{}}, std::pair{"b.wav", WaveSpec{1, 2, 11025, 8, 2, 2000}}}) {
        Bytes file = Wave(spec);
        std::ofstream(unit.Host(std::string("NAND/Wren/wav/") + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::ClearPlayedSounds();
    platform::SetSoundOutput(true);
    EXPECT_TRUE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\a.wav", SND_ASYNC));
    EXPECT_TRUE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\a.wav", SND_ASYNC)); // the same format: the device stays
    EXPECT_TRUE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\b.wav", SND_ASYNC)); // another: it is opened again
    EXPECT_TRUE(sndPlaySoundW(nullptr, SND_ASYNC));
    platform::SetSoundOutput(false);
    EXPECT_TRUE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\a.wav", SND_ASYNC)); // kept, not heard
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(platform::PlayedSounds().size(), 4u);
}

// The media player's sound goes on the stream only while the mix lets the
// player through; the other sounds of the stream are not held back by it.
TEST(Sound, ThePlayersSoundFollowsTheMixWhileTheStreamsOtherSoundsDoNot)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetSoundOutput(true);
    const std::vector<std::int16_t> block(2 * 441, 1000); // 10 ms
    const auto queued = [&](bool player) {
        const std::uint64_t stream = platform::StreamSamplesQueued();
        const std::uint64_t own = platform::PlayerSamplesQueued();
        if (player)
            platform::QueuePlayerSound(block.data(), block.size());
        else
            platform::QueueStreamSound(block.data(), block.size());
        return std::pair{platform::StreamSamplesQueued() - stream, platform::PlayerSamplesQueued() - own};
    };
    platform::SoundMix mix;
    mix.playerHeard = false;
    platform::SetSoundMix(mix);
    EXPECT_EQ(queued(true), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
    EXPECT_EQ(queued(false), (std::pair<std::uint64_t, std::uint64_t>{block.size(), 0}));
    mix.playerHeard = true;
    platform::SetSoundMix(mix);
    EXPECT_EQ(queued(true), (std::pair<std::uint64_t, std::uint64_t>{block.size(), block.size()}));
    platform::SetSoundMix(platform::SoundMix());
    platform::SetSoundOutput(false);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(queued(true), (std::pair<std::uint64_t, std::uint64_t>{0, 0})) << "headless: nothing";
}

// The stream's sources queue their sound as it plays, on the wall clock; an
// output that takes it more slowly (a recording, a busy desktop) leaves the
// stream holding no more than its limit of sound not yet heard, the rest
// dropped, instead of all it fell behind by: here ten seconds queued at
// once, far faster than the dummy driver plays them.
TEST(Sound, TheStreamHoldsNoMoreThanItsLimitOfSoundNotYetHeard)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetSoundOutput(true);
    platform::ClearStreamSound();
    constexpr std::size_t kSamplesPerSecond = 2 * 44100;
    const std::vector<std::int16_t> block(kSamplesPerSecond / 100, 1000); // 10 ms
    const std::uint64_t before = platform::StreamSamplesQueued();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        platform::QueueStreamSound(block.data(), block.size());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const std::uint64_t taken = platform::StreamSamplesQueued() - before;
    platform::ClearStreamSound();
    platform::SetSoundOutput(false);
    unsetenv("SDL_AUDIODRIVER");
    const double limit = platform::kStreamMaxQueuedMs / 1000.0;
    // Up to the limit (less than a block short), and what the output took
    // meanwhile (its buffers a little ahead of the time spent).
    EXPECT_GE(taken, static_cast<std::uint64_t>((limit - 0.01) * kSamplesPerSecond));
    EXPECT_LE(taken, static_cast<std::uint64_t>((limit + spent.count() + 0.1) * kSamplesPerSecond));
}

// On a desktop without a sound card the sounds go nowhere, and nothing is
// said on standard error (the audio library's own probing included).
TEST(Sound, WithoutADeviceTheOutputIsSilentAndQuiet)
{
#ifdef WREN_TEST_SANITIZED_ALLOCATOR
    // The audio library's probing loads and unloads sound plug-ins with
    // thread-local storage; the leak checker's walk over the threads' storage
    // at exit then reads their stale entries and crashes in some builds'
    // layouts (its tracer takes a fault, after the test has passed).
    GTEST_SKIP() << "the leak checker cannot walk unloaded plug-ins' thread storage";
#endif
    TempUnit unit("wren-sound-quiet");
    std::filesystem::create_directories(unit.Host("NAND/Wren/wav"));
    Bytes file = Wave(WaveSpec{});
    std::ofstream(unit.Host("NAND/Wren/wav/a.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // The desktop's own choice of driver; here no device answers.
    unsetenv("SDL_AUDIODRIVER");
    setenv("PULSE_SERVER", "unix:/nonexistent/wren-test", 1);
    setenv("AUDIODEV", "hw:9", 1);
    StderrCapture err;
    platform::SetSoundOutput(true);
    EXPECT_TRUE(sndPlaySoundW(u"\\NAND\\Wren\\wav\\a.wav", SND_ASYNC));
    platform::SetSoundOutput(false);
    unsetenv("PULSE_SERVER");
    unsetenv("AUDIODEV");
    const std::string text = err.Text();
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}

} // namespace
