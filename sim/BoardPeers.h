// The table of the board's peers: one row per peer (see kit/PeerTable.h),
// for the board Wren runs on and the one WrenUpdater runs on. A peer added
// to the board is one file pair and one row here.
#pragma once

#include "sim/kit/PeerTable.h"

#include <string>
#include <vector>

namespace sim {

struct BoardOptions {
    // Keep the unit's debug output for the console's log command, from its
    // first use on (the output still goes where it went).
    bool followLog = false;
};

// Every peer of both boards. The unit board's console adds its verbs and
// status lines in the rows' order (what `status` shows first comes first).
std::vector<PeerRow> BoardPeers(const BoardOptions& options = {});

// The help of the unit board's peers' console verbs, in the rows' order.
std::string BoardPeersUsage();
// The leading words of the unit board's peers' verbs whose one word left is
// a host's path.
std::vector<std::vector<std::string>> BoardPathWords();

// The names of every driver of the table (on either board), for the help.
std::vector<std::string> BoardDriverNames();

} // namespace sim
