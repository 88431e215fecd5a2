/*
 * Builds the shuffle table in one pass and reads it. Build puts the kept front first, appends the
 * missing tracks and shuffles only those with the member generator. GetTrack and FindIndex look
 * entries up, and Clear resets the table and the position.
 */
#include "Source/models/IpodShuffle.h"

#include <utility>

void CiPodShuffle::Build(int count, BOOL reset, int first)
{
    if (count <= 0) {
        Clear();
        return;
    }
    std::vector<bool> present(static_cast<std::size_t>(count), false);
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(count));
    if (reset) {
        m_nPosition = 0;
        if (first >= 0 && first < count) {
            kept.push_back(first);
            present[static_cast<std::size_t>(first)] = true;
        }
    } else {
        for (int track : m_table) {
            // Entries outside the new count, and repeats, are dropped, and the survivors keep
            // their old order: table {3, 7, 1, 3} with count 5 keeps {3, 1}, then 0, 2 and 4
            // follow.
            if (track >= 0 && track < count && !present[static_cast<std::size_t>(track)]) {
                kept.push_back(track);
                present[static_cast<std::size_t>(track)] = true;
            }
        }
    }
    const std::size_t front = kept.size();
    for (int track = 0; track < count; ++track) {
        if (!present[static_cast<std::size_t>(track)])
            kept.push_back(track);
    }
    // Fisher-Yates over the entries behind the front.
    for (std::size_t i = kept.size(); i > front + 1; --i) {
        // Each pick stays at or after front, so the front never moves: with front 2 and five
        // entries, i runs 5, 4, 3.
        std::uniform_int_distribution<std::size_t> pick(front, i - 1);
        std::swap(kept[i - 1], kept[pick(m_random)]);
    }
    m_table.swap(kept);
    if (m_nPosition >= GetCount())
        m_nPosition = GetCount() - 1;
}

int CiPodShuffle::GetTrack(int position) const
{
    if (position < 0 || position >= GetCount())
        return -1;
    return m_table[static_cast<std::size_t>(position)];
}

int CiPodShuffle::FindIndex(int track) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_table[static_cast<std::size_t>(i)] == track)
            return i;
    }
    return GetCount();
}

void CiPodShuffle::Clear()
{
    m_table.clear();
    m_nPosition = -1;
}
