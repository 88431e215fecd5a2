/*
 * Tracks a message posted as a leader and a follower to the same window. Retrieval calls
 * MessageTaken when the leader comes out, starting the follower's hold, then asks FollowerDueMs
 * when the follower may come out, and calls FollowerTaken once it has. WaitTaken lets another
 * thread block until then.
 */
#include "platform/ui/PostedPair.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/os/Thread.h"
#include "platform/ui/WindowInternal.h"

namespace platform {

PostedPair::PostedPair(DWORD holdMs, DWORD receiverThread) : m_holdMs(holdMs), m_receiverThread(receiverThread) {}

bool PostedPair::WaitTaken(std::uint64_t deadlineMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Only the receiving thread's own retrieval takes the follower, so on that thread a wait could
    // never end; it reports the state at once.
    if (GetCurrentThreadId() == m_receiverThread)
        return m_taken;
    return WaitUntilMs(m_changed, lock, deadlineMs, [this] { return m_taken; });
}

std::uint64_t PostedPair::FollowerDueMs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dueMs;
}

void PostedPair::MessageTaken(std::uint64_t nowMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dueMs = nowMs + m_holdMs;
}

void PostedPair::FollowerTaken()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_taken = true;
    }
    m_changed.notify_all();
}

std::shared_ptr<PostedPair> PostMessagePair(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LPARAM followerParam,
                                            DWORD holdMs)
{
    // Only a local window with a queue of its own can take a pair; remote, broadcast and null
    // targets are refused.
    if (wm::IsRemote(hwnd) || hwnd == HWND_BROADCAST || !hwnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<wm::MessageQueue> q = wm::QueueOf(hwnd);
    if (!q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The receiver's thread id comes from the queue, so WaitTaken can tell when it is called on
    // that thread.
    auto pair = std::make_shared<PostedPair>(holdMs, q->threadId);
    wm::PostPairTo(q, hwnd, message, wParam, lParam, followerParam, pair);
    return pair;
}

} // namespace platform
