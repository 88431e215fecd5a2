/*
 * Tests a call recorder that takes sound from the simulated microphone through a window's
 * wave-input messages and writes it to a WMA file. The tests check that the file decodes to the
 * microphone's voice, read header and packet fields byte by byte, and cover the failure paths. The
 * fixture sends MM_WIM_DATA and MM_WIM_CLOSE to the recorder through a static pointer that lives
 * from SetUp to TearDown. Talk moves the manual clock one slice at a time and pumps messages until
 * the microphone has handed in what it heard, so the recorder must be started before Talk and
 * stopped before the file is read.
 */
#include "Source/devices/media/CallRecorder.h"
#include "Source/devices/media/WmaEncoder.h"
#include "platform/base/Clock.h"
#include "platform/io/Device.h"
#include "platform/media/MediaDecoder.h"
#include "platform/ui/Window.h"
#include "sim/audio/Microphone.h"
#include "sim/kit/Scheduler.h"
#include "tests/common/TempRoot.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

// One frame of the coder at 128 kbit/s and 44,100 Hz: 128000 x 2048 / (8 x 44100) bytes.
constexpr int kFrameBytes = 743;
// A packet's payload is eight coder frames: 8 x 743 = 5944 bytes.
constexpr int kPayloadBytes = 8 * kFrameBytes;
// The file-size checks count each packet as its payload plus 29 bytes: 5944 + 29 = 5973.
constexpr int kPacketBytes = kPayloadBytes + 29;
// The samples in one packet's eight frames, used as the tolerance between decoded and captured
// lengths.
constexpr int kBlockSamples = 8 * kWmaFrameSamples;

// While this is null, the window procedure hands wave messages to DefWindowProcW.
CCallRecorder* s_recorder = nullptr;

LRESULT RecorderWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_WIM_DATA && s_recorder) {
        // For a filled buffer, lParam carries the WAVEHDR and wParam the input handle.
        s_recorder->OnWaveData(reinterpret_cast<WAVEHDR*>(lParam), reinterpret_cast<HWAVEIN>(wParam));
        s_recorder->Wake();
        return 0;
    }
    if (message == MM_WIM_CLOSE && s_recorder) {
        s_recorder->OnWaveClosed(reinterpret_cast<HWAVEIN>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Builds a little-endian value from the highest byte down; for example, bytes CE 01 with size 2
// give 0x01CE = 462. bytes.at throws past the end, so a short file fails the test instead of being
// read out of range.
std::uint64_t ReadLe(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + i);
    return value;
}

// Reads chars UTF-16LE code units and keeps the low byte of each, which is enough for ASCII text.
std::string ReadText(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t chars)
{
    std::string text;
    for (std::size_t i = 0; i < chars; ++i)
        text += static_cast<char>(ReadLe(bytes, at + 2 * i, 2));
    return text;
}

// Root mean square of the samples from index from to the end.
double Rms(const std::vector<std::int16_t>& samples, std::size_t from)
{
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

class CallRecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window class and window must exist before Start, which is given the window to post
        // wave messages to.
        std::filesystem::create_directories(root.Root() + "/NAND");
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecorderWindowProc;
        wc.lpszClassName = u"CallRecorderTest";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"CallRecorderTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        s_recorder = &recorder;
    }
    void TearDown() override
    {
        // Stop comes before Pump, and both before the pointer is cleared, so the input's final
        // messages still reach the recorder.
        recorder.Stop();
        Pump();
        s_recorder = nullptr;
        DestroyWindow(window);
        UnregisterClassW(u"CallRecorderTest", nullptr);
    }

    // Dispatches every queued message on this thread, where the window gets the wave messages.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Lets the microphone talk for ms of the clock, handing its buffers in:
    // each slice runs until the microphone has handed in all it heard (its
    // work may be on the board's scheduler thread at that moment).
    void Talk(std::uint64_t ms)
    {
        // Each pass moves the clock by one microphone slice, and the loop ends at or just past ms.
        for (std::uint64_t at = 0; at < ms; at += sim::CMicrophone::kSliceMs) {
            clock.Advance(sim::CMicrophone::kSliceMs);
            talked += sim::CMicrophone::kSliceMs;
            // The frames the microphone should have produced so far; for example, 1000 ms talked
            // gives 44100.
            const std::uint64_t heard = talked * 44100 / 1000;
            WaitUntil(
                [&] {
                    sim::CBoardScheduler::Shared().Settle();
                    Pump();
                    // kSliceSlack lets delivery trail by one slice, because the last slice may
                    // still be on the scheduler thread.
                    return microphone->FramesDelivered() + kSliceSlack >= heard;
                },
                testwait::kLimit, std::chrono::microseconds(200));
            Pump();
        }
    }

    // A slice's frames may still be on their way.
    static constexpr std::uint64_t kSliceSlack = 44100 * sim::CMicrophone::kSliceMs / 1000;
    std::uint64_t talked = 0;

    std::string HostFile() const { return root.Root() + "/NAND/call.wma"; }

    std::vector<std::uint8_t> FileBytes() const
    {
        std::ifstream in(HostFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempRoot root;
    platform::ManualClock clock;
    std::shared_ptr<sim::CMicrophone> microphone = sim::CMicrophone::Install();
    CCallRecorder recorder;
    HWND window = nullptr;
    static constexpr const WCHAR* kFile = u"\\NAND\\call.wma";
};

TEST_F(CallRecorderTest, TenSecondsDecodeAsTheVoiceWithinOnePacket)
{
    ASSERT_TRUE(recorder.Start(window, kFile));
    EXPECT_TRUE(recorder.IsRunning());
    EXPECT_EQ(recorder.GetStartTick(), GetTickCount());
    Talk(10000);
    // Four bytes per frame: two 16-bit channels.
    const std::uint64_t capturedFrames = recorder.CapturedBytes() / 4;
    ASSERT_TRUE(recorder.Stop());
    EXPECT_FALSE(recorder.IsRunning());
    // More than 9 s of frames for 10 s of talk.
    EXPECT_GT(capturedFrames, 9 * 44100u) << microphone->FramesDelivered();

    platform::media::MediaDecoder decoder;
    ASSERT_EQ(decoder.Open(HostFile()), platform::media::OpenResult::Ok);
    EXPECT_EQ(decoder.Info().audioCodec, "wmav2");
    std::vector<std::int16_t> decoded;
    platform::media::DecodeResult result;
    while ((result = decoder.Decode()) == platform::media::DecodeResult::Audio)
        decoded.insert(decoded.end(), decoder.AudioSamples().begin(), decoder.AudioSamples().end());
    EXPECT_EQ(result, platform::media::DecodeResult::End);
    const std::int64_t decodedFrames = static_cast<std::int64_t>(decoded.size() / 2);
    // The decoded length may differ from the captured length by at most one packet of samples.
    EXPECT_LE(std::llabs(decodedFrames - static_cast<std::int64_t>(capturedFrames)), kBlockSamples);

    std::vector<std::int16_t> voice;
    for (std::uint64_t frame = 0; frame < capturedFrames; ++frame) {
        // The expected voice is the same sample on both channels, interleaved like the decoded
        // stereo.
        voice.push_back(sim::CMicrophone::VoiceSample(frame, 44100));
        voice.push_back(voice.back());
    }
    // The loudness ratio in decibels must stay within 3 dB either way.
    const double level = 20 * std::log10(Rms(decoded, 0) / Rms(voice, 0));
    EXPECT_LT(std::fabs(level), 3.0) << level << " dB";
    // And it is the same sound, from its first sample on.
    double both = 0;
    double voiceEnergy = 0;
    double decodedEnergy = 0;
    // Uses only the left channel (even indexes). A normalised correlation above 0.99 means the
    // waveforms line up from the first sample, with no offset.
    for (std::size_t i = 0; i < decoded.size() / 2 && i < capturedFrames; ++i) {
        const double a = voice[2 * i];
        const double b = decoded[2 * i];
        both += a * b;
        voiceEnergy += a * a;
        decodedEnergy += b * b;
    }
    EXPECT_GT(both / std::sqrt(voiceEnergy * decodedEnergy), 0.99);
}

TEST_F(CallRecorderTest, FileHeaderFieldsByteByByte)
{
    ASSERT_TRUE(recorder.Start(window, kFile));
    Talk(3000);
    ASSERT_TRUE(recorder.Stop());
    const std::vector<std::uint8_t> file = FileBytes();
    ASSERT_GT(file.size(), 512u);
    // 512 bytes come before the first packet (the 462-byte header object, then the data object's
    // start), and whole packets fill the rest.
    ASSERT_EQ((file.size() - 512) % kPacketBytes, 0u);
    const std::uint64_t packets = (file.size() - 512) / kPacketBytes;
    // Header object, 462 bytes, four objects inside.
    const std::vector<std::uint8_t> headerGuid{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                               0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    EXPECT_TRUE(std::equal(headerGuid.begin(), headerGuid.end(), file.begin()));
    EXPECT_EQ(ReadLe(file, 16, 8), 462u);
    EXPECT_EQ(ReadLe(file, 24, 4), 4u);
    std::uint64_t sendMs = 0;
    for (std::uint64_t k = 0; k < packets; ++k)
        sendMs += ReadLe(file, 512 + k * kPacketBytes + 10, 2);
    struct Field {
        std::size_t offset;
        int size;
        std::uint64_t value;
    };
    // The timing fields are milliseconds times 10000. At offset 94 the send time plus 1486 ms is
    // written, at 102 the send time alone, and 1486 itself at 110. 220 is 128000 / 8 = 16000 bytes
    // per second. 478 is the data object's size, everything after the header object.
    const Field fields[] = {
        {70, 8, file.size()},
        {86, 8, packets},
        {94, 8, (sendMs + 1486) * 10000},
        {102, 8, sendMs * 10000},
        {110, 8, 1486},
        {122, 4, kPacketBytes},
        {126, 4, kPacketBytes},
        {130, 4, 128000},
        {212, 2, 0x0161},
        {214, 2, 2},
        {216, 4, 44100},
        {220, 4, 128000 / 8},
        {224, 2, kFrameBytes},
        {226, 2, 16},
        {228, 2, 10},
        {234, 2, 1},
        {236, 4, kPayloadBytes},
        {240, 1, 1},
        {241, 2, kPayloadBytes},
        {243, 2, kPayloadBytes},
        {478, 8, file.size() - 462},
        {502, 8, packets},
        {510, 2, 0x0101},
    };
    for (const Field& field : fields)
        EXPECT_EQ(ReadLe(file, field.offset, field.size), field.value) << "offset " << field.offset;
    // 24 UTF-16 characters starting at offset 408.
    EXPECT_EQ(ReadText(file, 408, 24), "128 kbps, 44 kHz, stereo");
}

TEST_F(CallRecorderTest, PayloadHeadersCarryTheTiming)
{
    ASSERT_TRUE(recorder.Start(window, kFile));
    Talk(2000);
    ASSERT_TRUE(recorder.Stop());
    const std::vector<std::uint8_t> file = FileBytes();
    ASSERT_GE(file.size(), 512u + 3 * kPacketBytes);
    // A packet holds 8 x 2048 = 16384 samples, which is about 371.5 ms at 44100 Hz. The later
    // packets alternate between 371 and 372, and the first is 325.
    const std::uint64_t durations[] = {325, 371, 372};
    std::uint64_t send = 0;
    for (int k = 0; k < 3; ++k) {
        const std::size_t at = 512 + k * kPacketBytes;
        // The six leading bytes, the same in every packet, compared as one 48-bit value.
        EXPECT_EQ(ReadLe(file, at, 6), 0x025D08000082u);
        // The send time is the sum of the earlier durations: 0, then 325, then 696.
        EXPECT_EQ(ReadLe(file, at + 6, 4), send);
        EXPECT_EQ(ReadLe(file, at + 10, 2), durations[k]);
        EXPECT_EQ(file[at + 12], 1);
        // The sequence byte counts 1, 2, 3.
        EXPECT_EQ(file[at + 13], k + 1);
        EXPECT_EQ(ReadLe(file, at + 14, 4), 0u);
        EXPECT_EQ(file[at + 18], 8);
        EXPECT_EQ(ReadLe(file, at + 19, 4), static_cast<std::uint64_t>(kPayloadBytes));
        // Each packet's time is its send time plus the same 1486 ms.
        EXPECT_EQ(ReadLe(file, at + 23, 4), 1486 + send);
        send += durations[k];
    }
}

TEST_F(CallRecorderTest, MomentaryRecordingIsDeleted)
{
    ASSERT_TRUE(recorder.Start(window, kFile));
    Talk(200);
    // A 200 ms recording is too short to keep: Stop reports false and the file is removed.
    EXPECT_FALSE(recorder.Stop());
    EXPECT_FALSE(std::filesystem::exists(HostFile()));
    EXPECT_FALSE(recorder.Stop()); // not running any more
}

TEST_F(CallRecorderTest, FailingWaveInputFailsStart)
{
    // Refuses the microphone's open stage once. Start must then fail and leave neither an open
    // input nor a file.
    microphone->Faults().Add({sim::FaultWhen::Stage, sim::CMicrophone::kStageOpen, 1, 1, sim::FaultWhat::Refuse, 0});
    EXPECT_FALSE(recorder.Start(window, kFile));
    EXPECT_FALSE(recorder.IsRunning());
    EXPECT_FALSE(microphone->IsOpen());
    EXPECT_FALSE(std::filesystem::exists(HostFile()));
    // The input opens again once the fault is spent.
    EXPECT_TRUE(recorder.Start(window, kFile));
}

TEST_F(CallRecorderTest, NoMicrophoneFailsStart)
{
    // With no microphone installed, there is no input to open.
    microphone.reset();
    EXPECT_FALSE(recorder.Start(window, kFile));
    EXPECT_FALSE(recorder.IsRunning());
}

TEST_F(CallRecorderTest, StartWhileRunningIsRefusedAndLeavesTheRecording)
{
    ASSERT_TRUE(recorder.Start(window, kFile));
    Talk(500);
    EXPECT_FALSE(recorder.Start(window, u"\\NAND\\other.wma"));
    EXPECT_TRUE(recorder.IsRunning());
    EXPECT_EQ(recorder.FileName(), kFile);
    Talk(1500);
    EXPECT_TRUE(recorder.Stop());
    EXPECT_TRUE(std::filesystem::exists(HostFile()));
    EXPECT_FALSE(std::filesystem::exists(root.Root() + "/NAND/other.wma"));
}

TEST_F(CallRecorderTest, InputClosedEndsTheRecordingAndTheWriterFinishes)
{
    ASSERT_TRUE(recorder.Start(window, kFile));
    Talk(2000);
    // Closes the input as the wave input itself would, without Stop.
    recorder.OnWaveClosed();
    EXPECT_FALSE(recorder.IsRunning());
    EXPECT_FALSE(recorder.Stop());
    // The next recording waits for the last writer and starts.
    EXPECT_TRUE(recorder.Start(window, u"\\NAND\\next.wma"));
    // The closed recording's file stays on the medium.
    EXPECT_TRUE(std::filesystem::exists(HostFile()));
}

// A medium whose writes hang until the test lets them go.
class HangingMedium : public platform::Device {
public:
    bool Open(DWORD, DWORD) override { return true; }
    // Sets the hanging flag and notifies before it blocks, so that WaitHanging returns while the
    // write is still held. Once released, it reports the whole size as written.
    BOOL Write(const BYTE*, DWORD size, DWORD* written) override
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_hanging = true;
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_released; });
        *written = size;
        return TRUE;
    }
    void WaitHanging()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_hanging; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_hanging = false;
    bool m_released = false;
};

TEST_F(CallRecorderTest, StopWaitsABoundedTimeForAWriterThatHangs)
{
    auto medium = std::make_shared<HangingMedium>();
    platform::RegisterDevice(u"REC1:", medium);
    // Recording to the registered device name sends the writer's output to the hanging medium.
    ASSERT_TRUE(recorder.Start(window, u"REC1:"));
    medium->WaitHanging();
    std::atomic<bool> stopped{false};
    // The clock moves on while Stop waits; the writer hangs all along.
    std::thread clockHand([&] {
        while (!stopped)
            clock.Advance(CCallRecorder::kStopWaitMs / 10);
    });
    // Stop fails because the writer never finished, but the recording still ends.
    EXPECT_FALSE(recorder.Stop());
    stopped = true;
    clockHand.join();
    EXPECT_FALSE(recorder.IsRunning());
    // Once the medium answers, the writer ends and the next recording starts.
    medium->Release();
    // Releasing the write lets the old writer end, which this Start waits for.
    EXPECT_TRUE(recorder.Start(window, kFile));
    platform::UnregisterDevice(u"REC1:");
}

TEST_F(CallRecorderTest, UncreatableFileKeepsNothing)
{
    // The folder does not exist, yet Start succeeds. Only Stop reports that nothing was kept.
    ASSERT_TRUE(recorder.Start(window, u"\\NAND\\missing\\call.wma"));
    Talk(2000);
    EXPECT_FALSE(recorder.Stop());
}

} // namespace
