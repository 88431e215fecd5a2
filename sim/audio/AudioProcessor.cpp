/*
 * Stands in for the audio processor's driver. Control checks each request against the kRequests
 * table and keeps the accepted bytes in m_last under m_lock. It then pushes volume, balance, mute
 * and whether the player is heard to the desktop's sound through FollowMix. The level meter is
 * driven through Write, which selects a band, and Read, which answers that band's level word. That
 * word is either a value the console set or what CLevelMeter measured from the stream tap set up
 * in Install. Methods marked "lock held" expect m_lock to be taken by their caller.
 */
#include "sim/audio/AudioProcessor.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/ui/Sound.h"
#include "sim/kit/Install.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sim {
namespace {

// What a request takes: its size and the highest value of each byte.
struct Request {
    AudioIoctl code;
    DWORD size;
    // The highest value byte 0 may have; max1 is the same for byte 1 and is only checked when size
    // is 2.
    BYTE max0;
    BYTE max1;
};

// No byte can exceed 0xFF, so a byte limited to kAny takes any value.
constexpr BYTE kAny = 0xFF;
constexpr BYTE kSwitch = 1;
constexpr BYTE kLevel = 20;

// Searched in order by Control; a code missing here is refused with ERROR_INVALID_FUNCTION. For
// EqBand, byte 0 is the band (at most kAudioEqBands, zero refused in Control) and byte 1 the level
// (at most 20).
constexpr Request kRequests[] = {
    {AudioIoctl::SecondVolume, 1, kAudioVolumeSteps, 0},
    {AudioIoctl::SecondSource, 1, kAudioInputCount - 1, 0},
    {AudioIoctl::MainSource, 1, kAudioInputCount - 1, 0},
    {AudioIoctl::MainVolume, 1, kAudioVolumeSteps, 0},
    {AudioIoctl::BalanceFader, 2, kAny, kAny},
    {AudioIoctl::CameraAudio, 1, kSwitch, 0},
    {AudioIoctl::EqBand, 2, kAudioEqBands, kLevel},
    {AudioIoctl::Microphone, 1, kSwitch, 0},
    {AudioIoctl::Intro, 1, 5, 0},
    {AudioIoctl::Mute, 1, kSwitch, 0},
    {AudioIoctl::KeySoundType, 1, 2, 0},
    {AudioIoctl::AudioValue, 1, kAny, 0},
    {AudioIoctl::SrsOnOff, 1, kSwitch, 0},
    {AudioIoctl::SrsValue6, 1, 7, 0},
    {AudioIoctl::SrsValue1, 1, kLevel, 0},
    {AudioIoctl::SrsValue2, 1, kLevel, 0},
    {AudioIoctl::SrsValue3, 1, kLevel, 0},
    {AudioIoctl::SrsValue4, 1, kLevel, 0},
    {AudioIoctl::SrsValue5, 1, kLevel, 0},
    {AudioIoctl::ButtonGain, 1, 4, 0},
    {AudioIoctl::Effect, 1, 3, 0},
    {AudioIoctl::GuidanceAudio, 1, kSwitch, 0},
    {AudioIoctl::GuidanceLevel, 1, kAny, 0},
    {AudioIoctl::VoicePath, 1, kSwitch, 0},
    {AudioIoctl::MicMute, 1, kSwitch, 0},
    {AudioIoctl::ButtonType, 1, kAny, 0},
    {AudioIoctl::CallAudio, 1, kSwitch, 0},
};

} // namespace

std::shared_ptr<CAudioProcessor> CAudioProcessor::Install()
{
    auto processor = std::make_shared<CAudioProcessor>();
    {
        // Until the unit picks an input, the player is not heard.
        std::lock_guard<std::mutex> guard(processor->m_lock);
        // With nothing accepted yet, every first() in FollowMix gives -1, so MainSource is not
        // kPlayerInput and playerHeard is false. FollowMix needs m_lock held, hence the guard.
        processor->FollowMix();
    }
    // The meter measures what the sources hand to the stream.
    std::weak_ptr<CAudioProcessor> weak = processor;
    platform::StreamSoundTap tap;
    tap.queued = [weak](const std::int16_t* samples, std::size_t count) {
        if (const std::shared_ptr<CAudioProcessor> self = weak.lock()) {
            std::lock_guard<std::mutex> guard(self->m_lock);
            self->m_meter.Queued(samples, count, platform::NowMs());
        }
    };
    tap.cleared = [weak] {
        if (const std::shared_ptr<CAudioProcessor> self = weak.lock()) {
            std::lock_guard<std::mutex> guard(self->m_lock);
            self->m_meter.Drop(platform::NowMs());
        }
    };
    platform::SetStreamSoundTap(std::move(tap));
    return InstallDevice(std::move(processor), u"ASP1:");
}

void CAudioProcessor::Uninstall()
{
    UninstallDevice(u"ASP1:");
    // The tap is cleared and the desktop's mix reset to a default SoundMix, so nothing follows the
    // removed processor.
    platform::SetStreamSoundTap({});
    platform::SetSoundMix(platform::SoundMix());
}

void CAudioProcessor::FollowMix()
{
    // What the desktop plays follows the volume, the balance and the mute;
    // the player's sound, the main input and the call audio switch too.
    platform::SoundMix mix;
    // Byte 0 of the last accepted request of the code, or -1 when none was accepted or it was
    // empty.
    const auto first = [this](AudioIoctl code) {
        auto found = m_last.find(code);
        return found == m_last.end() || found->second.empty() ? -1 : static_cast<int>(found->second[0]);
    };
    mix.volumeStep = first(AudioIoctl::MainVolume);
    mix.balance = first(AudioIoctl::BalanceFader);
    // Either mute is enough: the processor's Mute byte at 1, or the amplifier's line.
    mix.mute = first(AudioIoctl::Mute) == 1 || m_bAmplifierMuted;
    // The camera mode switches the main output to the camera's path, which
    // carries no sound: the source is not heard through the rear view.
    mix.playerHeard = first(AudioIoctl::MainSource) == kPlayerInput && first(AudioIoctl::CallAudio) != 1
        && first(AudioIoctl::CameraAudio) != 1;
    platform::SetSoundMix(mix);
}

void CAudioProcessor::SetAmplifierMute(bool muted)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bAmplifierMuted = muted;
    FollowMix();
}

bool CAudioProcessor::Silenced() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto muted = m_last.find(AudioIoctl::Mute);
    return m_bAmplifierMuted || (muted != m_last.end() && !muted->second.empty() && muted->second[0] == 1);
}

BOOL CAudioProcessor::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE*, DWORD, DWORD*)
{
    for (const Request& request : kRequests) {
        if (static_cast<DWORD>(request.code) != code)
            continue;
        // A buffer InputIs does not accept for the request's size is refused before any byte is
        // read.
        if (!InputIs(in, inSize, request.size))
            return FALSE;
        // Example: EqBand with bytes {3, 21} fails here because 21 exceeds kLevel; nothing is
        // kept.
        if (in[0] > request.max0 || (request.size > 1 && in[1] > request.max1))
            return Fail(ERROR_INVALID_PARAMETER);
        // Band 0 would make Accept write m_eq[-1], so it is refused although it passes the max0
        // check.
        if (request.code == AudioIoctl::EqBand && in[0] == 0)
            return Fail(ERROR_INVALID_PARAMETER);
        // The listener is copied under the lock and called after the lock is released, so it may
        // call back into the processor without locking m_lock twice.
        std::function<void(int)> listener;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            Accept(request.code, in, inSize);
            if (request.code == AudioIoctl::MainSource)
                listener = m_mainListener;
        }
        if (listener)
            listener(in[0]);
        return TRUE;
    }
    return Fail(ERROR_INVALID_FUNCTION);
}

void CAudioProcessor::Accept(AudioIoctl code, const BYTE* in, DWORD inSize)
{
    // The whole request is kept; Last and Value read it back.
    m_last[code].assign(in, in + inSize);
    if (code == AudioIoctl::EqBand)
        m_eq[in[0] - 1] = in[1];
    if (code == AudioIoctl::Intro)
        m_intro.Add(in[0]);
    // Another input, or the call's audio switched: what the meter had of the
    // sound before is not played any more.
    if (code == AudioIoctl::MainSource || code == AudioIoctl::CallAudio || code == AudioIoctl::CameraAudio)
        m_meter.Drop(platform::NowMs());
    // Only these codes change what FollowMix hands to the desktop, so other requests leave the mix
    // alone.
    if (code == AudioIoctl::MainVolume || code == AudioIoctl::BalanceFader || code == AudioIoctl::Mute
        || code == AudioIoctl::MainSource || code == AudioIoctl::CallAudio || code == AudioIoctl::CameraAudio)
        FollowMix();
}

void CAudioProcessor::OnMainInput(std::function<void(int input)> listener)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_mainListener = std::move(listener);
}

std::vector<BYTE> CAudioProcessor::Last(AudioIoctl code) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_last.find(code);
    return found == m_last.end() ? std::vector<BYTE>() : found->second;
}

int CAudioProcessor::Value(AudioIoctl code) const
{
    std::vector<BYTE> last = Last(code);
    // Last takes the lock itself, so Value must not be called with m_lock held.
    return last.empty() ? -1 : last[0];
}

int CAudioProcessor::EqBand(int band) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Bands outside 1 to kAudioEqBands give -1, the same as a band never set.
    return band >= 1 && band <= kAudioEqBands ? m_eq[band - 1] : -1;
}

std::vector<BYTE> CAudioProcessor::IntroSteps() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_intro.Items();
}

} // namespace sim

namespace sim {
namespace {

DWORD BigEndianWord(const BYTE* p)
{
    // Byte 0 is the most significant; bytes 00 80 00 00 give 0x00800000.
    return (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | DWORD{p[3]};
}

bool HeaderIs(const BYTE* data, const BYTE (&header)[kMeterHeaderSize])
{
    return std::equal(header, header + kMeterHeaderSize, data);
}

} // namespace

BOOL CAudioProcessor::Write(const BYTE* data, DWORD size, DWORD* written)
{
    if (written)
        *written = 0;
    // MeterSilent takes m_lock itself, so it must run before the guard below; the mutex is not
    // recursive.
    if (MeterSilent())
        return Fail(ERROR_TIMEOUT);
    if (!data || size != kMeterSelectSize || !HeaderIs(data, kMeterSelectHeader))
        return Fail(ERROR_INVALID_PARAMETER);
    // Exactly one band at 1.0, every other at 0.
    int band = 0;
    // The first word equal to kMeterUnity picks band i+1. A second unity word, or any other
    // nonzero word, refuses the frame. Example: words 0, unity, 0, 0, 0, 0, 0 select band 2.
    for (DWORD i = 0; i < kMeterBands; ++i) {
        const DWORD gain = BigEndianWord(data + kMeterHeaderSize + i * kMeterWordSize);
        if (gain == kMeterUnity && band == 0)
            band = static_cast<int>(i) + 1;
        else if (gain != 0)
            return Fail(ERROR_INVALID_PARAMETER);
    }
    // A frame of all zeros selects nothing and is refused, leaving the earlier selection.
    if (band == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(m_lock);
    m_nSelected = band;
    m_meterLog.Add("select " + std::to_string(band));
    if (written)
        *written = size;
    return TRUE;
}

BOOL CAudioProcessor::Read(BYTE* buffer, DWORD size, DWORD* read)
{
    if (read)
        *read = 0;
    if (MeterSilent())
        return Fail(ERROR_TIMEOUT);
    // The caller puts the read header in the buffer; the level word is written over the bytes
    // after it.
    if (!buffer || size != kMeterReadSize || !HeaderIs(buffer, kMeterReadHeader))
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(m_lock);
    // Before any selection m_nSelected is 0, and LevelWord answers 0 for it.
    const DWORD word = LevelWord(m_nSelected);
    BYTE* out = buffer + kMeterHeaderSize;
    // Written most significant byte first, the same order BigEndianWord reads.
    out[0] = static_cast<BYTE>(word >> 24);
    out[1] = static_cast<BYTE>(word >> 16);
    out[2] = static_cast<BYTE>(word >> 8);
    out[3] = static_cast<BYTE>(word);
    m_meterLog.Add("read " + std::to_string(m_nSelected));
    // Only the level word counts as read, not the header in front of it.
    if (read)
        *read = kMeterWordSize;
    return TRUE;
}

void CAudioProcessor::SetMeterSilent(bool silent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bMeterSilent = silent;
}

bool CAudioProcessor::MeterSilent() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bMeterSilent;
}

DWORD CAudioProcessor::LevelWord(int band)
{
    if (band < 1 || band > kAudioEqBands)
        return 0;
    // A word set by the console wins over the mute and the measured sound.
    if (m_levels[band - 1])
        return *m_levels[band - 1];
    auto muted = m_last.find(AudioIoctl::Mute);
    if (muted != m_last.end() && !muted->second.empty() && muted->second[0] == 1)
        return 0;
    // The measured level is capped at 1.0, so the word never exceeds kMeterUnity; it is rounded to
    // the nearest integer.
    const double level = std::min(1.0, m_meter.Level(band, platform::NowMs()));
    return static_cast<DWORD>(std::lround(level * kMeterUnity));
}

void CAudioProcessor::SetLevelWord(int band, DWORD word)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (band >= 1 && band <= kAudioEqBands)
        m_levels[band - 1] = word;
}

void CAudioProcessor::FollowSound(int band)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (band >= 1 && band <= kAudioEqBands)
        m_levels[band - 1].reset();
}

int CAudioProcessor::SelectedBand() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nSelected;
}

std::vector<std::string> CAudioProcessor::MeterLog() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_meterLog.Items();
}

void CAudioProcessor::ClearMeterLog()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_meterLog.Clear();
}

namespace {

// A decibel value of the console: an integer from -100 to 0.
bool ParseDb(const std::string& word, int* db)
{
    char* end = nullptr;
    // Example: "-6" gives -6; "6", "-101" and "-6dB" are refused. The empty check is needed
    // because strtol leaves end at the string's '\0' for "".
    const long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || v < -100 || v > 0)
        return false;
    *db = static_cast<int>(v);
    return true;
}

bool ParseBand(const std::string& word, int* band)
{
    if (word == "all") {
        *band = 0;
        return true;
    }
    // Only a single digit from 1 to kAudioEqBands is a band; "all" stands for every band as 0.
    // With seven bands, "0" and "8" are refused.
    if (word.size() != 1 || word[0] < '1' || word[0] > '0' + kAudioEqBands)
        return false;
    *band = word[0] - '0';
    return true;
}

} // namespace

std::vector<CConsoleRegistry::CEntry> CAudioProcessor::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    ConsoleVerb verb;
    verb.name = "meter";
    verb.usage = "meter <band 1-7|all> <dB -100..0>   the level the audio processor's meter reads,\n"
                 "                           in place of the sound played\n"
                 "meter <band 1-7|all> sound   the meter reads the sound played again\n"
                 "meter silent on|off        the meter's frames and reads fail\n";
    // Everything run parses has been checked here, so run ignores the results of ParseBand and
    // ParseDb.
    verb.check = [](const std::vector<std::string>& words, std::string* error) {
        int band = 0;
        int db = 0;
        const bool ok = words.size() == 3
            && ((words[1] == "silent" && (words[2] == "on" || words[2] == "off"))
                || (ParseBand(words[1], &band) && (words[2] == "sound" || ParseDb(words[2], &db))));
        if (!ok)
            *error = "usage: meter <band 1-7|all> <dB -100..0>|sound | meter silent on|off";
        return ok;
    };
    verb.run = [this](const std::vector<std::string>& words) {
        if (words[1] == "silent") {
            SetMeterSilent(words[2] == "on");
            return std::string("OK");
        }
        int band = 0;
        int db = 0;
        ParseBand(words[1], &band);
        if (words[2] == "sound") {
            // Band 0, from "all", matches every b; any other band matches only itself.
            for (int b = 1; b <= kAudioEqBands; ++b) {
                if (band == 0 || band == b)
                    FollowSound(b);
            }
            return std::string("OK");
        }
        ParseDb(words[2], &db);
        // The decibels become an amplitude ratio 10^(dB/20) of kMeterUnity. 0 dB gives
        // kMeterUnity, -6 dB about half of it, and -100 dB gives exactly 0.
        const DWORD word = db <= -100 ? 0 : static_cast<DWORD>(std::lround(kMeterUnity * std::pow(10.0, db / 20.0)));
        for (int b = 1; b <= kAudioEqBands; ++b) {
            if (band == 0 || band == b)
                SetLevelWord(b, word);
        }
        return std::string("OK");
    };
    entries.push_back(console.AddVerb(std::move(verb)));
    // The status line reads the second zone each time status is shown.
    entries.push_back(console.AddStatus([this] { return "second zone " + SecondZone() + "\n"; }));
    return entries;
}

std::string CAudioProcessor::SecondZone() const
{
    // Value takes the lock, so SecondZone is called without it; -1 from either call prints "none".
    const int input = Value(AudioIoctl::SecondSource);
    const int volume = Value(AudioIoctl::SecondVolume);
    std::string text = "input " + (input < 0 ? std::string("none") : std::to_string(input));
    text += ", volume " + (volume < 0 ? std::string("none") : std::to_string(volume));
    // The unit mutes the second zone with a volume of 0.
    if (volume == 0)
        text += " (silent)";
    return text;
}

} // namespace sim
