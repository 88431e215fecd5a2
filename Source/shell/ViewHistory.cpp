#include "Source/shell/ViewHistory.h"

#include "Source/models/ModelCenter.h"
#include "Source/shell/ScreenCatalog.h"
#include "Source/shell/ViewGroups.h"
#include "platform/io/RawDisk.h"

#include <algorithm>

CViewHistory::CViewHistory(int capacity)
    : m_capacity(std::max(capacity, 0)), m_groupLastView(static_cast<size_t>(kViewGroupCount), 0)
{
}

bool CViewHistory::Record(int fid)
{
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

void CViewHistory::Append(int fid)
{
    if (m_entries.empty())
        m_entries.assign(static_cast<size_t>(m_capacity), 0);
    m_entries[static_cast<size_t>(m_next)] = fid;
    m_next = (m_next + 1) % m_capacity;
    m_count = std::min(m_count + 1, m_capacity);
}

bool CViewHistory::Drop(int fid)
{
    if (m_count == 0 || Newest() != fid)
        return false;
    m_next = (m_next - 1 + m_capacity) % m_capacity;
    --m_count;
    return true;
}

void CViewHistory::Clear()
{
    m_count = 0;
    m_next = 0;
}

int CViewHistory::Entry(int newestIndex) const
{
    if (newestIndex < 0 || newestIndex >= m_count || m_entries.empty())
        return 0;
    const int at = (m_next - 1 - newestIndex + 2 * m_capacity) % m_capacity;
    return m_entries[static_cast<size_t>(at)];
}

int CViewHistory::GroupLastView(int group) const
{
    const CViewGroup* groups = ViewGroupTable();
    for (int i = 0; i < kViewGroupCount; ++i) {
        if (groups[i].nGroup == group)
            return m_groupLastView[static_cast<size_t>(i)];
    }
    return 0;
}

bool CViewHistory::StoreTo(BYTE* block) const
{
    // The newest entries that fit, oldest first, then zeros.
    const int kept = std::min(m_count, kHistoryBlockSlots);
    BYTE bytes[kHistoryBlockSlots * 4] = {};
    for (int i = 0; i < kept; ++i)
        platform::PutRawWord(bytes + 4 * i, static_cast<DWORD>(Entry(kept - 1 - i)));
    BYTE* history = block + B0_VIEWHISTORY;
    if (std::equal(bytes, bytes + sizeof(bytes), history))
        return false;
    std::copy(bytes, bytes + sizeof(bytes), history);
    return true;
}

void CViewHistory::LoadFrom(const BYTE* block)
{
    Clear();
    for (int i = 0; i < kHistoryBlockSlots && m_capacity > 0; ++i) {
        const DWORD v = platform::GetRawWord(block + B0_VIEWHISTORY + 4 * i);
        if (v == 0 || v > 0x7FFF)
            break;
        Append(static_cast<int>(v));
    }
}

bool CViewHistory::IsPassedOver(int view, bool isMenu)
{
    const CScreenEntry* screen = FindScreen(view);
    return screen ? screen->history == ScreenHistory::PassedOver : isMenu;
}
