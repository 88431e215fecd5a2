#include "sim/audio/PhoneSound.h"

#include "platform/base/Clock.h"
#include "platform/io/AudioDriver.h"
#include "platform/ui/Sound.h"
#include "sim/audio/StationSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    return hash ? hash : 1;
}

} // namespace

CTrackSound::CTrackSound(const CBluetoothPhone::Playing& track)
{
    if (!track.wave.empty())
        m_wave = CStationSound::LoadWave(track.wave, false);
    std::uint32_t state = TitleHash(track.title);
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const double key = kLowKey * std::exp2(static_cast<double>(next() % 12) / 12.0);
    m_noteSeconds = kShortestNote + kNoteStep * static_cast<double>(next() % kPaces);
    for (int i = 0; i < kNotes; ++i) {
        const int step = kScale[next() % std::size(kScale)];
        m_notes.push_back(key * std::exp2(step / 12.0));
    }
}

std::vector<std::int16_t> CTrackSound::Next(int ms)
{
    const std::size_t frames = static_cast<std::size_t>(kRate) * static_cast<std::size_t>(std::max(ms, 0)) / 1000;
    std::vector<std::int16_t> out(frames * kChannels);
    if (FromWave()) {
        for (std::int16_t& sample : out) {
            sample = m_wave[m_position];
            m_position = (m_position + 1) % m_wave.size();
        }
        return out;
    }
    const double tuneSeconds = m_noteSeconds * kNotes;
    for (std::size_t f = 0; f < frames; ++f) {
        const double inTune = std::fmod(m_time, tuneSeconds);
        const auto note = std::min(static_cast<std::size_t>(inTune / m_noteSeconds), m_notes.size() - 1);
        const double inNote = inTune - static_cast<double>(note) * m_noteSeconds;
        // A soft rise, then a fall that ends in silence before the next note.
        const double fall = 1.0 - inNote / m_noteSeconds;
        const double envelope = std::min(inNote / kAttack, 1.0) * fall * fall;
        m_phase = std::fmod(m_phase + m_notes[note] / kRate, 1.0);
        const double wave
            = std::sin(2 * std::numbers::pi * m_phase) + kOvertone * std::sin(4 * std::numbers::pi * m_phase);
        const auto value = static_cast<std::int16_t>(kPeak * envelope * wave / (1.0 + kOvertone));
        out[f * kChannels] = value;
        out[f * kChannels + 1] = value;
        m_time += 1.0 / kRate;
    }
    return out;
}

bool CPhoneSound::Heard(const Inputs& inputs)
{
    return inputs.playing.has_value() && inputs.mainInput == CBluetoothPhone::kBluetoothInput && !inputs.mute
        && !inputs.callAudio;
}

CPhoneSound::CPhoneSound(CBluetoothPhone& phone, std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler)
    : m_phone(phone), m_audio(std::move(audio)), m_scheduler(scheduler)
{
    m_scheduler.At(&m_owner, platform::NowMs(), [this] { Tick(); });
}

CPhoneSound::~CPhoneSound()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_scheduler.Cancel(&m_owner);
}

CPhoneSound::Inputs CPhoneSound::Look() const
{
    Inputs inputs;
    inputs.playing = m_phone.Streaming();
    if (const std::shared_ptr<CAudioProcessor> audio = m_audio.lock()) {
        inputs.mainInput = audio->Value(AudioIoctl::MainSource);
        inputs.mute = audio->Value(AudioIoctl::Mute) == 1;
        inputs.callAudio = audio->Value(AudioIoctl::CallAudio) == 1;
    }
    return inputs;
}

std::vector<std::int16_t> CPhoneSound::Follow(const Inputs& inputs, std::uint64_t now, bool* restart)
{
    if (!Heard(inputs)) {
        if (m_playing) {
            // Paused or muted: what is queued goes at once. On another input
            // (or a call) that input's sound may be queued already, and stays.
            *restart = inputs.mainInput == CBluetoothPhone::kBluetoothInput && !inputs.callAudio;
            m_playing.reset();
            m_sound.reset();
        }
        return {};
    }
    DWORD ms = 0;
    if (!m_playing || m_playing->title != inputs.playing->title || m_playing->wave != inputs.playing->wave) {
        // Another track (or the first): heard from now on.
        m_playing = inputs.playing;
        m_sound = std::make_unique<CTrackSound>(*m_playing);
        *restart = true;
        ms = m_pace.Start(now);
    } else {
        ms = m_pace.Step(now);
    }
    if (ms == 0)
        return {};
    ++m_blocks;
    return m_sound->Next(static_cast<int>(ms));
}

void CPhoneSound::Tick()
{
    const Inputs inputs = Look();
    const std::uint64_t now = platform::NowMs();
    bool restart = false;
    std::vector<std::int16_t> samples;
    {
        std::lock_guard guard(m_lock);
        samples = Follow(inputs, now, &restart);
        if (!m_stopping)
            m_scheduler.At(&m_owner, now + CSoundPace::kBlockMs, [this] { Tick(); });
    }
    if (restart)
        platform::ClearStreamSound();
    if (!samples.empty())
        platform::QueueStreamSound(samples.data(), samples.size());
}

int CPhoneSound::Blocks() const
{
    std::lock_guard guard(m_lock);
    return m_blocks;
}

std::string CPhoneSound::Describe() const
{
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
