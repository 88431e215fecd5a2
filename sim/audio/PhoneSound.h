// The sound of the simulated phone's player, as the audio processor lets it
// through: while the phone streams its music to the module (the audio
// profile streaming) and the processor's main input is the module's (with
// its call audio off and its mute off), the playing track goes to the
// desktop's sound stream (platform/ui/Sound.h), which applies the
// processor's volume and balance. Paused, on another input, during a call's
// audio or muted, nothing is queued.
//
// A track is heard as the WAV file it names (a file of the desktop, played
// round and round), or, without one or when the file cannot be read as a
// WAV file, as a generated tune of its own: a short melody whose notes, key
// and pace follow from the title, so that titles are told apart by ear.
//
// It looks and queues as every source of the board's sound does
// (SourceSound.h).
#pragma once

#include "platform/base/Types.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/SourceSound.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/phone/BluetoothPhone.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// One track's sound, 16-bit stereo at 44,100 Hz, in blocks that follow on
// from each other without a click.
class CTrackSound {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::int16_t kPeak = 5000; // of the generated tune
    static constexpr int kNotes = 8;            // of the tune, played round and round

    explicit CTrackSound(const CBluetoothPhone::Playing& track);

    // The next ms milliseconds of the track, interleaved stereo.
    std::vector<std::int16_t> Next(int ms);
    // True when the track's WAV file plays; false for the generated tune.
    bool FromWave() const { return !m_wave.empty(); }
    // The tune's notes in Hz and the length of one note in seconds.
    const std::vector<double>& Notes() const { return m_notes; }
    double NoteSeconds() const { return m_noteSeconds; }

private:
    std::vector<std::int16_t> m_wave; // the file's samples, looped
    std::size_t m_position = 0;       // the next sample of m_wave
    std::vector<double> m_notes;
    double m_noteSeconds = 0;
    double m_time = 0;  // seconds since the tune began
    double m_phase = 0; // of the sounding note, in cycles
};

class CPhoneSound : public CSourceSound {
public:
    // What decides whether the phone's music is heard.
    struct Inputs {
        std::optional<CBluetoothPhone::Playing> playing; // the track streamed, if any
        Processor processor;
    };
    static bool Heard(const Inputs& inputs);

    // Starts looking at once, on the board's scheduler (or the one given,
    // which must outlive the source); the source stops as it goes.
    CPhoneSound(CBluetoothPhone& phone, std::weak_ptr<CAudioProcessor> audio,
                CBoardScheduler& scheduler = CBoardScheduler::Shared());
    ~CPhoneSound() override;

    // The inputs as the phone and the processor have them now.
    Inputs Look() const;
    // "off", or the title and what is heard ("Blue Train tune", "Jazz wave
    // /music/jazz.wav").
    std::string Describe() const;
    // Adds the status line "phone sound ..." to the console.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

private:
    Seen See() override;
    void Begin() override;
    std::vector<std::int16_t> Next(int ms) override;
    void End() override;

    CBluetoothPhone& m_phone;
    Inputs m_seen;                                     // at the last look
    std::optional<CBluetoothPhone::Playing> m_playing; // heard now
    std::unique_ptr<CTrackSound> m_sound;
};

} // namespace sim
