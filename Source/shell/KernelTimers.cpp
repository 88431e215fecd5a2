// CKernelTimers: the kernel's timers of the object that owns them.
#include "Source/shell/KernelTimers.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"

void CKernelTimers::BeginTimer(KernelTimer id, int ms)
{
    IxSetTimer(&m_owner, ToTimerId(id), ms);
}

void CKernelTimers::EndTimer(KernelTimer id)
{
    IxKillTimer(&m_owner, ToTimerId(id));
}

BOOL CKernelTimers::IsTimerRunning(KernelTimer id) const
{
    return IxIsTimerSet(&m_owner, ToTimerId(id));
}
