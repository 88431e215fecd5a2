/*
 * Starts programs for CreateProcessW and ShellExecuteEx in one of two ways: a program registered
 * under its unit path runs as a thread of this process, and otherwise a line of the unit's
 * programs.conf names a host executable that is spawned in a process group of its own and watched
 * by a detached thread. Both kinds give a ProcessObject whose handles become signalled through
 * End, and whose exit code GetExitCodeProcess reads. Each started program is also kept as a weak
 * pointer, so snapshots and OpenProcess can list the running ones, together with the program named
 * by WREN_STARTER. Only host programs can be terminated: SIGTERM to the group, then SIGKILL after
 * the grace time.
 */
#include "platform/os/Process.h"

#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/io/HostFile.h"
#include "platform/io/Io.h"
#include "platform/os/Thread.h"
#include "platform/unit/Unit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace platform {
namespace {

// Ids of simulated programs count up from here, one per start; host programs use their pid
// instead.
constexpr DWORD kFirstSimulatedId = 0x40000001;

// With ProgramFile::Needed the program also wants a file, not a folder, at its unit path (see
// FindProgram).
struct RegisteredProgram {
    ProgramMain main;
    ProgramFile file = ProgramFile::NotNeeded;
};

struct Programs {
    std::mutex lock;
    std::map<std::u16string, RegisteredProgram, IgnoringCaseLess> byPath;
};

// Never destroyed: program threads may still start programs while the
// process exits.
Programs& GetPrograms()
{
    static Programs* programs = new Programs;
    return *programs;
}

std::atomic<DWORD> g_nextSimulatedId{kFirstSimulatedId};
// Milliseconds a terminated host program gets between SIGTERM and SIGKILL; each termination reads
// it when its wait begins.
std::atomic<DWORD> g_graceMs{3000};

class ProcessObject final : public KernelObject {
public:
    // Signalled once End ran, for both kinds of program.
    bool IsSignaled() override { return m_ended.load(); }

    // Records the end: the handles become signalled.
    void End(DWORD code)
    {
        // The code is stored before the flag, so a waiter that sees the process ended reads the
        // final code, never STILL_ACTIVE.
        UpdateSignalState([&] {
            m_exitCode.store(code);
            m_ended.store(true);
        });
    }

    std::u16string m_path;
    // A simulated program takes the next simulated id; a host program takes its pid, stored after
    // the spawn.
    std::atomic<DWORD> m_id{0};
    std::atomic<bool> m_ended{false};
    std::atomic<DWORD> m_exitCode{STILL_ACTIVE};

    // Host programs. The child is reaped only after m_exited is set under
    // m_lock, so a signal sent under m_lock while m_exited is false always
    // reaches our child, never a process that took its id later.
    bool m_host = false;
    // Written under m_lock once the spawn succeeded; 0 before that.
    pid_t m_pid = 0;
    std::mutex m_lock;
    std::condition_variable m_exitedChanged;
    bool m_exited = false;
    // Set by TerminateProcess: the exit code then reported is m_terminateCode, whatever the
    // child's own status.
    bool m_terminating = false;
    DWORD m_terminateCode = 0;
};

// The thread handle of a host program: signalled with the process.
class ProcessThreadObject final : public KernelObject {
public:
    // Holds the process, so this handle stays valid and is signalled with the process even after
    // the process handle is closed.
    explicit ProcessThreadObject(std::shared_ptr<ProcessObject> process) : m_process(std::move(process)) {}
    bool IsSignaled() override { return m_process->IsSignaled(); }

private:
    std::shared_ptr<ProcessObject> m_process;
};

// ---- the programs started by this process, for snapshots ----

struct Started {
    std::mutex lock;
    std::vector<std::weak_ptr<ProcessObject>> list;
};

Started& GetStarted()
{
    static Started* started = new Started;
    return *started;
}

// Pruning happens only here, at each start, dropping programs that ended or whose object is gone.
void RecordStarted(const std::shared_ptr<ProcessObject>& process)
{
    Started& started = GetStarted();
    std::lock_guard<std::mutex> guard(started.lock);
    // Drop the ended ones as we go.
    std::erase_if(started.list, [](const std::weak_ptr<ProcessObject>& p) {
        auto alive = p.lock();
        return !alive || alive->m_ended.load();
    });
    started.list.push_back(process);
}

// Strong pointers are taken under the lock, so the caller can use them after it is released; ended
// programs are skipped even before the next start prunes them.
std::vector<std::shared_ptr<ProcessObject>> RunningStarted()
{
    Started& started = GetStarted();
    std::lock_guard<std::mutex> guard(started.lock);
    std::vector<std::shared_ptr<ProcessObject>> running;
    for (const auto& weak : started.list)
        if (auto process = weak.lock(); process && !process->m_ended.load())
            running.push_back(process);
    return running;
}

class SnapshotObject final : public KernelObject {
public:
    // A fixed list read by Process32FirstW and Process32NextW; next is the index of the entry the
    // next call returns.
    struct Entry {
        DWORD id;
        std::u16string name;
    };
    std::vector<Entry> entries;
    std::size_t next = 0;
};

// ---- simulated programs ----

ProgramMain FindProgram(const std::u16string& path)
{
    // The entry is copied under the lock and the file check runs after it is released; an empty
    // ProgramMain, which tests false in Start, means no program.
    RegisteredProgram program;
    {
        Programs& programs = GetPrograms();
        std::lock_guard<std::mutex> guard(programs.lock);
        auto it = programs.byPath.find(path);
        if (it == programs.byPath.end())
            return ProgramMain();
        program = it->second;
    }
    // A program that needs its file counts as absent while nothing, or a folder, is at its path.
    if (program.file == ProgramFile::Needed) {
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return ProgramMain();
    }
    return program.main;
}

struct ProgramStart {
    ProgramMain main;
    std::u16string commandLine;
    std::shared_ptr<ProcessObject> process;
};

DWORD RunProgram(LPVOID parameter)
{
    // The thread owns the start from here; the unique_ptr frees it on every path.
    std::unique_ptr<ProgramStart> start(static_cast<ProgramStart*>(parameter));
    DWORD code;
    try {
        code = start->main(start->commandLine);
    } catch (...) {
        NKDbgPrintfW(u"[process] %s ended by an exception\r\n", start->process->m_path);
        code = 0xFFFFFFFFu;
    }
    // End runs only after main returned, so the handles become signalled when the program is done.
    start->process->End(code);
    return code;
}

BOOL StartSimulated(ProgramMain main, const std::u16string& path, const std::u16string& commandLine, DWORD flags,
                    PROCESS_INFORMATION* info)
{
    auto process = std::make_shared<ProcessObject>();
    process->m_path = path;
    // The id is taken even when registering fails below, leaving a gap in the ids.
    process->m_id = g_nextSimulatedId.fetch_add(1);
    HANDLE processHandle = RegisterObject(process);
    if (!processHandle)
        return FALSE;
    auto start = std::make_unique<ProgramStart>(ProgramStart{std::move(main), commandLine, process});
    DWORD threadId = 0;
    // Of the flags only CREATE_SUSPENDED is passed on to the thread.
    HANDLE threadHandle = CreateThread(nullptr, 0, RunProgram, start.get(), flags & CREATE_SUSPENDED, &threadId);
    if (!threadHandle) {
        // The error is kept across CloseHandle, which may set its own.
        const DWORD error = GetLastError();
        CloseHandle(processHandle);
        SetLastError(error);
        return FALSE;
    }
    // Released only after CreateThread succeeded: on failure the unique_ptr still frees the start.
    start.release(); // the thread owns it now
    RecordStarted(process);
    *info = {processHandle, threadHandle, process->m_id.load(), threadId};
    return TRUE;
}

// ---- host programs ----

std::string Trim(const std::string& text)
{
    // Strips spaces, tabs and carriage returns at both ends: "  a = b \r" gives "a = b", and a
    // line of blanks gives an empty string.
    const char* blanks = " \t\r";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The host executable mapped to a unit path, or "".
std::string FindHostProgram(const std::u16string& path)
{
    // Bounded lines, never blocking: whatever the file holds.
    std::string found;
    // Each line reads "<unit path> = <host program>"; blank lines and lines starting with # are
    // skipped, and a line missing either side is logged with its number and skipped.
    ReadConfigLines(ProgramMapPath(), [&](int number, std::string_view text) {
        const std::string line = Trim(std::string(text));
        if (line.empty() || line[0] == '#')
            return true;
        std::size_t equals = line.find('=');
        std::string unitPath = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        std::string hostPath = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
        if (unitPath.empty() || hostPath.empty()) {
            NKDbgPrintfW(u"[process] %S:%d: not \"<unit path> = <host program>\", ignored\r\n", ProgramMapPath(),
                         number);
            return true;
        }
        if (lstrcmpiW(FromUtf8(unitPath).c_str(), path.c_str()) != 0)
            return true;
        // The first matching line wins, as the callback returns false once found is set; a
        // relative host path is taken under the unit root, so bin/tool becomes <root>/bin/tool.
        found = hostPath[0] == '/' ? hostPath : UnitRoot() + "/" + hostPath;
        return false;
    });
    return found;
}

// Maps posix_spawn's errno to the Windows error that StartHost sets; anything not listed becomes
// ERROR_GEN_FAILURE.
DWORD ErrorOfSpawn(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Sends a signal to the child's process group (or the child alone, when it
// has left its group). Call with m_lock held and the child not reaped.
void SignalChild(ProcessObject& process, int signal)
{
    // Spawn gives the child a group of its own whose id is its pid, so -pid reaches it and what it
    // started; if the group is gone, the child alone is signalled.
    if (kill(-process.m_pid, signal) != 0)
        kill(process.m_pid, signal);
}

// Waits for the child to end, records its exit code, then reaps it.
void WatchChild(const std::shared_ptr<ProcessObject>& process)
{
    siginfo_t info{};
    int result;
    do {
        // WNOWAIT leaves the child a zombie, so its pid cannot be reused until m_exited is set
        // under m_lock below; only then does waitpid reap it. EINTR repeats the wait.
        result = waitid(P_PID, static_cast<id_t>(process->m_pid), &info, WEXITED | WNOWAIT);
    } while (result != 0 && errno == EINTR);
    DWORD code;
    {
        std::lock_guard<std::mutex> guard(process->m_lock);
        process->m_exited = true;
        // A termination reports TerminateProcess's code, a normal exit its status, and a signal
        // 128 plus its number, so SIGTERM (15) gives 143.
        if (process->m_terminating)
            code = process->m_terminateCode;
        else if (result != 0)
            code = 0xFFFFFFFFu; // reaped by someone else: the code is lost
        else if (info.si_code == CLD_EXITED)
            code = static_cast<DWORD>(info.si_status);
        else
            code = 128u + static_cast<DWORD>(info.si_status); // ended by a signal, as a shell reports it
    }
    // Wakes KillAfterGrace, which waits for m_exited.
    process->m_exitedChanged.notify_all();
    // The child is reaped only when waitid saw it; if waitid failed, another waiter has already
    // taken it.
    if (result == 0) {
        int status;
        while (waitpid(process->m_pid, &status, 0) < 0 && errno == EINTR) {}
    } else {
        NKDbgPrintfW(u"[process] %s (pid %d) was reaped elsewhere\r\n", process->m_path, process->m_pid);
    }
    // End runs last, after the reap.
    process->End(code);
}

// The program that started this one, as its environment names it: "<host
// pid> <name>".
constexpr const char* kStarterVariable = "WREN_STARTER=";
// The length of "WREN_STARTER=", for strncmp.
constexpr std::size_t kStarterPrefix = 13;

std::mutex g_ownLock;
// Set by SetOwnProgram; while it is empty, ChildEnvironment adds neither WREN_STARTER nor
// WREN_PROGRAM.
std::string g_ownName; // the last component of this process's unit path (ASCII)

std::string OwnProgramName()
{
    std::lock_guard<std::mutex> guard(g_ownLock);
    return g_ownName;
}

// The host executable of the unit's own program, as the programs it starts
// find it in their environment.
constexpr const char* kProgramName = "WREN_PROGRAM";
// The restarts of the unit in a row, each soon after the one before: "<count>
// <steady clock's milliseconds at the last restart>".
constexpr const char* kRestartsName = "WREN_RESTARTS";

// Whether the environment's entry is the variable's.
bool IsEntryOf(std::string_view entry, std::string_view name)
{
    // The exact name before '=': for WREN_PROGRAM, "WREN_PROGRAM=/x" matches while
    // "WREN_PROGRAMS=/x" and a bare "WREN_PROGRAM" do not.
    return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

std::string OwnExecutable()
{
    std::error_code error;
    // Empty when /proc/self/exe cannot be read, which callers take as unknown.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// This process's arguments, its program's name first.
std::vector<std::string> OwnArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    // cmdline holds the arguments each ended by a NUL byte, so splitting on NUL gives them in
    // order.
    for (std::string argument; std::getline(file, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

// True while the host process runs (a process that ended but was not
// reaped yet counts as ended).
bool HostProcessRuns(pid_t pid)
{
    // kill with signal 0 only checks that the pid exists and may be signalled. The state is two
    // characters after the last ')' of the stat line, since the name may hold one; 'Z' is a
    // zombie. A line that cannot be parsed counts as running.
    if (pid <= 0 || kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

// Kills the child when it has not ended after the grace time.
void KillAfterGrace(const std::shared_ptr<ProcessObject>& process)
{
    // The lock is held and m_exited is false when SIGKILL goes, so it cannot reach a pid that was
    // reaped and reused.
    std::unique_lock<std::mutex> lock(process->m_lock);
    if (!process->m_exitedChanged.wait_for(lock, std::chrono::milliseconds(g_graceMs.load()),
                                           [&] { return process->m_exited; })) {
        NKDbgPrintfW(u"[process] %s (pid %d) still runs after SIGTERM, killed\r\n", process->m_path, process->m_pid);
        SignalChild(*process, SIGKILL);
    }
}

// The environment of this process with WREN_ROOT set to the unit root and,
// when this process named its program, WREN_STARTER to its id and name.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        // Inherited WREN_ROOT and WREN_STARTER are dropped, so the child gets exactly one of each,
        // from this process.
        if (std::strncmp(*entry, "WREN_ROOT=", 10) != 0 && std::strncmp(*entry, kStarterVariable, kStarterPrefix) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("WREN_ROOT=" + UnitRoot());
    const std::string own = OwnProgramName();
    if (!own.empty()) {
        // For example "WREN_STARTER=4242 app.exe", which CreateToolhelp32Snapshot reads back in
        // the child.
        environment.push_back(std::string(kStarterVariable) + std::to_string(getpid()) + " " + own);
        // The unit's own program, for a reset in a program it starts.
        const std::string executable = OwnExecutable();
        if (!executable.empty()) {
            // An inherited WREN_PROGRAM is replaced only when this process's executable can be
            // found; otherwise it passes on unchanged.
            std::erase_if(environment, [](const std::string& entry) { return IsEntryOf(entry, kProgramName); });
            environment.push_back(std::string(kProgramName) + "=" + executable);
        }
    }
    return environment;
}

// The pointers point into strings, which must live unchanged until the call that uses them; a null
// pointer ends the list, as argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the executable; returns 0 or an errno value.
int Spawn(const std::string& executable, const std::u16string& commandLine, pid_t* pid)
{
    // argv[0] is the executable's path; the rest are the command line's words in UTF-8.
    std::vector<std::string> arguments{executable};
    for (const std::u16string& argument : SplitCommandLine(commandLine))
        arguments.push_back(ToUtf8(argument));
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Our files, sockets and the unit's lock stay ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    // Every signal gets its default action in the child and none is blocked, whatever this process
    // set; SIGKILL and SIGSTOP cannot be changed and are left out.
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Process group 0 starts a new group for the child, which SignalChild addresses as a whole.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    int error = posix_spawn(pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error rather than setting errno.
    return error;
}

BOOL StartHost(const std::string& executable, const std::u16string& path, const std::u16string& commandLine,
               PROCESS_INFORMATION* info)
{
    auto process = std::make_shared<ProcessObject>();
    process->m_path = path;
    process->m_host = true;
    // Both handles are made before the spawn, so failing to register them never leaves a child
    // running without a watcher.
    HANDLE processHandle = RegisterObject(process);
    HANDLE threadHandle = processHandle ? RegisterObject(std::make_shared<ProcessThreadObject>(process)) : nullptr;
    if (!threadHandle) {
        if (processHandle)
            CloseHandle(processHandle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    pid_t pid = 0;
    int error = Spawn(executable, commandLine, &pid);
    if (error == 0) {
        {
            // m_pid is written under the lock that callers of SignalChild hold.
            std::lock_guard<std::mutex> guard(process->m_lock);
            process->m_pid = pid;
        }
        process->m_id = static_cast<DWORD>(pid);
        try {
            // The watcher holds a strong pointer, so the ProcessObject lives until the child is
            // reaped, even after every handle is closed.
            std::thread([process] { WatchChild(process); }).detach();
        } catch (...) {
            // Without a watcher nobody would reap the child: end it now.
            kill(-pid, SIGKILL);
            // The child, killed with its group, is reaped at once and the start reported as
            // ENOMEM.
            waitpid(pid, nullptr, 0);
            error = ENOMEM;
        }
    }
    if (error != 0) {
        // On failure both handles are closed, and the last error is the spawn error as
        // ErrorOfSpawn maps it.
        NKDbgPrintfW(u"[process] %s: cannot start %S (%S)\r\n", path, executable, std::strerror(error));
        CloseHandle(threadHandle);
        CloseHandle(processHandle);
        SetLastError(ErrorOfSpawn(error));
        return FALSE;
    }
    // Recorded only after a successful start, so snapshots never list a program that did not
    // start.
    RecordStarted(process);
    NKDbgPrintfW(u"[process] %s started as %S (pid %d)\r\n", path, executable, pid);
    *info = {processHandle, threadHandle, process->m_id.load(), static_cast<DWORD>(pid)};
    return TRUE;
}

BOOL Start(const std::u16string& path, const std::u16string& commandLine, DWORD flags, PROCESS_INFORMATION* info)
{
    // A registered program wins over programs.conf; with neither, the start fails with
    // ERROR_FILE_NOT_FOUND.
    if (ProgramMain main = FindProgram(path))
        return StartSimulated(std::move(main), path, commandLine, flags, info);
    std::string executable = FindHostProgram(path);
    if (!executable.empty())
        return StartHost(executable, path, commandLine, info);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

// A null or empty path is ignored; registering replaces any earlier entry of the path, and an
// empty main only removes it, which is what UnregisterProgram relies on.
void RegisterProgram(LPCWSTR unitPath, ProgramMain main, ProgramFile file)
{
    if (!unitPath || !*unitPath)
        return;
    Programs& programs = GetPrograms();
    std::lock_guard<std::mutex> guard(programs.lock);
    programs.byPath.erase(unitPath);
    if (main)
        programs.byPath.emplace(unitPath, RegisteredProgram{std::move(main), file});
}

void UnregisterProgram(LPCWSTR unitPath)
{
    RegisterProgram(unitPath, ProgramMain());
}

std::string ProgramMapPath()
{
    return UnitRoot() + "/config/programs.conf";
}

void SetTerminateGraceMs(DWORD ms)
{
    g_graceMs.store(ms);
}

// Blanks split words outside quotes, and each quote toggles quoting and is dropped: a "b c" d
// gives a, b c and d, while "" alone gives one empty word, since the quote begins a word.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine)
{
    std::vector<std::u16string> arguments;
    std::u16string argument;
    bool inArgument = false, quoted = false;
    for (char16_t c : commandLine) {
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (IsBlank(c) && !quoted) {
            if (inArgument)
                arguments.push_back(std::move(argument));
            argument.clear();
            inArgument = false;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(argument));
    return arguments;
}

} // namespace platform

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL,
                    DWORD flags, LPVOID, LPCWSTR, STARTUPINFOW*, PROCESS_INFORMATION* processInfo)
{
    // processInfo is cleared first, so a failed start leaves it all zeros.
    if (!processInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *processInfo = {};
    std::u16string path, arguments = commandLine ? commandLine : u"";
    if (application && *application) {
        path = application;
    } else {
        // The program is the first word of the command line, quoted or not.
        std::vector<std::u16string> words = platform::SplitCommandLine(arguments);
        if (words.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Without an application the first word is the program: for the line "my app" -x, the path
        // is my app and the arguments are -x.
        path = words.front();
        // The scan skips the first word, quoted blanks included, then the blanks after it; what
        // remains is passed on as the arguments.
        std::size_t at = arguments.find_first_not_of(u" \t");
        bool quoted = false;
        for (; at < arguments.size() && (quoted || !platform::IsBlank(arguments[at])); ++at) {
            if (arguments[at] == u'"')
                quoted = !quoted;
        }
        at = arguments.find_first_not_of(u" \t", at);
        arguments = at == std::u16string::npos ? std::u16string() : arguments.substr(at);
    }
    return platform::Start(path, arguments, flags, processInfo);
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    // Both the unit's structure size and this build's are accepted.
    if (!info || (info->cbSize != kShellExecuteInfoSizeOnUnit && info->cbSize != sizeof(SHELLEXECUTEINFO))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    auto fail = [info](DWORD error, INT_PTR code) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(code);
        SetLastError(error);
        return FALSE;
    };
    // Only an empty verb or "open" is supported; any other gives ERROR_NO_ASSOCIATION.
    if (info->lpVerb && *info->lpVerb && lstrcmpiW(info->lpVerb, u"open") != 0)
        return fail(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    std::u16string file = info->lpFile ? info->lpFile : u"";
    // One pair of surrounding quotes is removed from the file.
    if (file.size() >= 2 && file.front() == u'"' && file.back() == u'"')
        file = file.substr(1, file.size() - 2);
    PROCESS_INFORMATION process{};
    if (file.empty() || !platform::Start(file, info->lpParameters ? info->lpParameters : u"", 0, &process)) {
        // An empty file is not found; otherwise Start's error picks the SE_ERR code, with errors
        // not listed falling back to SE_ERR_FNF.
        const DWORD error = file.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
        return fail(error,
                    error == ERROR_FILE_NOT_FOUND          ? SE_ERR_FNF
                        : error == ERROR_ACCESS_DENIED     ? SE_ERR_ACCESSDENIED
                        : error == ERROR_NOT_ENOUGH_MEMORY ? SE_ERR_OOM
                                                           : SE_ERR_FNF);
    }
    // The thread handle is never handed out, and the process handle only with
    // SEE_MASK_NOCLOSEPROCESS.
    CloseHandle(process.hThread);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = process.hProcess;
    else
        CloseHandle(process.hProcess);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode)
{
    auto process = platform::LookupObjectAs<platform::ProcessObject>(handle);
    if (!process)
        return FALSE;
    // The code stays STILL_ACTIVE until End ran.
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = process->m_exitCode.load();
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode)
{
    auto process = platform::LookupObjectAs<platform::ProcessObject>(handle);
    if (!process)
        return FALSE;
    // Simulated programs run as threads of this process and cannot be ended from outside.
    if (!process->m_host) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(process->m_lock);
    if (process->m_exited) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A second call while a termination is under way succeeds without changing the code or
    // signalling again.
    if (process->m_terminating)
        return TRUE;
    process->m_terminating = true;
    process->m_terminateCode = exitCode;
    // SIGTERM goes first; the detached thread sends SIGKILL after the grace time unless the child
    // exited, and if that thread cannot start, SIGKILL goes now.
    platform::SignalChild(*process, SIGTERM);
    try {
        std::thread([process] { platform::KillAfterGrace(process); }).detach();
    } catch (...) {
        platform::SignalChild(*process, SIGKILL);
    }
    return TRUE;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

void platform::SetOwnProgram(LPCWSTR unitPath)
{
    std::string name;
    const std::u16string path = unitPath ? unitPath : u"";
    // Keeps the last component of the unit path: \Windows\app.exe gives app.exe. A name with a
    // blank or any character outside printable ASCII leaves the earlier name unchanged.
    const std::size_t split = path.find_last_of(u"\\/");
    for (char16_t c : split == std::u16string::npos ? path : path.substr(split + 1)) {
        // Only a plain name is passed on.
        if (c < 0x21 || c > 0x7E)
            return;
        name.push_back(static_cast<char>(c));
    }
    std::lock_guard<std::mutex> guard(g_ownLock);
    g_ownName = name;
}

bool platform::PutOwnProgramFile(LPCWSTR unitPath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path own = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !unitPath)
        return false;
    // The folders on the way, each one found or made under the root.
    const std::u16string path = unitPath;
    // Each folder on the unit path is made in turn, the search starting at index 1 so a leading
    // backslash makes no empty folder; an existing folder is fine, and errors of create_directory
    // are not checked.
    for (std::size_t split = path.find(u'\\', 1); split != std::u16string::npos; split = path.find(u'\\', split + 1)) {
        const std::string folder = HostPath(path.substr(0, split).c_str(), false);
        if (folder.empty())
            return false;
        fs::create_directory(folder, ec);
    }
    const std::string target = HostPath(unitPath, false);
    if (target.empty())
        return false;
    // An existing file is kept, so the executable is copied only when the target is missing.
    if (fs::is_regular_file(target, ec))
        return true;
    return CopyHostFile(own.string(), target);
}

bool platform::RestartUnitProgram()
{
    std::vector<std::string> arguments;
    // The unit's own program, named by SetOwnProgram, restarts with its own executable and
    // arguments; a program it started uses WREN_PROGRAM instead, with no arguments.
    if (!OwnProgramName().empty()) {
        arguments = OwnArguments();
        const std::string executable = OwnExecutable();
        if (arguments.empty() || executable.empty())
            arguments.clear();
        else
            arguments.front() = executable;
    } else if (const char* program = std::getenv(kProgramName); program && *program) {
        arguments.emplace_back(program);
    }
    if (arguments.empty()) {
        NKDbgPrintfW(u"[process] the unit's program is not known: it is not started again\r\n");
        return false;
    }

    // Restarts in a row, each within the settle time of the one before.
    const long now = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    // WREN_RESTARTS reads "<count> <ms>": with "2 50000" and now 51000, the restart is quick when
    // 1000 is below kQuickRestartMs, giving count 3; otherwise, or when the value cannot be read,
    // the count starts at 1.
    long count = 1;
    if (const char* restarts = std::getenv(kRestartsName)) {
        char* end = nullptr;
        const long before = std::strtol(restarts, &end, 10);
        const long since = end && *end == ' ' ? std::strtol(end + 1, nullptr, 10) : 0;
        if (before > 0 && since > 0 && now - since < kQuickRestartMs)
            count = before + 1;
    }
    // Past kMaxQuickRestarts the program is not started again, so quick restarts cannot loop.
    if (count > kMaxQuickRestarts) {
        NKDbgPrintfW(u"[process] the unit was restarted %d times in a row as it started: it is not started again\r\n",
                     static_cast<int>(count - 1));
        return false;
    }

    // The environment the unit's system gives it: no starter, the same root.
    std::vector<std::string> environment;
    // Inherited starter, program, root and restart variables are dropped, and WREN_ROOT and
    // WREN_RESTARTS set anew below.
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        if (!IsEntryOf(text, "WREN_ROOT") && !text.starts_with(kStarterVariable) && !IsEntryOf(text, kProgramName)
            && !IsEntryOf(text, kRestartsName))
            environment.emplace_back(text);
    }
    environment.push_back("WREN_ROOT=" + UnitRoot());
    environment.push_back(std::string(kRestartsName) + "=" + std::to_string(count) + " " + std::to_string(now));
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    const std::u16string program = FromUtf8(arguments.front());
    NKDbgPrintfW(u"[process] the unit restarts: %s starts anew (pid %d)\r\n", program.c_str(),
                 static_cast<int>(getpid()));
    // The unit is closed and output flushed before exec, which runs no destructors or atexit
    // handlers.
    CloseUnit();
    platform::FlushDebugOutput();
    // After the flush, descriptors 3 and up are only marked close-on-exec, so they close at a
    // successful exec and stay open if exec fails.
    std::fflush(nullptr);
    // Nothing of this program's stays open in the new one; its signals are
    // the new program's to block.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec, so it is cleared here.
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    execve(argv.front(), argv.data(), envp.data());
    // execve returns only on failure.
    const int error = errno;
    NKDbgPrintfW(u"[process] %s cannot be started again (errno %d)\r\n", program.c_str(), error);
    return false;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<platform::SnapshotObject>();
    // The starter comes first, when WREN_STARTER reads "<pid> <name>" with a non-empty name and
    // its process still runs; the name's bytes are widened one by one.
    if (const char* starter = std::getenv("WREN_STARTER")) {
        char* end = nullptr;
        const long pid = std::strtol(starter, &end, 10);
        if (end && *end == ' ' && end[1] && platform::HostProcessRuns(static_cast<pid_t>(pid))) {
            std::u16string name;
            for (const char* c = end + 1; *c; ++c)
                name.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
            snapshot->entries.push_back({static_cast<DWORD>(pid), name});
        }
    }
    // Then each program this process started that has not ended, by the last component of its
    // path.
    for (const auto& process : platform::RunningStarted()) {
        const std::size_t split = process->m_path.find_last_of(u"\\/");
        snapshot->entries.push_back(
            {process->m_id.load(),
             split == std::u16string::npos ? process->m_path : process->m_path.substr(split + 1)});
    }
    HANDLE handle = platform::RegisterObject(snapshot);
    // A failed register gives INVALID_HANDLE_VALUE rather than null.
    return handle ? handle : INVALID_HANDLE_VALUE;
}

namespace {

// Reads the snapshot's entries in order; Process32FirstW rewinds to the first, and past the end
// the call fails with ERROR_NO_MORE_FILES.
BOOL NextProcessEntry(HANDLE handle, PROCESSENTRY32W* entry, bool first)
{
    auto snapshot = platform::LookupObjectAs<platform::SnapshotObject>(handle);
    if (!snapshot)
        return FALSE;
    // The caller must set dwSize to at least the structure's size; it is kept while the rest is
    // cleared.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (first)
        snapshot->next = 0;
    if (snapshot->next >= snapshot->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const platform::SnapshotObject::Entry& found = snapshot->entries[snapshot->next++];
    const DWORD size = entry->dwSize;
    *entry = {};
    entry->dwSize = size;
    entry->th32ProcessID = found.id;
    // At most 259 characters are copied into the cleared entry, so the name keeps a terminating
    // zero after it.
    const std::size_t length = std::min<std::size_t>(found.name.size(), 259);
    std::copy_n(found.name.data(), length, entry->szExeFile);
    return TRUE;
}

} // namespace

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry)
{
    return NextProcessEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry)
{
    return NextProcessEntry(snapshot, entry, false);
}

BOOL CloseToolhelp32Snapshot(HANDLE snapshot)
{
    // Only a snapshot handle is accepted.
    if (!platform::LookupObjectAs<platform::SnapshotObject>(snapshot))
        return FALSE;
    return CloseHandle(snapshot);
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    // Only running programs that this process started are found; each call registers a new handle
    // to the same object, and any other id fails with ERROR_INVALID_PARAMETER.
    for (const auto& process : platform::RunningStarted()) {
        if (process->m_id.load() == processId)
            return platform::RegisterObject(process);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}
