// What the iPod bridge knows of the iPod's database: the browse tree it
// made (the root and the node the iPod's selection stands at), the node
// asked for and the page of records being fetched into it, the node a walk
// of the selection heads for and the one last played, and the tree's rules
// of categories and of the "all" entries (a list of several artists,
// albums or songs starts with one that stands for them all). Owned by the
// bridge (IpodBridge.h) and used under its lock.
#pragma once

#include "Source/devices/DataNode.h"
#include "Source/devices/ipod/IpodPage.h"

namespace devices {

class IpodBrowse {
public:
    // The "all" entry of a list (its data word is negative), and whether
    // the node's first child is one.
    static bool IsAllEntry(const CDataNode* node);
    static bool FirstIsAll(const CDataNode* node);
    // The records the node holds (its all entry is none).
    static int Loaded(const CDataNode* node);
    // The category of the node's children.
    int ChildCategory(const CDataNode* node) const;
    // The node's list of the category starts with its all entry, counted.
    static void AddAllEntry(CDataNode* node, int category);

    CDataNode* root = nullptr;
    CDataNode* current = nullptr;
    CDataNode* requested = nullptr;
    // The requested node's page is fetched next (the selection stands at
    // it).
    bool fetch = false;
    IpodPage page;
    // The other bridge had the link since this one last moved the iPod's
    // selection: the iPod stands in the other's hierarchy, so the next walk
    // starts from a reset of this bridge's own.
    bool selectionLost = false;
    CDataNode* target = nullptr;
    CDataNode* lastPlayed = nullptr;
    bool newSelection = false;
    int childIndex = -1;
    // The selection went through an all entry: its children are of the
    // category below it.
    bool allEntry = false;
};

} // namespace devices
