// The sound of the tuned station, as the audio processor lets it through:
// while the tuner is powered, not searching, and tuned to a station of its
// list, and the processor's main input is the tuner's (with its call audio
// off and its mute off), the station's sound (StationSound.h) goes to the
// desktop's sound stream (platform/ui/Sound.h), which applies the
// processor's volume and balance. Between stations, during a seek or a
// BSM, while muted or on another input, nothing is queued.
//
// The source looks every kBlockMs on the board's scheduler and queues the
// time gone by since it last did, a lead of kLeadMs ahead when it starts
// (SoundPace.h), so that the desktop's stream neither runs dry nor falls
// behind. Headless
// the stream drops what it is given: nothing plays and nothing is printed.
#pragma once

#include "platform/base/Types.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/SoundPace.h"
#include "sim/audio/StationSound.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"
#include "sim/micom/MicomTuner.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CTunerSound {
public:
    static constexpr int kTunerInput = 3; // the audio processor's input of the tuner
    static constexpr DWORD kBlockMs = CSoundPace::kBlockMs;
    static constexpr DWORD kLeadMs = CSoundPace::kLeadMs;
    static constexpr DWORD kMaxCatchUpMs = CSoundPace::kMaxCatchUpMs; // after a stall, no more than this at once

    // What decides whether the station is heard.
    struct Inputs {
        bool powered = false;
        bool searching = false;
        bool fm = true;
        std::optional<CMicomTuner::Station> station; // the tuned one, if any
        int mainInput = -1;                          // -1: never switched
        bool mute = false;
        bool callAudio = false;
    };
    static bool Heard(const Inputs& inputs);

    // Starts looking at once, on the board's scheduler (or the one given,
    // which must outlive the source); the source stops as it goes.
    CTunerSound(CMicomTuner& tuner, std::weak_ptr<CAudioProcessor> audio,
                CBoardScheduler& scheduler = CBoardScheduler::Shared());
    ~CTunerSound();
    CTunerSound(const CTunerSound&) = delete;
    CTunerSound& operator=(const CTunerSound&) = delete;

    // The inputs as the tuner and the processor have them now.
    Inputs Look() const;
    // Blocks queued so far, and the milliseconds of sound they held.
    int Blocks() const;
    std::uint64_t QueuedMs() const;
    // "off", or the band, frequency and the sound heard ("FM 8910 tone",
    // "FM 9590 wave /music/jazz.wav").
    std::string Describe() const;
    // Adds the status line "radio sound ..." to the console.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

private:
    void Tick();
    // The samples to queue for this look (empty: nothing); sets *restart
    // when what was queued before is to go (lock held).
    std::vector<std::int16_t> Follow(const Inputs& inputs, std::uint64_t now, bool* restart);

    CMicomTuner& m_tuner;
    std::weak_ptr<CAudioProcessor> m_audio;
    CBoardScheduler& m_scheduler;
    mutable std::mutex m_lock;
    std::optional<CMicomTuner::Station> m_station; // heard now
    bool m_fm = true;
    std::unique_ptr<CStationSound> m_sound;
    CSoundPace m_pace;
    int m_blocks = 0;
    std::uint64_t m_queuedMs = 0;
    bool m_stopping = false; // no look is scheduled any more
    const char m_owner = 0;  // the source's own slot at the scheduler
};

} // namespace sim
