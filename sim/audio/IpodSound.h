// The sound of the board's iPod, as the audio processor lets it through:
// while the iPod plays a track (not paused or stopped) and the processor's
// main input is the iPod's (4, with its call audio off and its mute off),
// the track's sound, decoded from its file by the media decoder from where
// the play stands, goes to the desktop's sound stream; each play of a track
// is heard from its start, the same track coming round again (repeat one,
// a list of one on repeat all) or started over too. Paused, stopped,
// another input, a call's audio or mute queue nothing; a track the decoder
// cannot read is heard as silence. It looks and queues as every source of
// the board's sound does (SourceSound.h).
#pragma once

#include "platform/media/MediaDecoder.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/SourceSound.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/media/Ipod.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CIpodSound : public CSourceSound {
public:
    static constexpr int kIpodInput = 4; // the audio processor's input of the iPod connector

    // What decides whether the track is heard.
    struct Inputs {
        std::optional<CIpod::NowPlaying> track;
        Processor processor;
    };
    static bool Heard(const Inputs& inputs);

    // Starts looking at once, on the board's scheduler (or the one given,
    // which must outlive the source); the source stops as it goes.
    CIpodSound(CIpod& ipod, std::weak_ptr<CAudioProcessor> audio,
               CBoardScheduler& scheduler = CBoardScheduler::Shared());
    ~CIpodSound() override;

    Inputs Look() const;
    // "off", or "PLAYING" and the title heard.
    std::string Describe() const;
    // Adds the status line "ipod sound ..." to the console.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

private:
    Seen See() override;
    void Begin() override;
    std::vector<std::int16_t> Next(int ms) override;
    void End() override;

    CIpod& m_ipod;
    Inputs m_seen;                            // at the last look
    std::optional<CIpod::NowPlaying> m_heard; // heard now
    std::unique_ptr<platform::media::MediaDecoder> m_decoder;
    bool m_bEnded = false;             // the file gave all it had
    std::vector<std::int16_t> m_spare; // decoded, not yet queued
};

} // namespace sim
