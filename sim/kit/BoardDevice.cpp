/*
 * Test doubles of the board's devices build on this base. IoControl asks the fault plan about each
 * call, answers it through the subclass's Control unless a fault refuses or silences it, and
 * records the call. Subclasses post window messages through Post and PostPair, which record what
 * they sent. One mutex, m_recordLock, guards the call and post records, the registered window and
 * the open count, and the fault plan locks itself. Control and the posting calls therefore run
 * without the record lock held.
 */
#include "sim/kit/BoardDevice.h"

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/ui/Window.h"
#include "sim/kit/UnitWindow.h"

#include <algorithm>
#include <cstring>

namespace sim {

// Open only counts the handle: access and share are not looked at, so opening never fails.
bool CBoardDevice::Open(DWORD, DWORD)
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    ++m_open;
    return true;
}

// Pairs with Open; OpenHandles reports the difference between the two counts.
void CBoardDevice::Close()
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    --m_open;
}

BOOL CBoardDevice::IoControl(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    Call call;
    call.code = code;
    // Only the first kInputBytes are recorded: a 5000-byte input is kept as its first 4096 bytes,
    // while Control still sees all of it.
    if (in && inSize > 0)
        call.input.assign(in, in + std::min(inSize, kInputBytes));
    call.outSize = outSize;
    // The plan counts this call as one Call event of its code before anything is answered, so
    // calls that end up refused or silenced advance a rule's count too.
    const std::optional<FaultRule> fault = m_faults.Next(FaultWhen::Call, code);
    BOOL result = FALSE;
    if (fault && fault->what == FaultWhat::Refuse) {
        result = Fail(fault->detail);
    } else if (fault && fault->what == FaultWhat::Silence) {
        // Silence has no answer to give, so the caller sees a timeout instead.
        result = Fail(ERROR_TIMEOUT);
    } else {
        // Delay only holds the answer back; the call is then answered by Control as usual.
        if (fault && fault->what == FaultWhat::Delay)
            Sleep(fault->detail);
        DWORD answered = 0;
        result = Control(code, in, inSize, out, outSize, &answered);
        // Garble flips only the first output byte, and only after a successful answer that wrote
        // at least one byte.
        if (result && fault && fault->what == FaultWhat::Garble && out && answered > 0)
            out[0] ^= 0xFF;
        // On a refused or silenced call *returned is left as the caller set it.
        if (returned)
            *returned = answered;
    }
    call.result = result;
    // The last error is read straight after the answer, so it is the one Fail or Control set on
    // this thread.
    call.error = result ? 0 : GetLastError();
    // Only the append is locked, and Control ran without the lock, so a subclass may call Window,
    // Post or the record readers from inside Control without deadlock.
    std::lock_guard<std::mutex> guard(m_recordLock);
    m_calls.Add(std::move(call));
    return result;
}

void CBoardDevice::FailNext(DWORD code, DWORD error)
{
    // A pending refusal of this code is dropped first, so a second call replaces the first one
    // rather than stacking on it, and an error of 0 only cancels.
    m_faults.Remove(FaultWhen::Call, code, FaultWhat::Refuse);
    if (error)
        m_faults.Add({FaultWhen::Call, code, 1, 1, FaultWhat::Refuse, error});
}

void CBoardDevice::SetSilent(bool silent)
{
    // kAnyKey here removes Silence call rules of every code, not only the all-codes one.
    m_faults.Remove(FaultWhen::Call, FaultRule::kAnyKey, FaultWhat::Silence);
    if (silent)
        m_faults.Add({FaultWhen::Call, FaultRule::kAnyKey, 1, FaultRule::kForever, FaultWhat::Silence, 0});
}

std::vector<CBoardDevice::Call> CBoardDevice::Calls() const
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    return m_calls.Items();
}

std::vector<CBoardDevice::Call> CBoardDevice::CallsOf(DWORD code) const
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    std::vector<Call> calls;
    // Only calls still held in the bounded record can be found.
    for (const Call& call : m_calls)
        if (call.code == code)
            calls.push_back(call);
    return calls;
}

std::vector<CBoardDevice::Posted> CBoardDevice::Posts() const
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    return m_posts.Items();
}

void CBoardDevice::ClearRecord()
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    m_calls.Clear();
    m_posts.Clear();
}

HWND CBoardDevice::Window() const
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    return m_window;
}

int CBoardDevice::OpenHandles() const
{
    std::lock_guard<std::mutex> guard(m_recordLock);
    return m_open;
}

bool CBoardDevice::InputIs(const BYTE* in, DWORD inSize, DWORD size)
{
    // Size 0 accepts a null input only when inSize is also 0; any other length fails even with a
    // valid pointer.
    if (inSize != size || (size > 0 && !in)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

bool CBoardDevice::OutputFits(const BYTE* out, DWORD outSize, DWORD size)
{
    // A null buffer fails even when size is 0.
    if (!out || outSize < size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Returns FALSE with the last error set, so a Control can end with return Fail(code).
BOOL CBoardDevice::Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool CBoardDevice::TakeWindow(const BYTE* in, DWORD inSize)
{
    // The registration must be exactly pointer-sized; any other length is refused with
    // ERROR_INVALID_PARAMETER and the old window kept.
    if (!InputIs(in, inSize, sizeof(HWND)))
        return false;
    std::lock_guard<std::mutex> guard(m_recordLock);
    // memcpy rather than a cast, because the input bytes need not be aligned for an HWND.
    std::memcpy(&m_window, in, sizeof(HWND));
    return true;
}

HWND CBoardDevice::Target() const
{
    // Window takes and releases the lock itself, so FindUnitWindow runs unlocked.
    HWND target = Window();
    return target ? target : FindUnitWindow();
}

void CBoardDevice::Post(const WCHAR* message, DWORD code, DWORD value)
{
    HWND target = Target();
    // delivered stays false when there is no target or PostMessageW fails; the post is recorded
    // either way.
    Posted posted{message, code, value, false};
    if (target)
        posted.delivered
            = PostMessageW(target, RegisterWindowMessageW(message), code, static_cast<LPARAM>(value)) != FALSE;
    std::lock_guard<std::mutex> guard(m_recordLock);
    m_posts.Add(std::move(posted));
}

std::shared_ptr<platform::PostedPair> CBoardDevice::PostPair(const WCHAR* message, DWORD code, DWORD value,
                                                             DWORD followerValue, DWORD holdMs)
{
    const HWND target = Target();
    std::shared_ptr<platform::PostedPair> pair;
    if (target)
        pair = platform::PostMessagePair(target, RegisterWindowMessageW(message), code, static_cast<LPARAM>(value),
                                         static_cast<LPARAM>(followerValue), holdMs);
    std::lock_guard<std::mutex> guard(m_recordLock);
    // Both halves are recorded together, and each gets the delivered flag from whether a pair came
    // back.
    m_posts.Add(Posted{message, code, value, pair != nullptr});
    m_posts.Add(Posted{message, code, followerValue, pair != nullptr});
    return pair;
}

} // namespace sim
