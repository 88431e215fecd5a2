// The sound of the DMB module's tuned service, as the audio processor lets
// it through: while the module is on air, tuned to a service on air in the
// car's region with a level of at least kWeakLevel, and the processor's
// main input is the module's (with its call audio off and its mute off),
// the service's sound goes to the desktop's sound stream. Weak reception,
// silence (a service off air), another input, a call's audio or mute
// queue nothing.
//
// The service's sound is made as a tuned station's is (StationSound.h): a
// soft tone whose pitch tells the services apart (rising with the
// frequency index, a step higher for each sub channel), with a hiss that
// grows as the level falls. It looks and queues as every source of the
// board's sound does (SourceSound.h).
#pragma once

#include "sim/audio/AudioProcessor.h"
#include "sim/audio/SourceSound.h"
#include "sim/audio/StationSound.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/media/DmbRunTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CDmbSound : public CSourceSound {
public:
    static constexpr int kDmbInput = 1; // the audio processor's input of the module
    // Below this level the reception is too weak to be heard.
    static constexpr int kWeakLevel = 20;

    // What decides whether the service is heard.
    struct Inputs {
        std::optional<CDmbRunTime::OnAir> tuned; // on air, if any
        int mainInput = -1;                      // -1: never switched
        bool mute = false;
        bool callAudio = false;
        bool cameraAudio = false;
    };
    static bool Heard(const Inputs& inputs);
    // The station whose sound the service makes.
    static CMicomTuner::Station StationOf(const CDmbRunTime::OnAir& tuned);

    // Starts looking at once, on the board's scheduler (or the one given,
    // which must outlive the source); the source stops as it goes.
    CDmbSound(CDmbRunTime& module, std::weak_ptr<CAudioProcessor> audio,
              CBoardScheduler& scheduler = CBoardScheduler::Shared());
    ~CDmbSound() override;

    Inputs Look() const;
    // "off", or the service heard and its level ("KBS1 level 60").
    std::string Describe() const;
    // Adds the status line "dmb sound ..." to the console.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

private:
    Seen See() override;
    void Begin() override;
    std::vector<std::int16_t> Next(int ms) override;
    void End() override;

    CDmbRunTime& m_module;
    Inputs m_seen;                             // at the last look
    std::optional<CDmbRunTime::OnAir> m_heard; // heard now
    std::unique_ptr<CStationSound> m_sound;
};

} // namespace sim
