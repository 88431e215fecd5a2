// The page of database records the iPod bridge fetches into a node of its
// browse tree: the node filled, the names that came, how many the page
// asked for and from which index, the times it was asked again and whether
// its end was reported. Owned by the bridge (IpodBridge.h) and used under
// its lock.
#pragma once

#include "Source/devices/DataNode.h"

#include "Lib_cpp/core/String.h"

#include <vector>

namespace devices {

class IpodPage {
public:
    // Nothing asked for and nothing come.
    void Drop();
    // Whether records of the page are still to come.
    bool Waiting() const { return filling && pending > static_cast<int>(names.size()); }
    // A record come at index: kept when it is the next one the page asked
    // for (stray ones, of a page cancelled or asked again, are dropped).
    // True when it completes the page, once.
    bool Take(const IxString& name, int index);
    // The names came were added to the node: what the page still asks for,
    // and the page done when nothing.
    void Handed();

    CDataNode* filling = nullptr;
    std::vector<IxString> names;
    int pending = 0;   // records the page asked for and not yet taken
    int pageStart = 0; // the index of the page's first record
    int pageAgain = 0; // times the page was asked again
    bool reported = false;
};

} // namespace devices
