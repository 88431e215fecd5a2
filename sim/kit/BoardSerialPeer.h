// What the board's serial peers share, as BoardDevice.h is for its devices:
// the record of the bytes that crossed the line (bounded: the oldest go
// first), the fault plan a test makes them misbehave by (FaultPlan.h; each
// peer says which frames, stages and commands it asks the plan about), and
// silence: a silent peer takes no notice of what the unit writes and sends
// nothing.
//
// Silence is a rule of the plan like any other fault: a Silence rule for
// every stage (kAnyKey), held until it is removed or the plan cleared. A
// peer that falls silent on its own (at a stage, after a block) adds it.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/Serial.h"

#include "sim/kit/FaultPlan.h"
#include "sim/kit/Record.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace sim {

class CBoardSerialPeer : public platform::SerialPeer {
public:
    // The bytes of one write kept in the record at most.
    static constexpr std::size_t kTrafficBytes = 256;

    struct Traffic {
        bool fromUnit = false;
        std::size_t size = 0;    // bytes written or sent
        std::vector<BYTE> bytes; // the first kTrafficBytes of them
    };

    // Records the bytes and hands them to Receive unless the peer is silent.
    void OnReceive(const BYTE* data, std::size_t size) final;

    CFaultPlan& Faults() { return m_faults; }
    void SetSilent(bool silent);
    bool IsSilent() const;

    std::vector<Traffic> Record() const;
    void ClearRecord();

protected:
    // Bytes the unit wrote, while the peer is not silent.
    virtual void Receive(const BYTE* data, std::size_t size) = 0;
    // Silence was set or lifted (the peer's own lock is not held).
    virtual void SilenceChanged() {}
    // Falls silent from within the peer (with its own lock held; no
    // SilenceChanged).
    void FallSilent();
    // Sends the bytes and records what the port took.
    std::size_t Transmit(const BYTE* data, std::size_t size);
    std::size_t Transmit(const std::vector<BYTE>& bytes) { return Transmit(bytes.data(), bytes.size()); }

private:
    void Keep(bool fromUnit, const BYTE* data, std::size_t size);

    CFaultPlan m_faults;
    mutable std::mutex m_recordLock;
    CRecord<Traffic> m_traffic;
};

} // namespace sim
