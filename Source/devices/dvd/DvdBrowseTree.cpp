/*
 * Answers the model's browse-tree questions from a folder node's texts, completeness and expected
 * count, giving 0 or FALSE for a null node.
 */
#include "Source/devices/dvd/DvdBrowseTree.h"

#include "Source/devices/dvd/DvdFolderNode.h"

namespace devices {

namespace {

// Every node handed in is taken as a DVDFolderNode.
DVDFolderNode* DvdBrowseTreeFolder(CDataNode* node)
{
    return static_cast<DVDFolderNode*>(node);
}

} // namespace

int DvdBrowseTree::EntryCount(CDataNode* node) const
{
    return node ? DvdBrowseTreeFolder(node)->TextCount() : 0;
}

BOOL DvdBrowseTree::IsComplete(CDataNode* node) const
{
    return node && DvdBrowseTreeFolder(node)->IsComplete();
}

BOOL DvdBrowseTree::IsPlayableList(CDataNode* node) const
{
    // Expected 5 with FirstFile 3 is a playable list; Expected 3 with FirstFile 3 is not.
    return node && DvdBrowseTreeFolder(node)->Expected() > DvdBrowseTreeFolder(node)->FirstFile();
}

BOOL DvdBrowseTree::EntryName(CDataNode* node, int index, IxString& name) const
{
    if (!node || index < 0 || index >= DvdBrowseTreeFolder(node)->TextCount())
        return FALSE;
    return name.Assign(DvdBrowseTreeFolder(node)->Text(index).Text());
}

} // namespace devices
