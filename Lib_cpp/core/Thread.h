// The framework's thread classes and object bases.
//
// IxThread is a restartable worker: its loop calls Execute, again at once
// while Execute answers non-zero, and otherwise sleeps until the next Start.
// IxWaitThread sleeps on a named event and calls Do each time it is
// signalled. IxSelfThread runs Run once and deletes itself. IxWorkerThread is
// the base of the device bridges: a worker that reports to its owner through
// an IxNotifyTarget.
//
// No thread is ever killed. Stopping one clears its run flag, wakes it and
// waits for it: a worker ends after its current Execute, a waiting thread
// after its current Do, a self thread when its Run sees IsStopRequested().
// A Stop with a time-out that runs out leaves the thread running (logging a
// warning) and keeps its handles; a later Stop or the destructor waits again.
//
// Ending on destruction. A thread class (one derived from IxThread or
// IxWaitThread, at any depth) is made only as IxFinalThread<T>:
//
//     IxFinalThread<CTunerBridge> m_tuner{target};       // a member
//     auto* scan = new IxFinalThread<IxScanThread>(100, target, 0);
//
// IxFinalThread<T> is the final class of every thread object. Its destructor
// runs before any other: it calls the class's PrepareToEnd (a class whose
// thread needs more than the run flag to end, such as a wait on an event of
// its own, or that must report a cancel, does that there), ends the thread
// (waiting without limit) and retires the object's weak handles. Only then do
// the destructors of T and its bases run, so Execute and Do always see every
// member of the object, and no derived class needs to end the thread itself.
// The thread bases carry a pure virtual function that only IxFinalThread
// implements, so a thread class made any other way ("new CTunerBridge", a
// member "CTunerBridge m_tuner") does not compile: the compiler names the
// missing MadeAsIxFinalThread. A pointer or reference to T (or to a base) is
// used as before; deleting the object through it runs IxFinalThread's
// destructor first. Threads never delete their own object (except
// IxSelfThread, which does so after Run, and is made with new as itself) and
// never Stop themselves with a wait: a Stop called on the thread itself only
// clears the run flag.
//
// Reports. A worker reports to its owner with a weak handle to itself as the
// value (WeakRef.h), never its address: the owner resolves it on the
// user-interface thread, and a report that arrives after its worker was
// deleted resolves to null and is dropped.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Object.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/core/WeakRef.h"
#include "platform/base/Types.h"
#include "platform/os/Sync.h"
#include "platform/os/Thread.h"

#include <atomic>
#include <thread>
#include <type_traits>

// States of an IxThread.
enum : LONG {
    IXTHREAD_IDLE = 0,
    IXTHREAD_EXECUTING = 1,
    IXTHREAD_START_REQUESTED = 3, // Start while executing: Execute runs again
    IXTHREAD_WAITING = 4,         // waiting for the next Start
};

// A thread's handle, the event that wakes it and its id, read together
// under the thread object's lock.
struct IxThreadHandles {
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;
    DWORD id = 0;
};

// Tests only: called on the thread that starts a new thread, right after the
// new thread is let run and before Start returns (null: none). A test that
// holds here widens the moment a new thread meets its starter's Start.
void IxSetThreadStartHook(void (*hook)());

class IxThread : public IxObject {
public:
    IxThread() = default;
    // The thread has ended by now (IxFinalThread ended it).
    ~IxThread() override;

    // First call (or after the thread has ended): makes the run event and the
    // thread, which starts executing at once. Later calls only wake the
    // running thread, a call from its own Execute too (even its first): its
    // next Execute runs without waiting. One object never runs on two
    // threads. A priority of 0
    // or more is stored and applied. 1 on success, 0 on failure (last error
    // kind IXERR_THREAD).
    BOOL Start(int priority = -1);
    // Asks the thread to end after its current Execute and waits up to
    // timeoutMs (INFINITE = no limit), raising it to the caller's priority
    // meanwhile. When it ended (or had already ended), closes the handles and
    // answers 1. When it did not end in time, logs a warning, leaves it
    // running with its handles and answers 0.
    BOOL Stop(DWORD timeoutMs);
    // Clears the run flag only: the loop ends after the current Execute.
    void RequestStop() { m_bRun = 0; }
    void SetPriority(int priority);
    int GetPriority() const { return m_nPriority; }
    BOOL IsRunning() const;
    LONG GetState() const { return m_nState; }
    // The running thread's id (a default id while none runs).
    std::thread::id GetRunningId() const { return m_runningId.load(); }
    // The thread is at rest: none runs, it waits for its next Start, or,
    // under a manual clock, it waits in a timed wait or a sleep that is not
    // due yet. A test that moves a manual clock while the thread works moves
    // it only while the thread is at rest, so the thread sees every moment.
    BOOL IsAtRest() const;
    HANDLE GetThreadHandle() const;

    // The work of one round; non-zero asks for another round at once, 0
    // waits for the next Start.
    virtual int Execute() { return 0; }
    // How long the loop may wait for the next Start after a round that
    // asked for none; when it runs out, the loop goes round again.
    virtual DWORD IdleWaitMs() { return INFINITE; }
    // The thread's loop.
    virtual DWORD Run();

protected:
    // Called first by IxFinalThread's destructor, with the whole object
    // still there and the thread perhaps running; the thread is ended right
    // after. Override it when the thread needs more than the run flag and the
    // run event to end, or when ending must be reported.
    virtual void PrepareToEnd() {}
    // Requests the stop, waits without limit for the thread and closes the
    // handles (IxFinalThread's destructor; the base destructor again).
    void EndThread();
    BOOL IsStopRequested() const { return m_bRun == 0; }
    // The event Start and Stop set (manual-reset); it stays while the thread
    // runs.
    HANDLE RunEvent() const;

    std::atomic<int> m_nPriority{-1};
    std::atomic<LONG> m_nState{IXTHREAD_IDLE};
    std::atomic<LONG> m_bRun{0};

private:
    // Implemented only by IxFinalThread (see the top of this file).
    virtual void MadeAsIxFinalThread() = 0;
    static DWORD ThreadEntry(LPVOID parameter);
    IxThreadHandles TakeHandles() const;
    // Closes the handles when they are still those of the thread given
    // (waited for outside the lock, while a Start may have made another).
    void CloseHandlesOf(HANDLE thread);
    void CloseHandles();

    // The handles and the id are stored before the thread runs, and read
    // and written under the lock: a thread that starts its own object finds
    // itself there, and a Start never makes a second thread for one object.
    mutable IxLock m_threadLock;
    HANDLE m_hThread = nullptr;
    HANDLE m_hRunEvent = nullptr;
    DWORD m_dwThreadId = 0;
    std::atomic<std::thread::id> m_runningId{};
};

class IxWaitThread : public IxObject {
public:
    IxWaitThread() = default;
    // The thread has ended by now (IxFinalThread ended it).
    ~IxWaitThread() override;

    // Stores the interval. When no thread runs: opens the named event (a
    // manual-reset event, made non-signalled when it does not exist yet) and
    // starts the thread that waits on it. 1 on success, 0 on failure (last
    // error kind IXERR_THREAD).
    BOOL Start(LPCWSTR eventName, DWORD intervalMs = 0, int priority = -1);
    // Wakes the thread, which ends after its current Do, and waits up to
    // timeoutMs. As IxThread::Stop: 1 and handles closed when it ended, 0 and
    // a warning when it is still running.
    BOOL Stop(DWORD timeoutMs);
    BOOL IsRunning() const;

    // Called on the thread when the event was signalled, again after the
    // interval while it answers non-zero.
    virtual int Do() { return 0; }

protected:
    // As IxThread's.
    virtual void PrepareToEnd() {}
    void EndThread();
    BOOL IsStopRequested() const { return m_bRun == 0; }

    int m_nPriority = -1;
    std::atomic<DWORD> m_dwInterval{0};
    std::atomic<LONG> m_bRun{1};

private:
    virtual void MadeAsIxFinalThread() = 0;
    static DWORD ThreadEntry(LPVOID parameter);
    void Loop();
    IxThreadHandles TakeHandles() const;
    void CloseHandlesOf(HANDLE thread);
    void CloseHandles();

    // As IxThread's: stored before the thread runs, used under the lock.
    mutable IxLock m_threadLock;
    HANDLE m_hThread = nullptr;
    HANDLE m_hEvent = nullptr;     // the named event
    HANDLE m_hStopEvent = nullptr; // private: wakes the thread for a stop
    DWORD m_dwThreadId = 0;
};

// A one-shot thread that owns itself: after Run returns, the thread closes
// its handle and deletes the object. Create it with new; once Start has
// succeeded, only the thread deletes it.
class IxSelfThread : public IxObject {
public:
    IxSelfThread() = default;

    // 1 on success; 0 on failure (last error kind IXERR_THREAD; the object
    // then stays the caller's) or when it was started before.
    BOOL Start(int priority = -1);
    // Asks Run to end (IsStopRequested becomes true) and waits up to
    // timeoutMs for the thread. 1 when it ended: the object is then deleted.
    // 0 when it did not end in time (a warning is logged; it deletes itself
    // whenever Run returns) or when called from its own Run.
    BOOL Kill(DWORD timeoutMs = INFINITE);
    BOOL IsStopRequested() const { return m_bRun == 0; }

    // The thread's work; it should return soon once IsStopRequested().
    virtual DWORD Run() { return 0; }

protected:
    std::atomic<HANDLE> m_hThread{nullptr};
    std::atomic<LONG> m_bRun{1};

private:
    static DWORD ThreadEntry(LPVOID parameter);

    DWORD m_dwThreadId = 0;
};

// Codes of a worker's reports to its owner. The value of every report is
// the worker's weak handle; the owner takes it back on the user-interface
// thread with IxWeakRef<TheWorker>::Adopt(value).Get(), which is null when the
// worker has been deleted since (the report is then dropped).
enum : WORD {
    IXWORKER_REPORT_PLAYING = 16,
    IXWORKER_REPORT_STOPPED = 18,
    IXWORKER_REPORT_PAUSED = 20,
};

// The base of the device bridges and the file threads: a worker that
// reports to its owner through an IxNotifyTarget.
class IxWorkerThread : public IxThread {
public:
    // Takes a reference to the owner's target (which may be null).
    explicit IxWorkerThread(IxNotifyTarget* target);
    // Drops the target reference (the thread has ended: IxFinalThread).
    ~IxWorkerThread() override;

    // Opens the device's connection; the bridges give it a body.
    virtual int Connect(LPARAM first, LPARAM second);

    // Post the report with this worker's weak handle as the value; 1 with or
    // without a target (nothing is posted without one).
    BOOL ReportPlaying() { return Report(IXWORKER_REPORT_PLAYING); }
    BOOL ReportPaused() { return Report(IXWORKER_REPORT_PAUSED); }
    BOOL ReportStopped() { return Report(IXWORKER_REPORT_STOPPED); }

    IxNotifyTarget* GetNotifyTarget() const { return m_pNotify; }

protected:
    // Posts {target id, code} with the worker's weak handle as the value;
    // may be called from any thread. 1 with or without a target.
    BOOL Report(WORD code);
    // Posts {target id, code} with another value (counts, an error code);
    // 0 without a target.
    BOOL ReportValue(WORD code, LPARAM value) const;

    IxNotifyTarget* const m_pNotify;
};

// The final class of every thread object (see the top of this file): T is
// a class derived from IxThread or IxWaitThread; IxFinalThread<T> is made
// with T's constructors and ends the thread before T's destructor runs.
template <class T> class IxFinalThread final : public T {
    static_assert(std::is_base_of_v<IxThread, T> || std::is_base_of_v<IxWaitThread, T>,
                  "IxFinalThread makes classes derived from IxThread or IxWaitThread");

public:
    using T::T;
    ~IxFinalThread() override
    {
        this->PrepareToEnd();
        this->EndThread();
        this->RetireWeakRefs();
    }

private:
    void MadeAsIxFinalThread() override {}
};

// Waits on its thread for a top-level window with a given title to appear,
// looking again every interval, and tells the owner through OnWaitResult:
// 1 while the window is not there yet, 0 once it is, -1 when there is
// nothing to wait for (an interval of 0; the title is dropped).
class IxWindowWaiter : public IxWorkerThread {
public:
    IxWindowWaiter(IxNotifyTarget* target, LPCWSTR title, DWORD intervalMs);

    int Execute() override;
    const IxString& GetTitle() const { return m_strTitle; }

protected:
    // Called on the waiter's thread.
    virtual void OnWaitResult(int result);

    IxString m_strTitle;
    DWORD m_dwInterval;
};
