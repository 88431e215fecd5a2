/*
 * Answers the shell's questions about views from three sources: a CViewHistory of recent views,
 * the view-group tables, and the model center's device families. RecordView and DropView ask the
 * ViewCenter to save only when the history changed, and StoreHistory and LoadHistory move it to
 * and from block 0. The Find methods scan the history in index order and return the first entry
 * that passes their filters. ResolveView turns a group id into a concrete view, then checks its
 * device family to keep it, send it to its main view, or drop it. The remaining methods forward to
 * the free functions of the view groups.
 */
#include "Source/shell/ViewCatalog.h"

#include "Source/base/CodeRanges.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/ViewCenter.h"
#include "Source/shell/ViewGroups.h"

namespace {

BOOL Contains(const IxArray<int>& list, int value)
{
    return list.IndexOfValue(value) >= 0;
}

} // namespace

CViewCatalog::CViewCatalog(ViewCenter& center, ViewId defaultMainView, int historyCapacity)
    : m_center(center), m_history(historyCapacity), m_fidDefaultMain(defaultMainView)
{
}

// ---------------------------------------------------------------------------
// History

void CViewCatalog::RecordView(ViewId fid)
{
    // Record's result says whether the history changed; otherwise no save is requested.
    if (m_history.Record(fid))
        m_center.RequestSave(1);
}

void CViewCatalog::DropView(ViewId fid)
{
    if (m_history.Drop(fid))
        m_center.RequestSave(1);
}

BOOL CViewCatalog::StoreHistory()
{
    BYTE* block = GetBlock0();
    // Without block 0 this returns FALSE and nothing is written.
    return block && m_history.StoreTo(block);
}

void CViewCatalog::LoadHistory()
{
    m_history.Clear();
    // A block refused by its checksum keeps these bytes from the bad block:
    // they are no history then.
    const BYTE* block = GetBlock0();
    // With no block, or a check value of 0 or less, the history stays empty after the Clear above.
    if (!block || GetBlock0CheckValue() <= 0)
        return;
    m_history.LoadFrom(block);
}

BOOL CViewCatalog::IsAvOff() const
{
    // An empty history is never AV-off.
    return m_history.Count() > 0 && m_history.Newest() == FID_AVOFF;
}

ViewId CViewCatalog::FindLastView(int kind, BOOL noMenu) const
{
    for (int i = 0; i < m_history.Count(); ++i) {
        const ViewId v = m_history.Entry(i);
        // With noMenu set, menu views are skipped as well as those the kind filter passes over.
        if (!IsHistoryView(v, kind) || (noMenu && IsMenuView(v)))
            continue;
        return v;
    }
    return FID_NONE;
}

ViewId CViewCatalog::FindLastSourceView(int kind, BOOL noMenu) const
{
    for (int i = 0; i < m_history.Count(); ++i) {
        const ViewId v = m_history.Entry(i);
        if (!IsSourceView(v) || !IsHistoryView(v, kind) || (noMenu && IsMenuView(v)))
            continue;
        return v;
    }
    return FID_NONE;
}

ViewId CViewCatalog::FindLastMediaView(int kind, const IxArray<int>* filter) const
{
    for (int i = 0; i < m_history.Count(); ++i) {
        const ViewId v = m_history.Entry(i);
        if (!IsHistoryView(v, kind) || !IsMediaPlayView(v))
            continue;
        // Ids listed in the filter are skipped, and so are views whose device family has no member
        // with a positive value.
        if (filter && Contains(*filter, v))
            continue;
        if (!IsViewDevicePresent(v))
            continue;
        return v;
    }
    return FID_NONE;
}

// ---------------------------------------------------------------------------
// View slots

ViewId CViewCatalog::ResolveView(ViewId view, int* selection, BOOL noMenu) const
{
    int sel = 0;
    // A group id is replaced by its first history member, or by the group's default when none is
    // in the history; kind 0 lets every view pass the history check.
    if (FindViewGroup(view)) {
        ViewId found = FID_NONE;
        for (int i = 0; i < m_history.Count() && !found; ++i) {
            const ViewId v = m_history.Entry(i);
            if (IsViewInGroup(v, view) && IsHistoryView(v, 0))
                found = v;
        }
        view = found ? found : GetDefaultView(0, view);
    }
    ViewId result = view;
    // A base of 0 means the view needs no device and is kept. In the family, a positive value
    // counts as mounted and a negative one as present; for example, {-1} sends the view to its
    // main view, selecting the original view when the two differ, and an empty family gives
    // FID_NONE.
    if (const int base = GetCommandBase(view)) {
        IxArray<int> family{8};
        if (IxModelCenter* center = m_center.GetModelCenter())
            center->Devices().CollectFamily(base, &family, FALSE);
        BOOL mounted = FALSE;
        BOOL present = FALSE;
        for (int i = 0; i < family.Count(); ++i) {
            mounted = mounted || family[i] > 0;
            present = present || family[i] < 0;
        }
        if (mounted) {
            result = view;
        } else if (present) {
            result = GetMainView(view);
            sel = result == view ? 0 : view;
        } else {
            result = FID_NONE;
        }
    }
    // A menu result is refused under noMenu, and the selection is reset with it.
    if (noMenu && result && IsMenuView(result)) {
        result = FID_NONE;
        sel = 0;
    }
    if (selection)
        *selection = sel;
    return result;
}

BOOL CViewCatalog::IsViewDevicePresent(ViewId view) const
{
    const int base = GetCommandBase(view);
    // Views without a command base need no device and always count as present.
    if (!base)
        return TRUE;
    IxArray<int> family{8};
    if (IxModelCenter* center = m_center.GetModelCenter())
        center->Devices().CollectFamily(base, &family, FALSE);
    for (int i = 0; i < family.Count(); ++i) {
        if (family[i] > 0)
            return TRUE;
    }
    return FALSE;
}

ViewId CViewCatalog::GetDefaultView(int, ViewId group) const
{
    return DefaultViewOfGroup(group, m_fidDefaultMain);
}

BOOL CViewCatalog::IsMediaPlayView(ViewId view) const
{
    return IsMediaPlayViewId(view);
}

BOOL CViewCatalog::IsMenuView(ViewId view) const
{
    return IsMenuViewId(view);
}

BOOL CViewCatalog::IsHistoryView(ViewId view, int kind) const
{
    // The AV choices (at 3 and 4) pass over the menus.
    return (kind == 3 || kind == 4) ? !CViewHistory::IsPassedOver(view, IsMenuView(view)) : TRUE;
}

BOOL CViewCatalog::IsViewInGroup(ViewId view, ViewId group) const
{
    return IsViewInViewGroup(view, group);
}

ViewId CViewCatalog::GetNextSourceView(ViewId view) const
{
    return NextSourceViewOf(view);
}

ViewId CViewCatalog::GetMainView(ViewId view) const
{
    return MainViewOf(view);
}

ViewId CViewCatalog::GetCommandGroup(int device) const
{
    return CommandGroupOf(device);
}

int CViewCatalog::GetCommandBase(ViewId groupOrView) const
{
    return CommandBaseOf(groupOrView);
}

BOOL CViewCatalog::IsScreen(ViewId fid) const
{
    IxKernelFrame* frame = m_center.GetKernelFrame();
    // Id 0 or a missing kernel frame gives FALSE; otherwise the frame's page list is walked,
    // comparing each element's id.
    if (!frame || fid == 0)
        return FALSE;
    for (IxListNode* node = frame->Pages().Head(); node; node = node->m_pNext) {
        if (IxElement::FromNode(node)->GetId() == fid)
            return TRUE;
    }
    return FALSE;
}
