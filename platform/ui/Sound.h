// The unit's sounds: sndPlaySoundW plays a WAV file from the unit's
// storage. Every sound played is kept with the tick it started at, so that
// tests see what was played and when. While the desktop window is shown the
// sound also goes to the desktop's default audio output through SDL2
// (nowhere when the desktop has none); headless, the unit is silent.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr UINT SND_ASYNC = 0x0001;
inline constexpr UINT SND_NODEFAULT = 0x0002;

// Starts the WAV file at the unit path sound (see WaveFile.h for the files
// taken) and returns at once; a sound still playing stops. A null sound
// stops what plays. Only asynchronous play is offered: flags must hold
// SND_ASYNC (and may hold SND_NODEFAULT; there is no default sound). FALSE
// with the last error set when the file cannot be read or is not such a
// WAV file, or the flags ask for more.
BOOL sndPlaySoundW(LPCWSTR sound, UINT flags);

namespace platform {

struct PlayedSound {
    std::u16string path; // as given to sndPlaySoundW
    DWORD tick = 0;      // GetTickCount at the start
    DWORD durationMs = 0;
};

// The sounds started since the last ClearPlayedSounds, in order.
std::vector<PlayedSound> PlayedSounds();
void ClearPlayedSounds();

// Sends the sounds to the desktop's audio output, or stops doing so. The
// desktop window switches it on and off with itself.
void SetSoundOutput(bool on);

// A stream of sound beside the unit's sounds (the media player's, the
// simulated tuner's and phone's): 16-bit interleaved stereo at 44,100 Hz,
// queued behind what was queued before. Dropped while the sounds do not go
// to the desktop, and beyond kStreamMaxQueuedMs of sound queued and not yet
// heard: the sources queue their sound on the wall clock, as it plays, and
// an output that takes it more slowly (a recording, a busy desktop) would
// otherwise hold everything it fell behind by, without end.
inline constexpr DWORD kStreamMaxQueuedMs = 2000;
void QueueStreamSound(const std::int16_t* samples, std::size_t count);
// The media player's sound on that stream: dropped also while the audio
// processor does not let the player through (SoundMix below).
void QueuePlayerSound(const std::int16_t* samples, std::size_t count);
// Drops what is queued and not yet heard (a seek, a stop).
void ClearStreamSound();

// What listens to the stream before the desktop does (the simulated audio
// processor's level meter): every block of samples handed to the stream
// that the player's switch lets through, whether or not the desktop plays
// it (headless it does not), and every ClearStreamSound. Called on the
// thread that queues, outside the stream's own lock; a listener set anew
// replaces the old one, an empty one ends listening.
struct StreamSoundTap {
    std::function<void(const std::int16_t* samples, std::size_t count)> queued;
    std::function<void()> cleared;
};
void SetStreamSoundTap(StreamSoundTap tap);
// The samples handed to the desktop's stream so far, and of them the
// media player's.
std::uint64_t StreamSamplesQueued();
std::uint64_t PlayerSamplesQueued();
// Every sample the media player has handed over, heard or dropped by the
// player's switch; a call's samples count once it has done with them.
std::uint64_t PlayerSamplesOffered();

// What the audio processor does to what the desktop plays: its main
// volume step (0-50; -1 not set yet: full), its balance (0 all left ... 15
// centre ... 30 all right; -1 centre) and its mute. The simulated processor
// sets it as it takes each request; both the media player's stream and the
// unit's sounds follow it from the next samples queued. The player's sound
// is heard only while the processor's main input is the player's and no
// call is switched through; what it queued stops as soon as that ends.
// Without a processor everything is heard.
struct SoundMix {
    int volumeStep = -1;
    int balance = -1;
    bool mute = false;
    bool playerHeard = true;
};
void SetSoundMix(const SoundMix& mix);
SoundMix GetSoundMix();
// The gains (0..1) of the left and right channel under a mix.
void SoundMixGains(const SoundMix& mix, double* left, double* right);
// Applies the current mix to 16-bit samples of the given channel count
// (interleaved; a mono sound takes the louder side's gain).
void ApplySoundMix(std::int16_t* samples, std::size_t count, int channels);

} // namespace platform
