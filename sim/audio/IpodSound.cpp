/*
 * Plays the iPod's current track through the CSourceSound hooks. See snapshots the iPod and the
 * processor into m_seen. Begin opens a MediaDecoder on the track's file and seeks to where the
 * play stands. Next decodes until m_spare holds enough samples, then hands out exactly the
 * requested count, padding with zeros once the file is exhausted. End drops the decoder and the
 * buffer, and Begin resets m_spare and m_bEnded so that each play starts clean.
 */
#include "sim/audio/IpodSound.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

namespace media = platform::media;

} // namespace

bool CIpodSound::Heard(const Inputs& inputs)
{
    // Needs a track that is playing and a processor that hears input 4.
    return inputs.track.has_value() && inputs.track->playing && inputs.processor.Heard(kIpodInput);
}

CIpodSound::CIpodSound(CIpod& ipod, std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler)
    : CSourceSound(std::move(audio), scheduler), m_ipod(ipod)
{
    Start();
}

CIpodSound::~CIpodSound()
{
    Stop();
}

CIpodSound::Inputs CIpodSound::Look() const
{
    Inputs inputs;
    inputs.track = m_ipod.Current();
    inputs.processor = LookAtProcessor();
    return inputs;
}

CSourceSound::Seen CIpodSound::See()
{
    m_seen = Look();
    Seen seen;
    seen.heard = Heard(m_seen);
    seen.onInput = m_seen.processor.OnInput(kIpodInput);
    if (seen.heard)
        seen.sound = std::to_string(m_seen.track->play) + '\n' + std::to_string(m_seen.track->track) + '\n'
            + m_seen.track->file;
    return seen;
}

void CIpodSound::Begin()
{
    m_heard = m_seen.track;
    m_spare.clear();
    m_bEnded = false;
    m_decoder = std::make_unique<media::MediaDecoder>();
    // A file that cannot be opened, or that has no audio, marks the track ended at once, so Next
    // returns only zeros.
    if (m_decoder->Open(m_heard->file) != media::OpenResult::Ok || !m_decoder->Info().hasAudio) {
        m_bEnded = true;
        return;
    }
    if (m_heard->positionMs > 0)
        m_decoder->Seek(static_cast<std::int64_t>(m_heard->positionMs) * 1000, media::SeekMode::Accurate);
}

std::vector<std::int16_t> CIpodSound::Next(int ms)
{
    // Frames for ms milliseconds, truncated, times the channel count; negative ms asks for none.
    const std::size_t wanted = static_cast<std::size_t>(media::kOutputSampleRate)
        * static_cast<std::size_t>(std::max(ms, 0)) / 1000 * media::kOutputChannels;
    while (m_spare.size() < wanted && !m_bEnded) {
        const media::DecodeResult result = m_decoder->Decode();
        if (result == media::DecodeResult::Audio) {
            const std::vector<std::int16_t>& samples = m_decoder->AudioSamples();
            m_spare.insert(m_spare.end(), samples.begin(), samples.end());
        } else if (result != media::DecodeResult::Video) {
            m_bEnded = true;
        }
    }
    // Past the file's end the track is silent until the iPod moves on.
    std::vector<std::int16_t> out(wanted, 0);
    const std::size_t taken = std::min(wanted, m_spare.size());
    std::copy_n(m_spare.begin(), taken, out.begin());
    // Decoded samples beyond this request stay in m_spare for the next call.
    m_spare.erase(m_spare.begin(), m_spare.begin() + static_cast<std::ptrdiff_t>(taken));
    return out;
}

void CIpodSound::End()
{
    m_heard.reset();
    m_decoder.reset();
    m_spare.clear();
}

std::string CIpodSound::Describe() const
{
    std::lock_guard guard(m_lock);
    if (!m_heard)
        return "off";
    return "PLAYING " + m_heard->title;
}

std::vector<CConsoleRegistry::CEntry> CIpodSound::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddStatus([this] { return "ipod sound " + Describe() + "\n"; }));
    return entries;
}

} // namespace sim
