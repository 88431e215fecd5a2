/*
 * Keeps one atomic flag, set by EndHardwareWaits and read by AreHardwareWaitsEnded.
 */
#include "Source/models/HardwareWaits.h"

#include <atomic>

namespace {

std::atomic<bool> g_ended{false};

} // namespace

void EndHardwareWaits(BOOL ending)
{
    g_ended = ending != FALSE;
}

BOOL AreHardwareWaitsEnded()
{
    return g_ended ? TRUE : FALSE;
}
