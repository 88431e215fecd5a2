#include "Source/devices/dvd/DvdBrowseTree.h"

#include "Source/devices/dvd/DvdFolderNode.h"

namespace devices {

namespace {

DVDFolderNode* Folder(CDataNode* node)
{
    return static_cast<DVDFolderNode*>(node);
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

BOOL DvdBrowseTree::IsPlayableList(CDataNode* node) const
{
    return node && Folder(node)->Expected() > Folder(node)->FirstFile();
}

BOOL DvdBrowseTree::EntryName(CDataNode* node, int index, IxString& name) const
{
    if (!node || index < 0 || index >= Folder(node)->TextCount())
        return FALSE;
    return name.Assign(Folder(node)->Text(index).Text());
}

} // namespace devices
