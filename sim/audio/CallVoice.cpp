/*
 * Synthesises a speech-like stereo signal one block at a time. Each frame sums sixteen harmonics
 * of a wavering fundamental, weights each harmonic by a two-peak formant curve, and shapes the
 * result with a phrase-and-syllable envelope. The same sample goes to both channels. m_time and
 * m_phase carry over between calls to Next, so each block picks up exactly where the last one
 * ended.
 */
#include "sim/audio/CallVoice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr int kHarmonics = 16;
constexpr double kSyllablesPerSecond = 4.0;
constexpr double kPhrase = 2.5;       // seconds: speech, then a breath
constexpr double kPhraseSpoken = 1.9; // of each phrase
constexpr double kFormant1 = 600.0;
constexpr double kFormant2 = 1700.0;
constexpr double kFormantWidth = 250.0;

double Formants(double frequency)
{
    const double a = (frequency - kFormant1) / kFormantWidth;
    const double b = (frequency - kFormant2) / kFormantWidth;
    // The second formant peaks at half the first one's height, and the 0.05 floor keeps harmonics
    // far from both peaks faintly present; at 600 Hz this gives about 1 + 0 + 0.05 = 1.05.
    return std::exp(-a * a) + 0.5 * std::exp(-b * b) + 0.05;
}

// Loudness at time t: syllables inside the spoken part of each phrase.
double Envelope(double t)
{
    const double inPhrase = std::fmod(t, kPhrase);
    // With a 2.5 s phrase and 1.9 s spoken, the last 0.6 s of every phrase is silent, e.g. t =
    // 4.45 gives inPhrase 1.95.
    if (inPhrase > kPhraseSpoken)
        return 0;
    // Squared sine over each quarter-second syllable: silent at syllable edges, loudest
    // mid-syllable.
    const double syllable = std::sin(std::numbers::pi * std::fmod(t * kSyllablesPerSecond, 1.0));
    return syllable * syllable;
}

} // namespace

std::vector<std::int16_t> CCallVoice::Next(int ms)
{
    // Negative ms gives an empty block; 20 ms gives 882 frames, or 1764 interleaved samples.
    const int frames = std::max(0, ms) * kRate / 1000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kChannels);
    // The sum of the formant weights at the 140 Hz centre pitch scales the harmonic sum down to
    // roughly unit size.
    double weights = 0;
    for (int k = 1; k <= kHarmonics; ++k)
        weights += Formants(140.0 * k);
    for (int i = 0; i < frames; ++i) {
        // The pitch wavers between about 120 and 160 Hz.
        const double pitch = 140.0 + 20.0 * std::sin(2 * std::numbers::pi * 0.7 * m_time);
        // Advancing the phase by each frame's own pitch, rather than using pitch times time, keeps
        // the wave continuous while the pitch moves; the fmod keeps the phase in [0, 1).
        m_phase = std::fmod(m_phase + pitch / kRate, 1.0);
        double value = 0;
        for (int k = 1; k <= kHarmonics; ++k)
            value += Formants(pitch * k) * std::sin(2 * std::numbers::pi * k * m_phase);
        const auto sample = static_cast<std::int16_t>(kPeak * Envelope(m_time) * value / weights);
        samples[static_cast<std::size_t>(i) * kChannels] = sample;
        samples[static_cast<std::size_t>(i) * kChannels + 1] = sample;
        m_time += 1.0 / kRate;
    }
    return samples;
}

} // namespace sim
