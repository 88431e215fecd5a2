/*
 * Runs the menu's resource loading on a thread of its own. Execute prepares the plan and has it
 * register loaders per group, then queues the seven groups in a fixed order and walks that queue
 * one loader at a time. The user-interface thread reads each group's completion flag. Through
 * m_waitRequest it can also ask for a group to move to the front; the loader picks that request up
 * between two loaders, under m_lock. Each completed group sets the auto-reset event m_hLoaded, on
 * which WaitUntilResFinished sleeps, and each group's own cursor lets an interrupted group resume
 * where it stopped.
 */
#include "Source/gate/GateLoaderThread.h"

#include "Source/gate/GateEgl.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/os/Sync.h"

namespace gate {

GateLoaderThread::GateLoaderThread(IxGateLoadPlan& plan) : m_plan(plan)
{
    // Groups carry numbers 1-7 but sit at index number - 1; every range check below relies on
    // that.
    for (int i = 0; i < kGroupCount; ++i)
        m_groups[i].number = i + 1;
    m_queueCursor = m_queue.end();
    // Auto-reset and unsignalled (second and third arguments FALSE): each set wakes one wait, and
    // that wait consumes it.
    m_hLoaded = CreateEventW(nullptr, FALSE, FALSE, u"gate_Res_Loader");
}

GateLoaderThread::~GateLoaderThread()
{
    if (m_hLoaded)
        CloseHandle(m_hLoaded);
}

void GateLoaderThread::AddLoader(int group, std::function<void()> load)
{
    if (group < 1 || group > kGroupCount)
        return;
    m_groups[group - 1].loaders.push_back(std::move(load));
}

BOOL GateLoaderThread::IsGroupLoaded(int group)
{
    if (group < 1 || group > kGroupCount) {
        NKDbgPrintfW(u"[3dGate] Error : Check WaitUntilResFinished() \n");
        return FALSE;
    }
    if (m_bGroupLoaded[group - 1])
        return TRUE;
    // Only the latest request is kept: asking for another group before the loader looks overwrites
    // this one.
    m_waitRequest = group;
    return FALSE;
}

BOOL GateLoaderThread::WaitUntilResFinished(int group, DWORD timeoutMs)
{
    if (group < 1 || group > kGroupCount) {
        NKDbgPrintfW(u"[3dGate] Error : Check WaitUntilResFinished() \n");
        return FALSE;
    }
    // A deadline of UINT64_MAX means no limit, and the wait then uses INFINITE. Otherwise the time
    // left is recomputed each round: with 10000 ms and 4000 ms gone, the wait is 6000.
    const std::uint64_t deadline = platform::DeadlineAfter(timeoutMs);
    while (!m_bGroupLoaded[group - 1]) {
        const std::uint64_t now = platform::NowMs();
        if (deadline != UINT64_MAX && now >= deadline) {
            NKDbgPrintfW(u"[3dGate] Error : (Mode:%d) Resource Loading Timed Out \n", group);
            return FALSE;
        }
        const DWORD wait = deadline == UINT64_MAX ? INFINITE : static_cast<DWORD>(deadline - now);
        // The event is set when any group completes, including one finished before this wait
        // began, so a wake can belong to another group; that is logged and the loop waits again
        // with the time left.
        if (WaitForSingleObject(m_hLoaded, wait) == WAIT_OBJECT_0 && !m_bGroupLoaded[group - 1])
            NKDbgPrintfW(u"[3dGate] Warning!! (Mode:%d) Check Resource Loading \n", group);
    }
    NKDbgPrintfW(u"[3dGate] (Mode:%d) Resource Loading Success \n", group);
    return TRUE;
}

BOOL GateLoaderThread::CheckResourcePriority()
{
    IxLockGuard hold(m_lock);
    // exchange consumes the request, so each request is acted on at most once; a request for a
    // group already complete is dropped.
    const int request = m_waitRequest.exchange(0);
    if (request == 0)
        return FALSE;
    if (request < 0 || request > kGroupCount) {
        NKDbgPrintfW(u"[3dGate] Error : Check CheckResourcePriority() \n");
        return FALSE;
    }
    // A complete group is never loaded again.
    if (m_bGroupLoaded[request - 1])
        return FALSE;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (*it == request) {
            // splice keeps iterators valid. With queue 2,1,3,4,5,6,7, the cursor on 1 and a
            // request for 5, the queue becomes 5,2,1,3,4,6,7 and 5 runs next. Later 2, already
            // complete, is only passed, and 1 resumes from its own cursor.
            m_queue.splice(m_queue.begin(), m_queue, it);
            m_queueCursor = m_queue.begin();
            return TRUE;
        }
    }
    return FALSE;
}

std::vector<int> GateLoaderThread::QueueOrder() const
{
    IxLockGuard hold(m_lock);
    return {m_queue.begin(), m_queue.end()};
}

void GateLoaderThread::CompleteGroup(Group& group)
{
    m_bGroupLoaded[group.number - 1] = true;
    EventModify(m_hLoaded, EVENT_SET);
}

void GateLoaderThread::RunQueue()
{
    {
        IxLockGuard hold(m_lock);
        m_queueCursor = m_queue.begin();
    }
    const DWORD start = GetTickCount();
    for (;;) {
        // Stopped (the menu goes, the program ends): the rest stays unloaded;
        // the menu's end waits for this thread, so it ends between two loads.
        if (IsStopRequested()) {
            NKDbgPrintfW(u"[3dGate] Image Loading is Stopped (time:%d) :: %d\n", GetTickCount() - start,
                         GetTickCount());
            return;
        }
        Group* group = nullptr;
        {
            IxLockGuard hold(m_lock);
            // Only the cursor read is locked; the loader itself runs unlocked, so the
            // user-interface thread can post a request meanwhile.
            if (m_queueCursor == m_queue.end())
                break;
            group = &m_groups[*m_queueCursor - 1];
        }
        if (group->cursor < group->loaders.size()) {
            group->loaders[group->cursor]();
            // The loader has run: a priority move below never runs it again.
            if (++group->cursor == group->loaders.size())
                CompleteGroup(*group);
            // A granted request leaves the cursor on the new head, so the loop goes on there
            // without advancing.
            if (CheckResourcePriority())
                continue;
            if (group->cursor < group->loaders.size())
                continue;
        } else if (!m_bGroupLoaded[group->number - 1]) {
            CompleteGroup(*group); // a group without loaders
        }
        IxLockGuard hold(m_lock);
        ++m_queueCursor;
    }
    NKDbgPrintfW(u"[3dGate] Image Loading is Finished (time:%d) :: %d\n", GetTickCount() - start, GetTickCount());
}

int GateLoaderThread::Execute()
{
    // A second call returns at once, so the queue is built and run only once per object.
    if (m_ran)
        return 0;
    m_ran = true;
    // The uploads need a context current on this thread; without one the
    // images are still read and the groups still complete, untextured.
    GateEgl::MakeLoaderCurrent();
    m_plan.Prepare();
    m_plan.Register(*this);
    {
        IxLockGuard hold(m_lock);
        m_queue.clear();
        for (int group : {2, 1, 3, 4, 5, 6, 7})
            m_queue.push_back(group);
    }
    RunQueue();
    GateEgl::ReleaseLoader();
    m_plan.Finished();
    // The run is done: the thread ends after this round.
    RequestStop();
    return 0;
}

} // namespace gate
