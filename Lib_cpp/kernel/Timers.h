// The timers of the process's kernel for any receiver, whatever the order in
// which the program closes. The kernel frame deletes the kernel before the
// views and models that outlive it are deleted; without a kernel (before the
// frame makes it, after the frame has deleted it) no timer runs: setting one
// does nothing (FALSE), stopping one has nothing left to do, and none is
// set. A receiver's destructor stops its timers through these, so none is
// delivered to it once it is gone, whichever of it and the kernel goes first.
#pragma once

#include "Lib_cpp/kernel/Receiver.h"
#include "platform/base/Types.h"

BOOL IxSetTimer(IxReceiver* target, UINT_PTR id, int intervalMs);
void IxKillTimer(IxReceiver* target, UINT_PTR id);
BOOL IxIsTimerSet(IxReceiver* target, UINT_PTR id);
