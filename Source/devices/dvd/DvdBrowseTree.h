// The DVD model's view of the bridge's browse tree of a data disc
// (DvdFolderNode.h): a folder's entries are its files, its children its
// sub-folders; a folder is a playable list when the deck counted files in
// it (more entries than its parent entry and sub-folders). The root it
// deletes is one the bridge no longer points into: the model cleans the
// bridge up before it drops its root. User-interface thread only.
#pragma once

#include "Source/devices/BrowseTree.h"

namespace devices {

class DvdBrowseTree : public IxBrowseTree {
public:
    int EntryCount(CDataNode* node) const override;
    BOOL IsComplete(CDataNode* node) const override;
    BOOL IsPlayableList(CDataNode* node) const override;
    BOOL EntryName(CDataNode* node, int index, IxString& name) const override;
};

} // namespace devices
