#include "Source/base/HardwareWaits.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> g_ended{false};

// The end is looked for between steps of at most this long.
constexpr DWORD kStepMs = 20;

} // namespace

void EndHardwareWaits(BOOL ending)
{
    g_ended = ending != FALSE;
}

BOOL AreHardwareWaitsEnded()
{
    return g_ended ? TRUE : FALSE;
}

void HardwareWait(DWORD ms)
{
    while (ms > 0 && !g_ended) {
        const DWORD step = std::min(ms, kStepMs);
        Sleep(step);
        ms -= step;
    }
}
