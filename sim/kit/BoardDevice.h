// What the board's devices share: the record of the last control calls
// with their bytes (bounded: the oldest go first), the fault plan a test
// makes them misbehave by (FaultPlan.h; a call is refused with the rule's
// error, silence times out, a garbled answer has its first byte changed, a
// delay holds the answer on the platform's clock), the window a driver
// posts its messages to, and the record of the last of those messages.
//
// A driver posts to the window registered with it; before one is
// registered, to the main window "PLAYER" when there is one. A message that
// no window takes is still recorded (delivered false).
#pragma once

#include "platform/base/Types.h"
#include "platform/io/Device.h"
#include "platform/ui/PostedPair.h"

#include "sim/kit/FaultPlan.h"
#include "sim/kit/Record.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class CBoardDevice : public platform::Device {
public:
    // Records kept of calls and of posted messages, each.
    static constexpr std::size_t kRecordLimit = CRecord<int>::kLimit;
    // The input bytes of one call kept at most.
    static constexpr DWORD kInputBytes = 4096;

    struct Call {
        DWORD code = 0;
        std::vector<BYTE> input; // the first kInputBytes
        DWORD outSize = 0;
        BOOL result = FALSE;
        DWORD error = 0; // last error of a failed call
    };

    struct Posted {
        std::u16string message; // registered message name
        DWORD code = 0;         // wParam
        DWORD value = 0;        // lParam
        bool delivered = false;
    };

    bool Open(DWORD access, DWORD share) override;
    void Close() override;
    // Records the call and answers it through Control, unless the fault
    // plan has a fault due for it.
    BOOL IoControl(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) final;

    CFaultPlan& Faults() { return m_faults; }
    // The next call of the code fails with the error (0 cancels).
    void FailNext(DWORD code, DWORD error);
    // Every call fails with ERROR_TIMEOUT while set.
    void SetSilent(bool silent);

    std::vector<Call> Calls() const;
    std::vector<Call> CallsOf(DWORD code) const;
    std::vector<Posted> Posts() const;
    void ClearRecord();
    HWND Window() const;
    int OpenHandles() const;

    // Helpers for answering calls (also for the parts of a device).
    // Fails with ERROR_INVALID_PARAMETER unless the input is exactly size
    // bytes (size 0: no input).
    static bool InputIs(const BYTE* in, DWORD inSize, DWORD size);
    // Fails with ERROR_INVALID_PARAMETER unless there is room for size bytes.
    static bool OutputFits(const BYTE* out, DWORD outSize, DWORD size);
    static BOOL Fail(DWORD error);

protected:
    // Answers one call; the record and the fault plan are handled. The
    // device's own lock is not held.
    virtual BOOL Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) = 0;
    // Takes a pointer-sized window handle as the registration input.
    bool TakeWindow(const BYTE* in, DWORD inSize);
    void Post(const WCHAR* message, DWORD code, DWORD value);
    // Posts the message and, holdMs after the window took it, the same with
    // followerValue (PostedPair.h): a key's going down and coming up, held
    // on the unit's side. Both are recorded; null when no window took them.
    std::shared_ptr<platform::PostedPair> PostPair(const WCHAR* message, DWORD code, DWORD value, DWORD followerValue,
                                                   DWORD holdMs);

private:
    HWND Target() const; // the window posts go to, or null

    mutable std::mutex m_recordLock;
    CRecord<Call> m_calls;
    CRecord<Posted> m_posts;
    CFaultPlan m_faults;
    HWND m_window = nullptr;
    int m_open = 0;
};

} // namespace sim
