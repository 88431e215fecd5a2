#include "platform/base/OutputWriterInternal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace platform {
namespace {

OutputWriter* g_writer = nullptr;

// The signals that end the process without its exit handlers: faults, an
// abort, and the requests to end (the updater ends the unit with SIGTERM).
constexpr int kEndingSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[std::size(kEndingSignals)];

// A burst of lines (a key's handling, a screen's start) is gathered for this
// long before it is written, in one call per destination.
constexpr auto kGather = std::chrono::milliseconds(2);

void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

OutputWriter& OutputWriter::Get(std::FILE* log)
{
    // Never destroyed: lines printed by other objects' destructors at exit
    // still find it (they are written at once then).
    static OutputWriter* writer = [log] {
        auto* w = new OutputWriter(log);
        g_writer = w;
        std::atexit(&OutputWriter::AtExit);
        struct sigaction action {};
        action.sa_sigaction = &OutputWriter::OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &action, &g_previous[i]);
        return w;
    }();
    return *writer;
}

OutputWriter::OutputWriter(std::FILE* log) : m_log(log), m_thread([this] { Run(); })
{
    m_thread.detach();
}

void OutputWriter::Add(std::string_view toError, std::string_view toLog)
{
    bool direct;
    {
        std::lock_guard lock(m_lock);
        const bool wasEmpty = m_error.empty() && m_logText.empty();
        m_error.append(toError);
        if (m_log)
            m_logText.append(toLog);
        direct = m_direct;
        if (wasEmpty && !direct)
            m_wake.notify_one();
    }
    if (direct)
        Flush();
}

void OutputWriter::Flush()
{
    // Writers take their turns before the text: when Flush returns, nothing
    // added before it is still on its way (a caller may redirect standard
    // error next).
    std::lock_guard writing(m_writing);
    std::string toError;
    std::string toLog;
    {
        std::lock_guard lock(m_lock);
        toError.swap(m_error);
        toLog.swap(m_logText);
    }
    WriteAll(STDERR_FILENO, toError.data(), toError.size());
    if (m_log && !toLog.empty()) {
        std::fwrite(toLog.data(), 1, toLog.size(), m_log);
        std::fflush(m_log);
    }
}

void OutputWriter::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return !m_error.empty() || !m_logText.empty(); });
        }
        std::this_thread::sleep_for(kGather);
        Flush();
    }
}

void OutputWriter::AtExit()
{
    {
        std::lock_guard lock(g_writer->m_lock);
        g_writer->m_direct = true;
    }
    g_writer->Flush();
}

void OutputWriter::OnEndingSignal(int signal, siginfo_t* info, void*)
{
    // Best effort from a dying process: a flush under way (on another
    // thread) is given a moment to end, then the pending text is written,
    // unless the signal came while a thread was changing it.
    if (g_writer) {
        bool writing = false;
        for (int tries = 0; tries < 100 && !(writing = g_writer->m_writing.try_lock()); ++tries) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
        if (g_writer->m_lock.try_lock()) {
            WriteAll(STDERR_FILENO, g_writer->m_error.data(), g_writer->m_error.size());
            if (g_writer->m_log)
                WriteAll(fileno(g_writer->m_log), g_writer->m_logText.data(), g_writer->m_logText.size());
            g_writer->m_error.clear();
            g_writer->m_logText.clear();
            g_writer->m_lock.unlock();
        }
        if (writing)
            g_writer->m_writing.unlock();
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (kEndingSignals[i] == signal) {
            sigaction(signal, &g_previous[i], nullptr);
            break;
        }
    }
    // A fault of the hardware happens again on return, now handled as
    // before; a signal that was sent (abort, kill) is sent again.
    if (!info || info->si_code <= 0)
        raise(signal);
}

} // namespace platform
