/*
 * Turns the phone's streamed track into sound for the CSourceSound loop. At each look See records
 * the phone and processor in m_seen and names the sound by title and WAV path. When that name
 * changes, Begin builds a CTrackSound from m_seen, and Next draws samples from it until End drops
 * it. CTrackSound plays the track's WAV file, or else a tune generated from a hash of the title.
 */
#include "sim/audio/PhoneSound.h"

#include "sim/audio/StationSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace sim {

namespace {

constexpr double kLowKey = 196.0;                         // Hz of the lowest key a tune is in
constexpr int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19}; // a major pentatonic, in semitones
constexpr double kShortestNote = 0.18;                    // seconds
constexpr double kNoteStep = 0.03;                        // the next slower pace
constexpr int kPaces = 5;
constexpr double kAttack = 0.01;   // seconds of a note's rise
constexpr double kOvertone = 0.25; // the octave above, against the note

// FNV-1a over the title: the same title, the same tune.
std::uint32_t TitleHash(const std::string& title)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : title) {
        hash ^= c;
        hash *= 16777619u;
    }
    // The xorshift steps below would stay at zero forever from a zero state, so a zero hash is
    // moved to 1.
    return hash ? hash : 1;
}

} // namespace

CTrackSound::CTrackSound(const CBluetoothPhone::Playing& track)
{
    if (!track.wave.empty())
        m_wave = CStationSound::LoadWave(track.wave, false);
    // Every choice below comes from one xorshift sequence seeded by the title, so equal titles
    // always give the same key, pace and notes.
    std::uint32_t state = TitleHash(track.title);
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // The key lies 0 to 11 semitones above 196 Hz: for example, a draw of 7 gives 196 * 2^(7/12),
    // about 293.7 Hz.
    const double key = kLowKey * std::exp2(static_cast<double>(next() % 12) / 12.0);
    // One of five note lengths: 0.18, 0.21, 0.24, 0.27 or 0.30 seconds.
    m_noteSeconds = kShortestNote + kNoteStep * static_cast<double>(next() % kPaces);
    for (int i = 0; i < kNotes; ++i) {
        const int step = kScale[next() % std::size(kScale)];
        m_notes.push_back(key * std::exp2(step / 12.0));
    }
}

std::vector<std::int16_t> CTrackSound::Next(int ms)
{
    // For example, 100 ms gives 4410 frames, or 8820 interleaved samples. A negative ms gives an
    // empty block.
    const std::size_t frames = static_cast<std::size_t>(kRate) * static_cast<std::size_t>(std::max(ms, 0)) / 1000;
    std::vector<std::int16_t> out(frames * kChannels);
    if (FromWave()) {
        for (std::int16_t& sample : out) {
            // The file's samples are already interleaved stereo, so copying sample by sample and
            // wrapping at the end loops whole frames.
            sample = m_wave[m_position];
            m_position = (m_position + 1) % m_wave.size();
        }
        return out;
    }
    const double tuneSeconds = m_noteSeconds * kNotes;
    for (std::size_t f = 0; f < frames; ++f) {
        const double inTune = std::fmod(m_time, tuneSeconds);
        // The clamp keeps a rounding error at the tune's end from indexing past the last note.
        const auto note = std::min(static_cast<std::size_t>(inTune / m_noteSeconds), m_notes.size() - 1);
        const double inNote = inTune - static_cast<double>(note) * m_noteSeconds;
        // A soft rise, then a fall that ends in silence before the next note.
        const double fall = 1.0 - inNote / m_noteSeconds;
        // The rise takes 10 ms, and the squared fall reaches zero at the note's end: halfway
        // through a note, fall is 0.5 and the envelope is 0.25.
        const double envelope = std::min(inNote / kAttack, 1.0) * fall * fall;
        // The phase carries on across notes and blocks, so a change of pitch never jumps the wave.
        m_phase = std::fmod(m_phase + m_notes[note] / kRate, 1.0);
        const double wave
            = std::sin(2 * std::numbers::pi * m_phase) + kOvertone * std::sin(4 * std::numbers::pi * m_phase);
        // Dividing by 1 + kOvertone keeps the sum of the two sines within ±1, so the value stays
        // within ±kPeak.
        const auto value = static_cast<std::int16_t>(kPeak * envelope * wave / (1.0 + kOvertone));
        out[f * kChannels] = value;
        out[f * kChannels + 1] = value;
        m_time += 1.0 / kRate;
    }
    return out;
}

bool CPhoneSound::Heard(const Inputs& inputs)
{
    return inputs.playing.has_value() && inputs.processor.Heard(CBluetoothPhone::kBluetoothInput);
}

CPhoneSound::CPhoneSound(CBluetoothPhone& phone, std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler)
    : CSourceSound(std::move(audio), scheduler), m_phone(phone)
{
    // Looking starts from this class's constructor, once m_phone is set, because each look calls
    // See.
    Start();
}

CPhoneSound::~CPhoneSound()
{
    // Cancels the looks here, while this class's members still exist, and not only in the base
    // destructor.
    Stop();
}

CPhoneSound::Inputs CPhoneSound::Look() const
{
    Inputs inputs;
    inputs.playing = m_phone.Streaming();
    inputs.processor = LookAtProcessor();
    return inputs;
}

CSourceSound::Seen CPhoneSound::See()
{
    m_seen = Look();
    Seen seen;
    seen.heard = Heard(m_seen);
    seen.onInput = m_seen.processor.OnInput(CBluetoothPhone::kBluetoothInput);
    if (seen.heard)
        seen.sound = m_seen.playing->title + '\n' + m_seen.playing->wave;
    return seen;
}

void CPhoneSound::Begin()
{
    m_playing = m_seen.playing;
    // Runs under the lock in Tick, taking the track from the look just made.
    m_sound = std::make_unique<CTrackSound>(*m_playing);
}

std::vector<std::int16_t> CPhoneSound::Next(int ms)
{
    return m_sound->Next(ms);
}

void CPhoneSound::End()
{
    m_playing.reset();
    m_sound.reset();
}

std::string CPhoneSound::Describe() const
{
    // Takes the lock because Begin and End change m_playing and m_sound under it.
    std::lock_guard guard(m_lock);
    if (!m_playing)
        return "off";
    return m_playing->title + (m_sound->FromWave() ? " wave " + m_playing->wave : " tune");
}

std::vector<CConsoleRegistry::CEntry> CPhoneSound::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddStatus([this] { return "phone sound " + Describe() + "\n"; }));
    return entries;
}

} // namespace sim
