// A media engine without media, for the tests of what stands on the engine:
// what it opens, answers and reports is set by the test, its clock is the
// platform clock (a manual clock moves it), and it records what it was asked.
#pragma once

#include "platform/media/MediaEngine.h"
#include "platform/media/MediaEventQueue.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace platform::media {

class FakeMediaEngine final : public MediaEngine {
public:
    // What the engine answers; set before use.
    struct Script {
        OpenResult open = OpenResult::Ok;
        MediaInfo info;
        bool runFails = false;
        bool pauseFails = false;
        bool seekFails = false;
        CapturedFrame frame; // what a capture answers (none when empty)
        // Counted up at each placement too when set: the placements of
        // every engine made from the script, read while engines come and go.
        std::atomic<int>* placements = nullptr;
    };

    explicit FakeMediaEngine(Script script);

    OpenResult Open(const std::string& path) override;
    const MediaInfo& Info() const override { return m_script.info; }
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
    // The fake shows no frames.
    PlaybackStats Stats() const override { return {}; }

    // Queues an event as the engine would, and notifies.
    void Raise(const MediaEvent& event);
    std::string OpenedPath() const;
    RECT VideoArea() const;
    // How often the video was placed (SetVideoArea) and how often it was
    // asked to run, since the engine was made.
    int VideoAreaCount() const;
    int RunCount() const;
    int VideoPlane() const;
    bool EventsMuted() const;

private:
    std::int64_t ClockUs() const; // caller holds m_lock
    void Rebase();                // caller holds m_lock

    Script m_script;
    mutable std::mutex m_lock;
    std::string m_path;
    EngineState m_state = EngineState::Stopped;
    std::int64_t m_basePosUs = 0;
    std::uint64_t m_baseMs = 0;
    double m_rate = 1.0;
    long m_volume = 0;
    int m_plane = 0;
    RECT m_area{};
    int m_areaCount = 0;
    int m_runCount = 0;
    MediaEventQueue m_eventQueue;
};

} // namespace platform::media
