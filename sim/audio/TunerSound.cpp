/*
 * Feeds the tuned station into the CSourceSound loop. See records the tuner and processor in
 * m_seen, and Begin builds a CStationSound from them when the named sound changes.
 */
#include "sim/audio/TunerSound.h"

#include <utility>

namespace sim {

bool CTunerSound::Heard(const Inputs& inputs)
{
    // A station is heard only when the tuner is powered, is not searching, has a station and the
    // processor hears the tuner's input.
    return inputs.powered && !inputs.searching && inputs.station.has_value() && inputs.processor.Heard(kTunerInput);
}

CTunerSound::CTunerSound(CMicomTuner& tuner, std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler)
    : CSourceSound(std::move(audio), scheduler), m_tuner(tuner)
{
    // Looking starts here rather than in the base constructor, once m_tuner is set, because each
    // look calls See.
    Start();
}

CTunerSound::~CTunerSound()
{
    Stop();
}

CTunerSound::Inputs CTunerSound::Look() const
{
    Inputs inputs;
    inputs.powered = m_tuner.Powered();
    inputs.searching = m_tuner.Searching();
    inputs.fm = m_tuner.IsFm();
    inputs.station = m_tuner.Tuned();
    inputs.processor = LookAtProcessor();
    return inputs;
}

CSourceSound::Seen CTunerSound::See()
{
    m_seen = Look();
    Seen seen;
    seen.heard = Heard(m_seen);
    seen.onInput = m_seen.processor.OnInput(kTunerInput);
    if (seen.heard)
        seen.sound = (m_seen.fm ? "FM " : "AM ") + CMicomTuner::Describe(*m_seen.station);
    return seen;
}

void CTunerSound::Begin()
{
    m_station = m_seen.station;
    m_fm = m_seen.fm;
    // Runs under the lock in Tick, taking the band and station from the look just made.
    m_sound = std::make_unique<CStationSound>(m_fm, *m_station);
}

std::vector<std::int16_t> CTunerSound::Next(int ms)
{
    return m_sound->Next(ms);
}

void CTunerSound::End()
{
    m_station.reset();
    m_sound.reset();
}

std::string CTunerSound::Describe() const
{
    // Takes the lock because Begin and End change m_station and m_sound under it.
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
