// One way for every peer of the board to misbehave on demand: a plan of
// rules, each saying when (the nth call of a control code, the nth frame
// or block of a kind, the nth time a stage is reached) and what (refuse
// with an error, fall silent, garble, delay). A peer asks the plan at each
// such event; the plan counts it and answers the fault due, if any.
//
// A rule counts the events of its kind and key from the moment it is added
// and fires at its nth, then at every `every`th event after (1: at each),
// `times` times (kForever: until removed). A repeating rule (every 7th
// packet lost, say) is one with kForever times and a period. Rules for the
// same event fire in the order they were added, one per event: a rule whose
// event an earlier rule took fires at the next one instead.
#pragma once

#include "platform/base/Types.h"

#include <mutex>
#include <optional>
#include <vector>

namespace sim {

enum class FaultWhen {
    Call,  // key: a control code (kAnyKey: every call)
    Frame, // key: a frame's command id or a block's number
    Stage, // key: a stage of the peer's own
};

enum class FaultWhat {
    Refuse,  // detail: the error answered
    Silence, // no answer at all
    Garble,  // detail: which part is garbled, the peer's own numbering
    Delay,   // detail: milliseconds
};

struct FaultRule {
    static constexpr DWORD kAnyKey = 0xFFFFFFFF;
    static constexpr int kForever = -1;

    FaultWhen when = FaultWhen::Call;
    DWORD key = kAnyKey;
    int nth = 1;   // fires first at the nth event (1: the next one)
    int times = 1; // how many events it takes (kForever: all)
    FaultWhat what = FaultWhat::Refuse;
    DWORD detail = 0;
    int every = 1; // events from one firing to the next
};

class CFaultPlan {
public:
    void Add(const FaultRule& rule);
    // Removes the rules of that kind and key (kAnyKey: of every key) that do
    // the given thing.
    void Remove(FaultWhen when, DWORD key, FaultWhat what);
    void Clear();
    // Counts one event; the fault due at it, if any.
    std::optional<FaultRule> Next(FaultWhen when, DWORD key);
    // Whether a rule of that kind and key doing that thing is in the plan.
    bool Holds(FaultWhen when, DWORD key, FaultWhat what) const;
    // The first such rule, if any (its detail, say).
    std::optional<FaultRule> Find(FaultWhen when, DWORD key, FaultWhat what) const;

private:
    struct Entry {
        FaultRule rule;
        int seen = 0;
        int fired = 0;
    };
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
};

} // namespace sim
