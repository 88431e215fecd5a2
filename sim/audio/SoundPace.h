// The pace at which a simulated source queues its sound on the desktop's
// stream (platform/ui/Sound.h), looking every kBlockMs on the board's
// scheduler: a lead of kLeadMs ahead when it starts (or starts anew), then
// at each look the time gone by since the last one, no more than
// kMaxCatchUpMs after a stall, so that the stream neither runs dry nor
// falls behind.
#pragma once

#include "platform/base/Types.h"

#include <algorithm>
#include <cstdint>

namespace sim {

class CSoundPace {
public:
    static constexpr DWORD kBlockMs = 100;
    static constexpr DWORD kLeadMs = 200;
    static constexpr DWORD kMaxCatchUpMs = 500;

    // The milliseconds to queue when the sound starts at now.
    DWORD Start(std::uint64_t now)
    {
        m_lastMs = now;
        return kLeadMs;
    }
    // The milliseconds to queue at a later look.
    DWORD Step(std::uint64_t now)
    {
        const auto ms = static_cast<DWORD>(std::min<std::uint64_t>(now - std::min(now, m_lastMs), kMaxCatchUpMs));
        m_lastMs = now;
        return ms;
    }

private:
    std::uint64_t m_lastMs = 0; // when samples were last queued
};

} // namespace sim
