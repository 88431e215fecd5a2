/*
 * Tests the simulated microphone: the shape of its built-in voice, those samples reaching a wave
 * input as the manual clock moves on, a WAV file chosen by a board command that is kept in the
 * board's state and played in a loop, the refusal of bad paths, and faults that make an open fail.
 * The fixture creates a NAND folder under a temporary root and a window that receives the input's
 * MM_WIM_DATA messages. Record queues one buffer, starts the input and advances the clock one
 * slice at a time until that buffer comes back to the window.
 */
#include "sim/audio/Microphone.h"

#include "platform/base/Clock.h"
#include "platform/ui/Window.h"
#include "sim/Board.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// PCM, 2 channels, 44100 Hz, 176400 bytes per second (44100 × 4), block align 4, 16 bits: each
// frame is a left and a right sample, which is why Record sizes its buffer at frames × 2.
constexpr WAVEFORMATEX kStereo44{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

// A file's bytes (none: empty).
std::string ReadKept(const std::string& path)
{
    // If the file is missing, the stream fails, the iterator range is empty, and an empty string
    // comes back.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a mono 16-bit WAV file of the samples.
void WriteWave(const std::string& path, const std::vector<std::int16_t>& samples, int rate)
{
    // Writes a 44-byte RIFF header and then the data, each field little-endian with its low byte
    // first. For example, 800 samples give 1600 data bytes and a RIFF size of 1636. The fields are
    // format 1, 1 channel, the rate, a byte rate of rate × 2, block align 2 and 16 bits.
    std::ofstream out(path, std::ios::binary);
    const auto le = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>(value >> (8 * i)));
    };
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    out << "RIFF";
    le(36 + data, 4);
    out << "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(rate, 4);
    le(rate * 2, 4);
    le(2, 2);
    le(16, 2);
    out << "data";
    le(data, 4);
    for (std::int16_t sample : samples)
        le(static_cast<std::uint16_t>(sample), 2);
}

class MicrophoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The board finds the test's "\NAND\…" paths in this folder under the temporary root.
        std::filesystem::create_directories(root.Root() + "/NAND");
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"MicrophoneTest";
        RegisterClassW(&wc);
        // Open passes CALLBACK_WINDOW, so the input reports finished buffers to this window as
        // MM_WIM_DATA messages.
        window = CreateWindowExW(0, u"MicrophoneTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Tests that close the input themselves set it to nullptr, so it is not closed a second
        // time here.
        if (input) {
            waveInReset(input);
            waveInClose(input);
        }
        MSG msg;
        // Any messages still queued for the window are drained before it is destroyed.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        DestroyWindow(window);
        UnregisterClassW(u"MicrophoneTest", nullptr);
    }

    MMRESULT Open()
    {
        return waveInOpen(&input, WAVE_MAPPER, &kStereo44, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW);
    }

    // Records one buffer of frames from the open input.
    std::vector<std::int16_t> Record(std::size_t frames)
    {
        // The length is in bytes, at two per sample. For example, 4096 frames make 8192 samples
        // and a 16384-byte buffer.
        std::vector<std::int16_t> samples(frames * 2);
        WAVEHDR header{};
        header.lpData = reinterpret_cast<LPSTR>(samples.data());
        header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
        EXPECT_EQ(waveInPrepareHeader(input, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_EQ(waveInAddBuffer(input, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_EQ(waveInStart(input), MMSYSERR_NOERROR);
        // The board's scheduler thread may take a due slice itself: each
        // round leaves it the time to finish one, bounded in real time. The
        // header is the input's until it comes back in its message to the
        // window (as the unit takes it): the flags are read after that.
        bool returned = false;
        // WaitUntil polls every 200 microseconds, up to testwait::kLimit. Each round that has not
        // yet seen the header moves the clock on by one slice and waits for the shared scheduler
        // to settle.
        WaitUntil(
            [&] {
                MSG msg;
                while (PeekMessageW(&msg, window, MM_WIM_DATA, MM_WIM_DATA, PM_REMOVE))
                    returned = returned || msg.lParam == reinterpret_cast<LPARAM>(&header);
                if (returned)
                    return true;
                clock.Advance(sim::CMicrophone::kSliceMs);
                sim::CBoardScheduler::Shared().Settle();
                return false;
            },
            testwait::kLimit, std::chrono::microseconds(200));
        EXPECT_TRUE(returned);
        EXPECT_TRUE(header.dwFlags & WHDR_DONE);
        // The input is reset before the samples are returned, so no buffer is still queued after
        // the header goes out of scope.
        EXPECT_EQ(waveInReset(input), MMSYSERR_NOERROR);
        return samples;
    }

    TempRoot root;
    platform::ManualClock clock;
    HWND window = nullptr;
    HWAVEIN input = nullptr;
};

TEST_F(MicrophoneTest, TheVoiceTalksInSyllablesAndPauses)
{
    // Three seconds of voice are generated at 44100 Hz. Every sample from 2.4 s onward (frame
    // 105840) must be zero. The peak must lie between half of kVoicePeak and all of it. The RMS
    // over all three seconds, pause included, must exceed 1000.
    double sum = 0;
    int peak = 0;
    const int frames = 44100 * 3;
    for (int i = 0; i < frames; ++i) {
        const int sample = sim::CMicrophone::VoiceSample(i, 44100);
        peak = std::max(peak, std::abs(sample));
        sum += static_cast<double>(sample) * sample;
        if (i >= 44100 * 24 / 10) { // the pause after a phrase
            ASSERT_EQ(sample, 0) << i;
        }
    }
    EXPECT_LE(peak, sim::CMicrophone::kVoicePeak);
    EXPECT_GT(peak, sim::CMicrophone::kVoicePeak / 2);
    EXPECT_GT(std::sqrt(sum / frames), 1000.0);
}

TEST_F(MicrophoneTest, TheVoiceReachesTheWaveInputOnTheClock)
{
    auto microphone = sim::CMicrophone::Install();
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    EXPECT_TRUE(microphone->IsOpen());
    const std::vector<std::int16_t> samples = Record(4096);
    for (std::size_t i = 0; i < 4096; ++i) {
        // The voice is mono on both channels: the left sample of frame i equals VoiceSample(i,
        // 44100), and the right sample repeats it.
        ASSERT_EQ(samples[2 * i], sim::CMicrophone::VoiceSample(i, 44100)) << i;
        ASSERT_EQ(samples[2 * i + 1], samples[2 * i]) << i;
    }
    EXPECT_EQ(waveInClose(input), MMSYSERR_NOERROR);
    input = nullptr;
    EXPECT_FALSE(microphone->IsOpen());
}

TEST_F(MicrophoneTest, AWaveFileNamedInTheBoardsStateIsHeardRoundAndRound)
{
    // The ramp runs from -16000 to 15960 in steps of 40, so each of the 800 samples differs from
    // the others and any index that is off shows up.
    std::vector<std::int16_t> talk;
    for (int i = 0; i < 800; ++i)
        talk.push_back(static_cast<std::int16_t>(i * 40 - 16000));
    WriteWave(root.Root() + "/NAND/talk.wav", talk, 8000);
    {
        // This first board is destroyed at the end of its scope, before the second board is built
        // and reads the saved choice back.
        sim::CBoard board;
        ASSERT_EQ(board.Run({"mic", "file", "\\NAND\\talk.wav"}), "OK");
    }
    sim::CBoard board; // the state is read back
    EXPECT_EQ(board.Microphone().Hears(), "file \\NAND\\talk.wav");
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    const std::vector<std::int16_t> samples = Record(8192);
    for (std::size_t i = 0; i < 8192; ++i) {
        // The index is floored, then wrapped. For i = 100: 800000 / 44100 gives 18, so talk[18].
        // For i = 4410: the index comes to exactly 800, which wraps to talk[0]. Across 8192 frames
        // the file therefore loops once.
        const std::size_t at = i * 8000 / 44100 % talk.size(); // nearest sample, looped
        ASSERT_EQ(samples[2 * i], talk[at]) << i;
        ASSERT_EQ(samples[2 * i + 1], talk[at]) << i;
    }
    EXPECT_EQ(board.Run({"mic", "voice"}), "OK");
    EXPECT_EQ(board.Microphone().Hears(), "voice");
}

// A path that leads to no file, or to one that is no WAV file, is refused
// with why, and the microphone hears what it heard.
TEST_F(MicrophoneTest, AFileThatIsMissingOrNoWaveIsRefusedWithWhy)
{
    // A valid file is chosen first, so each refusal below can be checked against it; a directory
    // that is named like a WAV file is also refused.
    WriteWave(root.Root() + "/NAND/talk.wav", std::vector<std::int16_t>(800, 1000), 8000);
    std::ofstream(root.Root() + "/NAND/notes.txt") << "not a sound";
    std::filesystem::create_directories(root.Root() + "/NAND/folder.wav");
    sim::CBoard board;
    ASSERT_EQ(board.Run({"mic", "file", "\\NAND\\talk.wav"}), "OK");
    const struct {
        const char* path;
        const char* answer;
    } kCases[] = {
        {"\\NAND\\missing.wav", "ERR no such file: \\NAND\\missing.wav"},
        {"\\NOWHERE\\talk.wav", "ERR no such file: \\NOWHERE\\talk.wav"},
        {"\\NAND\\folder.wav", "ERR no such file: \\NAND\\folder.wav"},
        {"\\NAND\\notes.txt", "ERR not a WAV file (of at most 64 MiB): \\NAND\\notes.txt"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(board.Run({"mic", "file", c.path}), c.answer) << c.path;
    EXPECT_EQ(board.Microphone().Hears(), "file \\NAND\\talk.wav");
    // The saved state file still holds the earlier choice, so no refused command wrote to it.
    EXPECT_EQ(ReadKept(root.Root() + "/board/microphone.state"), "file \\NAND\\talk.wav\n");
}

TEST_F(MicrophoneTest, AFaultMakesTheOpenFail)
{
    sim::CBoard board;
    // While the fail switch is on, every open returns MMSYSERR_ALLOCATED, as the two attempts
    // below show. Once it is off, the input opens, and the status line reports it as recording.
    EXPECT_EQ(board.Run({"mic", "fail", "on"}), "OK");
    EXPECT_EQ(Open(), MMSYSERR_ALLOCATED);
    EXPECT_EQ(Open(), MMSYSERR_ALLOCATED);
    EXPECT_EQ(board.Run({"mic", "fail", "off"}), "OK");
    EXPECT_EQ(Open(), MMSYSERR_NOERROR);
    EXPECT_NE(board.Run({"status"}).find("mic voice, recording\n"), std::string::npos);
    // A refusal with MMSYSERR_NODRIVER is added to the open stage, so the next open after the
    // close returns that code instead of succeeding.
    board.Microphone().Faults().Add(
        {sim::FaultWhen::Stage, sim::CMicrophone::kStageOpen, 1, 1, sim::FaultWhat::Refuse, MMSYSERR_NODRIVER});
    EXPECT_EQ(waveInClose(input), MMSYSERR_NOERROR);
    input = nullptr;
    EXPECT_EQ(Open(), MMSYSERR_NODRIVER);
    // rfind at position 0 checks only that the answer begins with "ERR".
    EXPECT_EQ(board.Run({"mic", "loud"}).rfind("ERR", 0), 0u);
}

} // namespace
