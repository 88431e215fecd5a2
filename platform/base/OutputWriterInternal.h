// The debug output's way out: lines are handed over in memory and a thread
// of the writer's own writes them to standard error and the log file, so
// that a line costs the thread that prints it a copy, not two system calls
// (the unit prints several lines for every key and every screen it shows).
//
// Nothing is lost on the way out: what is pending is written when the
// process exits normally, before it starts another program in its place
// (platform::FlushDebugOutput), and when a signal ends it (a fault, an
// abort, a request to end: the handler writes it, then the signal takes its
// previous course).
#pragma once

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class OutputWriter {
public:
    // The process's writer, started at its first use; log may be null.
    static OutputWriter& Get(std::FILE* log);

    // Queues text for standard error and text for the log file.
    void Add(std::string_view toError, std::string_view toLog);
    // Writes everything queued now, on the calling thread.
    void Flush();

private:
    explicit OutputWriter(std::FILE* log);
    void Run();
    static void AtExit();
    static void OnEndingSignal(int signal, siginfo_t* info, void* context);

    std::FILE* const m_log;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_error; // pending, under m_lock
    std::string m_logText;
    bool m_direct = false; // after the exit flush: lines go out at once
    std::mutex m_writing;  // taken by Flush for the whole of its writing
    std::thread m_thread;
};

} // namespace platform
