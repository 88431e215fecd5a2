/*
 * Per-thread last error code, starting at zero for each thread.
 */
#include "platform/base/Error.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}
