// The car's microphone behind the unit's wave input (platform/io/WaveIn.h):
// while the unit records, it hands in the sound in real time on the
// platform's clock, through the board's scheduler (a test moves the manual
// clock and runs what is due).
//
// What it hears is kept in the board's state file: "voice", a generated
// voice-like sound (a talker's pitch gliding under three formants, in
// syllables and pauses), or "file <unit path>", a WAV file played round and
// round (taken at the format asked, the nearest sample of the file's own
// rate; mono goes to both channels). A file that cannot be read is
// silence. The fault plan makes opening fail: a Refuse rule at the stage
// kStageOpen answers its detail (MMSYSERR_ALLOCATED when 0) to waveInOpen.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/WaveFile.h"
#include "platform/io/WaveIn.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/FaultPlan.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The kept state's text, one line: "voice", or "file <unit path>" for the
// file heard.
std::string MicrophoneStateText(const std::u16string& file);
// The file the text names; empty for the voice.
std::u16string MicrophoneStateFile(std::string_view text);
// Null when the text is a whole state as the microphone writes it (its one
// line ended, "voice" or "file" and a path of UTF-8 text), else what is
// wrong with it.
const char* MicrophoneStateFault(std::string_view text);

class CMicrophone : public platform::WaveInSource, public std::enable_shared_from_this<CMicrophone> {
public:
    // The stage of the fault plan at each open.
    static constexpr DWORD kStageOpen = 1;
    // How often the sound is handed in, in platform milliseconds.
    static constexpr std::uint64_t kSliceMs = 20;
    // The voice's peak, of 32767.
    static constexpr int kVoicePeak = 12000;

    // Installs a new one as the wave mapper's source, its state read from
    // (and kept in) statePath when not empty; the last copy of the pointer
    // going removes it again (Install.h).
    [[nodiscard]] static std::shared_ptr<CMicrophone> Install(const std::string& statePath = {});

    explicit CMicrophone(std::string statePath);
    ~CMicrophone() override;

    // What it hears: the voice, or a WAV file at a unit path. A path that
    // leads to no file, or to one that is no WAV file, is refused: the
    // answer says why (empty: taken), and the microphone hears what it did.
    void HearVoice();
    std::string HearFile(const std::u16string& unitPath);
    // "voice" or "file <path>".
    std::string Hears() const;

    CFaultPlan& Faults() { return m_faults; }
    // Whether an input is open on it now, and the frames handed in since
    // the last open.
    bool IsOpen() const;
    std::uint64_t FramesDelivered() const;

    // The voice's sample at frame n of a stream at the rate.
    static std::int16_t VoiceSample(std::uint64_t frame, DWORD rate);

    // The console's "mic" verb and status line.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

    MMRESULT Open(const WAVEFORMATEX& format) override;
    void Start() override;
    void Stop() override;
    void Close() override;

private:
    void Load();
    void Save() const;
    void LoadFile(); // m_lock held
    void Schedule();
    void Deliver();
    std::int16_t FileSample(std::uint64_t frame, int channel) const; // m_lock held

    const std::string m_statePath;
    CFaultPlan m_faults;
    mutable std::mutex m_lock;
    std::u16string m_file; // empty: the voice
    platform::WaveSound m_sound;
    bool m_open = false;
    bool m_started = false;
    WAVEFORMATEX m_format{};
    std::uint64_t m_startMs = 0;
    std::uint64_t m_delivered = 0;
};

} // namespace sim
