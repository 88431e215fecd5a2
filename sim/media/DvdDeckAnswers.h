// The DVD deck's answers (DvdDeck.h): each frame the deck sends waits in a
// queue, one frame per ReadFile (an empty queue reads 0 bytes; more than
// kQueueLimit waiting are lost, as a driver's buffer overruns). Each frame
// queued sets the event "DVD_SEND_TO_CPU_EVENT", and so does a read that
// leaves frames behind: the event resets itself, so close signals fold into
// one. The deck's fault plan acts on them (rules at the stage kAnswerStage):
// none at all (Silence), a wrong SUM or LEN (Garble with kGarbleSum or
// kGarbleLen), held back (Delay, milliseconds, on the board's scheduler);
// the answers of one command left out (a Silence rule keyed by AnswerKey of
// the command, a Frame rule).
#pragma once

#include "platform/base/Types.h"
#include "sim/kit/FaultPlan.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace sim {

class CDvdDeckAnswers {
public:
    static constexpr DWORD kAnswerStage = 3; // each answer
    static constexpr DWORD kGarbleSum = 1;
    static constexpr DWORD kGarbleLen = 2;
    static constexpr std::size_t kQueueLimit = 64;

    // The fault plan's key of the deck's answers of a command.
    static constexpr DWORD AnswerKey(BYTE command) { return 0x100u | command; }

    explicit CDvdDeckAnswers(CFaultPlan& faults);
    ~CDvdDeckAnswers();
    CDvdDeckAnswers(const CDvdDeckAnswers&) = delete;
    CDvdDeckAnswers& operator=(const CDvdDeckAnswers&) = delete;

    // The deck's frame, an answer of the command, through the fault plan.
    void Send(std::vector<BYTE> frame, BYTE command);
    // The driver's read of the next frame.
    BOOL Read(BYTE* buffer, DWORD size, DWORD* read);
    // Drops every answer, waiting or held back.
    void Clear();
    std::size_t Waiting() const;

private:
    void Queue(std::vector<BYTE> frame); // lock held
    void ScheduleHeld();                 // lock held
    void ReleaseHeld();

    CFaultPlan& m_faults;
    HANDLE m_event = nullptr;
    mutable std::mutex m_lock;
    std::deque<std::vector<BYTE>> m_queue;
    std::multimap<std::uint64_t, std::vector<BYTE>> m_held; // answers held back, by when they come
    char m_heldWork = 0;                                    // the owner of the release on the board's scheduler
};

} // namespace sim
