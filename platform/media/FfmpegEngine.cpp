#include "platform/base/Clock.h"
#include "platform/gfx/Screen.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/MediaEventQueue.h"
#include "platform/ui/Sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::media {

namespace {

// Sound is decoded at most this far ahead of the clock.
constexpr std::int64_t kAudioLeadUs = 200000;
constexpr double kAssumedFrameRate = 30; // for telling late frames of a stream without a rate
constexpr double kMinRate = 0.1;
constexpr double kMaxRate = 16.0;
// A frame's deadline is never further ahead than this (a year).
constexpr double kLongestWaitMs = 365.0 * 24 * 3600 * 1000;
// The longest a caller (the user-interface thread) waits for the engine's
// thread to end a decode: one frame of the screen.
constexpr std::chrono::milliseconds kCallerWait(1000 / 30);

// The decoder's lock as a caller takes it: within kCallerWait, or not.
// ThreadSanitizer's runtime (GCC's) does not follow the timed wait of
// std::timed_mutex (pthread_mutex_clocklock) and then takes the unlock for
// one of a lock not held; its build tries the lock every millisecond.
std::unique_lock<std::timed_mutex> LockWithinCallerWait(std::timed_mutex& mutex)
{
#if defined(__SANITIZE_THREAD__)
    std::unique_lock<std::timed_mutex> lock(mutex, std::defer_lock);
    const auto end = std::chrono::steady_clock::now() + kCallerWait;
    while (!lock.try_lock() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return lock;
#else
    return std::unique_lock<std::timed_mutex>(mutex, kCallerWait);
#endif
}

class FfmpegEngine final : public MediaEngine {
public:
    explicit FfmpegEngine(EngineSound sound) : m_sound(sound) {}
    ~FfmpegEngine() override;

    OpenResult Open(const std::string& path) override;
    const MediaInfo& Info() const override { return m_info; }
    bool Run() override;
    bool Pause() override;
    void Stop() override;
    EngineState State() const override;
    std::int64_t PositionUs() const override;
    bool Seek(std::int64_t targetUs, SeekMode mode) override;
    bool SetRate(double rate) override;
    double Rate() const override;
    void SetVolume(long volume) override;
    long Volume() const override;
    void SetVideoArea(int plane, const RECT& area) override;
    bool TakeEvent(MediaEvent& event) override;
    void SetEventNotify(std::function<void()> notify) override;
    void MuteEvents() override;
    bool CaptureFrame(CapturedFrame& frame) override;
    PlaybackStats Stats() const override;

private:
    // Caller holds m_lock.
    std::int64_t ClockUs() const;
    void Rebase(std::int64_t positionUs);
    void Post(long code);
    void Worker();
    // Waits (lock held) until the clock reaches ptsUs; false when a seek, a
    // stop or the end of the engine came first.
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::int64_t ptsUs, std::uint64_t generation);
    void Present();
    // Shows the frame again where a placing came while the decoder was busy,
    // then lets the decoder go.
    void EndDecoding(std::unique_lock<std::timed_mutex>& decoding);
    void PlaySound();
    // Counts a frame shown in time with the clock (caller holds m_lock).
    void CountShown(std::int64_t ptsUs);
    bool Ready() const { return m_open; }

    MediaDecoder m_decoder; // used by the worker, and by a capture under m_decodeLock
    std::timed_mutex m_decodeLock;
    MediaInfo m_info;
    bool m_open = false;

    mutable std::mutex m_lock;
    std::condition_variable_any m_wake;
    EngineState m_state = EngineState::Stopped;
    std::int64_t m_basePosUs = 0; // the clock read m_basePosUs at m_baseMs
    std::uint64_t m_baseMs = 0;
    std::uint64_t m_rebases = 0; // moves on with every change of the clock's base
    double m_rate = 1.0;
    long m_volume = 0;
    const EngineSound m_sound;
    // The picture's place, and its frames put on the screen, under
    // m_placeLock (apart from m_lock, so that the engine's other callers
    // never wait for a frame's copy).
    std::mutex m_placeLock;
    int m_plane = 0;
    RECT m_area{};
    bool m_placePending = false; // the area changed while the decoder was busy
    bool m_seekPending = false;
    SeekMode m_seekMode = SeekMode::KeyFrame;
    std::uint64_t m_generation = 0; // moves on with every seek and stop
    bool m_ended = false;
    bool m_quit = false;
    MediaEventQueue m_eventQueue;
    std::vector<std::uint16_t> m_pixels;
    PlaybackStats m_stats; // under m_lock
    std::thread m_thread;
};

FfmpegEngine::~FfmpegEngine()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_area.right > m_area.left)
        Screen::Get().RemoveVideoPlane(m_plane);
}

OpenResult FfmpegEngine::Open(const std::string& path)
{
    if (m_open)
        return OpenResult::Unsupported;
    OpenResult r = m_decoder.Open(path);
    if (r != OpenResult::Ok)
        return r;
    m_info = m_decoder.Info();
    m_open = true;
    m_seekPending = true; // the first frame is shown before playing starts
    m_thread = std::thread([this] { Worker(); });
    return r;
}

std::int64_t FfmpegEngine::ClockUs() const
{
    // The clock is not held at the declared duration: a file whose streams
    // run past what its header declares plays on to their real end.
    std::int64_t pos = m_basePosUs;
    if (m_state == EngineState::Running && !m_ended)
        pos += static_cast<std::int64_t>(static_cast<double>(NowMs() - m_baseMs) * 1000 * m_rate);
    return pos;
}

void FfmpegEngine::Rebase(std::int64_t positionUs)
{
    m_basePosUs = positionUs;
    m_baseMs = NowMs();
    ++m_rebases;
}

void FfmpegEngine::Post(long code)
{
    m_eventQueue.Post(MediaEvent{code, 0, 0});
}

bool FfmpegEngine::Run()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Ready())
        return false;
    if (m_state != EngineState::Running) {
        Rebase(ClockUs());
        m_state = EngineState::Running;
    }
    m_wake.notify_all();
    return true;
}

bool FfmpegEngine::Pause()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Ready())
        return false;
    Rebase(ClockUs());
    m_state = EngineState::Paused;
    m_wake.notify_all();
    return true;
}

void FfmpegEngine::Stop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Ready())
        return;
    Rebase(ClockUs());
    m_state = EngineState::Stopped;
    ++m_generation;
    m_wake.notify_all();
    ClearStreamSound();
}

EngineState FfmpegEngine::State() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

std::int64_t FfmpegEngine::PositionUs() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return ClockUs();
}

bool FfmpegEngine::Seek(std::int64_t targetUs, SeekMode mode)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Ready())
        return false;
    if (m_info.durationUs >= 0)
        targetUs = std::min(targetUs, m_info.durationUs);
    Rebase(std::max<std::int64_t>(targetUs, 0));
    m_seekPending = true;
    m_seekMode = mode;
    m_ended = false;
    ++m_generation;
    m_wake.notify_all();
    ClearStreamSound();
    return true;
}

bool FfmpegEngine::SetRate(double rate)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Ready() || !(rate >= kMinRate && rate <= kMaxRate))
        return false;
    Rebase(ClockUs());
    m_rate = rate;
    m_wake.notify_all();
    return true;
}

double FfmpegEngine::Rate() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rate;
}

void FfmpegEngine::SetVolume(long volume)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_volume = std::clamp(volume, kMediaVolumeSilent, 0L);
}

long FfmpegEngine::Volume() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_volume;
}

void FfmpegEngine::SetVideoArea(int plane, const RECT& area)
{
    {
        std::lock_guard<std::mutex> place(m_placeLock);
        if (m_area.right > m_area.left && (plane != m_plane || area.right <= area.left))
            Screen::Get().RemoveVideoPlane(m_plane);
        m_plane = plane;
        m_area = area;
    }
    // The frame shown is placed again at once, paused or not; when the
    // engine's thread is in a long decode, it places it as the decode ends.
    std::unique_lock<std::timed_mutex> decoding = LockWithinCallerWait(m_decodeLock);
    if (decoding.owns_lock()) {
        Present();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_placePending = true;
    }
    // The decode may have ended before the mark was set.
    if (decoding.try_lock())
        Present();
}

bool FfmpegEngine::TakeEvent(MediaEvent& event)
{
    return m_eventQueue.Take(event);
}

void FfmpegEngine::SetEventNotify(std::function<void()> notify)
{
    m_eventQueue.SetNotify(std::move(notify));
}

void FfmpegEngine::MuteEvents()
{
    m_eventQueue.Mute();
}

bool FfmpegEngine::CaptureFrame(CapturedFrame& frame)
{
    // A decode that takes longer than a frame is not waited for.
    std::unique_lock<std::timed_mutex> decoding = LockWithinCallerWait(m_decodeLock);
    if (!decoding.owns_lock() || !m_info.hasVideo || !m_decoder.VideoYuv420(frame.yuv))
        return false;
    frame.width = m_info.width;
    frame.height = m_info.height;
    return true;
}

// Caller holds m_decodeLock.
void FfmpegEngine::Present()
{
    RECT area;
    int plane;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_placePending = false;
    }
    {
        std::lock_guard<std::mutex> place(m_placeLock);
        area = m_area;
        plane = m_plane;
    }
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0 || !m_info.hasVideo)
        return;
    m_pixels.resize(static_cast<std::size_t>(w) * h);
    if (!m_decoder.ScaleVideo(w, h, m_pixels.data(), w))
        return;
    // A hide or a move made while the frame was scaled wins: the frame is
    // placed only where the picture still is (a move places it again by
    // itself), else a hidden picture would come back and stay.
    std::lock_guard<std::mutex> place(m_placeLock);
    if (m_plane == plane && m_area.left == area.left && m_area.top == area.top && m_area.right == area.right
        && m_area.bottom == area.bottom)
        Screen::Get().SetVideoPlane(plane, area, m_pixels.data(), w);
}

void FfmpegEngine::EndDecoding(std::unique_lock<std::timed_mutex>& decoding)
{
    bool place;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        place = m_placePending;
    }
    if (place)
        Present();
    decoding.unlock();
}

PlaybackStats FfmpegEngine::Stats() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_stats;
}

void FfmpegEngine::CountShown(std::int64_t ptsUs)
{
    const double fps = m_info.frameRate > 0 ? m_info.frameRate : kAssumedFrameRate;
    const auto periodUs = static_cast<std::int64_t>(1000000.0 / fps);
    ++m_stats.framesShown;
    if (ClockUs() - ptsUs > periodUs)
        ++m_stats.framesLate;
}

// Caller holds m_decodeLock.
void FfmpegEngine::PlaySound()
{
    std::vector<std::int16_t> samples = m_decoder.AudioSamples();
    const double gain = VolumeGain(Volume());
    // The stream is shared with the board's other sounds, each queued in
    // time as it plays: a silent engine's zeros would only stretch theirs.
    if (gain == 0 && m_sound == EngineSound::Stream)
        return;
    for (std::int16_t& s : samples)
        s = static_cast<std::int16_t>(s * gain);
    if (m_sound == EngineSound::Player)
        QueuePlayerSound(samples.data(), samples.size());
    else
        QueueStreamSound(samples.data(), samples.size());
}

bool FfmpegEngine::WaitFor(std::unique_lock<std::mutex>& lock, std::int64_t ptsUs, std::uint64_t generation)
{
    for (;;) {
        if (m_quit || m_generation != generation)
            return false;
        if (m_state != EngineState::Running) {
            // Not running, there is no deadline: wait for the next change
            // (run, pause, seek, quit), then look again. A wait with the
            // quit and seek test alone would sleep through the run.
            m_wake.wait(lock);
            continue;
        }
        // The deadline is rounded up to the clock's millisecond, and reaching
        // it is the answer: the clock read again could fall a rounding short
        // and this would turn into a spin. Every wait gives the lock up. A
        // damaged time stamp far ahead is waited for, not overflowed.
        const double aheadMs = (static_cast<double>(ptsUs) - static_cast<double>(m_basePosUs)) / 1000.0 / m_rate;
        const std::uint64_t deadline
            = m_baseMs + static_cast<std::uint64_t>(std::ceil(std::clamp(aheadMs, 0.0, kLongestWaitMs)));
        if (NowMs() >= deadline || ClockUs() >= ptsUs)
            return true;
        // A pause, a new rate or a seek moves the clock's base: the deadline
        // is worked out again from the new one.
        const std::uint64_t rebases = m_rebases;
        WaitUntilMs(m_wake, lock, deadline,
                    [&] { return m_quit || m_generation != generation || m_rebases != rebases; });
    }
}

void FfmpegEngine::Worker()
{
    std::unique_lock<std::mutex> lock(m_lock);
    bool showNext = false;    // the next video frame is shown at once (after a seek)
    std::int64_t lastPts = 0; // of the latest frame or sound decoded
    for (;;) {
        m_wake.wait(
            lock, [&] { return m_quit || m_seekPending || showNext || (m_state == EngineState::Running && !m_ended); });
        if (m_quit)
            return;
        const std::uint64_t generation = m_generation;
        const bool seek = m_seekPending;
        const std::int64_t target = m_basePosUs;
        const SeekMode mode = m_seekMode;
        m_seekPending = false;
        lock.unlock();
        std::unique_lock<std::timed_mutex> decoding(m_decodeLock);
        if (seek) {
            m_decoder.Seek(target, mode);
            showNext = true;
            lastPts = target;
        }
        DecodeResult r = m_decoder.Decode();
        EndDecoding(decoding);
        lock.lock();
        if (r == DecodeResult::End || r == DecodeResult::Error) {
            // The end is told when the clock reaches the last frame or sound.
            showNext = false;
            if (!WaitFor(lock, lastPts, generation))
                continue;
            m_ended = true;
            // At the end the clock reads the declared duration, or the real
            // end of the streams where they ran past it.
            Rebase(m_info.durationUs >= 0 ? std::max(m_info.durationUs, lastPts) : ClockUs());
            lock.unlock();
            Post(r == DecodeResult::End ? kMediaEventComplete : kMediaEventErrorAbort);
            lock.lock();
            continue;
        }
        // Sound goes to the output as it comes (the output keeps it in time);
        // only a file without video is paced by its sound.
        std::int64_t pts = r == DecodeResult::Video ? m_decoder.VideoPtsUs() : m_decoder.AudioPtsUs() - kAudioLeadUs;
        lastPts = std::max(lastPts, r == DecodeResult::Video ? pts : m_decoder.AudioPtsUs());
        const bool paced = r == DecodeResult::Video || !m_info.hasVideo;
        if (!m_info.hasVideo)
            showNext = false;
        if (showNext && r == DecodeResult::Video) {
            showNext = false;
        } else if (showNext && m_state != EngineState::Running) {
            continue; // sound before the first frame after a seek is dropped while paused
        } else if (paced && !WaitFor(lock, pts, generation)) {
            continue;
        } else if (r == DecodeResult::Video) {
            CountShown(pts);
        }
        lock.unlock();
        decoding.lock();
        if (r == DecodeResult::Video)
            Present();
        else
            PlaySound();
        EndDecoding(decoding);
        lock.lock();
    }
}

} // namespace

double VolumeGain(long volume)
{
    if (volume <= kMediaVolumeSilent)
        return 0;
    return std::pow(10.0, std::min(volume, 0L) / 2000.0);
}

std::unique_ptr<MediaEngine> CreateFfmpegEngine(EngineSound sound)
{
    return std::make_unique<FfmpegEngine>(sound);
}

} // namespace platform::media
