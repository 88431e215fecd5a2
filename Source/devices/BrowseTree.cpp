/*
 * Default browsing over a CDataNode tree: a node's name, its child list, and a search for the next
 * playable list. FindPlayableList builds on Children and the overridable IsPlayableList.
 */
#include "Source/devices/BrowseTree.h"

#include "Source/devices/DataNode.h"

#include <vector>

namespace devices {

BOOL IxBrowseTree::NodeName(CDataNode* node, IxString& name) const
{
    if (!node)
        return FALSE;
    name = node->GetName();
    return TRUE;
}

int IxBrowseTree::Children(CDataNode* node, IxArray<CDataNode*>* out) const
{
    if (!node || !out)
        return 0;
    int count = 0;
    // Appends to out without clearing it first. The count covers this node's direct children only.
    for (CDataNode* child = node->FirstChild(); child; child = child->Next(), ++count)
        out->Add(child);
    return count;
}

CDataNode* IxBrowseTree::FindPlayableList(CDataNode* from, CDataNode* after) const
{
    // Depth first over the tree's own child nodes, without recursion: a disc
    // may nest folders deep.
    std::vector<CDataNode*> ahead;
    if (from)
        ahead.push_back(from);
    // With no after node, from itself may be returned. Otherwise every node up to and including
    // after is skipped.
    bool passed = after == nullptr;
    while (!ahead.empty()) {
        CDataNode* node = ahead.back();
        ahead.pop_back();
        if (!passed)
            passed = node == after;
        else if (IsPlayableList(node))
            return node;
        IxArray<CDataNode*> children;
        Children(node, &children);
        // Children are pushed in reverse, so the first child is popped first and the walk stays in
        // pre-order.
        for (int i = children.Count(); i-- > 0;)
            ahead.push_back(children[i]);
    }
    return nullptr;
}

void IxBrowseTree::DeleteRoot(CDataNode* root)
{
    delete root;
}

} // namespace devices
