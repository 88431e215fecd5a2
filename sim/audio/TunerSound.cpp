#include "sim/audio/TunerSound.h"

#include "platform/base/Clock.h"
#include "platform/io/AudioDriver.h"
#include "platform/ui/Sound.h"

namespace sim {

bool CTunerSound::Heard(const Inputs& inputs)
{
    return inputs.powered && !inputs.searching && inputs.station.has_value() && inputs.mainInput == kTunerInput
        && !inputs.mute && !inputs.callAudio;
}

CTunerSound::CTunerSound(CMicomTuner& tuner, std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler)
    : m_tuner(tuner), m_audio(std::move(audio)), m_scheduler(scheduler)
{
    m_scheduler.At(&m_owner, platform::NowMs(), [this] { Tick(); });
}

CTunerSound::~CTunerSound()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_scheduler.Cancel(&m_owner);
}

CTunerSound::Inputs CTunerSound::Look() const
{
    Inputs inputs;
    inputs.powered = m_tuner.Powered();
    inputs.searching = m_tuner.Searching();
    inputs.fm = m_tuner.IsFm();
    inputs.station = m_tuner.Tuned();
    if (const std::shared_ptr<CAudioProcessor> audio = m_audio.lock()) {
        inputs.mainInput = audio->Value(AudioIoctl::MainSource);
        inputs.mute = audio->Value(AudioIoctl::Mute) == 1;
        inputs.callAudio = audio->Value(AudioIoctl::CallAudio) == 1;
    }
    return inputs;
}

std::vector<std::int16_t> CTunerSound::Follow(const Inputs& inputs, std::uint64_t now, bool* restart)
{
    if (!Heard(inputs)) {
        if (m_station) {
            // Muted, searching or off the station: what is queued goes at
            // once. On another input (or a call) that input's sound may be
            // queued already, and stays.
            *restart = inputs.mainInput == kTunerInput && !inputs.callAudio;
            m_station.reset();
            m_sound.reset();
        }
        return {};
    }
    DWORD ms = 0;
    if (!m_station || !(*m_station == *inputs.station) || m_fm != inputs.fm) {
        // Another station (or the first): heard from now on, not after what
        // was queued before.
        m_station = inputs.station;
        m_fm = inputs.fm;
        m_sound = std::make_unique<CStationSound>(m_fm, *m_station);
        *restart = true;
        ms = m_pace.Start(now);
    } else {
        ms = m_pace.Step(now);
    }
    if (ms == 0)
        return {};
    ++m_blocks;
    m_queuedMs += ms;
    return m_sound->Next(static_cast<int>(ms));
}

void CTunerSound::Tick()
{
    const Inputs inputs = Look();
    const std::uint64_t now = platform::NowMs();
    bool restart = false;
    std::vector<std::int16_t> samples;
    {
        std::lock_guard guard(m_lock);
        samples = Follow(inputs, now, &restart);
        if (!m_stopping)
            m_scheduler.At(&m_owner, now + kBlockMs, [this] { Tick(); });
    }
    if (restart)
        platform::ClearStreamSound();
    if (!samples.empty())
        platform::QueueStreamSound(samples.data(), samples.size());
}

int CTunerSound::Blocks() const
{
    std::lock_guard guard(m_lock);
    return m_blocks;
}

std::uint64_t CTunerSound::QueuedMs() const
{
    std::lock_guard guard(m_lock);
    return m_queuedMs;
}

std::string CTunerSound::Describe() const
{
    std::lock_guard guard(m_lock);
    if (!m_station)
        return "off";
    const std::string heard = m_sound->FromWave() ? "wave " + m_station->wave : "tone";
    return std::string(m_fm ? "FM " : "AM ") + std::to_string(m_station->frequency) + " " + heard;
}

std::vector<CConsoleRegistry::CEntry> CTunerSound::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddStatus([this] { return "radio sound " + Describe() + "\n"; }));
    return entries;
}

} // namespace sim
