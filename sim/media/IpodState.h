// The simulated iPod's kept state, board/ipod.state: the folder it holds
// and where it was playing, as "key=value" lines (folder, hierarchy,
// shuffle, repeat, state, index and position, then one "playing=" line per
// file of the playing list and one "order=" line per file of its order).
// A detached iPod keeps no file.
#pragma once

#include "sim/media/IpodDatabase.h"

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct IpodState {
    std::string folder;
    IpodPlayRecord record; // its lists empty: the files are in the two below
    std::vector<std::string> playing;
    std::vector<std::string> order;
};

// The kept state's text; a line it does not know is passed over, a number
// out of its range reads as 0.
IpodState ParseIpodState(std::string_view text);
// The text that reads back as the state.
std::string IpodStateText(const IpodState& state);
// Null when the text is a whole state as the iPod writes it (each line known
// and ended, the folder and the play record's lines all there), else what is
// wrong with it.
const char* IpodStateFault(std::string_view text);

} // namespace sim
