// CKernelTimers: the kernel's timers of the object that owns them.
#include "Source/shell/KernelTimers.h"

#include "Lib_cpp/kernel/Kernel.h"

void CKernelTimers::BeginTimer(KernelTimer id, int ms)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->SetTimer(&m_owner, ToTimerId(id), ms);
}

void CKernelTimers::EndTimer(KernelTimer id)
{
    if (IxKernel* kernel = IxGetKernel())
        kernel->KillTimer(&m_owner, ToTimerId(id));
}

BOOL CKernelTimers::IsTimerRunning(KernelTimer id) const
{
    IxKernel* kernel = IxGetKernel();
    return kernel && kernel->IsTimerSet(&m_owner, ToTimerId(id));
}
