/*
 * Clears the pending state at connection and at disc start, and spaces out repeated presses by
 * GetTickCount ticks. Each Take method refuses a press too close to the last press it took, and
 * records the ones it takes. The power cycle is started once and reported due once.
 */
#include "Source/devices/dvd/DvdPending.h"

namespace devices {

void DvdPending::Connect(DWORD now)
{
    // m_nextTick starts at now, so a next press within 1000 ms of connecting is refused.
    powerHold = false;
    powerCyclePending = false;
    startUpCut = false;
    m_nextTick = now;
    unreadable = 0;
}

void DvdPending::Initialize()
{
    playByTrackPending = false;
    storedValue = 0;
    powerHold = false;
    contentQueries = 0;
    angleNext = false;
}

bool DvdPending::TakeNextPress(DWORD now)
{
    // A second press within the gap is the same press: one command.
    if (m_nextTick != 0 && now - m_nextTick < kNextGapMs)
        return false;
    m_nextTick = now;
    return true;
}

bool DvdPending::TakeSearchPress(DWORD now)
{
    if (m_searchTick != 0 && now - m_searchTick < kSearchGapMs)
        return false;
    m_searchTick = now;
    return true;
}

bool DvdPending::TakeScanPress(DWORD now)
{
    // For a DWORD, "at most 499" is the same test as "under 500".
    if (now - m_scanTick <= kScanGapMs - 1 && m_scanTick != 0)
        return false;
    m_scanTick = now;
    return true;
}

bool DvdPending::InEjectWindow(DWORD now) const
{
    return now - ejectTick < kEjectWindowMs;
}

bool DvdPending::CountUnreadable()
{
    // The 11th call returns true and starts the count again, so calls 1 to 10 return false.
    if (++unreadable < kUnreadableReplies)
        return false;
    unreadable = 0;
    return true;
}

void DvdPending::StartPowerCycle(DWORD tick)
{
    powerCyclePending = true;
    m_powerCycleTick = tick;
}

bool DvdPending::PowerCycleDue(DWORD now)
{
    // Due only from 2000 ms after the tick. Reporting it clears the flag, so it is due once.
    if (!powerCyclePending || now - m_powerCycleTick <= kPowerCycleMs - 1)
        return false;
    powerCyclePending = false;
    return true;
}

} // namespace devices
