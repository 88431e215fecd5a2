/*
 * Base for the board's serial peers. OnReceive and Transmit log each write in a bounded traffic
 * record under its own lock. Silence is one Stage rule with kAnyKey in the peer's fault plan,
 * which SetSilent, FallSilent and IsSilent all work on.
 */
#include "sim/kit/BoardSerialPeer.h"

#include <algorithm>

namespace sim {

void CBoardSerialPeer::OnReceive(const BYTE* data, std::size_t size)
{
    // Incoming bytes are recorded even while silent, so a test still sees what the unit wrote.
    Keep(true, data, size);
    if (!IsSilent())
        Receive(data, size);
}

void CBoardSerialPeer::SetSilent(bool silent)
{
    // Clears every Stage silence rule and then adds one back if asked; SilenceChanged runs both
    // when silence is set and when it is lifted.
    m_faults.Remove(FaultWhen::Stage, FaultRule::kAnyKey, FaultWhat::Silence);
    if (silent)
        FallSilent();
    SilenceChanged();
}

void CBoardSerialPeer::FallSilent()
{
    // The check keeps a second fall into silence from adding a second rule.
    if (!IsSilent())
        m_faults.Add({FaultWhen::Stage, FaultRule::kAnyKey, 1, FaultRule::kForever, FaultWhat::Silence, 0});
}

bool CBoardSerialPeer::IsSilent() const
{
    return m_faults.Holds(FaultWhen::Stage, FaultRule::kAnyKey, FaultWhat::Silence);
}

std::size_t CBoardSerialPeer::Transmit(const BYTE* data, std::size_t size)
{
    const std::size_t sent = Send(data, size);
    // Only what the port took is logged; a send that took 0 bytes leaves no entry.
    if (sent > 0)
        Keep(false, data, sent);
    return sent;
}

std::vector<CBoardSerialPeer::Traffic> CBoardSerialPeer::Record() const
{
    std::lock_guard guard(m_recordLock);
    return m_traffic.Items();
}

void CBoardSerialPeer::ClearRecord()
{
    std::lock_guard guard(m_recordLock);
    m_traffic.Clear();
}

void CBoardSerialPeer::Keep(bool fromUnit, const BYTE* data, std::size_t size)
{
    Traffic traffic;
    traffic.fromUnit = fromUnit;
    // size keeps the full count though bytes holds at most kTrafficBytes; a null data pointer
    // records the size with no bytes.
    traffic.size = size;
    if (data)
        traffic.bytes.assign(data, data + std::min(size, kTrafficBytes));
    std::lock_guard guard(m_recordLock);
    m_traffic.Add(std::move(traffic));
}

} // namespace sim
