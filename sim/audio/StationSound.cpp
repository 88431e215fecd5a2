/*
 * Makes a station's sound in one of two ways. If its WAV file loads, LoadWave resamples it once to
 * 44,100 Hz stereo and Next loops those samples. Otherwise Generate makes each frame: a tone
 * pitched from the frequency, with a swell and, for stereo stations, a drift between the sides,
 * mixed with smoothed noise in the share m_hiss. The constructor fixes the pitch, hiss and noise
 * seed from the station, so the same station always sounds the same.
 */
#include "sim/audio/StationSound.h"

#include "platform/io/WaveFile.h"
#include "sim/kit/BoardFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace sim {

namespace {

constexpr double kLowPitch = 220.0;           // Hz at a band's low end
constexpr double kOctaves = 2.0;              // across the band
constexpr double kStationSoundOvertone = 0.3; // the octave above, against the tone
constexpr double kSwellHz = 0.4;              // the tone's slow swell
constexpr double kSwellDepth = 0.25;
constexpr double kPanHz = 0.2; // a stereo station's tone drifts between the sides
constexpr double kPanDepth = 0.3;
constexpr double kMaxHiss = 0.85; // a station still tells itself apart at level 0
constexpr double kHissSmoothing = 0.3;

double Cycle(double turns)
{
    return std::sin(2 * std::numbers::pi * turns);
}

// One sample of the file's frame, channel 0 or 1, as 16-bit.
double SampleAt(const platform::WaveSound& wave, std::size_t frame, int channel)
{
    // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range; 16-bit samples are
    // read as little-endian. Taking channel modulo the file's channels makes a mono file feed both
    // sides.
    const int bytes = wave.bitsPerSample / 8;
    const std::size_t at
        = (frame * static_cast<std::size_t>(wave.channels) + static_cast<std::size_t>(channel % wave.channels)) * bytes;
    if (bytes == 1)
        return (static_cast<int>(wave.samples[at]) - 128) * 256.0;
    return static_cast<std::int16_t>(wave.samples[at] | (wave.samples[at + 1] << 8));
}

} // namespace

double CStationSound::PitchOf(bool fm, int frequency)
{
    const double low = fm ? CMicomTuner::kFmFirst : CMicomTuner::kAmFirst;
    const double high = fm ? CMicomTuner::kFmLast : CMicomTuner::kAmLast;
    // A frequency outside the band is clamped to its end. Halfway across, for example, the pitch
    // is 220 * 2^1 = 440 Hz.
    const double across = std::clamp((frequency - low) / (high - low), 0.0, 1.0);
    return kLowPitch * std::exp2(kOctaves * across);
}

CStationSound::CStationSound(bool fm, const CMicomTuner::Station& station)
    : m_stereo(station.stereo), m_pitch(PitchOf(fm, station.frequency)),
      m_seed(static_cast<std::uint32_t>(station.frequency) * 2654435761u + 1)
{
    const double missing = (kClearLevel - station.level) / static_cast<double>(kClearLevel);
    // For example, level 30 gives a hiss of 0.5, level 60 or above gives 0, and level 0 is held at
    // 0.85.
    m_hiss = std::clamp(missing, 0.0, kMaxHiss);
    if (!station.wave.empty())
        m_wave = LoadWave(station.wave, !station.stereo);
}

std::vector<std::int16_t> CStationSound::LoadWave(const std::string& hostPath, bool mono)
{
    platform::WaveSound wave;
    const std::optional<std::string> bytes = ReadBoardFile(hostPath, kMaxWaveBytes);
    if (!bytes || !platform::ParseWave(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &wave))
        return {};
    const std::size_t frameBytes = static_cast<std::size_t>(wave.channels) * (wave.bitsPerSample / 8);
    const std::size_t frames = wave.samples.size() / frameBytes;
    if (frames == 0)
        return {};
    // To the desktop's rate, each output frame between the two file frames
    // around it; the last leans towards the first, as the loop goes on.
    const double step = static_cast<double>(wave.sampleRate) / kRate;
    const std::size_t longest = static_cast<std::size_t>(kMaxWaveSeconds) * kRate;
    // The output is at least one frame, and no longer than 300 seconds at the desktop's rate.
    const std::size_t out = std::min(longest, std::max<std::size_t>(1, static_cast<std::size_t>(frames / step)));
    std::vector<std::int16_t> samples(out * kChannels);
    for (std::size_t i = 0; i < out; ++i) {
        const double at = i * step;
        const std::size_t first = std::min(frames - 1, static_cast<std::size_t>(at));
        // The last frame blends towards frame 0, so the loop joins smoothly.
        const std::size_t second = (first + 1) % frames;
        const double weight = at - static_cast<double>(first);
        double side[kChannels];
        for (int c = 0; c < kChannels; ++c)
            side[c] = SampleAt(wave, first, c) * (1 - weight) + SampleAt(wave, second, c) * weight;
        if (mono)
            side[0] = side[1] = (side[0] + side[1]) / 2;
        for (int c = 0; c < kChannels; ++c)
            samples[i * kChannels + c] = static_cast<std::int16_t>(std::clamp(std::lround(side[c]), -32768L, 32767L));
    }
    return samples;
}

std::vector<std::int16_t> CStationSound::Next(int ms)
{
    const int frames = std::max(0, ms) * kRate / 1000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kChannels);
    for (std::size_t i = 0; i < samples.size(); i += kChannels) {
        if (m_wave.empty()) {
            Generate(&samples[i]);
            continue;
        }
        for (int c = 0; c < kChannels; ++c)
            samples[i + c] = m_wave[m_position + c];
        // The vector holds whole stereo frames, so stepping by kChannels keeps m_position on a
        // frame start as it wraps.
        m_position = (m_position + kChannels) % m_wave.size();
    }
    return samples;
}

void CStationSound::Generate(std::int16_t* frame)
{
    // The phase accumulates, so the tone carries on without a break from one block to the next.
    m_phase = std::fmod(m_phase + m_pitch / kRate, 1.0);
    // The swell moves the tone's level between 0.5 and 1.0, 0.4 times a second.
    const double swell = 1 - kSwellDepth + kSwellDepth * Cycle(kSwellHz * m_time);
    const double tone
        = swell * (Cycle(m_phase) + kStationSoundOvertone * Cycle(2 * m_phase)) / (1 + kStationSoundOvertone);
    // The hiss: white noise from a small generator of its own, smoothed so
    // that it sounds soft rather than sharp.
    m_seed = m_seed * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 span 0 to 2, so white lies in [-1, 1).
    const double white = static_cast<double>(m_seed >> 8) / (1u << 23) - 1.0;
    // A one-pole low-pass: each sample moves the state 30% of the way towards the new noise.
    m_noise += kHissSmoothing * (white - m_noise);
    const double pan = m_stereo ? kPanDepth * Cycle(kPanHz * m_time) : 0.0;
    // A positive pan lowers channel 0 and a negative one lowers channel 1. With a depth of 0.3,
    // the quieter side never drops below 0.7.
    const double sides[kChannels] = {1 - std::max(0.0, pan), 1 - std::max(0.0, -pan)};
    for (int c = 0; c < kChannels; ++c) {
        // The smoothed noise is doubled and clamped to ±1 before it is mixed with the tone in the
        // shares 1 - m_hiss and m_hiss.
        const double value = (1 - m_hiss) * tone * sides[c] + m_hiss * std::clamp(2 * m_noise, -1.0, 1.0);
        frame[c] = static_cast<std::int16_t>(kPeak * value);
    }
    m_time += 1.0 / kRate;
}

} // namespace sim
