// The browse tree of the iPod models over the iPod bridge's nodes: the
// root holds the database's categories (the video model's root: the one
// list of films); a category, artist, genre or composer holds further
// lists as its children; a playlist, an album, the songs category and the
// films list hold their songs as items, and those are the playable lists.
// A node is complete once it holds as many entries as the iPod said it
// has. User-interface thread only.
#pragma once

#include "Source/devices/BrowseTree.h"

namespace devices {

class XxiPodBrowseTree : public IxBrowseTree {
public:
    int EntryCount(CDataNode* node) const override;
    BOOL IsComplete(CDataNode* node) const override;
    BOOL IsPlayableList(CDataNode* node) const override;
    BOOL EntryName(CDataNode* node, int index, IxString& name) const override;

    // Whether the node's entries are songs (or films).
    static BOOL IsSongList(const CDataNode* node);
};

} // namespace devices
