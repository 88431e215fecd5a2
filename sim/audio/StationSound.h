// What one station of the simulated tuner sounds like, 16-bit stereo at
// 44,100 Hz, made in blocks that follow on from each other without a
// click. A station that names a WAV file (a file of the desktop) plays it
// round and round; a mono station hears it mixed down to one channel.
// Without a file, or when the file cannot be read as a WAV file, the
// station plays a quiet generated sound that tells stations apart: a soft
// tone whose pitch rises with the frequency across the band, with a hiss
// that grows as the station's level falls.
#pragma once

#include "sim/micom/MicomTuner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class CStationSound {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::int16_t kPeak = 5000; // of the generated sound
    // A level from which a station sounds clear; below it the hiss grows.
    static constexpr int kClearLevel = 60;
    // The largest WAV file a station plays, and the longest part of one
    // that it loops.
    static constexpr std::size_t kMaxWaveBytes = 32 * 1024 * 1024;
    static constexpr int kMaxWaveSeconds = 300;

    CStationSound(bool fm, const CMicomTuner::Station& station);

    // The next ms milliseconds of the station, interleaved stereo.
    std::vector<std::int16_t> Next(int ms);

    // True when the station's WAV file plays; false for the generated sound.
    bool FromWave() const { return !m_wave.empty(); }
    // The generated tone's pitch in Hz (for any station, file or not).
    double Pitch() const { return m_pitch; }
    // How much of the generated sound is hiss: 0 (clear) to 1.
    double Hiss() const { return m_hiss; }

    // The tone's pitch for a frequency of the band: from 220 Hz at the
    // band's low end to 880 Hz at its high end, evenly in octaves.
    static double PitchOf(bool fm, int frequency);

    // A WAV file of the desktop as 44,100 Hz interleaved stereo, mixed down
    // when mono; empty when it cannot be read, is no PCM WAV file or holds
    // no sound.
    static std::vector<std::int16_t> LoadWave(const std::string& hostPath, bool mono);

private:
    void Generate(std::int16_t* frame);

    std::vector<std::int16_t> m_wave; // the file's samples, looped
    std::size_t m_position = 0;       // the next sample of m_wave
    bool m_stereo = false;
    double m_pitch = 0;
    double m_hiss = 0;
    double m_time = 0;  // seconds since the sound began
    double m_phase = 0; // of the tone, in cycles
    double m_noise = 0; // the hiss's low-passed state
    std::uint32_t m_seed;
};

} // namespace sim
