// What keeps the updater's screen moving, on the window thread alone. The
// busy animation and the progress ticker are timed parts: each draws on the
// thread that started it, at times of the clock. While that thread waits for
// messages a thread timer of its own brings each part to its next frame;
// while an update step blocks the thread, the step's waits (Wait) and long
// copies (KeepAlive) give the parts their turns. Nothing draws into the
// window from another thread, so the window thread's own painting never
// meets a part's drawing.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

namespace updater {

inline constexpr std::uint64_t kNeverDue = UINT64_MAX;

class CTimedPart {
public:
    CTimedPart() = default;
    // Leaves its thread's parts.
    virtual ~CTimedPart();
    CTimedPart(const CTimedPart&) = delete;
    CTimedPart& operator=(const CTimedPart&) = delete;

protected:
    // Joins the calling thread's parts (a part stays on the thread that
    // first scheduled it) and asks for a Poll once the clock reaches dueMs
    // (platform::NowMs; kNeverDue: none).
    void Schedule(std::uint64_t dueMs);
    // No Poll is due; the part leaves its thread's parts.
    void Unschedule();
    // Called on the part's thread once the clock has reached the time asked
    // for (the request is then used up): draws, and schedules the next.
    virtual void Poll(std::uint64_t nowMs) = 0;

private:
    friend struct TimedParts;
    std::uint64_t m_due = kNeverDue;
    struct TimedParts* m_parts = nullptr; // the thread's parts it has joined
};

// Polls the calling thread's parts that are due.
void KeepAlive();
// Sleeps ms by the clock, polling the calling thread's parts whenever one is
// due meanwhile; on a thread without parts a plain Sleep.
void Wait(DWORD ms);

} // namespace updater
