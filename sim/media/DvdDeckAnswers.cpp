/*
 * Passes each frame the deck sends through the fault plan and hands it to the driver one read at a
 * time. Send can drop a frame, garble its LEN or SUM byte, or hold it back; otherwise it queues
 * the frame and signals the named event. Held frames wait in a multimap by due time. One scheduler
 * task, owned by m_heldWork, fires at the earliest due time, moves every due frame into the queue
 * and rearms for the next.
 */
#include "sim/media/DvdDeckAnswers.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"
#include "platform/os/Sync.h"
#include "sim/kit/Scheduler.h"

#include <algorithm>

namespace sim {

CDvdDeckAnswers::CDvdDeckAnswers(CFaultPlan& faults) : m_faults(faults)
{
    m_event = CreateEventW(nullptr, FALSE, FALSE, kDvdSendEventName);
}

CDvdDeckAnswers::~CDvdDeckAnswers()
{
    CBoardScheduler::Shared().Cancel(&m_heldWork);
    if (m_event)
        CloseHandle(m_event);
}

void CDvdDeckAnswers::Send(std::vector<BYTE> frame, BYTE command)
{
    // A Frame rule keyed by this command's AnswerKey drops only this command's answers; when it
    // does, the stage rule below is never asked.
    if (const auto drop = m_faults.Next(FaultWhen::Frame, AnswerKey(command)); drop && drop->what == FaultWhat::Silence)
        return;
    const std::optional<FaultRule> fault = m_faults.Next(FaultWhen::Stage, kAnswerStage);
    if (fault && fault->what == FaultWhat::Silence)
        return;
    if (fault && fault->what == FaultWhat::Garble) {
        // Byte 1 is treated as LEN and the last byte as SUM; raising either by one makes the frame
        // fail its check.
        if (fault->detail == kGarbleLen)
            ++frame[1];
        else
            ++frame.back();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (fault && fault->what == FaultWhat::Delay) {
        // Held until now plus detail milliseconds; frames due at the same moment are all kept,
        // since the map is a multimap.
        m_held.emplace(platform::NowMs() + fault->detail, std::move(frame));
        ScheduleHeld();
        return;
    }
    Queue(std::move(frame));
}

BOOL CDvdDeckAnswers::Read(BYTE* buffer, DWORD size, DWORD* read)
{
    if (read)
        *read = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_queue.empty())
        return TRUE;
    const std::vector<BYTE>& frame = m_queue.front();
    // A frame is never split: a short buffer fails and leaves the frame at the head of the queue.
    if (!buffer || size < frame.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(frame.begin(), frame.end(), buffer);
    if (read)
        *read = static_cast<DWORD>(frame.size());
    m_queue.pop_front();
    // The event folded the signals of the frames still waiting into one.
    if (!m_queue.empty() && m_event)
        SetEvent(m_event);
    return TRUE;
}

void CDvdDeckAnswers::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.clear();
    m_held.clear();
}

std::size_t CDvdDeckAnswers::Waiting() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.size();
}

void CDvdDeckAnswers::Queue(std::vector<BYTE> frame)
{
    // Once kQueueLimit frames wait, the new one is lost and the older ones stay.
    if (m_queue.size() >= kQueueLimit)
        return;
    m_queue.push_back(std::move(frame));
    if (m_event)
        SetEvent(m_event);
}

void CDvdDeckAnswers::ScheduleHeld()
{
    if (m_held.empty())
        return;
    CBoardScheduler::Shared().At(&m_heldWork, m_held.begin()->first, [this] { ReleaseHeld(); });
}

void CDvdDeckAnswers::ReleaseHeld()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const std::uint64_t now = platform::NowMs();
    while (!m_held.empty() && m_held.begin()->first <= now) {
        Queue(std::move(m_held.begin()->second));
        m_held.erase(m_held.begin());
    }
    ScheduleHeld();
}

} // namespace sim
