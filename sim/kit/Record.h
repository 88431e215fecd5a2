// A peer's record of what it was asked or sent, kept for tests and the
// console: the last kLimit entries, the oldest going first, so a peer that
// runs for hours keeps a bounded amount. Not locked: the peer adds and reads
// under its own lock.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace sim {

template <class T> class CRecord {
public:
    static constexpr std::size_t kLimit = 1024;

    void Add(T entry)
    {
        m_entries.push_back(std::move(entry));
        if (m_entries.size() > kLimit)
            m_entries.pop_front();
    }
    std::vector<T> Items() const { return std::vector<T>(m_entries.begin(), m_entries.end()); }
    std::size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    void Clear() { m_entries.clear(); }
    typename std::deque<T>::const_iterator begin() const { return m_entries.begin(); }
    typename std::deque<T>::const_iterator end() const { return m_entries.end(); }

private:
    std::deque<T> m_entries;
};

} // namespace sim
