/*
 * Reads RIFF WAVE files that hold PCM samples. ParseWaveLayout walks the chunk headers through a
 * read callback and checks each chunk's size against the RIFF form's end before reading it. It
 * keeps the first "fmt " and the first "data" chunk, then validates the format. ParseWave wraps a
 * memory buffer in such a callback and copies the data chunk's whole frames out. Both duration
 * methods share one frame-based calculation.
 */
#include "platform/io/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Little-endian: p[0] is the lowest byte. Reads exactly four bytes.
std::uint32_t Word32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Word16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::size_t kFormatSize = 16; // the PCM fields of the "fmt " chunk

// Whole frames first, then milliseconds, rounded down. For example, 88200 bytes of stereo 16-bit
// audio at 22050 Hz gives a 4-byte frame, 22050 frames and 1000 ms. A zero frame size (including
// bits below 8) or a rate of 0 or less yields 0 instead of dividing by zero.
DWORD PlayingMs(std::size_t bytes, int channels, int bitsPerSample, int sampleRate)
{
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bitsPerSample / 8);
    if (frameBytes == 0 || sampleRate <= 0)
        return 0;
    return static_cast<DWORD>(bytes / frameBytes * 1000 / static_cast<std::size_t>(sampleRate));
}

} // namespace

DWORD WaveSound::DurationMs() const
{
    return PlayingMs(samples.size(), channels, bitsPerSample, sampleRate);
}

DWORD WaveLayout::DurationMs() const
{
    return PlayingMs(sampleBytes, channels, bitsPerSample, sampleRate);
}

bool ParseWaveLayout(const WaveBytesAt& readAt, std::uint64_t size, WaveLayout* layout)
{
    std::uint8_t head[12];
    // The 12-byte header is "RIFF", the 32-bit form size and "WAVE".
    if (size < sizeof head || readAt(head, sizeof head, 0) != sizeof head || std::memcmp(head, "RIFF", 4) != 0
        || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF size may claim less than the file (trailing bytes are not
    // the form's), never more.
    const std::uint64_t formEnd = std::uint64_t{Word32(head + 4)} + 8;
    // The form size excludes its own 8-byte header, so a size field of 36 ends the form at byte
    // 44.
    if (formEnd > size)
        return false;
    std::uint8_t format[kFormatSize];
    bool formatSeen = false;
    bool samplesSeen = false;
    std::uint64_t samplesAt = 0;
    std::uint64_t sampleBytes = 0;
    // Fewer than 8 bytes left before the form's end cannot hold a chunk header, so such a tail is
    // ignored.
    for (std::uint64_t at = 12; at + 8 <= formEnd;) {
        std::uint8_t chunk[8];
        if (readAt(chunk, sizeof chunk, at) != sizeof chunk)
            return false;
        const std::uint64_t length = Word32(chunk + 4);
        if (at + 8 + length > formEnd)
            return false;
        // Later duplicate "fmt " or "data" chunks, and unknown chunks, are skipped by their
        // length. A longer "fmt " chunk is accepted, but only its first 16 bytes are read.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !formatSeen) {
            if (length < kFormatSize || readAt(format, sizeof format, at + 8) != sizeof format)
                return false;
            formatSeen = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !samplesSeen) {
            samplesSeen = true;
            samplesAt = at + 8;
            sampleBytes = length;
        }
        // A chunk of length 5 that starts at 12 moves the next header to 26, not 25.
        at += 8 + length + (length & 1); // chunks are padded to an even size
    }
    if (!formatSeen || !samplesSeen || Word16(format) != kFormatPcm)
        return false;
    const int channels = Word16(format + 2);
    const std::uint32_t rate = Word32(format + 4);
    const int bits = Word16(format + 14);
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < kWaveMinRate || rate > kWaveMaxRate)
        return false;
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    // The block-align field must equal the frame size: 4 for stereo 16-bit.
    if (Word16(format + 12) != frameBytes)
        return false;
    layout->channels = channels;
    layout->sampleRate = static_cast<int>(rate);
    layout->bitsPerSample = bits;
    layout->sampleOffset = samplesAt;
    // A partial trailing frame is dropped. For example, 10 bytes of stereo 16-bit audio keeps 8.
    layout->sampleBytes = static_cast<std::size_t>(sampleBytes / frameBytes * frameBytes);
    return true;
}

bool ParseWave(const std::uint8_t* data, std::size_t size, WaveSound* sound)
{
    if (!data)
        return false;
    WaveLayout layout;
    // Returns 0 at or past the end and a short count near it, as WaveBytesAt requires.
    const auto readAt = [data, size](std::uint8_t* to, std::size_t count, std::uint64_t offset) {
        if (offset >= size)
            return std::size_t{0};
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
        std::memcpy(to, data + offset, n);
        return n;
    };
    if (!ParseWaveLayout(readAt, size, &layout))
        return false;
    sound->channels = layout.channels;
    sound->sampleRate = layout.sampleRate;
    sound->bitsPerSample = layout.bitsPerSample;
    // The data chunk was checked to end within the form, and the form within size, so these bytes
    // lie inside data.
    const std::uint8_t* samples = data + layout.sampleOffset;
    sound->samples.assign(samples, samples + layout.sampleBytes);
    return true;
}

} // namespace platform
