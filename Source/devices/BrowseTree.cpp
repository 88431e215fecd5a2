#include "Source/devices/BrowseTree.h"

#include "Source/devices/DataNode.h"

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
    for (CDataNode* child = node->FirstChild(); child; child = child->Next(), ++count)
        out->Add(child);
    return count;
}

void IxBrowseTree::DeleteRoot(CDataNode* root)
{
    delete root;
}

} // namespace devices
