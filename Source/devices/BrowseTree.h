// What a device-source model needs to know of its bridge's browse tree (the
// lists of a device's contents: an iPod's playlists, a disc's folders). The
// bridge makes the nodes (GetRoot, Request); the tree answers the questions
// about them, so that a model works the same over any bridge's node class.
// What every tree answers alike (a node's name, its child nodes, the search
// for a playable list in depth-first order, deleting a root) is answered
// here; a bridge's tree answers the rest (which lists are playable).
// The model owns the tree object and, through it, the root it took from the
// bridge. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

class CDataNode;

namespace devices {

class IxBrowseTree {
public:
    virtual ~IxBrowseTree() = default;

    // The entries (children) a node holds now.
    virtual int EntryCount(CDataNode* node) const = 0;
    // Nothing more is to load for the node.
    virtual BOOL IsComplete(CDataNode* node) const = 0;
    // The first list of playable entries at or below from (depth first);
    // with after, the first one that follows after in that order. Null when
    // there is none.
    CDataNode* FindPlayableList(CDataNode* from, CDataNode* after) const;
    // Whether the node's entries are playable (a bridge's own kind of list).
    virtual BOOL IsPlayableList(CDataNode* node) const = 0;
    // The node's own name; 0 for a null node.
    virtual BOOL NodeName(CDataNode* node, IxString& name) const;
    // The name of the node's entry at index; 0 when there is none.
    virtual BOOL EntryName(CDataNode* node, int index, IxString& name) const = 0;
    // Appends the node's child nodes to out; their count.
    virtual int Children(CDataNode* node, IxArray<CDataNode*>* out) const;
    // Deletes a root the bridge gave (with everything below it).
    virtual void DeleteRoot(CDataNode* root);
};

} // namespace devices
