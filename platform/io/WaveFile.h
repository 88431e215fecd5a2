// WAV files: the RIFF "WAVE" form holding plain PCM, as the unit's sounds
// are stored. The file comes from the unit's storage, so every chunk's size
// is checked against the file before it is read.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct WaveSound {
    int channels = 0;                  // 1 or 2
    int sampleRate = 0;                // frames per second
    int bitsPerSample = 0;             // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<std::uint8_t> samples; // whole frames, interleaved

    // The playing time, rounded down.
    DWORD DurationMs() const;
};

inline constexpr int kWaveMinRate = 1000;
inline constexpr int kWaveMaxRate = 192000;

// Reads a RIFF WAVE file of PCM samples: 8 or 16 bits, mono or stereo, at
// kWaveMinRate to kWaveMaxRate. False when the data is not such a file or
// a chunk claims more bytes than the file holds; a data chunk that ends in
// a part of a frame loses that part.
bool ParseWave(const std::uint8_t* data, std::size_t size, WaveSound* sound);

// What ParseWave takes of a file besides the samples: their format, and
// where they lie.
struct WaveLayout {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::uint64_t sampleOffset = 0; // of the first sample, from the file's start
    std::size_t sampleBytes = 0;    // whole frames

    // The playing time, rounded down: WaveSound::DurationMs of the samples.
    DWORD DurationMs() const;
};

// Reads into `to` at most `size` bytes of a file from `offset` on; the count
// read, short only at the file's end or when the file cannot be read.
using WaveBytesAt = std::function<std::size_t(std::uint8_t* to, std::size_t size, std::uint64_t offset)>;

// The layout of a WAV file of `size` bytes, its chunks' headers read through
// readAt and nothing more: true exactly where ParseWave of its bytes is.
bool ParseWaveLayout(const WaveBytesAt& readAt, std::uint64_t size, WaveLayout* layout);

} // namespace platform
