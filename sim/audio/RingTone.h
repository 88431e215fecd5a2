// The ring a phone sends over the hands-free link while a call comes in
// (its in-band ring): two tones together, a second on and two seconds off,
// 16-bit stereo at 44,100 Hz, made in blocks that follow on from each other
// and rise and fall softly, without a click.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

class CRingTone {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::int16_t kPeak = 8000;
    static constexpr double kOnSeconds = 1.0;
    static constexpr double kCycleSeconds = 3.0;

    // The next ms milliseconds of the ring, interleaved stereo.
    std::vector<std::int16_t> Next(int ms);

private:
    double m_time = 0; // seconds since the ring began
};

} // namespace sim
