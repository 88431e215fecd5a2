// The media engine: one file played in real time on a thread of its own.
// Video frames go into a video plane of the screen (RGB565, scaled to the
// placed area), sound to the desktop's output while the desktop window is
// shown (nowhere otherwise). Position and state come from the engine's own
// clock, which runs on the platform clock (so a manual clock drives it).
// Events are queued for the owner, which is told through a callback. Every
// method may be called from any one controlling thread, and none waits on the
// engine's thread for longer than a frame of the screen.
#pragma once

#include "platform/base/Types.h"
#include "platform/media/MediaDecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

// The engine's events, numbered as the unit's media graph numbers them.
inline constexpr long kMediaEventComplete = 1;         // played to the end
inline constexpr long kMediaEventUserAbort = 2;        // the user ended it
inline constexpr long kMediaEventErrorAbort = 3;       // a read or decode failure, or a cut-short file
inline constexpr long kMediaEventUnsupported = 0x83E9; // a stream the engine cannot play

// Volume in hundredths of a decibel: 0 full, kMediaVolumeSilent silent.
inline constexpr long kMediaVolumeSilent = -10000;

enum class EngineState { Stopped, Paused, Running };

struct MediaEvent {
    long code = 0;
    long param1 = 0;
    long param2 = 0;
};

// A video frame as planar YUV 4:2:0 (Y, U, V planes tightly packed).
struct CapturedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> yuv;
};

// What playing has shown since the file was opened: the video frames shown
// in time with the clock, and those of them shown more than one frame
// period after their time.
struct PlaybackStats {
    int framesShown = 0;
    int framesLate = 0;
};

class MediaEngine {
public:
    virtual ~MediaEngine() = default;

    virtual OpenResult Open(const std::string& path) = 0;
    virtual const MediaInfo& Info() const = 0;

    virtual bool Run() = 0;
    virtual bool Pause() = 0;
    virtual void Stop() = 0;
    virtual EngineState State() const = 0;

    virtual std::int64_t PositionUs() const = 0;
    virtual bool Seek(std::int64_t targetUs, SeekMode mode) = 0;
    virtual bool SetRate(double rate) = 0;
    virtual double Rate() const = 0;
    virtual void SetVolume(long volume) = 0;
    virtual long Volume() const = 0;

    // Places the video in the screen's plane (screen coordinates); an empty
    // area takes the video off the screen. The frame shown is placed at once,
    // or, while the engine's thread is in a long decode, as that decode ends.
    virtual void SetVideoArea(int plane, const RECT& area) = 0;

    // Takes the oldest queued event; false when none is queued.
    virtual bool TakeEvent(MediaEvent& event) = 0;
    // Called (on the engine's thread) after an event is queued.
    virtual void SetEventNotify(std::function<void()> notify) = 0;
    // Stops queuing events (and calling the notify) for good.
    virtual void MuteEvents() = 0;

    // The frame last decoded, at its own size. False with none, or while the
    // engine's thread is still in a decode after a frame of the screen.
    virtual bool CaptureFrame(CapturedFrame& frame) = 0;

    virtual PlaybackStats Stats() const = 0;
};

// Where an engine's sound goes: the media player's (heard while the audio
// processor lets the player through), or the stream of the board's other
// sources (the AUX input's), which the processor's switch does not cut; an
// engine on that stream queues nothing while it is silent.
enum class EngineSound { Player, Stream };

// The engine over FFmpeg's libraries.
std::unique_ptr<MediaEngine> CreateFfmpegEngine(EngineSound sound = EngineSound::Player);

// The gain (0..1) of a volume in hundredths of a decibel.
double VolumeGain(long volume);

} // namespace platform::media
