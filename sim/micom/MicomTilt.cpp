/*
 * Simulates the screen's tilt motor. Command, under m_lock, picks a target and starts a move, and
 * Schedule queues Step on the shared board scheduler kStepMs ahead. Each Step moves the angle one
 * degree and requeues itself until the target is reached. Then Halt settles the viewing flag and
 * basic angle, saves the angles and calls the move-end signal. Every start, stop and jam change
 * bumps m_move, and a step carrying an older value does nothing, so only the latest move advances.
 */
#include "sim/micom/MicomTilt.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/io/HostFile.h"
#include "sim/kit/BoardFile.h"
#include "sim/kit/Scheduler.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

// The kept angles: basic, last, memo, memory, the angle; one byte each.
constexpr std::size_t kMicomTiltStateSize = 5;

} // namespace

CMicomTilt::CMicomTilt(std::string stateFile) : m_stateFile(std::move(stateFile))
{
    LoadState();
}

CMicomTilt::~CMicomTilt()
{
    // Each queued step captures this, so the steps queued for this object are cancelled before it
    // goes.
    CBoardScheduler::Shared().Cancel(this);
}

void CMicomTilt::SetMoveEndSignal(std::function<void(int)> moveEnd)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_moveEnd = std::move(moveEnd);
}

BOOL CMicomTilt::Command(BYTE command)
{
    std::unique_lock<std::mutex> lock(m_lock);
    State& s = m_state;
    switch (static_cast<TiltCommand>(command)) {
    case TiltCommand::Stop:
        // A Stop on a still screen posts no end-of-move notice.
        if (s.moving != 0)
            Halt();
        return TRUE;
    case TiltCommand::MoveUp:
    case TiltCommand::MoveDown:
        MoveFree(static_cast<TiltCommand>(command) == TiltCommand::MoveUp ? 1 : -1, false);
        return TRUE;
    case TiltCommand::AdjustUp:
    case TiltCommand::AdjustDown:
        MoveFree(static_cast<TiltCommand>(command) == TiltCommand::AdjustUp ? 1 : -1, true);
        return TRUE;
    case TiltCommand::FullOpen:
    case TiltCommand::FullClose:
    case TiltCommand::DVDAngle:
    case TiltCommand::DVDAngle2:
    case TiltCommand::LastAngle: {
        // The viewing angle is kept once, when the screen leaves it (for
        // the last angle: it stays where it is viewed from). A screen
        // stopped on its way to an angle keeps the last angle it had.
        const bool viewing = s.moving == 0 && s.viewing && s.angle != kFullOpen && s.angle != 0 && s.angle != kDiscAngle
            && s.angle != kDiscAngle2;
        // For example, a screen viewed at 30 keeps last = 30 on FullOpen and runs to 90, and a
        // later LastAngle returns it to 30; from 60 or from mid-move nothing is kept.
        if (viewing)
            s.last = s.angle;
        const TiltCommand c = static_cast<TiltCommand>(command);
        MoveTo(c == TiltCommand::FullOpen        ? kFullOpen
                   : c == TiltCommand::FullClose ? 0
                   : c == TiltCommand::DVDAngle  ? kDiscAngle
                   : c == TiltCommand::DVDAngle2 ? kDiscAngle2
                                                 : s.last,
               c == TiltCommand::LastAngle);
        return TRUE;
    }
    case TiltCommand::BasicAngle:
        MoveTo(s.basic, true);
        return TRUE;
    case TiltCommand::RecallMemory:
        MoveTo(s.memory, true);
        return TRUE;
    case TiltCommand::RecallMemo:
        MoveTo(s.memo, true);
        return TRUE;
    // Stores the current angle even mid-move and saves it at once.
    case TiltCommand::StoreMemory:
        s.memory = s.angle;
        SaveState();
        return TRUE;
    case TiltCommand::StoreMemo:
        s.memo = s.angle;
        SaveState();
        return TRUE;
    }
    // Reached by a byte that matches no TiltCommand case.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

void CMicomTilt::MoveTo(int target, bool viewing)
{
    State& s = m_state;
    ++m_move;
    s.adjusting = false;
    s.toViewing = viewing;
    // A stored angle out of range is clamped: 120 runs to 90 and -5 runs to 0.
    s.target = std::clamp(target, 0, kFullOpen);
    s.moving = s.target > s.angle ? 1 : s.target < s.angle ? -1 : 0;
    // A move to where the screen already stands still halts, so the end notice is posted at once.
    if (s.moving == 0) {
        Halt(); // already there: the move ends at once
        return;
    }
    Schedule();
}

void CMicomTilt::MoveFree(int direction, bool adjust)
{
    State& s = m_state;
    ++m_move;
    s.adjusting = adjust;
    // Where a held move stops is where the screen is viewed from.
    s.toViewing = true;
    // A held move aims at the limit in its direction and runs until a Stop or that limit; if it is
    // already at the limit it halts at once.
    s.target = direction > 0 ? kFullOpen : 0;
    s.moving = s.target == s.angle ? 0 : direction;
    if (s.moving == 0) {
        Halt();
        return;
    }
    Schedule();
}

void CMicomTilt::Halt()
{
    State& s = m_state;
    ++m_move; // a step still pending finds itself stale
    const bool held = s.target == kFullOpen || s.target == 0;
    // A Stop at 8 on the way to a basic of 15 leaves viewing false, while a Stop during a held
    // move, whose target is a limit, sets it true.
    s.viewing = s.toViewing && (s.angle == s.target || held);
    s.moving = 0;
    // An adjust move makes its stop angle the new basic.
    if (s.adjusting)
        s.basic = s.angle;
    s.adjusting = false;
    SaveState();
    // A jammed motor saves its angles but posts no end notice.
    if (s.jammed || !m_moveEnd)
        return;
    // The notice is posted, so it may go out with the lock held.
    m_moveEnd(s.angle);
}

void CMicomTilt::Schedule()
{
    // While jammed no step is queued; SetJammed(false) queues the next one.
    if (m_state.jammed)
        return;
    const std::uint64_t move = m_move;
    CBoardScheduler::Shared().At(this, platform::NowMs() + kStepMs, [this, move] { Step(move); });
}

void CMicomTilt::Step(std::uint64_t move)
{
    // Runs on the scheduler's thread, so it takes the same lock the commands hold.
    std::lock_guard<std::mutex> guard(m_lock);
    State& s = m_state;
    if (move != m_move || s.moving == 0 || s.jammed)
        return;
    s.angle += s.moving;
    if (s.angle == s.target)
        Halt();
    else
        Schedule();
}

void CMicomTilt::SetJammed(bool jammed)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_state.jammed = jammed;
    // Bumping m_move drops any step already queued, and unjamming mid-move resumes toward the same
    // target one step later. Jamming leaves moving set, so Describe reports the screen as moving
    // and jammed.
    ++m_move;
    if (!jammed && m_state.moving != 0)
        Schedule();
}

CMicomTilt::State CMicomTilt::Current() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

std::string CMicomTilt::Describe() const
{
    const State s = Current();
    const char* motion = s.moving > 0 ? "moving up" : s.moving < 0 ? "moving down" : "still";
    char text[160];
    std::snprintf(text, sizeof(text), "angle %d %s%s, basic %d, last %d, memo %d, memory %d", s.angle, motion,
                  s.jammed ? " (jammed)" : "", s.basic, s.last, s.memo, s.memory);
    return text;
}

void CMicomTilt::LoadState()
{
    if (m_stateFile.empty())
        return;
    std::string bytes;
    if (!platform::ReadKeptFile(m_stateFile, kMicomTiltStateSize, &bytes, [](std::string_view state) {
            if (state.size() != kMicomTiltStateSize)
                return "not the tilt's angles";
            // Each byte must be an angle the motor can reach, from 0 to kFullOpen.
            for (char c : state)
                if (static_cast<unsigned char>(c) > kFullOpen)
                    return "an angle beyond the motor's travel";
            return static_cast<const char*>(nullptr);
        }))
        return;
    auto at = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
    m_state.basic = at(0);
    m_state.last = at(1);
    m_state.memo = at(2);
    m_state.memory = at(3);
    // A loaded screen stands still at its angle and counts as viewed from there.
    m_state.angle = m_state.target = at(4);
    m_state.viewing = true;
}

void CMicomTilt::SaveState() const
{
    if (m_stateFile.empty())
        return;
    const State& s = m_state;
    // Each value fits a byte because targets are clamped to 0..kFullOpen and every kept angle is
    // copied from the current angle; the order matches LoadState.
    const std::string bytes{static_cast<char>(s.basic), static_cast<char>(s.last), static_cast<char>(s.memo),
                            static_cast<char>(s.memory), static_cast<char>(s.angle)};
    KeepBoardFile(m_stateFile, bytes);
}

} // namespace sim
