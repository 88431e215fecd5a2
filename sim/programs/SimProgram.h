// A program that the unit starts but that is not the unit's own, simulated:
// the platform runs it on a thread of its own when the unit starts its path
// on a card (either slot), and only while its file stands on that card. It
// has one window, takes the unit's WM_COPYDATA commands on that window's
// thread, and reports to the unit's main window "PLAYER" with registered
// messages. A test or the console makes it hang (its thread stops taking
// messages until the fault is cleared), crash (once: it ends at once, its
// window gone, without a word to the unit) or refuse to close: the
// console's words for rules of its fault plan (FaultPlan.h).
//
// The unit may start the program again while an earlier run is still
// ending: each run keeps its own window, work and exit code, so the end of
// one never touches another.
#pragma once

#include "platform/ui/Window.h"
#include "sim/kit/FaultPlan.h"
#include "sim/kit/Install.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

enum class ProgramFault { None, Hang, Crash, RefuseClose };

class CSimProgram {
public:
    // A WM_COPYDATA command the program received.
    struct Command {
        ULONG_PTR data = 0;
        std::vector<std::uint8_t> bytes;
    };

    virtual ~CSimProgram();
    CSimProgram(const CSimProgram&) = delete;
    CSimProgram& operator=(const CSimProgram&) = delete;

    // Registers the program under its path on both card slots; Uninstall
    // removes it (a running instance goes on).
    void Install();
    void Uninstall();
    // Writes the program's file under a card's host folder: the card then
    // holds the program.
    void PutOnCard(const std::string& cardFolder) const;

    void SetFault(ProgramFault fault);
    ProgramFault Fault() const;

    // On the program's thread, the window of that thread's run; elsewhere
    // the window of the newest run that has not begun to end; else null.
    HWND Window() const;
    bool IsRunning() const { return Window() != nullptr; }
    // How many times the program was started.
    int Starts() const;
    // Wait in real time, for tests and the console; true when reached.
    bool WaitUntilRunning(DWORD ms) const;
    bool WaitUntilEnded(DWORD ms) const;
    // Waits until a message is held by a hang (the program took it and does
    // not answer); true when one is.
    bool WaitUntilHolding(DWORD ms) const;
    // The commands received since the start of the last run, in order.
    std::vector<Command> Commands() const;

protected:
    // pathOnCard: the program's path below a card's root; title: its
    // window's title; visible: shown at its start over the whole screen.
    CSimProgram(const WCHAR* pathOnCard, const WCHAR* title, bool visible);

    // Posts a registered message to the unit's main window; false when there
    // is none.
    static bool PostToUnit(const WCHAR* message, WPARAM wParam, LPARAM lParam);
    // Runs work on the thread of the newest run, when it takes messages;
    // false otherwise.
    bool RunOnProgramThread(std::function<void()> work);
    // On the program's thread: ends that thread's run (the window goes and
    // the thread returns exitCode).
    void End(DWORD exitCode);
    // Uninstalls the program and ends every run, waiting for their
    // threads: the destructor of every derived program calls it first, so
    // that no thread reaches a half-destroyed object. Each run is asked
    // once to end and a hang is released, so the wait ends.
    void Stop();

    // On the program's thread: the window exists.
    virtual void OnStart() {}
    // On the program's thread: a command; the answer goes back to the sender.
    virtual LRESULT OnCommand(ULONG_PTR data, const std::vector<std::uint8_t>& bytes) = 0;
    // On the program's thread: WM_CLOSE (when closing is not refused).
    virtual void OnClose() { End(0); }
    virtual void OnPaint(HDC, const RECT&) {}

private:
    struct RunState; // one run, on its own thread
    // What a started program's thread reaches this object through: a thread
    // that gets going after the object began to stop finds it gone (a start
    // can come just before a stop, its thread just after).
    struct Life {
        std::mutex lock;
        CSimProgram* program;
    };

    // On a started program's thread: a run of the program while it lives.
    static DWORD RunIfAlive(const std::shared_ptr<Life>& life);
    // A new run in the list of runs; null once stopping (m_lock taken).
    std::shared_ptr<RunState> BeginRun();
    DWORD Run(const std::shared_ptr<RunState>& run);
    // The newest run that has not begun to end, else null (m_lock held).
    RunState* Current() const;
    // Waits while a hang is asked for; returns false once the program must
    // end (a crash, or this object goes).
    bool PassFaults();
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    const std::u16string m_pathOnCard;
    const std::u16string m_title;
    const std::u16string m_className;
    const bool m_visible;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    CFaultPlan m_faults;                           // the console's fault, as rules of its stages
    std::vector<std::shared_ptr<RunState>> m_runs; // runs not yet ended, oldest first
    int m_starts = 0;                              // runs ever started
    int m_holding = 0;                             // messages held by a hang
    bool m_stopping = false;                       // this object is being destroyed
    std::vector<Command> m_commands;
    std::vector<std::unique_ptr<CInstallation>> m_installations;
    std::shared_ptr<Life> m_life;
};

} // namespace sim
