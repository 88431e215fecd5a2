/*
 * Turns the DMB module's tuned service into sound through the CSourceSound hooks. See takes a
 * fresh snapshot of the module and the processor into m_seen, then reports whether the service is
 * heard, whether the module's input is selected, and a text naming what is heard. Begin builds a
 * CStationSound from that snapshot, Next pulls blocks from it, and End releases both. Begin
 * dereferences m_seen.tuned, so it must only follow a See that found the service heard.
 */
#include "sim/audio/DmbSound.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

// The tone's steps: a frequency index spans the FM band's tones from end to
// end, a sub channel moves it up a little.
constexpr int kFmSpan = CMicomTuner::kFmLast - CMicomTuner::kFmFirst;
// Added per sub channel, in the tuner's frequency units.
constexpr int kSubChannelStep = 20;

} // namespace

bool CDmbSound::Heard(const Inputs& inputs)
{
    // Every condition must hold: a tuned service at level 20 or more, input 1 selected, no mute,
    // and neither call nor camera audio.
    return inputs.tuned && inputs.tuned->service.level >= kWeakLevel && inputs.mainInput == kDmbInput && !inputs.mute
        && !inputs.callAudio && !inputs.cameraAudio;
}

CMicomTuner::Station CDmbSound::StationOf(const CDmbRunTime::OnAir& tuned)
{
    CMicomTuner::Station station;
    // Maps the index linearly, with the multiplication done before the integer division: index 0
    // lands on kFmFirst and kLastFrequencyIndex on kFmLast. Sub channel steps are then added, and
    // the result is clamped at kFmLast.
    station.frequency
        = std::min(CMicomTuner::kFmLast,
                   CMicomTuner::kFmFirst + kFmSpan * tuned.frequencyIndex / DmbBroadcasts::kLastFrequencyIndex
                       + kSubChannelStep * tuned.subChannel);
    station.level = tuned.service.level;
    station.stereo = true;
    return station;
}

CDmbSound::CDmbSound(CDmbRunTime& module, std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler)
    : CSourceSound(std::move(audio), scheduler), m_module(module)
{
    Start();
}

CDmbSound::~CDmbSound()
{
    Stop();
}

CDmbSound::Inputs CDmbSound::Look() const
{
    Inputs inputs;
    inputs.tuned = m_module.TunedOnAir();
    const Processor processor = LookAtProcessor();
    inputs.mainInput = processor.mainInput;
    inputs.mute = processor.mute;
    inputs.callAudio = processor.callAudio;
    inputs.cameraAudio = processor.cameraAudio;
    return inputs;
}

CSourceSound::Seen CDmbSound::See()
{
    m_seen = Look();
    Seen seen;
    seen.heard = Heard(m_seen);
    // Unlike heard, this ignores mute and reception level.
    seen.onInput = m_seen.mainInput == kDmbInput && !m_seen.callAudio && !m_seen.cameraAudio;
    if (seen.heard)
        seen.sound = m_seen.tuned->service.name + " " + std::to_string(m_seen.tuned->service.level);
    return seen;
}

void CDmbSound::Begin()
{
    // Keeps its own copy so that Describe reports what was begun, not later looks.
    m_heard = m_seen.tuned;
    m_sound = std::make_unique<CStationSound>(true, StationOf(*m_heard));
}

std::vector<std::int16_t> CDmbSound::Next(int ms)
{
    return m_sound->Next(ms);
}

void CDmbSound::End()
{
    m_heard.reset();
    m_sound.reset();
}

std::string CDmbSound::Describe() const
{
    // m_lock comes from the base; Describe may run on the console's thread.
    std::lock_guard guard(m_lock);
    if (!m_heard)
        return "off";
    return m_heard->service.name + " level " + std::to_string(m_heard->service.level);
}

std::vector<CConsoleRegistry::CEntry> CDmbSound::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddStatus([this] { return "dmb sound " + Describe() + "\n"; }));
    return entries;
}

} // namespace sim
