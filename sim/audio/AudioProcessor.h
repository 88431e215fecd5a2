// The audio processor behind the driver "ASP1:": source switches of the two
// zones, volumes, mute, balance and fader, EQ bands, SRS, effects, the
// microphone and voice paths, camera, call and guidance audio, the button
// sound, and the intro sound steps. The main volume, the balance and the
// mute also set what the desktop plays (platform/ui/Sound.h), and the media
// player's sound is heard only while the main input is the player's and no
// call is switched through. The level
// meter: a written frame selects the band the meter follows, a read answers
// that band's level word: the level of that band of the sound the processor
// plays (LevelMeter.h: what the sources hand to the desktop's stream, heard
// or not; nothing while muted), or the word the console set for the band.
//
// Every request carries the bytes its code expects, each within the range
// the processor takes (a source 0-9, a volume step 0-50, an EQ band 1-7 with
// a level 0-20, a switch 0 or 1, ...); anything else is refused with
// ERROR_INVALID_PARAMETER and changes nothing.
#pragma once

#include "platform/io/AudioDriver.h"
#include "platform/io/AudioMeter.h"
#include "sim/audio/LevelMeter.h"
#include "sim/kit/BoardDevice.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Record.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CAudioProcessor : public CBoardDevice {
public:
    // The input the unit's own media player is wired to.
    static constexpr int kPlayerInput = 0;

    // Installs a new one; the last copy of the pointer going removes it again
    // (Install.h). Uninstall removes whatever is installed now.
    [[nodiscard]] static std::shared_ptr<CAudioProcessor> Install();
    static void Uninstall();

    // The bytes of the last accepted request of the code (empty: none yet).
    std::vector<BYTE> Last(AudioIoctl code) const;
    // Last(code)[0], or -1 when none was accepted.
    int Value(AudioIoctl code) const;
    // EQ level of band 1-7, -1 when never set.
    int EqBand(int band) const;
    // The intro sound steps, in order.
    std::vector<BYTE> IntroSteps() const;

    // The power amplifier behind the processor, whose mute line the micom
    // switches: while it is muted nothing is heard, whatever the processor
    // lets through.
    void SetAmplifierMute(bool muted);
    // Whether nothing is heard: the processor's mute or the amplifier's.
    bool Silenced() const;

    // The level word (1.23 fixed point, 0x00800000 = 0 dB) the meter answers
    // for band 1-7 while that band is selected, in place of the sound's.
    void SetLevelWord(int band, DWORD word);
    // The band (1-7) follows the sound played again.
    void FollowSound(int band);
    // The band the meter follows (1-7), 0 before the first selection.
    int SelectedBand() const;
    // Every selection frame and every read, in order ("select 3", "read 3").
    std::vector<std::string> MeterLog() const;
    void ClearMeterLog();
    // While set, the meter's writes and reads fail with ERROR_TIMEOUT.
    void SetMeterSilent(bool silent);
    // The second zone as the processor received it: "input 5, volume 12",
    // "none" for what it was never sent; " (silent)" at volume 0, which is
    // how the unit mutes that zone.
    std::string SecondZone() const;
    // Called after each accepted switch of the main input with the input
    // (on the caller's thread, without the processor's lock); null: none.
    void OnMainInput(std::function<void(int input)> listener);
    // The console's "meter" verb: a band's level in decibels, every band at
    // once, back to the sound played, or the meter's silence; the status
    // line of the second zone.
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

protected:
    // A selection frame of the level meter (kMeterSelectSize bytes).
    BOOL Write(const BYTE* data, DWORD size, DWORD* written) override;
    // A level read: the read header, then room for the level word.
    BOOL Read(BYTE* buffer, DWORD size, DWORD* read) override;
    BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) override;

private:
    // Hands the volume, balance, mute and whether the player is heard to the
    // desktop's sound (lock held).
    void FollowMix();
    // Keeps an accepted request and follows it (lock held).
    void Accept(AudioIoctl code, const BYTE* in, DWORD inSize);
    bool MeterSilent() const;
    // The level word of the band now (lock held).
    DWORD LevelWord(int band);

    mutable std::mutex m_lock;
    std::map<AudioIoctl, std::vector<BYTE>> m_last;
    std::array<int, kAudioEqBands> m_eq{-1, -1, -1, -1, -1, -1, -1};
    CRecord<BYTE> m_intro;
    std::array<std::optional<DWORD>, kAudioEqBands> m_levels{}; // set by the console
    CLevelMeter m_meter;
    int m_nSelected = 0;
    bool m_bMeterSilent = false;
    bool m_bAmplifierMuted = false;
    CRecord<std::string> m_meterLog;
    std::function<void(int)> m_mainListener;
};

} // namespace sim
