/*
 * Counts elapsed time for a progress report in tick steps. Start arms the first poll, each Poll
 * reports and schedules the next, Stop parks the ticker at 0 by making its tick INFINITE, and
 * Close reports the full duration and unschedules it.
 */
#include "updater/ProgressTicker.h"

#include "platform/base/Clock.h"

CProgressTicker::CProgressTicker(UpdateProgress update) : m_update(std::move(update)) {}

CProgressTicker::~CProgressTicker()
{
    m_running = false;
    Unschedule();
}

void CProgressTicker::ScheduleAfter(std::uint64_t nowMs, DWORD ms)
{
    // An INFINITE tick keeps the part scheduled but never due, so no report comes while stopped.
    if (m_tick == INFINITE)
        Schedule(updater::kNeverDue);
    else
        Schedule(nowMs + ms);
}

BOOL CProgressTicker::Start(DWORD durationMs, DWORD tickMs)
{
    m_duration = durationMs;
    m_tick = tickMs;
    m_elapsed = 0;
    const std::uint64_t now = platform::NowMs();
    if (m_running) {
        if (m_update)
            m_update(m_duration, 0);
        ScheduleAfter(now, m_tick);
        return TRUE;
    }
    m_running = true;
    ScheduleAfter(now, kFirstDelayMs + m_tick);
    return TRUE;
}

void CProgressTicker::Stop()
{
    m_tick = INFINITE;
    if (!m_running)
        return;
    m_elapsed = 0;
    if (m_update)
        m_update(m_duration, 0);
    Schedule(updater::kNeverDue);
}

void CProgressTicker::Close()
{
    if (!m_running)
        return;
    m_tick = INFINITE;
    m_running = false;
    Unschedule();
    if (m_update)
        m_update(m_duration, m_duration);
}

void CProgressTicker::Poll(std::uint64_t nowMs)
{
    if (!m_running || m_tick == INFINITE)
        return;
    if (m_update)
        m_update(m_duration, m_elapsed);
    m_elapsed += m_tick;
    ScheduleAfter(nowMs, m_tick);
}
