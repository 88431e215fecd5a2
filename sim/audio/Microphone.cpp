/*
 * Simulates the board's wave-in microphone. Install builds the microphone, restores its saved
 * choice of sound, and registers it as the platform's wave-in source. Open checks and stores the
 * format; Start fixes a time origin and schedules Deliver every kSliceMs on the shared scheduler.
 * Each Deliver works out the frames due since that origin, generates them from a synthetic talker
 * or a looping WAV, hands them to WaveInDeliver, and counts only what was taken. The console and
 * the scheduler both touch the shared fields, which m_lock guards, and the choice of sound is
 * saved as one line of text.
 */
#include "sim/audio/Microphone.h"

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "sim/kit/BoardFile.h"
#include "sim/kit/Install.h"
#include "sim/kit/Scheduler.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

namespace sim {

namespace {

constexpr char kInstallName[] = "waveIn";
// The most handed in at one slice: a clock that jumps further on loses the
// rest, as a driver's buffers overrun.
constexpr std::uint64_t kMostFramesPerSlice = 44100;
// Size caps for reading the state file and a WAV file.
constexpr std::size_t kMostStateBytes = 4096;
constexpr std::size_t kMostWaveBytes = 64u << 20;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double MicrophoneFormants(double hz)
{
    // A Gaussian bump of the given centre and width.
    const auto peak = [hz](double centre, double width) {
        const double x = (hz - centre) / width;
        return std::exp(-x * x);
    };
    return peak(700, 150) + 0.7 * peak(1200, 200) + 0.4 * peak(2600, 300);
}

constexpr std::string_view kVoiceLine = "voice\n";
constexpr std::string_view kFileWord = "file ";

} // namespace

std::string MicrophoneStateText(const std::u16string& file)
{
    // An empty path means the talker and writes "voice"; otherwise the line is "file " and the
    // path in UTF-8.
    return file.empty() ? std::string(kVoiceLine) : std::string(kFileWord) + platform::ToUtf8(file) + "\n";
}

std::u16string MicrophoneStateFile(std::string_view text)
{
    // Any text not starting with "file ", "voice\n" included, yields an empty path, which means
    // the talker.
    if (!text.starts_with(kFileWord))
        return {};
    text.remove_prefix(kFileWord.size());
    return platform::FromUtf8(text.substr(0, text.find('\n')));
}

const char* MicrophoneStateFault(std::string_view text)
{
    if (text.empty())
        return "empty";
    if (text.back() != '\n')
        return "cut short";
    if (text == kVoiceLine)
        return nullptr;
    // Only "voice\n" or "file " followed by a non-empty path and a final newline pass.
    if (!text.starts_with(kFileWord) || text.size() == kFileWord.size() + 1)
        return "a line the microphone does not write";
    text.remove_prefix(kFileWord.size());
    text.remove_suffix(1);
    return IsBoardTextLine(text) ? nullptr : "a path that is not one line of text";
}

std::shared_ptr<CMicrophone> CMicrophone::Install(const std::string& statePath)
{
    // The saved sound is loaded before registration, so the first delivery already uses it.
    auto microphone = std::make_shared<CMicrophone>(statePath);
    microphone->Load();
    // Shares ownership with microphone while pointing at its WaveInSource part.
    std::shared_ptr<platform::WaveInSource> registered(microphone, microphone.get());
    return Installed<CMicrophone>(
        std::move(microphone), kInstallName, [&] { platform::RegisterWaveInSource(registered); },
        [] { platform::RegisterWaveInSource(nullptr); });
}

CMicrophone::CMicrophone(std::string statePath) : m_statePath(std::move(statePath)) {}

CMicrophone::~CMicrophone()
{
    // Drops any pending Deliver queued under this object.
    CBoardScheduler::Shared().Cancel(this);
}

std::int16_t CMicrophone::VoiceSample(std::uint64_t frame, DWORD rate)
{
    const double t = static_cast<double>(frame) / rate;
    // The pitch glides 115-165 Hz; its phase is the glide's integral.
    const double glide = 0.7;
    const double f0 = 140 + 25 * std::sin(kTwoPi * glide * t);
    // The phase is the integral of 2π·f0, in closed form, so any frame can be computed from its
    // index alone; f0 itself only bounds the harmonics.
    const double phase = kTwoPi * (140 * t - 25 / (kTwoPi * glide) * std::cos(kTwoPi * glide * t));
    double sum = 0;
    double norm = 0;
    // Keeps harmonics below half the rate, at most 24; at 44,100 Hz all 24 fit.
    for (int k = 1; k <= 24 && k * f0 < rate / 2.0; ++k) {
        // Falls off as 1/k, boosted up to fourfold near the formants.
        const double amplitude = (1.0 + 3.0 * MicrophoneFormants(k * f0)) / k;
        sum += amplitude * std::sin(k * phase);
        norm += amplitude;
    }
    // Phrases of 2.4 s and pauses of 0.6 s; four syllables a second.
    if (std::fmod(t, 3.0) >= 2.4)
        return 0;
    const double syllable = std::sin(std::numbers::pi * std::fmod(4 * t, 1.0));
    // The 0.2 floor keeps sound between syllables within a phrase.
    const double envelope = 0.2 + 0.8 * syllable * syllable;
    // |sum| never exceeds norm, so the peak stays within kVoicePeak.
    return static_cast<std::int16_t>(std::lround(kVoicePeak * envelope * sum / norm));
}

void CMicrophone::HearVoice()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_file.clear();
        m_sound = {};
    }
    // Save runs outside the lock because it takes the lock itself.
    Save();
}

std::string CMicrophone::HearFile(const std::u16string& unitPath)
{
    const std::string named = platform::ToUtf8(unitPath);
    const std::string host = platform::HostPath(unitPath.c_str(), true);
    std::error_code error;
    if (host.empty() || !std::filesystem::is_regular_file(host, error))
        return "no such file: " + named;
    const std::optional<std::string> bytes = ReadBoardFile(host, kMostWaveBytes);
    platform::WaveSound sound;
    // On either refusal the current sound and file stay as they were.
    if (!bytes || !platform::ParseWave(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &sound))
        return "not a WAV file (of at most 64 MiB): " + named;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_file = unitPath;
        m_sound = std::move(sound);
    }
    Save();
    return {};
}

std::string CMicrophone::Hears() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::string text = MicrophoneStateText(m_file);
    // Removes the trailing newline.
    text.pop_back(); // its line end
    return text;
}

bool CMicrophone::IsOpen() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_open;
}

std::uint64_t CMicrophone::FramesDelivered() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_delivered;
}

void CMicrophone::Load()
{
    if (m_statePath.empty())
        return;
    const std::optional<std::string> bytes = ReadBoardState(m_statePath, kMostStateBytes, MicrophoneStateFault);
    if (!bytes)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    // LoadFile expects m_lock held.
    m_file = MicrophoneStateFile(*bytes);
    LoadFile();
}

void CMicrophone::Save() const
{
    if (m_statePath.empty())
        return;
    std::u16string file;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        file = m_file;
    }
    KeepBoardFile(m_statePath, MicrophoneStateText(file));
}

void CMicrophone::LoadFile()
{
    m_sound = {};
    const std::string host = platform::HostPath(m_file.c_str(), true);
    const std::optional<std::string> bytes = host.empty() ? std::nullopt : ReadBoardFile(host, kMostWaveBytes);
    if (!bytes)
        return;
    if (!platform::ParseWave(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &m_sound))
        m_sound = {};
}

std::int16_t CMicrophone::FileSample(std::uint64_t frame, int channel) const
{
    const int bytesPerSample = m_sound.bitsPerSample / 8;
    const std::size_t frames = m_sound.samples.size() / (bytesPerSample * m_sound.channels);
    if (frames == 0)
        return 0;
    // Maps the output frame to a source frame by rate ratio and wraps it, looping the file; at
    // 48,000 Hz out and 44,100 in, frame 48000 reads source frame 44100.
    const std::uint64_t at = frame * m_sound.sampleRate / m_format.nSamplesPerSec % frames;
    // A mono file feeds both channels.
    const int fromChannel = channel < m_sound.channels ? channel : 0;
    const std::size_t index = (at * m_sound.channels + fromChannel) * bytesPerSample;
    if (bytesPerSample == 1)
        return static_cast<std::int16_t>((m_sound.samples[index] - 128) << 8);
    return static_cast<std::int16_t>(m_sound.samples[index] | (m_sound.samples[index + 1] << 8));
}

MMRESULT CMicrophone::Open(const WAVEFORMATEX& format)
{
    // An injected Refuse fault returns its detail, or MMSYSERR_ALLOCATED when the detail is 0.
    if (const auto fault = m_faults.Next(FaultWhen::Stage, kStageOpen); fault && fault->what == FaultWhat::Refuse)
        return fault->detail ? static_cast<MMRESULT>(fault->detail) : MMSYSERR_ALLOCATED;
    // Only 16-bit mono or stereo, with a matching block align and a rate within the platform's
    // limits.
    if (format.wBitsPerSample != 16 || format.nChannels > 2 || format.nSamplesPerSec < platform::kWaveMinRate
        || format.nSamplesPerSec > platform::kWaveMaxRate || format.nBlockAlign != format.nChannels * 2)
        return WAVERR_BADFORMAT;
    std::lock_guard<std::mutex> hold(m_lock);
    m_format = format;
    m_open = true;
    // A fresh open counts frames from 0.
    m_delivered = 0;
    return MMSYSERR_NOERROR;
}

void CMicrophone::Start()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_started = true;
        // Carry on from what was handed in already: time runs from here.
        m_startMs = platform::NowMs() - m_delivered * 1000 / m_format.nSamplesPerSec;
    }
    Schedule();
}

void CMicrophone::Stop()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_started = false;
    }
    // Clearing m_started also makes a Deliver already running return.
    CBoardScheduler::Shared().Cancel(this);
}

void CMicrophone::Close()
{
    Stop();
    std::lock_guard<std::mutex> hold(m_lock);
    m_open = false;
}

void CMicrophone::Schedule()
{
    // The weak pointer lets the microphone go while a task is still pending.
    std::weak_ptr<CMicrophone> self = weak_from_this();
    CBoardScheduler::Shared().At(this, platform::NowMs() + kSliceMs, [self] {
        if (const auto microphone = self.lock())
            microphone->Deliver();
    });
}

void CMicrophone::Deliver()
{
    std::vector<std::int16_t> samples;
    int channels = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_started)
            return;
        channels = m_format.nChannels;
        // For example, 250 ms after the origin at 44,100 Hz, 11025 frames are due.
        const std::uint64_t due = (platform::NowMs() - m_startMs) * m_format.nSamplesPerSec / 1000;
        std::uint64_t frames = due > m_delivered ? due - m_delivered : 0;
        // Falling more than a second behind skips the oldest frames.
        if (frames > kMostFramesPerSlice) {
            m_delivered += frames - kMostFramesPerSlice; // lost: nobody took them in time
            frames = kMostFramesPerSlice;
        }
        samples.reserve(frames * channels);
        for (std::uint64_t i = 0; i < frames; ++i) {
            const std::uint64_t frame = m_delivered + i;
            for (int channel = 0; channel < channels; ++channel)
                samples.push_back(m_file.empty() ? VoiceSample(frame, m_format.nSamplesPerSec)
                                                 : FileSample(frame, channel));
        }
    }
    // What finds no buffer now is handed in at the next slice.
    const std::size_t taken
        = platform::WaveInDeliver(reinterpret_cast<const BYTE*>(samples.data()), samples.size() * sizeof(std::int16_t));
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Converts bytes to frames: 2 bytes per sample times the channel count.
        m_delivered += taken / (sizeof(std::int16_t) * channels);
    }
    Schedule();
}

std::vector<CConsoleRegistry::CEntry> CMicrophone::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    ConsoleVerb verb;
    verb.name = "mic";
    verb.usage = "mic voice                 the microphone hears a talker\n"
                 "mic file <unit path>      the microphone hears a WAV file, round and round\n"
                 "mic fail on|off           opening the wave input fails\n";
    verb.check = [](const std::vector<std::string>& words, std::string* error) {
        // check vets the word count first, so run can index words[1] and words[2].
        const bool ok = (words.size() == 2 && words[1] == "voice") || (words.size() == 3 && words[1] == "file")
            || (words.size() == 3 && words[1] == "fail" && (words[2] == "on" || words[2] == "off"));
        if (!ok)
            *error = "usage: mic voice | mic file <unit path> | mic fail on|off";
        return ok;
    };
    verb.run = [this](const std::vector<std::string>& words) {
        if (words[1] == "voice") {
            HearVoice();
        } else if (words[1] == "file") {
            if (const std::string refused = HearFile(platform::FromUtf8(words[2])); !refused.empty())
                return "ERR " + refused;
        } else if (words[2] == "on") {
            m_faults.Add({FaultWhen::Stage, kStageOpen, 1, FaultRule::kForever, FaultWhat::Refuse, 0});
        } else {
            m_faults.Remove(FaultWhen::Stage, kStageOpen, FaultWhat::Refuse);
        }
        return std::string("OK");
    };
    entries.push_back(console.AddVerb(std::move(verb)));
    // Reads "mic voice" or "mic file <path>", with ", recording" added while open.
    entries.push_back(console.AddStatus([this] { return "mic " + Hears() + (IsOpen() ? ", recording" : "") + "\n"; }));
    return entries;
}

} // namespace sim
