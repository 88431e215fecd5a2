/*
 * Implements the browse-tree questions for the iPod models over the bridge's nodes, counting
 * children first and items after them, so an entry index runs through the child lists and then the
 * song names.
 */
#include "Source/devices/ipod/IpodBrowseTree.h"

#include "Source/devices/DataNode.h"
#include "Source/devices/ipod/IpodBridge.h"

namespace devices {

namespace {

bool IpodBrowseTreeIsKind(const CDataNode* node, IpodKind kind)
{
    return node && node->GetId() == static_cast<int>(kind);
}

} // namespace

BOOL XxiPodBrowseTree::IsSongList(const CDataNode* node)
{
    // The root never is a song list; any held item or the song kind makes a node one.
    if (!node || IpodBrowseTreeIsKind(node, IpodKind::Root))
        return FALSE;
    if (node->GetItemCount() > 0 || IpodBrowseTreeIsKind(node, IpodKind::Song))
        return TRUE;
    // Below the categories a playlist or an album holds songs.
    const CDataNode* parent = node->GetParent();
    const bool category = !parent || IpodBrowseTreeIsKind(parent, IpodKind::Root);
    return !category && node->GetChildCount() == 0
        && (IpodBrowseTreeIsKind(node, IpodKind::Playlist) || IpodBrowseTreeIsKind(node, IpodKind::Album));
}

int XxiPodBrowseTree::EntryCount(CDataNode* node) const
{
    return node ? node->GetChildCount() + node->GetItemCount() : 0;
}

BOOL XxiPodBrowseTree::IsComplete(CDataNode* node) const
{
    // A negative total never counts as complete, whatever the node holds.
    return node && node->GetTotalCount() >= 0 && EntryCount(node) >= node->GetTotalCount();
}

BOOL XxiPodBrowseTree::IsPlayableList(CDataNode* node) const
{
    return IsSongList(node);
}

BOOL XxiPodBrowseTree::EntryName(CDataNode* node, int index, IxString& name) const
{
    if (!node || index < 0)
        return FALSE;
    if (index < node->GetChildCount()) {
        name = node->ChildAt(index)->GetName();
        return TRUE;
    }
    // Past the children the index runs into the items: with 2 children and 3 items, index 3 is
    // item 1.
    const IxString* item = node->ItemAt(index - node->GetChildCount());
    if (!item)
        return FALSE;
    name = *item;
    return TRUE;
}

} // namespace devices
