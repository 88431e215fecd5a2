#include "Source/devices/dvd/DvdBrowseTree.h"

#include "Source/devices/dvd/DvdFolderNode.h"

namespace devices {

namespace {

DVDFolderNode* Folder(CDataNode* node)
{
    return static_cast<DVDFolderNode*>(node);
}

BOOL HasFiles(CDataNode* node)
{
    return Folder(node)->Expected() > Folder(node)->FirstFile();
}

// The node after node in pre-order below from; null at the end.
CDataNode* NextInOrder(CDataNode* from, CDataNode* node)
{
    if (node->FirstChild())
        return node->FirstChild();
    while (node != from && !node->Next())
        node = node->GetParent();
    return node == from ? nullptr : node->Next();
}

} // namespace

int DvdBrowseTree::EntryCount(CDataNode* node) const
{
    return node ? Folder(node)->TextCount() : 0;
}

BOOL DvdBrowseTree::IsComplete(CDataNode* node) const
{
    return node && Folder(node)->IsComplete();
}

CDataNode* DvdBrowseTree::FindPlayableList(CDataNode* from, CDataNode* after) const
{
    // Pre-order without recursion: a disc may nest folders deep.
    bool passed = after == nullptr;
    for (CDataNode* node = from; node; node = NextInOrder(from, node)) {
        if (passed && node != after && HasFiles(node))
            return node;
        if (node == after)
            passed = true;
    }
    return nullptr;
}

BOOL DvdBrowseTree::EntryName(CDataNode* node, int index, IxString& name) const
{
    if (!node || index < 0 || index >= Folder(node)->TextCount())
        return FALSE;
    return name.Assign(Folder(node)->Text(index).Text());
}

} // namespace devices
