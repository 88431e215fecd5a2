// The shuffle order of the iPod models: the entries (track numbers 0 to
// count - 1) of the list being played, in a random order that holds each
// entry once, and the position in it.
//
// An order is made in one pass over the list: the entries already in the
// table (when it is kept) or the given first entry stand in front, then
// every other entry of the list follows in a uniformly random order
// (Fisher-Yates over the missing entries), so that a large library is
// ordered in time proportional to its size. A first entry outside the list
// is not put in; an empty list gives an empty table and no position.
// User-interface thread only.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <random>
#include <vector>

class CiPodShuffle {
public:
    CiPodShuffle() = default;

    // Seeds the order's generator (the same seed gives the same orders).
    void Seed(std::uint32_t seed) { m_random.seed(seed); }

    // Orders a list of count entries. reset: the table starts empty with
    // first (when it is an entry of the list) in front and the position
    // at 0; otherwise the entries of the table that the list still holds
    // stay where they are and the position is kept. Then the rest of the
    // list follows at random.
    void Build(int count, BOOL reset, int first);
    // The entry at the position; -1 outside the table.
    int GetTrack(int position) const;
    // The position of the track in the table; the count when it is absent.
    int FindIndex(int track) const;
    int GetCount() const { return static_cast<int>(m_table.size()); }
    int GetPosition() const { return m_nPosition; }
    void SetPosition(int position) { m_nPosition = position; }
    // Empty table, no position.
    void Clear();

private:
    std::vector<int> m_table;
    int m_nPosition = -1;
    std::minstd_rand m_random;
};
