// A message posted with its follower, as a key goes down and comes up again
// after its hold: the message goes into the window's queue as PostMessageW
// puts it, the same message with the follower's lParam behind it, and the
// window's thread takes the follower no sooner than the hold after it took
// the message. So the window sees the two that far apart however late its
// thread comes to the first and whatever delays the sender meanwhile: the
// hold is kept on the receiving side. Other messages, later ones of the same
// id included, go by the follower while it waits.
#pragma once

#include "platform/base/Types.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

class PostedPair {
public:
    PostedPair(DWORD holdMs, DWORD receiverThread);
    PostedPair(const PostedPair&) = delete;
    PostedPair& operator=(const PostedPair&) = delete;

    // Waits until the window's thread took the follower, or the platform
    // clock reached deadlineMs; whether it took it. On the window's own
    // thread it does not wait (it would wait for itself).
    bool WaitTaken(std::uint64_t deadlineMs);

    // The queue's own, with its lock held: when the follower falls due
    // (UINT64_MAX until the message was taken), and the two taken.
    std::uint64_t FollowerDueMs() const;
    void MessageTaken(std::uint64_t nowMs);
    void FollowerTaken();

private:
    const DWORD m_holdMs;
    const DWORD m_receiverThread;
    mutable std::mutex m_lock;
    std::condition_variable_any m_changed;
    std::uint64_t m_dueMs = UINT64_MAX;
    bool m_taken = false;
};

// Posts the pair: the message (hwnd, message, wParam, lParam), then its
// follower with followerParam, held holdMs after the message is taken. Null
// where PostMessageW fails; a window of another process is not offered
// (ERROR_INVALID_PARAMETER).
std::shared_ptr<PostedPair> PostMessagePair(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LPARAM followerParam,
                                            DWORD holdMs);

} // namespace platform
