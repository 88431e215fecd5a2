// The sound of the tuned station, as the audio processor lets it through:
// while the tuner is powered, not searching, and tuned to a station of its
// list, and the processor's main input is the tuner's (with its call audio
// off and its mute off), the station's sound (StationSound.h) goes to the
// desktop's sound stream (platform/ui/Sound.h), which applies the
// processor's volume and balance. Between stations, during a seek or a
// BSM, while muted or on another input, nothing is queued.
//
// It looks and queues as every source of the board's sound does
// (SourceSound.h).
#pragma once

#include "platform/base/Types.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/SourceSound.h"
#include "sim/audio/StationSound.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/micom/MicomTuner.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CTunerSound : public CSourceSound {
public:
    static constexpr int kTunerInput = 3; // the audio processor's input of the tuner

    // What decides whether the station is heard.
    struct Inputs {
        bool powered = false;
        bool searching = false;
        bool fm = true;
        std::optional<CMicomTuner::Station> station; // the tuned one, if any
        Processor processor;
    };
    static bool Heard(const Inputs& inputs);

    // Starts looking at once, on the board's scheduler (or the one given,
    // which must outlive the source); the source stops as it goes.
    CTunerSound(CMicomTuner& tuner, std::weak_ptr<CAudioProcessor> audio,
                CBoardScheduler& scheduler = CBoardScheduler::Shared());
    ~CTunerSound() override;

    // The inputs as the tuner and the processor have them now.
    Inputs Look() const;
    // "off", or the band, frequency and the sound heard ("FM 8910 tone",
    // "FM 9590 wave /music/jazz.wav").
    std::string Describe() const;
    // Adds the status line "radio sound ..." to the console.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

private:
    Seen See() override;
    void Begin() override;
    std::vector<std::int16_t> Next(int ms) override;
    void End() override;

    CMicomTuner& m_tuner;
    Inputs m_seen;                                 // at the last look
    std::optional<CMicomTuner::Station> m_station; // heard now
    bool m_fm = true;
    std::unique_ptr<CStationSound> m_sound;
};

} // namespace sim
