// The simulated DVD deck's kept state, board/dvd.state: the disc folder in
// the slot ("disc FOLDER") and whether it was ejected and sticks out of the
// slot ("ejected"), one a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

struct DvdDeckState {
    std::string disc; // the folder in the slot; empty: none
    bool ejected = false;
};

inline constexpr std::size_t kDvdStateMostBytes = 8192;

// The kept state's text; a line it does not know is passed over.
DvdDeckState ParseDvdDeckState(std::string_view text);
std::string DvdDeckStateText(const DvdDeckState& state);

} // namespace sim
