// The progress ticker: moves the progress bar along over the time a
// blocking update step is expected to take. Every tick it reports
// (duration, elapsed); a restart reports (duration, 0) and counts again; the
// close reports (duration, duration). It is a timed part (TimedPart.h): it
// reports on the window thread that started it, from that thread's timer
// while it waits for messages and from the update step's waits while a step
// blocks it. Every call on that thread.
#pragma once

#include "platform/base/Types.h"
#include "updater/TimedPart.h"

#include <functional>

class CProgressTicker : public updater::CTimedPart {
public:
    using UpdateProgress = std::function<void(DWORD duration, DWORD elapsed)>;

    static constexpr DWORD kDefaultDurationMs = 70000;
    static constexpr DWORD kDefaultTickMs = 500;
    static constexpr DWORD kFirstDelayMs = 500;

    explicit CProgressTicker(UpdateProgress update);
    // Ends without a report.
    ~CProgressTicker() override;

    // Stores the duration and tick; restarts a running ticker from 0 (a
    // report of 0 at once, the next a tick later), else starts it (its
    // first report kFirstDelayMs and a tick after the start).
    BOOL Start(DWORD durationMs = kDefaultDurationMs, DWORD tickMs = kDefaultTickMs);
    // The bar goes to 0 and stays there until the next Start or Close.
    void Stop();
    // The bar goes to 100 % and the ticker ends.
    void Close();
    bool IsRunning() const { return m_running; }

private:
    void Poll(std::uint64_t nowMs) override;
    void ScheduleAfter(std::uint64_t nowMs, DWORD ms);

    UpdateProgress m_update;
    bool m_running = false;
    DWORD m_duration = kDefaultDurationMs;
    DWORD m_tick = kDefaultTickMs;
    DWORD m_elapsed = 0;
};
