/*
 * A locked list of rules, each with its own counts of events seen and faults fired. Next advances
 * the counts of every matching rule, returns the first one due and drops rules that have used up
 * their times. Holds and Find only look.
 */
#include "sim/kit/FaultPlan.h"

#include <algorithm>

namespace sim {
namespace {

bool Matches(const FaultRule& rule, FaultWhen when, DWORD key)
{
    // A rule keyed kAnyKey matches an event of any key.
    return rule.when == when && (rule.key == FaultRule::kAnyKey || rule.key == key);
}

} // namespace

void CFaultPlan::Add(const FaultRule& rule)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.push_back({rule});
}

void CFaultPlan::Remove(FaultWhen when, DWORD key, FaultWhat what)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_entries, [&](const Entry& entry) {
        // kAnyKey as the argument widens the removal to every key, unlike Find, which needs the
        // exact key.
        return entry.rule.when == when && entry.rule.what == what
            && (key == FaultRule::kAnyKey || entry.rule.key == key);
    });
}

void CFaultPlan::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
}

std::optional<FaultRule> CFaultPlan::Next(FaultWhen when, DWORD key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::optional<FaultRule> due;
    for (Entry& entry : m_entries) {
        if (!Matches(entry.rule, when, key))
            continue;
        // Every matching rule counts the event, even when an earlier rule has already taken it.
        ++entry.seen;
        // An every below 1 is treated as 1.
        const int period = std::max(1, entry.rule.every);
        // A rule is due once seen reaches nth plus fired periods: with nth 3 and every 2 it fires
        // at the 3rd, 5th and 7th events. A rule passed over here stays past its mark and fires at
        // the next event.
        if (!due && entry.seen >= entry.rule.nth + entry.fired * period) {
            due = entry.rule;
            ++entry.fired;
        }
    }
    std::erase_if(m_entries, [](const Entry& entry) {
        // A rule that has reached its times is dropped whether or not it matched this event.
        return entry.rule.times != FaultRule::kForever && entry.fired >= entry.rule.times;
    });
    return due;
}

bool CFaultPlan::Holds(FaultWhen when, DWORD key, FaultWhat what) const
{
    return Find(when, key, what).has_value();
}

std::optional<FaultRule> CFaultPlan::Find(FaultWhen when, DWORD key, FaultWhat what) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.rule.when == when && entry.rule.key == key && entry.rule.what == what;
    });
    return found == m_entries.end() ? std::nullopt : std::optional<FaultRule>(found->rule);
}

} // namespace sim
