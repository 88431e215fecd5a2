/*
 * Tests for the WMA encoder: WmaStreamFor maps a bit rate to sample rate, channels, frames per
 * block and preroll, and CWmaEncoder takes stereo frames of kWmaFrameSamples through EncodeFrame.
 * When BlockComplete is true, the caller reads Packet() and must call AdvancePacket before the
 * next block is filled. FillHeader writes the file header, checked here at fixed byte offsets as
 * little-endian fields. An optional WmaLevelGate, set up by WmaSetupGate and passed to Init,
 * decides which frames are coded and is updated by the encoder on each frame.
 */
#include "Source/devices/media/WmaEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Little-endian: it starts from the last byte, so {0x34, 0x12} with size 2 gives 0x1234.
std::uint64_t ReadLe(const std::uint8_t* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

std::string ReadText(const std::uint8_t* bytes, std::size_t chars)
{
    std::string text;
    // Each character is the low byte of a two-byte little-endian unit, so only ASCII text reads
    // back.
    for (std::size_t i = 0; i < chars; ++i)
        text += static_cast<char>(ReadLe(bytes + 2 * i, 2));
    return text;
}

// Codes blocks of one sample value; the payload durations, in order.
std::vector<std::uint64_t> Durations(CWmaEncoder& encoder, int blocks)
{
    // Every sample is 100, so no gate can skip a frame.
    const std::vector<std::int16_t> frame(kWmaFrameSamples, 100);
    std::vector<std::uint64_t> durations;
    while (static_cast<int>(durations.size()) < blocks) {
        EXPECT_EQ(encoder.EncodeFrame(frame.data(), frame.data()), 0);
        if (encoder.BlockComplete()) {
            // The payload duration is the two bytes at packet offset 10.
            durations.push_back(ReadLe(encoder.Packet() + 10, 2));
            encoder.AdvancePacket();
        }
    }
    return durations;
}

TEST(WmaEncoder, TheBitRateChoosesTheStream)
{
    struct Case {
        int bitRate;
        int sampleRate, channels, framesPerBlock, prerollMs;
    };
    const Case cases[] = {
        {32000, 44100, 1, 8, 1486},
        {48000, 32000, 2, 6, 2048},
        {128000, 44100, 2, 8, 1486},
        {96000, 44100, 2, 8, 1486},
    };
    for (const Case& c : cases) {
        const WmaStreamParams stream = WmaStreamFor(c.bitRate);
        EXPECT_EQ(stream.sampleRate, c.sampleRate) << c.bitRate;
        EXPECT_EQ(stream.channels, c.channels) << c.bitRate;
        EXPECT_EQ(stream.framesPerBlock, c.framesPerBlock) << c.bitRate;
        EXPECT_EQ(stream.prerollMs, c.prerollMs) << c.bitRate;
    }
}

TEST(WmaEncoder, BlocksOfWholeFramesAndTheirBitRate)
{
    CWmaEncoder encoder;
    // Init takes the stream's bit rate; 0 means success.
    ASSERT_EQ(encoder.Init({128000}), 0);
    EXPECT_EQ(encoder.FrameBytes(), 743);
    // A payload is 8 whole frames, framesPerBlock at 128 kbit/s.
    EXPECT_EQ(encoder.PayloadBytes(), 8 * 743);
    EXPECT_EQ(encoder.EffectiveBitRate(), 128000u);
    const std::vector<std::uint64_t> durations = Durations(encoder, 5);
    EXPECT_EQ(durations, (std::vector<std::uint64_t>{325, 371, 372, 371, 372}));
    // The send time is the sum of the durations: 325 + 371 + 372 + 371 + 372 = 1811 ms.
    EXPECT_EQ(encoder.SendTimeMs(), 325u + 371 + 372 + 371 + 372);
    // 27 bytes before the payload and 2 after it.
    EXPECT_EQ(encoder.PacketBytes(), 27 + 8 * 743 + 2);
}

TEST(WmaEncoder, ThirtyTwoKilohertzBlocksAndHeader)
{
    CWmaEncoder encoder;
    ASSERT_EQ(encoder.Init({48000}), 0);
    EXPECT_EQ(Durations(encoder, 3), (std::vector<std::uint64_t>{320, 384, 384}));
    std::uint8_t header[kWmaFileHeaderBytes];
    encoder.FillHeader(header, 100000);
    EXPECT_EQ(ReadLe(header + 216, 4), 32000u);
    // The description is 24 characters of UTF-16 starting at offset 408.
    EXPECT_EQ(ReadText(header + 408, 24), "048 kbps, 32 kHz, stereo");
    // The preroll of 2048 ms.
    EXPECT_EQ(ReadLe(header + 110, 8), 2048u);
    EXPECT_EQ(ReadLe(header + 86, 8), 3u);
    // The play duration is the three durations plus the preroll, times 10000: (320 + 384 + 384 +
    // 2048) * 10000 = 31 360 000.
    EXPECT_EQ(ReadLe(header + 94, 8), (320u + 384 + 384 + 2048) * 10000);
}

TEST(WmaEncoder, MonoAtThirtyTwoKilobits)
{
    CWmaEncoder encoder;
    ASSERT_EQ(encoder.Init({32000}), 0);
    std::uint8_t header[kWmaFileHeaderBytes];
    encoder.FillHeader(header, 512);
    EXPECT_EQ(ReadLe(header + 214, 2), 1u);
    EXPECT_EQ(ReadLe(header + 216, 4), 44100u);
    // Two spaces pad "mono" to the same 24 characters as "stereo".
    EXPECT_EQ(ReadText(header + 408, 24), "032 kbps, 44 kHz, mono  ");
    // The field at offset 224 equals FrameBytes.
    EXPECT_EQ(ReadLe(header + 224, 2), static_cast<std::uint64_t>(encoder.FrameBytes()));
}

TEST(WmaEncoder, TheMediaObjectNumberWraps)
{
    CWmaEncoder encoder;
    ASSERT_EQ(encoder.Init({32000}), 0);
    const std::vector<std::int16_t> silence(kWmaFrameSamples, 0);
    std::vector<int> numbers;
    while (numbers.size() < 257) {
        ASSERT_EQ(encoder.EncodeFrame(silence.data(), silence.data()), 0);
        if (encoder.BlockComplete()) {
            // The media object number is the single byte at packet offset 13.
            numbers.push_back(encoder.Packet()[13]);
            encoder.AdvancePacket();
        }
    }
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[254], 255);
    // Starting at 1, the 256th block wraps to 0 and the next is 1 again.
    EXPECT_EQ(numbers[255], 0);
    EXPECT_EQ(numbers[256], 1);
}

TEST(WmaEncoder, TheLevelGateSkipsTheStartAndLongQuiet)
{
    WmaLevelGate gate;
    WmaSetupGate(&gate, true, 131072, 100);
    EXPECT_FALSE(gate.started);
    CWmaEncoder encoder;
    ASSERT_EQ(encoder.Init({128000}, &gate), 0);
    const std::vector<std::int16_t> quiet(kWmaFrameSamples, 0);
    const std::vector<std::int16_t> loud(kWmaFrameSamples, 2000);
    // The level a frame is judged by is its predecessor's.
    struct Step {
        bool loud;
        DWORD coded; // after the frame
        bool started, startPending, silent;
    };
    // Frames 2 and 3 are loud, but coding begins only at frame 4, whose predecessor frame 3 was
    // loud. Quiet frames 5 to 7 are still coded, and frame 8 turns silent. The loud frame 10 is
    // not coded, and frame 11, following it, is.
    const Step steps[] = {
        {false, 0, false, false, false}, {false, 0, false, false, false}, {true, 0, false, false, false},
        {true, 0, false, true, false},   {true, 1, true, false, false},   {false, 2, true, false, false},
        {false, 3, true, false, false},  {false, 4, true, false, false},  {false, 4, true, false, true},
        {false, 4, true, false, true},   {true, 4, true, false, true},    {false, 5, true, false, false},
    };
    int index = 0;
    for (const Step& step : steps) {
        const std::int16_t* frame = step.loud ? loud.data() : quiet.data();
        ASSERT_EQ(encoder.EncodeFrame(frame, frame), 0);
        EXPECT_EQ(encoder.FramesCoded(), step.coded) << "frame " << index;
        EXPECT_EQ(gate.started, step.started) << "frame " << index;
        EXPECT_EQ(gate.startPending, step.startPending) << "frame " << index;
        EXPECT_EQ(gate.silent, step.silent) << "frame " << index;
        ++index;
    }
    // The level is the frame's square: a constant 2000 gives 4 000 000.
    EXPECT_EQ(gate.lastLevel, 2000 * 2000); // the loud frame before the last
}

TEST(WmaEncoder, AGateThatIsOffCodesFromTheFirstFrame)
{
    WmaLevelGate gate;
    WmaSetupGate(&gate, false, 131072, 1000);
    // With the gate off, it counts as started from setup.
    EXPECT_TRUE(gate.started);
    CWmaEncoder encoder;
    ASSERT_EQ(encoder.Init({128000}, &gate), 0);
    const std::vector<std::int16_t> quiet(kWmaFrameSamples, 0);
    ASSERT_EQ(encoder.EncodeFrame(quiet.data(), quiet.data()), 0);
    EXPECT_EQ(encoder.FramesCoded(), 1u);
}

} // namespace
