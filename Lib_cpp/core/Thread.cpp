#include "Lib_cpp/core/Thread.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <thread>

namespace {

constexpr LPCWSTR kSourceName = u"..\\Lib_cpp\\PavoCore";

std::atomic<void (*)()> g_startHook{nullptr};

void RunStartHook()
{
    if (void (*hook)() = g_startHook.load())
        hook();
}

// Records {IXERR_THREAD, system error} and logs the failure with the object.
void ThreadFailure(int line, LPCWSTR what, const void* object)
{
    IxRecordError(IXERR_THREAD);
    NKDbgPrintfW(u"ERROR: %s line %d: ", kSourceName, line);
    NKDbgPrintfW(u"[THREAD] %s, object=[%s:0x%lx]\r\n", what, u"", object);
}

void WaitingFailure(int line, LPCWSTR what, LPCWSTR name, const void* object)
{
    IxRecordError(IXERR_THREAD);
    NKDbgPrintfW(u"ERROR: %s line %d: ", kSourceName, line);
    NKDbgPrintfW(u"[THREAD] %s, name=[%s], object=[%s:0x%lx]\r\n", what, name ? name : u"", u"", object);
}

void StillRunningWarning(DWORD timeoutMs, const void* object)
{
    NKDbgPrintfW(u"!!! warning [THREAD] thread did not end within %lu ms and is left running, object=[%s:0x%lx]\r\n",
                 timeoutMs, u"", object);
}

BOOL ThreadActive(HANDLE thread)
{
    DWORD code = 0;
    return thread && GetExitCodeThread(thread, &code) && code == STILL_ACTIVE;
}

// Waits up to timeoutMs for the thread to end. Under a test's manual clock
// the thread that would move the clock is often the one stopping, so a
// bounded wait there also ends once its length has passed in real time:
// a stop that times out warns and goes on instead of waiting for ever.
bool WaitForEnd(HANDLE thread, DWORD timeoutMs)
{
    if (timeoutMs == INFINITE || !platform::ManualClockActive())
        return WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
    const std::uint64_t deadline = platform::NowMs() + timeoutMs;
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0)
            return true;
        if (platform::NowMs() >= deadline || std::chrono::steady_clock::now() >= realDeadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Asks a thread to end (run flag cleared, wake event set) and waits up to
// timeoutMs for it, raising it first to the caller's priority when asked, so
// that a low-priority thread cannot hold up the wait. A thread never waits
// for itself: asked from its own code, it only learns that it should end.
// True when the thread has ended.
bool EndAndWait(HANDLE thread, DWORD threadId, HANDLE wake, std::atomic<LONG>& run, DWORD timeoutMs, bool raisePriority)
{
    run = 0;
    SetEvent(wake);
    if (GetCurrentThreadId() == threadId)
        return false;
    if (raisePriority) {
        int callerPriority = GetThreadPriority(GetCurrentThread());
        if (callerPriority < GetThreadPriority(thread))
            SetThreadPriority(thread, callerPriority);
    }
    return WaitForEnd(thread, timeoutMs);
}

// Makes the thread suspended and applies a priority of 0 or more (and stores
// it). The thread does not run until LetRun: its starter stores the handle
// and id first, so that whatever the thread does at once (a Start on its own
// object) finds them. Null when the thread cannot be made.
template <class Priority>
HANDLE CreateSuspended(LPTHREAD_START_ROUTINE entry, void* object, DWORD* threadId, int priority,
                       Priority& storedPriority)
{
    HANDLE thread = CreateThread(nullptr, 0, entry, object, CREATE_SUSPENDED, threadId);
    if (thread && priority >= 0) {
        storedPriority = priority;
        SetThreadPriority(thread, priority);
    }
    return thread;
}

void LetRun(HANDLE thread)
{
    ResumeThread(thread);
    RunStartHook();
}

// The stop of both thread kinds: asks a running thread to end and waits up
// to timeoutMs. False when it is still running (a warning, unless asked from
// the thread itself, whose loop simply ends when its work returns).
bool StopThread(HANDLE thread, DWORD threadId, HANDLE wake, std::atomic<LONG>& run, DWORD timeoutMs, bool raisePriority,
                const void* object)
{
    if (!ThreadActive(thread) || EndAndWait(thread, threadId, wake, run, timeoutMs, raisePriority))
        return true;
    if (GetCurrentThreadId() != threadId)
        StillRunningWarning(timeoutMs, object);
    return false;
}

// Asks a running thread to end and waits for it without limit.
void EndAndJoin(HANDLE thread, DWORD threadId, HANDLE wake, std::atomic<LONG>& run)
{
    if (ThreadActive(thread))
        EndAndWait(thread, threadId, wake, run, INFINITE, false);
}

void CloseAndClear(HANDLE& handle)
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

} // namespace

void IxSetThreadStartHook(void (*hook)())
{
    g_startHook = hook;
}

// ---------------------------------------------------------------------------

IxThread::~IxThread()
{
    // IxFinalThread has ended the thread; this only closes what is left.
    EndThread();
}

BOOL IxThread::Start(int priority)
{
    HANDLE launched = nullptr;
    {
        IxLockGuard hold(m_threadLock);
        if (m_hThread) {
            // Asked while it runs (its own rounds included: the handle is
            // stored before the thread runs): a wake.
            if (ThreadActive(m_hThread)) {
                if (priority >= 0)
                    SetPriority(priority);
                m_nState = IXTHREAD_START_REQUESTED;
                SetEvent(m_hRunEvent);
                return TRUE;
            }
            // The thread ended after a stop request: start a new one.
            CloseHandles();
        }

        m_hRunEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        if (!m_hRunEvent) {
            ThreadFailure(1967, u"failed to create Event for Executing", this);
            return FALSE;
        }
        m_bRun = 1;
        m_nState = IXTHREAD_IDLE;
        m_hThread = CreateSuspended(ThreadEntry, this, &m_dwThreadId, priority, m_nPriority);
        if (!m_hThread) {
            ThreadFailure(1979, u"failed to create Thread", this);
            CloseAndClear(m_hRunEvent);
            return FALSE;
        }
        launched = m_hThread;
    }
    // Let run outside the lock: its first round may take it.
    LetRun(launched);
    return TRUE;
}

BOOL IxThread::Stop(DWORD timeoutMs)
{
    const IxThreadHandles handles = TakeHandles();
    if (!StopThread(handles.thread, handles.id, handles.wake, m_bRun, timeoutMs, true, this))
        return FALSE;
    CloseHandlesOf(handles.thread);
    return TRUE;
}

void IxThread::EndThread()
{
    const IxThreadHandles handles = TakeHandles();
    EndAndJoin(handles.thread, handles.id, handles.wake, m_bRun);
    CloseHandlesOf(handles.thread);
}

IxThreadHandles IxThread::TakeHandles() const
{
    IxLockGuard hold(m_threadLock);
    return {m_hThread, m_hRunEvent, m_dwThreadId};
}

void IxThread::CloseHandlesOf(HANDLE thread)
{
    // Waited for outside the lock: a Start meanwhile may have made another.
    IxLockGuard hold(m_threadLock);
    if (m_hThread == thread)
        CloseHandles();
}

void IxThread::CloseHandles()
{
    CloseAndClear(m_hThread);
    CloseAndClear(m_hRunEvent);
    m_nState = IXTHREAD_IDLE;
}

void IxThread::SetPriority(int priority)
{
    IxLockGuard hold(m_threadLock);
    m_nPriority = priority;
    if (m_hThread)
        SetThreadPriority(m_hThread, priority);
}

BOOL IxThread::IsRunning() const
{
    IxLockGuard hold(m_threadLock);
    return ThreadActive(m_hThread);
}

HANDLE IxThread::GetThreadHandle() const
{
    IxLockGuard hold(m_threadLock);
    return m_hThread;
}

HANDLE IxThread::RunEvent() const
{
    IxLockGuard hold(m_threadLock);
    return m_hRunEvent;
}

DWORD IxThread::ThreadEntry(LPVOID parameter)
{
    auto* thread = static_cast<IxThread*>(parameter);
    thread->m_runningId = std::this_thread::get_id();
    thread->m_nState = IXTHREAD_EXECUTING;
    DWORD result = thread->Run();
    thread->m_nState = IXTHREAD_IDLE;
    thread->m_runningId = std::thread::id();
    return result;
}

BOOL IxThread::IsAtRest() const
{
    if (!IsRunning() || m_nState == IXTHREAD_WAITING)
        return TRUE;
    const std::thread::id id = m_runningId.load();
    if (id == std::thread::id())
        return FALSE; // started, not yet running its loop
    const std::optional<std::uint64_t> deadline = platform::TimedWaitDeadline(id);
    return deadline && *deadline > platform::NowMs();
}

DWORD IxThread::Run()
{
    // The run event stays while this thread runs.
    const HANDLE runEvent = RunEvent();
    while (m_bRun) {
        m_nState = IXTHREAD_EXECUTING;
        ResetEvent(runEvent);
        if (Execute())
            continue;
        // A Start during Execute has set the state and the event: go round
        // again. Otherwise sleep until Start or Stop sets the event (or the
        // idle wait runs out).
        if (m_bRun && m_nState != IXTHREAD_START_REQUESTED) {
            const DWORD wait = IdleWaitMs();
            m_nState = IXTHREAD_WAITING;
            WaitForSingleObject(runEvent, wait);
            m_nState = IXTHREAD_IDLE;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------

IxWaitThread::~IxWaitThread()
{
    // IxFinalThread has ended the thread; this only closes what is left.
    EndThread();
}

BOOL IxWaitThread::Start(LPCWSTR eventName, DWORD intervalMs, int priority)
{
    m_dwInterval = intervalMs;
    HANDLE launched = nullptr;
    {
        IxLockGuard hold(m_threadLock);
        if (m_hThread) {
            if (ThreadActive(m_hThread))
                return TRUE;
            CloseHandles(); // ended after a stop request: start a new one
        }

        m_hEvent = CreateEventW(nullptr, TRUE, FALSE, eventName);
        if (m_hEvent)
            m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!m_hStopEvent) {
            WaitingFailure(2156, u"failed to create Event for Waiting", eventName, this);
            CloseHandles();
            return FALSE;
        }
        m_bRun = 1;
        m_hThread = CreateSuspended(ThreadEntry, this, &m_dwThreadId, priority, m_nPriority);
        if (!m_hThread) {
            WaitingFailure(2167, u"failed to create Thread for Waiting", eventName, this);
            CloseHandles();
            return FALSE;
        }
        launched = m_hThread;
    }
    LetRun(launched);
    return TRUE;
}

BOOL IxWaitThread::Stop(DWORD timeoutMs)
{
    const IxThreadHandles handles = TakeHandles();
    if (!StopThread(handles.thread, handles.id, handles.wake, m_bRun, timeoutMs, false, this))
        return FALSE;
    CloseHandlesOf(handles.thread);
    return TRUE;
}

void IxWaitThread::EndThread()
{
    const IxThreadHandles handles = TakeHandles();
    EndAndJoin(handles.thread, handles.id, handles.wake, m_bRun);
    CloseHandlesOf(handles.thread);
}

IxThreadHandles IxWaitThread::TakeHandles() const
{
    IxLockGuard hold(m_threadLock);
    return {m_hThread, m_hStopEvent, m_dwThreadId};
}

void IxWaitThread::CloseHandlesOf(HANDLE thread)
{
    IxLockGuard hold(m_threadLock);
    if (m_hThread == thread)
        CloseHandles();
}

void IxWaitThread::CloseHandles()
{
    CloseAndClear(m_hThread);
    CloseAndClear(m_hEvent);
    CloseAndClear(m_hStopEvent);
}

BOOL IxWaitThread::IsRunning() const
{
    IxLockGuard hold(m_threadLock);
    return ThreadActive(m_hThread);
}

DWORD IxWaitThread::ThreadEntry(LPVOID parameter)
{
    static_cast<IxWaitThread*>(parameter)->Loop();
    return 0;
}

void IxWaitThread::Loop()
{
    // The private stop event wakes the thread without touching the named
    // event, which other programs of the unit share. Both stay while this
    // thread runs.
    HANDLE handles[2] = {};
    {
        IxLockGuard hold(m_threadLock);
        handles[0] = m_hEvent;
        handles[1] = m_hStopEvent;
    }
    while (m_bRun) {
        DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0 + 1)
            continue;
        if (result != WAIT_OBJECT_0)
            break;
        ResetEvent(m_hEvent);
        while (m_bRun && Do()) {
            DWORD interval = m_dwInterval;
            if (interval)
                WaitForSingleObject(handles[1], interval); // a stop cuts the pause short
        }
    }
}

// ---------------------------------------------------------------------------

BOOL IxSelfThread::Start(int priority)
{
    if (m_hThread.load())
        return FALSE;
    HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, this, CREATE_SUSPENDED, &m_dwThreadId);
    if (!thread) {
        ThreadFailure(2288, u"failed to create Thread for Self", this);
        return FALSE;
    }
    m_hThread = thread;
    if (priority >= 0)
        SetThreadPriority(thread, priority);
    // From here on the thread may end and delete the object at any moment.
    ResumeThread(thread);
    return TRUE;
}

BOOL IxSelfThread::Kill(DWORD timeoutMs)
{
    // Once the flag is clear the thread may delete the object at any moment:
    // everything needed is read before.
    HANDLE thread = m_hThread.load();
    bool ownThread = thread && GetCurrentThreadId() == m_dwThreadId;
    m_bRun = 0;
    if (ownThread)
        return FALSE;
    if (!thread)
        return TRUE; // not started
    // The thread closes its handle only after deleting the object, so both a
    // wait that sees the thread end and one that finds the handle closed
    // mean the object is gone.
    if (WaitForSingleObject(thread, timeoutMs) == WAIT_TIMEOUT) {
        StillRunningWarning(timeoutMs, this);
        return FALSE;
    }
    return TRUE;
}

DWORD IxSelfThread::ThreadEntry(LPVOID parameter)
{
    auto* self = static_cast<IxSelfThread*>(parameter);
    DWORD result = self->Run();
    HANDLE thread = self->m_hThread.load();
    delete self;
    CloseHandle(thread);
    return result;
}

// ---------------------------------------------------------------------------

IxWorkerThread::IxWorkerThread(IxNotifyTarget* target) : m_pNotify(target)
{
    if (m_pNotify)
        m_pNotify->AddRef();
}

IxWorkerThread::~IxWorkerThread()
{
    if (m_pNotify)
        m_pNotify->Release();
}

int IxWorkerThread::Connect(LPARAM, LPARAM)
{
    return 0;
}

BOOL IxWorkerThread::Report(WORD code)
{
    if (m_pNotify)
        ReportValue(code, IxWeakRef<IxWorkerThread>(this).Word());
    return TRUE;
}

BOOL IxWorkerThread::ReportValue(WORD code, LPARAM value) const
{
    return m_pNotify ? m_pNotify->Post(code, value) : FALSE;
}

// ---------------------------------------------------------------------------
// IxWindowWaiter

IxWindowWaiter::IxWindowWaiter(IxNotifyTarget* target, LPCWSTR title, DWORD intervalMs)
    : IxWorkerThread(target), m_strTitle(title), m_dwInterval(intervalMs)
{
}

int IxWindowWaiter::Execute()
{
    if (m_dwInterval == 0) {
        OnWaitResult(-1);
        m_strTitle.Release();
        return 0;
    }
    if (!FindWindowW(nullptr, m_strTitle.Text())) {
        OnWaitResult(1);
        Sleep(m_dwInterval);
        return 1;
    }
    OnWaitResult(0);
    return 0;
}

void IxWindowWaiter::OnWaitResult(int) {}
