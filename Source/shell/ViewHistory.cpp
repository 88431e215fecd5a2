/*
 * Records the screens shown in a ring buffer whose capacity is fixed at construction. A repeat of
 * the newest entry is not appended again. For each view group it also keeps the last member view
 * seen, indexed in ViewGroupTable order. Drop undoes the newest record, and Entry reads the ring
 * newest first. StoreTo writes up to kHistoryBlockSlots ids, oldest first, into the status block,
 * and LoadFrom replays them through Append so the stored newest ends newest.
 */
#include "Source/shell/ViewHistory.h"

#include "Source/base/CodeRanges.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/ScreenCatalog.h"
#include "Source/shell/ViewGroups.h"
#include "platform/io/RawDisk.h"

#include <algorithm>

// A negative capacity becomes 0, which turns off recording; there is one last-view slot per group.
CViewHistory::CViewHistory(int capacity)
    : m_capacity(std::max(capacity, 0)), m_groupLastView(static_cast<size_t>(kViewGroupCount), FID_NONE)
{
}

bool CViewHistory::Record(ViewId fid)
{
    // A capacity of 0 appends nothing, which also keeps Append from taking a modulo by zero.
    const bool append = m_capacity > 0 && (m_count == 0 || Newest() != fid);
    if (append)
        Append(fid);
    const CViewGroup* groups = ViewGroupTable();
    for (int i = 0; i < kViewGroupCount; ++i) {
        if (fid >= groups[i].nFirst && fid <= groups[i].nLast)
            m_groupLastView[static_cast<size_t>(i)] = fid;
    }
    return append;
}

void CViewHistory::Append(ViewId fid)
{
    // Storage is allocated on the first append, which is why Entry also checks for empty storage.
    if (m_entries.empty())
        m_entries.assign(static_cast<size_t>(m_capacity), FID_NONE);
    m_entries[static_cast<size_t>(m_next)] = fid;
    m_next = (m_next + 1) % m_capacity;
    // Once full, the oldest slot is overwritten; with capacity 3, four appends leave m_next at 1
    // and the count at 3.
    m_count = std::min(m_count + 1, m_capacity);
}

bool CViewHistory::Drop(ViewId fid)
{
    if (m_count == 0 || Newest() != fid)
        return false;
    // Only the slot is released; an entry overwritten earlier does not come back.
    m_next = (m_next - 1 + m_capacity) % m_capacity;
    --m_count;
    return true;
}

void CViewHistory::Clear()
{
    m_count = 0;
    // Storage and the groups' last views are kept.
    m_next = 0;
}

ViewId CViewHistory::Entry(int newestIndex) const
{
    if (newestIndex < 0 || newestIndex >= m_count || m_entries.empty())
        return FID_NONE;
    // Adding 2 * capacity keeps the value non-negative; with capacity 4, m_next 1 and index 2,
    // this gives slot (1-1-2+8)%4 = 2.
    const int at = (m_next - 1 - newestIndex + 2 * m_capacity) % m_capacity;
    return m_entries[static_cast<size_t>(at)];
}

ViewId CViewHistory::GroupLastView(ViewId group) const
{
    const CViewGroup* groups = ViewGroupTable();
    for (int i = 0; i < kViewGroupCount; ++i) {
        if (groups[i].nGroup == group)
            return m_groupLastView[static_cast<size_t>(i)];
    }
    return FID_NONE;
}

bool CViewHistory::StoreTo(BYTE* block) const
{
    // The newest entries that fit, oldest first, then zeros.
    const int kept = std::min(m_count, kHistoryBlockSlots);
    // Zeros in the unused slots end LoadFrom's reading.
    BYTE bytes[kHistoryBlockSlots * 4] = {};
    for (int i = 0; i < kept; ++i)
        platform::PutRawWord(bytes + 4 * i, static_cast<DWORD>(Entry(kept - 1 - i)));
    BYTE* history = block + B0_VIEWHISTORY;
    // An unchanged block is left untouched, so callers can write it back only when this returns
    // true.
    if (std::equal(bytes, bytes + sizeof(bytes), history))
        return false;
    std::copy(bytes, bytes + sizeof(bytes), history);
    return true;
}

void CViewHistory::LoadFrom(const BYTE* block)
{
    Clear();
    // The first invalid id ends the reading; more entries than the capacity keep only the newest.
    for (int i = 0; i < kHistoryBlockSlots && m_capacity > 0; ++i) {
        const DWORD v = platform::GetRawWord(block + B0_VIEWHISTORY + 4 * i);
        if (v >= static_cast<DWORD>(kViewIdLimit) || !IsViewIdValue(static_cast<int>(v)))
            break;
        Append(AsViewId(static_cast<int>(v)));
    }
}

bool CViewHistory::IsPassedOver(ViewId view, bool isMenu)
{
    const CScreenEntry* screen = FindScreen(view);
    return screen ? screen->history == ScreenHistory::PassedOver : isMenu;
}
