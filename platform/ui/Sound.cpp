#include "platform/ui/Sound.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/File.h"
#include "platform/io/HostFile.h"
#include "platform/io/WaveFile.h"
#include "platform/ui/SdlInternal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The unit's sounds are short; anything larger is not one of them.
constexpr std::size_t kMaxSoundBytes = 16 * 1024 * 1024;

struct SoundState {
    std::mutex lock;
    std::vector<PlayedSound> played;
    bool output = false;    // sounds go to the desktop's audio output
    bool audioOpen = false; // SDL's audio is initialised
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};         // the device's format
    SDL_AudioDeviceID stream = 0; // the media player's sound
    std::uint64_t streamSamples = 0;
    std::uint64_t playerSamples = 0;
    bool playerLast = false; // the stream's last samples are the player's
};

// The stream: 16-bit stereo at 44,100 Hz, and the most of it queued and
// not yet heard.
constexpr Uint32 kStreamRate = 44100;
constexpr Uint32 kStreamMaxQueuedBytes = kStreamRate * 2 * sizeof(std::int16_t) * kStreamMaxQueuedMs / 1000;

constexpr int kMixVolumeSteps = 50;
constexpr int kMixBalanceCentre = 15;

std::mutex g_mixLock;
SoundMix g_mix;

// Held while the tap runs, so that a tap replaced is never called again
// once SetStreamSoundTap returns.
std::mutex g_tapLock;

// Every sample the media player has handed over, heard or dropped.
std::atomic<std::uint64_t> g_playerOffered{0};
StreamSoundTap g_tap;

void TapQueued(const std::int16_t* samples, std::size_t count)
{
    std::lock_guard<std::mutex> lock(g_tapLock);
    if (g_tap.queued && count > 0)
        g_tap.queued(samples, count);
}

SoundState& TheSoundState()
{
    static SoundState state;
    return state;
}

// ALSA prints its own errors on standard error (eight lines at every start
// on a desktop without a sound card, while SDL probes it). A desktop without
// a device leaves the unit silent and quiet: its error handler is replaced
// before SDL loads it (the library is shared, so SDL's use finds the
// handler in place).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa)
            return;
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&QuietAlsaError);
        // Stays loaded: the handler lives in it.
    });
}

// Caller holds the lock.
void CloseDevice(SoundState& state)
{
    if (state.device)
        Sdl().SDL_CloseAudioDevice(state.device);
    state.device = 0;
    if (state.stream)
        Sdl().SDL_CloseAudioDevice(state.stream);
    state.stream = 0;
}

// Caller holds the lock. SDL's audio, initialised on first use; false
// without a desktop audio output.
bool SoundOpenAudio(SoundState& state)
{
    if (!state.audioOpen) {
        QuietAlsa();
        if (!LoadSdl(nullptr) || Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        state.audioOpen = true;
    }
    return true;
}

// Caller holds the lock. Plays the samples on the desktop's output, opening
// (or reopening, for another format) the default device; without one the
// sound goes nowhere.
void Output(SoundState& state, const WaveSound& wave)
{
    if (!SoundOpenAudio(state))
        return;
    SDL_AudioSpec want{};
    want.freq = wave.sampleRate;
    want.format = wave.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(wave.channels);
    want.samples = 2048;
    if (state.device
        && (state.spec.freq != want.freq || state.spec.format != want.format || state.spec.channels != want.channels))
        CloseDevice(state);
    if (state.device) {
        Sdl().SDL_ClearQueuedAudio(state.device);
    } else {
        // SDL converts to whatever the device takes.
        state.device = Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        state.spec = want;
        if (!state.device)
            return;
    }
    if (wave.bitsPerSample == 16) {
        std::vector<std::int16_t> mixed(wave.samples.size() / 2);
        std::memcpy(mixed.data(), wave.samples.data(), mixed.size() * 2);
        ApplySoundMix(mixed.data(), mixed.size(), wave.channels);
        Sdl().SDL_QueueAudio(state.device, mixed.data(), static_cast<Uint32>(mixed.size() * 2));
    } else {
        Sdl().SDL_QueueAudio(state.device, wave.samples.data(), static_cast<Uint32>(wave.samples.size()));
    }
    Sdl().SDL_PauseAudioDevice(state.device, 0);
}

// A sound file's layout, and its samples when they are to be heard
// (headless nothing hears them, and they are not read): the chunks' headers
// come from blocks of the file read as the walk reaches them, the first
// holding them all in a file of the unit.
bool ReadSound(LPCWSTR unitPath, bool withSamples, WaveLayout* layout, WaveSound* wave)
{
    DWORD error = 0;
    std::string host = HostPath(unitPath, true, &error);
    if (host.empty()) {
        SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
        return false;
    }
    // Never blocking on what is not a file (a FIFO in place of a sound held
    // the start), never taking more than a sound of the unit holds.
    struct stat st {};
    const int fd = OpenRegularFile(host, nullptr, &st);
    bool read = fd >= 0 && static_cast<std::uint64_t>(st.st_size) <= kMaxSoundBytes;
    if (read) {
        constexpr std::size_t kBlock = 4096;
        std::uint8_t block[kBlock];
        std::uint64_t from = 0;
        std::size_t held = 0;
        auto readAt = [&](std::uint8_t* to, std::size_t size, std::uint64_t offset) -> std::size_t {
            if (size > kBlock)
                return 0;
            if (offset < from || offset + size > from + held) {
                from = offset;
                held = ReadAt(fd, block, kBlock, offset);
            }
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, from + held - offset));
            if (n > 0)
                std::memcpy(to, block + (offset - from), n);
            return n;
        };
        read = ParseWaveLayout(readAt, static_cast<std::uint64_t>(st.st_size), layout);
    }
    if (read && withSamples) {
        wave->channels = layout->channels;
        wave->sampleRate = layout->sampleRate;
        wave->bitsPerSample = layout->bitsPerSample;
        wave->samples.resize(layout->sampleBytes);
        read = ReadAt(fd, wave->samples.data(), layout->sampleBytes, layout->sampleOffset) == layout->sampleBytes;
    }
    if (fd >= 0)
        close(fd);
    if (!read) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    return true;
}

} // namespace

std::vector<PlayedSound> PlayedSounds()
{
    std::lock_guard<std::mutex> lock(TheSoundState().lock);
    return TheSoundState().played;
}

void ClearPlayedSounds()
{
    std::lock_guard<std::mutex> lock(TheSoundState().lock);
    TheSoundState().played.clear();
}

void SetSoundOutput(bool on)
{
    SoundState& state = TheSoundState();
    std::lock_guard<std::mutex> lock(state.lock);
    state.output = on;
    if (on || !state.audioOpen)
        return;
    CloseDevice(state);
    Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.audioOpen = false;
}

namespace {

// Queues on the stream (lock held); false when nothing was queued.
bool QueueOnStream(SoundState& state, const std::int16_t* samples, std::size_t count)
{
    if (!state.output || count == 0 || !SoundOpenAudio(state))
        return false;
    if (!state.stream) {
        SDL_AudioSpec want{};
        want.freq = kStreamRate;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 2048;
        state.stream = Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!state.stream)
            return false;
        Sdl().SDL_PauseAudioDevice(state.stream, 0);
    }
    // Beyond the limit the output has fallen behind the sources' clock: what
    // it would hear that late is dropped rather than kept for good.
    const auto bytes = static_cast<Uint32>(count * sizeof(std::int16_t));
    if (Sdl().SDL_GetQueuedAudioSize(state.stream) + bytes > kStreamMaxQueuedBytes)
        return false;
    std::vector<std::int16_t> mixed(samples, samples + count);
    ApplySoundMix(mixed.data(), mixed.size(), 2);
    if (Sdl().SDL_QueueAudio(state.stream, mixed.data(), bytes) != 0)
        return false;
    state.streamSamples += count;
    return true;
}

} // namespace

void QueueStreamSound(const std::int16_t* samples, std::size_t count)
{
    TapQueued(samples, count);
    SoundState& state = TheSoundState();
    std::lock_guard<std::mutex> lock(state.lock);
    if (QueueOnStream(state, samples, count))
        state.playerLast = false;
}

void QueuePlayerSound(const std::int16_t* samples, std::size_t count)
{
    // Counted once this call is done with them, heard or dropped.
    struct Offered {
        std::size_t count;
        ~Offered() { g_playerOffered += count; }
    } offered{count};
    if (!GetSoundMix().playerHeard)
        return;
    TapQueued(samples, count);
    SoundState& state = TheSoundState();
    std::lock_guard<std::mutex> lock(state.lock);
    // Looked at again under the lock: a switch away clears the stream
    // under it, and nothing of the player's may follow.
    if (!GetSoundMix().playerHeard || !QueueOnStream(state, samples, count))
        return;
    state.playerSamples += count;
    state.playerLast = true;
}

std::uint64_t StreamSamplesQueued()
{
    std::lock_guard<std::mutex> lock(TheSoundState().lock);
    return TheSoundState().streamSamples;
}

std::uint64_t PlayerSamplesQueued()
{
    std::lock_guard<std::mutex> lock(TheSoundState().lock);
    return TheSoundState().playerSamples;
}

std::uint64_t PlayerSamplesOffered()
{
    return g_playerOffered;
}

void SetSoundMix(const SoundMix& mix)
{
    bool cut = false;
    {
        std::lock_guard<std::mutex> lock(g_mixLock);
        cut = g_mix.playerHeard && !mix.playerHeard;
        g_mix = mix;
    }
    if (!cut)
        return;
    // The player's sound still queued stops with the switch (the tuner's or
    // the phone's, queued since, is theirs to keep).
    SoundState& state = TheSoundState();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.stream && state.playerLast)
        Sdl().SDL_ClearQueuedAudio(state.stream);
}

SoundMix GetSoundMix()
{
    std::lock_guard<std::mutex> lock(g_mixLock);
    return g_mix;
}

void SoundMixGains(const SoundMix& mix, double* left, double* right)
{
    double volume = 1.0;
    if (mix.mute) {
        volume = 0.0;
    } else if (mix.volumeStep >= 0) {
        // A square law: equal steps sound about equally loud.
        const double step = std::min(mix.volumeStep, kMixVolumeSteps) / static_cast<double>(kMixVolumeSteps);
        volume = step * step;
    }
    const int balance = mix.balance < 0 ? kMixBalanceCentre : std::min(mix.balance, 2 * kMixBalanceCentre);
    // Towards one side the other side fades; the near side stays full.
    *left = volume * std::min(1.0, (2 * kMixBalanceCentre - balance) / static_cast<double>(kMixBalanceCentre));
    *right = volume * std::min(1.0, balance / static_cast<double>(kMixBalanceCentre));
}

void ApplySoundMix(std::int16_t* samples, std::size_t count, int channels)
{
    double left = 1.0;
    double right = 1.0;
    SoundMixGains(GetSoundMix(), &left, &right);
    if (left == 1.0 && right == 1.0)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        const double gain = channels == 2 ? (i % 2 == 0 ? left : right) : std::max(left, right);
        samples[i] = static_cast<std::int16_t>(samples[i] * gain);
    }
}

void ClearStreamSound()
{
    {
        std::lock_guard<std::mutex> lock(g_tapLock);
        if (g_tap.cleared)
            g_tap.cleared();
    }
    SoundState& state = TheSoundState();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.stream)
        Sdl().SDL_ClearQueuedAudio(state.stream);
}

void SetStreamSoundTap(StreamSoundTap tap)
{
    std::lock_guard<std::mutex> lock(g_tapLock);
    g_tap = std::move(tap);
}

} // namespace platform

BOOL sndPlaySoundW(LPCWSTR sound, UINT flags)
{
    using namespace platform;
    if ((flags & SND_ASYNC) == 0 || (flags & ~(SND_ASYNC | SND_NODEFAULT)) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    SoundState& state = TheSoundState();
    if (!sound) {
        std::lock_guard<std::mutex> lock(state.lock);
        if (state.device)
            Sdl().SDL_ClearQueuedAudio(state.device);
        return TRUE;
    }
    bool heard;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        heard = state.output;
    }
    WaveLayout layout;
    WaveSound wave;
    if (!ReadSound(sound, heard, &layout, &wave))
        return FALSE;
    std::lock_guard<std::mutex> lock(state.lock);
    state.played.push_back({sound, GetTickCount(), layout.DurationMs()});
    if (state.output && heard)
        Output(state, wave);
    return TRUE;
}
