/*
 * Answers engine calls from the test's Script and records what it was asked. The position is a
 * base position plus the platform clock's elapsed milliseconds times the rate while running,
 * capped at the scripted duration. Every change of state or rate first folds the elapsed time into
 * the base, so a new rate counts only from then on. Events go through the event queue without
 * taking m_lock.
 */
#include "platform/media/FakeMediaEngine.h"

#include "platform/base/Clock.h"

#include <algorithm>

namespace platform::media {

FakeMediaEngine::FakeMediaEngine(Script script) : m_script(std::move(script)) {}

OpenResult FakeMediaEngine::Open(const std::string& path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_path = path;
    return m_script.open;
}

// Example: a base of 2000000 µs, 500 ms since m_baseMs and rate 2 give 2000000 + 500 * 1000 * 2 =
// 3000000 µs, cut to 2500000 when that is durationUs; a negative duration means no cap.
std::int64_t FakeMediaEngine::ClockUs() const
{
    std::int64_t pos = m_basePosUs;
    if (m_state == EngineState::Running)
        pos += static_cast<std::int64_t>(static_cast<double>(NowMs() - m_baseMs) * 1000 * m_rate);
    if (m_script.info.durationUs >= 0)
        pos = std::min(pos, m_script.info.durationUs);
    return pos;
}

// Must run before m_state or m_rate changes, because it reads the clock under the old ones;
// otherwise elapsed time would be lost or counted at the wrong rate.
void FakeMediaEngine::Rebase()
{
    m_basePosUs = ClockUs();
    m_baseMs = NowMs();
}

bool FakeMediaEngine::Run()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Counted before the scripted failure is checked, so a failed run is still counted.
    ++m_runCount;
    if (m_script.runFails)
        return false;
    Rebase();
    m_state = EngineState::Running;
    return true;
}

bool FakeMediaEngine::Pause()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_script.pauseFails)
        return false;
    Rebase();
    m_state = EngineState::Paused;
    return true;
}

void FakeMediaEngine::Stop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    Rebase();
    m_state = EngineState::Stopped;
}

EngineState FakeMediaEngine::State() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

std::int64_t FakeMediaEngine::PositionUs() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return ClockUs();
}

// The mode is ignored. The target is capped at a known duration and floored at 0, and the running
// or paused state stays as it was.
bool FakeMediaEngine::Seek(std::int64_t targetUs, SeekMode)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_script.seekFails)
        return false;
    if (m_script.info.durationUs >= 0)
        targetUs = std::min(targetUs, m_script.info.durationUs);
    m_basePosUs = std::max<std::int64_t>(targetUs, 0);
    m_baseMs = NowMs();
    return true;
}

bool FakeMediaEngine::SetRate(double rate)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Written as a negated comparison, so NaN is refused along with zero and negative rates.
    if (!(rate > 0))
        return false;
    Rebase();
    m_rate = rate;
    return true;
}

double FakeMediaEngine::Rate() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rate;
}

void FakeMediaEngine::SetVolume(long volume)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_volume = std::clamp(volume, kMediaVolumeSilent, 0L);
}

long FakeMediaEngine::Volume() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_volume;
}

void FakeMediaEngine::SetVideoArea(int plane, const RECT& area)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_plane = plane;
    m_area = area;
    ++m_areaCount;
    if (m_script.placements)
        ++*m_script.placements;
}

// These event calls go straight to the queue and do not take m_lock.
bool FakeMediaEngine::TakeEvent(MediaEvent& event)
{
    return m_eventQueue.Take(event);
}

void FakeMediaEngine::SetEventNotify(std::function<void()> notify)
{
    m_eventQueue.SetNotify(std::move(notify));
}

void FakeMediaEngine::MuteEvents()
{
    m_eventQueue.Mute();
}

bool FakeMediaEngine::CaptureFrame(CapturedFrame& frame)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_script.frame.yuv.empty())
        return false;
    frame = m_script.frame;
    return true;
}

void FakeMediaEngine::Raise(const MediaEvent& event)
{
    m_eventQueue.Post(event);
}

std::string FakeMediaEngine::OpenedPath() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_path;
}

RECT FakeMediaEngine::VideoArea() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_area;
}

int FakeMediaEngine::VideoAreaCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_areaCount;
}

int FakeMediaEngine::RunCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_runCount;
}

int FakeMediaEngine::VideoPlane() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_plane;
}

bool FakeMediaEngine::EventsMuted() const
{
    return m_eventQueue.Muted();
}

} // namespace platform::media
