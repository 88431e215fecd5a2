/*
 * Runs each start of the program on the thread the platform gives it, with one window whose
 * messages reach Handle through the thread-local t_program and t_run. Install registers the card
 * paths with a callback that holds only the shared Life, so RunIfAlive finds the object or
 * nothing; BeginRun adds a RunState, Run makes the window and pumps messages, and End tears down
 * one run. Every message but the destroy pair passes PassFaults first, which holds it while a hang
 * rule stands or ends the run for a crash or a stop. m_lock guards the runs, faults, counters and
 * commands; m_changed wakes every waiter when any of them changes.
 */
#include "sim/programs/SimProgram.h"

#include "platform/base/Text.h"
#include "platform/gfx/Gdi.h"
#include "platform/os/Process.h"
#include "platform/unit/Unit.h"
#include "sim/kit/UnitWindow.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

namespace sim {

namespace {

// The two card slots' roots on the unit.
constexpr const WCHAR* kCardRoots[] = {u"\\Storage Card", u"\\Storage Card2"};

// Wakes the program's thread for work handed to it from elsewhere.
constexpr UINT kWakeMessage = WM_APP + 0x5A;

constexpr DWORD kCrashExitCode = 0xC0000005; // an access violation ends it

// The console's faults as rules of the program's fault plan, at its own
// stages: each message it takes (held while a Delay rule stands: the hang;
// a Silence rule ends it once: the crash) and a close asked for (refused).
constexpr DWORD kMessageStage = 1;
constexpr DWORD kCloseStage = 2;

// One row of the table below: the rule that a console fault adds to the plan, at its stage, with
// its effect and count.
struct SimProgramFaultStage {
    ProgramFault fault;
    DWORD stage;
    FaultWhat what;
    int times;
};

// A fault may add several rules; SetFault adds every row that matches, and Fault reports the first
// row whose rule holds.
constexpr SimProgramFaultStage kSimProgramFaultStages[] = {
    {ProgramFault::Hang, kMessageStage, FaultWhat::Delay, FaultRule::kForever},
    {ProgramFault::Crash, kMessageStage, FaultWhat::Silence, 1},
    {ProgramFault::RefuseClose, kCloseStage, FaultWhat::Refuse, FaultRule::kForever},
};

// The program and the run whose thread this is (one run per thread).
thread_local CSimProgram* t_program = nullptr;
// Set by Run for its own thread only, so the static WindowProc and End can tell which object and
// run a message belongs to.
thread_local void* t_run = nullptr;

// Joins a slot's root and the program's path below it, for example "\\Storage Card" and
// "\\Navi\\App.exe" into "\\Storage Card\\Navi\\App.exe".
std::u16string OnCard(const WCHAR* root, const std::u16string& pathOnCard)
{
    std::u16string path(root);
    path += pathOnCard;
    return path;
}

} // namespace

struct CSimProgram::RunState {
    HWND window = nullptr;
    bool ending = false;
    bool stopAsked = false;
    DWORD exitCode = 0;
    std::vector<std::function<void()>> work; // for the run's thread
};

CSimProgram::CSimProgram(const WCHAR* pathOnCard, const WCHAR* title, bool visible)
    : m_pathOnCard(pathOnCard), m_title(title), m_className(std::u16string(title).append(u"SimWindow")),
      m_visible(visible), m_life(std::make_shared<Life>())
{
    m_life->program = this;
}

CSimProgram::~CSimProgram()
{
    // Base destructor: a derived program has already called Stop, and calling it again finds no
    // runs left.
    Stop();
}

void CSimProgram::Stop()
{
    Uninstall();
    {
        // No run begins after this; those begun are in the list below.
        std::lock_guard<std::mutex> gone(m_life->lock);
        // A start that reaches RunIfAlive after this sees a null program and returns 1 without
        // touching the object.
        m_life->program = nullptr;
    }
    std::unique_lock<std::mutex> lock(m_lock);
    // Stopping makes BeginRun refuse new runs, releases a hang's wait in PassFaults, and makes
    // PassFaults fail for every later message.
    m_stopping = true;
    m_changed.notify_all();
    while (!m_runs.empty()) {
        // Every run with a window is asked once to end; a hung one is
        // released by the stop, and one without a window yet ends on its own.
        for (const std::shared_ptr<RunState>& run : m_runs) {
            if (run->window && !run->stopAsked && !run->ending) {
                run->stopAsked = true;
                run->work.push_back([this] { End(0); });
                PostMessageW(run->window, kWakeMessage, 0, 0);
            }
        }
        // Polls in 50 ms slices, because a run whose window appears after this pass is only asked
        // on the next one; Run's erase and notify end the wait early.
        m_changed.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void CSimProgram::Install()
{
    // A second Install first drops the earlier registrations, so each path is registered once.
    Uninstall();
    for (const WCHAR* root : kCardRoots) {
        const std::u16string path = OnCard(root, m_pathOnCard);
        // One installation per card slot, so the program starts from either card.
        m_installations.push_back(std::make_unique<CInstallation>(
            "program " + platform::ToUtf8(path),
            [&] {
                platform::RegisterProgram(
                    path.c_str(), [life = m_life](const std::u16string&) { return RunIfAlive(life); },
                    platform::ProgramFile::Needed);
            },
            [path] { platform::UnregisterProgram(path.c_str()); }));
    }
}

void CSimProgram::Uninstall()
{
    // Each path is removed when this program is still the one under it.
    m_installations.clear();
}

void CSimProgram::PutOnCard(const std::string& cardFolder) const
{
    // Turns the unit path into a host path: "\\Navi\\App.exe" becomes "Navi/App.exe" once its
    // first character is dropped below.
    std::string relative = platform::ToUtf8(m_pathOnCard);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    std::filesystem::path file = std::filesystem::path(cardFolder) / relative.substr(1);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // A two-byte file is enough for the card to hold the program.
    std::ofstream(file, std::ios::binary) << "MZ";
}

void CSimProgram::SetFault(ProgramFault fault)
{
    std::vector<HWND> windows;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Every call replaces the whole plan: None adds no row and so clears any fault.
        m_faults.Clear();
        for (const SimProgramFaultStage& row : kSimProgramFaultStages) {
            if (row.fault != fault)
                continue;
            FaultRule rule;
            rule.when = FaultWhen::Stage;
            rule.key = row.stage;
            rule.what = row.what;
            rule.times = row.times;
            m_faults.Add(rule);
        }
        for (const std::shared_ptr<RunState>& run : m_runs)
            if (run->window)
                windows.push_back(run->window);
        // Wakes a message held by a hang so it checks the new plan; clearing Hang lets it pass.
        m_changed.notify_all();
    }
    // A crash happens at once, not at the next message.
    if (fault == ProgramFault::Crash)
        for (HWND window : windows)
            PostMessageW(window, kWakeMessage, 0, 0);
}

ProgramFault CSimProgram::Fault() const
{
    for (const SimProgramFaultStage& row : kSimProgramFaultStages)
        if (m_faults.Holds(FaultWhen::Stage, row.stage, row.what))
            return row.fault;
    return ProgramFault::None;
}

CSimProgram::RunState* CSimProgram::Current() const
{
    // Searches newest first, skipping runs without a window yet and runs already ending.
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it)
        if ((*it)->window && !(*it)->ending)
            return it->get();
    return nullptr;
}

HWND CSimProgram::Window() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // On a run's own thread the answer is that run's window, even when a newer run exists; after
    // End it is null.
    if (t_program == this && t_run)
        return static_cast<RunState*>(t_run)->window;
    RunState* run = Current();
    return run ? run->window : nullptr;
}

int CSimProgram::Starts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_starts;
}

bool CSimProgram::WaitUntilRunning(DWORD ms) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Current() != nullptr; });
}

bool CSimProgram::WaitUntilEnded(DWORD ms) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_runs.empty(); });
}

bool CSimProgram::WaitUntilHolding(DWORD ms) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_holding > 0; });
}

std::vector<CSimProgram::Command> CSimProgram::Commands() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commands;
}

bool CSimProgram::PostToUnit(const WCHAR* message, WPARAM wParam, LPARAM lParam)
{
    HWND unit = FindUnitWindow();
    // The registered message id comes from its name, so the unit and this program agree on it
    // without sharing a number.
    return unit && PostMessageW(unit, RegisterWindowMessageW(message), wParam, lParam);
}

bool CSimProgram::RunOnProgramThread(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_lock);
    RunState* run = Current();
    if (!run)
        return false;
    // The work runs on the next wake message, in the order it was handed over; End drops any still
    // waiting.
    run->work.push_back(std::move(work));
    return PostMessageW(run->window, kWakeMessage, 0, 0) != FALSE;
}

void CSimProgram::End(DWORD exitCode)
{
    auto* run = static_cast<RunState*>(t_run);
    if (t_program != this || !run)
        return; // only a run's own thread ends it
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A second End, such as the one after the message loop, keeps the first exit code.
        if (run->ending)
            return;
        run->ending = true;
        run->exitCode = exitCode;
        // The window is taken from the run before it is destroyed, so Window and Current no longer
        // see it.
        window = std::exchange(run->window, nullptr);
        run->work.clear();
        m_changed.notify_all();
    }
    if (window)
        DestroyWindow(window);
    // The quit message ends the message loop in Run; when End comes during CreateWindowExW, Run
    // skips the loop.
    PostQuitMessage(static_cast<int>(exitCode));
}

DWORD CSimProgram::RunIfAlive(const std::shared_ptr<Life>& life)
{
    CSimProgram* program = nullptr;
    std::shared_ptr<RunState> run;
    {
        std::lock_guard<std::mutex> lock(life->lock);
        program = life->program;
        if (program)
            run = program->BeginRun();
    }
    // Exit code 1 when the object is gone or stopping.
    return run ? program->Run(run) : 1;
}

std::shared_ptr<CSimProgram::RunState> CSimProgram::BeginRun()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stopping)
        return nullptr;
    auto run = std::make_shared<RunState>();
    m_runs.push_back(run);
    ++m_starts;
    // Commands() reports only what this newest run received.
    m_commands.clear();
    return run;
}

DWORD CSimProgram::Run(const std::shared_ptr<RunState>& run)
{
    t_program = this;
    t_run = run.get();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CSimProgram::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = m_className.c_str();
    // A second registration of the same class fails, and the one from the earlier run is used.
    RegisterClassW(&windowClass); // already there from an earlier run: fine
    HWND window = CreateWindowExW(0, m_className.c_str(), m_title.c_str(), m_visible ? WS_VISIBLE : 0, 0, 0, 800, 480,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    bool endedEarly = false;
    // CreateWindowExW sends messages to Handle before it returns; a crash or stop there calls End
    // while the run has no window, so only ending is set.
    if (window) {
        std::lock_guard<std::mutex> lock(m_lock);
        // A crash, or a stop, while the window was being made ended the run
        // before it knew its window: the window goes here.
        endedEarly = run->ending;
        if (!endedEarly)
            run->window = window;
        m_changed.notify_all();
    }
    if (window && endedEarly) {
        DestroyWindow(window);
    } else if (window) {
        OnStart();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        End(static_cast<DWORD>(message.wParam)); // a quit from elsewhere
    }
    t_program = nullptr;
    t_run = nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    // A window that could not be made gives exit code 1; otherwise the code End recorded.
    const DWORD exitCode = window ? run->exitCode : 1;
    run->window = nullptr;
    // The run leaves the list only when its thread is done, which WaitUntilEnded and Stop wait
    // for.
    std::erase(m_runs, run);
    m_changed.notify_all();
    return exitCode;
}

bool CSimProgram::PassFaults()
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto hung = [this] { return m_faults.Holds(FaultWhen::Stage, kMessageStage, FaultWhat::Delay); };
    if (hung() && !m_stopping) {
        // m_holding counts held messages for WaitUntilHolding; the wait lasts until the hang rule
        // goes or a stop begins.
        ++m_holding;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !hung() || m_stopping; });
        --m_holding;
    }
    if (m_faults.Holds(FaultWhen::Stage, kMessageStage, FaultWhat::Silence)) {
        // Uses up the crash rule's one time, so a later run takes its messages again.
        m_faults.Next(FaultWhen::Stage, kMessageStage); // the crash, once
        return false;
    }
    return !m_stopping;
}

LRESULT CSimProgram::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return t_program ? t_program->Handle(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CSimProgram::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Destruction messages skip the faults, so DestroyWindow in End and Run goes through even
    // while a hang or crash stands.
    if (message == WM_DESTROY || message == WM_NCDESTROY)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // A hung program takes nothing until the hang ends; a crashed one ends
    // without a word.
    if (!PassFaults()) {
        End(kCrashExitCode);
        return 0;
    }
    switch (message) {
    case kWakeMessage: {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The work is swapped out under the lock and run without it, because items such as End
            // take m_lock themselves.
            work.swap(static_cast<RunState*>(t_run)->work);
        }
        for (auto& item : work)
            item();
        return 0;
    }
    case WM_COPYDATA: {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!copy)
            return 0;
        Command command;
        command.data = copy->dwData;
        if (copy->lpData && copy->cbData > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(copy->lpData);
            command.bytes.assign(bytes, bytes + copy->cbData);
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The command is recorded before OnCommand, so it is in Commands() even when OnCommand
            // refuses it; the result goes back to the sender.
            m_commands.push_back(command);
        }
        return OnCommand(command.data, command.bytes);
    }
    case WM_CLOSE:
        // A refused close returns without DefWindowProc, which would destroy the window, so the
        // run goes on.
        if (Fault() != ProgramFault::RefuseClose)
            OnClose();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        OnPaint(dc, client);
        EndPaint(hwnd, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace sim
