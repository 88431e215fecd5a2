#include "updater/TimedPart.h"

#include "platform/base/Clock.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <vector>

namespace updater {

// The parts of one thread, and the thread timer that polls them while the
// thread waits for messages.
struct TimedParts {
    std::vector<CTimedPart*> parts;
    UINT_PTR timer = 0;

    ~TimedParts()
    {
        for (CTimedPart* part : parts)
            part->m_parts = nullptr;
    }

    static void OnTimer(HWND, UINT, UINT_PTR, DWORD) { KeepAlive(); }

    std::uint64_t NextDue() const
    {
        std::uint64_t due = kNeverDue;
        for (const CTimedPart* part : parts)
            due = std::min(due, part->m_due);
        return due;
    }

    // The timer fires when the next part is due (none: it is killed).
    void Arm()
    {
        const std::uint64_t due = NextDue();
        if (due == kNeverDue) {
            if (timer != 0)
                KillTimer(nullptr, timer);
            timer = 0;
            return;
        }
        const std::uint64_t now = platform::NowMs();
        const UINT delay = due <= now ? 1 : static_cast<UINT>(std::min<std::uint64_t>(due - now, 0x7FFFFFFF));
        timer = SetTimer(nullptr, timer, delay, OnTimer);
    }

    // Polls the parts that are due, then arms the timer for the next.
    void PollDue()
    {
        const std::uint64_t now = platform::NowMs();
        // A part may leave, or another join, while one is polled.
        const std::vector<CTimedPart*> snapshot = parts;
        for (CTimedPart* part : snapshot) {
            if (std::find(parts.begin(), parts.end(), part) == parts.end() || part->m_due > now)
                continue;
            part->m_due = kNeverDue;
            part->Poll(now);
        }
        Arm();
    }

    void Leave(CTimedPart* part)
    {
        parts.erase(std::remove(parts.begin(), parts.end(), part), parts.end());
        part->m_parts = nullptr;
        Arm();
    }
};

namespace {

TimedParts& ThreadParts()
{
    thread_local TimedParts parts;
    return parts;
}

} // namespace

CTimedPart::~CTimedPart()
{
    if (m_parts)
        m_parts->Leave(this);
}

void CTimedPart::Schedule(std::uint64_t dueMs)
{
    if (!m_parts) {
        m_parts = &ThreadParts();
        m_parts->parts.push_back(this);
    }
    m_due = dueMs;
    m_parts->Arm();
}

void CTimedPart::Unschedule()
{
    m_due = kNeverDue;
    if (m_parts)
        m_parts->Leave(this);
}

void KeepAlive()
{
    TimedParts& own = ThreadParts();
    if (!own.parts.empty())
        own.PollDue();
}

void Wait(DWORD ms)
{
    TimedParts& own = ThreadParts();
    if (own.parts.empty()) {
        Sleep(ms);
        return;
    }
    const std::uint64_t end = platform::NowMs() + ms;
    for (;;) {
        KeepAlive();
        const std::uint64_t now = platform::NowMs();
        if (now >= end)
            return;
        const std::uint64_t until = std::min(end, std::max(own.NextDue(), now + 1));
        Sleep(static_cast<DWORD>(until - now));
    }
}

} // namespace updater
