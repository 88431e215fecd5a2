/*
 * Generates the ring block by block, with m_time carrying the position from one block to the next.
 */
#include "sim/audio/RingTone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kLowTone = 440.0; // Hz
constexpr double kHighTone = 480.0;
constexpr double kRamp = 0.02; // seconds of each rise and fall

} // namespace

std::vector<std::int16_t> CRingTone::Next(int ms)
{
    const int frames = std::max(0, ms) * kRate / 1000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kChannels);
    for (int i = 0; i < frames; ++i) {
        const double inCycle = std::fmod(m_time, kCycleSeconds);
        double envelope = 0;
        if (inCycle < kOnSeconds)
            envelope = std::min({1.0, inCycle / kRamp, (kOnSeconds - inCycle) / kRamp});
        // Each tone has half weight, so their sum stays within ±1.
        const double wave = 0.5 * std::sin(2 * std::numbers::pi * kLowTone * m_time)
            + 0.5 * std::sin(2 * std::numbers::pi * kHighTone * m_time);
        const auto sample = static_cast<std::int16_t>(kPeak * envelope * wave);
        samples[static_cast<std::size_t>(i) * kChannels] = sample;
        samples[static_cast<std::size_t>(i) * kChannels + 1] = sample;
        m_time += 1.0 / kRate;
    }
    return samples;
}

} // namespace sim
