/*
 * Turns key codes from the kernel into the press wrapper's notices. While attached and enabled,
 * the element subscribes to its nonzero codes. A press of the first code reports AEV_PRESSED and a
 * press of the second reports AEV_RELEASEDINSIDE, both passed through the press wrapper's own
 * notice handling. In stepping mode the two codes post AEV_STEPFORWARD and AEV_STEPBACK instead,
 * and the first step of a sequence posts AEV_STEPBEGIN. A timer keyed on the address of
 * m_nThirdCode, rearmed for the double-press window on every step, ends the sequence with
 * AEV_STEPTIMEOUT; the third code ends it with AEV_STEPSTOP, and a cancel ends it with a broadcast
 * AEV_ABORT.
 */
#include "Lib_cpp/controls/KeyPressWrapper.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"

namespace {

// Flags under which no key acts: marked, disabled, input refused.
constexpr DWORD kNoKeys = IXF_MARKED | IXF_DISABLED | IXF_NOINPUT;

} // namespace

IxKeyPressWrapper::IxKeyPressWrapper(int firstCode, int secondCode, int holdDelay, int repeatInterval,
                                     int doublePressWindow)
    : IxPressWrapper(nullptr, holdDelay, 0, repeatInterval, doublePressWindow, nullptr, 1, 1), m_nFirstCode(firstCode),
      m_nSecondCode(secondCode)
{
}

void IxKeyPressWrapper::Subscribe()
{
    IxKernel* kernel = IxGetKernel();
    // m_bSubscribed keeps the kernel from getting a second subscription when both attach and
    // enable call this. Without a kernel nothing is recorded, so a later call tries again.
    if (m_bSubscribed || !kernel)
        return;
    m_bSubscribed = TRUE;
    for (int code : {m_nFirstCode, m_nSecondCode, m_nThirdCode})
        if (code)
            kernel->Subscribe(code, this);
}

void IxKeyPressWrapper::Unsubscribe()
{
    IxKernel* kernel = IxGetKernel();
    if (!m_bSubscribed || !kernel)
        return;
    m_bSubscribed = FALSE;
    for (int code : {m_nFirstCode, m_nSecondCode, m_nThirdCode})
        if (code)
            kernel->Unsubscribe(code, this);
}

void IxKeyPressWrapper::NotifySelf(int code)
{
    IxNoticeRecord record{IxActionWord(0, code), 0};
    IxPressWrapper::OnChildNotify(IXCN_NOTICE, reinterpret_cast<LPARAM>(&record), nullptr, this);
}

void IxKeyPressWrapper::Step(bool forward)
{
    IxElementWatch self(this);
    // A timer that is still running means a sequence is open, so only the first step of a sequence
    // posts AEV_STEPBEGIN.
    UINT_PTR timer = IxTimerId(&m_nThirdCode);
    if (IxIsTimerSet(this, timer))
        KillElementTimer(this, timer);
    else
        PostElementNotify(this, m_nId, AEV_STEPBEGIN, 0);
    // Each post may destroy the element, so once it is gone the next post and the timer are
    // skipped.
    if (self.Alive())
        PostElementNotify(this, m_nId, forward ? AEV_STEPFORWARD : AEV_STEPBACK, 0);
    if (self.Alive())
        SetElementTimer(this, timer, m_nDoublePressWindow);
}

void IxKeyPressWrapper::Stop()
{
    UINT_PTR timer = IxTimerId(&m_nThirdCode);
    if (!IxIsTimerSet(this, timer))
        return;
    KillElementTimer(this, timer);
    PostElementNotify(this, m_nId, AEV_STEPSTOP, 0);
}

void IxKeyPressWrapper::CancelKeys()
{
    if (Stepping()) {
        // Stepping has no tracked press to cancel. An open sequence ends with an AEV_ABORT
        // broadcast under the element's id instead of a timeout.
        UINT_PTR timer = IxTimerId(&m_nThirdCode);
        if (IxIsTimerSet(this, timer)) {
            KillElementTimer(this, timer);
            IxBroadcast(static_cast<WORD>(m_nId), static_cast<WORD>(AEV_ABORT), 0);
        }
        return;
    }
    BOOL wasTracking = m_bTracking;
    Cancel(FALSE);
    if (!wasTracking)
        return;
    // The release is taken even while disabled: the flags that stop the
    // gesture are lifted for this one notice.
    DWORD held = m_dwFlags & kNoKeys;
    m_dwFlags &= ~kNoKeys;
    IxElementWatch self(this);
    NotifySelf(AEV_RELEASEDINSIDE);
    if (self.Alive())
        m_dwFlags |= held;
}

LRESULT IxKeyPressWrapper::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        if (!HasFlag(IXF_DISABLED | IXF_NOINPUT))
            Subscribe();
        break;
    case IXEV_DETACHED: {
        Unsubscribe();
        IxElementWatch self(this);
        CancelKeys();
        if (!self.Alive())
            return 0;
        // The press wrapper's own cancel has run; the element's detach
        // handling follows.
        return IxElementWrapper::OnEvent(code, param);
    }
    case IXEV_ENABLED:
        // Only an attached element listens: one enabled while detached
        // subscribes when it is attached.
        if (HasFlag(IXF_ACTIVE) && !HasFlag(IXF_NOINPUT))
            Subscribe();
        break;
    case IXEV_DISABLED:
        Unsubscribe();
        break;
    case IXEV_TIMER:
        // The step timer is consumed here even when it was already killed, so the press wrapper
        // never sees it.
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nThirdCode)) {
            if (IxIsTimerSet(this, IxTimerId(&m_nThirdCode))) {
                KillElementTimer(this, IxTimerId(&m_nThirdCode));
                PostElementNotify(this, m_nId, AEV_STEPTIMEOUT, 0);
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return IxPressWrapper::OnEvent(code, param);
}

int IxKeyPressWrapper::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (HasFlag(kNoKeys))
        return 0;
    // With one id its release stands for a press of the (empty) second id.
    if (m_nSecondCode == 0 && code == m_nFirstCode && kind == AEV_RELEASE) {
        // Code 0 then matches the empty second code below, so the release reports
        // AEV_RELEASEDINSIDE, or steps back in stepping mode.
        code = 0;
        kind = AEV_PRESS;
    }
    if (kind != AEV_PRESS)
        return 0;
    if (code == m_nFirstCode) {
        if (Stepping())
            Step(true);
        else
            NotifySelf(AEV_PRESSED);
        return 1;
    }
    if (code == m_nSecondCode) {
        if (Stepping())
            Step(false);
        else
            NotifySelf(AEV_RELEASEDINSIDE);
        return 1;
    }
    // The third code counts only in stepping mode; otherwise it is not handled and 0 is answered.
    if (Stepping() && code == m_nThirdCode) {
        Stop();
        return 1;
    }
    return 0;
}

int IxKeyPressWrapper::SetProperty(int id, LPARAM value)
{
    if (id == IXP_CANCELGESTURE) {
        CancelKeys();
        return 1;
    }
    return IxPressWrapper::SetProperty(id, value);
}
