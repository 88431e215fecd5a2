// Posting and retrieving messages: the posted queue, WM_QUIT, the WM_PAINT
// and WM_TIMER made at retrieval, dispatch, and registered messages.
#include "platform/ui/Window.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/ui/WindowInternal.h"

#include <algorithm>

namespace platform::wm {
namespace {

// The number SetLastError gets from PostThreadMessageW when no queue belongs to the thread id.
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

thread_local DWORD t_lastMessageTime = 0;

// A null filter matches every message, the filter -1 matches only messages that have no window
// (thread messages), and any other filter matches that exact window only.
bool MatchesWindow(HWND filter, HWND hwnd)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
        return hwnd == nullptr;
    return hwnd == filter;
}

// Both bounds zero means no filter; otherwise the range is inclusive, so a low above high matches
// nothing.
bool InRange(UINT message, UINT low, UINT high)
{
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

// On each pass it answers sent messages, then returns the first matching posted message in queue
// order, then WM_QUIT, then a WM_PAINT, then the earliest due WM_TIMER. When nothing matches and
// wait is set, it sleeps until the queue changes or the earliest held follower or timer falls due,
// then starts over. With remove false only stale paint entries are dropped.
bool Retrieve(MSG* out, HWND filter, UINT low, UINT high, bool remove, bool wait)
{
    std::shared_ptr<MessageQueue> q = CurrentQueue();
    for (;;) {
        // Sent messages are answered before anything posted, outside the queue's lock.
        HandleSentMessages(*q);
        std::unique_lock<std::mutex> lock(q->lock);
        // A message sent between that call and taking the lock sends the loop round again, so it
        // too is answered before any posted one is returned.
        if (!q->sent.empty())
            continue;
        std::uint64_t now = NowMs();
        std::uint64_t nextDue = UINT64_MAX;
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            if (!MatchesWindow(filter, it->msg.hwnd) || !InRange(it->msg.message, low, high))
                continue;
            if (it->follower) {
                // Held until its hold has passed since its leader was taken;
                // what comes after it goes by.
                const std::uint64_t due = it->pair->FollowerDueMs();
                // A held follower sets the wait's deadline, so a waiting caller wakes when it
                // falls due.
                if (due > now) {
                    nextDue = std::min(nextDue, due);
                    continue;
                }
            }
            *out = it->msg;
            // A follower carries the time it fell due, not the time it was posted.
            if (it->follower)
                out->time = static_cast<DWORD>(it->pair->FollowerDueMs()); // when it fell due
            // Taking the leader starts the follower's hold, and taking the follower marks the pair
            // taken. With a hold of 500 and the leader taken at 1000, the follower comes out at
            // 1500 or later, stamped 1500.
            if (remove) {
                if (it->follower)
                    it->pair->FollowerTaken();
                else if (it->pair)
                    it->pair->MessageTaken(now);
                q->posted.erase(it);
            }
            // GetMessageTime reports this per thread.
            t_lastMessageTime = out->time;
            return true;
        }
        // WM_QUIT ignores the window and range filters and comes only after every matching posted
        // message. It is cleared only when removed, so a peek keeps reporting it.
        if (q->quit) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, static_cast<DWORD>(now), {0, 0}};
            if (remove)
                q->quit = false;
            t_lastMessageTime = out->time;
            return true;
        }
        if (InRange(WM_PAINT, low, high)) {
            // The system lock is taken while the queue's lock is held; PostMessageW's broadcast
            // releases the system lock before it posts, which keeps that order.
            std::lock_guard<std::recursive_mutex> wm(Sys().lock);
            for (auto it = q->paint.begin(); it != q->paint.end();) {
                Window* w = Find(*it);
                // Windows that are gone, hidden or already painted leave the paint list here, even
                // on a peek. A window that still has an update is returned again on each call
                // until its update is cleared.
                if (!w || !w->hasUpdate || !VisibleLocked(w)) {
                    it = q->paint.erase(it);
                    continue;
                }
                if (MatchesWindow(filter, *it)) {
                    *out = MSG{*it, WM_PAINT, 0, 0, static_cast<DWORD>(now), {0, 0}};
                    t_lastMessageTime = out->time;
                    return true;
                }
                ++it;
            }
        }
        if (InRange(WM_TIMER, low, high)) {
            Timer* best = nullptr;
            // Among the due timers the one due earliest wins; timers not yet due still set the
            // wait's deadline.
            for (Timer& t : q->timers) {
                if (!MatchesWindow(filter, t.hwnd))
                    continue;
                if (t.due <= now && (!best || t.due < best->due))
                    best = &t;
                nextDue = std::min(nextDue, t.due);
            }
            // The lParam carries the timer's procedure, which DispatchMessageW calls only after
            // checking it against a live timer. Rescheduling example: interval 100, due 1000,
            // taken at 1250 gives 1250 + 100 - 50 = 1300.
            if (best) {
                *out
                    = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
                          {0, 0}};
                // The timer keeps its schedule, as Windows' do: the next tick
                // is a period after this one was due, not after it was taken,
                // and periods missed meanwhile give no extra ticks.
                if (remove)
                    best->due = now + best->interval - (now - best->due) % best->interval;
                t_lastMessageTime = out->time;
                return true;
            }
        }
        // This is how PeekMessageW reports an empty queue.
        if (!wait)
            return false;
        // The counter is read under the lock, so a change made after this point ends the wait.
        std::uint64_t seen = q->changes;
        WaitUntilMs(q->changed, lock, nextDue, [&] { return q->changes != seen; });
    }
}

} // namespace

void PostTo(const std::shared_ptr<MessageQueue>& q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(q->lock);
    // The message is stamped with the tick count at posting and belongs to no pair.
    q->posted.push_back({MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}}, nullptr, false});
    q->Touch();
}

void PostPairTo(const std::shared_ptr<MessageQueue>& q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                LPARAM followerParam, const std::shared_ptr<PostedPair>& pair)
{
    // Leader and follower are pushed under one lock, so no other message lands between them; they
    // share the time stamp and differ only in lParam.
    std::lock_guard<std::mutex> lock(q->lock);
    const DWORD time = GetTickCount();
    q->posted.push_back({MSG{hwnd, message, wParam, lParam, time, {0, 0}}, pair, false});
    q->posted.push_back({MSG{hwnd, message, wParam, followerParam, time, {0, 0}}, pair, true});
    q->Touch();
}

} // namespace platform::wm

namespace platform {

using namespace platform::wm;

std::u16string RegisteredMessageName(UINT id)
{
    std::lock_guard<std::recursive_mutex> lock(Sys().lock);
    // Any id outside the registered range, ordinary messages included, yields an empty name;
    // PostMessageW then sends the number instead.
    if (id < kFirstRegisteredMessage || id - kFirstRegisteredMessage >= Sys().registeredNames.size())
        return {};
    return Sys().registeredNames[id - kFirstRegisteredMessage];
}

UINT FindRegisteredMessage(std::u16string_view name)
{
    std::lock_guard<std::recursive_mutex> lock(Sys().lock);
    // Names are matched after folding; an unregistered name gives 0.
    const auto it = Sys().registeredIds.find(FoldText(std::u16string(name)));
    return it == Sys().registeredIds.end() ? 0 : it->second;
}

std::size_t PostedMessageCount()
{
    auto q = CurrentQueue();
    // Counts posted messages only; WM_PAINT, WM_TIMER and WM_QUIT are made at retrieval and are
    // not in this count.
    std::lock_guard<std::mutex> lock(q->lock);
    return q->posted.size();
}

} // namespace platform

using namespace platform;
using namespace platform::wm;

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return FALSE;
    // With wait set, Retrieve returns only after it has a message, so the result depends only on
    // whether that message is WM_QUIT.
    Retrieve(msg, hwnd, filterMin, filterMax, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    // Only the PM_REMOVE bit is looked at.
    return Retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    // Key messages arrive with their characters already posted by the input
    // side, so there is nothing to translate.
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP);
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    // The lParam of a WM_TIMER is called only when it is the procedure of a
    // live timer: a posted WM_TIMER (even one from another process, through
    // the control socket) is an ordinary message.
    if (msg->message == WM_TIMER && msg->lParam) {
        if (TIMERPROC proc = LiveTimerProc(msg->hwnd, msg->wParam, msg->lParam)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
    }
    // Thread messages have no window procedure to go to.
    if (!msg->hwnd)
        return 0;
    if (msg->message != WM_PAINT)
        return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // The window's paintsBegun count is read before the call and again after it, without the
    // system lock held during the call. If the count has not moved and the update is still
    // pending, the procedure did not paint.
    unsigned begun;
    {
        std::lock_guard<std::recursive_mutex> lock(Sys().lock);
        Window* w = Find(msg->hwnd);
        if (!w)
            return 0;
        begun = w->paintsBegun;
    }
    LRESULT result = CallProc(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    // A window procedure that answers WM_PAINT without painting would be
    // asked again at once, for ever: its update is dropped instead.
    bool unpainted;
    {
        std::lock_guard<std::recursive_mutex> lock(Sys().lock);
        Window* w = Find(msg->hwnd);
        unpainted = w && w->paintsBegun == begun && w->hasUpdate;
    }
    if (unpainted)
        ClearUpdate(msg->hwnd);
    return result;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd) {
        PostTo(CurrentQueue(), nullptr, message, wParam, lParam);
        return TRUE;
    }
    // Targets are gathered under the system lock and posted after it is released, each to the
    // queue of its own window.
    if (hwnd == HWND_BROADCAST) {
        std::vector<std::pair<HWND, std::shared_ptr<MessageQueue>>> targets;
        {
            std::lock_guard<std::recursive_mutex> lock(Sys().lock);
            for (HWND h : Sys().topLevel)
                if (Window* w = Find(h))
                    targets.emplace_back(h, w->queue);
        }
        for (auto& [h, q] : targets)
            PostTo(q, h, message, wParam, lParam);
        return TRUE;
    }
    // A registered message goes by name so that the owner can map it to its own id; any other
    // message goes by number. A reply of "1" is success, a reply starting with "ERR" sets
    // ERROR_ACCESS_DENIED, and any other reply fails without setting an error.
    if (IsRemote(hwnd)) {
        std::u16string name = RegisteredMessageName(message);
        std::string word = name.empty() ? std::to_string(message) : "name:" + ToUtf8(name);
        std::string reply;
        if (!Remote({"post", RemoteId(hwnd), word, std::to_string(wParam), std::to_string(lParam)}, &reply))
            return FALSE;
        if (reply.rfind("ERR", 0) == 0) // the owner refuses to post it
            SetLastError(ERROR_ACCESS_DENIED);
        return reply == "1";
    }
    std::shared_ptr<MessageQueue> q = QueueOf(hwnd);
    if (!q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostTo(q, hwnd, message, wParam, lParam);
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<MessageQueue> q;
    {
        std::lock_guard<std::mutex> lock(Sys().queuesLock);
        // Queues are held weakly, so a thread whose queue is gone fails the same way as an unknown
        // id.
        auto it = Sys().queues.find(threadId);
        if (it != Sys().queues.end())
            q = it->second.lock();
    }
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    PostTo(q, nullptr, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->lock);
    // Quitting is a flag and not a posted message, so a second call only replaces the code.
    q->quit = true;
    q->quitCode = exitCode;
    q->Touch();
}

LONG GetMessageTime()
{
    // The time of the last message this thread retrieved, or 0 before any.
    return static_cast<LONG>(t_lastMessageTime);
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(Sys().lock);
    std::u16string folded = FoldText(name);
    auto it = Sys().registeredIds.find(folded);
    if (it != Sys().registeredIds.end())
        return it->second;
    // Ids are handed out consecutively from kFirstRegisteredMessage in order of registration; the
    // offset indexes registeredNames. Names that fold alike share one id and keep the spelling
    // first given.
    UINT id = kFirstRegisteredMessage + static_cast<UINT>(Sys().registeredNames.size());
    if (id > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Sys().registeredIds.emplace(folded, id);
    Sys().registeredNames.emplace_back(name);
    return id;
}
