// The micom's tilt motor: the screen's angle, 0 (closed, upright) to
// kFullOpen (lying back, the card and disc slots free), moved by the
// unit's one-byte commands (MicomIoctl::Tilt, TiltCommand). A move runs at
// kStepMs per degree on the platform clock (the board's scheduler) and ends
// with the end-of-move notice carrying the angle: at its target, at a
// limit, or when a stop comes. The micom keeps the basic angle (where the
// screen stands for viewing), the viewing angle left for a full open, a
// close, a disc angle or the last angle itself (the "last angle": a screen
// standing where it is viewed from stays there), and two stored angles (the
// memo of the main page, the memory of the angle page); with a state file
// they survive a restart.
//
// A part of the micom peer (Micom.h), beside its run-time part, loader and
// tuner. Tests make the motor jam (it stops moving and never reports the
// end).
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace sim {

class CMicomTilt {
public:
    static constexpr int kFullOpen = 90;
    static constexpr int kDiscAngle = 60;
    static constexpr int kDiscAngle2 = static_cast<int>(kTiltDiscAngle2);
    static constexpr int kDefaultBasic = 15;
    static constexpr int kStepMs = 20; // per degree

    struct State {
        int angle = 0;
        int target = 0;         // where the running move goes
        int moving = 0;         // +1 up, -1 down, 0 still
        bool adjusting = false; // the move sets the basic angle
        // The screen stands where it is viewed from: a held move's stop, or
        // the end of a move to a viewing angle (last, basic, memo, memory).
        // A move cut short on its way to an angle, and the full and disc
        // positions, are not.
        bool viewing = true;
        bool toViewing = false; // the running move goes to a viewing angle
        int basic = kDefaultBasic;
        int last = kDefaultBasic;
        int memo = kDefaultBasic;
        int memory = kDefaultBasic;
        bool jammed = false;
    };

    // Angles only in memory, or kept in the state file.
    explicit CMicomTilt(std::string stateFile = {});
    ~CMicomTilt();
    CMicomTilt(const CMicomTilt&) = delete;
    CMicomTilt& operator=(const CMicomTilt&) = delete;

    // moveEnd(angle) runs when a move ends (on the scheduler's thread or
    // the caller's).
    void SetMoveEndSignal(std::function<void(int angle)> moveEnd);

    // One command byte; FALSE (ERROR_INVALID_PARAMETER) for an unknown one.
    BOOL Command(BYTE command);
    // The motor stops where it is and reports nothing while jammed.
    void SetJammed(bool jammed);
    State Current() const;
    // "angle 15 still, basic 15, last 15, memo 15, memory 15".
    std::string Describe() const;

private:
    void MoveTo(int target, bool viewing);     // m_lock held
    void MoveFree(int direction, bool adjust); // m_lock held
    void Halt();                               // m_lock held: stops and reports
    void Schedule();                           // m_lock held
    void Step(std::uint64_t move);
    void LoadState();
    void SaveState() const; // m_lock held

    mutable std::mutex m_lock;
    std::string m_stateFile;
    State m_state;
    std::function<void(int)> m_moveEnd;
    std::uint64_t m_move = 0; // counts the moves begun and ended: a step of an older one does nothing
};

} // namespace sim
