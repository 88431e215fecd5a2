#include "Lib_cpp/core/Thread.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/ItemTree.h"
#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/WeakRef.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/ui/Window.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Manual-reset event owned by a test.
struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
    void Set() const { SetEvent(handle); }
    void Reset() const { ResetEvent(handle); }
    bool WaitFor() const { return WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0; }
    bool IsSet() const { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }
};

// What a worker saw. Lives outside the worker, so that it can be read after
// the worker is gone.
struct Record {
    std::atomic<int> executed{0};
    Event entered; // set at the start of every Execute
    Event proceed; // when hold is set, Execute waits for it
    std::atomic<bool> hold{false};
    std::atomic<bool> stopAfter{false}; // Execute asks for the stop itself
    std::atomic<bool> returned{false};  // the last Execute has returned
};

class ProbeWorker : public IxThread {
public:
    explicit ProbeWorker(Record& record) : m_record(record) {}

    int Execute() override
    {
        m_record.returned = false;
        ++m_record.executed;
        m_record.entered.Set();
        if (m_record.hold)
            m_record.proceed.WaitFor();
        if (m_record.stopAfter)
            RequestStop();
        m_record.returned = true;
        return 0;
    }

private:
    Record& m_record;
};

void AwaitState(const IxThread& thread, LONG state)
{
    while (thread.GetState() != state)
        std::this_thread::yield();
}

TEST(IxThread, StartWhileExecutingRunsExecuteAgainWithoutWaiting)
{
    Record record;
    record.hold = true;
    IxFinalThread<ProbeWorker> worker(record);
    ASSERT_TRUE(worker.Start());
    record.entered.WaitFor();
    record.entered.Reset();

    EXPECT_TRUE(worker.Start()); // while the first Execute runs
    EXPECT_EQ(worker.GetState(), IXTHREAD_START_REQUESTED);
    record.hold = false;
    record.proceed.Set();
    record.entered.WaitFor();
    AwaitState(worker, IXTHREAD_WAITING);
    EXPECT_EQ(record.executed, 2);

    // An idle worker is woken by the next Start.
    record.entered.Reset();
    EXPECT_TRUE(worker.Start());
    record.entered.WaitFor();
    AwaitState(worker, IXTHREAD_WAITING);
    EXPECT_EQ(record.executed, 3);
    EXPECT_TRUE(worker.Stop(INFINITE));
    EXPECT_EQ(record.executed, 3);
}

TEST(IxThread, StopsWithinTimeOutAndStartsAgain)
{
    Record record;
    IxFinalThread<ProbeWorker> worker(record);
    ASSERT_TRUE(worker.Start(THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(worker.GetThreadHandle()), THREAD_PRIORITY_BELOW_NORMAL);
    AwaitState(worker, IXTHREAD_WAITING);
    EXPECT_TRUE(worker.IsRunning());

    platform::DebugCapture log;
    EXPECT_TRUE(worker.Stop(10000));
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetThreadHandle(), nullptr);
    EXPECT_EQ(worker.GetState(), IXTHREAD_IDLE);
    EXPECT_EQ(record.executed, 1);
    EXPECT_FALSE(log.Contains("warning"));

    ASSERT_TRUE(worker.Start());
    AwaitState(worker, IXTHREAD_WAITING);
    EXPECT_EQ(record.executed, 2);
    EXPECT_TRUE(worker.Stop(10000));
}

TEST(IxThread, StopOnEndedThreadOnlyClosesHandles)
{
    Record record;
    record.stopAfter = true;
    IxFinalThread<ProbeWorker> worker(record);
    ASSERT_TRUE(worker.Start());
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_NE(worker.GetThreadHandle(), nullptr);

    platform::DebugCapture log;
    EXPECT_TRUE(worker.Stop(0));
    EXPECT_EQ(worker.GetThreadHandle(), nullptr);
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(worker.Stop(0)); // nothing left to do
    EXPECT_EQ(record.executed, 1);
}

TEST(IxThread, StartAfterTheThreadEndedStartsANewOne)
{
    Record record;
    record.stopAfter = true;
    IxFinalThread<ProbeWorker> worker(record);
    ASSERT_TRUE(worker.Start());
    HANDLE first = worker.GetThreadHandle();
    ASSERT_EQ(WaitForSingleObject(first, INFINITE), WAIT_OBJECT_0);

    ASSERT_TRUE(worker.Start());
    ASSERT_EQ(WaitForSingleObject(worker.GetThreadHandle(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(record.executed, 2);
}

// A worker that starts itself in its first round (as a bridge does when a
// reply it reads on its own asks for another round), then goes round a few
// times, noting the threads that ran it.
class SelfStartingWorker : public IxThread {
public:
    static constexpr int kRounds = 40;

    int Execute() override
    {
        {
            std::lock_guard<std::mutex> hold(m_idsLock);
            m_ids.insert(std::this_thread::get_id());
        }
        if (m_rounds.fetch_add(1) == 0) {
            Start();
            s_selfStarted.Set();
        }
        return m_rounds < kRounds;
    }

    std::size_t ThreadsThatRanIt()
    {
        std::lock_guard<std::mutex> hold(m_idsLock);
        return m_ids.size();
    }
    int Rounds() const { return m_rounds; }

    static Event s_selfStarted;

private:
    std::mutex m_idsLock;
    std::set<std::thread::id> m_ids;
    std::atomic<int> m_rounds{0};
};
Event SelfStartingWorker::s_selfStarted;

TEST(IxThread, AWorkerThatStartsItselfInItsFirstRoundRunsOnOneThread)
{
    // The starter is held right after the new thread is let run until the
    // worker's own Start has come and gone: the worker meets its starter's
    // Start at the worst moment every time.
    IxSetThreadStartHook([] {
        static std::atomic<bool> holding{false};
        if (!holding.exchange(true)) {
            WaitForSingleObject(SelfStartingWorker::s_selfStarted.handle, testwait::kLimitMs);
            holding = false;
        }
    });
    struct HookReset {
        ~HookReset() { IxSetThreadStartHook(nullptr); }
    } hookReset;
    const std::size_t live = platform::LiveThreadCount();
    for (int pass = 0; pass < 5; ++pass) {
        SelfStartingWorker::s_selfStarted.Reset();
        {
            IxFinalThread<SelfStartingWorker> worker;
            ASSERT_TRUE(worker.Start());
            ASSERT_TRUE(WaitUntil([&] { return worker.Rounds() >= SelfStartingWorker::kRounds; }));
            EXPECT_EQ(1u, worker.ThreadsThatRanIt()) << "pass " << pass;
        }
        // The destructor waited for every thread that ran the worker.
        EXPECT_TRUE(WaitUntil([&] { return platform::LiveThreadCount() <= live; })) << "pass " << pass;
    }
}

// A worker with no members of its own.
class BareWorker : public IxThread {
public:
    static Record* s_record;

    int Execute() override
    {
        ++s_record->executed;
        s_record->entered.Set();
        s_record->proceed.WaitFor();
        s_record->returned = true;
        return 0;
    }
};
Record* BareWorker::s_record = nullptr;

// A worker that sleeps 100 ms per round, three rounds, then waits.
class NappingWorker : public IxThread {
public:
    int Execute() override
    {
        Sleep(100);
        return ++rounds < 3;
    }
    std::atomic<int> rounds{0};
};

TEST(IxThread, AtRestOnlyWhileItWaitsForTheClockOrForItsNextStart)
{
    platform::ManualClock clock(1000);
    IxFinalThread<NappingWorker> worker;
    EXPECT_TRUE(worker.IsAtRest()); // not started
    ASSERT_TRUE(worker.Start());
    // The test moves the clock only while the worker rests: each round's
    // sleep then ends exactly 100 ms after it began.
    std::uint64_t moved = 0;
    while (worker.rounds < 3 || !worker.IsAtRest()) {
        if (!worker.IsAtRest()) {
            std::this_thread::yield();
            continue;
        }
        if (worker.GetState() == IXTHREAD_WAITING)
            break;
        const std::optional<std::uint64_t> deadline = platform::TimedWaitDeadline(worker.GetRunningId());
        ASSERT_TRUE(deadline.has_value());
        EXPECT_EQ(*deadline, clock.Now() + 100 - moved % 100);
        clock.Advance(50);
        moved += 50;
    }
    EXPECT_EQ(worker.rounds, 3);
    EXPECT_EQ(moved, 300u);
    EXPECT_EQ(worker.GetState(), IXTHREAD_WAITING);
    EXPECT_NE(worker.GetRunningId(), std::thread::id());
}

TEST(IxThread, StopThatTimesOutWarnsAndDestructorStillWaits)
{
    Record record;
    BareWorker::s_record = &record;
    auto* worker = new IxFinalThread<BareWorker>;
    ASSERT_TRUE(worker->Start());
    record.entered.WaitFor();

    platform::DebugCapture log;
    EXPECT_FALSE(worker->Stop(20));
    EXPECT_TRUE(log.Text().starts_with("!!! warning [THREAD]"));
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_NE(worker->GetThreadHandle(), nullptr);

    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        record.proceed.Set();
    });
    delete worker;
    EXPECT_TRUE(record.returned);
    EXPECT_EQ(record.executed, 1); // the stop request held: no further round
    releaser.join();
}

TEST(IxThread, BoundedStopUnderAManualClockEndsWhenItsTimeHasPassed)
{
    // Nothing moves the clock while the test's own thread stops the worker:
    // the stop's wait ends after its length in real time, warns, and the
    // worker, still running, is waited for when it goes.
    platform::ManualClock clock(1000);
    Record record;
    BareWorker::s_record = &record;
    auto* worker = new IxFinalThread<BareWorker>;
    ASSERT_TRUE(worker->Start());
    record.entered.WaitFor();

    platform::DebugCapture log;
    std::atomic<bool> stopped{false};
    std::atomic<BOOL> result{TRUE};
    std::thread stopper([&] {
        result = worker->Stop(50);
        stopped = true;
    });
    const bool ended = WaitUntil([&] { return stopped.load(); });
    record.proceed.Set(); // lets an old, unbounded wait end too
    stopper.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.Contains("did not end within 50 ms"));
    EXPECT_EQ(clock.Now(), 1000u); // the clock was not moved for it
    delete worker;
    EXPECT_TRUE(record.returned);
}

// ---------------------------------------------------------------------------

class ProbeWaiter : public IxWaitThread {
public:
    explicit ProbeWaiter(int repeats) : m_repeats(repeats) {}

    int Do() override
    {
        ++calls;
        bool again = ++m_round < m_repeats;
        if (!again) {
            m_round = 0;
            done.Set();
        }
        return again ? 1 : 0;
    }

    std::atomic<int> calls{0};
    Event done;

private:
    int m_repeats;
    int m_round = 0;
};

TEST(IxWaitThread, RunsDoOncePerSignalWhileDoAnswersZero)
{
    struct Case {
        int repeats; // Do answers non-zero repeats - 1 times in a row
        DWORD interval;
    };
    for (Case c : {Case{1, 0}, Case{3, 0}, Case{3, 1}}) {
        SCOPED_TRACE(c.repeats * 10 + c.interval);
        IxFinalThread<ProbeWaiter> waiter(c.repeats);
        ASSERT_TRUE(waiter.Start(u"APP_EVENT_WAIT_TEST", c.interval));
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"APP_EVENT_WAIT_TEST");
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        for (int signal = 1; signal <= 3; ++signal) {
            waiter.done.Reset();
            SetEvent(event);
            waiter.done.WaitFor();
        }
        EXPECT_TRUE(waiter.Stop(INFINITE));
        EXPECT_EQ(waiter.calls, 3 * c.repeats);
        EXPECT_FALSE(waiter.IsRunning());
        CloseHandle(event);
    }
}

TEST(IxWaitThread, StopWakesTheWaitingThreadAndStartsAgain)
{
    IxFinalThread<ProbeWaiter> waiter(1);
    ASSERT_TRUE(waiter.Start(u"APP_EVENT_WAIT_STOP"));
    EXPECT_TRUE(waiter.Stop(INFINITE));
    EXPECT_EQ(waiter.calls, 0);

    ASSERT_TRUE(waiter.Start(u"APP_EVENT_WAIT_STOP"));
    HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"APP_EVENT_WAIT_STOP");
    ASSERT_NE(event, nullptr);
    SetEvent(event);
    waiter.done.WaitFor();
    EXPECT_EQ(waiter.calls, 1);
    CloseHandle(event);
    // The destructor stops it.
}

// ---------------------------------------------------------------------------

struct SelfRecord {
    std::atomic<bool> ran{false};
    std::atomic<bool> deleted{false};
    Event started;
};

class ProbeSelfThread : public IxSelfThread {
public:
    ProbeSelfThread(SelfRecord& record, bool loop) : m_record(record), m_loop(loop) {}
    ~ProbeSelfThread() override { m_record.deleted = true; }

    DWORD Run() override
    {
        m_record.ran = true;
        m_record.started.Set();
        while (m_loop && !IsStopRequested())
            Sleep(1);
        return 0;
    }

private:
    SelfRecord& m_record;
    bool m_loop;
};

TEST(IxSelfThread, RunsOnceAndDeletesItself)
{
    std::size_t live = platform::LiveThreadCount();
    SelfRecord record;
    auto* thread = new ProbeSelfThread(record, false);
    ASSERT_TRUE(thread->Start(THREAD_PRIORITY_IDLE));
    while (platform::LiveThreadCount() != live)
        std::this_thread::yield();
    EXPECT_TRUE(record.ran);
    EXPECT_TRUE(record.deleted);
}

TEST(IxSelfThread, KillStopsRunAndWaitsForTheEnd)
{
    SelfRecord record;
    auto* thread = new ProbeSelfThread(record, true);
    ASSERT_TRUE(thread->Start());
    record.started.WaitFor();
    EXPECT_TRUE(thread->Kill());
    EXPECT_TRUE(record.deleted);

    // Killed before it ever started: nothing to wait for, still the caller's.
    SelfRecord idle;
    auto* unstarted = new ProbeSelfThread(idle, true);
    EXPECT_TRUE(unstarted->Kill());
    EXPECT_TRUE(unstarted->IsStopRequested());
    delete unstarted;
    EXPECT_FALSE(idle.ran);
}

// ---------------------------------------------------------------------------

TEST(IxWorkerThread, HoldsAReferenceToItsTargetAndReportsWithOrWithoutOne)
{
    auto* target = new IxNotifyTarget(82);
    {
        IxFinalThread<IxWorkerThread> worker(target);
        EXPECT_EQ(target->GetRefCount(), 2);
        EXPECT_EQ(worker.GetNotifyTarget(), target);
        EXPECT_TRUE(worker.ReportPlaying());
        EXPECT_TRUE(worker.ReportPaused());
        EXPECT_TRUE(worker.ReportStopped());
        ASSERT_TRUE(worker.Start());
        EXPECT_EQ(worker.Connect(0, 0), 0);
    }
    EXPECT_EQ(target->GetRefCount(), 1);
    target->Release();

    IxFinalThread<IxWorkerThread> lone(nullptr);
    EXPECT_TRUE(lone.ReportPlaying());
    EXPECT_TRUE(lone.ReportPaused());
    EXPECT_TRUE(lone.ReportStopped());
}

// ---------------------------------------------------------------------------
// Ending on destruction: IxFinalThread

// A thread class is made only as IxFinalThread<T>: T itself is abstract.
static_assert(std::is_abstract_v<IxThread> && std::is_abstract_v<IxWaitThread>);
static_assert(std::is_abstract_v<IxWorkerThread> && std::is_abstract_v<IxWindowWaiter>);
static_assert(!std::is_abstract_v<IxFinalThread<IxWorkerThread>>);
static_assert(!std::is_abstract_v<IxFinalThread<IxWindowWaiter>>);
static_assert(std::is_final_v<IxFinalThread<IxWorkerThread>>);

// What the busy classes below saw, kept outside them.
struct EndRecord {
    Event running; // the thread is inside its work
    std::atomic<bool> prepared{false};
    std::atomic<bool> threadRunningWhenPrepared{false};
    std::atomic<bool> workEnded{false};
    std::atomic<bool> workEndedBeforeDestructor{false};
    std::atomic<int> heldWeakWhenDestroyed{-1};
};

// Works on its own heap members for as long as it runs, and does not end
// its thread in its destructor: the members are gone by the time a base
// destructor could end it (the AddressSanitizer build would see the thread
// touch them).
class BusyWorker : public IxThread {
public:
    explicit BusyWorker(EndRecord& record) : m_record(record) {}
    ~BusyWorker() override
    {
        m_record.workEndedBeforeDestructor = m_record.workEnded.load();
        m_record.heldWeakWhenDestroyed = IxWeakRef<BusyWorker>::Adopt(m_word).Get() != nullptr;
    }

    int Execute() override
    {
        m_word = IxWeakRef<BusyWorker>(this).Word();
        m_record.running.Set();
        while (!IsStopRequested()) {
            m_samples.push_back(static_cast<int>(m_samples.size()));
            if (m_samples.size() > 1000)
                m_samples.clear();
            m_name.Assign(m_samples.size() % 2 ? u"odd" : u"even");
        }
        m_record.workEnded = true;
        return 0;
    }

protected:
    void PrepareToEnd() override
    {
        m_record.threadRunningWhenPrepared = IsRunning() != FALSE;
        m_record.prepared = true;
    }

private:
    EndRecord& m_record;
    std::vector<int> m_samples;
    IxString m_name;
    std::atomic<LPARAM> m_word{0};
};

TEST(IxFinalThread, EndsTheThreadBeforeAnyDestructorOfTheClassRuns)
{
    EndRecord record;
    auto* worker = new IxFinalThread<BusyWorker>(record);
    ASSERT_TRUE(worker->Start());
    record.running.WaitFor();
    IxThread* base = worker; // deleted through a base pointer, as owners do
    delete base;
    EXPECT_TRUE(record.prepared);
    EXPECT_TRUE(record.threadRunningWhenPrepared);
    EXPECT_TRUE(record.workEnded);
    EXPECT_TRUE(record.workEndedBeforeDestructor);
    // The handles were retired with the end, before the class's destructor.
    EXPECT_EQ(record.heldWeakWhenDestroyed, 0);
}

TEST(IxFinalThread, AMemberThreadEndsBeforeItsOwnerGoes)
{
    EndRecord record;
    {
        struct Owner {
            explicit Owner(EndRecord& record) : worker(record) {}
            IxFinalThread<BusyWorker> worker;
        } owner(record);
        ASSERT_TRUE(owner.worker.Start());
        record.running.WaitFor();
    }
    EXPECT_TRUE(record.workEndedBeforeDestructor);

    // Never started: nothing to end.
    EndRecord idle;
    {
        IxFinalThread<BusyWorker> unused(idle);
    }
    EXPECT_TRUE(idle.prepared);
    EXPECT_FALSE(idle.threadRunningWhenPrepared);
    EXPECT_FALSE(idle.workEnded);
}

// A waiting thread whose Do keeps working on its own members until it is
// asked to stop.
class BusyWaiter : public IxWaitThread {
public:
    explicit BusyWaiter(EndRecord& record) : m_record(record) {}
    ~BusyWaiter() override { m_record.workEndedBeforeDestructor = m_record.workEnded.load(); }

    int Do() override
    {
        m_record.running.Set();
        while (!IsStopRequested())
            m_samples.assign(64, static_cast<int>(m_samples.size()));
        m_record.workEnded = true;
        return 0;
    }

private:
    EndRecord& m_record;
    std::vector<int> m_samples;
};

TEST(IxFinalThread, EndsAWaitingThreadBeforeItsMembersGo)
{
    EndRecord record;
    auto* waiter = new IxFinalThread<BusyWaiter>(record);
    ASSERT_TRUE(waiter->Start(u"APP_EVENT_FINAL_TEST"));
    HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"APP_EVENT_FINAL_TEST");
    ASSERT_NE(event, nullptr);
    SetEvent(event);
    record.running.WaitFor();
    delete waiter;
    EXPECT_TRUE(record.workEndedBeforeDestructor);
    CloseHandle(event);
}

// ---------------------------------------------------------------------------

TEST(IxLock, IsRecursiveAndKeepsOtherThreadsOut)
{
    IxLock lock;
    std::atomic<bool> trying{false};
    std::atomic<bool> released{false};
    bool enteredAfterRelease = false;
    std::thread other;
    {
        IxLockGuard outer(lock);
        {
            IxLockGuard inner(lock); // the holder may take it again
        }
        other = std::thread([&] {
            trying = true;
            IxLockGuard hold(lock);
            enteredAfterRelease = released;
        });
        while (!trying)
            std::this_thread::yield();
        released = true; // the outer guard still holds it until the scope ends
    }
    other.join();
    EXPECT_TRUE(enteredAfterRelease);
}

// ---------------------------------------------------------------------------

struct Counted : IxObject {
    explicit Counted(int& deaths) : m_deaths(deaths) {}
    ~Counted() override { ++m_deaths; }
    int& m_deaths;
};

TEST(IxObjectNode, OwnsAndDeletesItsChildren)
{
    int deaths = 0;
    auto* first = new Counted(deaths);
    auto* second = new Counted(deaths);
    {
        IxObjectNode node;
        EXPECT_FALSE(node.AddChild(nullptr));
        ASSERT_TRUE(node.AddChild(first));
        ASSERT_TRUE(node.AddChild(second));
        ASSERT_TRUE(node.AddChild(new Counted(deaths)));
        EXPECT_EQ(node.GetChildCount(), 3);
        EXPECT_EQ(node.FirstChild(), first);
        EXPECT_EQ(node.ChildAt(1), second);
        EXPECT_EQ(node.ChildAt(3), nullptr);
        EXPECT_EQ(node.IndexOfChild(second), 1);

        EXPECT_TRUE(node.RemoveChild(first));
        EXPECT_EQ(deaths, 1);
        EXPECT_FALSE(node.RemoveChild(first));
        EXPECT_EQ(node.IndexOfChild(second), 0);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(IxItemNode, AddChildNameRaisesTheExpectedCount)
{
    IxItemNode node(7, u"iPodRoot", 0);
    EXPECT_EQ(node.GetKind(), 7);
    EXPECT_TRUE(node.GetName().Equals(u"iPodRoot"));
    EXPECT_TRUE(node.IsCountUnknown());
    EXPECT_EQ(node.GetExpectedCount(), -1);
    EXPECT_FALSE(node.IsComplete());

    ASSERT_TRUE(node.AddChildName(u"Songs"));
    EXPECT_EQ(node.GetExpectedCount(), 1);
    EXPECT_EQ(node.GetLoadedCount(), 1);
    EXPECT_FALSE(node.IsCountUnknown());
    EXPECT_TRUE(node.IsComplete());

    // A larger announced count stays until the names catch up.
    node.SetExpectedCount(3);
    ASSERT_TRUE(node.AddChildName(u"Albums"));
    EXPECT_EQ(node.GetExpectedCount(), 3);
    EXPECT_FALSE(node.IsComplete());
    ASSERT_TRUE(node.AddChildName(u"Genres"));
    EXPECT_TRUE(node.IsComplete());
    EXPECT_EQ(node.GetItemCount(), 3);
    EXPECT_EQ(lstrcmpW(node.GetItems().TextAt(1), u"Albums"), 0);
}

TEST(IxItemNode, ChildrenAreItemNodes)
{
    IxItemNode root(7, u"iPodRoot", 0);
    auto* songs = new IxItemNode(5, u"Songs", 0);
    ASSERT_TRUE(root.AddChild(new IxItemNode(1, u"Playlists", 0)));
    ASSERT_TRUE(root.AddChild(songs));
    EXPECT_EQ(root.FirstChild()->GetKind(), 1);
    EXPECT_EQ(root.ChildAt(1), songs);
    EXPECT_EQ(root.ChildAt(2), nullptr);
    EXPECT_EQ(root.IndexOfChild(songs), 1);
}

TEST(IxItemCursor, ResetsToNoPosition)
{
    IxItemCursor cursor;
    cursor.m_strTitle.Assign(u"Title");
    cursor.m_nLength = 200;
    cursor.m_nPosition = 10;
    cursor.m_nCount = 12;
    cursor.m_nIndex = 3;
    cursor.Reset();
    EXPECT_TRUE(cursor.m_strTitle.IsEmpty());
    EXPECT_EQ(cursor.m_strTitle.Data(), nullptr);
    EXPECT_EQ(cursor.m_nLength, 0);
    EXPECT_EQ(cursor.m_nPosition, -1);
    EXPECT_EQ(cursor.m_nCount, -1);
    EXPECT_EQ(cursor.m_nIndex, -1);
}

// Records every result and lets the test wait for the next one.
class RecordingWaiter : public IxWindowWaiter {
public:
    RecordingWaiter(LPCWSTR title, DWORD interval) : IxWindowWaiter(nullptr, title, interval)
    {
        m_hResult = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    ~RecordingWaiter() override { CloseHandle(m_hResult); }
    void OnWaitResult(int result) override
    {
        results.push_back(result);
        last = result;
        SetEvent(m_hResult);
    }
    bool WaitResult() { return WaitForSingleObject(m_hResult, 10000) == WAIT_OBJECT_0; }
    std::vector<int> results; // written by the thread, read once it has stopped
    std::atomic<int> last{2};
    HANDLE m_hResult;
};

TEST(IxWindowWaiter, ReportsUntilTheWindowAppears)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WaiterTestClass";
    RegisterClassW(&wc);

    IxFinalThread<RecordingWaiter> waiter(u"Lumo", 1);
    ASSERT_TRUE(waiter.Start());
    ASSERT_TRUE(waiter.WaitResult()); // 1: not there yet
    HWND hwnd = CreateWindowExW(0, u"WaiterTestClass", u"Lumo", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Results keep coming until the waiter has seen the window.
    while (waiter.last != 0 && waiter.WaitResult()) {}
    ASSERT_TRUE(waiter.Stop(10000));
    ASSERT_GE(waiter.results.size(), 2u);
    EXPECT_EQ(waiter.results.front(), 1);
    EXPECT_EQ(waiter.results.back(), 0);
    DestroyWindow(hwnd);
    UnregisterClassW(u"WaiterTestClass", nullptr);
}

TEST(IxWindowWaiter, NoIntervalMeansNothingToWaitFor)
{
    IxFinalThread<RecordingWaiter> waiter(u"Lumo", 0);
    ASSERT_TRUE(waiter.Start());
    ASSERT_TRUE(waiter.WaitResult());
    ASSERT_TRUE(waiter.Stop(10000));
    EXPECT_EQ(waiter.results, std::vector<int>{-1});
    EXPECT_TRUE(waiter.GetTitle().IsEmpty());
}

} // namespace
