// CKernelTimers: the kernel object's own timers (screen saver, tilt,
// navigation and voice close, alive and ACC checks, the factory reset),
// element timers of that object by id; their ticks come to it as timer
// events.
//
// User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

class IxReceiver;

class CKernelTimers {
public:
    explicit CKernelTimers(IxReceiver& owner) : m_owner(owner) {}
    CKernelTimers(const CKernelTimers&) = delete;
    CKernelTimers& operator=(const CKernelTimers&) = delete;

    void BeginTimer(KernelTimer id, int ms);
    void EndTimer(KernelTimer id);
    BOOL IsTimerRunning(KernelTimer id) const;

private:
    IxReceiver& m_owner; // the object the ticks go to
};
