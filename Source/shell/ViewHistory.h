// CViewHistory: the short history of the screens shown, newest last, with
// the last view of each view group. It is kept in the micom's status block
// (at B0_VIEWHISTORY: kHistoryBlockSlots 32-bit little-endian view ids,
// oldest first, ended by 0 when fewer) so it survives a restart. Which
// views the history passes over for the AV choices comes from the screen
// table's history column. User-interface thread only.
#pragma once

#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

#include <vector>

// How many view ids the micom's status block keeps of the history.
inline constexpr int kHistoryBlockSlots = 5;

class CViewHistory {
public:
    explicit CViewHistory(int capacity);

    // Appends the view unless it is the newest entry; whether it was
    // appended. The group's last view follows either way.
    bool Record(ViewId fid);
    // Removes the view when it is the newest entry; whether it was.
    bool Drop(ViewId fid);
    void Clear();

    int Count() const { return m_count; }
    // Newest first: index 0 is the newest entry; FID_NONE past the end.
    ViewId Entry(int newestIndex) const;
    ViewId Newest() const { return Entry(0); }
    ViewId GroupLastView(ViewId group) const;

    // Writes the newest entries that fit into the status block's bytes;
    // whether they changed.
    bool StoreTo(BYTE* block) const;
    // Reads the entries from the status block's bytes (the history is
    // cleared first); an id of 0 or above 0x7FFF ends them.
    void LoadFrom(const BYTE* block);

    // A screen that the screen table marks as passed over (the menus);
    // without a row the caller's menu rule decides.
    static bool IsPassedOver(ViewId view, bool isMenu);

private:
    void Append(ViewId fid);

    std::vector<ViewId> m_entries; // a ring of the capacity
    int m_capacity;
    int m_count = 0;
    int m_next = 0;
    std::vector<ViewId> m_groupLastView;
};
