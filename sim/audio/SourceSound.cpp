/*
 * Drives every source through Tick: the first look is scheduled at once, and each look reschedules
 * the next one kBlockMs later until Stop. Clearing and queuing on the desktop stream happen after
 * the lock is released.
 */
#include "sim/audio/SourceSound.h"

#include "platform/base/Clock.h"
#include "platform/io/AudioDriver.h"
#include "platform/ui/Sound.h"

#include <algorithm>
#include <utility>

namespace sim {

CSourceSound::CSourceSound(std::weak_ptr<CAudioProcessor> audio, CBoardScheduler& scheduler)
    : m_audio(std::move(audio)), m_scheduler(scheduler)
{
}

CSourceSound::~CSourceSound()
{
    Stop();
}

void CSourceSound::Start()
{
    m_scheduler.At(&m_owner, platform::NowMs(), [this] { Tick(); });
}

void CSourceSound::Stop()
{
    {
        std::lock_guard guard(m_lock);
        // Setting this under the lock stops a Tick that is running now from scheduling another
        // look.
        m_stopping = true;
    }
    m_scheduler.Cancel(&m_owner);
}

CSourceSound::Processor CSourceSound::LookAtProcessor() const
{
    Processor processor;
    // Without the processor, mainInput stays -1, so no source's input is heard.
    if (const std::shared_ptr<CAudioProcessor> audio = m_audio.lock()) {
        processor.mainInput = audio->Value(AudioIoctl::MainSource);
        processor.mute = audio->Silenced();
        processor.callAudio = audio->Value(AudioIoctl::CallAudio) == 1;
        processor.cameraAudio = audio->Value(AudioIoctl::CameraAudio) == 1;
    }
    return processor;
}

void CSourceSound::Tick()
{
    // See runs without the lock; only the state it reports is compared under the lock.
    const Seen seen = See();
    const std::uint64_t now = platform::NowMs();
    bool restart = false;
    std::vector<std::int16_t> samples;
    {
        std::lock_guard guard(m_lock);
        if (!seen.heard) {
            if (m_heard) {
                // The queued sound is cleared only when the processor still has this source's
                // input. Another input's sound may already be queued and is left alone.
                restart = seen.onInput;
                m_heard = false;
                m_sound.clear();
                End();
            }
        } else {
            DWORD ms = 0;
            if (!m_heard || m_sound != seen.sound) {
                // Another sound (or the first): heard from now on, not
                // after what was queued before.
                m_heard = true;
                m_sound = seen.sound;
                Begin();
                restart = true;
                m_lastMs = now;
                ms = kLeadMs;
            } else {
                // The inner min gives 0 if the clock reads earlier than m_lastMs. For example, a
                // look 130 ms after the last queues 130 ms, and one after a 2 s stall queues only
                // 500 ms.
                ms = static_cast<DWORD>(std::min<std::uint64_t>(now - std::min(now, m_lastMs), kMaxCatchUpMs));
                m_lastMs = now;
            }
            if (ms > 0) {
                ++m_blocks;
                m_queuedMs += ms;
                samples = Next(static_cast<int>(ms));
            }
        }
        if (!m_stopping)
            m_scheduler.At(&m_owner, now + kBlockMs, [this] { Tick(); });
    }
    if (restart)
        platform::ClearStreamSound();
    if (!samples.empty())
        platform::QueueStreamSound(samples.data(), samples.size());
}

int CSourceSound::Blocks() const
{
    std::lock_guard guard(m_lock);
    return m_blocks;
}

std::uint64_t CSourceSound::QueuedMs() const
{
    std::lock_guard guard(m_lock);
    return m_queuedMs;
}

} // namespace sim
