// The far end's voice during a call: a generated sound that reads like
// speech from a distance (a wavering pitch with the harmonics of two vowel
// formants, in syllables and pauses), 16-bit stereo at 44,100 Hz, made in
// blocks that follow on from each other without a click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class CCallVoice {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::int16_t kPeak = 9000;

    // The next ms milliseconds of the voice, interleaved stereo.
    std::vector<std::int16_t> Next(int ms);

private:
    double m_time = 0;  // seconds since the voice began
    double m_phase = 0; // of the fundamental, in cycles
};

} // namespace sim
