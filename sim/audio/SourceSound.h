// A source of the board's sound that follows the audio processor: every
// kBlockMs on the board's scheduler it looks at what its source plays and
// at the processor (its main input, mute and call audio), and while it is
// heard queues its sound on the desktop's stream (platform/ui/Sound.h),
// which applies the processor's volume and balance. It queues a lead of
// kLeadMs when a sound starts (or another one takes its place), then at each
// look the time gone by since the last one, no more than kMaxCatchUpMs after
// a stall, so that the stream neither runs dry nor falls behind. When the
// sound stops being heard on the source's own input, what was queued goes
// at once; on another input (or a call) that input's sound may be queued
// already, and stays. Headless the stream drops what it is given.
//
// A source (the tuned station, the phone's music) says what it sees at a
// look and makes the samples of the sound it names.
#pragma once

#include "platform/base/Types.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/kit/Scheduler.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class CSourceSound {
public:
    static constexpr DWORD kBlockMs = 100;
    static constexpr DWORD kLeadMs = 200;
    static constexpr DWORD kMaxCatchUpMs = 500;

    // What the processor (and the amplifier behind it) does with a
    // source's input.
    struct Processor {
        int mainInput = -1; // -1: never switched
        bool mute = false;  // the processor's or the amplifier's
        bool callAudio = false;
        bool cameraAudio = false; // the camera's path, which carries no sound

        // Whether the input is the main one, without a call's audio or the
        // camera's path switched in its place.
        bool OnInput(int input) const { return mainInput == input && !callAudio && !cameraAudio; }
        // Whether the input's sound is heard.
        bool Heard(int input) const { return OnInput(input) && !mute; }
    };

    virtual ~CSourceSound();
    CSourceSound(const CSourceSound&) = delete;
    CSourceSound& operator=(const CSourceSound&) = delete;

    // Blocks queued so far, and the milliseconds of sound they held.
    int Blocks() const;
    std::uint64_t QueuedMs() const;

protected:
    // What a look saw: whether the sound is heard, whether the processor's
    // main input is the source's own (without a call's audio), and the
    // sound heard (another one starts anew).
    struct Seen {
        bool heard = false;
        bool onInput = false;
        std::string sound;
    };

    CSourceSound(std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler);
    // Starts looking (once the source is made) and stops (before it goes).
    void Start();
    void Stop();
    // The processor as it is now.
    Processor LookAtProcessor() const;

    // Looks at the source and the processor (without the lock; on the
    // looking thread only).
    virtual Seen See() = 0;
    // The sound seen last starts, and the next ms of it; the sound ends
    // (each with the lock held).
    virtual void Begin() = 0;
    virtual std::vector<std::int16_t> Next(int ms) = 0;
    virtual void End() = 0;

    mutable std::mutex m_lock; // guards what Begin and End change

private:
    void Tick();

    std::weak_ptr<CAudioProcessor> m_audio;
    CBoardScheduler& m_scheduler;
    std::string m_sound; // heard now (empty: none)
    bool m_heard = false;
    std::uint64_t m_lastMs = 0; // when samples were last queued
    int m_blocks = 0;
    std::uint64_t m_queuedMs = 0;
    bool m_stopping = false; // no look is scheduled any more
    const char m_owner = 0;  // the source's own slot at the scheduler
};

} // namespace sim
